#include "features/season/StandingsTable.h"

#include "features/season/StandingsModel.h"
#include "platform/core/TextSearch.h"
#include "platform/core/Unicode.h"
#include "platform/widgets/ItemCell.h"
#include "platform/widgets/SystemPalette.h"
#include "results/NameMarkup.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <algorithm>
#include <map>
#include <set>

namespace {

const QColor kMatchColor {0xff, 0xee, 0x70};

// The runs of a name's markup as formats over its shown text.
struct MarkupRuns {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    QTextCharFormat format;
    int runStart = 0;

    void flush()
    {
        if (text.size() > runStart)
            formats.append({runStart, static_cast<int>(text.size()) - runStart, format});
        runStart = static_cast<int>(text.size());
    }
    void Text(char32_t c) { text += QString::fromUcs4(&c, 1); }
    void Color(TColor color)
    {
        flush();
        format.setForeground(ColorToQColor(color));
    }
    void Style(TFontStyles styles)
    {
        flush();
        format.setFontItalic(styles.Contains(TFontStyle::fsItalic));
        format.setFontUnderline(styles.Contains(TFontStyle::fsUnderline));
        format.setFontWeight(styles.Contains(TFontStyle::fsBold) ? QFont::Bold : QFont::Normal);
    }
};

// Draws the other cells' one line of plain text straight onto the painter:
// the style lays out each cell's text with a QTextLayout of its own, which
// was most of the cost of painting a long season's table after each step.
// Background, selection and focus are still the style's.
class CellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The current cell's focus frame is drawn over its text: that one
        // cell is left to the style.
        if (option.state & QStyle::State_HasFocus) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const auto [text, style] = DrawItemCellWithoutText(painter, item);
        if (text.isEmpty())
            return;

        const QRect area = ItemCellTextArea(*style, item);
        QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(item.state & QStyle::State_Active))
            group = QPalette::Inactive;
        // Placed as the style places it, to the fraction of a pixel.
        const QFontMetricsF metrics(item.font);
        qreal width = metrics.horizontalAdvance(text);
        QString shown = text;
        if (width > area.width()) {
            shown = metrics.elidedText(text, item.textElideMode, area.width());
            width = metrics.horizontalAdvance(shown);
        }
        const Qt::Alignment alignment = QStyle::visualAlignment(item.direction, item.displayAlignment);
        qreal x = area.left();
        if (alignment & Qt::AlignRight)
            x = area.left() + area.width() - width;
        else if (alignment & Qt::AlignHCenter)
            x = area.left() + (area.width() - width) / 2;
        const QFontMetrics whole(item.font);
        const int y = area.top() + area.height() / 2 - whole.height() / 2 + whole.ascent();
        painter->save();
        painter->setClipRect(area);
        painter->setFont(item.font);
        painter->setPen(item.palette.color(
            group, item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QPointF(x, y), shown);
        painter->restore();
    }
};

// Draws a name cell in its markup's colours and styles, the whole name one
// cell whatever its script; a row that find matched is marked.
class NameDelegate final : public QStyledItemDelegate {
public:
    NameDelegate(const StandingsTable& table, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_table(table)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const bool selected = item.state & QStyle::State_Selected;
        const auto& matches = m_table.Matches();
        if (!selected && std::binary_search(matches.begin(), matches.end(), index.row()))
            item.backgroundBrush = kMatchColor;
        QStyle* style = DrawItemCellWithoutText(painter, item).style;

        MarkupRuns runs;
        const std::u32string markup = FromUtf8(index.data(StandingsModel::MarkupRole).toString().toStdString());
        WalkNameMarkup(markup, runs);
        runs.flush();
        const QRect area = ItemCellTextArea(*style, item);
        QTextLayout layout(runs.text, item.font);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(textOption);
        if (selected) {
            // Selected text keeps its styles in the selection's colour.
            for (QTextLayout::FormatRange& range : runs.formats)
                range.format.setForeground(item.palette.color(QPalette::HighlightedText));
        } else if (matches.empty() || !std::binary_search(matches.begin(), matches.end(), index.row())) {
            for (QTextLayout::FormatRange& range : runs.formats) {
                if (!range.format.hasProperty(QTextFormat::ForegroundBrush))
                    range.format.setForeground(item.palette.color(QPalette::Text));
            }
        }
        layout.setFormats(runs.formats);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return;
        painter->save();
        painter->setClipRect(area);
        painter->setPen(item.palette.color(QPalette::Text));
        layout.draw(painter, QPointF(area.left(), area.top() + (area.height() - line.height()) / 2));
        painter->restore();
    }

private:
    const StandingsTable& m_table;
};

