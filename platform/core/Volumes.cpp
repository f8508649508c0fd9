/*
 * Lists the mounted volumes a person would recognise and remembers a current folder on each for
 * the run. List reads the mount table, either the file set by SetMountTable or
 * /proc/self/mountinfo, and passes it to Parse with a statvfs size test. Parse keeps real, whole
 * file systems and attaches udev labels to them. VolumeOf picks the longest listed root that
 * contains a path. CurrentFolder and SetCurrentFolder share g_currentFolders, which is keyed by
 * that root, and every VolumeOf call rereads the table.
 */
#include "platform/core/Volumes.h"

#include "platform/core/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/statvfs.h>

namespace {

// Empty selects the kernel's own table.
std::string g_mountTable;
// Maps a volume root to the folder last recorded on it; cleared only by ForgetCurrentFolders.
std::map<std::string, std::string> g_currentFolders;

// mountinfo escapes blanks and backslashes in paths as octal (\040).
std::string unescape(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash followed by a digit takes the next three characters as an octal byte: "\040"
        // gives 32, a blank, and i then skips the three digits.
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(static_cast<unsigned char>(field[i + 1]))) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool isPseudo(const std::string& type)
{
    static const std::set<std::string> pseudo = {"proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "ramfs", "cgroup",
        "cgroup2", "overlay", "squashfs", "securityfs", "debugfs", "tracefs", "pstore", "bpf", "configfs", "fusectl",
        "hugetlbfs", "mqueue", "binfmt_misc", "nsfs", "efivarfs", "autofs", "rpc_pipefs", "nfsd", "selinuxfs",
        "fuse.portal", "fuse.gvfsd-fuse", "fuse.lxcfs", "fuse.snapfuse", "iso9660.snap", "shiftfs"};
    return pseudo.count(type) > 0;
}

bool statHasSize(const std::string& root)
{
    struct statvfs st { };
    // A failing statvfs counts as no size, as do zero blocks.
    return statvfs(root.c_str(), &st) == 0 && st.f_blocks > 0;
}

// Labels come from udev's /dev/disk/by-label links, keyed by device path.
std::map<std::string, std::string> labelsByDevice()
{
    std::map<std::string, std::string> labels;
    const QDir dir(QStringLiteral("/dev/disk/by-label"));
    for (const QFileInfo& link : dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        // udev escapes blanks in label names as \x20.
        QString label = link.fileName();
        label.replace(QStringLiteral("\\x20"), QStringLiteral(" "));
        // Keyed by the link's resolved target, such as /dev/sda1, which is what a block device's
        // source field in mountinfo names.
        labels[QFile::encodeName(link.canonicalFilePath()).toStdString()] = QFile::encodeName(label).toStdString();
    }
    return labels;
}

} // namespace

std::vector<TVolume> Volumes::Parse(const std::string& mountInfo, bool (*hasSize)(const std::string& root))
{
    const std::map<std::string, std::string> labels = labelsByDevice();
    std::vector<TVolume> volumes;
    std::set<std::string> devices;
    std::istringstream lines(mountInfo);
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        const auto dash = std::find(f.begin(), f.end(), "-");
        // Needs at least seven fields and a "-" followed by at least a type and a source; other
        // lines are skipped.
        if (f.size() < 7 || dash == f.end() || std::distance(dash, f.end()) < 3)
            continue;
        const std::string device = f[2];
        const std::string root = unescape(f[3]);
        const std::string mountPoint = unescape(f[4]);
        const std::string type = *(dash + 1);
        const std::string source = unescape(*(dash + 2));
        // A root other than "/" marks a bind mount of a sub-folder.
        if (root != "/" || isPseudo(type) || mountPoint.empty() || mountPoint.front() != '/')
            continue;
        // The same file system mounted twice is one volume to a person.
        if (mountPoint != "/" && (devices.count(device) > 0 || !hasSize(mountPoint)))
            continue;
        devices.insert(device);
        std::string label;
        if (const auto it = labels.find(source); it != labels.end())
            label = it->second;
        // A later line for the same mount point replaces the earlier one, because the later mount
        // hides what lies beneath it.
        volumes.erase(
            std::remove_if(volumes.begin(), volumes.end(), [&](const TVolume& v) { return v.Root == mountPoint; }),
            volumes.end());
        volumes.push_back({mountPoint, label});
    }
    // Keeps "/" present even when the table is empty or unreadable.
    if (std::none_of(volumes.begin(), volumes.end(), [](const TVolume& v) { return v.Root == "/"; }))
        volumes.push_back({"/", {}});
    std::sort(volumes.begin(), volumes.end(), [](const TVolume& a, const TVolume& b) { return a.Root < b.Root; });
    return volumes;
}

std::vector<TVolume> Volumes::List()
{
    std::ifstream in(g_mountTable.empty() ? std::string("/proc/self/mountinfo") : g_mountTable);
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), &statHasSize);
}

std::string Volumes::VolumeOf(const std::string& path)
{
    std::string best = "/";
    for (const TVolume& v : List()) {
        // Containment goes by whole path components: root "/media/disk" holds "/media/disk/a" but
        // not "/media/disk2", and "/" holds every absolute path.
        const bool inside = path == v.Root
            || (path.size() > v.Root.size() && path.compare(0, v.Root.size(), v.Root) == 0
                && (v.Root == "/" || path[v.Root.size()] == '/'));
        if (inside && v.Root.size() > best.size())
            best = v.Root;
    }
    return best;
}

std::string Volumes::CurrentFolder(const std::string& root)
{
    if (const auto it = g_currentFolders.find(root); it != g_currentFolders.end())
        return it->second;
    const std::string cwd = FileSystem::CurrentDirectory();
    // The process's working directory is used only when it lies on this volume.
    return VolumeOf(cwd) == root ? cwd : root;
}

void Volumes::SetCurrentFolder(const std::string& folder)
{
    // The folder is recorded under the root that holds it at the time of this call.
    g_currentFolders[VolumeOf(folder)] = folder;
}

void Volumes::ForgetCurrentFolders()
{
    g_currentFolders.clear();
}

void Volumes::SetMountTable(const std::string& path)
{
    g_mountTable = path;
}
