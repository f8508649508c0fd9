/*
 * Presents a Standings table to Qt views: rows are the standings rows in a sort order kept apart
 * from the table, and columns are the fixed ones, then a Max column when any row has a max, then
 * one per race. SetStandings swaps in a new table either by a full reset or by a layout change
 * plus insertions or removals at the ends. Each change of table, sort column or places mode reruns
 * applySort, which rebuilds m_order (view row to standings row) and m_rowOf (its inverse).
 * CellText, data and headerData read through RowOf and RaceOf, which give -1 out of range, so
 * those calls return empty values.
 */
#include "features/season/StandingsModel.h"

#include "platform/core/Unicode.h"
#include "results/NameMarkup.h"
#include "results/RaceTime.h"
#include "season/StandingsFormats.h"
#include "season/StandingsHistory.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// Rows without a value take this key: ascending they sort after every finite key, descending
// before.
constexpr double kLast = std::numeric_limits<double>::infinity();

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The UTF-32 text goes through ToUtf8 first, so both overloads build the QString from UTF-8.
QString text(const std::u32string& utf32)
{
    return QString::fromStdString(ToUtf8(utf32));
}

// "race-07.csv" as its header names it: "race-07".
QString raceName(const std::string& file)
{
    QString name = QString::fromStdString(file);
    // The check ignores case, so "RACE-07.CSV" gives "RACE-07"; a name with any other ending is
    // kept whole.
    if (name.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

// A result without a place whose time text is a non-finish marker; in places mode CellText shows
// that text instead of "NC".
bool isMarker(const RaceResult& result)
{
    return !result.place && IsNonFinishMarker(ToUtf8(result.time));
}

} // namespace

StandingsModel::StandingsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void StandingsModel::SetStandings(std::shared_ptr<const Standings> standings)
{
    // A null table becomes an empty one, so m_standings is never null afterwards and the accessors
    // can dereference it without checks.
    if (!standings)
        standings = std::make_shared<const Standings>();
    // The Max column exists only when at least one row has a max, and its presence moves every
    // race column along by one.
    const bool hasMax = std::any_of(
        standings->rows.begin(), standings->rows.end(), [](const StandingsRow& row) { return row.max.has_value(); });
    const int raceColumn = FixedColumns + (hasMax ? 1 : 0);
    const int rows = static_cast<int>(standings->rows.size());
    const int columns = raceColumn + static_cast<int>(standings->races.size());
    // A reset is needed when the columns before the races change, or when the old table was empty
    // in either direction.
    if (raceColumn != m_raceColumn || m_columns == 0 || m_rows == 0) {
        // Other columns, or a table from nothing: the views start afresh.
        beginResetModel();
        m_standings = std::move(standings);
        m_hasMax = hasMax;
        m_raceColumn = raceColumn;
        m_rows = rows;
        m_columns = columns;
        // A sort column beyond the new last column falls back to Pos.
        if (m_sortColumn >= m_columns)
            m_sortColumn = Pos;
        applySort();
        endResetModel();
        return;
    }
    // The same columns with races more or fewer (a step, a race added): the
    // views keep their headers and only the ends change, which is far less
    // work than a reset for a season of thousands of races.
    emit layoutAboutToBeChanged();
    m_standings = std::move(standings);
    if (m_sortColumn >= columns)
        m_sortColumn = Pos;
    applySort();
    emit layoutChanged();
    // Only the ends move: with 20 columns before and 22 after, columns 20 and 21 are inserted;
    // with 18 after, 18 and 19 are removed.
    if (columns < m_columns) {
        beginRemoveColumns({}, columns, m_columns - 1);
        m_columns = columns;
        endRemoveColumns();
    } else if (columns > m_columns) {
        beginInsertColumns({}, m_columns, columns - 1);
        m_columns = columns;
        endInsertColumns();
    }
    if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    } else if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    // Every cell may differ after a step, so the whole table is marked changed.
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    // Race columns kept in place may now stand for other races, so their headers are reread.
    if (m_columns > m_raceColumn)
        emit headerDataChanged(Qt::Horizontal, m_raceColumn, m_columns - 1);
}

