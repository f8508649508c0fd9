#pragma once

#include "platform/widgets/OwnerDrawListBox.h"

class TDirectoryListBox;

// The files of one folder that match a mask, sorted ignoring case. It reads
// the folder when first shown or first asked for its selection, then on
// every change of folder or mask and on Update(); every read ends with the
// change notification and nothing selected.
class TFileListBox : public TOwnerDrawListBox {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent = nullptr);

    const std::string& Directory() const { return m_directory; }
    // Throws EInOutError when the folder can't be entered; nothing changes then.
    void SetDirectory(const std::string& directory);
    const std::string& Mask() const { return m_mask; }
    void SetMask(const std::string& mask);
    void Update();
    // Not one of the list's stock operations: for a window that follows its
    // folder on disk. Reads the folder again and brings the entries up to
    // date in place: the selected file stays selected while it is listed,
    // the scroll position stays, and no change notification is raised, since
    // the user chose nothing. A list that has not read its folder yet stays
    // as it is. True when the entries changed.
    bool RereadKeepingSelection();

    TItems Items();
    int ItemIndex();
    void SetItemIndex(int index);
    std::string FileName();
    void SetFileName(const std::string& path);

    bool ShowGlyphs() const { return m_showGlyphs; }
    void SetShowGlyphs(bool show);

    TNotifyEvent OnChange;

protected:
    void userInput() override;
    void showEvent(QShowEvent* event) override;

private:
    friend class TDirectoryListBox;

    void ensureRead();
    void readFolder();
    void change();

    TDirectoryListBox* m_dirList = nullptr;
    std::string m_directory;
    std::string m_mask = "*.*";
    bool m_hasRead = false;
    bool m_showGlyphs = false;
    // The selection at the last notification; kGone when that entry is no
    // longer listed, which differs from every selection the user can make.
    int m_lastNotified = -1;
    static constexpr int kGone = -2;
};
