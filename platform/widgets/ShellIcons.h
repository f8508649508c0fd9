#pragma once

#include <QIcon>
#include <QRect>
#include <functional>
#include <string>

// The small icons the browsing controls draw, from the icon theme at 16 x 16.
// The caller asks at every drawing, draws the icon and lets it go. Like the
// shell's system image list, the decoded pictures stay for the run
// (IconTheme::FromTheme), and so does the icon of each file name suffix.
class ShellIcons final {
public:
    ShellIcons() = delete;

    enum class TKind { Entry, VolumeRoot, FolderClosed, FolderOpen };

    // Settles the icon theme, once for the run. Start-up and every error
    // report call it too, so no icon is ever taken before it and another
    // after it (a box at start-up would show Qt's built-in error picture).
    static void PrepareTheme();

    // The icon of a file of the file list: the type its name's suffix gives
    // (".csv", ".tar.gz"; a name without one gives its type by itself), from
    // the name alone, without looking at the file.
    static QIcon Entry(const std::string& path);
    // The icon of a volume, asked for by its root path.
    static QIcon VolumeRoot(const std::string& root);
    // The theme's generic folder icon, whatever folder is meant, with a pixel
    // free all round as the shell's small folder has.
    static QIcon Folder(bool open);

    // Test seam: every lookup goes to `lookup` (with the kind and the path
    // asked about; empty for the generic folder) until it is reset with an
    // empty function. Tests hand out solid-colour icons to find them on grabs.
    using TLookup = std::function<QIcon(TKind kind, const std::string& path)>;
    static void SetLookup(TLookup lookup);

    // Where a 16 x 16 icon goes in an item: half the spare height below the
    // top, the halving truncated toward zero (a row of 13 puts it 1 above).
    static int IconTop(const QRect& item) { return item.top() + (item.height() - 16) / 2; }

    // A 16 x 16 icon of one colour, for the seam above.
    static QIcon SolidIcon(const QColor& color);
};
