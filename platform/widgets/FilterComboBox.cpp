/*
 * Turns a filter string of alternating descriptions and masks into combo entries, with the masks
 * kept in m_masks at the same index. Each selection change pushes the chosen mask to the linked
 * file list, then raises OnChange. Errors are reported through Guarded.
 */
#include "platform/widgets/FilterComboBox.h"

#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/FileListBox.h"

TFilterComboBox::TFilterComboBox(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, &TFilterComboBox::chosen);
}

void TFilterComboBox::SetFilter(const std::string& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_masks.clear();
    // Blocked so that rebuilding the entries and selecting the first one raises no chosen() call,
    // and so no mask change and no OnChange.
    const QSignalBlocker blocker(this);
    clear();
    std::size_t pos = 0;
    while (pos < filter.size()) {
        const std::size_t bar = std::min(filter.find('|', pos), filter.size());
        const std::string description = filter.substr(pos, bar - pos);
        pos = bar + 1;
        const std::size_t end = std::min(filter.find('|', pos), filter.size());
        // A description without a mask stands for every file.
        m_masks.push_back(pos < filter.size() ? filter.substr(pos, end - pos) : std::string("*.*"));
        pos = end + 1;
        addItem(QString::fromStdString(description));
    }
    setCurrentIndex(count() > 0 ? 0 : -1);
}

std::string TFilterComboBox::Mask() const
{
    const int index = currentIndex();
    return index >= 0 && index < static_cast<int>(m_masks.size()) ? m_masks[static_cast<std::size_t>(index)] : "*.*";
}

void TFilterComboBox::SetFileList(TFileListBox* fileList)
{
    m_fileList = fileList;
}

void TFilterComboBox::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    // Restores the first entry without notifying when entries exist but none is selected.
    if (currentIndex() < 0 && count() > 0) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(0);
    }
}

void TFilterComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    Guarded([&] {
        if (OnEnter)
            OnEnter(this);
    });
}

void TFilterComboBox::chosen(int)
{
    Guarded([&] {
        if (m_fileList)
            m_fileList->SetMask(Mask());
        if (OnChange)
            OnChange(this);
    });
}
