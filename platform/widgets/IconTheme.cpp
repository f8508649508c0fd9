#include "platform/widgets/IconTheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

struct ThemeDir {
    enum class Type { Fixed, Scalable, Threshold };

    QByteArray path;
    Type type = Type::Threshold;
    int size = 0;
    int minSize = -1; // -1: as large as size
    int maxSize = -1;
    int threshold = 2;
    int scale = 1;
    // Per root of the theme: whether the directory is there (1), is not (0),
    // or has not been looked at yet (-1). Most directories a theme lists are
    // not installed; each costs one look for the run, not one per icon.
    mutable std::vector<signed char> present;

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
// it, as the file system spells them) and its directories by size, as its
// index.theme says.
struct Theme {
    std::vector<QByteArray> roots;
    std::vector<ThemeDir> dirs;
    QStringList inherits;
};

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> listOf(std::string_view value)
{
    std::vector<std::string_view> items;
    while (!value.empty()) {
        const auto comma = value.find(',');
        const std::string_view item = trimmed(value.substr(0, comma));
        if (!item.empty())
            items.push_back(item);
        value.remove_prefix(comma == std::string_view::npos ? value.size() : comma + 1);
    }
    return items;
}

int number(std::string_view text, int fallback)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// One pass over the index: the head's keys, and the keys of each directory
// section that size a directory. hicolor's index lists some 650 directories.
struct Index {
    std::string_view inherits;
    std::string_view directories;
    std::string_view scaledDirectories;
    std::unordered_map<std::string_view, ThemeDir> sections;
};

Index readIndex(std::string_view text)
{
    Index index;
    std::string_view section;
    ThemeDir* dir = nullptr;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            dir = section == "Icon Theme" ? nullptr : &index.sections[section];
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || section.empty())
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (!dir) {
            if (key == "Inherits")
                index.inherits = value;
            else if (key == "Directories")
                index.directories = value;
            else if (key == "ScaledDirectories")
                index.scaledDirectories = value;
        } else if (key == "Size") {
            dir->size = number(value, 0);
        } else if (key == "Type") {
            dir->type = value == "Fixed" ? ThemeDir::Type::Fixed
                : value == "Scalable"    ? ThemeDir::Type::Scalable
                                         : ThemeDir::Type::Threshold;
        } else if (key == "MinSize") {
            dir->minSize = number(value, -1);
        } else if (key == "MaxSize") {
            dir->maxSize = number(value, -1);
        } else if (key == "Threshold") {
            dir->threshold = number(value, 2);
        } else if (key == "Scale") {
            dir->scale = number(value, 1);
        }
    }
    return index;
}

