#include "season/StandingsHistory.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Unicode.h"
#include "results/NameMarkup.h"
#include "season/CompetitorKey.h"

#include <algorithm>
#include <climits>

namespace {

// Classified places and how often each, best first: what countback reads.
using Places = std::vector<std::pair<int, int>>;

void addPlace(Places& places, int place)
{
    const auto it = std::lower_bound(places.begin(), places.end(), std::pair<int, int>(place, 0));
    if (it != places.end() && it->first == place)
        ++it->second;
    else
        places.insert(it, {place, 1});
}

// Negative when a is ahead on countback (more wins, then more second places,
// and so on), positive when b is, 0 when level; `place` receives the first
// place where they differ.
int countback(const Places& a, const Places& b, int* place)
{
    auto i = a.begin();
    auto j = b.begin();
    for (;;) {
        if (i == a.end() && j == b.end())
            return 0;
        if (j == b.end() || (i != a.end() && i->first < j->first)) {
            *place = i->first;
            return -1;
        }
        if (i == a.end() || j->first < i->first) {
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

int placeCount(const Places& places, int place)
{
    const auto it = std::lower_bound(places.begin(), places.end(), std::pair<int, int>(place, 0));
    return it != places.end() && it->first == place ? it->second : 0;
}

int saturated(long long total)
{
    return static_cast<int>(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

// One competitor while the pass goes on.
struct Tally {
    long long total = 0;
    std::vector<std::uint32_t> counted; // with best N: the starts counting now, the first to drop on top
    Places places;
    int Points() const { return saturated(total); }
};

using Start = StandingsHistory::Start;

// Whether start a is kept before start b when only the best count: the
// higher score, and among equal ones the earlier race.
bool keptBefore(const Start& a, const Start& b)
{
    return a.points != b.points ? a.points > b.points : a.race < b.race;
}

// The drop rule: start `s` joins the competitor's results; with best N, the
// N best so far count and a result that drops out never comes back.
void count(Tally& tally, std::vector<Start>& starts, std::uint32_t s, int best)
{
    Start& start = starts[s];
    if (best <= 0) {
        tally.total += start.points;
        return;
    }
    const auto heapOrder = [&starts](std::uint32_t a, std::uint32_t b) { return keptBefore(starts[a], starts[b]); };
    if (tally.counted.size() < static_cast<std::size_t>(best)) {
        tally.counted.push_back(s);
        std::push_heap(tally.counted.begin(), tally.counted.end(), heapOrder);
        tally.total += start.points;
        return;
    }
    const std::uint32_t worst = tally.counted.front();
    if (!keptBefore(start, starts[worst])) {
        start.droppedAt = start.race;
        return;
    }
    std::pop_heap(tally.counted.begin(), tally.counted.end(), heapOrder);
    starts[worst].droppedAt = start.race;
    tally.total -= starts[worst].points;
    tally.counted.back() = s;
    std::push_heap(tally.counted.begin(), tally.counted.end(), heapOrder);
    tally.total += start.points;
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

std::string withThousands(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

constexpr std::size_t kCancelPollCompetitors = 1 << 14;

bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace

int StandingsHistory::pointsOf(std::size_t, int place, int inRace) const
{
    if (place <= 0)
        return 0;
    const PointsScheme& scheme = m_rules.points;
    if (scheme.linear)
        return std::max(0, inRace - place + 1);
    return static_cast<std::size_t>(place) <= scheme.points.size() ? scheme.points[place - 1] : 0;
}

std::shared_ptr<const StandingsHistory> StandingsHistory::Compute(
    const SeasonData& season, const SeasonOptions& rules, const std::atomic<bool>* cancel)
{
    std::shared_ptr<StandingsHistory> history(new StandingsHistory);
    StandingsHistory& h = *history;
    h.m_rules = rules;
    h.m_folder = season.folder;
    h.m_leftOut = season.leftOut;
    h.m_texts = season.texts;
    const auto keyOf = [by = rules.by](const SeasonRecord& r) { return by == MatchBy::Name ? r.nameKey : r.fieldKey; };

    // Who is who: competitor numbers by key, in order of first start, and
    // how many races each starts from which race on, so that the starts and
    // the tables after each race are laid out once, where they stay.
    std::vector<std::uint32_t> competitorOf(season.texts->KeyCount(), kNoText);
    std::vector<std::uint32_t> startedIn; // by competitor: the last race started + 1
    std::vector<std::size_t> startCount;
    std::uint64_t cells = 0;
    for (std::size_t r = 0; r < season.races.size(); ++r) {
        for (const SeasonRecord& record : season.races[r].records) {
            const std::uint32_t key = keyOf(record);
            if (key == kNoText)
                continue;
            if (competitorOf[key] == kNoText) {
                competitorOf[key] = static_cast<std::uint32_t>(h.m_keys.size());
                h.m_keys.push_back(key);
                startedIn.push_back(0);
                startCount.push_back(0);
                cells += season.races.size() - r;
            }
            const std::uint32_t c = competitorOf[key];
            if (startedIn[c] != r + 1) {
                startedIn[c] = static_cast<std::uint32_t>(r + 1);
                ++startCount[c];
            }
        }
    }
    const std::size_t competitors = h.m_keys.size();
    const std::uint64_t table = static_cast<std::uint64_t>(competitors) * season.races.size();
    if (table > kSeasonMostCells)
        throw EOutOfResources("The season is too large to rank: " + withThousands(competitors) + " competitors in "
            + withThousands(season.races.size()) + " races make a table of " + withThousands(table)
            + " cells, more than the " + withThousands(kSeasonMostCells) + " a season may have");
    h.m_startsBegin.assign(competitors + 1, 0);
    for (std::size_t c = 0; c < competitors; ++c)
        h.m_startsBegin[c + 1] = h.m_startsBegin[c] + startCount[c];
    h.m_starts.resize(h.m_startsBegin.back());
    h.m_cells.reserve(static_cast<std::size_t>(cells));
    h.m_cellsBegin.reserve(season.races.size() + 1);
    h.m_summaries.reserve(season.races.size());
    std::vector<std::size_t> next(h.m_startsBegin.begin(), h.m_startsBegin.end() - 1); // by competitor
    std::vector<std::uint32_t> raceStarts; // the starts of the race being ranked

    std::vector<Tally> tallies(competitors);
    std::fill(startedIn.begin(), startedIn.end(), 0);
    std::vector<std::uint32_t> movers, stayers, order;
    const auto ahead = [&](std::uint32_t a, std::uint32_t b) {
        const int pa = tallies[a].Points();
        const int pb = tallies[b].Points();
        if (pa != pb)
            return pa > pb;
        int place = 0;
        if (const int c = countback(tallies[a].places, tallies[b].places, &place); c != 0)
            return c < 0;
        return season.Key(h.m_keys[a]) < season.Key(h.m_keys[b]);
    };
    const auto level = [&](std::uint32_t a, std::uint32_t b) {
        int place = 0;
        return tallies[a].Points() == tallies[b].Points()
            && countback(tallies[a].places, tallies[b].places, &place) == 0;
    };

    h.m_cellsBegin.push_back(0);
    for (std::size_t r = 0; r < season.races.size(); ++r) {
        if (cancelled(cancel))
            return nullptr;
        const SeasonRace& race = season.races[r];
        RaceSummary summary {race.file, 0, 0};
        movers.clear();
        raceStarts.clear();
        for (const SeasonRecord& record : race.records) {
            const std::uint32_t key = keyOf(record);
            if (key == kNoText) {
                ++summary.skipped;
                continue;
            }
            const std::uint32_t c = competitorOf[key];
            // Two records of one key in a race are never merged: the first takes part.
            if (startedIn[c] == r + 1) {
                ++summary.skipped;
                continue;
            }
            startedIn[c] = static_cast<std::uint32_t>(r + 1);
            movers.push_back(c);
            const auto s = static_cast<std::uint32_t>(next[c]++);
            raceStarts.push_back(s);
            Start& start = h.m_starts[s];
            start.competitor = c;
            start.race = static_cast<std::uint32_t>(r);
            start.place = record.place;
            start.name = record.name;
            start.field = record.field;
            start.time = record.time;
        }
        summary.competitors = static_cast<int>(movers.size());
        for (const std::uint32_t s : raceStarts) {
            Start& start = h.m_starts[s];
            start.points = h.pointsOf(r, start.place, summary.competitors);
            Tally& tally = tallies[start.competitor];
            count(tally, h.m_starts, s, rules.best);
            if (start.place > 0)
                addPlace(tally.places, start.place);
        }
        h.m_summaries.push_back(std::move(summary));

        // Those who did not start keep their order among themselves: the
        // new table merges them with the starters, ranked afresh.
        stayers.clear();
        for (std::size_t i = h.m_cellsBegin[r > 0 ? r - 1 : 0]; r > 0 && i < h.m_cellsBegin[r]; ++i) {
            const std::uint32_t c = h.m_cells[i].competitor;
            if (startedIn[c] != r + 1)
                stayers.push_back(c);
        }
        std::sort(movers.begin(), movers.end(), ahead);
        order.resize(stayers.size() + movers.size());
        std::merge(stayers.begin(), stayers.end(), movers.begin(), movers.end(), order.begin(), ahead);
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i % kCancelPollCompetitors == kCancelPollCompetitors - 1 && cancelled(cancel))
                return nullptr;
            const std::uint32_t c = order[i];
            const std::int32_t position
                = i > 0 && level(order[i - 1], c) ? h.m_cells.back().position : static_cast<std::int32_t>(i + 1);
            h.m_cells.push_back({c, position, tallies[c].Points()});
        }
        h.m_cellsBegin.push_back(h.m_cells.size());
    }

    return history;
}

std::span<const StandingsHistory::Placing> StandingsHistory::After(std::size_t race) const
{
    return std::span<const Placing>(m_cells).subspan(m_cellsBegin[race], m_cellsBegin[race + 1] - m_cellsBegin[race]);
}

const std::string& StandingsHistory::KeyOf(std::uint32_t competitor) const
{
    return m_texts->KeyAt(m_keys[competitor]);
}

std::span<const StandingsHistory::Start> StandingsHistory::startsOf(std::uint32_t competitor, std::size_t end) const
{
    const auto first = m_starts.begin() + static_cast<std::ptrdiff_t>(m_startsBegin[competitor]);
    const auto last = m_starts.begin() + static_cast<std::ptrdiff_t>(m_startsBegin[competitor + 1]);
    const auto cut = std::lower_bound(first, last, end, [](const Start& s, std::size_t race) { return s.race < race; });
    return {first, cut};
}

std::string StandingsHistory::tieText(
    const StandingsRow& ahead, std::uint32_t a, const StandingsRow& behind, std::uint32_t b, std::size_t races) const
{
    Places placesA, placesB;
    for (const Start& s : startsOf(a, races))
        if (s.place > 0)
            addPlace(placesA, s.place);
    for (const Start& s : startsOf(b, races))
        if (s.place > 0)
            addPlace(placesB, s.place);
    const std::string nameA = ToUtf8(ahead.name);
    const std::string nameB = ToUtf8(behind.name);
    const std::string both = "both " + pointsText(ahead.points);
    int place = 0;
    if (countback(placesA, placesB, &place) == 0)
        return nameA + " and " + nameB + " share position " + std::to_string(ahead.position) + " (" + both
            + ", level on every place)";
    return nameA + " ahead of " + nameB + " on " + placesWord(place) + ", " + std::to_string(placeCount(placesA, place))
        + " to " + std::to_string(placeCount(placesB, place)) + " (" + both + ")";
}

bool StandingsHistory::Ranks(const SeasonOptions& options) const
{
    return options.points.name == m_rules.points.name && options.points.points == m_rules.points.points
        && options.points.linear == m_rules.points.linear && options.best == m_rules.best && options.by == m_rules.by;
}

Standings StandingsHistory::StandingsAfter(int races) const
{
    const std::size_t count = races > 0 ? std::min(Races(), static_cast<std::size_t>(races)) : Races();
    Standings standings;
    standings.folder = m_folder;
    standings.racesInSeason = static_cast<int>(Races());
    standings.leftOut = m_leftOut;
    standings.races.assign(m_summaries.begin(), m_summaries.begin() + static_cast<std::ptrdiff_t>(count));
    standings.history = shared_from_this();
    if (count == 0)
        return standings;

    std::vector<std::int32_t> previous;
    if (count > 1) {
        previous.assign(Competitors(), 0);
        for (const Placing& p : After(count - 2))
            previous[p.competitor] = p.position;
    }
    const std::span<const Placing> table = After(count - 1);
    standings.rows.reserve(table.size());
    for (const Placing& placing : table) {
        StandingsRow& row = standings.rows.emplace_back();
        row.position = placing.position;
        if (!previous.empty() && previous[placing.competitor] > 0)
            row.previous = previous[placing.competitor];
        row.key = KeyOf(placing.competitor);
        row.points = placing.points;
        row.results = RaceResults(count, m_texts);
        const std::span<const Start> started = startsOf(placing.competitor, count);
        for (const Start& s : started) {
            ++row.starts;
            if (s.place > 0) {
                row.wins += s.place == 1;
                row.podiums += s.place <= 3;
                row.best = std::min(row.best.value_or(s.place), s.place);
            }
            row.results.Add({s.race, s.place, s.points, s.droppedAt == kNoText || s.droppedAt >= count, s.time});
        }
        row.markup = m_texts->TextAt(started.back().name);
        row.field = m_texts->TextAt(started.back().field);
        row.name = TidyName(PlainName(row.markup));
    }
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (table[i].points == table[i - 1].points)
            standings.ties.push_back(
                tieText(standings.rows[i - 1], table[i - 1].competitor, standings.rows[i], table[i].competitor, count));
    }
    return standings;
}
