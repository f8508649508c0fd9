#include "platform/widgets/OwnerDrawListBox.h"

#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/OwnerDrawDelegate.h"
#include "platform/widgets/SystemPalette.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int bytesRole = Qt::UserRole;
} // namespace

TOwnerDrawListBox::TOwnerDrawListBox(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new TOwnerDrawDelegate(
        this, m_canvas, [this] { return m_color; }, [this] { return m_itemHeight; },
        [this](int index, const QRect& rect, TOwnerDrawState state) { DrawItem(index, rect, state); }));
    SetColor(clWindow);
}

int TOwnerDrawListBox::TItems::Count() const
{
    return m_box.count();
}

std::string TOwnerDrawListBox::TItems::operator[](int index) const
{
    const QListWidgetItem* entry = m_box.item(index);
    return entry ? entry->data(bytesRole).toByteArray().toStdString() : std::string();
}

QString TOwnerDrawListBox::TItems::Text(int index) const
{
    const QListWidgetItem* entry = m_box.item(index);
    return entry ? entry->text() : QString();
}

void TOwnerDrawListBox::SetItemHeight(int height)
{
    if (height <= 0 || height == m_itemHeight)
        return;
    m_itemHeight = height;
    // Uniform sizes are cached by the view; a layout pass picks up the new one.
    doItemsLayout();
    viewport()->update();
}

void TOwnerDrawListBox::SetColor(TColor color)
{
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::Base, ColorToQColor(color));
    setPalette(p);
    viewport()->update();
}

void TOwnerDrawListBox::DrawItem(int Index, const QRect& Rect, TOwnerDrawState)
{
    m_canvas.FillRect(Rect);
    m_canvas.TextOut(Rect.left() + 2, Rect.top(), itemsView().Text(Index));
}

int TOwnerDrawListBox::selectedRow() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.front());
}

void TOwnerDrawListBox::selectRow(int row)
{
    const QSignalBlocker blocker(this);
    if (row < 0 || row >= count()) {
        setCurrentRow(-1);
        clearSelection();
    } else {
        setCurrentRow(row);
    }
    viewport()->update();
}

void TOwnerDrawListBox::setEntries(const std::vector<std::string>& names)
{
    const QSignalBlocker blocker(this);
    clear();
    for (const std::string& name : names) {
        const QByteArray bytes = QByteArray::fromStdString(name);
        auto* entry = new QListWidgetItem(QFile::decodeName(bytes));
        entry->setData(bytesRole, bytes);
        addItem(entry);
    }
    setCurrentRow(-1);
    clearSelection();
}

void TOwnerDrawListBox::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    Guarded([&] {
        if (OnEnter)
            OnEnter(this);
    });
}

void TOwnerDrawListBox::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    Guarded([&] { userInput(); });
}

void TOwnerDrawListBox::mouseMoveEvent(QMouseEvent* event)
{
    QListWidget::mouseMoveEvent(event);
    if (event->buttons() & Qt::LeftButton)
        Guarded([&] { userInput(); });
}

void TOwnerDrawListBox::keyPressEvent(QKeyEvent* event)
{
    QListWidget::keyPressEvent(event);
    Guarded([&] { userInput(); });
}

void TOwnerDrawListBox::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    // An empty list that has the focus still shows where the focus is.
    if (count() == 0 && hasFocus()) {
        QPainter painter(viewport());
        TOwnerDrawState state;
        state.Include(TOwnerDrawFlag::odFocused);
        m_canvas.PaintItem(&painter, font(), m_color, QRect(0, 0, viewport()->width(), m_itemHeight), -1, state, {});
    }
}
