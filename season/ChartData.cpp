/*
 * Turns computed standings into what the season charts draw: race labels, one line per standings
 * row with its per-race results, and each line's total and position after every race, read from
 * the standings' history. Colours are handed out once, by giveColours, as indices of
 * ChartPalette(). LineStyles later moves drawn lines that would share a colour onto free ones and
 * dashes those that still clash, and ChartColorOn adjusts each colour for the background.
 * ChartSummary and ChartPointText put the same data into words for screen readers and pointer
 * tips.
 */
#include "season/ChartData.h"

#include "platform/core/Unicode.h"
#include "season/StandingsHistory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

namespace {

// Packs the channels as 0x00BBGGRR, red lowest: rgb(0x44, 0x77, 0xCC) gives 0xCC7744.
constexpr TColor rgb(int red, int green, int blue)
{
    return red + 256 * green + 65536 * blue;
}

// Turns an sRGB channel into linear light by the WCAG formula: 0 gives 0 and 255 gives 1.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Reads red from the low byte and blue from the high one, matching rgb(). White gives 1 and black
// gives 0.
double relativeLuminance(TColor color)
{
    return 0.2126 * channel(color & 0xFF) + 0.7152 * channel((color >> 8) & 0xFF)
        + 0.0722 * channel((color >> 16) & 0xFF);
}

// Past ten there are no words, so position 11 reads "number 11".
std::string ordinal(int position)
{
    static const char* const words[]
        = {"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth", "tenth"};
    if (position >= 1 && position <= 10)
        return words[position - 1];
    return "number " + std::to_string(position);
}

// plural(1, "race", "races") gives "1 race"; any other count, zero included, takes the second
// word.
std::string plural(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The axis draws whole points.
int wholePoints(Points points)
{
    // Clamps before the cast, because turning an out-of-range double into an int is undefined.
    // std::round rounds halves away from zero, so 12.5 becomes 13.
    return static_cast<int>(std::clamp<double>(std::round(PointsAsDouble(points)), INT_MIN, INT_MAX));
}

// See BuildChartData.
void giveColours(ChartData& chart, const Standings& standings)
{
    const std::size_t colours = ChartPalette().size();
    constexpr std::size_t kNone = SIZE_MAX;
    // Each race's competitors (lines) in the order they finished; those not
    // classified last, in the order of their keys.
    std::vector<std::vector<std::pair<int, std::size_t>>> finishes(standings.races.size());
    // Places of zero or less become INT_MAX, so unclassified starters sort after every finisher.
    // Races the standings do not list are skipped.
    for (std::size_t line = 0; line < standings.rows.size(); ++line)
        for (const RaceResults::Started& started : standings.rows[line].results.StartedRaces())
            if (started.race < finishes.size())
                finishes[started.race].emplace_back(started.place > 0 ? started.place : INT_MAX, line);
    // holders counts how many lines hold each colour. give picks the colour held by the fewest
    // lines among those not taken, and ties go to the lowest index.
    std::vector<int> holders(colours, 0);
    std::vector<std::size_t> colourOf(chart.lines.size(), kNone);
    auto give = [&](std::size_t line, const std::vector<bool>& taken) {
        std::size_t best = kNone;
        for (std::size_t c = 0; c < colours; ++c)
            if (!taken[c] && (best == kNone || holders[c] < holders[best]))
                best = c;
        colourOf[line] = best;
        ++holders[best];
    };
    const std::vector<bool> none(colours, false);
    for (std::vector<std::pair<int, std::size_t>>& race : finishes) {
        // Equal places in the order of the keys, so that nothing else decides.
        std::sort(race.begin(), race.end(), [&chart](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : chart.lines[a.second].key < chart.lines[b.second].key;
        });
        // The first ten apart from each other; fewer than the colours, so
        // one is always free.
        std::size_t front = 0;
        // The front stops at the first unclassified entry, so it holds only finishers, at most
        // kChartDefaultLines of them.
        while (
            front < race.size() && front < static_cast<std::size_t>(kChartDefaultLines) && race[front].first != INT_MAX)
            ++front;
        // Marks the colours that front finishers already hold, so that a newcomer among them
        // avoids those colours.
        std::vector<bool> taken(colours, false);
        for (std::size_t i = 0; i < front; ++i)
            if (const std::size_t c = colourOf[race[i].second]; c != kNone)
                taken[c] = true;
        for (std::size_t i = 0; i < race.size(); ++i) {
            const std::size_t line = race[i].second;
            // A colour, once given, is never changed; later races only colour the lines that are
            // still uncoloured.
            if (colourOf[line] != kNone)
                continue;
            give(line, i < front ? taken : none);
            if (i < front)
                taken[colourOf[line]] = true;
        }
    }
    // A competitor with no start in these races (none, as the engine keeps them).
    for (std::size_t line = 0; line < chart.lines.size(); ++line)
        if (colourOf[line] == kNone)
            give(line, none);
    for (std::size_t line = 0; line < chart.lines.size(); ++line)
        chart.lines[line].colour = colourOf[line];
}

} // namespace

// "Race1.CSV" gives "Race1". Only the file's letters are lowered, because the ending is already
// lower case. A name that is just ".csv" is not longer than the ending, so it is kept whole.
std::string RaceLabel(const std::string& file)
{
    constexpr std::string_view ending = ".csv";
    if (file.size() > ending.size()) {
        const std::string_view tail = std::string_view(file).substr(file.size() - ending.size());
        if (std::equal(tail.begin(), tail.end(), ending.begin(),
                [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; }))
            return file.substr(0, file.size() - ending.size());
    }
    return file;
}

ChartData BuildChartData(const Standings& standings, const SeasonOptions&)
{
    ChartData chart;
    const std::size_t races = standings.races.size();
    chart.races.reserve(races);
    for (const RaceSummary& race : standings.races)
        chart.races.push_back(RaceLabel(race.file));

    chart.lines.reserve(standings.rows.size());
    for (const StandingsRow& row : standings.rows) {
        ChartLine& line = chart.lines.emplace_back();
        line.key = row.key;
        line.name = row.name;
        line.markup = row.markup;
        line.position = row.position;
        line.after.resize(races);
        line.results.resize(races);
        // Only a place above zero counts as classified. The kDisqualified and kNotStarted sentinel
        // places set the two flags.
        for (const RaceResults::Started& started : row.results.StartedRaces()) {
            if (started.race < races)
                line.results[started.race]
                    = ChartResult {started.place > 0 ? std::optional(started.place) : std::nullopt,
                        wholePoints(started.points), started.counted, started.points,
                        started.place == RaceResults::kDisqualified, started.place != RaceResults::kNotStarted};
        }
    }

    // Runs after every line exists, because the sort in giveColours breaks ties by chart.lines
    // keys.
    giveColours(chart, standings);

    // The tables after each race are the engine's: the chart reads them.
    if (!standings.history || races == 0)
        return chart;
    const StandingsHistory& history = *standings.history;
    // The keys are views into chart.lines. The vector was reserved and gains no lines after this
    // point, so the views stay valid.
    std::unordered_map<std::string_view, std::size_t> lineOfKey;
    for (std::size_t i = 0; i < chart.lines.size(); ++i)
        lineOfKey.emplace(chart.lines[i].key, i);
    constexpr std::size_t kNoLine = SIZE_MAX;
    // Maps each history competitor index to its chart line. Competitors of the history that have
    // no line keep kNoLine and are skipped.
    std::vector<std::size_t> lineOf(history.Competitors(), kNoLine);
    for (std::uint32_t c = 0; c < lineOf.size(); ++c) {
        if (const auto it = lineOfKey.find(history.KeyOf(c)); it != lineOfKey.end())
            lineOf[c] = it->second;
    }
    // Bounded by both race counts, so a history shorter or longer than the standings is read only
    // where the two overlap.
    for (std::size_t race = 0; race < races && race < history.Races(); ++race) {
        for (const StandingsHistory::Placing& placing : history.After(race)) {
            if (const std::size_t line = lineOf[placing.competitor]; line != kNoLine)
                chart.lines[line].after[race]
                    = ChartPoint {wholePoints(placing.points), placing.position, placing.points};
        }
    }
    return chart;
}

std::vector<std::string> DefaultChartKeys(const ChartData& chart)
{
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < chart.lines.size() && i < static_cast<std::size_t>(kChartDefaultLines); ++i)
        keys.push_back(chart.lines[i].key);
    return keys;
}

