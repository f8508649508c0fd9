#include "features/open/OpenPath.h"

#include "controls/QelFileListBox.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileSystem.h"
#include "platform/widgets/ErrorReport.h"
#include "window/Main.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The problem with an absolute path, or an empty text.
std::string problemOf(const std::string& path, const std::string& mask)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "no such file or folder" : EInOutError::FromErrno(errno).Message();
    try {
        if (S_ISDIR(st.st_mode)) {
            FileSystem::CheckFolder(path);
            return {};
        }
        const std::string name = FileSystem::NameOf(path);
        // What the file list never lists can't be selected in it.
        if (!S_ISREG(st.st_mode) || name.empty() || name.front() == '.' || !FileSystem::MatchesMask(name, mask))
            return "not a results file (" + mask + ")";
        FileSystem::CheckFolder(FileSystem::ParentOf(path));
    } catch (const Exception& e) {
        return e.Message();
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return EInOutError::FromErrno(errno).Message();
    ::close(fd);
    return {};
}

// A path as the error box names it: decoded as the lists show names, and
// with the middle of a very long one left out, so the box stays on screen.
QString shownPath(const std::string& path)
{
    constexpr qsizetype kKept = 100;
    const QString decoded = QFile::decodeName(QByteArray::fromStdString(path));
    if (decoded.size() <= 2 * kKept + 3)
        return decoded;
    return decoded.left(kKept) + QStringLiteral("...") + decoded.right(kKept);
}

} // namespace

std::string OpenPathProblem(const TForm1& form, const std::string& path)
{
    if (path.empty())
        return "no such file or folder";
    return problemOf(FileSystem::Normalize(path), form.QelFileListBox1->Mask());
}

void OpenPath(TForm1& form, const std::string& path)
{
    Guarded([&] {
        const std::string full = path.empty() ? path : FileSystem::Normalize(path);
        const std::string problem = OpenPathProblem(form, path);
        if (!problem.empty()) {
            // The path as the file system's names decode, in the program's UTF-8.
            throw EInOutError(QStringLiteral("Cannot open \"%1\": ").arg(shownPath(full)).toStdString() + problem, 0);
        }
        TQelFileListBox& list = *form.QelFileListBox1;
        try {
            list.SetFileName(full);
        } catch (...) {
            // The folder's first file, shown on the way, may have failed; the
            // file asked for is chosen still, and only its own errors count.
            if (!FileSystem::IsRegularFile(full) || !ChooseFileOfShownFolder(form, full))
                throw;
        }
    });
}
