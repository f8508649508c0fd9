#pragma once

#include "season/Standings.h"

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QTableWidget;
class QToolButton;

// One competitor's season as the table shown gives it: per race their
// place, non-finish marker, race time, gap to the winner, points and whether
// they counted; their total, their position after each race, and their best
// and worst places.
struct CompetitorSeason {
    struct Race {
        std::string name; // the file name without ".csv"
        std::optional<RaceResult> result; // none: did not start
        std::optional<std::string> time, gap; // as RaceTimeOf and GapToWinner give them
        std::optional<int> positionAfter; // in the standings after this race; none before the first start
    };
    std::string key;
    std::u32string name, markup;
    int position = 0;
    Points points = 0;
    std::optional<Points> behindLeader; // none for the leader
    int starts = 0, wins = 0, podiums = 0;
    std::optional<int> best, worst; // places
    std::vector<Race> races;
};
// Nothing when no row of `standings` has `key`.
std::optional<CompetitorSeason> CompetitorSeasonOf(const Standings& standings, const std::string& key);

// The view of one competitor's season, shown in the table's place; Escape,
// Alt+Left and its Back button ask to go back (BackRequested).
class CompetitorView final : public QWidget {
    Q_OBJECT
public:
    explicit CompetitorView(QWidget* parent = nullptr);
    void Show(const CompetitorSeason& season);
    const std::optional<CompetitorSeason>& Shown() const { return m_season; }
    QTableWidget& Races() const { return *m_races; }
    QLabel& Summary() const { return *m_summary; }
    QToolButton& BackButton() const { return *m_back; }

signals:
    void BackRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<CompetitorSeason> m_season;
    QToolButton* m_back = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_summary = nullptr;
    QTableWidget* m_races = nullptr;
};