std::unique_ptr<Theme> readTheme(const QString& name, const QStringList& searchPaths)
{
    auto theme = std::make_unique<Theme>();
    QString indexFile;
    for (const QString& base : searchPaths) {
        const QString root = QDir(base).filePath(name);
        if (!QFileInfo(root).isDir())
            continue;
        theme->roots.push_back(QFile::encodeName(root));
        if (indexFile.isEmpty() && QFile::exists(root + QStringLiteral("/index.theme")))
            indexFile = root + QStringLiteral("/index.theme");
    }
    QFile in(indexFile);
    // An index is tens of kilobytes; anything far larger is no index.
    if (indexFile.isEmpty() || !in.open(QIODevice::ReadOnly) || in.size() > 4 * 1024 * 1024)
        return nullptr;
    const QByteArray bytes = in.readAll();
    const Index index = readIndex(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    for (const std::string_view parent : listOf(index.inherits))
        theme->inherits << QString::fromUtf8(parent.data(), static_cast<qsizetype>(parent.size()));
    auto paths = listOf(index.directories);
    const auto scaled = listOf(index.scaledDirectories);
    paths.insert(paths.end(), scaled.begin(), scaled.end());
    for (const std::string_view path : paths) {
        const auto found = index.sections.find(path);
        if (found == index.sections.end() || found->second.size <= 0)
            continue;
        ThemeDir dir = found->second;
        dir.path = QByteArray(path.data(), static_cast<qsizetype>(path.size()));
        if (dir.minSize < 0)
            dir.minSize = dir.size;
        if (dir.maxSize < 0)
            dir.maxSize = dir.size;
        dir.present.assign(theme->roots.size(), -1);
        theme->dirs.push_back(std::move(dir));
    }
    return theme;
}

// The layout of a theme, read once for the run (the themes installed do not
// change under a running program; Qt's own loader keeps them too). Icons are
// drawn on the user-interface thread only, and so is this.
const Theme* themeNamed(const QString& name, const QStringList& searchPaths)
{
    static QHash<QString, std::shared_ptr<const Theme>> themes;
    const QString key = name + QLatin1Char('\n') + searchPaths.join(QLatin1Char('\n'));
    auto it = themes.constFind(key);
    if (it == themes.constEnd())
        it = themes.insert(key, std::shared_ptr<const Theme>(readTheme(name, searchPaths)));
    return it->get();
}

// Qt's resources (":/icons") are no files for the C library.
bool exists(const std::string& path, bool folder)
{
    if (path.starts_with(':')) {
        const QFileInfo info(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
        return folder ? info.isDir() : info.exists();
    }
    return ::access(path.c_str(), F_OK) == 0;
}

// Every row's icon is looked up anew, so a miss must be cheap: paths are
// put together as the file system's bytes and asked about with access().
QString fileIn(const Theme& theme, const ThemeDir& dir, const QByteArray& icon)
{
    std::string path;
    for (std::size_t i = 0; i < theme.roots.size(); ++i) {
        path.assign(theme.roots[i].constData(), static_cast<std::size_t>(theme.roots[i].size()));
        path += '/';
        path.append(dir.path.constData(), static_cast<std::size_t>(dir.path.size()));
        if (dir.present[i] < 0)
            dir.present[i] = exists(path, true) ? 1 : 0;
        if (dir.present[i] == 0)
            continue;
        path += '/';
        path.append(icon.constData(), static_cast<std::size_t>(icon.size()));
        const std::size_t stem = path.size();
        for (const char* extension : {".png", ".svg"}) {
            path.resize(stem);
            path += extension;
            if (exists(path, false))
                return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
        }
    }
    return {};
}

// The icon in a directory made for `size` (exact), or else in the directory
// nearest to it.
enum class Match { Exact, Nearest };

QString lookUpInTheme(const Theme& theme, const QByteArray& icon, int size, Match match)
{
    if (match == Match::Exact) {
        for (const ThemeDir& dir : theme.dirs) {
            if (dir.scale != 1 || !dir.matches(size))
                continue;
            if (QString file = fileIn(theme, dir, icon); !file.isEmpty())
                return file;
        }
        return {};
    }
    QString closest;
    int closestDistance = INT_MAX;
    for (const ThemeDir& dir : theme.dirs) {
        const int distance = dir.distance(size);
        if (dir.scale != 1 || distance >= closestDistance)
            continue;
        if (QString file = fileIn(theme, dir, icon); !file.isEmpty()) {
            closest = file;
            closestDistance = distance;
        }
    }
    return closest;
}

// Every name in a theme before any in the themes it inherits, as the icon
// theme rules say: a theme's generic icon is found without reading the index
// of every theme below it (hicolor's lists some 650 directories) for a type's
// own icon that few themes have.
QString findInTheme(const QString& themeName, const std::vector<QByteArray>& icons, int size, Match match,
    const QStringList& searchPaths, QSet<QString>& visited)
{
    if (themeName.isEmpty() || visited.contains(themeName))
        return {};
    visited.insert(themeName);
    const Theme* theme = themeNamed(themeName, searchPaths);
    if (!theme)
        return {};
    for (const QByteArray& icon : icons) {
        if (QString file = lookUpInTheme(*theme, icon, size, match); !file.isEmpty())
            return file;
    }
    for (const QString& parent : theme->inherits) {
        const QString inherited = findInTheme(parent, icons, size, match, searchPaths, visited);
        if (!inherited.isEmpty())
            return inherited;
    }
    return {};
}

QString findFile(const QStringList& names, int size, Match match, const QStringList& searchPaths)
{
    std::vector<QByteArray> icons;
    for (const QString& name : names) {
        // A name is one file name, never a way into other folders.
        if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('.')))
            icons.push_back(QFile::encodeName(name));
    }
    if (icons.empty())
        return {};
    QSet<QString> visited;
    for (const QString& theme : {QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")}) {
        const QString file = findInTheme(theme, icons, size, match, searchPaths, visited);
        if (!file.isEmpty())
            return file;
    }
    return {};
}

// An icon that is one picture, drawn as it is. Qt's own icon for a picture
// keeps every picture it draws in its pixmap cache under the picture's
// identity; icons read anew for every row are new pictures each time, and
// that cache would keep a copy (and, in Qt 6.4, a key it never gives back)
// for every row ever drawn.
class ImageIconEngine final : public QIconEngine {
public:
    explicit ImageIconEngine(QImage image)
        : m_image(std::move(image))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawImage(QRect(rect.topLeft(), fitted(rect.size())), m_image);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return fitted(size); }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize wanted = fitted(size);
        return QPixmap::fromImage(wanted == m_image.size()
                ? m_image
                : m_image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {m_image.size()}; }
    QIconEngine* clone() const override { return new ImageIconEngine(m_image); }
    QString key() const override { return QStringLiteral("ranqor-image"); }
    bool isNull() override { return m_image.isNull(); }

private:
    // Never larger than the picture, and never larger than asked for.
    QSize fitted(const QSize& size) const
    {
        QSize result = m_image.size();
        if (result.width() > size.width() || result.height() > size.height())
            result.scale(size, Qt::KeepAspectRatio);
        return result;
    }

    QImage m_image;
};

