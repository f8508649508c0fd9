/*
 * Gives each test a temporary folder, removed with the QTemporaryDir member, and makes files and
 * folders under it from relative paths. Every returned path goes through Path, which yields the
 * canonical root in the file system's byte encoding, so it can be compared with paths the program
 * reports.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

// A throw-away folder tree for tests; paths are the program's byte strings.
class TempFolder final {
public:
    std::string Path(const std::string& relative = {}) const
    {
        const std::string root = QFile::encodeName(QDir(m_dir.path()).canonicalPath()).toStdString();
        return relative.empty() ? root : root + "/" + relative;
    }
    std::string MakeFile(const std::string& relative, const std::string& content = "1,1000,x,Ann\r\n") const
    {
        const QString path = QFile::decodeName(QByteArray::fromStdString(Path(relative)));
        // Missing parent folders are made first, so a path such as "races/b.csv" needs no MakeDir
        // call beforehand.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content.data(), static_cast<qint64>(content.size()));
        return Path(relative);
    }
    std::string MakeDir(const std::string& relative) const
    {
        QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(Path(relative))));
        return Path(relative);
    }

private:
    QTemporaryDir m_dir;
};
