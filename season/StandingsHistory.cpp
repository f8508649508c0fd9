/*
 * Ranks a season race by race and keeps the table after every race, so that any earlier point of
 * the season can be shown without ranking it again. makePlan first turns the rules file into a
 * Plan: per-race points schemes and weights, [[drop]] blocks, adjustments summed per competitor
 * and race, entrant names, the rules line and the notes. rank then makes one pass over the races,
 * applying disqualifications, scoring, the drop rule and countback; it appends each table to
 * m_cells (with offsets in m_cellsBegin) and each competitor's starts to m_starts (with offsets in
 * m_startsBegin). StandingsAfter and contention read those arrays back into Standings rows, ties
 * and Max cells. Compute picks the competitors, class or team table; teams ranks the competitors
 * first and feeds their per-race points into a team season.
 */
#include "season/StandingsHistory.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Unicode.h"
#include "results/NameMarkup.h"
#include "results/RenderFormats.h"
#include "season/ChartData.h"
#include "season/CompetitorKey.h"
#include "season/SeasonRules.h"
#include "season/SeasonTables.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>

namespace {

// Classified places and how often each, best first: what countback reads.
using Places = std::vector<std::pair<int, int>>;

// Keeps `places` sorted by place with one pair per place. A pair's count is at least 1, so the
// lower_bound on (place, 0) lands on that place's pair when there is one. Example: {(1,2),(3,1)}
// plus 2 becomes {(1,2),(2,1),(3,1)}.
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
    // Walks both sorted lists in step, best place first, so the first difference decides.
    auto i = a.begin();
    auto j = b.begin();
    for (;;) {
        if (i == a.end() && j == b.end())
            return 0;
        // b has run out, or a holds a better place that b never reached, so a is ahead there.
        // Example: a {(1,1),(4,2)} against b {(1,1),(2,1)}: the wins are level, then b's 2 comes
        // before a's 4, which is the branch below, so b is ahead with `place` 2.
        if (j == b.end() || (i != a.end() && i->first < j->first)) {
            *place = i->first;
            return -1;
        }
        if (i == a.end() || j->first < i->first) {
            *place = j->first;
            return 1;
        }
        // Both reached this place; whoever reached it more often is ahead, and `place` names it
        // for the tie text.
        if (i->second != j->second) {
            *place = i->first;
            return i->second > j->second ? -1 : 1;
        }
        ++i;
        ++j;
    }
}

// How often `place` was reached, or 0; the list must be sorted as addPlace keeps it.
int placeCount(const Places& places, int place)
{
    const auto it = std::lower_bound(places.begin(), places.end(), std::pair<int, int>(place, 0));
    return it != places.end() && it->first == place ? it->second : 0;
}

// One competitor while the pass goes on.
struct Tally {
    // Starts from the season-wide adjustment in rank; count() then adds and takes away race
    // points.
    Points total = 0;
    std::vector<std::uint32_t> counted; // with best N: the starts counting now, the first to drop on top
    // Every classified place so far, sorted, for countback in `ahead` and `level`.
    Places places;
};

using Start = StandingsHistory::Start;

// Whether start a is kept before start b when only the best count: the
// higher score, and among equal ones the earlier race.
bool keptBefore(const Start& a, const Start& b)
{
    // A strict order, so the heap in count() has a single worst start. Example: (10 points, race
    // 3) against (10 points, race 1): race 1 is kept first, so on equal scores the later result is
    // the one that drops.
    return a.points != b.points ? a.points > b.points : a.race < b.race;
}

// The drop rule: start `s` joins the competitor's results in one block of
// races (`counted`: the block's counting starts); with best N, the N best so
// far count and a result that drops out never comes back.
void count(Tally& tally, std::vector<std::uint32_t>& counted, std::vector<Start>& starts, std::uint32_t s, int best)
{
    // `start.points` must already hold the race's points, adjustments included, because the total
    // and the heap both read it.
    Start& start = starts[s];
    // Zero or less means every result counts.
    if (best <= 0) {
        tally.total += start.points;
        return;
    }
    // With keptBefore as the heap's "less", the front is the start no other is worse than: the
    // next to drop.
    const auto heapOrder = [&starts](std::uint32_t a, std::uint32_t b) { return keptBefore(starts[a], starts[b]); };
    // Fewer than `best` counted so far: this one counts outright.
    if (counted.size() < static_cast<std::size_t>(best)) {
        counted.push_back(s);
        std::push_heap(counted.begin(), counted.end(), heapOrder);
        tally.total += start.points;
        return;
    }
    const std::uint32_t worst = counted.front();
    // The new start is no better than the worst counted one (a tie counts as worse, since it is
    // the later race), so it drops at its own race and never enters the total.
    if (!keptBefore(start, starts[worst])) {
        start.droppedAt = start.race;
        return;
    }
    // pop_heap moves the worst to the back, where the new start takes its slot. Example: best 2
    // with 10 and 8 counted (total 18); a 9 comes in, the 8 gets `droppedAt` this race and the
    // total becomes 19.
    std::pop_heap(counted.begin(), counted.end(), heapOrder);
    // `droppedAt` is the race index at which the result stops counting; StandingsAfter shows it as
    // counting only in tables before that race.
    starts[worst].droppedAt = start.race;
    tally.total -= starts[worst].points;
    counted.back() = s;
    std::push_heap(counted.begin(), counted.end(), heapOrder);
    tally.total += start.points;
}