// A header that measures each distinct text once. Qt's own measures up to
// 200 sections whenever its model resets, as every step to another race
// does, and a table of a long season has as many race columns. What a
// section needs depends only on its text, the font, the style and whether a
// sort indicator shows: the model gives no font, icon or size of its own.
class StandingsHeader final : public QHeaderView {
public:
    explicit StandingsHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        if (m_sortShown != isSortIndicatorShown()) {
            m_sizes.clear();
            m_sortShown = isSortIndicatorShown();
        }
        const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
        if (const auto it = m_sizes.constFind(text); it != m_sizes.constEnd())
            return *it;
        // Bounded: a season's race names are few against this.
        if (m_sizes.size() >= kMostKept)
            m_sizes.clear();
        const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        m_sizes.insert(text, size);
        return size;
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_sizes.clear();
        QHeaderView::changeEvent(event);
    }

private:
    static constexpr qsizetype kMostKept = 4096;
    mutable QHash<QString, QSize> m_sizes;
    mutable bool m_sortShown = false;
};

void setUpView(QTableView& view)
{
    view.setHorizontalHeader(new StandingsHeader(&view));
    view.setSelectionBehavior(QAbstractItemView::SelectItems);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view.setWordWrap(false);
    view.setTextElideMode(Qt::ElideRight);
    view.verticalHeader()->hide();
    // Rows of one height: a view of a hundred thousand rows asks no cell
    // for its size.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 4);
    view.horizontalHeader()->setSectionsClickable(true);
    view.horizontalHeader()->setHighlightSections(false);
    view.horizontalHeader()->setMinimumSectionSize(16);
    view.setTabKeyNavigation(false);
}

} // namespace

