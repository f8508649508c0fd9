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
ChartData BuildChartData(const Standings& standings, const SeasonOptions& options = {});

// The keys of the lines shown by default: the first ones of the standings.
std::vector<std::string> DefaultChartKeys(const ChartData& chart);

// A race's label: its file name without a ".csv" ending in any letter case.
std::string RaceLabel(const std::string& file);

// WCAG's contrast ratio of two RGB colours (0x00BBGGRR), from 1 to 21.
double ContrastRatio(TColor a, TColor b);

// A colour that contrasts at least 3:1 with both a light and a dark
// background, for lines whose own colour does not stand out.
const std::vector<TColor>& ChartPalette();

// The first colour a name's markup draws a shown character in; none when
// every character keeps the automatic colour.
std::optional<TColor> FirstMarkupColor(std::u32string_view markup);

// One colour per line of `chart`: the competitor's first markup colour when
// it contrasts at least 3:1 with `background`, otherwise the next colour of
// the palette, handed out in key order. Every competitor has one, shown or
// not, so adding or removing lines recolours nothing, and neither does a new
// order of the standings.
std::vector<TColor> LineColors(const ChartData& chart, TColor background);

enum class ChartKind { Points, Positions };

// The chart summed up in a sentence for screen readers, e.g. "Points after 7
// races: Zoë Ruiz leads with 118, Kai Lee second with 110". UTF-8.
std::string ChartSummary(const ChartData& chart, ChartKind kind);

// What the pointer over a line's point after race `race` (from 0) tells:
// the race, the points of that race, the total and the position. UTF-8.
std::string ChartPointText(const ChartData& chart, const ChartLine& line, std::size_t race);