void StandingsModel::SetShowPlaces(bool places)
{
    if (places == m_places)
        return;
    m_places = places;
    // Only a race column's sort key depends on places mode (place or points), so the order is
    // redone only then; race cells are redrawn in either case.
    if (kindOf(m_sortColumn) == Kind::Race) {
        emit layoutAboutToBeChanged();
        applySort();
        emit layoutChanged();
    }
    if (rowCount() > 0 && columnCount() > m_raceColumn)
        emit dataChanged(index(0, m_raceColumn), index(rowCount() - 1, columnCount() - 1));
}

int StandingsModel::RaceOf(int column) const
{
    // A negative result means a fixed or Max column, and any race past the last gives -1 too.
    const int race = column - m_raceColumn;
    return race >= 0 && race < static_cast<int>(m_standings->races.size()) ? race : -1;
}

int StandingsModel::RowOf(int row) const
{
    // m_order maps a view row to its index in the standings rows.
    return row >= 0 && row < m_rows && row < static_cast<int>(m_order.size()) ? m_order[static_cast<std::size_t>(row)]
                                                                              : -1;
}

int StandingsModel::TableRowOf(int standingsRow) const
{
    // The inverse of RowOf, built in applySort.
    return standingsRow >= 0 && standingsRow < static_cast<int>(m_rowOf.size())
        ? m_rowOf[static_cast<std::size_t>(standingsRow)]
        : -1;
}

// A linear search; an absent key gives -1, and with duplicate keys the first row wins.
int StandingsModel::TableRowOfKey(const std::string& key) const
{
    const auto& rows = m_standings->rows;
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const StandingsRow& row) { return row.key == key; });
    return it == rows.end() ? -1 : TableRowOf(static_cast<int>(it - rows.begin()));
}

StandingsModel::Kind StandingsModel::kindOf(int column) const
{
    if (column < FixedColumns)
        return Kind::Fixed;
    // Without a Max column m_raceColumn equals FixedColumns, so no column is Max.
    return column < m_raceColumn ? Kind::Max : Kind::Race;
}

int StandingsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int StandingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QString StandingsModel::CellText(int tableRow, int column) const
{
    const int r = RowOf(tableRow);
    if (r < 0)
        return {};
    const auto& rows = m_standings->rows;
    const StandingsRow& row = rows[static_cast<std::size_t>(r)];
    switch (kindOf(column)) {
    case Kind::Max:
        return text(StandingsMaxCell(row));
    case Kind::Race: {
        if (RaceOf(column) < 0)
            return {};
        const std::optional<RaceResult> result = row.results[static_cast<std::size_t>(RaceOf(column))];
        if (!result)
            return {};
        // Disqualification shows as DSQ in either mode, before the places setting is looked at.
        if (result->disqualified)
            return QStringLiteral("DSQ");
        if (!m_places)
            return text(StandingsRaceCell(result));
        // Places mode shows the place, else the marker text, else NC; an uncounted result is
        // wrapped in parentheses, so a counted 4th reads "4" and a dropped one "(4)".
        QString shown = result->place ? QString::number(*result->place)
            : isMarker(*result)       ? text(result->time)
                                      : QStringLiteral("NC");
        return result->counted ? shown : QLatin1Char('(') + shown + QLatin1Char(')');
    }
    case Kind::Fixed:
        break;
    }
    switch (column) {
    case Pos:
        return QString::number(row.position);
    case Change:
        // The change cell is told whether there is more than one race.
        return text(StandingsChangeCell(row, m_standings->races.size() > 1));
    case Name:
        return text(row.name);
    case Total:
        return text(FormatPoints(row.points));
    case BehindLeader:
        // r is the standings row, not the view row: the leader stays blank whatever the sort, and
        // the gap is to the standings row before r, not the row shown above.
        return r == 0 ? QString() : text(FormatPoints(rows.front().points - row.points));
    case BehindAhead:
        return r == 0 ? QString() : text(FormatPoints(rows[static_cast<std::size_t>(r - 1)].points - row.points));
    case Starts:
        return QString::number(row.starts);
    case Wins:
        return QString::number(row.wins);
    case Podiums:
        return QString::number(row.podiums);
    case Best:
        return row.best ? QString::number(*row.best) : QString();
    default:
        return {};
    }
}