std::string ordinal(int n)
{
    // 11, 12 and 13 (and 111 to 113, and so on) take "th" whatever their last digit. Example: 22
    // gives "22nd", 112 gives "112th".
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

// The word used in tie texts, e.g. "wins" or "4th places".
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

std::string withThousands(std::uint64_t n)
{
    // Adds a comma before every group of three digits counted from the right. Example: 1234567 has
    // 7 digits; commas go before index 1 and index 4, giving "1,234,567".
    const std::string digits = std::to_string(n);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

// While a table is written out, the flag is read only once every this many competitors, besides
// once per race.
constexpr std::size_t kCancelPollCompetitors = 1 << 14;

bool cancelled(const std::atomic<bool>* cancel)
{
    // A null pointer means the caller cannot cancel. The flag is only read, so relaxed ordering is
    // enough.
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace

// The season's rules file resolved against its races and competitors.
struct StandingsHistory::Plan {
    // An adjustment of one competitor in one race, the file's entries summed.
    struct RaceEntry {
        // A competitor number, as in rank's `competitorOf`.
        std::uint32_t competitor = 0;
        // In the same scaled units as race points; added after the race's points are worked out,
        // so a race's weight does not scale it.
        Points points = 0;
        // Set when any of the entries summed into this one disqualifies.
        bool disqualified = false;
        bool started = false; // a record of the race is theirs
    };
    // By race, the folder's and those planned past it:
    std::vector<PointsScheme> schemes; // [0]: none (the season's)
    // Index 0 stands for the season's scheme, which pointsOf and mostOf take from the rules in
    // force.
    std::vector<std::uint32_t> schemeOf; // an index into `schemes`; empty: the season's for every race
    // Weights are fixed-point: kPointsScale means ×1.
    std::vector<Points> weightOf; // empty: 1 for every race
    std::vector<int> blockOf; // the [[drop]] block, -1 in none; empty: no blocks
    // By block index, as in `blockOf`: the number of a block's results that count, with zero or
    // less meaning all.
    std::vector<int> blockBest;
    // After makePlan each race's list is sorted by competitor with one entry each, so rank and
    // StandingsAfter can look a competitor up by binary search.
    std::vector<std::vector<RaceEntry>> raceEntries; // by race of the folder, by competitor
    // By competitor; empty when the file has none:
    std::vector<Points> seasonAdjust;
    // A matched entrant's name, which replaces the record's markup in StandingsAfter; an empty
    // string leaves the markup as it is.
    std::vector<std::u32string> shownName;

    std::string title;
    // The rules in force in words, with parts joined by a middle dot.
    std::string line;
    // In this order: matched adjustments, unmatched [[race]] entries, unmatched [[adjust]]
    // entries, unmatched [[entrant]] entries.
    std::vector<std::string> notes;
    // One per [[adjust]] entry, in file order; the notes loop below relies on the index lining up
    // with `rules.adjustments`.
    std::vector<StandingsAdjustment> adjustments;
    // One per race named by any [[race]] entry, in the order the races are first named.
    std::vector<RaceRuleInForce> raceRules;
};

namespace {

// Known preset names get their display words; anything else lists its values. Example: points {10,
// 6, 4} under another name give "points 10, 6, 4".
std::string presetWords(const PointsScheme& scheme)
{
    static const std::pair<std::string_view, std::string_view> words[] = {{"f1", "F1"}, {"f1-sprint", "F1 sprint"},
        {"motogp", "MotoGP"}, {"motogp-sprint", "MotoGP sprint"}, {"indycar", "IndyCar"}, {"linear", "linear"}};
    for (const auto& [name, shown] : words) {
        if (scheme.name == name)
            return std::string(shown) + " points";
    }
    std::string list;
    for (const int value : scheme.points)
        list += (list.empty() ? "" : ", ") + std::to_string(value);
    return "points " + list;
}

// "1–7", "1–3, 5, 8–9"
std::string racesWords(const std::vector<int>& races)
{
    // Collapses each run of consecutive numbers into one range. Example: {1,2,3,5,8,9}: 1 runs to
    // 3, 5 stands alone, 8 runs to 9.
    std::string text;
    for (std::size_t i = 0; i < races.size();) {
        std::size_t j = i;
        while (j + 1 < races.size() && races[j + 1] == races[j] + 1)
            ++j;
        text += (text.empty() ? "" : ", ") + std::to_string(races[i]);
        if (j > i)
            text += "\u2013" + std::to_string(races[j]);
        i = j + 1;
    }
    return text;
}

std::string blockWords(const DropBlock& block)
{
    // Example: best 3 of races 1 to 7 gives "3 of races 1–7"; a block with no best and one race
    // gives "all of race 4".
    return (block.best > 0 ? std::to_string(block.best) : std::string("all")) + " of race"
        + (block.races.size() == 1 ? " " : "s ") + racesWords(block.races);
}

std::string weightWords(Points weight)
{
    // Weights are fixed-point with kPointsScale as 1, so these compare against ×2 and ×½.
    if (weight == 2 * kPointsScale)
        return "counts double";
    if (weight == kPointsScale / 2)
        return "counts half";
    if (weight == 0)
        return "counts nothing";
    return "counts \u00D7" + FormatPoints(weight);
}

std::string signedPoints(Points points)
{
    // Only positive amounts get an explicit plus, so zero shows without a sign.
    return (points > 0 ? "+" : "") + FormatPoints(points);
}

std::string quoted(const std::string& text)
{
    // Control characters are made visible by Utf8Text before a file's text goes into a note.
    return "\u201C" + Utf8Text(text, Controls::Shown) + "\u201D";
}

} // namespace

std::string DroppedBecause(const SeasonOptions& rules, int race)
{
    // The first block that lists the race decides, and its race list must be sorted for
    // binary_search. A block whose best is zero or less counts all its results, so nothing is
    // said.
    for (const DropBlock& block : rules.drops) {
        if (std::binary_search(block.races.begin(), block.races.end(), race))
            return block.best > 0 ? "not among the best " + blockWords(block) : std::string();
    }
    // Whole-season best N applies only when the file defines no blocks; a race outside all blocks
    // gets no reason.
    if (rules.drops.empty() && rules.best > 0)
        return "not among the best " + std::to_string(rules.best) + " results";
    return {};
}

std::shared_ptr<StandingsHistory::Plan> StandingsHistory::makePlan(const SeasonData& season, const SeasonRules& rules,
    const SeasonOptions& inForce, const std::vector<std::uint32_t>& competitorOf, std::size_t competitors)
{
    auto plan = std::make_shared<Plan>();
    // Races in the folder; rules may also name planned races beyond it, which are labelled by
    // number only.
    const std::size_t inFolder = season.races.size();
    const auto label = [&](std::size_t race) {
        return race < inFolder ? Utf8Text(RaceLabel(season.races[race].file), Controls::Shown)
                               : "race " + std::to_string(race + 1);
    };

    // Races: by number, or by name as keys are folded.
    std::unordered_map<std::string, std::size_t> raceOfName;
    // A number is 1-based and may point past the folder. A name is folded as competitor keys are
    // and looked up in a map built on the first name lookup; where two files fold alike, emplace
    // keeps the earlier race.
    const auto raceOf = [&](const RaceRef& ref) -> std::optional<std::size_t> {
        if (ref.number > 0)
            return static_cast<std::size_t>(ref.number - 1);
        if (raceOfName.empty()) {
            for (std::size_t r = 0; r < inFolder; ++r)
                raceOfName.emplace(CompetitorKey(FromUtf8(RaceLabel(season.races[r].file))), r);
        }
        const auto it = raceOfName.find(CompetitorKey(FromUtf8(ref.name)));
        return it == raceOfName.end() ? std::nullopt : std::optional(it->second);
    };
    // `span` has to cover every race index the per-race arrays below are written at: the folder,
    // the planned races, the last race of each drop block and every matched [[race]] entry.
    std::size_t span = std::max<std::size_t>(inFolder, static_cast<std::size_t>(inForce.planned));
    for (const DropBlock& block : inForce.drops)
        span = std::max(span, static_cast<std::size_t>(block.races.back()));
    std::vector<std::optional<std::size_t>> ruleRace;
    for (const RaceRule& rule : rules.races) {
        ruleRace.push_back(raceOf(rule.race));
        if (ruleRace.back())
            span = std::max(span, *ruleRace.back() + 1);
    }
    plan->title = rules.title;

    // Points and weights by race: each entry sets what it gives, a later one over an earlier.
    std::vector<std::string> raceWords;
    std::vector<std::string> unmatched; // notes after the adjustments
    std::vector<std::size_t> ruled; // the races an entry matched, in order of their first entry
    // The per-race arrays exist only when the file has [[race]] entries; pointsOf and mostOf fall
    // back to the season's scheme and ×1 when they are empty.
    if (!rules.races.empty()) {
        plan->schemes.emplace_back();
        plan->schemeOf.assign(span, 0);
        plan->weightOf.assign(span, kPointsScale);
    }
    for (std::size_t i = 0; i < rules.races.size(); ++i) {
        const RaceRule& rule = rules.races[i];
        // An unmatched entry changes nothing and is noted under the table.
        if (!ruleRace[i]) {
            unmatched.push_back("Not matched: [[race]] " + quoted(rule.race.name));
            continue;
        }
        const std::size_t race = *ruleRace[i];
        if (std::find(ruled.begin(), ruled.end(), race) == ruled.end())
            ruled.push_back(race);
        // A later entry for the same race points schemeOf at its own scheme; the earlier one stays
        // in `schemes` unused.
        if (rule.points) {
            plan->schemeOf[race] = static_cast<std::uint32_t>(plan->schemes.size());
            plan->schemes.push_back(*rule.points);
        }
        if (rule.weight)
            plan->weightOf[race] = *rule.weight;
    }
    // Runs once per race after all entries are applied, so each race is described once, with its
    // final scheme and weight.
    for (const std::size_t race : ruled) {
        const std::uint32_t scheme = plan->schemeOf[race];
        const Points weight = plan->weightOf[race];
        // Recorded even when the race ends up with the season's scheme and ×1.
        plan->raceRules.push_back(
            {static_cast<int>(race + 1), scheme != 0 ? plan->schemes[scheme].name : std::string(), weight});
        std::vector<std::string> words;
        if (scheme != 0)
            words.push_back("scores " + presetWords(plan->schemes[scheme]));
        if (weight != kPointsScale)
            words.push_back(weightWords(weight));
        // A race is described only where it differs from the season. Example: "Race 5 scores F1
        // points and counts double".
        if (!words.empty()) {
            std::string text = label(race) + " ";
            for (std::size_t w = 0; w < words.size(); ++w)
                text += (w ? " and " : "") + words[w];
            raceWords.push_back(text);
        }
    }

    // Drops by block.
    if (!inForce.drops.empty()) {
        // Race numbers in a block are 1-based; -1 marks a race in no block, which counts in full.
        plan->blockOf.assign(span, -1);
        for (std::size_t b = 0; b < inForce.drops.size(); ++b) {
            for (const int race : inForce.drops[b].races)
                plan->blockOf[static_cast<std::size_t>(race - 1)] = static_cast<int>(b);
            plan->blockBest.push_back(inForce.drops[b].best);
        }
    }

    // Competitors by key: the keys are worked out as the records' are.
    const auto keyText = [by = inForce.by](const std::string& who) {
        return by == MatchBy::Name ? NameKey(FromUtf8(who)) : CompetitorKey(FromUtf8(who));
    };
    std::unordered_map<std::string, std::uint32_t> keyNumbers;
    for (const Adjustment& adjustment : rules.adjustments)
        keyNumbers.emplace(keyText(adjustment.who), kNoText);
    for (const Entrant& entrant : rules.entrants)
        keyNumbers.emplace(keyText(entrant.who), kNoText);
    if (!keyNumbers.empty()) {
        // One scan over the season's key table fills in the competitor number for each key the
        // file names.
        for (std::uint32_t k = 0; k < season.texts->KeyCount(); ++k) {
            if (const auto it = keyNumbers.find(season.Key(k)); it != keyNumbers.end())
                it->second = competitorOf[k];
        }
    }
    // Only races in the folder can be scored, so an adjustment for a planned race past it is
    // listed and described but adds nothing yet.
    plan->raceEntries.resize(inFolder);
    std::vector<std::uint32_t> adjustmentKeys, entrantKeys; // competitors, kNoText when matched by none
    for (const Adjustment& adjustment : rules.adjustments) {
        const std::uint32_t key = keyNumbers[keyText(adjustment.who)];
        // Matched only when the name matched someone and, if a race was given, the race matched as
        // well.
        StandingsAdjustment shown {std::nullopt, adjustment.who, adjustment.points, adjustment.disqualified,
            adjustment.reason, key != kNoText};
        std::optional<std::size_t> race;
        if (adjustment.race) {
            race = raceOf(*adjustment.race);
            shown.matched = shown.matched && race;
            if (race)
                shown.race = static_cast<int>(*race + 1);
        }
        plan->adjustments.push_back(shown);
        adjustmentKeys.push_back(key);
        // Unmatched entries are kept for the notes but score nothing.
        if (key == kNoText || (adjustment.race && !race))
            continue;
        if (!race) {
            // Sized on the first season-wide entry, so an empty vector means there are none.
            plan->seasonAdjust.resize(competitors);
            plan->seasonAdjust[key] += adjustment.points;
        } else if (*race < inFolder) {
            plan->raceEntries[*race].push_back({key, adjustment.points, adjustment.disqualified, false});
        }
    }
    // One entry per competitor and race, the file's summed; who started it.
    const auto keyOf
        = [by = inForce.by](const SeasonRecord& r) { return by == MatchBy::Name ? r.nameKey : r.fieldKey; };
    // For each race, entries are sorted by competitor and duplicates merged. Example: -5 and +2
    // for one competitor in one race become a single -3, disqualified if either was.
    for (std::size_t r = 0; r < inFolder; ++r) {
        std::vector<Plan::RaceEntry>& entries = plan->raceEntries[r];
        if (entries.empty())
            continue;
        const auto byCompetitor
            = [](const Plan::RaceEntry& a, const Plan::RaceEntry& b) { return a.competitor < b.competitor; };
        std::sort(entries.begin(), entries.end(), byCompetitor);
        std::size_t kept = 0;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            if (kept > 0 && entries[kept - 1].competitor == entries[e].competitor) {
                entries[kept - 1].points += entries[e].points;
                entries[kept - 1].disqualified = entries[kept - 1].disqualified || entries[e].disqualified;
            } else {
                entries[kept++] = entries[e];
            }
        }
        entries.resize(kept);
        // Marks an entry as started when a record of the race maps to its competitor; rank uses
        // this to decide between changing a real start and creating a result of its own.
        for (const SeasonRecord& record : season.races[r].records) {
            const std::uint32_t key = keyOf(record);
            if (key == kNoText)
                continue;
            Plan::RaceEntry probe;
            // Every key used by a record got a competitor number in rank's first pass, so this
            // indexes a real competitor.
            probe.competitor = competitorOf[key];
            const auto it = std::lower_bound(entries.begin(), entries.end(), probe, byCompetitor);
            if (it != entries.end() && it->competitor == probe.competitor)
                it->started = true;
        }
    }
    // A later entrant entry for the same competitor overrides an earlier name.
    for (const Entrant& entrant : rules.entrants) {
        const std::uint32_t key = keyNumbers[keyText(entrant.who)];
        entrantKeys.push_back(key);
        if (key != kNoText) {
            plan->shownName.resize(competitors);
            plan->shownName[key] = entrant.name;
        }
    }

    // The rules in force, in words.
    std::vector<std::string> parts {presetWords(inForce.points)};
    if (!inForce.drops.empty()) {
        std::string text = "best ";
        for (std::size_t b = 0; b < inForce.drops.size(); ++b) {
            const DropBlock& block = inForce.drops[b];
            text += (b ? " and " : "") + blockWords(block);
        }
        parts.push_back(text);
    } else if (inForce.best > 0) {
        parts.push_back("best " + std::to_string(inForce.best));
    }
    if (inForce.by == MatchBy::Field)
        parts.push_back("matched by field");
    parts.insert(parts.end(), raceWords.begin(), raceWords.end());
    const auto disqualifications = static_cast<std::size_t>(std::count_if(
        rules.adjustments.begin(), rules.adjustments.end(), [](const Adjustment& a) { return a.disqualified; }));
    // An entry that disqualifies counts only as a disqualification, even when it also carries
    // points.
    const std::size_t adjustments = rules.adjustments.size() - disqualifications;
    if (adjustments > 0)
        parts.push_back(std::to_string(adjustments) + (adjustments == 1 ? " adjustment" : " adjustments"));
    if (disqualifications > 0)
        parts.push_back(
            std::to_string(disqualifications) + (disqualifications == 1 ? " disqualification" : " disqualifications"));
    if (inForce.planned > 0)
        parts.push_back(std::to_string(inForce.planned) + " races planned");
    for (std::size_t p = 0; p < parts.size(); ++p)
        plan->line += (p ? " \u00B7 " : "") + parts[p];

    // Under the table: the adjustments with their reasons, then what matched nothing.
    for (std::size_t a = 0; a < plan->adjustments.size(); ++a) {
        const StandingsAdjustment& adjustment = plan->adjustments[a];
        if (!adjustment.matched)
            continue;
        std::string text = Utf8Text(adjustment.who, Controls::Shown) + ": ";
        if (adjustment.disqualified)
            text += "disqualified";
        if (adjustment.points != 0 || !adjustment.disqualified)
            text += (adjustment.disqualified ? ", " : "") + signedPoints(adjustment.points);
        if (adjustment.race)
            text += " in " + label(static_cast<std::size_t>(*adjustment.race - 1));
        if (!adjustment.reason.empty())
            text += " (" + Utf8Text(adjustment.reason, Controls::Shown) + ")";
        plan->notes.push_back(text);
    }
    plan->notes.insert(plan->notes.end(), unmatched.begin(), unmatched.end());
    for (std::size_t a = 0; a < plan->adjustments.size(); ++a) {
        // Index `a` matches between rules.adjustments, plan->adjustments and adjustmentKeys, since
        // all three were filled in one loop over the file's entries.
        const Adjustment& adjustment = rules.adjustments[a];
        if (adjustmentKeys[a] == kNoText)
            plan->notes.push_back(std::string("Not matched: [[adjust]] ") + (adjustment.team.empty() ? "who " : "team ")
                + quoted(adjustment.who));
        else if (adjustment.race && !plan->adjustments[a].race)
            plan->notes.push_back("Not matched: [[adjust]] race " + quoted(adjustment.race->name));
    }
    for (std::size_t e = 0; e < rules.entrants.size(); ++e) {
        if (entrantKeys[e] == kNoText)
            plan->notes.push_back("Not matched: [[entrant]] who " + quoted(rules.entrants[e].who));
        else if (const std::optional<RaceRef>& from = rules.entrants[e].from;
                 from && from->number == 0 && !raceOf(*from))
            plan->notes.push_back("Not matched: [[entrant]] from " + quoted(from->name));
    }
    return plan;
}

Points StandingsHistory::pointsOf(std::size_t race, int place, int inRace) const
{
    // Unclassified, disqualified and not-started places are zero or below and score nothing.
    if (place <= 0)
        return 0;
    const Plan* plan = m_plan.get();
    // `race` must be below `span` when the per-race arrays exist; rank calls this only for races
    // in the folder.
    const PointsScheme& scheme = plan && !plan->schemeOf.empty() && plan->schemeOf[race] != 0
        ? plan->schemes[plan->schemeOf[race]]
        : m_rules.points;
    const Points weight = plan && !plan->weightOf.empty() ? plan->weightOf[race] : kPointsScale;
    // Linear: the winner gets one point per counted starter. Example: 12 in the race, 3rd place
    // gives (12 − 3 + 1) = 10, times the weight.
    if (scheme.linear)
        return std::max(0, inRace - place + 1) * weight;
    // Places past the end of the scheme's list score nothing.
    return static_cast<std::size_t>(place) <= scheme.points.size() ? scheme.points[place - 1] * weight : 0;
}

Points StandingsHistory::mostOf(std::size_t race) const
{
    const Plan* plan = m_plan.get();
    // Unlike pointsOf, this is bounds-checked, because contention asks about planned races past
    // the folder.
    const bool known = plan && race < plan->schemeOf.size();
    const PointsScheme& scheme
        = known && plan->schemeOf[race] != 0 ? plan->schemes[plan->schemeOf[race]] : m_rules.points;
    const Points weight = plan && race < plan->weightOf.size() ? plan->weightOf[race] : kPointsScale;
    // A team table (m_teamCount is set by teams) adds up its counted members' best possible scores
    // instead of taking one top value.
    if (m_teamCount >= 0) {
        // A team's most: the scheme's `count` highest values; in a linear race,
        // the places from the first with everyone of the season starting.
        std::vector<Points> values;
        if (scheme.linear) {
            // A linear team's best case gives its members the top places with every competitor of
            // the season starting. Example: 20 competitors and 3 counted: 20 + 19 + 18 = 57, times
            // the weight.
            const std::size_t scoring = m_teamCount > 0
                ? std::min(m_seasonCompetitors, static_cast<std::size_t>(m_teamCount))
                : m_seasonCompetitors;
            for (std::size_t i = 0; i < scoring; ++i)
                values.push_back(static_cast<Points>(m_seasonCompetitors - i));
        } else {
            values.assign(scheme.points.begin(), scheme.points.end());
            std::sort(values.begin(), values.end(), std::greater<>());
            // A count of zero counts every member, so the whole list is kept.
            if (m_teamCount > 0 && values.size() > static_cast<std::size_t>(m_teamCount))
                values.resize(static_cast<std::size_t>(m_teamCount));
        }
        Points most = 0;
        for (const Points value : values)
            most += value;
        return most * weight;
    }
    // A linear race gives its winner one point per starter: at most everyone of the season.
    const Points top = scheme.linear ? static_cast<Points>(Competitors())
        : scheme.points.empty()      ? 0
                                     : *std::max_element(scheme.points.begin(), scheme.points.end());
    return top * weight;
}

std::shared_ptr<StandingsHistory> StandingsHistory::rank(const SeasonData& season, const SeasonOptions& rules,
    const std::shared_ptr<const SeasonRules>& seasonRules, std::vector<std::vector<TeamResult>>* teamResults,
    const std::atomic<bool>* cancel)
{
    // Built through `new` so that StandingsAfter can later call shared_from_this on it.
    std::shared_ptr<StandingsHistory> history(new StandingsHistory);
    StandingsHistory& h = *history;
    // The rules file's settings are laid over the options, and every scoring step below reads
    // m_rules.
    h.m_rules = seasonRules ? WithRules(rules, *seasonRules) : rules;
    h.m_seasonRules = seasonRules;
    h.m_folder = season.folder;
    h.m_leftOut = season.leftOut;
    h.m_texts = season.texts;
    const auto keyOf
        = [by = h.m_rules.by](const SeasonRecord& r) { return by == MatchBy::Name ? r.nameKey : r.fieldKey; };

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
                // A competitor is in every table from their first race on. Example: 5 races with
                // the first start in race index 1 gives 4 cells.
                cells += season.races.size() - r;
            }
            const std::uint32_t c = competitorOf[key];
            // A second record in the same race is not counted twice, matching the skip in the main
            // loop.
            if (startedIn[c] != r + 1) {
                startedIn[c] = static_cast<std::uint32_t>(r + 1);
                ++startCount[c];
            }
        }
    }
    const std::size_t competitors = h.m_keys.size();
    std::shared_ptr<Plan> plan;
    if (seasonRules) {
        plan = makePlan(season, *seasonRules, h.m_rules, competitorOf, competitors);
        h.m_plan = plan;
        // A race not started that an adjustment scores in is a result of its own.
        for (const std::vector<Plan::RaceEntry>& entries : plan->raceEntries) {
            for (const Plan::RaceEntry& entry : entries)
                startCount[entry.competitor] += !entry.started && entry.points != 0;
        }
    }
    // The full competitors × races product is checked, not the smaller cell count, so the limit
    // does not depend on when competitors first start.
    const std::uint64_t table = static_cast<std::uint64_t>(competitors) * season.races.size();
    if (table > kSeasonMostCells)
        throw EOutOfResources("The season is too large to rank: " + withThousands(competitors) + " competitors in "
            + withThousands(season.races.size()) + " races make a table of " + withThousands(table)
            + " cells, more than the " + withThousands(kSeasonMostCells) + " a season may have");
    // Prefix sums: competitor c's starts take [m_startsBegin[c], m_startsBegin[c + 1]). Races are
    // taken in order, so each slice is sorted by race, which startsOf depends on.
    h.m_startsBegin.assign(competitors + 1, 0);
    for (std::size_t c = 0; c < competitors; ++c)
        h.m_startsBegin[c + 1] = h.m_startsBegin[c] + startCount[c];
    h.m_starts.resize(h.m_startsBegin.back());
    // A team start's shares and places, at the same index as its start.
    if (teamResults)
        h.m_teamStarts.resize(h.m_starts.size());
    h.m_cells.reserve(static_cast<std::size_t>(cells));
    h.m_cellsBegin.reserve(season.races.size() + 1);
    h.m_summaries.reserve(season.races.size());
    // Per competitor, the next free slot in its slice; `next[c] - 1` is the start just written.
    std::vector<std::size_t> next(h.m_startsBegin.begin(), h.m_startsBegin.end() - 1); // by competitor
    std::vector<std::uint32_t> raceStarts; // the starts of the race being ranked

    std::vector<Tally> tallies(competitors);
    // Starting the totals from the season-wide adjustments keeps them outside count(), so no drop
    // can remove them.
    if (plan && !plan->seasonAdjust.empty()) {
        // Always counted, whatever drops.
        for (std::size_t c = 0; c < competitors; ++c)
            tallies[c].total = plan->seasonAdjust[c];
    }
    // With [[drop]] blocks: the counting starts of each competitor in each block.
    const std::size_t blocks = plan ? plan->blockBest.size() : 0;
    // Flattened as competitor × blocks + block.
    std::vector<std::vector<std::uint32_t>> blockCounted(competitors * blocks);
    std::vector<std::int32_t> disqualifiedPlaces;
    // From here on, `startedIn[c] == r + 1` means c already has a start in race r.
    std::fill(startedIn.begin(), startedIn.end(), 0);
    std::vector<std::uint32_t> movers, stayers, order;
    // More points first, then countback, then key text, so no two competitors compare equal and
    // sort and merge give one order.
    const auto ahead = [&](std::uint32_t a, std::uint32_t b) {
        const Points pa = tallies[a].total;
        const Points pb = tallies[b].total;
        if (pa != pb)
            return pa > pb;
        int place = 0;
        if (const int c = countback(tallies[a].places, tallies[b].places, &place); c != 0)
            return c < 0;
        return season.Key(h.m_keys[a]) < season.Key(h.m_keys[b]);
    };
    // Same points and same places throughout: these two share a position.
    const auto level = [&](std::uint32_t a, std::uint32_t b) {
        int place = 0;
        return tallies[a].total == tallies[b].total && countback(tallies[a].places, tallies[b].places, &place) == 0;
    };

    h.m_cellsBegin.push_back(0);
    for (std::size_t r = 0; r < season.races.size(); ++r) {
        if (cancelled(cancel))
            return nullptr;
        const SeasonRace& race = season.races[r];
        RaceSummary summary {race.file, 0, 0, std::nullopt};
        movers.clear();
        raceStarts.clear();
        for (std::size_t i = 0; i < race.records.size(); ++i) {
            const SeasonRecord& record = race.records[i];
            const std::uint32_t key = keyOf(record);
            // A record without a key takes no part, and neither does a second record of a key
            // already seen in this race; both are counted as skipped.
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
            start.race = static_cast<std::uint32_t>(r);
            start.place = record.place;
            start.name = record.name;
            start.field = record.field;
            start.time = record.time;
            if (teamResults)
                h.m_teamStarts[s] = std::move((*teamResults)[r][i]);
        }
        summary.competitors = static_cast<int>(movers.size());
        const std::vector<Plan::RaceEntry>* entries
            = plan && !plan->raceEntries[r].empty() ? &plan->raceEntries[r] : nullptr;
        // Disqualification has to come before scoring so the places that move up are the ones that
        // get points.
        if (entries) {
            // Disqualified: no place, and everyone classified behind moves up one
            // for each (a shared place stays), before anything is scored.
            disqualifiedPlaces.clear();
            for (const Plan::RaceEntry& entry : *entries) {
                // An entry for a competitor who did not start this race has nothing to disqualify.
                if (entry.disqualified && entry.started) {
                    Start& start = h.m_starts[next[entry.competitor] - 1];
                    if (start.place > 0)
                        disqualifiedPlaces.push_back(start.place);
                    else if (start.place == RaceResults::kUnclassified)
                        start.time = kNoText; // a non-finish had no race time; it shows as DSQ now
                    start.place = RaceResults::kDisqualified;
                }
            }
            // For each remaining start, the number of disqualified places strictly ahead of it is
            // what lower_bound returns. Example: disqualified places {2, 5}: 6th becomes 4th and
            // 3rd becomes 2nd, while someone sharing 2nd with the disqualified stays 2nd.
            std::sort(disqualifiedPlaces.begin(), disqualifiedPlaces.end());
            for (const std::uint32_t s : raceStarts) {
                Start& start = h.m_starts[s];
                if (start.place > 0)
                    start.place -= static_cast<std::int32_t>(
                        std::lower_bound(disqualifiedPlaces.begin(), disqualifiedPlaces.end(), start.place)
                        - disqualifiedPlaces.begin());
            }
        }
        // The winner's time, once per race: every gap in it is measured from it.
        for (const std::uint32_t s : raceStarts) {
            // Read after the reclassification, so the time comes from whoever is first now; with a
            // shared first place, the first such record in file order.
            if (h.m_starts[s].place == 1) {
                summary.winnerTime = KeptRaceTime(h.m_starts[s].time);
                break;
            }
        }
        // The drop rule takes each result of the race in turn: start `s` of competitor `c`.
        const auto tally = [&](std::uint32_t s, std::uint32_t c) {
            Start& start = h.m_starts[s];
            Tally& tally = tallies[c];
            // With no blocks, whole-season best N (or all results) applies through the
            // competitor's own heap; a race in a block goes to that block's heap; a race outside
            // every block counts in full.
            if (blocks == 0) {
                count(tally, tally.counted, h.m_starts, s, h.m_rules.best);
            } else if (const int block = r < plan->blockOf.size() ? plan->blockOf[r] : -1; block >= 0) {
                count(tally, blockCounted[c * blocks + static_cast<std::size_t>(block)], h.m_starts, s,
                    plan->blockBest[static_cast<std::size_t>(block)]);
            } else {
                tally.total += start.points;
            }
            // A team start counts the places of all its counted members for countback; a
            // competitor counts only a classified place.
            if (teamResults) {
                for (const int place : h.m_teamStarts[s].places)
                    addPlace(tally.places, place);
            } else if (start.place > 0) {
                addPlace(tally.places, start.place);
            }
        };
        // The race's starts and their competitors, one for one (the movers are sorted below).
        if (!entries) {
            // Until the sort below, movers[i] is the competitor of raceStarts[i].
            for (std::size_t i = 0; i < raceStarts.size(); ++i) {
                const std::uint32_t s = raceStarts[i];
                h.m_starts[s].points
                    = teamResults ? h.m_teamStarts[s].points : h.pointsOf(r, h.m_starts[s].place, summary.competitors);
                tally(s, movers[i]);
            }
        } else {
            // Points are worked out for every start first, so the adjustments below add to the
            // place's points and the drop rule sees the adjusted score.
            for (const std::uint32_t s : raceStarts)
                h.m_starts[s].points
                    = teamResults ? h.m_teamStarts[s].points : h.pointsOf(r, h.m_starts[s].place, summary.competitors);
            // Adjustments tied to the race join its result; one not started gets a result of its own.
            for (const Plan::RaceEntry& entry : *entries) {
                const std::uint32_t c = entry.competitor;
                if (entry.started) {
                    // The competitor started this race, so their latest start is this race's.
                    h.m_starts[next[c] - 1].points += entry.points;
                } else if (entry.points != 0) {
                    // A result with no place, carrying only the adjustment; it makes the
                    // competitor a mover in this race's table.
                    const auto s = static_cast<std::uint32_t>(next[c]++);
                    Start& start = h.m_starts[s];
                    start.race = static_cast<std::uint32_t>(r);
                    start.place = RaceResults::kNotStarted;
                    start.points = entry.points;
                    startedIn[c] = static_cast<std::uint32_t>(r + 1);
                    movers.push_back(c);
                    raceStarts.push_back(s);
                }
            }
            // Scored only after all adjustments, in the pairing built above.
            for (std::size_t i = 0; i < raceStarts.size(); ++i)
                tally(raceStarts[i], movers[i]);
        }
        h.m_summaries.push_back(std::move(summary));

        // Those who did not start keep their order among themselves: the
        // new table merges them with the starters, ranked afresh.
        stayers.clear();
        // The table after race r − 1, minus those who started race r. A non-starter's tally has
        // not changed, so that table's order among them still holds under `ahead`.
        for (std::size_t i = h.m_cellsBegin[r > 0 ? r - 1 : 0]; r > 0 && i < h.m_cellsBegin[r]; ++i) {
            const std::uint32_t c = h.m_cells[i].competitor;
            if (startedIn[c] != r + 1)
                stayers.push_back(c);
        }
        // Only the movers are sorted; merging them into the already ordered stayers gives the new
        // table without sorting everyone.
        std::sort(movers.begin(), movers.end(), ahead);
        order.resize(stayers.size() + movers.size());
        std::merge(stayers.begin(), stayers.end(), movers.begin(), movers.end(), order.begin(), ahead);
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i % kCancelPollCompetitors == kCancelPollCompetitors - 1 && cancelled(cancel))
                return nullptr;
            const std::uint32_t c = order[i];
            // Standard competition ranking: a row level with the one before takes its position,
            // and the next row takes its own index. Example: rows 2 and 3 level give positions 2,
            // 2, then 4.
            const std::int32_t position
                = i > 0 && level(order[i - 1], c) ? h.m_cells.back().position : static_cast<std::int32_t>(i + 1);
            h.m_cells.push_back({c, position, tallies[c].total});
        }
        h.m_cellsBegin.push_back(h.m_cells.size());
    }

    return history;
}

