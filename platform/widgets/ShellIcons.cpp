#include "platform/widgets/ShellIcons.h"

#include "platform/core/FileSystem.h"
#include "platform/widgets/IconTheme.h"

#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>
#include <QPixmap>
#include <QStandardPaths>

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

// The theme's names for the icon of a file of type `typeName` (a stem with
// the suffix), the type's own first. The results files the list is made for
// are named without the MIME database, whose first look-up reads the whole
// of it at every start; other suffixes ask it, on their first showing.
QStringList iconNamesOfType(const QString& typeName)
{
    if (typeName.compare(QLatin1String("x.csv"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("text-csv"), QStringLiteral("text-x-generic")};
    static const QMimeDatabase types;
    const QMimeType type = types.mimeTypeForFile(typeName, QMimeDatabase::MatchExtension);
    return {type.iconName(), type.genericIconName()};
}

} // namespace

// Each icon is taken from the theme by name first (IconTheme, which reads a
// theme's PNG files without asking every image format plugin about them);
// Qt's file icon provider answers only where the theme has no such name.

QIcon ShellIcons::Entry(const std::string& path)
{
    return lookUp(TKind::Entry, path, [&] {
        // A folder's files share few suffixes: each suffix's type and icon are
        // looked up once for the run (a few hundred at most are kept), from
        // the name alone, as the file is never opened or asked what it is. A
        // link shows the icon its own name gives, without an emblem.
        // The type of a plain stem with the suffix, so a glob on a whole name
        // (README*) does not give its type to every file of that suffix.
        const QString name = QFile::decodeName(QByteArray::fromStdString(FileSystem::NameOf(path)));
        const qsizetype dot = name.indexOf(QLatin1Char('.'), 1);
        const QString typeName = dot < 0 ? name : QLatin1Char('x') + name.mid(dot);
        static QHash<QString, QIcon> bySuffix;
        static QString theme;
        const QString current = QIcon::themeName() + QLatin1Char('\n') + QIcon::fallbackThemeName();
        if (current != theme) {
            bySuffix.clear();
            theme = current;
        }
        if (const auto found = bySuffix.constFind(typeName); found != bySuffix.constEnd())
            return *found;
        QIcon icon = IconTheme::FromTheme(iconNamesOfType(typeName));
        if (icon.isNull())
            icon = QFileIconProvider().icon(QAbstractFileIconProvider::File);
        if (bySuffix.size() < 256)
            bySuffix.insert(typeName, icon);
        return icon;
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
