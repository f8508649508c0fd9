/*
 * Parses points schemes, formats point values and turns a competitor's stored per-race entries
 * into RaceResult values. A scheme is either a named preset or a comma-separated list of whole
 * numbers. Lists are bounded in length and in size of each value, and problems are reported
 * through an optional error string. RaceResults keeps its started entries and adjustments sorted
 * by race, and both operator[] and its iterator depend on that order. ComputeStandings builds the
 * whole standings history and returns the point after options.after.
 */
#include "season/Standings.h"

#include "results/RaceTime.h"
#include "season/StandingsHistory.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace {

struct Preset {
    std::string_view name;
    std::vector<int> points;
};

std::vector<int> indycarPoints()
{
    std::vector<int> points {
        50, 40, 35, 32, 30, 28, 26, 24, 22, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5};
    // The list then holds 33 values, the last nine of them equal.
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
    // Built once, on first use, and shared by every later call.
    return table;
}

constexpr std::size_t kMostCustomPoints = 100;
// Far beyond any series' table; totals saturate rather than wrap all the same.
constexpr int kMostPointsPerPlace = 100000;

bool fail(std::string* error, std::string message)
{
    // `error` may be null. The message is then dropped, and only false reports the failure.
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
        // Items are counted from 1 for the messages: "30,,25" fails with "points number 2 is
        // missing", and so does "30," with its trailing comma.
        ++number;
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        if (item.empty())
            return fail(error, "points number " + std::to_string(number) + " is missing");
        // Only ASCII digits pass, so "-5", "+5" and "2.5" fail here, even though ParsePointsScheme
        // lets their characters through.
        if (!std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return fail(error, "'" + std::string(item) + "' is not a whole number of 0 or more");
        int value = 0;
        const auto [end, problem] = std::from_chars(item.data(), item.data() + item.size(), value);
        // from_chars reports a value too large for an int as an error, and that is given the same
        // too-large message.
        if (problem != std::errc() || value > kMostPointsPerPlace)
            return fail(error, "'" + std::string(item) + "' is more than " + std::to_string(kMostPointsPerPlace));
        // The count is checked before the push, so a 101st value fails and exactly 100 values are
        // accepted.
        if (points.size() == kMostCustomPoints)
            return fail(error, "more than " + std::to_string(kMostCustomPoints) + " points values");
        points.push_back(value);
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 1);
    }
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
            // These characters route the text to list parsing, so that "25,-3" gets a message
            // about the bad number and not "unknown points scheme".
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

std::string FormatPoints(Points points)
{
    // Integer division truncates toward zero, so `part` takes the sign of `points`. When `whole`
    // is not zero, to_string writes the sign itself.
    const Points whole = points / kPointsScale;
    const Points part = points % kPointsScale;
    // -0.5 has no whole part to carry its sign.
    std::string text = (points < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
    if (part == 0)
        return text;
    const Points hundredths = part < 0 ? -part : part;
    text += '.';
    // The fraction is written as at most two digits, with a trailing zero dropped: 50 hundredths
    // gives ".5" and 5 gives ".05".
    text += static_cast<char>('0' + hundredths / 10);
    if (hundredths % 10 != 0)
        text += static_cast<char>('0' + hundredths % 10);
    return text;
}

std::string PointsWithUnit(Points points)
{
    // Only exactly one point is singular, so minus one point reads "points".
    return FormatPoints(points) + (points == kPointsScale ? " point" : " points");
}

double PointsAsDouble(Points points)
{
    return static_cast<double>(points) / kPointsScale;
}

std::vector<std::string> PresetSchemeNames()
{
    std::vector<std::string> names;
    for (const Preset& preset : presets())
        names.emplace_back(preset.name);
    return names;
}

RaceResult RaceResults::Result(const Started& started) const
{
    RaceResult result;
    // Places of 0 or less are markers (disqualified, not started) and give no place.
    if (started.place > 0)
        result.place = started.place;
    result.disqualified = started.place == kDisqualified;
    result.started = started.place != kNotStarted;
    result.points = started.points;
    if (!m_adjustments.empty()) {
        // m_adjustments must be sorted by race for this binary search. A race with no adjustment
        // leaves `adjustment` at its default.
        const auto it = std::lower_bound(m_adjustments.begin(), m_adjustments.end(), started.race,
            [](const std::pair<std::uint32_t, Points>& a, std::uint32_t race) { return a.first < race; });
        if (it != m_adjustments.end() && it->first == started.race)
            result.adjustment = it->second;
    }
    result.counted = started.counted;
    // Placed and disqualified results get a parsed race time. Others keep only the raw text of
    // their time field, when there is one and texts are attached.
    if (started.place > 0 || started.place == kDisqualified)
        result.raceTime = KeptRaceTime(started.time);
    else if (started.time != kNoText && m_texts)
        result.time = m_texts->TextAt(started.time);
    return result;
}

std::optional<std::string> RaceTimeOf(const RaceResult& result)
{
    if (!result.raceTime)
        return std::nullopt;
    return RaceTimeText(*result.raceTime);
}

std::optional<std::string> GapToWinner(const RaceResult& result, const RaceSummary& race)
{
    // There is no gap for the winner, for an unplaced result, or when either time is missing.
    if (!result.place || *result.place == 1 || !result.raceTime || !race.winnerTime)
        return std::nullopt;
    return FormatGap(*result.raceTime, *race.winnerTime);
}

std::optional<RaceResult> RaceResults::operator[](std::size_t race) const
{
    const auto it = std::lower_bound(
        m_started.begin(), m_started.end(), race, [](const Started& s, std::size_t r) { return s.race < r; });
    // A race past the season, or one with no started entry for this competitor, gives nothing.
    if (race >= m_races || it == m_started.end() || it->race != race)
        return std::nullopt;
    return Result(*it);
}

std::optional<RaceResult> RaceResults::const_iterator::operator*() const
{
    // The iterator visits every race index in turn. m_next moves only past a matching entry, so
    // m_started must be in rising race order, and races without an entry yield nullopt.
    if (m_next < m_results->m_started.size() && m_results->m_started[m_next].race == m_race)
        return m_results->Result(m_results->m_started[m_next]);
    return std::nullopt;
}

RaceResults::const_iterator& RaceResults::const_iterator::operator++()
{
    if (m_next < m_results->m_started.size() && m_results->m_started[m_next].race == m_race)
        ++m_next;
    ++m_race;
    return *this;
}

Standings ComputeStandings(const SeasonData& season, const SeasonOptions& options)
{
    // The full history is computed even for a single point in time.
    return StandingsHistory::Compute(season, options)->StandingsAfter(options.after);
}
