// Arbitrary bytes as a small season folder: what follows a "\n#rules\n" is
// its season.toml, and the rest is cut at each "\n#race" into race files,
// each named by the bytes of its first line (a "/" or NUL made "_"); the
// standings are computed with every points preset, a custom list, both
// matches, best N of 0 and 1 and the cut before the last race. Findings: a
// race both read and left out, or neither; a bad rules file that does not
// stop the standings with one message naming it, or a good one that throws;
// a table whose order, shared positions or totals break the rules; starts
// that do not add up to the races' competitors; a maximum below the total;
// JSON that does not parse, names other rows or loses ties; output that is
// no UTF-8; an order of names that is not strict. The team table and each
// class's table (when the rules set them) are checked the same way, with F1
// and linear points.

#include "fuzz/support/Require.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"
#include "results/RenderFormats.h"
#include "season/SeasonTables.h"
#include "season/StandingsFormats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kMostRaces = 8;

// A folder of its own for the whole run, emptied for each input.
const std::filesystem::path& folder()
{
    static const std::filesystem::path path = [] {
        std::string pattern
            = (std::filesystem::temp_directory_path() / ("ranqor-fuzz-season-" + std::string(6, 'X'))).string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(folder()); });
        return std::filesystem::path(pattern);
    }();
    return path;
}

// The race files written, by name.
std::set<std::string> writeSeason(std::string_view input)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        std::filesystem::remove(entry.path());
    constexpr std::string_view rules = "\n#rules\n";
    if (const std::size_t at = input.find(rules); at != std::string_view::npos) {
        std::ofstream(folder() / "season.toml", std::ios::binary) << input.substr(at + rules.size());
        input = input.substr(0, at);
    }
    std::set<std::string> names;
    constexpr std::string_view cut = "\n#race";
    while (names.size() < kMostRaces) {
        const std::size_t end = input.find(cut);
        const std::string_view bytes = input.substr(0, end);
        std::string name(bytes.substr(0, std::min<std::size_t>(bytes.find('\n'), 24)));
        for (char& c : name)
            c = c == '/' || c == '\0' ? '_' : c;
        name = "r" + name + ".csv";
        if (names.insert(name).second)
            std::ofstream(folder() / name, std::ios::binary) << bytes;
        if (end == std::string_view::npos)
            break;
        input.remove_prefix(end + cut.size());
    }
    return names;
}

void requireUtf8(const std::string& text)
{
    require(ToUtf8(FromUtf8(text)) == text);
}

void checkStandings(const SeasonData& season, const SeasonOptions& options, const Standings& s)
{
    // A rules file may add negative points, results of races not started and blocks of drops.
    const bool ruled = season.rules != nullptr;
    const std::size_t races
        = options.after > 0 ? std::min<std::size_t>(season.races.size(), options.after) : season.races.size();
    require(s.races.size() == races);
    int starters = 0;
    for (const RaceSummary& race : s.races)
        starters += race.competitors;
    int starts = 0;
    std::set<std::string> keys;
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const StandingsRow& row = s.rows[i];
        require(keys.insert(row.key).second && !row.key.empty());
        require(row.results.size() == races);
        int started = 0, counted = 0, results = 0, wins = 0;
        Points total = row.adjustment;
        for (const std::optional<RaceResult>& result : row.results) {
            if (!result)
                continue;
            ++results;
            started += result->started;
            require(ruled || (result->points >= 0 && !result->disqualified && result->started));
            require(!result->place || *result->place >= 1);
            require(!result->disqualified || !result->place);
            wins += result->place == 1;
            if (result->counted) {
                ++counted;
                total += result->points;
            }
        }
        require(started == row.starts && results >= 1);
        require(total == row.points && wins == row.wins);
        require(ruled || options.best == 0 || counted == std::min(started, options.best));
        require(!row.max == (s.options.planned == 0));
        require(!row.max || *row.max >= row.points);
        require((row.contention == Contention::Unknown) == !row.max);
        require(races > 1 || !row.previous);
        starts += started;
        if (i == 0) {
            require(row.position == 1);
            continue;
        }
        const StandingsRow& above = s.rows[i - 1];
        require(above.points >= row.points);
        require(row.position == above.position || row.position == static_cast<int>(i) + 1);
        require(row.position != above.position || (above.points == row.points && above.key < row.key));
    }
    require(starts == starters);
}

