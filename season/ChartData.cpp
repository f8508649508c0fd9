#include "season/ChartData.h"

#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"
#include "results/ResultsDisplay.h"
#include "season/StandingsHistory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

namespace {

constexpr TColor rgb(int red, int green, int blue)
{
    return red + 256 * green + 65536 * blue;
}

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(TColor color)
{
    return 0.2126 * channel(color & 0xFF) + 0.7152 * channel((color >> 8) & 0xFF)
        + 0.0722 * channel((color >> 16) & 0xFF);
}

std::string ordinal(int position)
{
    static const char* const words[]
        = {"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth", "tenth"};
    if (position >= 1 && position <= 10)
        return words[position - 1];
    return "number " + std::to_string(position);
}

std::string plural(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The axis draws whole points.
int wholePoints(Points points)
{
    return static_cast<int>(std::clamp<double>(std::round(PointsAsDouble(points)), INT_MIN, INT_MAX));
}

} // namespace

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
        for (const RaceResults::Started& started : row.results.StartedRaces()) {
            if (started.race < races)
                line.results[started.race]
                    = ChartResult {started.place > 0 ? std::optional(started.place) : std::nullopt,
                        wholePoints(started.points), started.counted, started.points,
                        started.place == RaceResults::kDisqualified, started.place != RaceResults::kNotStarted};
        }
    }

    // The tables after each race are the engine's: the chart reads them.
    if (!standings.history || races == 0)
        return chart;
    const StandingsHistory& history = *standings.history;
    std::unordered_map<std::string_view, std::size_t> lineOfKey;
    for (std::size_t i = 0; i < chart.lines.size(); ++i)
        lineOfKey.emplace(chart.lines[i].key, i);
    constexpr std::size_t kNoLine = SIZE_MAX;
    std::vector<std::size_t> lineOf(history.Competitors(), kNoLine);
    for (std::uint32_t c = 0; c < lineOf.size(); ++c) {
        if (const auto it = lineOfKey.find(history.KeyOf(c)); it != lineOfKey.end())
            lineOf[c] = it->second;
    }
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
    // Hues told apart easily, each of a middle lightness that stands out
    // against white and against a dark grey alike.
    static const std::vector<TColor> palette {
        rgb(0x1E, 0x88, 0xE5), // blue
        rgb(0xD5, 0x5E, 0x00), // vermilion
        rgb(0x43, 0xA0, 0x47), // green
        rgb(0x93, 0x70, 0xDB), // purple
        rgb(0xE0, 0x45, 0x7B), // pink
        rgb(0x16, 0xA0, 0x85), // teal
        rgb(0xB8, 0x86, 0x0B), // gold
        rgb(0x7B, 0x8A, 0x8B), // grey
        rgb(0x6D, 0x8F, 0x00), // olive
        rgb(0xA9, 0x71, 0x42), // brown
    };
    return palette;
}

std::optional<TColor> FirstMarkupColor(std::u32string_view markup)
{
    // Drawn as the view draws names, so every code means what it means there.
    RichEditDocument name;
    WritelnNik(name, markup);
    const std::u32string& text = name.Text();
    for (int i = 0; i < name.Length(); ++i) {
        const char32_t c = text[static_cast<std::size_t>(i)];
        if (c == U' ' || c == U'\t' || c == 0x00A0 || c == 0x3000)
            continue;
        const CharAttributes attributes = name.AttributesAt(i);
        if (!attributes.autoColor)
            return attributes.color;
    }
    return std::nullopt;
}

std::vector<TColor> LineColors(const ChartData& chart, TColor background)
{
    const std::vector<TColor>& palette = ChartPalette();
    std::vector<TColor> colors(chart.lines.size());
    std::vector<std::size_t> needPalette;
    for (std::size_t i = 0; i < chart.lines.size(); ++i) {
        const std::optional<TColor> own = FirstMarkupColor(chart.lines[i].markup);
        if (own && ContrastRatio(*own, background) >= 3.0)
            colors[i] = *own;
        else
            needPalette.push_back(i);
    }
    // Handed out in the order of the keys, not of the standings, so that a
    // line keeps its colour when the order changes with the options or a
    // new race.
    std::sort(needPalette.begin(), needPalette.end(),
        [&chart](std::size_t a, std::size_t b) { return chart.lines[a].key < chart.lines[b].key; });
    for (std::size_t next = 0; next < needPalette.size(); ++next)
        colors[needPalette[next]] = palette[next % palette.size()];
    return colors;
}

std::string ChartSummary(const ChartData& chart, ChartKind kind)
{
    const int races = static_cast<int>(chart.races.size());
    const char* what = kind == ChartKind::Points ? "Points" : "Positions";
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
        const bool shared = (i > 0 && chart.lines[i - 1].position == line.position)
            || (i + 1 < chart.lines.size() && chart.lines[i + 1].position == line.position);
        if (line.position == 1)
            text += shared ? "shares the lead" : "leads";
        else
            text += shared ? "shares " + ordinal(line.position) + " place" : ordinal(line.position);
        if (kind == ChartKind::Points && line.after.back())
            text += " with " + FormatPoints(line.after.back()->exact);
    }
    return text;
}

std::string ChartPointText(const ChartData& chart, const ChartLine& line, std::size_t race)
{
    std::string text = ToUtf8(line.name) + "\n" + chart.races.at(race) + ": ";
    const std::optional<ChartResult>& result = line.results.at(race);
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
