/*
 * Shows a folder as the chain of folders from the root down to it, followed by its subfolders, in
 * one owner-drawn list. The first m_pathItems rows are the chain, and the last of them is the
 * folder itself. entries builds the row names, and rebuild or RereadKeepingSelection put them into
 * the list. moveTo keeps the linked drive selector, the volume's current folder and the linked
 * file list in step. The drive combo and the file list hold back-pointers to this control, which
 * SetFileList and the combo's SetDirList set and clear.
 */
#include "platform/widgets/DirectoryListBox.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Volumes.h"
#include "platform/widgets/DriveComboBox.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/FileListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

TDirectoryListBox::TDirectoryListBox(QWidget* parent)
    : TOwnerDrawListBox(parent)
    , m_directory(FileSystem::CurrentDirectory())
{
    rebuild();
}

void TDirectoryListBox::SetDirectory(const std::string& directory)
{
    // The comparison is made on the normalized name, with the shown folder passed as its base.
    const std::string folder = FileSystem::Normalize(directory, m_directory);
    if (folder == m_directory)
        return;
    moveTo(folder);
}

void TDirectoryListBox::moveTo(const std::string& folder)
{
    // Checked first: when the folder can't be entered this throws before any state or linked
    // control has changed.
    FileSystem::CheckFolder(folder);
    if (m_driveCombo) {
        const std::string volume = Volumes::VolumeOf(folder);
        // selectDrive blocks the combo's change signal, so switching it here doesn't send this
        // list to that volume's stored folder.
        if (volume != m_driveCombo->Drive())
            m_driveCombo->selectDrive(volume);
    }
    m_directory = folder;
    Volumes::SetCurrentFolder(folder);
    rebuild();
    // Skipped when the file list already shows the folder, so it isn't set again.
    if (m_fileList && m_fileList->Directory() != folder)
        m_fileList->SetDirectory(folder);
    if (OnChange)
        OnChange(this);
}

void TDirectoryListBox::SetFileList(TFileListBox* fileList)
{
    if (m_fileList)
        m_fileList->m_dirList = nullptr;
    m_fileList = fileList;
    if (m_fileList) {
        m_fileList->m_dirList = this;
        m_fileList->SetDirectory(m_directory);
    }
}

TDirItemKind TDirectoryListBox::ItemKind(int index) const
{
    // With /usr/lib shown, m_pathItems is 3: rows 0 and 1 (/ and usr) are open path, row 2 (lib)
    // is current, and rows 3 on are closed subfolders.
    if (index < m_pathItems - 1)
        return TDirItemKind::dkOpenPath;
    return index == m_pathItems - 1 ? TDirItemKind::dkCurrent : TDirItemKind::dkClosed;
}

std::string TDirectoryListBox::ItemPath(int index) const
{
    if (index < 0 || index >= count())
        return {};
    // Subfolders are joined to the shown folder. Chain rows are rebuilt by joining rows 1 to index
    // onto the root, so index 1 in /usr/lib gives /usr.
    if (index >= m_pathItems)
        return FileSystem::Join(m_directory, itemsView()[index]);
    std::string path = "/";
    for (int i = 1; i <= index; ++i)
        path = FileSystem::Join(path, itemsView()[i]);
    return path;
}

void TDirectoryListBox::OpenItem(int index)
{
    if (index >= 0 && index < count())
        SetDirectory(ItemPath(index));
}

void TDirectoryListBox::DrawItem(int Index, const QRect& Rect, TOwnerDrawState)
{
    // Chain rows are indented by their row number, and subfolders one level past the last chain
    // row: in /usr/lib, lib starts at left + 18 and its subfolders at left + 26.
    const int level = ItemKind(Index) == TDirItemKind::dkClosed ? m_pathItems : Index;
    Canvas().FillRect(Rect);
    Canvas().TextOut(Rect.left() + 2 + level * 8, Rect.top(), itemsView().Text(Index));
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Guarded([&] { OpenItem(currentRow()); });
        return;
    }
    TOwnerDrawListBox::keyPressEvent(event);
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    TOwnerDrawListBox::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        // The row under the pointer, or -1 off the items, which OpenItem ignores.
        const int row = indexAt(event->position().toPoint()).row();
        Guarded([&] { OpenItem(row); });
    }
}

// The chain from the root down to the folder (`pathItems` entries), then its subfolders.
std::vector<std::string> TDirectoryListBox::entries(int& pathItems) const
{
    // Splits the path at each slash after the leading one, so /usr/lib yields /, usr and lib. For
    // / alone the loop doesn't run and the root is the only chain entry.
    std::vector<std::string> entries {"/"};
    std::size_t start = 1;
    while (start < m_directory.size()) {
        // find gives npos on the last name; clamping it to the size makes the substring run to the
        // end.
        const std::size_t slash = std::min(m_directory.find('/', start), m_directory.size());
        entries.push_back(m_directory.substr(start, slash - start));
        start = slash + 1;
    }
    pathItems = static_cast<int>(entries.size());
    for (std::string& name : FileSystem::ListSubfolders(m_directory))
        entries.push_back(std::move(name));
    return entries;
}

void TDirectoryListBox::rebuild()
{
    setEntries(entries(m_pathItems));
    // The folder's own row is highlighted after each rebuild.
    selectRow(m_pathItems - 1);
}

bool TDirectoryListBox::RereadKeepingSelection()
{
    int pathItems = 0;
    const std::vector<std::string> names = entries(pathItems);
    const int selected = selectedRow();
    // A subfolder may share its name with a folder on the path: the
    // highlight is kept by its place in the chain or its name among the
    // subfolders.
    const std::string subfolder = selected >= m_pathItems ? itemsView()[selected] : std::string();
    // Saved before the entries change and put back afterwards, so the rows in view stay where they
    // were.
    const int scroll = verticalScrollBar()->value();
    if (!updateEntries(names))
        return false;
    // Chain rows keep their index because the folder is unchanged. A subfolder is found again by
    // its name, and -1 clears the highlight when it is gone.
    int row = selected < m_pathItems ? selected : -1;
    for (int i = m_pathItems; row < 0 && !subfolder.empty() && i < static_cast<int>(names.size()); ++i) {
        if (names[static_cast<std::size_t>(i)] == subfolder)
            row = i;
    }
    selectRow(row);
    verticalScrollBar()->setValue(scroll);
    return true;
}