std::span<const StandingsHistory::Placing> StandingsHistory::After(std::size_t race) const
{
    // `race` is a 0-based race index below Races().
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
    // Each competitor's starts are in race order, so the binary search finds the first start at or
    // after `end`. Example: end 3 keeps the starts of races 0 to 2.
    const auto cut = std::lower_bound(first, last, end, [](const Start& s, std::size_t race) { return s.race < race; });
    return {first, cut};
}

namespace {

// Why `ahead` stands before `behind` on the same points, from their places.
std::string tieText(const StandingsRow& ahead, const Places& placesA, const StandingsRow& behind, const Places& placesB)
{
    const std::string nameA = ToUtf8(ahead.name);
    const std::string nameB = ToUtf8(behind.name);
    const std::string both = "both " + PointsWithUnit(ahead.points);
    int place = 0;
    // Example output: "Ann ahead of Bo on wins, 3 to 2 (both …)", or the shared-position text when
    // every place is level.
    if (countback(placesA, placesB, &place) == 0)
        return nameA + " and " + nameB + " share position " + std::to_string(ahead.position) + " (" + both
            + ", level on every place)";
    return nameA + " ahead of " + nameB + " on " + placesWord(place) + ", " + std::to_string(placeCount(placesA, place))
        + " to " + std::to_string(placeCount(placesB, place)) + " (" + both + ")";
}

} // namespace

