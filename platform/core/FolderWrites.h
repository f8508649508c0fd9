#pragma once

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

// Tells when any race file (a visible "*.csv" name) in one folder is written
// in place: the season's files besides the one a FolderWatch follows, which
// tells of files coming and going. The kernel's notifications carry it
// (inotify); where there are none, nothing is told.
class FolderWrites final {
public:
    FolderWrites();
    ~FolderWrites();
    FolderWrites(const FolderWrites&) = delete;
    FolderWrites& operator=(const FolderWrites&) = delete;

    // Called from the event loop; `done` when a writer closed the file.
    std::function<void(bool done)> OnWrite;

    // Watches `folder` (an empty one stops); the same folder again keeps the watch.
    void Watch(const std::string& folder);
    void Stop();
    bool Watching() const { return m_wd >= 0; }

private:
    void read();

    std::string m_folder;
    int m_fd = -1;
    int m_wd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
