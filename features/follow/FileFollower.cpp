#include "features/follow/FileFollower.h"

#include "controls/QelDirectoryListBox.h"
#include "controls/QelFileListBox.h"
#include "controls/QelRichEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Registry.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/StatusBar.h"
#include "window/Main.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QScrollBar>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A message as one line of the status bar: control characters (a bare line
// feed may stand in a time field) become spaces, and the middle of a very
// long one is left out.
std::string oneLine(std::string text)
{
    constexpr std::size_t kKept = 100;
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    }
    if (text.size() > 2 * kKept + 3)
        text = text.substr(0, kKept) + "..." + text.substr(text.size() - kKept);
    return text;
}

} // namespace

FileFollower::FileFollower(TForm1& form)
    : QObject(&form)
    , m_form(form)
{
    // The choice saved at the last close; a store from before it existed,
    // or a value of another type, means on.
    ReadSavedSettings([this](TRegistry& registry) { m_following = registry.ReadBool(FollowValue); });

    m_reload = new QAction(QStringLiteral("&Reload"), this);
    // The window's shortcut, wherever the focus is in it.
    m_reload->setShortcut(QKeySequence(Qt::Key_F5));
    m_reload->setShortcutContext(Qt::WindowShortcut);
    connect(m_reload, &QAction::triggered, this, &FileFollower::Reload);
    m_follow = new QAction(QStringLiteral("Fo&llow changes"), this);
    m_follow->setCheckable(true);
    m_follow->setChecked(m_following);
    connect(m_follow, &QAction::toggled, this, &FileFollower::SetFollowing);
    form.QelRichEdit1->addAction(m_reload);
    form.QelRichEdit1->addAction(m_follow);

    // The user's own moves in the view, which the place kept across reads
    // must follow.
    form.QelRichEdit1->installEventFilter(this);
    form.QelRichEdit1->viewport()->installEventFilter(this);
    for (QScrollBar* bar : {form.QelRichEdit1->verticalScrollBar(), form.QelRichEdit1->horizontalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this] { m_userMoved = true; });

    AttachHandler(form.OnShowFile, this, [this](const std::string& fileName) { showFile(fileName); });
    AttachHandler(
        form.OnSaveSettings, this, [this](TRegistry& registry) { registry.WriteBool(FollowValue, m_following); });

    m_watch.OnChange = [this](const FolderWatch::Change& change) { changed(change); };
    m_settle.OnSettled = [this] { look(); };
    // What the window shows is known once its file list has read its folder,
    // which it does when it is first shown.
    QTimer::singleShot(0, this, &FileFollower::start);
}

void FileFollower::start()
{
    m_started = true;
    Guarded([&] { showFile(m_form.QelFileListBox1->FileName()); });
}

void FileFollower::SetFollowing(bool following)
{
    if (following == m_following)
        return;
    m_following = following;
    m_follow->setChecked(following);
    if (!m_started)
        return;
    if (following) {
        // Whatever changed while nobody watched.
        watch();
        changed({true, true, true});
    } else {
        m_watch.Stop();
        m_settle.Stop();
        m_pendingEntries = m_pendingFile = m_pendingFolders = false;
    }
}

void FileFollower::Reload()
{
    Guarded([&] {
        clearStatusReport();
        m_form.QelDirectoryListBox1->RereadKeepingSelection();
        refreshList();
        if (!m_shown.empty())
            rewrite(FileStamp::Of(m_shown));
    });
    watch();
}

void FileFollower::RereadShown()
{
    Guarded([&] {
        clearStatusReport();
        if (!m_shown.empty())
            rewrite(FileStamp::Of(m_shown));
    });
}

void FileFollower::showFile(const std::string& fileName)
{
    // Stamped before the window reads it: a write meanwhile makes the next
    // look read it again.
    m_shown = fileName;
    m_read = FileStamp::Of(fileName);
    m_readSettled = m_read && m_read->Settled();
    m_wanted.reset();
    m_applied.reset();
    clearStatusReport();
    if (m_started)
        watch();
}

void FileFollower::watch()
{
    if (m_following && m_started)
        m_watch.Watch(m_form.QelFileListBox1->Directory(), m_shown);
    else
        m_watch.Stop();
}

void FileFollower::changed(const FolderWatch::Change& change)
{
    m_pendingEntries = m_pendingEntries || change.entries;
    m_pendingFolders = m_pendingFolders || change.folders;
    m_pendingFile = m_pendingFile || change.file;
    const bool writing = change.file && !change.fileDone;
    m_settle.Changed(writing, m_sinceRead.isValid() ? kReadGapMs - m_sinceRead.elapsed() : 0);
}

