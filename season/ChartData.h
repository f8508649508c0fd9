#pragma once

#include "platform/core/Colors.h"
#include "season/Standings.h"

#include <optional>
#include <string>
#include <vector>

// What the season charts draw: for every competitor of the standings, their
// total and position as the standings stood after each race.

// One competitor after one race.
struct ChartPoint {
    int points = 0; // the total the standings counted after this race, to the nearest whole point
    int position = 0; // the position in the standings after this race
    Points exact = 0; // the total as counted
};

// What a competitor did in one race, as the chart tells it.
struct ChartResult {
    std::optional<int> place; // classified position, or none
    int points = 0; // to the nearest whole point
    bool counted = true;
    Points exact = 0; // as counted
    bool disqualified = false;
    bool started = true; // false: a result holding only an adjustment
};

struct ChartLine {
    std::string key;
    std::u32string name; // plain name, as the table's JSON gives it
    std::u32string markup; // the name field with its markup
    int position = 0; // in the standings shown
    // The competitor's colour, an index of ChartPalette(), kept from race to
    // race (see BuildChartData).
    std::size_t colour = 0;
    // One per race: none before the competitor's first start.
    std::vector<std::optional<ChartPoint>> after;
    // One per race, as the standings shown have them: none when not started.
    std::vector<std::optional<ChartResult>> results;
};

struct ChartData {
    std::vector<std::string> races; // labels: the file names without ".csv", UTF-8
    std::vector<ChartLine> lines; // in the order of the standings
};

// How many lines a chart shows before the user adds or removes any.
inline constexpr int kChartDefaultLines = 10;

// The chart of `standings`: each competitor's total and position as the
// standings stood after each of its races, read from the history they came
// from (the options are those it was computed with).
//
// Each competitor's colour is handed out race by race, in season order: a
// competitor takes one the first time they finish among a race's first ten,
// the colour held by the fewest so far among those the others of those ten
// do not have; otherwise the first time they start, the one held by the
// fewest.
// Places alone decide it, so a colour stays whatever the points, the best
// results counted, the order of the table, a race added at the end or the
// race the table stops after; those who finish together near the front, and
// so are drawn together, have colours apart.
ChartData BuildChartData(const Standings& standings, const SeasonOptions& options = {});

// The keys of the lines shown by default: the first ones of the standings.
std::vector<std::string> DefaultChartKeys(const ChartData& chart);

// A race's label: its file name without a ".csv" ending in any letter case.
std::string RaceLabel(const std::string& file);

// WCAG's contrast ratio of two RGB colours (0x00BBGGRR), from 1 to 21.
double ContrastRatio(TColor a, TColor b);

// Twelve colours for the lines on white: each contrasts at least 3:1 with
// it, and each two stay apart (by a CIELAB distance of 25 or more, and of 12
// or more as people with protanopia, deuteranopia or tritanopia see them).
const std::vector<TColor>& ChartPalette();
// `color` as drawn on `background`: lightened on a dark one, or darkened on
// a light one, as far as it takes to contrast at least 3:1 with it.
TColor ChartColorOn(TColor color, TColor background);

// How a line is drawn: its colour, and a dash pattern (0: solid) that
// tells it from another drawn line of the same colour.
struct LineStyle {
    TColor color = 0;
    int dash = 0;
    bool operator==(const LineStyle&) const = default;
};

// One style per line of `chart`, with the lines `drawn` (indices, in the
// standings' order) told apart: each keeps its competitor's colour unless a
// line drawn before it has that colour already, and then takes the first
// colour of the palette after its own that no drawn line has, as shown on
// `background` (see ChartColorOn). Only when
// more lines are drawn than there are colours do two share one, and then
// the later ones are dashed. Lines not drawn keep their own colour.
std::vector<LineStyle> LineStyles(
    const ChartData& chart, const std::vector<std::size_t>& drawn, TColor background = 0xFFFFFF);
// The colours of LineStyles on white with the default lines drawn.
std::vector<TColor> LineColors(const ChartData& chart);

enum class ChartKind { Points, Positions };

// The chart summed up in a sentence for screen readers, e.g. "Points after 7
// races: Zoë Ruiz leads with 118, Kai Lee second with 110". UTF-8.
std::string ChartSummary(const ChartData& chart, ChartKind kind);

// What the pointer over a line's point after race `race` (from 0) tells:
// the race, the points of that race, the total and the position. UTF-8.
std::string ChartPointText(const ChartData& chart, const ChartLine& line, std::size_t race);