StandingsTable::StandingsTable(StandingsModel& model, QWidget* parent)
    : QTableView(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("StandingsTable"));
    setAccessibleName(QStringLiteral("Season standings"));
    setModel(&model);
    setUpView(*this);
    setItemDelegate(new CellDelegate(this));
    setItemDelegateForColumn(StandingsModel::Name, new NameDelegate(*this, this));

    // The frozen columns: a second view over the same model and selection,
    // laid over this one's left edge, that scrolls only up and down.
    m_frozen = new QTableView(this);
    m_frozen->setObjectName(QStringLiteral("StandingsFrozenColumns"));
    m_frozen->setModel(&model);
    m_frozen->setSelectionModel(selectionModel());
    setUpView(*m_frozen);
    m_frozen->setItemDelegate(new CellDelegate(m_frozen));
    m_frozen->setItemDelegateForColumn(StandingsModel::Name, new NameDelegate(*this, m_frozen));
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setAutoScroll(false);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setStyleSheet(QString());
    m_frozen->viewport()->installEventFilter(this);
    viewport()->stackUnder(m_frozen);

    connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < StandingsModel::kFrozenColumns) {
            m_frozen->setColumnWidth(section, size);
            layoutFrozen();
        }
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &StandingsTable::headerClicked);
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, &StandingsTable::headerClicked);
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        m_matches.clear();
        syncFrozenColumns();
    });
    connect(this, &QTableView::doubleClicked, this, [this] { openCurrent(); });
    connect(m_frozen, &QTableView::doubleClicked, this, [this] { openCurrent(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { emit CurrentChanged(); });
    syncFrozenColumns();
}

void StandingsTable::syncFrozenColumns()
{
    QHeaderView& header = *horizontalHeader();
    // Widths from the header texts and a few digits, not from every cell;
    // the race columns take one width, so that a season of thousands of
    // races is no column-by-column work.
    const QFontMetrics metrics(font());
    const int digits = metrics.horizontalAdvance(QStringLiteral("00000")) + 10;
    int longest = 0;
    for (int race = 0; race < static_cast<int>(m_model.Shown().races.size()); ++race)
        longest = std::max(
            longest, static_cast<int>(m_model.headerData(m_model.RaceColumn(race), Qt::Horizontal).toString().size()));
    header.setDefaultSectionSize(std::max(digits, metrics.horizontalAdvance(QString(longest, QLatin1Char('x'))) + 16));
    for (int column = 0; column < m_model.RaceColumn(0) && column < m_model.columnCount(); ++column) {
        int width
            = std::max(digits, metrics.horizontalAdvance(m_model.headerData(column, Qt::Horizontal).toString()) + 24);
        if (column == StandingsModel::Pos || column == StandingsModel::Change)
            width = metrics.horizontalAdvance(QStringLiteral("▲000")) + 12;
        if (column == StandingsModel::Name)
            width = metrics.horizontalAdvance(QLatin1Char('x')) * 22;
        header.resizeSection(column, width);
    }
    // The frozen view is as wide as its columns: the others, never hidden
    // one by one, are beyond its edge.
    for (int column = 0; column < StandingsModel::kFrozenColumns; ++column)
        m_frozen->setColumnWidth(column, columnWidth(column));
    const int sorted = m_model.SortColumn();
    for (QTableView* view : {static_cast<QTableView*>(this), m_frozen}) {
        view->horizontalHeader()->setSortIndicatorShown(sorted != StandingsModel::Pos);
        view->horizontalHeader()->setSortIndicator(sorted, m_model.SortOrder());
    }
    layoutFrozen();
}

int StandingsTable::frozenWidth() const
{
    int width = 0;
    for (int column = 0; column < StandingsModel::kFrozenColumns && column < m_model.columnCount(); ++column)
        width += columnWidth(column);
    return width;
}

void StandingsTable::layoutFrozen()
{
    m_frozen->setGeometry(
        frameWidth(), frameWidth(), frozenWidth(), viewport()->height() + horizontalHeader()->height());
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
}

QSize StandingsTable::RoomFor(int rows, int races) const
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int header = std::max(horizontalHeader()->height(), horizontalHeader()->sizeHint().height());
    const int width = frozenWidth() + races * horizontalHeader()->defaultSectionSize() + bar + 2 * frameWidth();
    const int height = header + rows * verticalHeader()->defaultSectionSize() + bar + 2 * frameWidth();
    return {width, height};
}

void StandingsTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    layoutFrozen();
}

void StandingsTable::headerClicked(int section)
{
    // A first click sorts the better first; a second turns the order round.
    Qt::SortOrder order = Qt::AscendingOrder;
    if (section == m_model.SortColumn() && m_model.SortOrder() == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    const std::optional<std::string> key = CurrentKey();
    const int column = currentIndex().column();
    m_model.sort(section, order);
    for (QTableView* view : {static_cast<QTableView*>(this), m_frozen}) {
        view->horizontalHeader()->setSortIndicatorShown(section != StandingsModel::Pos);
        view->horizontalHeader()->setSortIndicator(section, m_model.SortOrder());
    }
    m_matches.clear();
    if (!m_matchText.empty())
        Find(m_matchText, 0);
    if (key && !SetCurrentKey(*key))
        setCurrentIndex(m_model.index(0, std::max(0, column)));
}

std::optional<std::string> StandingsTable::CurrentKey() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return m_model.data(current, StandingsModel::KeyRole).toString().toStdString();
}

