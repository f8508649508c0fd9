#pragma once

#include "season/Standings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A season's own rules: season.toml in its folder, read with the races, so
// that everyone who opens the folder gets the same table.

inline constexpr const char* kSeasonRulesFile = "season.toml";
// Far above any season's rules; what keeps a stray file from being parsed.
inline constexpr std::uint64_t kSeasonRulesLimit = 1024 * 1024;
// Bounds of the file's values.
inline constexpr std::size_t kRulesMostText = 1000; // characters of any text
inline constexpr std::size_t kRulesMostEntries = 1000; // [[race]], [[adjust]], [[entrant]] or [[drop]] entries
inline constexpr int kRulesMostPoints = 1'000'000; // a points value, an adjustment
inline constexpr int kRulesMostWeight = 100;
inline constexpr int kRulesMostRaces = 100'000; // a race number, `planned`, `best`
inline constexpr int kRulesMostCount = 1000; // a team's results counted in a race

// A race as the file names it: by its file's name without ".csv", or by its
// number in season order (from 1).
struct RaceRef {
    std::string name; // UTF-8, as written; empty when given by number
    int number = 0; // 0 when given by name
};

struct RaceRule {
    RaceRef race;
    std::optional<PointsScheme> points;
    std::optional<Points> weight; // none: as another entry for the race says, else 1
};

struct Adjustment {
    std::string who; // UTF-8, as written; empty for a team's
    std::string team; // a team's adjustment: its name as written; empty for a competitor's
    std::optional<RaceRef> race; // none: the season's total
    Points points = 0;
    bool disqualified = false;
    std::string reason;
};

struct Entrant {
    std::string who;
    std::u32string name; // the shown name, with markup; empty: the last race's
    std::string team, group; // the team and class, as written; empty: none given
    std::optional<RaceRef> from; // the entry holds from this race on; none: from the first
};

// Where a record's team or class comes from.
enum class GroupFrom {
    Field, // the record's bracket field
    Entrants, // the [[entrant]] entry in force for the record's competitor
};

struct TeamRules {
    GroupFrom from = GroupFrom::Field;
    int count = 0; // a team's best `count` results of each race score; 0: all of them
};

struct SeasonRules {
    std::string title;
    std::optional<PointsScheme> points;
    std::optional<int> best;
    std::optional<MatchBy> by;
    std::optional<int> planned;
    std::vector<DropBlock> drops;
    std::vector<RaceRule> races;
    std::vector<Adjustment> adjustments;
    std::vector<Entrant> entrants;
    std::optional<TeamRules> teams;
    std::optional<GroupFrom> classes;
};

// The rules of `text`, or one message: "<name>:LINE:COL: what is wrong".
std::variant<SeasonRules, std::string> ParseSeasonRules(
    std::string_view text, std::string_view name = kSeasonRulesFile);
// The rules in the file at `path`, or one message naming the file (by its
// own name) and what is wrong, a file over kSeasonRulesLimit refused unread.
std::variant<SeasonRules, std::string> ReadSeasonRules(const std::string& path);

// `options` as the file sets them: its values win (the window's saved
// options and the program's defaults give way). `after` is never the file's.
SeasonOptions WithRules(SeasonOptions options, const SeasonRules& rules);