void checkJson(const Standings& s)
{
    const std::string json = StandingsJson(s);
    requireUtf8(json);
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    require(error.error == QJsonParseError::NoError && doc.isObject());
    const QJsonArray rows = doc.object().value("standings").toArray();
    require(rows.size() == static_cast<qsizetype>(s.rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows[i].toObject();
        require(row.value("points").toDouble() == PointsAsDouble(s.rows[i].points));
        require(row.value("name").toString() == ToQString(s.rows[i].name));
        require(row.value("field").toString() == ToQString(s.rows[i].field));
    }
    const QJsonArray ties = doc.object().value("ties").toArray();
    require(ties.size() == static_cast<qsizetype>(s.ties.size()));
}

// The season's other tables: each keeps the rules of a table, a class's rows
// are competitors with no more starts than in their own table, and a team
// that raced has members.
void checkTables(const SeasonData& season, const SeasonOptions& options, const Standings& competitors)
{
    std::map<std::string, const StandingsRow*> rowOf;
    for (const StandingsRow& row : competitors.rows)
        rowOf[row.key] = &row;
    for (const SeasonTable& table : SeasonTables(season, options)) {
        if (table.id == kCompetitorsTable)
            continue;
        requireUtf8(table.label);
        SeasonOptions chosen = options;
        chosen.table = table.id;
        const Standings standings = ComputeStandings(season, chosen);
        require(standings.options.table == table.id && !standings.tableName.empty());
        checkStandings(season, chosen, standings);
        checkJson(standings);
        requireUtf8(StandingsCaption(standings));
        for (const StandingsRow& row : standings.rows) {
            if (table.id == kTeamsTable) {
                // Whoever raced for it scored for it, among the season's competitors.
                require(row.members.size() <= competitors.rows.size() && (row.starts == 0) == row.members.empty());
                continue;
            }
            const auto it = rowOf.find(row.key);
            require(it != rowOf.end() && row.starts <= it->second->starts && row.members.empty());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::set<std::string> written = writeSeason(std::string_view(reinterpret_cast<const char*>(data), size));
    std::optional<SeasonData> season;
    try {
        season = ReadSeason(folder().string());
    } catch (const Exception&) {
        require(false); // the folder is there
    }
    require(season.has_value());
    std::set<std::string> seen;
    for (const SeasonRace& race : season->races)
        require(seen.insert(race.file).second);
    for (const LeftOutFile& file : season->leftOut)
        require(seen.insert(file.file).second && !file.reason.empty());
    require(seen == written);
    for (std::size_t i = 1; i < season->races.size(); ++i) {
        const std::string& a = season->races[i - 1].file;
        const std::string& b = season->races[i].file;
        require(NaturalLess(a, b) && !NaturalLess(b, a) && !NaturalLess(a, a));
    }

    if (!season->rulesError.empty()) {
        require(!season->rules && season->rulesError.starts_with("season.toml:"));
        requireUtf8(season->rulesError);
        try {
            ComputeStandings(*season, {});
            require(false);
        } catch (const EConvertError& e) {
            require(e.Message() == season->rulesError);
        }
        return 0;
    }

    std::vector<std::string> schemes = PresetSchemeNames();
    schemes.push_back("3,0,1");
    for (const std::string& scheme : schemes) {
        for (MatchBy by : {MatchBy::Name, MatchBy::Field}) {
            for (int best : {0, 1}) {
                for (int after : {0, static_cast<int>(season->races.size()) - 1}) {
                    SeasonOptions options;
                    options.points = *ParsePointsScheme(scheme);
                    options.by = by;
                    options.best = best;
                    options.after = std::max(after, 0);
                    const Standings standings = ComputeStandings(*season, options);
                    checkStandings(*season, options, standings);
                    if (scheme != "f1" && scheme != "linear")
                        continue;
                    checkTables(*season, options, standings);
                    if (scheme != "f1" || best != 0)
                        continue;
                    checkJson(standings);
                    requireUtf8(StandingsCsv(standings));
                    requireUtf8(StandingsCaption(standings));
                    requireUtf8(StandingsStatus(standings));
                    requireUtf8(standings.rules);
                    for (const std::string& tie : standings.ties)
                        requireUtf8(tie);
                    for (const std::string& note : standings.notes)
                        requireUtf8(note);
                    RichEditDocument doc;
                    try {
                        WriteStandings(doc, standings);
                    } catch (const EOutOfResources&) {
                    }
                    requireUtf8(RenderText(doc, Controls::Kept));
                }
            }
        }
    }
    return 0;
}