bool StandingsTable::SetCurrentKey(const std::string& key)
{
    const int row = m_model.TableRowOfKey(key);
    if (row < 0)
        return false;
    const int column
        = std::clamp(currentIndex().isValid() ? currentIndex().column() : 0, 0, std::max(0, m_model.columnCount() - 1));
    SetCurrentCell(m_model.index(row, column));
    scrollTo(m_model.index(row, column));
    return true;
}

void StandingsTable::SetCurrentCell(const QModelIndex& index)
{
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

QString StandingsTable::SelectedText() const
{
    const QItemSelection selection = selectionModel()->selection();
    // The rows and columns the selection spans, each range a rectangle.
    std::set<int> rows, columns;
    long long cells = 0;
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(row);
        for (int column = range.left(); column <= range.right(); ++column)
            columns.insert(column);
        cells = static_cast<long long>(rows.size()) * static_cast<long long>(columns.size());
        if (cells > kMostCopiedCells)
            return {};
    }
    QString out;
    for (int row : rows) {
        bool first = true;
        for (int column : columns) {
            if (!first)
                out += QLatin1Char('\t');
            first = false;
            const QModelIndex index = m_model.index(row, column);
            if (selectionModel()->isSelected(index)) {
                // A tab or line break inside a cell would split it.
                QString cell = m_model.CellText(row, column);
                cell.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                out += cell;
            }
        }
        out += QLatin1Char('\n');
    }
    return out;
}

std::pair<int, int> StandingsTable::Find(const std::u32string& text, int step)
{
    const bool again = text == m_matchText;
    m_matchText = text;
    m_matches.clear();
    if (!text.empty()) {
        for (int row = 0; row < m_model.rowCount(); ++row) {
            const std::u32string name = FromUtf8(m_model.CellText(row, StandingsModel::Name).toStdString());
            if (!FindIgnoringCase(name, text).empty())
                m_matches.push_back(row);
        }
    }
    viewport()->update();
    m_frozen->viewport()->update();
    if (m_matches.empty())
        return {-1, 0};
    const int count = static_cast<int>(m_matches.size());
    const int currentRow = currentIndex().isValid() ? currentIndex().row() : -1;
    const auto at = std::lower_bound(m_matches.begin(), m_matches.end(), currentRow);
    int index = static_cast<int>(at - m_matches.begin());
    const bool onMatch = at != m_matches.end() && *at == currentRow;
    if (step > 0)
        index = onMatch && again ? index + 1 : index;
    else if (step < 0)
        index = index - 1;
    index = ((index % count) + count) % count;
    const int row = m_matches[static_cast<std::size_t>(index)];
    const QModelIndex target = m_model.index(row, StandingsModel::Name);
    SetCurrentCell(target);
    scrollTo(target);
    return {index, count};
}

void StandingsTable::openCurrent()
{
    if (const std::optional<std::string> key = CurrentKey())
        emit Opened(*key);
}

void StandingsTable::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        const QString text = SelectedText();
        if (text.isEmpty() && !selectionModel()->selection().isEmpty())
            emit CopyRefused(static_cast<long long>(selectionModel()->selection().size()));
        else
            QApplication::clipboard()->setText(text);
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        openCurrent();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex StandingsTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    // Moving left onto a race column hidden under the frozen ones scrolls it out.
    if (current.isValid() && current.column() >= StandingsModel::kFrozenColumns) {
        const int left = visualRect(current).left();
        if (left < frozenWidth())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - frozenWidth());
    }
    return current;
}

void StandingsTable::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    if (index.column() >= StandingsModel::kFrozenColumns) {
        QTableView::scrollTo(index, hint);
        const int left = visualRect(index).left();
        if (left < frozenWidth())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - frozenWidth());
        return;
    }
    // A frozen cell is always in view sideways: only up and down.
    const int scrolled = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(scrolled);
}

bool StandingsTable::eventFilter(QObject* watched, QEvent* event)
{
    // A click in the frozen columns gives this view the keys; the wheel there scrolls the rows.
    if (watched == m_frozen->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            setFocus(Qt::MouseFocusReason);
        else if (event->type() == QEvent::Wheel) {
            QApplication::sendEvent(viewport(), event);
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}
