#pragma once

#include "platform/widgets/OwnerDrawListBox.h"

class TDriveComboBox;
class TFileListBox;

// The kind of a folder list entry, which the drawing tells apart.
enum class TDirItemKind : std::uint8_t { dkOpenPath, dkCurrent, dkClosed };

// The current folder as the chain of folders from the root down to it, then
// its subfolders. Double-click or Enter opens an entry; a single click only
// moves the highlight.
class TDirectoryListBox : public TOwnerDrawListBox {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    const std::string& Directory() const { return m_directory; }
    // Switches the drive selector first when the volume differs, rebuilds the
    // entries, moves the linked file list there, then runs OnChange. Throws
    // EInOutError when the folder can't be entered; nothing changes then.
    void SetDirectory(const std::string& directory);

    TFileListBox* FileList() const { return m_fileList; }
    void SetFileList(TFileListBox* fileList);

    TItems Items() const { return itemsView(); }
    TDirItemKind ItemKind(int index) const;
    // The full path an entry opens.
    std::string ItemPath(int index) const;
    // Opens entry `index`, as double-click and Enter do.
    void OpenItem(int index);
    // Not one of the list's stock operations: for a window that follows its
    // folder on disk. Reads the subfolders again and brings the entries up to
    // date in place: the highlighted entry stays highlighted while it is
    // listed, the scroll position stays, the folder stays the current one and
    // no change notification is raised. True when the entries changed.
    bool RereadKeepingSelection();

    TNotifyEvent OnChange;

protected:
    // Plain text, indented one step per level so the chain reads as a tree.
    void DrawItem(int Index, const QRect& Rect, TOwnerDrawState State) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class TDriveComboBox;
    friend class TFileListBox;

    // SetDirectory without its check for the folder already shown: the file
    // list's FileName write moves the lists as a user's choice would, so a
    // restored folder shows its first file also when it is the current one.
    void moveTo(const std::string& folder);
    void rebuild();
    std::vector<std::string> entries(int& pathItems) const;

    TDriveComboBox* m_driveCombo = nullptr;
    TFileListBox* m_fileList = nullptr;
    std::string m_directory;
    int m_pathItems = 0;
};
