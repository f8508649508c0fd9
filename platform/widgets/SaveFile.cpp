#include "platform/widgets/SaveFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FileSystem.h"
#include "platform/widgets/Question.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    const QFileInfo info(decoded(path));
    return info.exists() && !info.isDir()
        && !AskYesNo(QuotedFileName(path) + " already exists.\nDo you want to replace it?");
}

void SaveWholeFile(const std::string& path, const QByteArray& data)
{
    const QString name = decoded(path);
    if (QFileInfo(name).isDir())
        throw Exception("Cannot save " + QuotedFileName(path) + ": it is a folder");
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