bool StandingsHistory::Ranks(const SeasonOptions& given) const
{
    // The given options go through WithRules just as rank's did, so they compare like with like.
    const SeasonOptions options = m_seasonRules ? WithRules(given, *m_seasonRules) : given;
    return options.points.name == m_rules.points.name && options.points.points == m_rules.points.points
        && options.points.linear == m_rules.points.linear && options.best == m_rules.best && options.by == m_rules.by
        && options.drops == m_rules.drops && options.planned == m_rules.planned
        && (options.table == kCompetitorsTable ? std::string() : options.table) == m_table;
}

Standings StandingsHistory::StandingsAfter(int races) const
{
    // Zero or less, or more than the season has, means the table after the last race.
    const std::size_t count = races > 0 ? std::min(Races(), static_cast<std::size_t>(races)) : Races();
    Standings standings;
    standings.folder = m_folder;
    standings.racesInSeason = static_cast<int>(Races());
    standings.leftOut = m_leftOut;
    standings.races.assign(m_summaries.begin(), m_summaries.begin() + static_cast<std::ptrdiff_t>(count));
    standings.history = shared_from_this();
    standings.options = m_rules;
    standings.options.table = m_table;
    standings.tableName = m_tableName;
    const Plan* plan = m_plan.get();
    if (plan) {
        standings.title = plan->title;
        standings.rules = plan->line;
        standings.notes = plan->notes;
        standings.raceRules = plan->raceRules;
        standings.adjustments = plan->adjustments;
    }
    // Before any race there are no rows, only the season's description.
    if (count == 0)
        return standings;

    std::vector<std::int32_t> previous;
    // Positions after the race before; 0 means the competitor was not yet in that table, so the
    // row has no previous position.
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
        row.results.Reserve(started.size());
        const Start* shown = nullptr; // the last record started
        for (const Start& s : started) {
            // A result that only carries an adjustment is listed but is not a start and gives no
            // wins or podiums.
            if (s.place != RaceResults::kNotStarted) {
                ++row.starts;
                shown = &s;
            }
            if (s.place > 0) {
                row.wins += s.place == 1;
                row.podiums += s.place <= 3;
                row.best = std::min(row.best.value_or(s.place), s.place);
            }
            Points adjustment = 0;
            // The race's entry list is sorted by competitor, so the adjustment is found by binary
            // search; races past the folder have no list.
            if (plan && s.race < plan->raceEntries.size()) {
                const std::vector<Plan::RaceEntry>& entries = plan->raceEntries[s.race];
                const auto it = std::lower_bound(entries.begin(), entries.end(), placing.competitor,
                    [](const Plan::RaceEntry& e, std::uint32_t c) { return e.competitor < c; });
                if (it != entries.end() && it->competitor == placing.competitor)
                    adjustment = it->points;
            }
            row.results.Add(
                {s.race, s.place, s.time, s.droppedAt == kNoText || s.droppedAt >= count, s.points}, adjustment);
        }
        // A competitor whose only results so far are adjustments takes the name from their first
        // real record of the season.
        if (!shown) {
            // Only adjustments so far: the name of the first race they start.
            const std::span<const Start> all = startsOf(placing.competitor, Races());
            shown = &*std::find_if(
                all.begin(), all.end(), [](const Start& s) { return s.place != RaceResults::kNotStarted; });
        }
        // The last record started supplies the name as shown, so a change of markup during the
        // season shows its latest form.
        row.markup = m_texts->TextAt(shown->name);
        row.field = m_texts->TextAt(shown->field);
        if (plan && !plan->shownName.empty() && !plan->shownName[placing.competitor].empty())
            row.markup = plan->shownName[placing.competitor];
        row.name = TidyName(PlainName(row.markup));
        if (plan && !plan->seasonAdjust.empty())
            row.adjustment = plan->seasonAdjust[placing.competitor];
        if (!m_teamStarts.empty())
            row.members = membersOf(started);
    }
    // Max and contention need a known number of races to come.
    if (m_rules.planned > 0 && !table.empty())
        contention(standings, table, count);
    // Level rows come in runs: each row's places are counted once for the
    // ties on either side of it.
    std::vector<int> counts;
    Places behind;
    for (std::size_t i = 1; i < table.size(); ++i) {
        // Only equal points make a tie to explain; countback then either separates the two or
        // leaves them sharing.
        if (table[i].points != table[i - 1].points)
            continue;
        Places ahead = i > 1 && table[i - 1].points == table[i - 2].points
            ? std::move(behind)
            : placesOf(table[i - 1].competitor, count, counts);
        behind = placesOf(table[i].competitor, count, counts);
        standings.ties.push_back(tieText(standings.rows[i - 1], ahead, standings.rows[i], behind));
    }
    return standings;
}