// The picture in a theme's file: a PNG read as PNG, an SVG drawn at `size`
// pixels. Named by its kind and not guessed: a guess asks every image format
// plugin whether it reads the file.
QImage readPicture(const QString& file, int size)
{
    const bool svg = file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    QImageReader reader(file, svg ? "svg" : "png");
    reader.setAutoDetectImageFormat(false);
    if (svg)
        reader.setScaledSize(QSize(size, size));
    return reader.read();
}

} // namespace

QString IconTheme::FindFile(const QStringList& names, int size, const QStringList& searchPaths)
{
    // All names in a directory of the right size before any in one of
    // another size: a type's own icon is rare, its generic icon is not, and
    // a search through every size of every theme costs hundreds of look-ups.
    for (const Match match : {Match::Exact, Match::Nearest}) {
        if (QString file = findFile(names, size, match, searchPaths); !file.isEmpty())
            return file;
    }
    return {};
}

QIcon IconTheme::Load(const QString& file, int size)
{
    QImage image = readPicture(file, size);
    return image.isNull() ? QIcon() : QIcon(new ImageIconEngine(std::move(image)));
}

QIcon IconTheme::FromTheme(const QStringList& names, int size, int margin)
{
    // As the shell keeps its system image list, the pictures read stay for
    // the run, by the names asked for, the size and the themes they were
    // found in: a row drawn again asks again and gets its picture without a
    // look-up or a read. The names come from the program and the MIME
    // database, so there are a few hundred at most; past that bound a
    // picture is read anew at every call.
    constexpr qsizetype maxKept = 512;
    static QHash<QString, QIcon> kept;
    margin = std::clamp(margin, 0, (size - 1) / 2);
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QChar separator(QLatin1Char('\n'));
    const QString key = QIcon::themeName() + separator + QIcon::fallbackThemeName() + separator
        + searchPaths.join(separator) + separator + QString::number(size) + QLatin1Char('/') + QString::number(margin)
        + separator + names.join(separator);
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    QIcon icon;
    if (margin == 0) {
        const QString file = FindFile(names, size, searchPaths);
        icon = file.isEmpty() ? QIcon() : Load(file, size);
    } else {
        // Scaled down from the picture made for twice the size, whose
        // detail survives the scaling better than that of the small one.
        const QString file = FindFile(names, 2 * size, searchPaths);
        const QImage picture = file.isEmpty() ? QImage() : readPicture(file, 2 * size);
        if (!picture.isNull()) {
            const int inner = size - 2 * margin;
            QImage framed(size, size, QImage::Format_ARGB32_Premultiplied);
            framed.fill(Qt::transparent);
            QPainter painter(&framed);
            painter.drawImage(
                QPoint(margin, margin), picture.scaled(inner, inner, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            painter.end();
            icon = QIcon(new ImageIconEngine(std::move(framed)));
        }
    }
    if (kept.size() < maxKept)
        kept.insert(key, icon);
    return icon;
}

QIcon IconTheme::Symbolic(const QStringList& names, const QColor& color, int size)
{
    const QString file = FindFile(names, size);
    QImage image = file.isEmpty() ? QImage() : readPicture(file, size);
    if (image.isNull())
        return {};
    // The shape is its coverage: every pixel takes the colour and keeps its opacity.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    return QIcon(new ImageIconEngine(std::move(image)));
}
