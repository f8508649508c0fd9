#pragma once

#include <string>
#include <vector>

// The file system as the browsing controls see it. Paths are the bytes the
// kernel uses (UTF-8 on every desktop we target); names are shown decoded
// with QFile::decodeName by the widgets. A folder path is absolute, without
// a trailing "/" except the root "/" itself.
class FileSystem final {
public:
    FileSystem() = delete;

    // The process's current folder in the folder form above.
    static std::string CurrentDirectory();

    // `path` made absolute against `base` (the current folder when empty),
    // with ".", ".." and repeated separators resolved by text alone.
    static std::string Normalize(const std::string& path, const std::string& base = {});

    // The folder part and the last component of a normalised path.
    static std::string ParentOf(const std::string& path);
    static std::string NameOf(const std::string& path);
    // The folder and one "/" unless the folder already ends with one, then the name.
    static std::string Join(const std::string& folder, const std::string& name);

    // True when `name` matches one of the ";"-separated patterns of `mask`
    // ("*" any run, "?" one character, letter case ignored). "*.*" matches
    // every name, names without a dot included, as users of the masks expect.
    static bool MatchesMask(const std::string& name, const std::string& mask);

    // The regular files of `folder` whose names match `mask`, without names
    // starting with "." and without anything that is not a regular file (links
    // are followed), in alphabetical order ignoring case. An unreadable folder
    // gives an empty list.
    static std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask);
    // The subfolders of `folder` (links followed), no dot-names, same order.
    static std::vector<std::string> ListSubfolders(const std::string& folder);

    // Alphabetical order ignoring case; names equal but for case keep a fixed
    // order (their bytes), so the result never depends on the directory order.
    static void SortNames(std::vector<std::string>& names);

    static bool IsRegularFile(const std::string& path);
    static bool IsDirectory(const std::string& path);

    // Throws EInOutError when `folder` can't be entered and listed. A missing
    // folder is "Invalid filename", as for any missing folder on a path.
    static void CheckFolder(const std::string& folder);
};

// True only when `path` names an existing file: a folder, an empty path, and
// anything that is not a regular file (a FIFO, a device) give false, so a
// stored name can never make the program open something that would block.
inline bool FileExists(const std::string& path)
{
    return !path.empty() && FileSystem::IsRegularFile(path);
}
