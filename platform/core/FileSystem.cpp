/*
 * Implements the static FileSystem helpers: path handling by text alone (making a path absolute,
 * resolving ".", ".." and repeated slashes, splitting and joining), case-insensitive wildcard
 * masks, and folder listing. A mask is split on ";" and case-folded once by foldedPatterns, and
 * each entry name is then folded and tried against every pattern. ListFiles and ListSubfolders
 * share listEntries, which reads the folder once, filters by mask and by kind, and passes the
 * names to SortNames so the order does not depend on the directory. CheckFolder reports a folder
 * that cannot be opened as an EInOutError built from errno.
 */
#include "platform/core/FileSystem.h"

#include "platform/core/Exceptions.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Wildcard match of case-folded text; iterative with one back-track point,
// so long names never recurse deeply.
bool wildcardMatch(const QString& text, const QString& pattern)
{
    // starP holds the pattern position of the last '*' seen, and starT the text position it was
    // first tried from; on a mismatch the star takes one more character. For text "ab.c" and
    // pattern "*.c", the star first takes nothing and then "a", then "ab", after which ".c"
    // matches and the call returns true.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty rest, so "abc" matches "abc*".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

std::vector<QString> foldedPatterns(const std::string& mask)
{
    std::vector<QString> patterns;
    // Empty parts, as in "*.txt;;", are dropped, so a mask of only separators gives no patterns
    // and matches no name.
    for (const QString& part : QFile::decodeName(QByteArray::fromStdString(mask)).split(u';')) {
        // Folding both the patterns and the names lets "*.TXT" match "a.txt"; "*.*" becomes "*" so
        // that names without a dot match too.
        const QString pattern = part.trimmed().toCaseFolded();
        if (!pattern.isEmpty())
            patterns.push_back(pattern == u"*.*" ? QStringLiteral("*") : pattern);
    }
    return patterns;
}

bool matchesAny(const std::string& name, const std::vector<QString>& patterns)
{
    const QString folded = QFile::decodeName(QByteArray::fromStdString(name)).toCaseFolded();
    return std::any_of(patterns.begin(), patterns.end(), [&](const QString& p) { return wildcardMatch(folded, p); });
}

enum class Kind { File, Folder };

// Reads `folder` once; d_type saves a stat per entry, links and file systems
// without d_type fall back to stat.
template <class Accept> std::vector<std::string> listEntries(const std::string& folder, Kind kind, Accept accept)
{
    std::vector<std::string> names;
    // The unique_ptr closes the directory on every return; a folder that cannot be opened gives an
    // empty list, not an error.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir.get())) {
        // This also skips the "." and ".." entries.
        if (entry->d_name[0] == '.')
            continue;
        std::string name(entry->d_name);
        // The mask is tested before the type, so names that do not match never cost a stat.
        if (!accept(name))
            continue;
        bool wanted = false;
        if (entry->d_type == DT_REG)
            wanted = kind == Kind::File;
        else if (entry->d_type == DT_DIR)
            wanted = kind == Kind::Folder;
        else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // stat follows links, so a link to a file counts as a file; a broken link fails stat
            // and is left out.
            struct stat st { };
            if (stat(FileSystem::Join(folder, name).c_str(), &st) == 0)
                wanted = kind == Kind::File ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode);
        }
        if (wanted)
            names.push_back(std::move(name));
    }
    FileSystem::SortNames(names);
    return names;
}

} // namespace

std::string FileSystem::CurrentDirectory()
{
    // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles until the path
    // fits; any other failure gives the root "/".
    std::string buffer(4096, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    // c_str() cuts the buffer at the zero byte that getcwd wrote.
    return Normalize(buffer.c_str(), "/");
}

std::string FileSystem::Normalize(const std::string& path, const std::string& base)
{
    std::string full = path;
    // An empty or relative path is put after base, or after the current folder when base is empty.
    if (full.empty() || full.front() != '/')
        full = (base.empty() ? CurrentDirectory() : base) + "/" + full;
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // The loop also runs at pos == size so the last component is handled. For "/a/./b/../c" the
    // parts become a, then a b, then a, then a c, giving "/a/c"; a ".." at the root is dropped, so
    // "/../x" gives "/x".
    while (pos <= full.size()) {
        const std::size_t next = std::min(full.find('/', pos), full.size());
        const std::string part = full.substr(pos, next - pos);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

std::string FileSystem::ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // A name with no slash has no folder part.
    if (slash == std::string::npos)
        return {};
    // "/a" gives "/" and "/a/b" gives "/a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileSystem::NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileSystem::Join(const std::string& folder, const std::string& name)
{
    // This keeps a join onto "/" from producing "//name".
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool FileSystem::MatchesMask(const std::string& name, const std::string& mask)
{
    return matchesAny(name, foldedPatterns(mask));
}

std::vector<std::string> FileSystem::ListFiles(const std::string& folder, const std::string& mask)
{
    const std::vector<QString> patterns = foldedPatterns(mask);
    return listEntries(folder, Kind::File, [&](const std::string& name) { return matchesAny(name, patterns); });
}

std::vector<std::string> FileSystem::ListSubfolders(const std::string& folder)
{
    return listEntries(folder, Kind::Folder, [](const std::string&) { return true; });
}

void FileSystem::SortNames(std::vector<std::string>& names)
{
    std::vector<QString> keys;
    keys.reserve(names.size());
    for (const std::string& name : names)
        keys.push_back(QFile::decodeName(QByteArray::fromStdString(name)).toCaseFolded());
    // Sorting indices lets each folded key be computed once, not once per comparison.
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = keys[a].compare(keys[b]);
        // Names equal after folding fall back to byte order, so "Readme" comes before "readme"
        // because 'R' < 'r'.
        return c != 0 ? c < 0 : names[a] < names[b];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(names[i]));
    names = std::move(sorted);
}

bool FileSystem::IsRegularFile(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileSystem::IsDirectory(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void FileSystem::CheckFolder(const std::string& folder)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (dir)
        return;
    // errno is copied before any other call can change it.
    const int error = errno;
    // A missing folder gets the message that FromErrno gives for ENOTDIR, but keeps ENOENT as its
    // error code.
    if (error == ENOENT)
        throw EInOutError(EInOutError::FromErrno(ENOTDIR).Message(), ENOENT);
    throw EInOutError::FromErrno(error);
}
