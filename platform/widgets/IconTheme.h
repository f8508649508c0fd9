#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// Finds and loads an icon of the desktop's icon theme (the freedesktop.org
// icon theme rules: the theme's directories by size, then the themes it
// inherits, then hicolor), the way Qt's own theme loader does, but without
// its cost at the first picture: Qt reads a theme's PNG files without naming
// their format, which makes its image reader load every installed image
// format plugin (and their libraries) to ask each whether it reads PNG. Here
// a PNG is read as PNG, and an SVG goes to the SVG icon engine alone.
//
// The layout of each theme (its index.theme) is remembered for the run, and
// so are the pictures FromTheme reads; Load reads its file at every call.
namespace IconTheme {

// The file of the first of `names` at `size` pixels in the current theme,
// the themes it inherits, the fallback theme or hicolor: every name is
// looked for in the directories of exactly that size first, then in those of
// the nearest size, and in each theme all names are looked for before the
// themes it inherits. Empty when no theme has any of them.
QString FindFile(const QStringList& names, int size, const QStringList& searchPaths = QIcon::themeSearchPaths());

// The icon in that file: a PNG read as PNG, an SVG drawn at `size` pixels by
// the SVG image plugin alone. It draws its one picture as it is, without
// keeping copies in Qt's pixmap cache. Null when the file cannot be read.
QIcon Load(const QString& file, int size = 16);

// The two together: the first of `names` the themes have, or a null icon.
// With a `margin`, the picture is drawn that many pixels inside the square of
// `size`, scaled down from the theme's picture for twice the size. The
// picture is read once for the run per names, size, margin and themes.
QIcon FromTheme(const QStringList& names, int size = 16, int margin = 0);

// A symbolic icon ("go-up-symbolic"): a shape whose colour is for the
// program to give, drawn in `color`, as the desktop draws such icons in the
// colour of the text beside them. Null when no theme has any of `names`.
QIcon Symbolic(const QStringList& names, const QColor& color, int size = 16);

} // namespace IconTheme
