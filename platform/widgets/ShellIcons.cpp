#include "platform/widgets/ShellIcons.h"

#include "platform/widgets/IconTheme.h"

#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPixmap>
#include <QStandardPaths>
#include <optional>
#include <sys/stat.h>

namespace {

ShellIcons::TLookup& lookupOverride()
{
    static ShellIcons::TLookup lookup;
    return lookup;
}

} // namespace

// Without a desktop session (a bare X server, the offscreen platform) Qt knows
// no icon theme and falls back to its few built-in pictures. Adwaita is
// installed with the program, so it is the theme then, and the fallback of a
// desktop theme that lacks an icon. Runs once; it only configures the lookup.
void ShellIcons::PrepareTheme()
{
    static const bool prepared = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            const QString icons = QDir(dir).filePath(QStringLiteral("icons"));
            if (!paths.contains(icons))
                paths << icons;
        }
        QIcon::setThemeSearchPaths(paths);
        const QString adwaita = QStringLiteral("Adwaita");
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(adwaita);
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QStringLiteral("hicolor"))
            QIcon::setFallbackThemeName(adwaita);
        return true;
    }();
    (void)prepared;
}

namespace {

QIcon lookUp(ShellIcons::TKind kind, const std::string& path, const std::function<QIcon()>& fromTheme)
{
    if (const ShellIcons::TLookup& lookup = lookupOverride())
        return lookup(kind, path);
    ShellIcons::PrepareTheme();
    return fromTheme();
}

// Qt spells paths in UTF-8 and cannot reach one that is not: such a path
// has no QFileInfo.
std::optional<QFileInfo> fileInfo(const std::string& path)
{
    const QString spelled = QFile::decodeName(QByteArray::fromStdString(path));
    if (QFile::encodeName(spelled).toStdString() != path)
        return std::nullopt;
    return QFileInfo(spelled);
}

} // namespace

// Each icon is taken from the theme by name first (IconTheme, which reads a
// theme's PNG files without asking every image format plugin about them);
// Qt's file icon provider answers only where the theme has no such name.

QIcon ShellIcons::Entry(const std::string& path)
{
    return lookUp(TKind::Entry, path, [&] {
        // What the entry is. A link stands for what it leads to, drawn without
        // a link emblem as the shell gives it unasked: Qt would draw its emblem
        // onto a new picture at each lookup, and every new picture drawn stays
        // in Qt's pixmap cache. A name Qt can't spell is asked of the file
        // system directly, and only its extension is read from its spelling.
        std::optional<QFileInfo> info = fileInfo(path);
        bool folder = false;
        QString name;
        if (info) {
            if (info->isSymLink() && info->exists()) {
                const QString target = info->canonicalFilePath();
                if (!target.isEmpty())
                    info = QFileInfo(target);
            }
            folder = info->isDir();
            name = info->fileName();
        } else {
            struct stat st { };
            folder = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            name = QFile::decodeName(QByteArray::fromStdString(path));
        }
        QStringList names;
        if (folder) {
            names << QStringLiteral("folder");
        } else {
            const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
            names << type.iconName() << type.genericIconName();
        }
        // A folder looks as it does in the folder list.
        const QIcon icon = IconTheme::FromTheme(names, 16, folder ? 1 : 0);
        if (!icon.isNull())
            return icon;
        if (info)
            return QFileIconProvider().icon(*info);
        return QFileIconProvider().icon(folder ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    });
}

QIcon ShellIcons::VolumeRoot(const std::string& root)
{
    // The mount table tells no drive type, so every volume shows the theme's drive.
    return lookUp(TKind::VolumeRoot, root, [] {
        const QIcon icon = IconTheme::FromTheme({QStringLiteral("drive-harddisk")});
        return icon.isNull() ? QFileIconProvider().icon(QAbstractFileIconProvider::Drive) : icon;
    });
}

QIcon ShellIcons::Folder(bool open)
{
    return lookUp(open ? TKind::FolderOpen : TKind::FolderClosed, {}, [open] {
        QStringList names;
        if (open)
            names << QStringLiteral("folder-open");
        names << QStringLiteral("folder");
        // The shell's small folder leaves a pixel free all round, so folders
        // in rows one above the other stay apart. The theme's 16-pixel
        // folders fill their whole square: in 16-pixel rows each touched the
        // folder of the next row, and the current folder's seemed to hang
        // below its highlight.
        const QIcon icon = IconTheme::FromTheme(names, 16, 1);
        return icon.isNull() ? QFileIconProvider().icon(QAbstractFileIconProvider::Folder) : icon;
    });
}

void ShellIcons::SetLookup(TLookup lookup)
{
    lookupOverride() = std::move(lookup);
}

QIcon ShellIcons::SolidIcon(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}