void FileFollower::look()
{
    const bool entries = std::exchange(m_pendingEntries, false);
    const bool file = std::exchange(m_pendingFile, false);
    const bool folders = std::exchange(m_pendingFolders, false);
    if (!m_following)
        return;
    bool read = false;
    try {
        if (folders)
            m_form.QelDirectoryListBox1->RereadKeepingSelection();
        if (entries)
            refreshList();
        if (entries || file)
            read = followFile(file);
    } catch (const std::exception& e) {
        reportInStatusBar(e.what());
    } catch (...) {
        reportInStatusBar("Unknown error");
    }
    // A file replaced by a rename is watched anew.
    watch();
    emit Looked(read);
}

void FileFollower::refreshList()
{
    TQelFileListBox& list = *m_form.QelFileListBox1;
    if (!list.RereadKeepingSelection())
        return;
    // The shown file listed again after it had vanished is the current file
    // again, as the label names it.
    if (m_shown.empty() || list.ItemIndex() >= 0 || FileSystem::ParentOf(m_shown) != list.Directory())
        return;
    const std::string name = FileSystem::NameOf(m_shown);
    const auto items = list.Items();
    for (int i = 0; i < items.Count(); ++i) {
        if (items[i] == name) {
            list.SetItemIndex(i);
            return;
        }
    }
}

bool FileFollower::followFile(bool written)
{
    if (m_shown.empty())
        return false;
    const std::optional<FileStamp> stamp = FileStamp::Of(m_shown);
    // Gone: the view and the label stay as they are.
    if (!stamp)
        return false;
    // The same stamp proves nothing new was written unless it was taken
    // within the clock step of a write and the file was written since.
    if (m_read && *stamp == *m_read && (m_readSettled || !written))
        return false;
    // Reading clears the view first; a file that can't be opened for the
    // moment leaves it as it is instead.
    const int fd = ::open(m_shown.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reportInStatusBar(EInOutError::FromErrno(errno).Message());
        return false;
    }
    ::close(fd);
    try {
        rewrite(stamp);
        clearStatusReport();
    } catch (const std::exception& e) {
        reportInStatusBar(e.what());
    }
    return true;
}

void FileFollower::rewrite(const std::optional<FileStamp>& stamp)
{
    const Place wanted = placeToKeep();
    m_read = stamp;
    m_readSettled = stamp && stamp->Settled();
    struct RestoreAfter {
        FileFollower& follower;
        const Place& place;
        ~RestoreAfter()
        {
            try {
                follower.restorePlace(place);
            } catch (...) {
            }
            follower.m_sinceRead.start();
        }
    } restore {*this, wanted};
    m_form.WritelnResults(m_shown);
}

FileFollower::Place FileFollower::place() const
{
    return PlaceOf(*m_form.QelRichEdit1);
}

FileFollower::Place FileFollower::placeToKeep()
{
    const Place now = place();
    // The user's input, or a place that differs from where the last read
    // left the view (a command moved it), makes a new choice; a place that
    // only looks moved because a short text clamped it is no choice.
    if (m_userMoved || !(m_wanted && m_applied && now == *m_applied))
        m_wanted = now;
    m_userMoved = false;
    return *m_wanted;
}

bool FileFollower::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        m_userMoved = true;
        break;
    default:
        break;
    }
    return false;
}

void FileFollower::restorePlace(const Place& p)
{
    RestorePlace(*m_form.QelRichEdit1, p);
    m_applied = place();
}

void FileFollower::reportInStatusBar(const std::string& message)
{
    TStatusBar& bar = *m_form.StatusBar1;
    if (m_statusShown.empty() || bar.SimpleText() != m_statusShown)
        m_statusBefore = bar.SimpleText();
    const std::string name = QFile::decodeName(QByteArray::fromStdString(FileSystem::NameOf(m_shown))).toStdString();
    m_statusShown = oneLine("Reading " + name + " again: " + ErrorReportText(message));
    bar.SetSimpleText(m_statusShown);
}

void FileFollower::clearStatusReport()
{
    TStatusBar& bar = *m_form.StatusBar1;
    // Unless a control's hint has taken its place meanwhile.
    if (!m_statusShown.empty() && bar.SimpleText() == m_statusShown)
        bar.SetSimpleText(m_statusBefore);
    m_statusShown.clear();
}
