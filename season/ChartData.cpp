#include "season/ChartData.h"

#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"
#include "results/ResultsDisplay.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <queue>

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

// One competitor's standing while the races are added one by one.
struct Running {
    bool started = false;
    long long total = 0;
    // With best N: the N best scores so far, the smallest on top.
    std::priority_queue<int, std::vector<int>, std::greater<int>> best;
    std::map<int, int> places; // classified position -> how often

    void add(int score, int keep)
    {
        if (keep <= 0) {
            total += score;
        } else if (best.size() < static_cast<std::size_t>(keep)) {
            best.push(score);
            total += score;
        } else if (score > best.top()) {
            // Among equal scores the earlier race stays: only a higher one replaces it.
            total += score - best.top();
            best.pop();
            best.push(score);
        }
    }
    int points() const { return static_cast<int>(std::min<long long>(total, INT_MAX)); }
};

// Negative when a is ahead of b on countback (more wins, then more second
// places, and so on), positive when b is, 0 when level.
int countback(const Running& a, const Running& b)
{
    auto i = a.places.begin();
    auto j = b.places.begin();
    for (; i != a.places.end() && j != b.places.end(); ++i, ++j) {
        if (i->first != j->first)
            return i->first < j->first ? -1 : 1;
        if (i->second != j->second)
            return i->second > j->second ? -1 : 1;
    }
    if (i == a.places.end() && j == b.places.end())
        return 0;
    return i != a.places.end() ? -1 : 1;
}

std::string plural(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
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

ChartData BuildChartData(const Standings& standings, const SeasonOptions& options)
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
        line.results.reserve(races);
        for (std::size_t race = 0; race < races; ++race) {
            const std::optional<RaceResult>& result = race < row.results.size() ? row.results[race] : std::nullopt;
            line.results.push_back(
                result ? std::optional(ChartResult {result->place, result->points, result->counted}) : std::nullopt);
        }
    }

    // The table after each race, ranked as the standings rank it, from the
    // points each race gave (which later races do not change). Computing the
    // standings afresh for every race cost seconds on a long season.
    const std::size_t count = chart.lines.size();
    std::vector<Running> running(count);
    std::vector<std::size_t> order;
    order.reserve(count);
    for (std::size_t race = 0; race < races; ++race) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::optional<ChartResult>& result = chart.lines[i].results[race];
            if (!result)
                continue;
            Running& r = running[i];
            if (!r.started) {
                r.started = true;
                order.push_back(i);
            }
            r.add(result->points, options.best);
            if (result->place)
                ++r.places[*result->place];
        }
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (running[a].points() != running[b].points())
                return running[a].points() > running[b].points();
            if (const int c = countback(running[a], running[b]); c != 0)
                return c < 0;
            return chart.lines[a].key < chart.lines[b].key;
        });
        int position = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const Running& r = running[order[k]];
            const bool level
                = k > 0 && running[order[k - 1]].points() == r.points() && countback(running[order[k - 1]], r) == 0;
            if (!level)
                position = static_cast<int>(k) + 1;
            chart.lines[order[k]].after[race] = ChartPoint {r.points(), position};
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
            text += " with " + std::to_string(line.after.back()->points);
    }
    return text;
}

std::string ChartPointText(const ChartData& chart, const ChartLine& line, std::size_t race)
{
    std::string text = ToUtf8(line.name) + "\n" + chart.races.at(race) + ": ";
    const std::optional<ChartResult>& result = line.results.at(race);
    if (!result)
        text += "did not start";
    else if (!result->place)
        text += "not classified, 0 points";
    else
        text += "place " + std::to_string(*result->place) + ", " + plural(result->points, "point", "points")
            + (result->counted ? "" : " (not counted)");
    if (const std::optional<ChartPoint>& point = line.after.at(race))
        text += "\nTotal " + std::to_string(point->points) + ", position " + std::to_string(point->position);
    return text;
}