// White against black gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1. The argument
// order does not matter.
double ContrastRatio(TColor a, TColor b)
{
    double lighter = relativeLuminance(a);
    double darker = relativeLuminance(b);
    if (lighter < darker)
        std::swap(lighter, darker);
    return (lighter + 0.05) / (darker + 0.05);
}

const std::vector<TColor>& ChartPalette()
{
    // Chosen by measure: the least CIELAB distance between two of them as
    // the three dichromacies see them (Machado, Oliveira and Fernandes'
    // simulation at full severity), and half of it in normal vision, made as
    // large as a contrast of 3:1 to 9:1 with white allows.
    static const std::vector<TColor> palette {
        rgb(0x44, 0x77, 0xCC), // blue
        rgb(0xFF, 0x00, 0x88), // pink
        rgb(0x00, 0xAA, 0x33), // green
        rgb(0xBB, 0x66, 0x11), // orange-brown
        rgb(0x77, 0x33, 0xFF), // violet
        rgb(0x55, 0x55, 0x22), // olive
        rgb(0xDD, 0x66, 0xBB), // orchid
        rgb(0x44, 0x44, 0xBB), // indigo
        rgb(0x99, 0x11, 0x55), // wine
        rgb(0x55, 0x99, 0x55), // sage
        rgb(0xFF, 0x11, 0xFF), // magenta
        rgb(0x77, 0x44, 0x88), // plum
    };
    return palette;
}

