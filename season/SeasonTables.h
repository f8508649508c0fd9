#pragma once

#include "season/Season.h"
#include "season/Standings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The tables of a season besides the competitors': a team championship and
// one table per class, as the season's rules file sets them.

struct SeasonRules;

// What SeasonOptions::table names: "competitors" (or empty), "teams", or
// "class:" and a class's name (matched as fields are).
inline constexpr std::string_view kCompetitorsTable = "competitors";
inline constexpr std::string_view kTeamsTable = "teams";
inline constexpr std::string_view kClassTablePrefix = "class:";

struct SeasonTable {
    std::string id; // as SeasonOptions::table takes it
    std::string label; // UTF-8: "Competitors", "Teams", or the class as first written
};

// The tables `season` has under `options`' matching, in a stable order:
// Competitors, Teams when the rules set teams, then one per class in order
// of its first record (by race, then file order) or, from entrants, of its
// first entry.
std::vector<SeasonTable> SeasonTables(const SeasonData& season, const SeasonOptions& options);

// A table's id checked: nothing when fine, else a message such as
// "the season has no teams" or "the season has no class “Pro”".
std::optional<std::string> SeasonTableProblem(const SeasonData& season, const SeasonOptions& options);

// The team or class of each record, per the rules file.
class SeasonGroups final {
public:
    SeasonGroups(const SeasonData& season, const SeasonRules& rules, MatchBy by, bool teams);
    // The group of record `record` of race `race`: its key (keyed as fields
    // are) and its shown text; a null key when it has none.
    struct Group {
        const std::string* key = nullptr;
        const std::u32string* text = nullptr;
    };
    Group Of(std::size_t race, const SeasonRecord& record) const;

private:
    struct Entry {
        std::size_t from = 0; // race from 0
        std::string key;
        std::u32string text;
    };
    const SeasonData& m_season;
    MatchBy m_by;
    bool m_fromField = true;
    std::vector<std::vector<Entry>> m_entries; // by competitor key number, in order of `from`
};

// The season of one class: each race's records of that class, ranked by their
// places with shared places kept. `classKey` keyed as fields are.
SeasonData ClassSeason(const SeasonData& season, const SeasonGroups& groups, const std::string& classKey);

// The key of a table's class name, as fields are keyed.
std::string ClassKeyOf(std::string_view table);
