#include "platform/core/FolderWatch.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/inotify.h>
#include <sys/vfs.h>
#endif

namespace {

std::int64_t nanoseconds(const timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::optional<FileStamp> stampOf(const std::string& path, bool regular)
{
    struct stat st { };
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || (regular ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode)))
        return std::nullopt;
    return FileStamp {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
        static_cast<std::int64_t>(st.st_size), nanoseconds(st.st_mtim)};
}

#ifdef __linux__
// File systems whose notifications see only this machine's writes: another
// computer writing a results file there would go unnoticed without a poll.
bool sharedOverNetwork(const std::string& folder)
{
    struct statfs fs { };
    if (::statfs(folder.c_str(), &fs) != 0)
        return true;
    switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0x6969: // NFS
    case 0x517B: // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE (sshfs and the like)
    case 0x01021997: // 9P
    case 0x00C36400: // Ceph
    case 0x5346414F: // AFS
    case 0x6B414653: // kAFS
    case 0x73757245: // Coda
    case 0x564C: // NCP
    case 0x7461636F: // OCFS2
    case 0x01161970: // GFS2
    case 0x0BD00BD0: // Lustre
    case 0x47504653: // GPFS
        return true;
    default:
        return false;
    }
}
#endif

} // namespace

std::optional<FileStamp> FileStamp::Of(const std::string& path)
{
    return stampOf(path, true);
}

bool FileStamp::Settled() const
{
    // Well past any kernel tick, and far enough to allow for a clock that
    // steps a little between the writer's stamp and our reading of the time.
    constexpr std::int64_t kStepNs = 100'000'000;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now) - modifiedNs > kStepNs;
}

FolderWatch::FolderWatch()
{
    m_poll.setInterval(kPollMs);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
}

FolderWatch::~FolderWatch()
{
    closeNotifications();
}

void FolderWatch::SetPollOnly(bool pollOnly, int intervalMs)
{
    m_pollOnly = pollOnly;
    m_poll.setInterval(intervalMs);
    const std::string folder = m_folder, file = m_file;
    Stop();
    Watch(folder, file);
}

void FolderWatch::Watch(const std::string& folder, const std::string& file)
{
    if (folder.empty()) {
        Stop();
        return;
    }
    if (folder == m_folder && file == m_file && (m_folderWd >= 0 || m_poll.isActive())) {
        watchFile();
        return;
    }
    Stop();
    m_folder = folder;
    m_file = file;
    const std::size_t slash = file.rfind('/');
    m_fileName = slash == std::string::npos ? file : file.substr(slash + 1);

    bool notified = false;
#ifdef __linux__
    if (!m_pollOnly && openNotifications()) {
        m_folderWd = ::inotify_add_watch(m_fd, folder.c_str(),
            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR
                | IN_EXCL_UNLINK);
        // A folder that is gone has nothing left to watch: no poll either.
        if (m_folderWd < 0 && (errno == ENOENT || errno == ENOTDIR))
            return;
        notified = m_folderWd >= 0 && !sharedOverNetwork(folder);
        watchFile();
    }
#endif
    if (!notified) {
        m_polled = snapshot();
        m_poll.start();
    }
}

void FolderWatch::Stop()
{
    m_poll.stop();
    closeNotifications();
    m_folder.clear();
    m_file.clear();
    m_fileName.clear();
}

bool FolderWatch::openNotifications()
{
#ifdef __linux__
    if (m_fd >= 0)
        return true;
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readNotifications(); });
    return true;
#else
    return false;
#endif
}

void FolderWatch::closeNotifications()
{
    // Closing the descriptor drops every watch on it.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_folderWd = -1;
    m_fileWd = -1;
    m_fileInode = 0;
}

void FolderWatch::watchFile()
{
#ifdef __linux__
    if (m_fd < 0)
        return;
    const std::optional<FileStamp> stamp = FileStamp::Of(m_file);
    if (stamp && m_fileWd >= 0 && stamp->inode == m_fileInode)
        return;
    if (m_fileWd >= 0)
        ::inotify_rm_watch(m_fd, m_fileWd);
    m_fileWd = -1;
    m_fileInode = 0;
    if (!stamp)
        return;
    // A watch of its own, besides the folder's: it follows the file that a
    // link names, and its writes, which the folder's watch leaves out so
    // that other files being written there cost nothing.
    m_fileWd = ::inotify_add_watch(m_fd, m_file.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF);
    if (m_fileWd >= 0)
        m_fileInode = stamp->inode;
#endif
}

void FolderWatch::readNotifications()
{
#ifdef __linux__
    Change change;
    bool fileReplaced = false;
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer.data(), buffer.size());
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: anything may have changed.
                change = {true, true, true, true};
                fileReplaced = true;
            } else if (event->wd == m_folderWd && m_folderWd >= 0) {
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                    m_folderWd = -1;
                    change = {true, true, true, true};
                    continue;
                }
                const std::string name = event->len ? std::string(event->name) : std::string();
                if (name.empty() || name.front() == '.')
                    continue;
                if (event->mask & IN_ISDIR) {
                    change.folders = true;
                    continue;
                }
                change.entries = true;
                if (name == m_fileName) {
                    change.file = change.fileDone = true;
                    fileReplaced = true;
                }
            } else if (event->wd == m_fileWd && m_fileWd >= 0) {
                change.file = true;
                if (event->mask & (IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
                    change.fileDone = true;
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                    m_fileWd = -1;
                    fileReplaced = true;
                }
            }
        }
    }
    if (fileReplaced)
        watchFile();
    if ((change.entries || change.file || change.folders) && OnChange)
        OnChange(change);
#endif
}

FolderWatch::Snapshot FolderWatch::snapshot() const
{
    Snapshot s;
    s.folder = stampOf(m_folder, false);
    s.file = FileStamp::Of(m_file);
    // A folder's time moves when names come or go; its status change time
    // too, which catches a rename within the same clock step.
    struct stat st { };
    if (::stat(m_folder.c_str(), &st) == 0)
        s.folderChangedNs = nanoseconds(st.st_ctim);
    return s;
}

void FolderWatch::poll()
{
    const Snapshot now = snapshot();
    if (now == m_polled)
        return;
    Change change;
    // The folder's times do not tell a file from a subfolder.
    change.entries = change.folders = now.folder != m_polled.folder || now.folderChangedNs != m_polled.folderChangedNs;
    change.file = change.fileDone = now.file != m_polled.file;
    m_polled = now;
    if ((change.entries || change.file) && OnChange)
        OnChange(change);
}