void StandingsHistory::contention(Standings& standings, std::span<const Placing> table, std::size_t races) const
{
    const Plan* plan = m_plan.get();
    // The planned count can be below the folder's, so the season lasts at least as long as its
    // files.
    const std::size_t planned = std::max(Races(), static_cast<std::size_t>(m_rules.planned));
    // The blocks the drop rule counts in: the file's, or the whole season's best N.
    const bool split = plan && !plan->blockBest.empty();
    // Without blocks, whole-season best N is treated as a single block 0.
    const std::vector<int> wholeSeason {m_rules.best};
    const std::vector<int>& best = split ? plan->blockBest : wholeSeason;
    // With no drop rule at all, every result sits in no block and counts in full.
    const bool drops = split || m_rules.best > 0;
    const auto blockOf = [&](std::size_t race) {
        if (!drops)
            return -1;
        if (!split)
            return 0;
        return race < plan->blockOf.size() ? plan->blockOf[race] : -1;
    };
    // The most the races to come can give, by block (the last: in no block).
    std::vector<std::vector<Points>> fromRacesToCome(best.size() + 1);
    // Races from `races` on, including folder races after the table being viewed, count as still
    // to come at their best possible score.
    for (std::size_t race = races; race < planned; ++race) {
        const int block = blockOf(race);
        fromRacesToCome[block >= 0 ? static_cast<std::size_t>(block) : best.size()].push_back(mostOf(race));
    }
    std::vector<std::vector<Points>> values(best.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        StandingsRow& row = standings.rows[i];
        // Season-wide adjustments are never dropped, so they go straight into the maximum.
        Points most = row.adjustment;
        for (std::vector<Points>& block : values)
            block.clear();
        for (const Start& s : startsOf(table[i].competitor, races)) {
            const int block = blockOf(s.race);
            if (block >= 0)
                values[static_cast<std::size_t>(block)].push_back(s.points);
            else
                most += s.points;
        }
        for (const Points p : fromRacesToCome.back())
            most += p;
        // In each block, the best `best[b]` of past and future scores count. Example: best 3 with
        // 25, 18, 10 so far and two races of 25 to come: 25 + 25 + 25 = 75.
        for (std::size_t b = 0; b < best.size(); ++b) {
            std::vector<Points>& block = values[b];
            block.insert(block.end(), fromRacesToCome[b].begin(), fromRacesToCome[b].end());
            std::sort(block.begin(), block.end(), std::greater<>());
            const std::size_t counted
                = best[b] > 0 ? std::min(block.size(), static_cast<std::size_t>(best[b])) : block.size();
            for (std::size_t v = 0; v < counted; ++v)
                most += block[v];
        }
        row.max = most;
    }
    // The leader has clinched it when no one else can reach their total.
    const Points leader = standings.rows.front().points;
    const bool toCome = races < planned;
    // Each row's max is set in the loop above, so it can be dereferenced here.
    const bool clinched = std::all_of(standings.rows.begin() + 1, standings.rows.end(),
        [leader](const StandingsRow& row) { return *row.max < leader; });
    for (std::size_t i = 0; i < standings.rows.size(); ++i) {
        StandingsRow& row = standings.rows[i];
        // With no races to come, every row at position 1 is champion and all others are out.
        if (!toCome)
            row.contention = row.position == 1 ? Contention::Champion : Contention::Out;
        else if (i == 0)
            row.contention = clinched ? Contention::Champion : Contention::In;
        else
            row.contention = *row.max < leader ? Contention::Out : Contention::In;
    }
}

