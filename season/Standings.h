#pragma once

#include "season/Season.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The championship table of a season.

// A number of points as the tables count them: in hundredths, so that
// weights of two decimals and adjustments of halves and quarters stay exact.
// Show points with FormatPoints and chart them with PointsAsDouble, so that
// no reader depends on how they are kept.
using Points = std::int64_t;
inline constexpr Points kPointsScale = 100; // one point
// "90", "72.5", "1.25", "-5": the decimals the value needs, none when whole.
std::string FormatPoints(Points points);
double PointsAsDouble(Points points);
// "1 point", "72.5 points"
std::string PointsWithUnit(Points points);
// Whole points as Points.
constexpr Points WholePoints(long long points)
{
    return points * kPointsScale;
}

// Where a row stands in the championship while races are still to come
// (known only when the season's rules say how many races are planned).
enum class Contention { Unknown, Champion, In, Out };

struct PointsScheme {
    std::string name; // "f1", "f1-sprint", "motogp", "motogp-sprint", "indycar", "linear", or the list as typed
    std::vector<int> points; // points for positions 1, 2, ...; empty for "linear"
    bool linear = false;
};

// A preset's name ("f1" ... "linear") or a list such as "30,25,21,18" (whole
// numbers >= 0, at most 100 of them). On a bad value returns nothing and sets
// `error` to a message that says plainly what is wrong.
std::optional<PointsScheme> ParsePointsScheme(std::string_view text, std::string* error = nullptr);
// The presets' names, f1 first and linear last.
std::vector<std::string> PresetSchemeNames();

// A split season's block: the best `best` results among its races count.
struct DropBlock {
    std::vector<int> races; // race numbers from 1, ascending
    int best = 0; // 0: all of them
    bool operator==(const DropBlock&) const = default;
};

struct SeasonOptions {
    PointsScheme points = *ParsePointsScheme("f1");
    int best = 0; // count best N results; 0: every race counts. Not used with `drops`.
    MatchBy by = MatchBy::Name;
    int after = 0; // cut to the first K races; 0 (or more than there are): all
    // Set by a season's rules file only:
    std::vector<DropBlock> drops; // races in no block always count
    int planned = 0; // races planned in the season; 0: not known (no contention)
    // The table: "competitors" (or empty), "teams" or "class:NAME" (see SeasonTables.h).
    std::string table;
};

struct RaceResult {
    std::optional<int> place; // classified position (as scored), or none
    Points points = 0; // as counted: weight and this race's adjustments included
    bool counted = true;
    bool disqualified = false; // shown as "DSQ"; scores nothing
    Points adjustment = 0; // the adjustments tied to this race, in `points`
    bool started = true; // false: a result holding only an adjustment, for a race not started
    std::u32string
        time; // an unclassified record's time field (a non-finish marker shows as itself); empty when classified
    // A classified record's race time in milliseconds, kept when it is
    // disqualified; none for an unclassified one or one without a time.
    std::optional<std::int32_t> raceTime;
};

// One competitor's results in the races of a table, kept for the races they
// started only: most competitors of a large season start in few of its races.
// Read like a vector of one optional result per race.
class RaceResults final {
public:
    // A race started, as kept.
    struct Started {
        std::uint32_t race = 0; // from 0
        std::int32_t place = 0; // as scored; kUnclassified, kDisqualified or kNotStarted otherwise
        // A classified or disqualified record's race time, as SeasonRecord
        // keeps it; an unclassified record's time field in the season's texts.
        std::uint32_t time = kNoText;
        bool counted = true;
        Points points = 0;
    };
    static constexpr std::int32_t kUnclassified = 0;
    static constexpr std::int32_t kDisqualified = -1;
    static constexpr std::int32_t kNotStarted = -2; // a result holding only an adjustment

    RaceResults() = default;
    RaceResults(std::size_t races, std::shared_ptr<const SeasonTexts> texts)
        : m_races(races)
        , m_texts(std::move(texts))
    {
    }
    void Reserve(std::size_t started) { m_started.reserve(started); }
    // Races started in race order, with the adjustments tied to each (few
    // results have one: they are kept aside).
    void Add(const Started& started, Points adjustment = 0)
    {
        m_started.push_back(started);
        if (adjustment != 0)
            m_adjustments.emplace_back(started.race, adjustment);
    }
    const std::vector<Started>& StartedRaces() const { return m_started; }
    RaceResult Result(const Started& started) const;

    // The races of the table, started or not.
    std::size_t size() const { return m_races; }
    std::optional<RaceResult> operator[](std::size_t race) const;

