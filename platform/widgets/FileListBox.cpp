/*
 * Keeps a folder's listing lazily: nothing is read until the list is shown or asked for its items
 * or selection, and after that each change of folder or mask rereads at once. readFolder replaces
 * the entries and notifies through change(), which records the notified row in m_lastNotified.
 * userInput compares the current row with that record, so only a real selection change notifies.
 * When a TDirectoryListBox is linked, SetFileName moves the folder through it.
 */
#include "platform/widgets/FileListBox.h"

#include "platform/core/FileSystem.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/ErrorReport.h"

#include <QFile>
#include <QFontMetrics>

TFileListBox::TFileListBox(QWidget* parent)
    : TOwnerDrawListBox(parent)
    , m_directory(FileSystem::CurrentDirectory())
{
}

void TFileListBox::SetDirectory(const std::string& directory)
{
    // The path is resolved against the current folder, so an equal result returns before
    // CheckFolder can throw.
    const std::string folder = FileSystem::Normalize(directory, m_directory);
    if (folder == m_directory)
        return;
    FileSystem::CheckFolder(folder);
    m_directory = folder;
    if (m_hasRead)
        readFolder();
}

void TFileListBox::SetMask(const std::string& mask)
{
    if (mask == m_mask)
        return;
    m_mask = mask;
    if (m_hasRead)
        readFolder();
}

void TFileListBox::Update()
{
    readFolder();
}

bool TFileListBox::RereadKeepingSelection()
{
    if (!m_hasRead)
        return false;
    const TItems items = itemsView();
    // m_lastNotified may be -1 or kGone; only a row that is still listed is remembered by name, to
    // be found again afterwards.
    const bool notifiedEntry = m_lastNotified >= 0 && m_lastNotified < items.Count();
    const std::string notified = notifiedEntry ? items[m_lastNotified] : std::string();
    if (!updateEntries(FileSystem::ListFiles(m_directory, m_mask)))
        return false;
    // The selection notified last is an entry, wherever it stands now.
    if (notifiedEntry) {
        // kGone when the name is no longer listed, so the user's next selection, even of no row
        // (-1), differs and notifies.
        m_lastNotified = kGone;
        for (int i = 0; i < items.Count(); ++i) {
            if (items[i] == notified) {
                m_lastNotified = i;
                break;
            }
        }
    }
    return true;
}

TOwnerDrawListBox::TItems TFileListBox::Items()
{
    ensureRead();
    return itemsView();
}

int TFileListBox::ItemIndex()
{
    ensureRead();
    return selectedRow();
}

void TFileListBox::SetItemIndex(int index)
{
    ensureRead();
    selectRow(index);
}

std::string TFileListBox::FileName()
{
    const int index = ItemIndex();
    // With nothing selected the file name is empty, not the folder.
    return index < 0 ? std::string() : FileSystem::Join(m_directory, itemsView()[index]);
}

void TFileListBox::SetFileName(const std::string& path)
{
    if (path.empty())
        return;
    // Both names are decoded as file names and compared ignoring case, so "A.TXT" against a
    // selected "a.txt" changes nothing.
    const QString current = QFile::decodeName(QByteArray::fromStdString(FileName()));
    if (QFile::decodeName(QByteArray::fromStdString(path)).compare(current, Qt::CaseInsensitive) == 0)
        return;
    const std::string full = FileSystem::Normalize(path, m_directory);
    const bool isFile = FileSystem::IsRegularFile(full);
    // A path that is not a regular file is taken as a folder.
    const std::string folder = isFile ? FileSystem::ParentOf(full) : full;
    // Check before anything moves, so a bad path leaves every control as it was.
    FileSystem::CheckFolder(folder);
    // With a linked directory list the move goes through its moveTo; otherwise SetDirectory
    // changes the folder here.
    if (m_dirList)
        m_dirList->moveTo(folder);
    else
        SetDirectory(folder);
    if (!isFile)
        return;
    const QString name = QFile::decodeName(QByteArray::fromStdString(FileSystem::NameOf(full)));
    // Items() reads the folder if it has not been read yet, so the search sees the new folder's
    // entries.
    const TItems items = Items();
    for (int i = 0; i < items.Count(); ++i) {
        if (items.Text(i).compare(name, Qt::CaseInsensitive) == 0) {
            // Notifies only when the row actually changes.
            if (i != selectedRow()) {
                selectRow(i);
                change();
            }
            return;
        }
    }
}

void TFileListBox::SetShowGlyphs(bool show)
{
    if (show == m_showGlyphs)
        return;
    m_showGlyphs = show;
    // Icons are 16 pixels high; rows never get lower than that with glyphs.
    if (show && ItemHeight() < 16)
        SetItemHeight(std::max(16, QFontMetrics(font()).height()));
    viewport()->update();
}

void TFileListBox::userInput()
{
    // Before the first read there is nothing for the user to have chosen; after it, input on the
    // row already notified stays silent.
    if (m_hasRead && selectedRow() != m_lastNotified)
        change();
}

void TFileListBox::showEvent(QShowEvent* event)
{
    TOwnerDrawListBox::showEvent(event);
    // An exception from reading the folder is reported here instead of passing into Qt's event
    // dispatch.
    Guarded([&] { ensureRead(); });
}

void TFileListBox::ensureRead()
{
    if (!m_hasRead)
        readFolder();
}

void TFileListBox::readFolder()
{
    // Set first: if ListFiles throws, the list still counts as read, and ensureRead won't try
    // again until a change of folder or mask, or Update.
    m_hasRead = true;
    setEntries(FileSystem::ListFiles(m_directory, m_mask));
    change();
}

void TFileListBox::change()
{
    // The row is recorded before OnChange runs; it is the reference for userInput and
    // RereadKeepingSelection.
    m_lastNotified = selectedRow();
    if (OnChange)
        OnChange(this);
}