namespace {

// The rules without what another table's entries say: [[adjust]] entries for
// teams, and for a class's table those of competitors outside the class.
std::shared_ptr<const SeasonRules> rulesFor(const SeasonData& season, const SeasonData& table, MatchBy by)
{
    const std::shared_ptr<const SeasonRules>& all = season.rules;
    if (!all)
        return all;
    // Passing the season itself as `table` means the competitors table, where no class filter
    // applies.
    const bool whole = &season == &table;
    const bool teamEntries = std::any_of(
        all->adjustments.begin(), all->adjustments.end(), [](const Adjustment& a) { return !a.team.empty(); });
    // The same shared rules can be reused only when nothing needs removing.
    if (whole && !teamEntries)
        return all;
    const auto keyText = [by](const std::string& who) {
        return by == MatchBy::Name ? NameKey(FromUtf8(who)) : CompetitorKey(FromUtf8(who));
    };
    // Every key text that takes part in `data`, folded the way `by` matches.
    const auto keysOf = [by](const SeasonData& data) {
        std::unordered_set<std::string> keys;
        for (const SeasonRace& race : data.races) {
            for (const SeasonRecord& record : race.records) {
                const std::uint32_t key = by == MatchBy::Name ? record.nameKey : record.fieldKey;
                if (key != kNoText)
                    keys.insert(data.Key(key));
            }
        }
        return keys;
    };
    std::unordered_set<std::string> inSeason, inTable;
    if (!whole) {
        inSeason = keysOf(season);
        inTable = keysOf(table);
    }
    // Another class's competitor is left out; a name that matches no one stays, to be noted.
    const auto elsewhere = [&](const std::string& who) {
        const std::string key = keyText(who);
        // Removed only when the name matches someone in the season but no one in this class's
        // table.
        return !whole && !inTable.contains(key) && inSeason.contains(key);
    };
    auto rules = std::make_shared<SeasonRules>(*all);
    // Team entries never apply to a competitor table; teams() takes them over under the team's
    // name.
    std::erase_if(rules->adjustments, [&](const Adjustment& a) { return !a.team.empty() || elsewhere(a.who); });
    std::erase_if(rules->entrants, [&](const Entrant& e) { return elsewhere(e.who); });
    return rules;
}

} // namespace

