#include "platform/widgets/SaveFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FileSystem.h"
#include "platform/widgets/Question.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString decoded(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

std::string QuotedFileName(const std::string& path)
{
    return QStringLiteral("\"%1\"").arg(decoded(FileSystem::NameOf(path))).toStdString();
}

bool RefusedReplacing(const std::string& path)
{
    // A link whose target is missing is there all the same.
    const QFileInfo info(decoded(path));
    return (info.exists() || info.isSymLink()) && !info.isDir()
        && !AskYesNo(QuotedFileName(path) + " already exists.\nDo you want to replace it?");
}

namespace {

bool isLink(const std::string& path)
{
    struct stat info { };
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Replaces a link itself with the data, never the file it leads to (which
// QSaveFile would write): a link planted in a folder under the name of a
// save must not turn the save into a write elsewhere. A new file beside it,
// then renamed over it, as QSaveFile does.
void replaceLink(const std::string& path, const QByteArray& data)
{
    const auto failed
        = [&](int error) { return Exception("Cannot save " + QuotedFileName(path) + ": " + std::strerror(error)); };
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = path + ".new" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            throw failed(errno);
    }
    if (fd < 0)
        throw failed(EEXIST);
    int error = 0;
    for (qsizetype done = 0; done < data.size() && error == 0;) {
        const ssize_t written = ::write(fd, data.constData() + done, static_cast<std::size_t>(data.size() - done));
        if (written > 0)
            done += written;
        else if (written < 0 && errno != EINTR)
            error = errno;
        else if (written == 0)
            error = EIO;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        throw failed(error);
    }
}

} // namespace

void SaveWholeFile(const std::string& path, const QByteArray& data)
{
    const QString name = decoded(path);
    if (QFileInfo(name).isDir())
        throw Exception("Cannot save " + QuotedFileName(path) + ": it is a folder");
    if (isLink(path)) {
        replaceLink(path, data);
        return;
    }
    // The temporary file goes with the QSaveFile unless it was renamed over
    // the target.
    QSaveFile file(name);
    auto failed
        = [&] { return Exception("Cannot save " + QuotedFileName(path) + ": " + file.errorString().toStdString()); };
    // Unbuffered: the data is written in one go, and a buffer written out
    // later could fail without a reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failed();
    // A write that stores only part of the data reports nothing; the next
    // one, which then stores nothing, gives the reason.
    for (qint64 done = 0; done < data.size();) {
        const qint64 written = file.write(data.constData() + done, data.size() - done);
        if (written <= 0)
            throw failed();
        done += written;
    }
    if (!file.commit())
        throw failed();
}