QString StandingsModel::tooltip(const StandingsRow& row, int race) const
{
    // race must be in range; data checks RaceOf before calling.
    const std::optional<RaceResult> result = row.results[static_cast<std::size_t>(race)];
    QStringList lines;
    lines << raceName(m_standings->races[static_cast<std::size_t>(race)].file);
    if (!result) {
        lines << QStringLiteral("Did not start");
        return lines.join(QLatin1Char('\n'));
    }
    if (result->place)
        lines << QStringLiteral("Place: %1").arg(*result->place);
    else
        lines << QStringLiteral("Not classified")
                + (result->time.empty() ? QString() : QStringLiteral(": ") + text(result->time));
    if (const std::optional<std::string> time = RaceTimeOf(*result))
        lines << QStringLiteral("Time: %1").arg(text(*time));
    if (const std::optional<std::string> gap = GapToWinner(*result, m_standings->races[static_cast<std::size_t>(race)]))
        lines << QStringLiteral("Gap to the winner: %1").arg(text(*gap));
    if (result->disqualified)
        lines << QStringLiteral("Disqualified: scores nothing");
    lines << QStringLiteral("Points: %1").arg(text(FormatPoints(result->points)));
    if (result->adjustment != 0)
        lines << QStringLiteral("Adjusted by %1").arg(text(FormatPoints(result->adjustment)));
    if (result->counted)
        lines << QStringLiteral("Counted");
    else if (const std::string why
             = m_standings->history ? DroppedBecause(m_standings->history->Rules(), race + 1) : "";
             !why.empty())
        lines << QStringLiteral("Dropped: ") + text(why);
    else
        lines << QStringLiteral("Not counted");
    return lines.join(QLatin1Char('\n'));
}

QVariant StandingsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = RowOf(index.row());
    if (r < 0)
        return {};
    const StandingsRow& row = m_standings->rows[static_cast<std::size_t>(r)];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return CellText(index.row(), column);
    case MarkupRole:
        // Markup is given only for the Name column.
        return column == Name ? text(row.markup) : QVariant();
    case KeyRole:
        return text(row.key);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column == Name ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                                  : Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        if (kindOf(column) == Kind::Race && RaceOf(column) >= 0) {
            const std::optional<RaceResult> result = row.results[static_cast<std::size_t>(RaceOf(column))];
            // Uncounted or disqualified results take the palette's disabled text colour.
            if (result && (!result->counted || result->disqualified))
                return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
        }
        return {};
    case Qt::ToolTipRole:
        if (kindOf(column) == Kind::Race && RaceOf(column) >= 0)
            return tooltip(row, RaceOf(column));
        if (column == Name)
            return row.field.empty() ? text(row.name)
                                     : text(row.name) + QStringLiteral(" [") + text(row.field) + QLatin1Char(']');
        return {};
    default:
        return {};
    }
}