// 0.18 is the luminance where the contrast with white equals the contrast with black.
TColor ChartColorOn(TColor color, TColor background)
{
    // Towards white on a dark background, towards black on a light one, in
    // small steps, until it stands out enough.
    const TColor towards = relativeLuminance(background) < 0.18 ? 0xFFFFFF : 0x000000;
    TColor shown = color;
    // Each step mixes step/20 of the target into the original colour, not into the previous
    // result. At step 20 the colour is pure white or black.
    for (int step = 1; step <= 20 && ContrastRatio(shown, background) < 3.0; ++step) {
        auto mix = [&](int shift) {
            // On a dark background, a channel of 0x44 at step 1 becomes 0x44 + 0xBB * 1 / 20 =
            // 0x4D.
            const int from = (color >> shift) & 0xFF, to = (towards >> shift) & 0xFF;
            return (from + (to - from) * step / 20) << shift;
        };
        shown = mix(0) | mix(8) | mix(16);
    }
    return shown;
}

std::vector<LineStyle> LineStyles(const ChartData& chart, const std::vector<std::size_t>& drawn, TColor background)
{
    const std::vector<TColor>& palette = ChartPalette();
    const std::size_t colours = palette.size();
    std::vector<std::size_t> colourOf(chart.lines.size());
    for (std::size_t i = 0; i < chart.lines.size(); ++i)
        colourOf[i] = chart.lines[i].colour % colours;
    std::vector<int> drawnWith(colours, 0);
    std::vector<int> dashOf(chart.lines.size(), 0);
    for (std::size_t index : drawn) {
        if (index >= chart.lines.size())
            continue;
        std::size_t& colour = colourOf[index];
        // The loop ends as soon as the colour is free: drawnWith drops to 0. If no colour is free
        // after a full turn of the palette, the line keeps its own colour.
        for (std::size_t step = 0; drawnWith[colour] > 0 && step < colours; ++step) {
            const std::size_t next = (chart.lines[index].colour + step + 1) % colours;
            if (drawnWith[next] == 0)
                colour = next;
        }
        // The dash is the count of lines already drawn in that colour, so the first gets 0
        // (solid), the second 1, and so on.
        dashOf[index] = drawnWith[colour]++;
    }
    std::vector<LineStyle> styles(chart.lines.size());
    for (std::size_t i = 0; i < styles.size(); ++i)
        styles[i] = {ChartColorOn(palette[colourOf[i]], background), dashOf[i]};
    return styles;
}

