#include "platform/core/SettingsFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr auto maxFileSize = static_cast<off_t>(SettingsStore::MaxTextSize);
// How long a save waits for another copy's save before it gives up.
constexpr auto lockPatience = std::chrono::seconds(2);

bool isAbsolute(const char* path)
{
    return path && path[0] == '/';
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (isAbsolute(home))
        return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result
        && isAbsolute(result->pw_dir))
        return result->pw_dir;
    return {};
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Like mkdir -p; new folders are private to the user, as XDG asks.
bool makeFolders(const std::string& folder)
{
    struct stat info { };
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const std::string parent = folderOf(folder);
    if (parent != folder && !makeFolders(parent))
        return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// A store file kept elsewhere through a symbolic link (dotfile managers do
// that) is replaced at its target, so the link survives; a link whose target
// is missing yet gets the target made, when the target's folder exists.
// Nothing for a loop of links, or a target that cannot be made.
std::optional<std::string> replaceTarget(const std::string& path)
{
    std::string current = path;
    // The kernel's own limit of links followed in one lookup.
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat info { };
        if (lstat(current.c_str(), &info) != 0) {
            struct stat folder { };
            if (errno == ENOENT && stat(folderOf(current).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode))
                return current;
            return std::nullopt;
        }
        if (!S_ISLNK(info.st_mode))
            return current;
        char target[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), target, sizeof target - 1);
        if (length <= 0)
            return std::nullopt;
        const std::string next(target, static_cast<std::size_t>(length));
        current = next.front() == '/' ? next : folderOf(current) + "/" + next;
    }
    return std::nullopt;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd = -1;
};

// The file's store; a missing file is an empty one.
std::optional<SettingsStore> readStore(const std::string& path, SettingsRefusal* refusal)
{
    auto refuse = [&](SettingsRefusal why) -> std::optional<SettingsStore> {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    // Non-blocking, so a FIFO planted at the path cannot stall the start.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0) {
        if (errno == ENOENT)
            return SettingsStore();
        return refuse(SettingsRefusal::Unreadable);
    }
    struct stat info { };
    if (fstat(file.Get(), &info) != 0)
        return refuse(SettingsRefusal::Unreadable);
    if (!S_ISREG(info.st_mode))
        return refuse(SettingsRefusal::NotAFile);
    if (info.st_size > maxFileSize)
        return refuse(SettingsRefusal::TooLarge);
    // Read straight into place, with room for one byte more: a file grown
    // since it was measured is read on, up to one byte over the bound, which
    // is enough for the parse to refuse it.
    const auto bound = static_cast<std::size_t>(maxFileSize) + 1;
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == bytes.size() && size < bound)
            bytes.resize(std::min(2 * size, bound));
        if (size == bytes.size())
            break;
        const ssize_t count = read(file.Get(), bytes.data() + size, bytes.size() - size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return refuse(SettingsRefusal::Unreadable);
        if (count == 0)
            break;
        size += static_cast<std::size_t>(count);
    }
    return SettingsStore::Parse(std::string_view(bytes.data(), size), refusal);
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// Takes the writers' lock, waiting a while for another copy's save. A file
// system without locks still gets its saves; they are atomic anyway.
bool lock(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + lockPatience;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// One fixed name: a save killed half way leaves this file behind, which no
// reader looks at; the next save (under the lock) removes it.
std::string temporaryOf(const std::string& target)
{
    return target + ".tmp";
}

// A save killed before its rename left its temporary file: a regular file of
// this user's. Removed under the lock, where no other save is writing it, so
// it goes even when this save writes nothing. Anything else by that name is
// not ours and stays.
void removeStaleTemporary(const std::string& target)
{
    const std::string temporary = temporaryOf(target);
    struct stat info { };
    if (lstat(temporary.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid())
        unlink(temporary.c_str());
}

bool replaceFile(const std::string& target, const std::string& bytes)
{
    const std::string temporary = temporaryOf(target);
    FileDescriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.Get() < 0)
        return false;
    struct stat old { };
    if (stat(target.c_str(), &old) == 0)
        fchmod(file.Get(), old.st_mode & 07777);
    if (!writeAll(file.Get(), bytes) || fsync(file.Get()) != 0 || !file.Close()
        || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    FileDescriptor folder(open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0)
        fsync(folder.Get());
    return true;
}

} // namespace

std::string SettingsFile::DefaultPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (isAbsolute(config)) {
        folder = config;
    } else {
        const std::string home = homeFolder();
        if (home.empty())
            return {};
        folder = home + "/.config";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + (folder == "/" ? "" : "/") + "ranqor/settings.ini";
}

std::optional<SettingsStore> SettingsFile::Load(SettingsRefusal* refusal) const
{
    if (refusal)
        *refusal = SettingsRefusal::None;
    if (m_path.empty())
        return std::nullopt;
    return readStore(m_path, refusal);
}

std::optional<SettingsStore> SettingsFile::Update(const std::function<void(SettingsStore&)>& change) const
{
    if (m_path.empty() || !makeFolders(folderOf(m_path)))
        return std::nullopt;
    FileDescriptor lockFile(open((m_path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lockFile.Get() < 0 || !lock(lockFile.Get()))
        return std::nullopt;
    const auto target = replaceTarget(m_path);
    if (!target)
        return std::nullopt;
    removeStaleTemporary(*target);
    auto store = readStore(*target, nullptr);
    // What cannot be read cannot be merged; leave it rather than replace it.
    if (!store)
        return std::nullopt;
    change(*store);
    if (store->Refusal() != SettingsRefusal::None || !replaceFile(*target, store->Serialize()))
        return std::nullopt;
    return store;
}
