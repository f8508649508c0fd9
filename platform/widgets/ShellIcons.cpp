#include "platform/widgets/ShellIcons.h"

#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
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

QIcon ShellIcons::Entry(const std::string& path)
{
    return lookUp(TKind::Entry, path, [&] {
        if (const auto info = fileInfo(path)) {
            // A link shows the icon of what it leads to, without a link
            // emblem, as the shell gives it unasked. Qt would draw its emblem
            // onto a new picture at each lookup, and every new picture drawn
            // stays in Qt's pixmap cache, whose keys are never given back.
            if (info->isSymLink() && info->exists()) {
                const QString target = info->canonicalFilePath();
                if (!target.isEmpty())
                    return QFileIconProvider().icon(QFileInfo(target));
            }
            return QFileIconProvider().icon(*info);
        }
        // The theme's icon for what the entry is, then.
        struct stat st { };
        const bool folder = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return QFileIconProvider().icon(folder ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    });
}

QIcon ShellIcons::VolumeRoot(const std::string& root)
{
    // The mount table tells no drive type, so every volume shows the theme's drive.
    return lookUp(TKind::VolumeRoot, root, [] { return QFileIconProvider().icon(QAbstractFileIconProvider::Drive); });
}

QIcon ShellIcons::Folder(bool open)
{
    return lookUp(open ? TKind::FolderOpen : TKind::FolderClosed, {}, [open] {
        const QIcon closed = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
        return open ? QIcon::fromTheme(QStringLiteral("folder-open"), closed) : closed;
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
