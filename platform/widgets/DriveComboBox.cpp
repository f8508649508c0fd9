/*
 * Lists the mounted volumes in a combo box whose list items and closed field are drawn through one
 * TCanvas, and keeps a linked folder list on the chosen volume. A user's choice arrives through
 * currentIndexChanged at chosen and applyDrive, which move the folder list to the volume's current
 * folder and run OnChange. Selection made by code goes through selectDrive, which blocks signals
 * so it never starts that move. m_volumes and the combo items share indexes because Refresh fills
 * both from one list.
 */
#include "platform/widgets/DriveComboBox.h"

#include "platform/core/FileSystem.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/OwnerDrawDelegate.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>

TDriveComboBox::TDriveComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // The delegate reads the colour and item height through these lambdas, so later changes take
    // effect on the next layout or paint.
    setItemDelegate(new TOwnerDrawDelegate(
        this, m_canvas, [this] { return m_color; }, [this] { return m_itemHeight; },
        [this](int index, const QRect& rect, TOwnerDrawState state) { DrawItem(index, rect, state); }));
    connect(this, &QComboBox::currentIndexChanged, this, &TDriveComboBox::chosen);
    Refresh();
}

void TDriveComboBox::SetDrive(const std::string& root)
{
    const int index = indexOf(root);
    // An unknown root is ignored: nothing changes and nothing is thrown.
    if (index < 0)
        return;
    selectDrive(root);
    // selectDrive blocks the change signal, so applyDrive is called directly to move the folder
    // list and run OnChange.
    applyDrive(index);
}

void TDriveComboBox::SetDirList(TDirectoryListBox* dirList)
{
    if (m_dirList)
        m_dirList->m_driveCombo = nullptr;
    m_dirList = dirList;
    if (m_dirList) {
        m_dirList->m_driveCombo = this;
        selectDrive(Volumes::VolumeOf(m_dirList->Directory()));
    }
}

void TDriveComboBox::Refresh()
{
    // Taken before the volumes are reread. When no volume is selected yet, as on construction, the
    // current directory's volume is used.
    const std::string current = m_drive.empty() ? Volumes::VolumeOf(FileSystem::CurrentDirectory()) : m_drive;
    m_volumes = Volumes::List();
    // Signals are blocked so clearing and refilling the items doesn't move the folder list.
    const QSignalBlocker blocker(this);
    clear();
    for (const TVolume& v : m_volumes) {
        QString text = QFile::decodeName(QByteArray::fromStdString(v.Root));
        if (!v.Label.empty())
            text += QStringLiteral(" [%1]").arg(QFile::decodeName(QByteArray::fromStdString(v.Label)));
        addItem(text);
    }
    m_drive.clear();
    selectDrive(current);
}

void TDriveComboBox::SetItemHeight(int height)
{
    // Heights of zero or less are ignored. The view is laid out again so the new row height
    // applies.
    if (height <= 0 || height == m_itemHeight)
        return;
    m_itemHeight = height;
    if (view())
        view()->doItemsLayout();
    update();
}

void TDriveComboBox::DrawItem(int Index, const QRect& Rect, TOwnerDrawState)
{
    m_canvas.FillRect(Rect);
    // Centres one font height in the row: a 20-pixel row with 14-pixel text starts 3 pixels down.
    const int y = Rect.top() + (Rect.height() - QFontMetrics(font()).height()) / 2;
    m_canvas.TextOut(Rect.left() + 2, y, itemText(Index));
}

void TDriveComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws only the frame and button; the text and icon are cleared so the field is
    // left to the owner drawing below.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The closed field shows the selected item as the list draws it; it counts
    // as selected and focused while the control has the focus.
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    TOwnerDrawState state;
    state.Include(TOwnerDrawFlag::odComboBoxEdit);
    if (hasFocus()) {
        state.Include(TOwnerDrawFlag::odSelected);
        state.Include(TOwnerDrawFlag::odFocused);
    }
    m_canvas.PaintItem(&painter, font(), m_color, field, currentIndex(), state,
        [this](int index, const QRect& rect, TOwnerDrawState s) { DrawItem(index, rect, s); });
}

void TDriveComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    Guarded([&] {
        if (OnEnter)
            OnEnter(this);
    });
}

void TDriveComboBox::selectDrive(const std::string& root)
{
    const QSignalBlocker blocker(this);
    const int index = indexOf(root);
    setCurrentIndex(index);
    // A root that isn't listed selects nothing (index -1) and leaves Drive() empty.
    m_drive = index >= 0 ? root : std::string();
    update();
}

// Every change of the selection by the user (list, keys, wheel) ends here.
void TDriveComboBox::chosen(int index)
{
    Guarded([&] { applyDrive(index); });
}

void TDriveComboBox::applyDrive(int index)
{
    if (index < 0)
        return;
    m_drive = m_volumes[static_cast<std::size_t>(index)].Root;
    // m_drive is already updated when this throws, which is why the selector keeps showing the new
    // volume.
    if (m_dirList)
        m_dirList->SetDirectory(Volumes::CurrentFolder(m_drive));
    if (OnChange)
        OnChange(this);
}

int TDriveComboBox::indexOf(const std::string& root) const
{
    for (std::size_t i = 0; i < m_volumes.size(); ++i) {
        if (m_volumes[i].Root == root)
            return static_cast<int>(i);
    }
    return -1;
}
