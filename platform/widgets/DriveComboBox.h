#pragma once

#include "platform/core/Volumes.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Events.h"

#include <QComboBox>

class TDirectoryListBox;

// The volumes, standing in for drives: each shown by its root path and
// label. Choosing one switches the linked folder list to that volume's
// current folder. Items are owner-drawn in the list and in the closed field.
class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget* parent = nullptr);

    // Root path of the selected volume.
    const std::string& Drive() const { return m_drive; }
    // Selects the volume and switches the folder list to its current folder.
    // Throws EInOutError when that folder can't be entered; the selector then
    // shows the new volume while the folder list keeps its folder.
    void SetDrive(const std::string& root);

    TDirectoryListBox* DirList() const { return m_dirList; }
    void SetDirList(TDirectoryListBox* dirList);

    // Reads the volumes again and selects the one of the current folder.
    void Refresh();
    const TVolume& Volume(int index) const { return m_volumes.at(static_cast<std::size_t>(index)); }
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height);
    TColor Color() const { return m_color; }
    TCanvas& Canvas() { return m_canvas; }

    TNotifyEvent OnChange;
    TNotifyEvent OnEnter;

protected:
    // Draws item `Index`; the default is its text at Left + 2, centred vertically.
    virtual void DrawItem(int Index, const QRect& Rect, TOwnerDrawState State);

    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    friend class TDirectoryListBox;

    void selectDrive(const std::string& root);
    void chosen(int index);
    void applyDrive(int index);
    int indexOf(const std::string& root) const;

    std::vector<TVolume> m_volumes;
    std::string m_drive;
    TDirectoryListBox* m_dirList = nullptr;
    TCanvas m_canvas;
    TColor m_color = clWindow;
    int m_itemHeight = 16;
};
