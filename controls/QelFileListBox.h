#pragma once

#include "platform/widgets/FileListBox.h"

#include <string>

// The file list that shows each entry with the theme's icon for it.
class TQelFileListBox final : public TFileListBox {
    Q_OBJECT
public:
    explicit TQelFileListBox(QWidget* parent = nullptr);

    // The path whose icon an entry shows: the folder and the entry's name
    // joined by one separator; a folder entry's name is shown in brackets,
    // which are not part of the path.
    static std::string EntryPath(const std::string& folder, const std::string& entryText, bool isFolderEntry);

protected:
    void DrawItem(int Index, const QRect& Rect, TOwnerDrawState State) override;
};