std::shared_ptr<const StandingsHistory> StandingsHistory::Compute(
    const SeasonData& season, const SeasonOptions& rules, const std::atomic<bool>* cancel)
{
    if (!season.rulesError.empty())
        throw EConvertError(season.rulesError);
    // Both problems throw EConvertError before any ranking starts.
    if (const std::optional<std::string> problem = SeasonTableProblem(season, rules))
        throw EConvertError(*problem);
    // The rules file's `by`, when given, overrides the options, and every table here matches by
    // it.
    const MatchBy by = season.rules ? season.rules->by.value_or(rules.by) : rules.by;
    std::shared_ptr<StandingsHistory> history;
    if (rules.table == kTeamsTable) {
        history = teams(season, rules, cancel);
        if (history)
            history->m_tableName = "teams";
    } else if (rules.table.rfind(kClassTablePrefix, 0) == 0) {
        const SeasonData table
            = ClassSeason(season, SeasonGroups(season, *season.rules, by, false), ClassKeyOf(rules.table));
        history = rank(table, rules, rulesFor(season, table, by), nullptr, cancel);
        if (history) {
            // Named as the table list names it.
            for (const SeasonTable& known : SeasonTables(season, rules)) {
                if (known.id.rfind(kClassTablePrefix, 0) == 0 && ClassKeyOf(known.id) == ClassKeyOf(rules.table))
                    history->m_tableName = "class " + known.label;
            }
        }
    } else {
        history = rank(season, rules, rulesFor(season, season, by), nullptr, cancel);
    }
    if (history)
        history->m_table = rules.table == kCompetitorsTable ? std::string() : rules.table;
    return history;
}

