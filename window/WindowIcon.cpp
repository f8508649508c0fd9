#include "window/WindowIcon.h"

#include "platform/widgets/IconTheme.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace {

// Watches the application's events until a window has had its first paint,
// then sets the icon from the event loop and goes.
class FirstPaintWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_painted || event->type() != QEvent::Paint || !watched->isWidgetType()
            || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        m_painted = true;
        // After the paint and its flush, which the filter is still inside.
        QTimer::singleShot(0, this, [this] {
            QApplication::setWindowIcon(WindowIcon());
            deleteLater();
        });
        return false;
    }

private:
    bool m_painted = false;
};

} // namespace

QIcon WindowIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128})
        icon.addPixmap(IconTheme::Load(QStringLiteral(":/ranqor/%1.png").arg(size)).pixmap(size, size));
    return icon;
}

void SetWindowIconOncePainted()
{
    qApp->installEventFilter(new FirstPaintWatch(qApp));
}
