#pragma once

#include "platform/widgets/Events.h"

#include <QComboBox>
#include <string>
#include <vector>

class TFileListBox;

// A drop-down list of file type descriptions; choosing one sets the linked
// file list's mask.
class TFilterComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TFilterComboBox(QWidget* parent = nullptr);

    // "description|mask|description|mask..."
    const std::string& Filter() const { return m_filter; }
    void SetFilter(const std::string& filter);
    // The mask of the selected entry, "*.*" when there is none.
    std::string Mask() const;

    TFileListBox* FileList() const { return m_fileList; }
    void SetFileList(TFileListBox* fileList);

    TNotifyEvent OnChange;
    TNotifyEvent OnEnter;

protected:
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void chosen(int index);

    std::string m_filter;
    std::vector<std::string> m_masks;
    TFileListBox* m_fileList = nullptr;
};
