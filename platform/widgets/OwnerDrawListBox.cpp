#include "platform/widgets/OwnerDrawListBox.h"

#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/OwnerDrawDelegate.h"
#include "platform/widgets/SystemPalette.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <unordered_set>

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

QListWidgetItem* TOwnerDrawListBox::newEntry(const std::string& name)
{
    const QByteArray bytes = QByteArray::fromStdString(name);
    auto* entry = new QListWidgetItem(QFile::decodeName(bytes));
    entry->setData(bytesRole, bytes);
    return entry;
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
    for (const std::string& name : names)
        addItem(newEntry(name));
    setCurrentRow(-1);
    clearSelection();
}

bool TOwnerDrawListBox::updateEntries(const std::vector<std::string>& names)
{
    const TItems items = itemsView();
    auto same = [&] {
        if (items.Count() != static_cast<int>(names.size()))
            return false;
        for (int i = 0; i < items.Count(); ++i) {
            if (items[i] != names[static_cast<std::size_t>(i)])
                return false;
        }
        return true;
    };
    if (same())
        return false;
    const QSignalBlocker blocker(this);
    const int selected = selectedRow();
    const std::string kept = selected >= 0 ? items[selected] : std::string();
    const std::unordered_set<std::string> wanted(names.begin(), names.end());
    for (int row = count() - 1; row >= 0; --row) {
        if (!wanted.contains(items[row]))
            delete takeItem(row);
    }
    // What stays is in the order of `names` already; the new names go in
    // between.
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        if (i >= count() || items[i] != names[static_cast<std::size_t>(i)])
            insertItem(i, newEntry(names[static_cast<std::size_t>(i)]));
    }
    // Sorted differently after all: read afresh.
    if (!same())
        setEntries(names);
    // Selected by name: the view itself would select a neighbour of a
    // selected entry taken out.
    const auto found = kept.empty() ? names.end() : std::find(names.begin(), names.end(), kept);
    if (found != names.end())
        selectRow(static_cast<int>(found - names.begin()));
    else if (selectedRow() >= 0)
        selectRow(-1);
    viewport()->update();
    return true;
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
    const int key = event->key();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool movement = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown
        || key == Qt::Key_Home || key == Qt::Key_End;
    const bool typed = plain && !event->text().isEmpty() && event->text().front().isPrint();
    // Selecting keys: movement, Space and type-ahead. Any other key (a
    // modifier alone, a function key) selects nothing and must not count as
    // the user's selection.
    const bool selecting = movement || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Space || typed;
    const bool noneChosen = plain && selecting && count() > 0 && selectedRow() < 0;
    // With nothing chosen the focus frame stands on the first entry when the
    // focus came from the keyboard, nowhere when it came from the mouse; the
    // keys start from the first entry either way.
    if (noneChosen && currentRow() < 0)
        setCurrentRow(0, QItemSelectionModel::NoUpdate);
    if (noneChosen && (key == Qt::Key_Down || key == Qt::Key_Space)) {
        // The entry with the focus frame is the one to choose, not the one after it.
        selectRow(currentRow());
        event->accept();
    } else {
        QListWidget::keyPressEvent(event);
        // A move onto the entry that already had the focus frame (Home on
        // the first, End on the last) leaves it chosen too.
        if (plain && movement && selectedRow() < 0 && currentRow() >= 0)
            selectRow(currentRow());
    }
    if (selecting)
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
