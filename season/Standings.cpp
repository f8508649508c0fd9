#include "season/Standings.h"

#include "platform/core/Unicode.h"
#include "results/NameMarkup.h"
#include "season/CompetitorKey.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <map>
#include <numeric>
#include <unordered_map>

namespace {

struct Preset {
    std::string_view name;
    std::vector<int> points;
};

std::vector<int> indycarPoints()
{
    std::vector<int> points {
        50, 40, 35, 32, 30, 28, 26, 24, 22, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5};
    points.insert(points.end(), 8, 5); // 26th to 33rd
    return points;
}

const std::vector<Preset>& presets()
{
    static const std::vector<Preset> table {
        {"f1", {25, 18, 15, 12, 10, 8, 6, 4, 2, 1}},
        {"f1-sprint", {8, 7, 6, 5, 4, 3, 2, 1}},
        {"motogp", {25, 20, 16, 13, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"motogp-sprint", {12, 9, 7, 6, 5, 4, 3, 2, 1}},
        {"indycar", indycarPoints()},
        {"linear", {}},
    };
    return table;
}

constexpr std::size_t kMostCustomPoints = 100;
// Far beyond any series' table; totals saturate rather than wrap all the same.
constexpr int kMostPointsPerPlace = 100000;

bool fail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

// "30,25,21,18": whole numbers, spaces around each allowed.
bool parseList(std::string_view text, std::vector<int>& points, std::string* error)
{
    std::size_t number = 0;
    for (;;) {
        const std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        ++number;
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        if (item.empty())
            return fail(error, "points number " + std::to_string(number) + " is missing");
        if (!std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return fail(error, "'" + std::string(item) + "' is not a whole number of 0 or more");
        int value = 0;
        const auto [end, problem] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (problem != std::errc() || value > kMostPointsPerPlace)
            return fail(error, "'" + std::string(item) + "' is more than " + std::to_string(kMostPointsPerPlace));
        if (points.size() == kMostCustomPoints)
            return fail(error, "more than " + std::to_string(kMostCustomPoints) + " points values");
        points.push_back(value);
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 1);
    }
}

// One competitor while the table is made.
struct Competitor {
    StandingsRow row;
    std::map<int, int> places; // classified position -> how often, every race counted or not
    const SeasonEntry* shown = nullptr; // the record of the last race started
};

// Negative when a is ahead of b on countback, positive when b is, 0 when
// level; `place` receives the first place where they differ.
int countback(const Competitor& a, const Competitor& b, int* place)
{
    auto i = a.places.begin();
    auto j = b.places.begin();
    for (;;) {
        if (i == a.places.end() && j == b.places.end())
            return 0;
        if (j == b.places.end() || (i != a.places.end() && i->first < j->first)) {
            *place = i->first;
            return -1;
        }
        if (i == a.places.end() || j->first < i->first) {
            *place = j->first;
            return 1;
        }
        if (i->second != j->second) {
            *place = i->first;
            return i->second > j->second ? -1 : 1;
        }
        ++i;
        ++j;
    }
}

int placeCount(const Competitor& c, int place)
{
    const auto it = c.places.find(place);
    return it == c.places.end() ? 0 : it->second;
}

std::string ordinal(int n)
{
    const int lastTwo = n % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (n % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return std::to_string(n) + suffix;
}

std::string placesWord(int place)
{
    switch (place) {
    case 1:
        return "wins";
    case 2:
        return "second places";
    case 3:
        return "third places";
    default:
        return ordinal(place) + " places";
    }
}

std::string pointsText(int points)
{
    return std::to_string(points) + (points == 1 ? " point" : " points");
}

int pointsFor(const PointsScheme& scheme, int position, int competitors)
{
    if (scheme.linear)
        return std::max(0, competitors - position + 1);
    return static_cast<std::size_t>(position) <= scheme.points.size() ? scheme.points[position - 1] : 0;
}

// The table of the first `raceCount` races.
std::vector<Competitor> rank(
    const SeasonData& season, const SeasonOptions& options, std::size_t raceCount, std::vector<RaceSummary>* summaries)
{
    std::vector<Competitor> competitors;
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t r = 0; r < raceCount; ++r) {
        const SeasonRace& race = season.races[r];
        RaceSummary summary {race.file, 0, 0};
        // The records that take part: the first of each key.
        std::vector<const SeasonEntry*> starters;
        std::unordered_map<std::string_view, bool> seen;
        for (const SeasonEntry& entry : race.entries) {
            const std::string& key = options.by == MatchBy::Name ? entry.nameKey : entry.fieldKey;
            if (key.empty() || !seen.emplace(key, true).second) {
                ++summary.skipped;
                continue;
            }
            starters.push_back(&entry);
        }
        summary.competitors = static_cast<int>(starters.size());
        for (const SeasonEntry* entry : starters) {
            const std::string& key = options.by == MatchBy::Name ? entry->nameKey : entry->fieldKey;
            auto [it, added] = index.emplace(key, competitors.size());
            if (added) {
                competitors.emplace_back();
                competitors.back().row.key = key;
                competitors.back().row.results.resize(raceCount);
            }
            Competitor& c = competitors[it->second];
            RaceResult result;
            result.place = entry->position;
            result.time = entry->time;
            if (entry->position) {
                result.points = pointsFor(options.points, *entry->position, summary.competitors);
                ++c.places[*entry->position];
            }
            c.row.results[r] = std::move(result);
            c.shown = entry;
        }
        if (summaries)
            summaries->push_back(std::move(summary));
    }

    for (Competitor& c : competitors) {
        StandingsRow& row = c.row;
        std::vector<std::size_t> started;
        for (std::size_t r = 0; r < raceCount; ++r) {
            if (row.results[r])
                started.push_back(r);
        }
        row.starts = static_cast<int>(started.size());
        if (options.best > 0 && started.size() > static_cast<std::size_t>(options.best)) {
            // The best scores count; among equal ones the earlier races.
            std::stable_sort(started.begin(), started.end(),
                [&](std::size_t a, std::size_t b) { return row.results[a]->points > row.results[b]->points; });
            for (std::size_t k = static_cast<std::size_t>(options.best); k < started.size(); ++k)
                row.results[started[k]]->counted = false;
        }
        long long total = 0;
        for (const std::optional<RaceResult>& result : row.results) {
            if (!result)
                continue;
            if (result->counted)
                total += result->points;
            if (result->place) {
                row.wins += *result->place == 1;
                row.podiums += *result->place <= 3;
                row.best = std::min(row.best.value_or(*result->place), *result->place);
            }
        }
        row.points = static_cast<int>(std::min<long long>(total, INT_MAX));
    }

    std::sort(competitors.begin(), competitors.end(), [](const Competitor& a, const Competitor& b) {
        if (a.row.points != b.row.points)
            return a.row.points > b.row.points;
        int place = 0;
        if (const int order = countback(a, b, &place); order != 0)
            return order < 0;
        return a.row.key < b.row.key;
    });
    for (std::size_t i = 0; i < competitors.size(); ++i) {
        int place = 0;
        const bool level = i > 0 && competitors[i].row.points == competitors[i - 1].row.points
            && countback(competitors[i - 1], competitors[i], &place) == 0;
        competitors[i].row.position = level ? competitors[i - 1].row.position : static_cast<int>(i) + 1;
    }
    return competitors;
}

std::string tieText(const Competitor& ahead, const Competitor& behind)
{
    const std::string a = ToUtf8(ahead.row.name);
    const std::string b = ToUtf8(behind.row.name);
    const std::string both = "both " + pointsText(ahead.row.points);
    int place = 0;
    if (countback(ahead, behind, &place) == 0)
        return a + " and " + b + " share position " + std::to_string(ahead.row.position) + " (" + both
            + ", level on every place)";
    return a + " ahead of " + b + " on " + placesWord(place) + ", " + std::to_string(placeCount(ahead, place)) + " to "
        + std::to_string(placeCount(behind, place)) + " (" + both + ")";
}

} // namespace

std::optional<PointsScheme> ParsePointsScheme(std::string_view text, std::string* error)
{
    for (const Preset& preset : presets()) {
        if (text == preset.name)
            return PointsScheme {std::string(preset.name), preset.points, preset.name == "linear"};
    }
    if (text.empty()) {
        fail(error, "no points scheme given");
        return std::nullopt;
    }
    // Anything but a list's characters is taken for a name.
    if (!std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == ',' || c == ' ' || c == '-' || c == '+' || c == '.';
        })) {
        std::string names;
        for (const std::string& name : PresetSchemeNames())
            names += (names.empty() ? "" : ", ") + name;
        fail(error, "unknown points scheme '" + std::string(text) + "': use " + names + " or a list such as 25,18,15");
        return std::nullopt;
    }
    PointsScheme scheme {std::string(text), {}, false};
    if (!parseList(text, scheme.points, error))
        return std::nullopt;
    return scheme;
}

