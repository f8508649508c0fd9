#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QSocketNotifier;

// Tells when any race file (a visible "*.csv" name), or a file whose name was
// added with AlsoTell, in one folder is written in place: the season's files besides the one a FolderWatch follows,
// which tells of files coming and going. The kernel's notifications carry it (inotify); where there are none, nothing
// is told.
class FolderWrites final {
public:
    FolderWrites();
    ~FolderWrites();
    FolderWrites(const FolderWrites&) = delete;
    FolderWrites& operator=(const FolderWrites&) = delete;

    // Called from the event loop; `done` when a writer closed the file.
    std::function<void(bool done)> OnWrite;

    // Watches `folder` (an empty one stops). The same folder again keeps
    // the watch while it is the same folder on disk; one removed or moved
    // away and made again is watched anew.
    void Watch(const std::string& folder);
    void Stop();
    // Writes of a file of exactly this name in the folder are told too (the
    // season's rules file, say).
    void AlsoTell(std::string name) { m_alsoNames.push_back(std::move(name)); }
    // False while the folder is gone: a Watch after it is made again takes it up.
    bool Watching() const { return m_wd >= 0; }

private:
    void read();
    // Watches m_folder with the open descriptor; false when it can't.
    bool addWatch();

    std::string m_folder;
    std::vector<std::string> m_alsoNames;
    // Which folder on disk the watch is on (device, inode).
    std::pair<unsigned long, unsigned long> m_identity {0, 0};
    int m_fd = -1;
    int m_wd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
