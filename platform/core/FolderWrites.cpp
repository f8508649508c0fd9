#include "platform/core/FolderWrites.h"

#include <QObject>
#include <QSocketNotifier>
#include <array>
#include <string_view>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

bool isRaceName(std::string_view name)
{
    if (name.empty() || name.front() == '.' || name.size() < 4)
        return false;
    const std::string_view end = name.substr(name.size() - 4);
    return end[0] == '.' && (end[1] | 0x20) == 'c' && (end[2] | 0x20) == 's' && (end[3] | 0x20) == 'v';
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
    if (folder == m_folder && m_wd >= 0)
        return;
    Stop();
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_wd = ::inotify_add_watch(m_fd, folder.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_ONLYDIR);
    if (m_wd < 0) {
        Stop();
        return;
    }
    m_folder = folder;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { read(); });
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
            if ((event->mask & IN_ISDIR) || event->len == 0 || !isRaceName(event->name))
                continue;
            written = true;
            done = done || (event->mask & IN_CLOSE_WRITE);
        }
    }
    if (written && OnWrite)
        OnWrite(done);
}
