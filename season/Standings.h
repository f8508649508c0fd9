#pragma once

#include "season/Season.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The championship table of a season.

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

struct SeasonOptions {
    PointsScheme points = *ParsePointsScheme("f1");
    int best = 0; // count best N results; 0: every race counts
    MatchBy by = MatchBy::Name;
    int after = 0; // cut to the first K races; 0 (or more than there are): all
};

struct RaceResult {
    std::optional<int> place; // classified position, or none
    int points = 0;
    bool counted = true;
    std::u32string
        time; // an unclassified record's time field (a non-finish marker shows as itself); empty when classified
};

struct StandingsRow {
    int position = 0;
    std::optional<int> previous; // position after the race before; none after the first race or when not started yet
    std::string key;
    std::u32string name; // plain name: trimmed, inner spaces one, NFC, not folded
    std::u32string markup; // the name field of the record in the last race they started
    int points = 0, starts = 0, wins = 0, podiums = 0;
    std::optional<int> best;
    std::vector<std::optional<RaceResult>> results; // one per race of `races`; none: did not start
};

struct RaceSummary {
    std::string file;
    int competitors = 0; // records that took part
    int skipped = 0; // records skipped (no key, or a second record of a key)
};

struct Standings {
    std::string folder;
    int racesInSeason = 0; // races before the cut
    std::vector<RaceSummary> races; // the races counted (after the cut), in order
    std::vector<LeftOutFile> leftOut;
    std::vector<StandingsRow> rows; // in order
    // UTF-8 explanations, e.g. "Bea Ruiz ahead of Ada Lee on wins, 1 to 0 (both 10 points)"
    std::vector<std::string> ties;
};

Standings ComputeStandings(const SeasonData& season, const SeasonOptions& options);