std::shared_ptr<StandingsHistory> StandingsHistory::teams(
    const SeasonData& season, const SeasonOptions& rules, const std::atomic<bool>* cancel)
{
    SeasonOptions competitors = rules;
    competitors.table.clear();
    // The competitors' table is ranked first so that each member brings the points their own table
    // gave them in each race, adjustments and disqualifications included.
    const MatchBy by = season.rules->by.value_or(rules.by);
    const std::shared_ptr<const StandingsHistory> base
        = rank(season, competitors, rulesFor(season, season, by), nullptr, cancel);
    if (!base)
        return nullptr;
    const SeasonRules& seasonRules = *season.rules;
    // How many members of a team count in each race; zero or less counts all of them.
    const int count = seasonRules.teams->count;
    const SeasonGroups groups(season, seasonRules, by, true);
    std::vector<std::uint32_t> competitorOf(season.texts->KeyCount(), kNoText);
    for (std::uint32_t c = 0; c < base->Competitors(); ++c)
        competitorOf[base->m_keys[c]] = c;

    // The team season: a record per team and race, its result given.
    SeasonData teams;
    teams.folder = season.folder;
    teams.leftOut = season.leftOut;
    // The rules as the team table reads them: a team's [[adjust]] entries
    // adjust it as a competitor's adjust them; entries of competitors do not.
    auto teamRules = std::make_shared<SeasonRules>(seasonRules);
    teamRules->entrants.clear();
    std::erase_if(teamRules->adjustments, [](const Adjustment& a) { return a.team.empty(); });
    for (Adjustment& adjustment : teamRules->adjustments)
        adjustment.who = adjustment.team;
    teams.rules = teamRules;
    std::vector<std::vector<TeamResult>> results(season.races.size());

    struct Member {
        const std::string* team;
        const std::u32string* text;
        std::int32_t place;
        TeamResult::Share share;
    };
    std::vector<Member> members;
    std::vector<std::uint32_t> seenIn(base->Competitors(), 0); // by competitor: the last race + 1
    for (std::size_t r = 0; r < season.races.size(); ++r) {
        if (cancelled(cancel))
            return nullptr;
        members.clear();
        for (const SeasonRecord& record : season.races[r].records) {
            const std::uint32_t key = by == MatchBy::Name ? record.nameKey : record.fieldKey;
            // Only a competitor's first record of a race takes part, as in rank.
            if (key == kNoText || seenIn[competitorOf[key]] == r + 1)
                continue;
            const std::uint32_t c = competitorOf[key];
            seenIn[c] = static_cast<std::uint32_t>(r + 1);
            const SeasonGroups::Group group = groups.Of(r, record);
            // A competitor with no team in this race adds nothing to any team.
            if (!group.key)
                continue;
            // Their result in this race as their own table counted it.
            const Start& start = base->startsOf(c, r + 1).back();
            members.push_back({group.key, group.text, start.place, {key, record.name, start.points}});
        }
        // By team, then the better result first: more points, then the better place.
        const auto placeRank = [](std::int32_t place) { return place > 0 ? place : INT32_MAX; };
        // Grouped by team key, then the best results first, so the first `count` of each group are
        // the ones that count; a non-finish sorts after any place. The sort is stable, so full
        // ties keep file order.
        std::stable_sort(members.begin(), members.end(), [&](const Member& a, const Member& b) {
            if (*a.team != *b.team)
                return *a.team < *b.team;
            if (a.share.points != b.share.points)
                return a.share.points > b.share.points;
            return placeRank(a.place) < placeRank(b.place);
        });
        for (std::size_t i = 0; i < members.size();) {
            std::size_t j = i;
            TeamResult result;
            std::int32_t best = 0;
            for (; j < members.size() && *members[j].team == *members[i].team; ++j) {
                // Members beyond the team's count are skipped, adding neither points nor places.
                if (count > 0 && j - i >= static_cast<std::size_t>(count))
                    continue;
                result.points += members[j].share.points;
                result.shares.push_back(members[j].share);
                if (members[j].place > 0) {
                    result.places.push_back(members[j].place);
                    // The team record's place is its best counted member's place. Example: count
                    // 2, members with 25 (1st), 18 (2nd) and 15 (3rd): 43 points, places {1, 2},
                    // team place 1.
                    best = best == 0 ? members[j].place : std::min(best, members[j].place);
                }
            }
            teams.races.resize(r + 1);
            // Keyed as fields are, whichever key the season matches by.
            SeasonRecord& record
                = teams.races[r].records.emplace_back(teams.Record(*members[i].text, *members[i].text, best, U""));
            // Both keys are the same, so the team table finds the team whether it matches by name
            // or by field.
            record.nameKey = record.fieldKey;
            results[r].push_back(std::move(result));
            i = j;
        }
        // A race in which no team scored still needs its entry and file name, so the team table
        // has as many races as the season.
        teams.races.resize(r + 1);
        teams.races[r].file = season.races[r].file;
    }
    SeasonOptions teamOptions = rules;
    teamOptions.table.clear();
    std::shared_ptr<StandingsHistory> history = rank(teams, teamOptions, teamRules, &results, cancel);
    if (!history)
        return nullptr;
    // Whom it answers for: the season's rules, as the competitors' table.
    history->m_seasonRules = season.rules;
    history->m_teamCount = count;
    // Used by mostOf as the field size of a linear race.
    history->m_seasonCompetitors = base->Competitors();
    history->m_memberTexts = season.texts;
    return history;
}

std::vector<std::u32string> StandingsHistory::membersOf(std::span<const Start> starts) const
{
    // Each competitor's points for the team, summed over its results so far.
    std::vector<std::pair<std::uint32_t, Points>> byKey; // key, points
    std::unordered_map<std::uint32_t, std::uint32_t> names; // by key: the latest name field
    for (const Start& start : starts) {
        // `starts` must point into m_starts, since its index is taken from the element's address.
        const auto s = static_cast<std::size_t>(&start - m_starts.data());
        for (const TeamResult::Share& share : m_teamStarts[s].shares) {
            const auto it
                = std::find_if(byKey.begin(), byKey.end(), [&](const auto& entry) { return entry.first == share.key; });
            // byKey keeps the members in the order first seen, and the stable sort below keeps
            // that order among equal totals.
            if (it == byKey.end())
                byKey.emplace_back(share.key, share.points);
            else
                it->second += share.points;
            names[share.key] = share.name;
        }
    }
    // Highest total for the team first.
    std::stable_sort(byKey.begin(), byKey.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::u32string> members;
    for (const auto& [key, points] : byKey)
        members.push_back(TidyName(PlainName(m_memberTexts->TextAt(names[key]))));
    return members;
}

std::vector<std::pair<int, int>> StandingsHistory::placesOf(
    std::uint32_t competitor, std::size_t end, std::vector<int>& counts) const
{
    // Counted by place and sorted once: a search per start made each tie
    // of a long season cost its starts times its places. A place can be any
    // whole number a file gives; the few beyond what a race holds are sorted
    // among themselves, so the counts stay the size of a race.
    constexpr int kCountedHere = 65'536;
    std::vector<int> seen;
    std::vector<int> far;
    // Places below the limit are counted by index in `counts`, and `seen` records each place once.
    // Higher places are gathered in `far` and sorted on their own.
    const auto add = [&](int place) {
        if (place >= kCountedHere) {
            far.push_back(place);
            return;
        }
        const auto at = static_cast<std::size_t>(place);
        // Grows only as far as the highest place seen, so it stays about the size of a race.
        if (at >= counts.size())
            counts.resize(at + 1, 0);
        if (counts[at]++ == 0)
            seen.push_back(place);
    };
    const std::span<const Start> starts = startsOf(competitor, end);
    if (!m_teamStarts.empty()) {
        // A team start contributes the places of all its counted members.
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const auto s = static_cast<std::size_t>(&starts[i] - m_starts.data());
            for (const int place : m_teamStarts[s].places)
                add(place);
        }
    } else {
        for (const Start& start : starts) {
            if (start.place > 0)
                add(start.place);
        }
    }
    std::sort(seen.begin(), seen.end());
    Places places;
    places.reserve(seen.size());
    // Each counted place is reset to zero as it is read, so `counts` is all zero again for the
    // next call. Example: places 3, 1, 3 give (1,1), (3,2).
    for (const int place : seen) {
        int& count = counts[static_cast<std::size_t>(place)];
        places.emplace_back(place, count);
        count = 0;
    }
    std::sort(far.begin(), far.end());
    // Every far place is above every counted one, so appending them keeps the list sorted by
    // place.
    for (const int place : far) {
        if (!places.empty() && places.back().first == place)
            ++places.back().second;
        else
            places.emplace_back(place, 1);
    }
    return places;
}
