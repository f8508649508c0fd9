/*
 * Reads a season's rules from TOML text into SeasonRules with toml++, checking every key's type
 * and range as it goes. Each helper takes a node and either returns a checked value or throws a
 * Fault holding the node's position. ParseSeasonRules catches Faults and the parser's own errors
 * alike and turns them into one "name:line:column: message" string. ReadSeasonRules bounds the
 * file's size before parsing, and WithRules lays the rules' set values over a SeasonOptions. An
 * unknown key at any level is an error, so a misspelt key is reported rather than ignored.
 */
#include "season/SeasonRules.h"

#include "platform/core/Unicode.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sys/stat.h>

// The parser is compiled into this file alone (see CMakeLists.txt).
#define TOML_HEADER_ONLY 1
#include <toml++/toml.h>

namespace {

// What is wrong, and where.
struct Fault {
    // Only the start of the region is kept; it gives the line and column of the message.
    toml::source_position at;
    std::string message;
};

[[noreturn]] void fault(const toml::source_region& where, std::string message)
{
    // Thrown rather than returned, so any helper, however deep, stops at the first fault.
    // ParseSeasonRules catches it.
    throw Fault {where.begin, std::move(message)};
}

std::size_t characters(std::string_view utf8)
{
    // Counts lead bytes by skipping continuation bytes of the form 10xxxxxx. "Zoë" is 4 bytes but
    // 3 characters.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string text(const toml::node& node, std::string_view key)
{
    const auto* value = node.as_string();
    if (!value)
        fault(node.source(), std::string(key) + " must be text in quotes");
    const std::string& got = value->get();
    // The limit is in characters, not bytes, so accented names are not held to a shorter length.
    if (characters(got) > kRulesMostText)
        fault(node.source(), std::string(key) + " is longer than " + std::to_string(kRulesMostText) + " characters");
    return got;
}

int wholeNumber(const toml::node& node, std::string_view key, int least, int most)
{
    const auto* value = node.as_integer();
    if (!value)
        fault(node.source(), std::string(key) + " must be a whole number");
    const std::int64_t got = value->get();
    // Compared in 64 bits before narrowing, so a TOML integer past int's range is refused rather
    // than wrapped.
    if (got < least || got > most)
        fault(
            node.source(), std::string(key) + " must be from " + std::to_string(least) + " to " + std::to_string(most));
    return static_cast<int>(got);
}

// A number of at most two decimals, as Points.
Points pointsNumber(const toml::node& node, std::string_view key, std::string_view what, double least, double most)
{
    double got = 0;
    // A TOML integer is accepted as well as a float, so weight = 2 and weight = 2.0 read alike.
    if (const auto* integer = node.as_integer())
        got = static_cast<double>(integer->get());
    else if (const auto* floating = node.as_floating_point())
        got = floating->get();
    else
        fault(node.source(), std::string(key) + " must be " + std::string(what));
    // Infinity and NaN are refused here. A value below a least of 0 gets the same "must be"
    // message as a wrong type.
    if (!std::isfinite(got) || (got < least && least == 0))
        fault(node.source(), std::string(key) + " must be " + std::string(what));
    if (got < least)
        fault(node.source(), std::string(key) + " must be at least " + FormatPoints(WholePoints(std::llround(least))));
    if (got > most)
        fault(node.source(), std::string(key) + " must be at most " + FormatPoints(WholePoints(std::llround(most))));
    // The value is scaled to hundredths and must be within 1e-6 of a whole number. The tolerance
    // absorbs binary error in values such as 0.29, while a third decimal, as in 1.255, is refused.
    const double hundredths = got * kPointsScale;
    const double whole = std::round(hundredths);
    if (std::abs(hundredths - whole) > 1e-6)
        fault(node.source(), std::string(key) + " may have at most two decimals");
    return static_cast<Points>(whole);
}

PointsScheme scheme(const toml::node& node)
{
    if (node.is_string()) {
        std::string error;
        // The error text from ParsePointsScheme is reported at this node, prefixed with "points:
        // ".
        if (std::optional<PointsScheme> parsed = ParsePointsScheme(text(node, "points"), &error))
            return *parsed;
        fault(node.source(), "points: " + error);
    }
    const auto* list = node.as_array();
    if (!list)
        fault(node.source(), "points must be a scheme's name in quotes or a list such as [30, 25, 21]");
    if (list->empty())
        fault(node.source(), "points must list at least one value");
    if (list->size() > kRulesMostEntries)
        fault(node.source(), "points has more than " + std::to_string(kRulesMostEntries) + " values");
    // A list makes a scheme named by its values joined with commas: [30, 25, 21] is named
    // "30,25,21".
    PointsScheme result;
    for (const toml::node& value : *list) {
        result.points.push_back(wholeNumber(value, "points", 0, kRulesMostPoints));
        result.name += (result.name.empty() ? "" : ",") + std::to_string(result.points.back());
    }
    return result;
}

RaceRef raceRef(const toml::node& node, std::string_view key = "race")
{
    // The TOML type decides the form: an integer is a race number from 1, and a string is a file
    // name stored with number 0.
    if (node.is_integer())
        return RaceRef {{}, wholeNumber(node, key, 1, kRulesMostRaces)};
    if (!node.is_string())
        fault(node.source(), std::string(key) + " must be a race's file name in quotes or a race number");
    RaceRef ref {text(node, key), 0};
    if (ref.name.empty())
        fault(node.source(), std::string(key) + " must not be empty");
    return ref;
}

// A [section] such as [teams].
const toml::table& section(const toml::node& node, std::string_view key)
{
    const auto* table = node.as_table();
    if (!table)
        fault(node.source(), std::string(key) + " must be written as a [" + std::string(key) + "] section");
    return *table;
}

GroupFrom groupFrom(const toml::node& node)
{
    const std::string from = text(node, "from");
    // Compared exactly, so "Field" is refused.
    if (from != "field" && from != "entrants")
        fault(node.source(), "from must be \"field\" or \"entrants\"");
    return from == "field" ? GroupFrom::Field : GroupFrom::Entrants;
}

// "3", "1-7", "1,3,5-7": race numbers, ascending, each once.
std::vector<int> raceNumbers(const toml::node& node)
{
    if (node.is_integer())
        return {wholeNumber(node, "races", 1, kRulesMostRaces)};
    const std::string list = text(node, "races");
    const auto bad
        = [&node] { fault(node.source(), "races must be race numbers such as \"3\", \"1-7\" or \"1,3,5-7\""); };
    // A set gathers the numbers, so overlapping items such as "1-5,3" give each race once, in
    // ascending order.
    std::set<int> numbers;
    std::string_view rest = list;
    const auto number = [&](std::string_view digits) {
        while (!digits.empty() && digits.front() == ' ')
            digits.remove_prefix(1);
        while (!digits.empty() && digits.back() == ' ')
            digits.remove_suffix(1);
        // Only digits, at most six of them, so stoi cannot overflow. Signs, decimals and empty
        // items, as in "1,,3", are refused before conversion.
        if (digits.empty() || digits.size() > 6
            || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            bad();
        const int value = std::stoi(std::string(digits));
        if (value < 1 || value > kRulesMostRaces)
            fault(node.source(), "races must be numbers from 1 to " + std::to_string(kRulesMostRaces));
        return value;
    };
    for (;;) {
        const std::size_t comma = rest.find(',');
        // With npos, substr takes the rest of the text as the last item.
        const std::string_view item = rest.substr(0, comma);
        const std::size_t dash = item.find('-');
        const int first = number(item.substr(0, dash));
        // A second dash ends up in the second number's text and is refused there: "1-2-3" is bad.
        const int last = dash == std::string_view::npos ? first : number(item.substr(dash + 1));
        // "7-3" is refused rather than read as an empty range.
        if (last < first)
            fault(node.source(), "races: " + std::string(item) + " runs backwards");
        // Both ends have passed number, so the expansion is bounded by kRulesMostRaces.
        for (int race = first; race <= last; ++race)
            numbers.insert(race);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return {numbers.begin(), numbers.end()};
}

// The tables of an array of tables such as [[race]].
const toml::array& entries(const toml::node& node, std::string_view key)
{
    const auto* list = node.as_array();
    // Only [[key]] entries pass, not a plain array or one [key] table. The entry just past the
    // limit gives the fault's position.
    if (!list || !list->is_array_of_tables())
        fault(node.source(), std::string(key) + " must be written as [[" + std::string(key) + "]] entries");
    if (list->size() > kRulesMostEntries)
        fault((*list)[kRulesMostEntries].source(),
            "more than " + std::to_string(kRulesMostEntries) + " [[" + std::string(key) + "]] entries");
    return *list;
}

// Each key of `table` handed to `take`, which says whether it knows it.
template <typename Take> void keys(const toml::table& table, std::string_view where, Take take)
{
    // take both stores the value and says whether it knows the key. The first unknown key stops
    // the read.
    for (const auto& [key, value] : table) {
        if (!take(key.str(), value))
            fault(key.source(), "unknown key '" + std::string(key.str()) + "'" + std::string(where));
    }
}

SeasonRules rulesOf(const toml::table& root)
{
    SeasonRules rules;
    std::vector<std::pair<int, std::size_t>> blockOfRace; // race, block: a race in two blocks is an error
    keys(root, "", [&](std::string_view key, const toml::node& value) {
        if (key == "title") {
            // A key left out of the file keeps its SeasonRules default.
            rules.title = text(value, key);
        } else if (key == "points") {
            rules.points = scheme(value);
        } else if (key == "best") {
            rules.best = wholeNumber(value, key, 0, kRulesMostRaces);
        } else if (key == "match") {
            const std::string by = text(value, key);
            if (by != "name" && by != "field")
                fault(value.source(), "match must be \"name\" or \"field\"");
            rules.by = by == "name" ? MatchBy::Name : MatchBy::Field;
        } else if (key == "planned") {
            rules.planned = wholeNumber(value, key, 1, kRulesMostRaces);
        } else if (key == "drop") {
            // Shared by all the [[drop]] blocks, so a race named in two of them is refused at the
            // second.
            std::set<int> taken;
            for (const toml::node& entry : entries(value, key)) {
                const toml::table& table = *entry.as_table();
                DropBlock block;
                bool hasRaces = false;
                keys(table, " in [[drop]]", [&](std::string_view k, const toml::node& v) {
                    if (k == "races") {
                        block.races = raceNumbers(v);
                        for (const int race : block.races) {
                            if (!taken.insert(race).second)
                                fault(v.source(), "race " + std::to_string(race) + " is in two [[drop]] blocks");
                        }
                        hasRaces = true;
                    } else if (k == "best") {
                        block.best = wholeNumber(v, k, 0, kRulesMostRaces);
                    } else {
                        return false;
                    }
                    return true;
                });
                // A block may leave out best, but it must give its races.
                if (!hasRaces)
                    fault(table.source(), "[[drop]] needs races");
                rules.drops.push_back(std::move(block));
            }
        } else if (key == "race") {
            for (const toml::node& entry : entries(value, key)) {
                const toml::table& table = *entry.as_table();
                RaceRule rule;
                keys(table, " in [[race]]", [&](std::string_view k, const toml::node& v) {
                    if (k == "race")
                        rule.race = raceRef(v);
                    else if (k == "points")
                        rule.points = scheme(v);
                    else if (k == "weight")
                        rule.weight = pointsNumber(v, k, "a number of 0 or more", 0, kRulesMostWeight);
                    else
                        return false;
                    return true;
                });
                // Checked after the keys, since take only sees keys that are present.
                if (!table.contains("race"))
                    fault(table.source(), "[[race]] needs race");
                rules.races.push_back(std::move(rule));
            }
        } else if (key == "adjust") {
            for (const toml::node& entry : entries(value, key)) {
                const toml::table& table = *entry.as_table();
                Adjustment adjustment;
                keys(table, " in [[adjust]]", [&](std::string_view k, const toml::node& v) {
                    if (k == "who") {
                        adjustment.who = text(v, k);
                    } else if (k == "team") {
                        adjustment.team = text(v, k);
                    } else if (k == "race") {
                        adjustment.race = raceRef(v);
                    } else if (k == "points") {
                        // The same bound applies either way, so an adjustment may take points
                        // away.
                        adjustment.points = pointsNumber(v, k, "a number", -kRulesMostPoints, kRulesMostPoints);
                    } else if (k == "disqualified") {
                        const auto* flag = v.as_boolean();
                        if (!flag)
                            fault(v.source(), "disqualified must be true or false");
                        adjustment.disqualified = flag->get();
                    } else if (k == "reason") {
                        adjustment.reason = text(v, k);
                    } else {
                        return false;
                    }
                    return true;
                });
                // Exactly one of who and team must be given: both or neither is refused.
                if (adjustment.who.empty() == adjustment.team.empty())
                    fault(table.source(), "[[adjust]] needs either who or team");
                if (adjustment.disqualified && !adjustment.team.empty())
                    fault(table.source(), "a team cannot be disqualified: disqualify its competitor");
                // A disqualification must name the race it applies to.
                if (adjustment.disqualified && !adjustment.race)
                    fault(table.source(), "a disqualification needs the race");
                rules.adjustments.push_back(std::move(adjustment));
            }
        } else if (key == "entrant") {
            for (const toml::node& entry : entries(value, key)) {
                const toml::table& table = *entry.as_table();
                Entrant entrant;
                keys(table, " in [[entrant]]", [&](std::string_view k, const toml::node& v) {
                    if (k == "who")
                        entrant.who = text(v, k);
                    else if (k == "name")
                        entrant.name = FromUtf8(text(v, k));
                    else if (k == "team")
                        entrant.team = text(v, k);
                    else if (k == "class")
                        entrant.group = text(v, k);
                    else if (k == "from")
                        entrant.from = raceRef(v, k);
                    else
                        return false;
                    return true;
                });
                // who is required, and an empty string counts as missing.
                if (entrant.who.empty())
                    fault(table.source(), "[[entrant]] needs who");
                rules.entrants.push_back(std::move(entrant));
            }
        } else if (key == "teams") {
            TeamRules teams;
            // teams and classes must be sections; section refuses a plain value or an array.
            keys(section(value, key), " in [teams]", [&](std::string_view k, const toml::node& v) {
                if (k == "from")
                    teams.from = groupFrom(v);
                else if (k == "count")
                    teams.count = wholeNumber(v, k, 0, kRulesMostCount);
                else
                    return false;
                return true;
            });
            rules.teams = teams;
        } else if (key == "classes") {
            // An empty [classes] section means grouping by field.
            GroupFrom from = GroupFrom::Field;
            keys(section(value, key), " in [classes]", [&](std::string_view k, const toml::node& v) {
                if (k != "from")
                    return false;
                from = groupFrom(v);
                return true;
            });
            rules.classes = from;
        } else {
            return false;
        }
        return true;
    });
    return rules;
}

std::string located(std::string_view name, const toml::source_position& at, const std::string& message)
{
    // For example, "season.toml:12:10: points must list at least one value".
    return std::string(name) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + message;
}

} // namespace

std::variant<SeasonRules, std::string> ParseSeasonRules(std::string_view text, std::string_view name)
{
    try {
        // Parse errors arrive as toml::parse_error and checking errors as Fault; both become one
        // located message.
        const toml::table root = toml::parse(text);
        return rulesOf(root);
    } catch (const toml::parse_error& e) {
        return located(name, e.source().begin, std::string(e.description()));
    } catch (const Fault& e) {
        return located(name, e.at, e.message);
    }
}

std::variant<SeasonRules, std::string> ReadSeasonRules(const std::string& path)
{
    // Only the last part of the path goes into messages, so they read as "season.toml: ...".
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Measured before it is opened: a FIFO or device would hold the read up.
    struct stat info { };
    // Checked before opening, so a FIFO or a device is refused without blocking on a read.
    if (::stat(path.c_str(), &info) != 0)
        return name + ": cannot be read";
    if (!S_ISREG(info.st_mode))
        return name + ": is not a file";
    if (static_cast<std::uint64_t>(info.st_size) > kSeasonRulesLimit)
        return name + ": larger than 1 MB";
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return name + ": cannot be read";
    // Asks for one byte more than the limit: getting that byte shows the file grew past the limit
    // after stat.
    std::string text(kSeasonRulesLimit + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Tests bad, not fail: reading fewer bytes than asked sets failbit at end of file, which is
    // the usual case here.
    if (file.bad())
        return name + ": cannot be read";
    // It may have grown since it was measured.
    if (static_cast<std::uint64_t>(file.gcount()) > kSeasonRulesLimit)
        return name + ": larger than 1 MB";
    // Cut down to the bytes actually read, so the parser never sees the padding zeros.
    text.resize(static_cast<std::size_t>(file.gcount()));
    return ParseSeasonRules(text, name);
}

SeasonOptions WithRules(SeasonOptions options, const SeasonRules& rules)
{
    // Only what the file set overrides the options. A file that gives only best changes best and
    // keeps the rest.
    if (rules.points)
        options.points = *rules.points;
    if (rules.best)
        options.best = *rules.best;
    if (rules.by)
        options.by = *rules.by;
    if (rules.planned)
        options.planned = *rules.planned;
    // Drops is a list, so an empty one counts as unset and keeps the options' drops.
    if (!rules.drops.empty())
        options.drops = rules.drops;
    return options;
}
