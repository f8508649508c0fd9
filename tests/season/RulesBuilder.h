/*
 * Test helpers that count seasons under rules given as TOML text. parsed turns ParseSeasonRules'
 * error text into an exception. ruled attaches the parsed rules to a copy of the season and
 * computes its standings. rowOf and table read the rows back, and P writes points in the
 * fixed-point unit.
 */
#pragma once

#include "season/SeasonRules.h"
#include "season/Standings.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Seasons counted by a rules file given as text.

inline SeasonRules parsed(std::string_view toml)
{
    std::variant<SeasonRules, std::string> rules = ParseSeasonRules(toml);
    if (const std::string* error = std::get_if<std::string>(&rules))
        throw std::runtime_error(*error);
    return std::get<SeasonRules>(rules);
}

inline Standings ruled(SeasonData season, std::string_view toml, SeasonOptions options = {})
{
    // The season is taken by value, so the caller's own season keeps its rules untouched.
    season.rules = std::make_shared<const SeasonRules>(parsed(toml));
    return ComputeStandings(season, options);
}

inline const StandingsRow& rowOf(const Standings& standings, std::string_view key)
{
    for (const StandingsRow& row : standings.rows) {
        if (row.key == key)
            return row;
    }
    throw std::runtime_error("no row " + std::string(key));
}

// "1 ada": each row's position and key, with its points.
inline std::vector<std::pair<std::string, Points>> table(const Standings& standings)
{
    std::vector<std::pair<std::string, Points>> rows;
    for (const StandingsRow& row : standings.rows)
        rows.emplace_back(std::to_string(row.position) + " " + row.key, row.points);
    return rows;
}

constexpr Points P(double points)
{
    // The cast truncates toward zero, so it gives the intended value for points that are exact at
    // the scale, such as 2.5 or 0.25.
    return static_cast<Points>(points * kPointsScale);
}
