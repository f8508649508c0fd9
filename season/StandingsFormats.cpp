#include "season/StandingsFormats.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"
#include "results/NameMarkup.h"
#include "results/RaceTime.h"
#include "results/RenderFormats.h"
#include "results/ResultsDisplay.h"
#include "season/SeasonTables.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>

namespace {

std::string optionalNumber(const std::optional<int>& value, std::string_view none)
{
    return value ? std::to_string(*value) : std::string(none);
}

// What a race's cell shows: the points, in parentheses when they do not
// count, a non-finish marker as itself, nothing for a race not started.
std::string raceCell(const std::optional<RaceResult>& result)
{
    if (!result)
        return {};
    const std::string time = ToUtf8(result->time);
    std::string text = result->disqualified         ? std::string("DSQ")
        : !result->place && IsNonFinishMarker(time) ? time
                                                    : FormatPoints(result->points);
    return result->counted ? text : "(" + text + ")";
}

std::string changeCell(const StandingsRow& row, bool hasPrevious)
{
    if (!hasPrevious)
        return {};
    if (!row.previous)
        return "new";
    if (*row.previous == row.position)
        return "=";
    return (*row.previous > row.position ? "\u25B2" : "\u25BC")
        + std::to_string(std::abs(*row.previous - row.position));
}

int cells(std::u32string_view text)
{
    int width = 0;
    for (char32_t c : text)
        width += CellWidth(c);
    return width;
}

int cells(std::string_view utf8)
{
    return cells(FromUtf8(utf8));
}

std::string padLeft(const std::string& text, int width)
{
    return std::string(static_cast<std::size_t>(std::max(0, width - cells(text))), ' ') + text;
}

std::string padRight(const std::string& text, int width)
{
    return text + std::string(static_cast<std::size_t>(std::max(0, width - cells(text))), ' ');
}

std::string plural(std::size_t count, std::string_view one, std::string_view many)
{
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The folder's own name, as UTF-8.
std::string folderName(const std::string& folder)
{
    // "." or "season/.." name no folder by themselves: the absolute path does.
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(folder, error).lexically_normal();
    if (error)
        path = std::filesystem::path(folder).lexically_normal();
    if (!path.has_filename())
        path = path.parent_path();
    return ToUtf8(FromUtf8(path.filename().string()));
}

void plainAttributes(RichEditDocument& doc)
{
    TTextAttributes& attributes = doc.SelAttributes();
    attributes.SetColor(clBlack);
    attributes.SetStyle({});
    attributes.SetPitch(TFontPitch::fpFixed);
}

// Writes the standings into a document. Without `flush` the document's
// capacity ends the writing, as in the results view; with it, a full
// document is handed over and emptied, and the writing goes on, so that the
// headless formats hold every line.
class Pieces final {
public:
    Pieces(RichEditDocument& doc, const StandingsPiece* flush)
        : m_doc(doc)
        , m_flush(flush)
    {
    }

    // Text within a line of at most `size` characters; `write` sets its
    // own attributes. The document keeps what fits of a longer text without
    // a word: it is handed over before it would fill up.
    void Segment(std::size_t size, const std::function<void(RichEditDocument&)>& write)
    {
        if (m_flush && m_doc.Length() > 0
            && static_cast<std::size_t>(m_doc.Length()) + size + 2 > RichEditDocument::kCapacity)
            handOver();
        write(m_doc);
    }
    void Text(std::string_view text)
    {
        Segment(text.size(), [text](RichEditDocument& doc) {
            plainAttributes(doc);
            doc.SetSelText(text);
        });
    }
    // A wide season's columns may be longer than a document holds: written
    // in parts that end before a column, they can be handed over between two.
    void Columns(std::string_view columns)
    {
        constexpr std::size_t kPart = 8192;
        for (std::size_t at = 0; at < columns.size();) {
            const std::size_t next = at + kPart >= columns.size()
                ? columns.size()
                : std::min(columns.size(), columns.find("  ", at + kPart));
            Text(columns.substr(at, next - at));
            at = next;
        }
    }
    // Ends the line, or adds an empty one after a line's end.
    void LineEnd()
    {
        Segment(0, [](RichEditDocument& doc) { doc.Lines().Add(std::u32string_view()); });
    }
    void Line(std::string_view text)
    {
        Text(text);
        LineEnd();
    }
    void Finish()
    {
        if (m_flush && m_doc.Length() > 0)
            handOver();
    }

private:
    void handOver()
    {
        const std::u32string& text = m_doc.Text();
        const bool midLine = !text.empty() && !(text.size() >= 2 && text.ends_with(U"\r\n"));
        (*m_flush)(m_doc, midLine);
        m_doc.Clear();
    }

    RichEditDocument& m_doc;
    const StandingsPiece* m_flush;
};

// The file name of a race as a line of the table shows it: a line feed or
// other control in it shows as its picture and cannot start a line of its own.
std::string shownFile(const std::string& file)
{
    return Utf8Text(file, Controls::Shown);
}

// Spreadsheets take a text cell that begins with one of these for a formula.
bool looksLikeFormula(std::string_view text)
{
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

void appendCsvField(std::string& out, std::string_view text);

// A cell of text from outside (a name, a file name): one that a spreadsheet
// would run as a formula is kept as text by a leading single quote.
void appendCsvText(std::string& out, std::string_view text)
{
    if (looksLikeFormula(text))
        appendCsvField(out, "'" + std::string(text));
    else
        appendCsvField(out, text);
}

void appendCsvField(std::string& out, std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

namespace {

void writeStandings(RichEditDocument& view, const Standings& standings, const StandingsPiece* flush)
{
    view.Clear();
    Pieces out(view, flush);
    const bool hasPrevious = standings.races.size() > 1;
    const std::vector<std::string> numberHeads {"Pts", "Starts", "Wins", "Podiums", "Best"};
    // Every cell first, so that each column takes its widest.
    std::vector<std::vector<std::string>> numbers;
    numbers.reserve(standings.rows.size());
    std::vector<std::string> positions, changes;
    int positionWidth = 3, changeWidth = hasPrevious ? 3 : 0, nameWidth = 4;
    std::vector<int> numberWidths;
    for (const std::string& head : numberHeads)
        numberWidths.push_back(cells(head));
    for (std::size_t r = 0; r < standings.races.size(); ++r)
        numberWidths.push_back(std::max(3, cells(std::to_string(r + 1))));
    for (const StandingsRow& row : standings.rows) {
        positions.push_back(std::to_string(row.position));
        changes.push_back(changeCell(row, hasPrevious));
        std::vector<std::string> line;
        line.reserve(numberHeads.size() + standings.races.size());
        line.insert(line.end(),
            {FormatPoints(row.points), std::to_string(row.starts), std::to_string(row.wins),
                std::to_string(row.podiums), optionalNumber(row.best, "")});
        for (const std::optional<RaceResult>& result : row.results)
            line.push_back(raceCell(result));
        for (std::size_t c = 0; c < line.size(); ++c)
            numberWidths[c] = std::max(numberWidths[c], cells(line[c]));
        numbers.push_back(std::move(line));
        positionWidth = std::max(positionWidth, cells(positions.back()));
        changeWidth = std::max(changeWidth, cells(changes.back()));
        nameWidth = std::max(nameWidth, cells(PlainName(row.markup)));
    }
    auto numberColumns = [&](const std::vector<std::string>& line) {
        std::string text;
        for (std::size_t c = 0; c < line.size(); ++c)
            text += "  " + padLeft(line[c], numberWidths[c]);
        // A race not started at the end of a row leaves no trailing spaces.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    };
    auto lead = [&](const std::string& position, const std::string& change) {
        std::string text = padLeft(position, positionWidth);
        if (hasPrevious)
            text += "  " + padRight(change, changeWidth);
        return text;
    };

    out.Line(StandingsCaption(standings));
    out.LineEnd();
    std::vector<std::string> heads = numberHeads;
    for (std::size_t r = 0; r < standings.races.size(); ++r)
        heads.push_back(std::to_string(r + 1));
    out.Text(lead("Pos", hasPrevious ? "+/-" : "") + "   " + padRight("Name", nameWidth));
    out.Columns(numberColumns(heads));
    out.LineEnd();

    for (std::size_t i = 0; i < standings.rows.size(); ++i) {
        const StandingsRow& row = standings.rows[i];
        out.Text(lead(positions[i], changes[i]));
        out.Segment(row.markup.size(), [&row](RichEditDocument& doc) {
            plainAttributes(doc);
            WritelnNik(doc, row.markup);
        });
        const int padding = nameWidth - cells(PlainName(row.markup));
        out.Text(std::string(static_cast<std::size_t>(std::max(0, padding)), ' '));
        out.Columns(numberColumns(numbers[i]));
        out.LineEnd();
    }

    if (!standings.races.empty()) {
        out.LineEnd();
        out.Line("Races:");
        const int numberWidth = cells(std::to_string(standings.races.size()));
        for (std::size_t r = 0; r < standings.races.size(); ++r) {
            const RaceSummary& race = standings.races[r];
            std::string text = "  " + padLeft(std::to_string(r + 1), numberWidth) + "  " + shownFile(race.file) + ": "
                + plural(race.competitors, "competitor", "competitors");
            if (race.skipped > 0)
                text += ", " + plural(race.skipped, "record", "records") + " skipped";
            out.Line(text);
        }
    }
    if (!standings.ties.empty()) {
        out.LineEnd();
        out.Line("Ties:");
        for (const std::string& tie : standings.ties)
            out.Line("  " + tie);
    }
    if (!standings.leftOut.empty()) {
        out.LineEnd();
        out.Line("Left out:");
        for (const LeftOutFile& file : standings.leftOut)
            out.Line("  " + shownFile(file.file) + ": " + Utf8Text(file.reason, Controls::Shown));
    }
    out.Finish();
}

} // namespace

void WriteStandings(RichEditDocument& view, const Standings& standings)
{
    writeStandings(view, standings, nullptr);
}

void WriteStandingsInPieces(const Standings& standings, const StandingsPiece& piece)
{
    RichEditDocument doc;
    writeStandings(doc, standings, &piece);
}

std::string StandingsJson(const Standings& standings)
{
    std::string whole;
    WriteStandingsJson(standings, [&whole](std::string_view part) { whole += part; });
    return whole;
}

void WriteStandingsJson(const Standings& standings, const std::function<void(std::string_view)>& write)
{
    // Handed on a part at a time: a large season's JSON is never held whole.
    constexpr std::size_t kPart = 1 << 16;
    std::string out;
    out.reserve(2 * kPart);
    const auto handOn = [&](std::size_t above) {
        if (out.size() > above) {
            write(out);
            out.clear();
        }
    };
    auto number = [&out](long long value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, end);
    };
    auto optional = [&](const std::optional<int>& value) {
        if (value)
            number(*value);
        else
            out += "null";
    };
    // A JSON number with the decimals it needs: 72.5, 90, -1.25.
    auto points = [&out](Points value) { out += FormatPoints(value); };
    auto boolean = [&out](bool value) { out += value ? "true" : "false"; };
    auto text = [&out](std::string_view value) {
        if (value.empty())
            out += "null";
        else
            AppendJsonString(out, value);
    };
    const SeasonOptions& rules = standings.options;
    out += "{\"title\": ";
    text(standings.title);
    // Another table than the competitors' says which.
    if (!standings.options.table.empty() && standings.options.table != kCompetitorsTable) {
        out += ", \"table\": ";
        AppendJsonString(out, standings.options.table);
    }
    out += ",\n \"rules\": {\"points\": ";
    AppendJsonString(out, rules.points.name);
    out += ", \"best\": ";
    number(rules.best);
    out += ", \"match\": ";
    out += rules.by == MatchBy::Field ? "\"field\"" : "\"name\"";
    out += ", \"drops\": [";
    for (std::size_t b = 0; b < rules.drops.size(); ++b) {
        out += b ? ", {\"races\": [" : "{\"races\": [";
        for (std::size_t r = 0; r < rules.drops[b].races.size(); ++r) {
            if (r)
                out += ", ";
            number(rules.drops[b].races[r]);
        }
        out += "], \"best\": ";
        number(rules.drops[b].best);
        out += '}';
    }
    out += "], \"races\": [";
    for (std::size_t r = 0; r < standings.raceRules.size(); ++r) {
        const RaceRuleInForce& race = standings.raceRules[r];
        out += r ? ", {\"race\": " : "{\"race\": ";
        number(race.race);
        out += ", \"points\": ";
        text(race.points);
        out += ", \"weight\": ";
        points(race.weight);
        out += '}';
    }
    out += "], \"planned\": ";
    optional(rules.planned > 0 ? std::optional(rules.planned) : std::nullopt);
    out += ", \"text\": ";
    text(standings.rules);
    out += "},\n \"adjustments\": [";
    for (std::size_t a = 0; a < standings.adjustments.size(); ++a) {
        const StandingsAdjustment& adjustment = standings.adjustments[a];
        out += a ? ",\n  {\"race\": " : "\n  {\"race\": ";
        optional(adjustment.race);
        out += ", \"who\": ";
        AppendJsonString(out, adjustment.who);
        out += ", \"points\": ";
        points(adjustment.points);
        out += ", \"disqualified\": ";
        boolean(adjustment.disqualified);
        out += ", \"reason\": ";
        AppendJsonString(out, adjustment.reason);
        out += ", \"matched\": ";
        boolean(adjustment.matched);
        out += '}';
    }
    out += "],\n \"races\": [";
    for (std::size_t r = 0; r < standings.races.size(); ++r) {
        const RaceSummary& race = standings.races[r];
        out += r ? ",\n  {\"file\": " : "\n  {\"file\": ";
        AppendJsonString(out, race.file);
        out += ", \"competitors\": ";
        number(race.competitors);
        out += ", \"skipped\": ";
        number(race.skipped);
        out += '}';
    }
    out += "],\n \"left_out\": [";
    for (std::size_t f = 0; f < standings.leftOut.size(); ++f) {
        out += f ? ",\n  {\"file\": " : "\n  {\"file\": ";
        AppendJsonString(out, standings.leftOut[f].file);
        out += ", \"reason\": ";
        AppendJsonString(out, standings.leftOut[f].reason);
        out += '}';
    }
    out += "],\n \"standings\": [";
    for (std::size_t i = 0; i < standings.rows.size(); ++i) {
        const StandingsRow& row = standings.rows[i];
        out += i ? ",\n  {\"position\": " : "\n  {\"position\": ";
        number(row.position);
        out += ", \"name\": ";
        AppendJsonString(out, row.name);
        out += ", \"markup\": ";
        AppendJsonString(out, row.markup);
        out += ", \"field\": ";
        AppendJsonString(out, row.field);
        out += ", \"points\": ";
        points(row.points);
        out += ", \"adjustment\": ";
        points(row.adjustment);
        out += ", \"max\": ";
        if (row.max)
            points(*row.max);
        else
            out += "null";
        out += ", \"contention\": ";
        text(ContentionWord(row.contention));
        out += ", \"starts\": ";
        number(row.starts);
        out += ", \"wins\": ";
        number(row.wins);
        out += ", \"podiums\": ";
        number(row.podiums);
        out += ", \"best\": ";
        optional(row.best);
        out += ", \"previous\": ";
        optional(row.previous);
        if (standings.options.table == kTeamsTable) {
            out += ", \"members\": [";
            for (std::size_t m = 0; m < row.members.size(); ++m) {
                if (m)
                    out += ", ";
                AppendJsonString(out, row.members[m]);
            }
            out += ']';
        }
        out += ", \"results\": [";
        bool first = true;
        for (const std::optional<RaceResult>& result : row.results) {
            if (!first)
                out += ", ";
            first = false;
            if (!result) {
                out += "null";
                continue;
            }
            out += "{\"place\": ";
            optional(result->place);
            out += ", \"points\": ";
            points(result->points);
            out += ", \"counted\": ";
            boolean(result->counted);
            out += ", \"adjustment\": ";
            points(result->adjustment);
            out += ", \"disqualified\": ";
            boolean(result->disqualified);
            out += '}';
        }
        out += "]}";
        handOn(kPart);
    }
    out += "],\n \"ties\": [";
    for (std::size_t t = 0; t < standings.ties.size(); ++t) {
        out += t ? ",\n  " : "\n  ";
        AppendJsonString(out, standings.ties[t]);
        handOn(kPart);
    }
    out += "],\n \"notes\": [";
    for (std::size_t n = 0; n < standings.notes.size(); ++n) {
        out += n ? ",\n  " : "\n  ";
        AppendJsonString(out, standings.notes[n]);
    }
    out += "]}\n";
    handOn(0);
}

std::string StandingsCsv(const Standings& standings)
{
    // The rules' columns only where a season's rules file gives them.
    const bool adjusted = std::any_of(
        standings.rows.begin(), standings.rows.end(), [](const StandingsRow& row) { return row.adjustment != 0; });
    const bool planned = standings.options.planned > 0;
    std::string out = "Position,Name,Points,Starts,Wins,Podiums,Best,Previous";
    if (adjusted)
        out += ",Adjustment";
    if (planned)
        out += ",Max,Contention";
    for (const RaceSummary& race : standings.races) {
        out += ',';
        appendCsvText(out, ToUtf8(FromUtf8(race.file)));
    }
    out += "\r\n";
    for (const StandingsRow& row : standings.rows) {
        out += std::to_string(row.position) + ",";
        appendCsvText(out, ToUtf8(row.name));
        out += "," + FormatPoints(row.points) + "," + std::to_string(row.starts) + "," + std::to_string(row.wins) + ","
            + std::to_string(row.podiums) + "," + optionalNumber(row.best, "") + "," + optionalNumber(row.previous, "");
        if (adjusted)
            out += "," + FormatPoints(row.adjustment);
        if (planned)
            out += "," + (row.max ? FormatPoints(*row.max) : std::string()) + "," + ContentionWord(row.contention);
        for (const std::optional<RaceResult>& result : row.results) {
            out += ',';
            if (!result)
                continue;
            // A spreadsheet reads "(8)" as minus eight: the points stand as they are.
            RaceResult shown = *result;
            shown.counted = true;
            appendCsvField(out, raceCell(shown));
        }
        out += "\r\n";
    }
    return out;
}

std::string StandingsCaption(const Standings& standings)
{
    const std::string season
        = (standings.title.empty() ? Utf8Text(folderName(standings.folder), Controls::Shown) + " season"
                                   : Utf8Text(standings.title, Controls::Shown))
        + ": ";
    if (standings.racesInSeason == 0)
        return season + "no races";
    // With the races planned known, "of" counts them.
    const int of = std::max(standings.racesInSeason, standings.options.planned);
    const std::string table
        = standings.tableName.empty() ? "standings" : Utf8Text(standings.tableName, Controls::Shown);
    return season + table + " after " + std::to_string(standings.races.size()) + " of "
        + plural(static_cast<std::size_t>(of), "race", "races");
}

std::string ContentionWord(Contention contention)
{
    switch (contention) {
    case Contention::Champion:
        return "champion";
    case Contention::In:
        return "in";
    case Contention::Out:
        return "out";
    case Contention::Unknown:
        break;
    }
    return {};
}

std::string StandingsStatus(const Standings& standings)
{
    std::string text = plural(static_cast<std::size_t>(standings.racesInSeason), "race", "races") + ", "
        + (standings.options.table == kTeamsTable ? plural(standings.rows.size(), "team", "teams")
                                                  : plural(standings.rows.size(), "competitor", "competitors"));
    if (!standings.leftOut.empty())
        text += "; " + plural(standings.leftOut.size(), "file", "files") + " left out";
    return text;
}