QVariant StandingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (kindOf(section) == Kind::Race) {
        const int race = RaceOf(section);
        if (race < 0)
            return {};
        const QString name = raceName(m_standings->races[static_cast<std::size_t>(race)].file);
        if (role == Qt::DisplayRole) {
            // A name longer than kHeaderChars is cut to kHeaderChars - 1 characters plus an
            // ellipsis, so the header is exactly kHeaderChars long; the full name stays in the
            // tooltip.
            return name.size() > kHeaderChars ? name.left(kHeaderChars - 1) + QStringLiteral("…") : name;
        }
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Race %1: %2").arg(race + 1).arg(name);
        return {};
    }
    // Indexed by section for sections below FixedColumns, so the entries follow the fixed columns'
    // order: short header, then tooltip.
    static const char* const names[][2] = {
        {"Pos", "Position"},
        {"+/-", "Change since the race before"},
        {"Name", "Name"},
        {"Points", "Points counted"},
        {"Behind", "Points behind the leader"},
        {"Gap", "Points behind the one ahead"},
        {"Starts", "Races started"},
        {"Wins", "Races won"},
        {"Podiums", "Top three places"},
        {"Best", "Best place"},
    };
    // Sections from FixedColumns up to the race columns are the Max column.
    if (role == Qt::DisplayRole)
        return section < FixedColumns ? QString::fromUtf8(names[section][0]) : QStringLiteral("Max");
    if (role == Qt::ToolTipRole)
        return section < FixedColumns ? QString::fromUtf8(names[section][1])
                                      : QStringLiteral("The most they can still reach");
    return {};
}

double StandingsModel::sortKey(const StandingsRow& row, int column) const
{
    // Ascending is the better first, as the standings run.
    switch (kindOf(column)) {
    case Kind::Max:
        // Larger is better, so the key is negated; rows without a max go last.
        return row.max ? -PointsAsDouble(*row.max) : kLast;
    case Kind::Race: {
        if (RaceOf(column) < 0)
            return kLast;
        const std::optional<RaceResult> result = row.results[static_cast<std::size_t>(RaceOf(column))];
        if (!result)
            return kLast;
        if (m_places)
            return result->place ? *result->place : std::numeric_limits<double>::max();
        return -PointsAsDouble(result->points);
    }
    case Kind::Fixed:
        break;
    }
    switch (column) {
    case Change:
        // previous minus position is the places gained, negated so the biggest gain sorts first;
        // rows without a previous position go after all that have one.
        return row.previous ? -(*row.previous - row.position) : std::numeric_limits<double>::max();
    case Total:
    // Both gap columns follow from the total, so they sort by it.
    case BehindLeader:
    case BehindAhead:
        return -PointsAsDouble(row.points);
    case Starts:
        return -row.starts;
    case Wins:
        return -row.wins;
    case Podiums:
        return -row.podiums;
    case Best:
        return row.best ? *row.best : kLast;
    default:
        // Pos sorts by position; Name never gets here, as applySort compares names itself.
        return row.position;
    }
}

void StandingsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        column = Pos;
    emit layoutAboutToBeChanged();
    m_sortColumn = column;
    // Pos is always ascending, whatever order the view asks for.
    m_sortOrder = column == Pos ? Qt::AscendingOrder : order;
    applySort();
    emit layoutChanged();
}

void StandingsModel::applySort()
{
    const auto& rows = m_standings->rows;
    m_order.resize(rows.size());
    // Starts as the standings order, which Pos keeps unchanged.
    std::iota(m_order.begin(), m_order.end(), 0);
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    if (m_sortColumn == Name) {
        std::vector<QString> names;
        names.reserve(rows.size());
        for (const StandingsRow& row : rows)
            names.push_back(text(row.name));
        // A stable sort keeps the standings order among equal names or keys.
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            const int c = names[static_cast<std::size_t>(a)].localeAwareCompare(names[static_cast<std::size_t>(b)]);
            return descending ? c > 0 : c < 0;
        });
    } else if (m_sortColumn != Pos) {
        // Each key is computed once per row, not twice for every comparison.
        std::vector<double> keys;
        keys.reserve(rows.size());
        for (const StandingsRow& row : rows)
            keys.push_back(sortKey(row, m_sortColumn));
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            const double x = keys[static_cast<std::size_t>(a)], y = keys[static_cast<std::size_t>(b)];
            return descending ? x > y : x < y;
        });
    }
    // Rebuilt after each sort so TableRowOf maps every standings row back to its view row.
    m_rowOf.assign(rows.size(), -1);
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_rowOf[static_cast<std::size_t>(m_order[i])] = static_cast<int>(i);
}
