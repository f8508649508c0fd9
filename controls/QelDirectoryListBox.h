#pragma once

#include "platform/widgets/DirectoryListBox.h"

#include <QString>
#include <string>

// File-system flags that decide how folder names are shown.
constexpr unsigned FS_CASE_SENSITIVE = 1;
constexpr unsigned FS_CASE_IS_PRESERVED = 2;

// The folder list that draws the chain of folders and the subfolders indented,
// each with the theme's generic folder icon, open along the chain.
class TQelDirectoryListBox final : public TDirectoryListBox {
    Q_OBJECT
public:
    using TDirectoryListBox::TDirectoryListBox;

protected:
    void DrawItem(int Index, const QRect& Rect, TOwnerDrawState State) override;
};

// The number of separators ("/") in a path. UTF-8 never uses the separator's
// byte inside a character, so counting bytes is exact.
int CountBackslashes(const std::string& path);

// A name as the folder list shows it: unchanged on a volume that keeps the
// case of names, lower case on one that does not.
QString DisplayCase(const QString& name, unsigned fileSystemFlags);

// The case flags of the volume that holds `path`. Linux file systems keep
// the case of names (vfat and ntfs mounts included).
unsigned VolumeCaseFlags(const std::string& path);
