#pragma once

#include "season/Standings.h"

#include <QAbstractTableModel>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The standings as a table model: a row per competitor, the fixed columns
// (position, change, name, points, the gaps, starts, wins, podiums, best,
// and the most they can still reach when any row knows it), then a column
// per race. Every cell is made when a view asks for it, so a table of any
// size costs its rows' order and nothing more until it is drawn.
//
// Race cells show points, or places while ShowPlaces is on; a result that
// does not count is dimmed and in parentheses, a non-finish shows its
// marker, a race not started is blank. Sorting by a column keeps the
// standings' order among equals; sorting by Pos gives that order back.
class StandingsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Pos, Change, Name, Total, BehindLeader, BehindAhead, Starts, Wins, Podiums, Best, FixedColumns };
    // A name's markup (colours and styles), for the delegate that draws it.
    static constexpr int MarkupRole = Qt::UserRole + 1;
    // The competitor key of the row.
    static constexpr int KeyRole = Qt::UserRole + 2;
    // The columns kept in place while the race columns scroll sideways.
    static constexpr int kFrozenColumns = Name + 1;
    // Race headers longer than this are shortened with "…".
    static constexpr int kHeaderChars = 14;

    explicit StandingsModel(QObject* parent = nullptr);

    void SetStandings(std::shared_ptr<const Standings> standings);
    void SetStandings(Standings standings) { SetStandings(std::make_shared<const Standings>(std::move(standings))); }
    const Standings& Shown() const { return *m_standings; }
    bool ShowPlaces() const { return m_places; }
    void SetShowPlaces(bool places);

    // The column of race `race` (from 0), and the race of a column (-1: none).
    int RaceColumn(int race) const { return m_raceColumn + race; }
    int RaceOf(int column) const;
    bool HasMax() const { return m_hasMax; }
    // The standings row shown at table row `row`, and back; -1 when none.
    int RowOf(int row) const;
    int TableRowOf(int standingsRow) const;
    int TableRowOfKey(const std::string& key) const;
    // The column sorted by, Pos when none.
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    // The text of a cell as shown (and copied).
    QString CellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    enum class Kind { Fixed, Max, Race };
    Kind kindOf(int column) const;
    QString tooltip(const StandingsRow& row, int race) const;
    // The sort key of a cell: what the cells of a column are ordered by.
    double sortKey(const StandingsRow& row, int column) const;
    void applySort();

    std::shared_ptr<const Standings> m_standings = std::make_shared<const Standings>();
    bool m_places = false;
    bool m_hasMax = false;
    int m_raceColumn = FixedColumns;
    // What the views have been told: the standings' own sizes once a
    // change has been announced.
    int m_rows = 0;
    int m_columns = 0;
    int m_sortColumn = Pos;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<int> m_order; // standings row by table row
    std::vector<int> m_rowOf; // table row by standings row
};
