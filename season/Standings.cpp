#include "season/Standings.h"

#include "platform/core/Unicode.h"
#include "results/NameMarkup.h"
#include "season/CompetitorKey.h"

#include <algorithm>
#include <charconv>
#include <climits>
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

// One race a competitor started.
struct Start {
    std::size_t race;
    const SeasonEntry* entry;
    int points;
    bool counted;
};

// One competitor while the table is made.
struct Competitor {
    std::string_view key;
    std::vector<Start> starts; // in race order
    std::vector<std::pair<int, int>> places; // classified position and how often, every race counted or not
    int points = 0, wins = 0, podiums = 0;
    std::optional<int> best;
    int position = 0;
};

// Who took part in which race, worked out once for every cut of the season.
struct Field {
    std::vector<std::string_view> keys; // by competitor number, in order of first start
    std::vector<std::vector<std::pair<std::size_t, const SeasonEntry*>>> starters; // per race: number and record
    std::vector<RaceSummary> summaries;
};

Field fieldOf(const SeasonData& season, MatchBy by, std::size_t raceCount)
{
    Field field;
    std::unordered_map<std::string_view, std::size_t> numbers;
    std::vector<std::size_t> startedIn; // by competitor number: the last race started + 1
    for (std::size_t r = 0; r < raceCount; ++r) {
        const SeasonRace& race = season.races[r];
        RaceSummary summary {race.file, 0, 0};
        auto& starters = field.starters.emplace_back();
        for (const SeasonEntry& entry : race.entries) {
            const std::string_view key = by == MatchBy::Name ? entry.nameKey : entry.fieldKey;
            if (key.empty()) {
                ++summary.skipped;
                continue;
            }
            auto it = numbers.find(key);
            if (it == numbers.end()) {
                it = numbers.emplace(key, field.keys.size()).first;
                field.keys.push_back(key);
                startedIn.push_back(0);
            }
            // Two records of one key in a race are never merged: the first takes part.
            std::size_t& last = startedIn[it->second];
            if (last == r + 1) {
                ++summary.skipped;
                continue;
            }
            last = r + 1;
            starters.emplace_back(it->second, &entry);
        }
        summary.competitors = static_cast<int>(starters.size());
        field.summaries.push_back(std::move(summary));
    }
    return field;
}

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
    const auto it = std::lower_bound(c.places.begin(), c.places.end(), std::pair<int, int>(place, 0));
    return it != c.places.end() && it->first == place ? it->second : 0;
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

// The table of the first `raceCount` races of the field, in order.
std::vector<Competitor> rank(const Field& field, const SeasonOptions& options, std::size_t raceCount)
{
    std::vector<Competitor> competitors(field.keys.size());
    for (std::size_t n = 0; n < competitors.size(); ++n)
        competitors[n].key = field.keys[n];
    for (std::size_t r = 0; r < raceCount; ++r) {
        const int inRace = field.summaries[r].competitors;
        for (const auto& [number, entry] : field.starters[r]) {
            const int points = entry->position ? pointsFor(options.points, *entry->position, inRace) : 0;
            competitors[number].starts.push_back({r, entry, points, true});
        }
    }
    std::erase_if(competitors, [](const Competitor& c) { return c.starts.empty(); });

    std::vector<int> positions;
    for (Competitor& c : competitors) {
        if (options.best > 0 && c.starts.size() > static_cast<std::size_t>(options.best)) {
            // The best scores count; among equal ones the earlier races.
            std::vector<std::size_t> order(c.starts.size());
            std::iota(order.begin(), order.end(), std::size_t {0});
            std::stable_sort(order.begin(), order.end(),
                [&](std::size_t a, std::size_t b) { return c.starts[a].points > c.starts[b].points; });
            for (std::size_t k = static_cast<std::size_t>(options.best); k < order.size(); ++k)
                c.starts[order[k]].counted = false;
        }
        long long total = 0;
        positions.clear();
        for (const Start& start : c.starts) {
            if (start.counted)
                total += start.points;
            if (const std::optional<int>& place = start.entry->position) {
                positions.push_back(*place);
                c.wins += *place == 1;
                c.podiums += *place <= 3;
            }
        }
        c.points = static_cast<int>(std::min<long long>(total, INT_MAX));
        std::sort(positions.begin(), positions.end());
        for (int place : positions) {
            if (c.places.empty() || c.places.back().first != place)
                c.places.emplace_back(place, 0);
            ++c.places.back().second;
        }
        if (!c.places.empty())
            c.best = c.places.front().first;
    }

    std::sort(competitors.begin(), competitors.end(), [](const Competitor& a, const Competitor& b) {
        if (a.points != b.points)
            return a.points > b.points;
        int place = 0;
        if (const int order = countback(a, b, &place); order != 0)
            return order < 0;
        return a.key < b.key;
    });
    for (std::size_t i = 0; i < competitors.size(); ++i) {
        int place = 0;
        const bool level = i > 0 && competitors[i].points == competitors[i - 1].points
            && countback(competitors[i - 1], competitors[i], &place) == 0;
        competitors[i].position = level ? competitors[i - 1].position : static_cast<int>(i) + 1;
    }
    return competitors;
}

std::string tieText(
    const Competitor& ahead, const StandingsRow& aheadRow, const Competitor& behind, const StandingsRow& behindRow)
{
    const std::string a = ToUtf8(aheadRow.name);
    const std::string b = ToUtf8(behindRow.name);
    const std::string both = "both " + pointsText(ahead.points);
    int place = 0;
    if (countback(ahead, behind, &place) == 0)
        return a + " and " + b + " share position " + std::to_string(ahead.position) + " (" + both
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

    Field field = fieldOf(season, options.by, raceCount);
    const std::vector<Competitor> table = rank(field, options, raceCount);
    std::unordered_map<std::string_view, int> before;
    if (raceCount > 1) {
        for (const Competitor& c : rank(field, options, raceCount - 1))
            before.emplace(c.key, c.position);
    }
    standings.races = std::move(field.summaries);

    standings.rows.reserve(table.size());
    for (const Competitor& c : table) {
        StandingsRow& row = standings.rows.emplace_back();
        row.position = c.position;
        if (const auto it = before.find(c.key); it != before.end())
            row.previous = it->second;
        row.key = std::string(c.key);
        row.markup = c.starts.back().entry->name;
        row.name = TidyName(PlainName(row.markup));
        row.points = c.points;
        row.starts = static_cast<int>(c.starts.size());
        row.wins = c.wins;
        row.podiums = c.podiums;
        row.best = c.best;
        row.results.resize(raceCount);
        for (const Start& start : c.starts)
            row.results[start.race] = RaceResult {start.entry->position, start.points, start.counted,
                start.entry->position ? std::u32string() : start.entry->time};
    }
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (table[i].points == table[i - 1].points)
            standings.ties.push_back(tieText(table[i - 1], standings.rows[i - 1], table[i], standings.rows[i]));
    }
    return standings;
}
