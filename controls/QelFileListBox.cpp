#include "controls/QelFileListBox.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Unicode.h"
#include "platform/widgets/ShellIcons.h"

TQelFileListBox::TQelFileListBox(QWidget* parent)
    : TFileListBox(parent)
{
    SetShowGlyphs(true);
}

std::string TQelFileListBox::EntryPath(const std::string& folder, const std::string& entryText, bool isFolderEntry)
{
    const bool bracketed = isFolderEntry && entryText.size() >= 2;
    const std::string name = bracketed ? entryText.substr(1, entryText.size() - 2) : entryText;
    return FileSystem::Join(folder, name);
}

void TQelFileListBox::DrawItem(int Index, const QRect& Rect, TOwnerDrawState)
{
    TCanvas& canvas = Canvas();
    // The whole row, so a selected entry is highlighted from edge to edge.
    canvas.FillRect(Rect);
    int textOffset = 2;
    if (ShowGlyphs()) {
        // The base lists regular files only, never folder entries.
        const QIcon icon = ShellIcons::Entry(EntryPath(Directory(), itemsView()[Index], false));
        canvas.DrawIcon(Rect.left() + 2, ShellIcons::IconTop(Rect), icon);
        textOffset = 22;
    }
    // A name's controls are shown, not obeyed: a direction override in it
    // would make the name read other than it is spelled.
    canvas.TextOut(Rect.left() + textOffset, Rect.top(), ShownText(itemsView().Text(Index)));
}
