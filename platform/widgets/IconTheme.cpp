#include "platform/widgets/IconTheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QTextStream>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

struct ThemeDir {
    enum class Type { Fixed, Scalable, Threshold };

    QString path;
    Type type = Type::Threshold;
    int size = 0;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;
    int scale = 1;

    bool matches(int wanted) const
    {
        switch (type) {
        case Type::Fixed:
            return size == wanted;
        case Type::Scalable:
            return minSize <= wanted && wanted <= maxSize;
        case Type::Threshold:
            return size - threshold <= wanted && wanted <= size + threshold;
        }
        return false;
    }

    int distance(int wanted) const
    {
        switch (type) {
        case Type::Fixed:
            return std::abs(size - wanted);
        case Type::Scalable:
            return wanted < minSize ? minSize - wanted : wanted > maxSize ? wanted - maxSize : 0;
        case Type::Threshold:
            return wanted < size - threshold ? minSize - wanted : wanted > size + threshold ? wanted - maxSize : 0;
        }
        return INT_MAX;
    }
};

// A theme's layout: the folders that hold it (one per search path that has
// it) and its directories by size, as its index.theme says.
struct Theme {
    QStringList roots;
    QList<ThemeDir> dirs;
    QStringList inherits;
};

using Sections = QHash<QString, QHash<QString, QString>>;

Sections readIndex(const QString& file)
{
    Sections sections;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return sections;
    // An index is a few kilobytes; anything far larger is no index.
    if (in.size() > 1024 * 1024)
        return sections;
    QTextStream text(&in);
    QString section;
    while (!text.atEnd()) {
        const QString line = text.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const auto equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            sections[section].insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return sections;
}

QStringList listOf(const QString& value)
{
    QStringList items = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& item : items)
        item = item.trimmed();
    return items;
}

std::unique_ptr<Theme> readTheme(const QString& name, const QStringList& searchPaths)
{
    auto theme = std::make_unique<Theme>();
    QString index;
    for (const QString& base : searchPaths) {
        const QString root = QDir(base).filePath(name);
        if (!QFileInfo(root).isDir())
            continue;
        theme->roots << root;
        if (index.isEmpty() && QFile::exists(root + QStringLiteral("/index.theme")))
            index = root + QStringLiteral("/index.theme");
    }
    if (index.isEmpty())
        return nullptr;
    const Sections sections = readIndex(index);
    const auto& head = sections.value(QStringLiteral("Icon Theme"));
    theme->inherits = listOf(head.value(QStringLiteral("Inherits")));
    const QStringList directories
        = listOf(head.value(QStringLiteral("Directories"))) + listOf(head.value(QStringLiteral("ScaledDirectories")));
    for (const QString& path : directories) {
        const auto& keys = sections.value(path);
        ThemeDir dir;
        dir.path = path;
        bool ok = false;
        dir.size = keys.value(QStringLiteral("Size")).toInt(&ok);
        if (!ok || dir.size <= 0)
            continue;
        const QString type = keys.value(QStringLiteral("Type"), QStringLiteral("Threshold"));
        dir.type = type == QLatin1String("Fixed") ? ThemeDir::Type::Fixed
            : type == QLatin1String("Scalable")   ? ThemeDir::Type::Scalable
                                                  : ThemeDir::Type::Threshold;
        dir.minSize = keys.value(QStringLiteral("MinSize"), QString::number(dir.size)).toInt();
        dir.maxSize = keys.value(QStringLiteral("MaxSize"), QString::number(dir.size)).toInt();
        dir.threshold = keys.value(QStringLiteral("Threshold"), QStringLiteral("2")).toInt();
        dir.scale = keys.value(QStringLiteral("Scale"), QStringLiteral("1")).toInt();
        theme->dirs << dir;
    }
    return theme;
}

// The layout of a theme, read once for the run (the themes installed do not
// change under a running program; Qt's own loader keeps them too).
const Theme* themeNamed(const QString& name, const QStringList& searchPaths)
{
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<const Theme>> themes;
    const QString key = name + QLatin1Char('\n') + searchPaths.join(QLatin1Char('\n'));
    const std::lock_guard<std::mutex> guard(lock);
    auto it = themes.constFind(key);
    if (it == themes.constEnd())
        it = themes.insert(key, std::shared_ptr<const Theme>(readTheme(name, searchPaths)));
    return it->get();
}

const QString kExtensions[] = {QStringLiteral(".png"), QStringLiteral(".svg")};

QString lookUpInTheme(const Theme& theme, const QString& icon, int size)
{
    for (const ThemeDir& dir : theme.dirs) {
        if (dir.scale != 1 || !dir.matches(size))
            continue;
        for (const QString& root : theme.roots) {
            for (const QString& extension : kExtensions) {
                const QString file = root + QLatin1Char('/') + dir.path + QLatin1Char('/') + icon + extension;
                if (QFile::exists(file))
                    return file;
            }
        }
    }
    QString closest;
    int closestDistance = INT_MAX;
    for (const ThemeDir& dir : theme.dirs) {
        const int distance = dir.distance(size);
        if (dir.scale != 1 || distance >= closestDistance)
            continue;
        for (const QString& root : theme.roots) {
            for (const QString& extension : kExtensions) {
                const QString file = root + QLatin1Char('/') + dir.path + QLatin1Char('/') + icon + extension;
                if (QFile::exists(file)) {
                    closest = file;
                    closestDistance = distance;
                }
            }
        }
    }
    return closest;
}

QString findInTheme(
    const QString& themeName, const QString& icon, int size, const QStringList& searchPaths, QSet<QString>& visited)
{
    if (themeName.isEmpty() || visited.contains(themeName))
        return {};
    visited.insert(themeName);
    const Theme* theme = themeNamed(themeName, searchPaths);
    if (!theme)
        return {};
    const QString file = lookUpInTheme(*theme, icon, size);
    if (!file.isEmpty())
        return file;
    for (const QString& parent : theme->inherits) {
        const QString inherited = findInTheme(parent, icon, size, searchPaths, visited);
        if (!inherited.isEmpty())
            return inherited;
    }
    return {};
}

} // namespace

QString IconTheme::FindFile(const QString& name, int size, const QStringList& searchPaths)
{
    for (QString icon = name; !icon.isEmpty();) {
        QSet<QString> visited;
        for (const QString& theme : {QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")}) {
            const QString file = findInTheme(theme, icon, size, searchPaths, visited);
            if (!file.isEmpty())
                return file;
        }
        const auto dash = icon.lastIndexOf(QLatin1Char('-'));
        icon = dash > 0 ? icon.left(dash) : QString();
    }
    return {};
}

QIcon IconTheme::Load(const QString& file)
{
    if (!file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return QIcon(file);
    // Named as PNG and not guessed: a guess asks every image format plugin.
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

QIcon IconTheme::FromTheme(const QStringList& names, int size)
{
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        const QString file = FindFile(name, size);
        if (!file.isEmpty())
            return Load(file);
    }
    return {};
}
