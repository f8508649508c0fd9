/*
 * Works out which team or class each record belongs to, lists the tables a season offers and
 * checks a chosen table's id. SeasonGroups is built once per season and per kind, either reading
 * each record's own bracket field or looking up the [[entrant]] entries in force for the record's
 * competitor at a given race. SeasonTables and SeasonTableProblem use it to list classes.
 * ClassSeason uses it to cut a season down to one class, re-ranking places within that class. Race
 * indexes passed to SeasonGroups::Of must be those of the same SeasonData it was built from.
 */
#include "season/SeasonTables.h"

#include "platform/core/Unicode.h"
#include "results/RenderFormats.h"
#include "season/ChartData.h"
#include "season/CompetitorKey.h"
#include "season/SeasonRules.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>

namespace {

// The race a [[entrant]]'s `from` names, from 0; past the folder when it names none of its races.
std::size_t raceOf(const SeasonData& season, const RaceRef& ref)
{
    // A number is taken as given, even past the last race. An entry from such a race never takes
    // effect, because Of compares it with real race indexes.
    if (ref.number > 0)
        return static_cast<std::size_t>(ref.number - 1);
    const std::string key = CompetitorKey(FromUtf8(ref.name));
    for (std::size_t r = 0; r < season.races.size(); ++r) {
        if (CompetitorKey(FromUtf8(RaceLabel(season.races[r].file))) == key)
            return r;
    }
    // SIZE_MAX is larger than any race index, so an entry naming an unknown race never applies.
    return SIZE_MAX;
}

} // namespace

SeasonGroups::SeasonGroups(const SeasonData& season, const SeasonRules& rules, MatchBy by, bool teams)
    : m_season(season)
    , m_by(by)
{
    // The team table follows [teams].from and the class tables follow `classes`. When neither is
    // set, the record's field is used.
    const std::optional<GroupFrom> from
        = teams ? (rules.teams ? std::optional(rules.teams->from) : std::nullopt) : rules.classes;
    m_fromField = from.value_or(GroupFrom::Field) == GroupFrom::Field;
    if (m_fromField)
        return;
    // The entries by who they are for, keyed as records are.
    std::unordered_map<std::string, std::vector<Entry>> byWho;
    for (const Entrant& entrant : rules.entrants) {
        const std::string& group = teams ? entrant.team : entrant.group;
        if (group.empty())
            continue;
        const std::u32string text = TidyName(FromUtf8(group));
        // Entries are keyed the same way records are, by name or by competitor key depending on
        // `by`, so that the lookup by key number below finds them.
        const std::string who
            = by == MatchBy::Name ? NameKey(FromUtf8(entrant.who)) : CompetitorKey(FromUtf8(entrant.who));
        // The group's key is derived from the tidied text, so differently spaced or cased
        // spellings of one team fall into one group. The text keeps its first shown form.
        byWho[who].push_back({entrant.from ? raceOf(season, *entrant.from) : 0, CompetitorKey(text), text});
    }
    if (byWho.empty())
        return;
    // Indexed by the season's key number, so Of finds a record's entries by index and needs no
    // string lookup. Keys with no entries keep an empty vector.
    m_entries.resize(season.texts->KeyCount());
    for (std::uint32_t k = 0; k < season.texts->KeyCount(); ++k) {
        if (const auto it = byWho.find(season.Key(k)); it != byWho.end()) {
            m_entries[k] = it->second;
            // A later entry for the same race wins: stable, by race.
            std::stable_sort(m_entries[k].begin(), m_entries[k].end(),
                [](const Entry& a, const Entry& b) { return a.from < b.from; });
        }
    }
}

SeasonGroups::Group SeasonGroups::Of(std::size_t race, const SeasonRecord& record) const
{
    if (m_fromField) {
        if (record.fieldKey == kNoText)
            return {};
        return {&m_season.Key(record.fieldKey), &m_season.Text(record.field)};
    }
    // The record's key number picks its entries. A record with no key, or a key past the table,
    // has no group.
    const std::uint32_t key = m_by == MatchBy::Name ? record.nameKey : record.fieldKey;
    if (key == kNoText || key >= m_entries.size())
        return {};
    const std::vector<Entry>& entries = m_entries[key];
    // The latest entry at or before the race.
    const auto after = std::upper_bound(
        entries.begin(), entries.end(), race, [](std::size_t r, const Entry& e) { return r < e.from; });
    // Suppose entries start at races 0 and 3. Race 2 gives upper_bound at the race-3 entry, so the
    // race-0 entry applies. Race 3 gives end, so the race-3 entry applies. Among equal `from`
    // values the last one wins. No entry yet, or an entry whose key came out empty, gives no
    // group.
    if (after == entries.begin() || (after - 1)->key.empty())
        return {};
    // The pointers refer into this SeasonGroups or the season's texts, so they are valid only
    // while those live.
    return {&(after - 1)->key, &(after - 1)->text};
}

