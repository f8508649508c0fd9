#include "platform/core/FolderWrites.h"

#include <QObject>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <string_view>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isRaceName(std::string_view name)
{
    if (name.empty() || name.front() == '.' || name.size() < 4)
        return false;
    const std::string_view end = name.substr(name.size() - 4);
    return end[0] == '.' && (end[1] | 0x20) == 'c' && (end[2] | 0x20) == 's' && (end[3] | 0x20) == 'v';
}

// The folder's device and inode; zeros when it is not there.
std::pair<unsigned long, unsigned long> identityOf(const std::string& folder)
{
    struct stat status { };
    if (::stat(folder.c_str(), &status) != 0)
        return {0, 0};
    return {static_cast<unsigned long>(status.st_dev), static_cast<unsigned long>(status.st_ino)};
}

} // namespace

FolderWrites::FolderWrites() = default;

FolderWrites::~FolderWrites()
{
    Stop();
}

void FolderWrites::Watch(const std::string& folder)
{
    if (folder.empty()) {
        Stop();
        return;
    }
    // The watch follows the folder's inode: after the folder was removed,
    // or moved away, the path may name another folder now.
    const auto identity = identityOf(folder);
    if (folder == m_folder && m_wd >= 0 && identity == m_identity)
        return;
    Stop();
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_folder = folder;
    if (!addWatch()) {
        Stop();
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { read(); });
}

bool FolderWrites::addWatch()
{
    m_wd = ::inotify_add_watch(m_fd, m_folder.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_ONLYDIR);
    m_identity = m_wd >= 0 ? identityOf(m_folder) : std::pair<unsigned long, unsigned long> {0, 0};
    return m_wd >= 0;
}

void FolderWrites::Stop()
{
    m_notifier.reset();
    // Closing the descriptor drops its watch.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_wd = -1;
    m_folder.clear();
    m_identity = {0, 0};
}

void FolderWrites::read()
{
    bool written = false;
    bool done = false;
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer.data(), buffer.size());
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                written = done = true;
                continue;
            }
            // The folder went (the kernel dropped the watch) or moved away
            // (its files are no longer the season's): the folder at the path
            // now, if any, is watched instead, or else the next Watch.
            if (event->wd == m_wd && (event->mask & (IN_IGNORED | IN_MOVE_SELF))) {
                if (event->mask & IN_MOVE_SELF)
                    ::inotify_rm_watch(m_fd, m_wd);
                m_wd = -1;
                continue;
            }
            if ((event->mask & IN_ISDIR) || event->len == 0)
                continue;
            const std::string_view name(event->name);
            if (!isRaceName(name) && std::find(m_alsoNames.begin(), m_alsoNames.end(), name) == m_alsoNames.end())
                continue;
            written = true;
            done = done || (event->mask & IN_CLOSE_WRITE);
        }
    }
    if (m_wd < 0 && m_fd >= 0)
        addWatch();
    if (written && OnWrite)
        OnWrite(done);
}