    class const_iterator {
    public:
        using value_type = std::optional<RaceResult>;
        using difference_type = std::ptrdiff_t;
        const_iterator(const RaceResults& results, std::size_t race, std::size_t next)
            : m_results(&results)
            , m_race(race)
            , m_next(next)
        {
        }
        value_type operator*() const;
        const_iterator& operator++();
        bool operator==(const const_iterator& other) const { return m_race == other.m_race; }

    private:
        const RaceResults* m_results;
        std::size_t m_race; // the race this stands at
        std::size_t m_next; // the first started race at or after it
    };
    const_iterator begin() const { return const_iterator(*this, 0, 0); }
    const_iterator end() const { return const_iterator(*this, m_races, m_started.size()); }

private:
    std::size_t m_races = 0;
    std::vector<Started> m_started;
    std::vector<std::pair<std::uint32_t, Points>> m_adjustments; // by race
    std::shared_ptr<const SeasonTexts> m_texts;
};

struct StandingsRow {
    int position = 0;
    std::optional<int> previous; // position after the race before; none after the first race or when not started yet
    std::string key;
    std::u32string name; // plain name: trimmed, inner spaces one, NFC, not folded
    std::u32string markup; // the name field of the record in the last race they started
    std::u32string field; // the bracket field of that record
    Points points = 0;
    int starts = 0, wins = 0, podiums = 0;
    std::optional<int> best;
    RaceResults results; // one per race of `races`; none: did not start
    Points adjustment = 0; // the season's adjustments of this row, not tied to a race, in `points`
    std::optional<Points> max; // the most it can still reach, when the races planned are known
    Contention contention = Contention::Unknown;
    // A team's competitors who scored for it, by their points for it, most first (plain names).
    std::vector<std::u32string> members;
};

struct RaceSummary {
    std::string file;
    int competitors = 0; // records that took part
    int skipped = 0; // records skipped (no key, or a second record of a key)
    // The race time of its winner, the first record placed 1 as scored
    // (after disqualifications); none when that record has none.
    std::optional<std::int32_t> winnerTime;
};

// A result's race time as the results view writes it ("01:02.345"), and
// its gap to the race's winner as the results view writes gaps
// ("+1:02.345"). No gap for the winner, for a result without a place or a
// time (not classified, disqualified, not started), nor when the winner has
// no time.
std::optional<std::string> RaceTimeOf(const RaceResult& result);
std::optional<std::string> GapToWinner(const RaceResult& result, const RaceSummary& race);

class StandingsHistory;

// An [[adjust]] entry of the season's rules, as the table applied it.
struct StandingsAdjustment {
    std::optional<int> race; // its number from 1; none for the season's total or a race not matched
    std::string who; // UTF-8, as written
    Points points = 0;
    bool disqualified = false;
    std::string reason;
    bool matched = false; // a record matched `who`, and its race (if any) is known
};

// A [[race]] entry in force: a race scored by another scheme or weight.
struct RaceRuleInForce {
    int race = 0; // from 1; may be past the races in the folder
    std::string points; // the scheme's name; empty: the season's
    Points weight = kPointsScale;
};

struct Standings {
    std::string folder;
    // The season's own name from its rules; empty: the caption says "<folder> season".
    std::string title;
    // The table's name in the caption: "teams", "class Am"; empty for the competitors'.
    std::string tableName;
    // The rules in force in words, one line, e.g. "F1 points · best 6 · 16 races
    // planned"; empty when the season has no rules of its own. Shown under the
    // caption and in every export and print.
    std::string rules;
    // Lines shown under the table after the ties: the adjustments with their
    // reasons, and entries of the rules that match nothing. UTF-8.
    std::vector<std::string> notes;
    // The rules the table was counted by, and the file's entries for races and adjustments.
    SeasonOptions options;
    std::vector<RaceRuleInForce> raceRules;
    std::vector<StandingsAdjustment> adjustments;
    int racesInSeason = 0; // races before the cut
    std::vector<RaceSummary> races; // the races counted (after the cut), in order
    std::vector<LeftOutFile> leftOut;
    std::vector<StandingsRow> rows; // in order
    // UTF-8 explanations, e.g. "Bea Ruiz ahead of Ada Lee on wins, 1 to 0 (both 10 points)"
    std::vector<std::string> ties;
    // The tables after every race of the season these were read from: the
    // standings after another race, and the chart, are a look-up there.
    std::shared_ptr<const StandingsHistory> history;
};

// The standings after the first `options.after` races (0: all), computed in
// one pass over the races (see StandingsHistory). Throws EOutOfResources,
// saying so, when the table would pass kSeasonMostCells.
Standings ComputeStandings(const SeasonData& season, const SeasonOptions& options);
