#include "controls/QelDirectoryListBox.h"

#include "platform/widgets/ShellIcons.h"

#include <algorithm>

void TQelDirectoryListBox::DrawItem(int Index, const QRect& Rect, TOwnerDrawState)
{
    constexpr int iconWidth = 16;
    TCanvas& canvas = Canvas();
    canvas.FillRect(Rect);
    // Every entry carries a kind and the generic folder icon always exists,
    // so each row gets an icon; subfolders line up one step below the chain.
    const bool subfolder = ItemKind(Index) == TDirItemKind::dkClosed;
    const int indent = subfolder ? CountBackslashes(Directory()) * 4 + 6 : Index * 4 + 2;
    {
        const QIcon icon = ShellIcons::Folder(!subfolder);
        canvas.DrawIcon(Rect.left() + indent + 2, ShellIcons::IconTop(Rect), icon);
    }
    const QString text = DisplayCase(itemsView().Text(Index), VolumeCaseFlags(Directory()));
    canvas.TextOut(Rect.left() + iconWidth + indent + 4, Rect.top(), text);
}

int CountBackslashes(const std::string& path)
{
    return static_cast<int>(std::count(path.begin(), path.end(), '/'));
}

QString DisplayCase(const QString& name, unsigned fileSystemFlags)
{
    if (fileSystemFlags & (FS_CASE_SENSITIVE | FS_CASE_IS_PRESERVED))
        return name;
    return name.toLower();
}

unsigned VolumeCaseFlags(const std::string&)
{
    return FS_CASE_SENSITIVE | FS_CASE_IS_PRESERVED;
}