std::vector<TColor> LineColors(const ChartData& chart)
{
    // Draws the first kChartDefaultLines lines, the same ones DefaultChartKeys selects.
    std::vector<std::size_t> drawn;
    for (std::size_t i = 0; i < chart.lines.size() && i < static_cast<std::size_t>(kChartDefaultLines); ++i)
        drawn.push_back(i);
    std::vector<TColor> colors;
    for (const LineStyle& style : LineStyles(chart, drawn, 0xFFFFFF))
        colors.push_back(style.color);
    return colors;
}

std::string ChartSummary(const ChartData& chart, ChartKind kind)
{
    const int races = static_cast<int>(chart.races.size());
    const char* what = kind == ChartKind::Points ? "Points" : "Positions";
    // Returns early because the wording below reads chart.lines[0] and line.after.back().
    if (races == 0 || chart.lines.empty())
        return std::string(what) + ": no races to chart";
    std::string text = std::string(what) + " after " + plural(races, "race", "races") + ": ";
    // The first three of the standings: enough to say who leads and who follows.
    const std::size_t told = std::min<std::size_t>(3, chart.lines.size());
    for (std::size_t i = 0; i < told; ++i) {
        const ChartLine& line = chart.lines[i];
        if (i > 0)
            text += ", ";
        text += ToUtf8(line.name) + " ";
        // A tie is recognised only from equal positions in the neighbouring rows. This relies on
        // the lines being in the standings' order.
        const bool shared = (i > 0 && chart.lines[i - 1].position == line.position)
            || (i + 1 < chart.lines.size() && chart.lines[i + 1].position == line.position);
        if (line.position == 1)
            text += shared ? "shares the lead" : "leads";
        else
            text += shared ? "shares " + ordinal(line.position) + " place" : ordinal(line.position);
        // The total is added only when the competitor has a point after the last race.
        if (kind == ChartKind::Points && line.after.back())
            text += " with " + FormatPoints(line.after.back()->exact);
    }
    return text;
}

std::string ChartPointText(const ChartData& chart, const ChartLine& line, std::size_t race)
{
    // at() throws std::out_of_range when race lies past the labels or the line's results.
    std::string text = ToUtf8(line.name) + "\n" + chart.races.at(race) + ": ";
    const std::optional<ChartResult>& result = line.results.at(race);
    // The checks run in order. No result means no start, and a result that did not start carries
    // only an adjustment. Disqualification is checked before a missing place, because a
    // disqualified result has no place either.
    if (!result)
        text += "did not start";
    else if (!result->started)
        text += "did not start, " + PointsWithUnit(result->exact) + " adjusted";
    else if (result->disqualified)
        text += "disqualified, " + PointsWithUnit(result->exact);
    else if (!result->place)
        text += "not classified, " + PointsWithUnit(result->exact);
    else
        text += "place " + std::to_string(*result->place) + ", " + PointsWithUnit(result->exact)
            + (result->counted ? "" : " (not counted)");
    if (const std::optional<ChartPoint>& point = line.after.at(race))
        text += "\nTotal " + FormatPoints(point->exact) + ", position " + std::to_string(point->position);
    return text;
}
