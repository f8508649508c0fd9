#pragma once

#include "season/Standings.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Competitors times races, at most, in one season's table: far above any
// league (a season of 2,000 races of 60 is 120,000), and what keeps a folder
// in which most competitors start once from taking the machine's memory.
inline constexpr std::uint64_t kSeasonMostCells = 32'000'000;

// Why a result of race `race` (from 1) that does not count was dropped under
// `rules`, in words: "not among the best 6 results", "not among the best 4
// of races 1–6"; empty when no rule drops results there.
std::string DroppedBecause(const SeasonOptions& rules, int race);

// The ranking engine: one pass over a season's races in order that keeps,
// after every race, each competitor's counted total and position, and per
// start what countback and dropped results need. Every table of the season
// (the standings after any race, the +/- column, ties, the chart) is read
// from it.
//
// Each rule lives in one place here: what a record scores in its race
// (pointsOf), which results count (the drop rule of Tally), and the order
// of two competitors (ahead). A rule per race or a table of teams or classes
// changes those places, not their readers.
class StandingsHistory final : public std::enable_shared_from_this<StandingsHistory> {
public:
    // One competitor in the table after one race.
    struct Placing {
        std::uint32_t competitor = 0;
        std::int32_t position = 0;
        Points points = 0; // the counted total
    };

    // The history of `season` under `rules` (its `after` is not used), with
    // the season's own rules file, when it has one, overriding `rules`, of
    // the table `rules.table` names: the competitors', the teams' (ranked
    // from the competitors' counted results) or a class's (its records
    // re-ranked by class place). Null when `cancel` was set while it ran: it
    // is polled between races and within ranking a large race. Throws
    // EOutOfResources, saying so, when competitors times races pass
    // kSeasonMostCells, and EConvertError with the file's message when the
    // season's rules file is bad, or saying so when the season has no such
    // table (see SeasonTableProblem).
    static std::shared_ptr<const StandingsHistory> Compute(
        const SeasonData& season, const SeasonOptions& rules, const std::atomic<bool>* cancel = nullptr);

    std::size_t Races() const { return m_summaries.size(); }
    // The table after race `race` (from 0): everyone who started by then, in order.
    std::span<const Placing> After(std::size_t race) const;
    std::size_t Competitors() const { return m_keys.size(); }
    const std::string& KeyOf(std::uint32_t competitor) const;
    const SeasonOptions& Rules() const { return m_rules; }
    // True when `options` rank as these rules do (the season's file applied
    // to them) and choose this table, whatever race they stop after: their
    // table after any race is then a look-up here.
    bool Ranks(const SeasonOptions& options) const;

    // The standings after the first `races` races; 0 or more than there are: all.
    Standings StandingsAfter(int races) const;

    // One race started, as the pass left it.
    // (Kept by competitor, so it does not say whose it is: the starts stay
    // as small as when points were whole.)
    struct Start {
        std::uint32_t race = 0;
        std::int32_t place = 0; // as scored (RaceResults::Started's kinds)
        Points points = 0; // as counted: weight and the race's adjustments included
        // The race from which this result no longer counts (its own when it
        // never did); kNoText while it still counts.
        std::uint32_t droppedAt = kNoText;
        // Texts of the record; `time` as RaceResults::Started keeps it.
        std::uint32_t name = kNoText, field = kNoText, time = kNoText;
    };

    // A team's result in one race: the sum of its scoring results.
    struct TeamResult {
        // A competitor's result that scored for the team.
        struct Share {
            std::uint32_t key = kNoText; // the competitor's key, in the season's texts
            std::uint32_t name = kNoText; // the record's name field
            Points points = 0;
        };
        Points points = 0;
        std::vector<int> places; // the classified places of its scoring results: what countback reads
        std::vector<Share> shares;
    };

private:
    struct Plan;

    // The pass over `season`'s races under `rules` and `seasonRules` (null: none). With
    // `teamResults` (by race, by record, taken from), each record is a team's result in its race.
    static std::shared_ptr<StandingsHistory> rank(const SeasonData& season, const SeasonOptions& rules,
        const std::shared_ptr<const SeasonRules>& seasonRules, std::vector<std::vector<TeamResult>>* teamResults,
        const std::atomic<bool>* cancel);
    // The team table of `season`, from its competitors' results.
    static std::shared_ptr<StandingsHistory> teams(
        const SeasonData& season, const SeasonOptions& rules, const std::atomic<bool>* cancel);
    // The classified places that countback reads, of a competitor's starts
    // before race `end`. `counts` (by place) is all zero before and after:
    // kept by the caller across competitors.
    std::vector<std::pair<int, int>> placesOf(
        std::uint32_t competitor, std::size_t end, std::vector<int>& counts) const;
    // A team's competitors who scored for it in `starts`, by their points for it.
    std::vector<std::u32string> membersOf(std::span<const Start> starts) const;

    StandingsHistory() = default;
    // The season's rules file resolved against its races and competitors
    // (`competitorOf`: competitor numbers by key number).
    static std::shared_ptr<Plan> makePlan(const SeasonData& season, const SeasonRules& rules,
        const SeasonOptions& inForce, const std::vector<std::uint32_t>& competitorOf, std::size_t competitors);
    // What a record placed `place` (as scored) of `inRace` scores in race `race`, before adjustments.
    Points pointsOf(std::size_t race, int place, int inRace) const;
    // The most race `race` (from 0, maybe past the folder's) can give.
    Points mostOf(std::size_t race) const;
    // The most each row of `standings` (the table after `races` races) can
    // still reach, and where it stands, when the races planned are known.
    void contention(Standings& standings, std::span<const Placing> table, std::size_t races) const;
    // The competitor's starts in race order, up to (not including) race `end`.
    std::span<const Start> startsOf(std::uint32_t competitor, std::size_t end) const;

    SeasonOptions m_rules; // in force: the options with the season's file applied
    std::shared_ptr<const SeasonRules> m_seasonRules;
    // The season's file resolved against its races and competitors; null without one.
    std::shared_ptr<const Plan> m_plan;
    std::string m_folder;
    std::vector<LeftOutFile> m_leftOut;
    std::vector<RaceSummary> m_summaries;
    std::shared_ptr<const SeasonTexts> m_texts;
    std::vector<std::uint32_t> m_keys; // key text by competitor number, in order of first start
    std::vector<Start> m_starts; // by competitor, then race
    std::vector<std::size_t> m_startsBegin; // by competitor, and one past the last
    std::vector<Placing> m_cells; // the tables after each race, one after the other
    std::vector<std::size_t> m_cellsBegin; // by race, and one past the last
    // Which table this is: its id and, for the caption, its name ("teams", "class Am"); empty: the competitors'.
    std::string m_table, m_tableName;
    // A team table: each start's scoring results by start; `count` as the rules say it;
    // the competitors of the season (what a linear race can give) and their texts.
    std::vector<TeamResult> m_teamStarts;
    int m_teamCount = -1; // -1: not a team table
    std::size_t m_seasonCompetitors = 0;
    std::shared_ptr<const SeasonTexts> m_memberTexts;
};
