#include "features/open/DropOpener.h"

#include "features/open/OpenPath.h"
#include "window/Main.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

DropOpener::DropOpener(TForm1& form)
    : QObject(&form)
    , m_form(form)
{
    // Controls that take no drops of their own pass them to the window.
    form.setAcceptDrops(true);
    form.installEventFilter(this);
}

std::optional<std::string> DropOpener::droppablePath(const QMimeData* data) const
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    // The window shows one file at a time.
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return std::nullopt;
    std::string path = QFile::encodeName(urls.front().toLocalFile()).toStdString();
    if (!OpenPathProblem(m_form, path).empty())
        return std::nullopt;
    return path;
}

bool DropOpener::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_form)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (event->type() == QEvent::DragEnter)
            m_path = droppablePath(drop->mimeData());
        // Opening leaves the file where it is: never agree to a move, which
        // would tell the source to delete its copy.
        const Qt::DropActions actions = drop->possibleActions();
        const Qt::DropAction action = actions.testFlag(Qt::CopyAction) ? Qt::CopyAction
            : actions.testFlag(Qt::LinkAction)                         ? Qt::LinkAction
                                                                       : Qt::IgnoreAction;
        if (!m_path || action == Qt::IgnoreAction) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(action);
        drop->accept();
        if (event->type() == QEvent::Drop) {
            // After the drop has been answered: the source waits for that
            // answer, and opening may show an error box.
            QMetaObject::invokeMethod(
                &m_form,
                [form = QPointer<TForm1>(&m_form), path = *m_path] {
                    if (form)
                        OpenPath(*form, path);
                },
                Qt::QueuedConnection);
            m_path.reset();
        }
        return true;
    }
    case QEvent::DragLeave:
        m_path.reset();
        return true;
    default:
        return false;
    }
}