std::vector<std::string> PresetSchemeNames()
{
    std::vector<std::string> names;
    for (const Preset& preset : presets())
        names.emplace_back(preset.name);
    return names;
}

Standings ComputeStandings(const SeasonData& season, const SeasonOptions& options)
{
    Standings standings;
    standings.folder = season.folder;
    standings.racesInSeason = static_cast<int>(season.races.size());
    standings.leftOut = season.leftOut;
    const std::size_t raceCount = options.after > 0
        ? std::min(season.races.size(), static_cast<std::size_t>(options.after))
        : season.races.size();

    std::vector<Competitor> table = rank(season, options, raceCount, &standings.races);
    std::unordered_map<std::string, int> before;
    if (raceCount > 1) {
        for (const Competitor& c : rank(season, options, raceCount - 1, nullptr))
            before.emplace(c.row.key, c.row.position);
    }
    for (Competitor& c : table) {
        StandingsRow& row = c.row;
        const auto it = before.find(row.key);
        if (it != before.end())
            row.previous = it->second;
        row.markup = c.shown->name;
        row.name = TidyName(PlainName(row.markup));
    }
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (table[i].row.points == table[i - 1].row.points)
            standings.ties.push_back(tieText(table[i - 1], table[i]));
    }
    for (Competitor& c : table)
        standings.rows.push_back(std::move(c.row));
    return standings;
}
