#pragma once

#include <QTableView>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class StandingsModel;

// The standings table: the model's cells in a table whose position, change
// and name columns stay in place while the others scroll sideways (a second
// view over the same model laid over the first one's left edge), names drawn
// in their markup's colours and styles.
// - Clicking a header sorts by it, clicking it again turns the order round,
//   and clicking Pos gives the standings' order back.
// - Arrows, Home/End, PgUp/PgDn move the current cell; Ctrl+A selects all;
//   Ctrl+C copies the selected cells as tab-separated lines.
// - Enter or a double click asks for the current row's competitor (Opened).
// - Find highlights the rows whose names match and makes one current.
class StandingsTable final : public QTableView {
    Q_OBJECT
public:
    explicit StandingsTable(StandingsModel& model, QWidget* parent = nullptr);

    StandingsModel& Model() const { return m_model; }
    QTableView& Frozen() const { return *m_frozen; }
    // The competitor of the current row, if any.
    std::optional<std::string> CurrentKey() const;
    // Makes `index` the current cell and the only one selected.
    void SetCurrentCell(const QModelIndex& index);
    // Makes `key`'s row current (the column kept); false when no row has it.
    bool SetCurrentKey(const std::string& key);
    // The selected cells as tab-separated lines, a line per row; cells of
    // the rows and columns spanned but not selected are empty.
    QString SelectedText() const;
    // The size that shows `rows` rows and, beside the frozen columns,
    // `races` race columns, with the headers and scroll bars.
    QSize RoomFor(int rows, int races) const;
    // A frozen cell scrolls only up and down; a race cell comes out from
    // under the frozen columns.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // See InPlaceView::find.
    std::pair<int, int> Find(const std::u32string& text, int step);
    // The table rows that the last find matched, in order.
    const std::vector<int>& Matches() const { return m_matches; }

    // Cells copied at most at once: a copy of more says so instead.
    static constexpr long long kMostCopiedCells = 4'000'000;

signals:
    void Opened(const std::string& key);
    void CurrentChanged();
    // Ctrl+C of more than kMostCopiedCells.
    void CopyRefused(long long cells);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void headerClicked(int section);
    void layoutFrozen();
    void syncFrozenColumns();
    int frozenWidth() const;
    void openCurrent();

    StandingsModel& m_model;
    QTableView* m_frozen = nullptr;
    std::vector<int> m_matches;
    std::u32string m_matchText;
};
