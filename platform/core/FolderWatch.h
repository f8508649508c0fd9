#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSocketNotifier;

// What the file system says about a file now: which file it is and how big
// and how old its content is. Two equal stamps mean the content was not
// written in between, as far as the file system's clock can tell.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; // since the epoch
    bool operator==(const FileStamp&) const = default;

    // The stamp of the regular file at `path` (links followed); none when
    // there is no such file.
    static std::optional<FileStamp> Of(const std::string& path);
    // Whether a later write is sure to give a different stamp: the file
    // system's clock moves in steps (a kernel tick), so a write within the
    // step of the last one may leave the time as it was.
    bool Settled() const;
};

// Tells when one folder's list of files, or one file in it, changes on disk,
// for a view that follows what it shows. The kernel's notifications (inotify)
// carry it, so nothing runs between changes. Where they can't be set up, or
// may miss writes made on other machines (network file systems), a slow poll
// of the file's and the folder's status stands in or comes along.
class FolderWatch final {
public:
    struct Change {
        // A file appeared in the folder, vanished from it or was renamed, or
        // the folder itself went away. Hidden names and subfolders don't count.
        bool entries = false;
        // The watched file's content was written, or the file was replaced
        // or removed.
        bool file = false;
        // ... and its writer is done: the file was closed after writing, or
        // replaced by a rename, or removed.
        bool fileDone = false;
        // A subfolder appeared in the folder, vanished from it or was
        // renamed, or the folder itself went away. Hidden names don't count.
        bool folders = false;
    };

    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Called from the event loop with what changed since the last call.
    std::function<void(const Change&)> OnChange;

    // Watches `folder` and the file `file` (a full path, normally in that
    // folder; links followed; empty for none). Calling it again with the
    // same paths only takes up a file that was replaced since. An empty
    // folder stops watching.
    void Watch(const std::string& folder, const std::string& file);
    void Stop();

    // Whether changes are also looked for by polling, every PollInterval().
    bool Polls() const { return m_poll.isActive(); }
    int PollInterval() const { return m_poll.interval(); }
    // Polling only, as where the kernel sends no notifications; for tests.
    void SetPollOnly(bool pollOnly, int intervalMs = kPollMs);

    static constexpr int kPollMs = 2000;

private:
    struct Snapshot {
        std::optional<FileStamp> folder;
        std::optional<FileStamp> file;
        std::int64_t folderChangedNs = 0;
        bool operator==(const Snapshot&) const = default;
    };

    bool openNotifications();
    void closeNotifications();
    void watchFile();
    void readNotifications();
    void poll();
    Snapshot snapshot() const;

    std::string m_folder;
    std::string m_file;
    std::string m_fileName; // the file's name, as folder events give it
    int m_fd = -1;
    int m_folderWd = -1;
    int m_fileWd = -1;
    std::uint64_t m_fileInode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_pollOnly = false;
    QTimer m_poll;
    Snapshot m_polled;
};