std::string ClassKeyOf(std::string_view table)
{
    // The caller must already have checked that `table` starts with kClassTablePrefix. The
    // prefix's length is cut without a check.
    return CompetitorKey(FromUtf8(table.substr(kClassTablePrefix.size())));
}

SeasonData ClassSeason(const SeasonData& season, const SeasonGroups& groups, const std::string& classKey)
{
    SeasonData data;
    data.folder = season.folder;
    data.texts = season.texts;
    data.leftOut = season.leftOut;
    data.rules = season.rules;
    data.races.reserve(season.races.size());
    std::vector<std::int32_t> places;
    for (std::size_t r = 0; r < season.races.size(); ++r) {
        SeasonRace& race = data.races.emplace_back();
        // Every race is kept, even one with no records of the class, so that race indexes match
        // the full season and groups.Of(r, …) stays correct.
        race.file = season.races[r].file;
        for (const SeasonRecord& record : season.races[r].records) {
            const SeasonGroups::Group group = groups.Of(r, record);
            if (group.key && *group.key == classKey)
                race.records.push_back(record);
        }
        // The class place: one more than the class's records placed ahead (shared places stay shared).
        places.clear();
        for (const SeasonRecord& record : race.records) {
            if (record.place > 0)
                places.push_back(record.place);
        }
        // For class places 1, 3, 3 and 7, the sorted list is [1,3,3,7]. Both 3s find index 1 and
        // become 2, and 7 finds index 3 and becomes 4. Records with no place (0 or less) keep
        // their value.
        std::sort(places.begin(), places.end());
        for (SeasonRecord& record : race.records) {
            if (record.place > 0)
                record.place = static_cast<std::int32_t>(
                    std::lower_bound(places.begin(), places.end(), record.place) - places.begin() + 1);
        }
    }
    return data;
}

std::vector<SeasonTable> SeasonTables(const SeasonData& season, const SeasonOptions& options)
{
    // The competitors' table always comes first, even with no rules file.
    std::vector<SeasonTable> tables {{std::string(kCompetitorsTable), "Competitors"}};
    if (!season.rules)
        return tables;
    const SeasonRules& rules = *season.rules;
    const MatchBy by = rules.by.value_or(options.by);
    if (rules.teams)
        tables.push_back({std::string(kTeamsTable), "Teams"});
    if (!rules.classes)
        return tables;
    std::unordered_set<std::string> seen;
    // The first spelling seen for a key becomes the table's label and id. Later records or entries
    // with the same key add nothing.
    const auto add = [&](const std::string& key, const std::u32string& text) {
        if (!key.empty() && seen.insert(key).second)
            tables.push_back({std::string(kClassTablePrefix) + ToUtf8(text), ToUtf8(text)});
    };
    // From entrants, classes are listed in the order their entries appear, including classes that
    // no record reaches.
    if (*rules.classes == GroupFrom::Entrants) {
        for (const Entrant& entrant : rules.entrants) {
            if (!entrant.group.empty()) {
                const std::u32string text = TidyName(FromUtf8(entrant.group));
                add(CompetitorKey(text), text);
            }
        }
        return tables;
    }
    // From the fields, records are walked race by race in file order, so a class is listed where
    // it first appears.
    const SeasonGroups groups(season, rules, by, false);
    for (std::size_t r = 0; r < season.races.size(); ++r) {
        for (const SeasonRecord& record : season.races[r].records) {
            const SeasonGroups::Group group = groups.Of(r, record);
            if (group.key)
                add(*group.key, TidyName(*group.text));
        }
    }
    return tables;
}

std::optional<std::string> SeasonTableProblem(const SeasonData& season, const SeasonOptions& options)
{
    const std::string& table = options.table;
    // An empty id means the competitors' table.
    if (table.empty() || table == kCompetitorsTable)
        return std::nullopt;
    if (table == kTeamsTable) {
        if (season.rules && season.rules->teams)
            return std::nullopt;
        return std::string("the season has no teams: its season.toml sets no [teams]");
    }
    // rfind at position 0 acts as a starts-with test.
    if (table.rfind(kClassTablePrefix, 0) != 0)
        return "no table '" + Utf8Text(table, Controls::Shown) + "': the tables are competitors, teams and class:NAME";
    const std::string key = ClassKeyOf(table);
    // The id is compared by key, not by exact text, against the full list of tables, so any
    // spelling that keys the same as a listed class is accepted.
    for (const SeasonTable& known : SeasonTables(season, options)) {
        if (known.id.rfind(kClassTablePrefix, 0) == 0 && ClassKeyOf(known.id) == key)
            return std::nullopt;
    }
    return "the season has no class \u201C" + Utf8Text(table.substr(kClassTablePrefix.size()), Controls::Shown)
        + "\u201D";
}
