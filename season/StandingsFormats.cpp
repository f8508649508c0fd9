/*
 * Turns a computed Standings into the forms the program shows and exports: a fixed-pitch rich-text
 * table, JSON, HTML for one table or for every table of a season, and CSV. It also provides the
 * cell, caption and status texts that other views share. The text form measures every cell in
 * terminal cells first, then writes through Pieces. Pieces either stops at the document's capacity
 * or hands each full document to a StandingsPiece callback and carries on. JSON and HTML are built
 * in a string that partsOf passes to a write callback each time it grows past 64 KiB, and the
 * string-returning forms only collect those parts. Because raceCell, changeCell, StandingsMaxCell
 * and captionOf are shared, every form shows the same values.
 */
#include "season/StandingsFormats.h"

#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"
#include "results/NameMarkup.h"
#include "results/RaceTime.h"
#include "results/RenderFormats.h"
#include "results/ResultsDisplay.h"
#include "season/ChartData.h"
#include "season/SeasonTables.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>

namespace {

// Used for a row's best and previous positions; every call here passes an empty `none`, so an
// absent value leaves an empty cell.
std::string optionalNumber(const std::optional<int>& value, std::string_view none)
{
    return value ? std::to_string(*value) : std::string(none);
}

// What a race's cell shows: the points, in parentheses when they do not
// count, a non-finish marker as itself, nothing for a race not started.
std::string raceCell(const std::optional<RaceResult>& result)
{
    // No result means the competitor did not start that race, which gives an empty cell.
    if (!result)
        return {};
    const std::string time = ToUtf8(result->time);
    // The order of the tests matters: a disqualification shows "DSQ" whatever its time field
    // holds. An unplaced record whose time field is a non-finish marker shows that marker.
    // Anything else shows its points, including a result that holds only an adjustment. For
    // example, 1800 hundredths shows as "18".
    std::string text = result->disqualified         ? std::string("DSQ")
        : !result->place && IsNonFinishMarker(time) ? time
                                                    : FormatPoints(result->points);
    // A result that does not count is wrapped in parentheses, so a dropped 18 shows as "(18)";
    // StandingsCsv clears `counted` first so that spreadsheets do not read the cell as negative.
    return result->counted ? text : "(" + text + ")";
}

// `hasPrevious` is false when only one race was counted; the column then does not exist and every
// cell is empty.
std::string changeCell(const StandingsRow& row, bool hasPrevious)
{
    if (!hasPrevious)
        return {};
    if (!row.previous)
        return "new";
    if (*row.previous == row.position)
        return "=";
    // A smaller position number ranks higher, so a drop in the number is a rise. For example,
    // previous 5 and now 2 gives "▲3", and previous 2 and now 5 gives "▼3".
    return (*row.previous > row.position ? "\u25B2" : "\u25BC")
        + std::to_string(std::abs(*row.previous - row.position));
}

// The cells a terminal gives the text: one per user-perceived character
// (a letter with its marks, a Devanagari syllable's vowel sign, a Thai
// tone mark), two when it is East Asian wide or full-width, or shows as an
// emoji picture. Counting characters instead would push every column after
// an Indic or Thai name out of line.
int cells(std::u32string_view text)
{
    // Takes a fast path when every code point lies below U+0300, where the combining marks begin:
    // each code point is then one cell, so plain Latin text needs no grapheme segmentation.
    if (std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x300; }))
        return static_cast<int>(text.size());
    // The boundaries hold each cluster's start followed by the text's end, so each pair of
    // neighbours bounds one cluster and n+1 boundaries give n clusters.
    const std::vector<int> bounds = GraphemeBoundaries(text);
    int width = 0;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::u32string_view cluster
            = text.substr(static_cast<std::size_t>(bounds[i]), static_cast<std::size_t>(bounds[i + 1] - bounds[i]));
        // A cluster takes two cells if any of its code points is wide or has emoji presentation,
        // and one otherwise, however many marks it carries. For example, "e" followed by U+0301 is
        // one cell.
        const bool wide = std::any_of(
            cluster.begin(), cluster.end(), [](char32_t c) { return CellWidth(c) == 2 || IsEmojiPresentation(c); });
        width += wide ? 2 : 1;
    }
    return width;
}

int cells(std::string_view utf8)
{
    // Decodes first so that UTF-8 cells are counted like any other text, not by bytes.
    return cells(FromUtf8(utf8));
}

std::string padLeft(const std::string& text, int width)
{
    // Pads by terminal cells, not bytes; text already wider than `width` is returned unpadded
    // because the pad count is clamped at zero.
    return std::string(static_cast<std::size_t>(std::max(0, width - cells(text))), ' ') + text;
}

std::string padRight(const std::string& text, int width)
{
    return text + std::string(static_cast<std::size_t>(std::max(0, width - cells(text))), ' ');
}

std::string plural(std::size_t count, std::string_view one, std::string_view many)
{
    // Only a count of exactly one takes the singular: 1 gives "1 race" and 0 gives "0 races".
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The folder's own name, as UTF-8.
std::string folderName(const std::string& folder)
{
    // "." or "season/.." name no folder by themselves: the absolute path does.
    std::error_code error;
    // Makes the path absolute first, so that a relative folder such as "." still ends in a real
    // name; if absolute() fails, the given path is normalised as it stands.
    std::filesystem::path path = std::filesystem::absolute(folder, error).lexically_normal();
    if (error)
        path = std::filesystem::path(folder).lexically_normal();
    // A path that ends in a separator has an empty filename after normalising, so the name is
    // taken from its parent instead; "a/b/" gives "b".
    if (!path.has_filename())
        path = path.parent_path();
    return ToUtf8(FromUtf8(path.filename().string()));
}

void plainAttributes(RichEditDocument& doc)
{
    // Resets the selection to black, unstyled, fixed-pitch text before each plain segment, so that
    // colours or styles set by the previous write, such as a name's markup, do not run into the
    // columns.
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
    // A null `flush` selects view mode, where the document's capacity ends the output; otherwise
    // each full document goes to `flush`.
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
        // A hand-over happens only when the document already holds something, so one segment
        // larger than the whole capacity is still written into an empty document. The extra 2
        // leaves room for a line end. For example, with 10 characters free, a 9-character segment
        // is handed over first, because 9 + 2 > 10.
        if (m_flush && m_doc.Length() > 0
            && static_cast<std::size_t>(m_doc.Length()) + size + 2 > RichEditDocument::kCapacity)
            handOver();
        // In view mode the write always runs, and the document keeps what fits.
        write(m_doc);
    }
    void Text(std::string_view text)
    {
        // The size reserved is the UTF-8 byte count, which is never fewer than the characters it
        // decodes to.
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
            // A part runs about 8192 bytes and then on to the next double space at or after that
            // point, which lies in the spaces before a cell, so no cell is split across a
            // hand-over. With no double space left, the part runs to the end.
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
        // A size of 0 is enough here because Segment already reserves 2 characters for the line
        // end.
        Segment(0, [](RichEditDocument& doc) { doc.Lines().Add(std::u32string_view()); });
    }
    void Line(std::string_view text)
    {
        Text(text);
        LineEnd();
    }
    void Finish()
    {
        // Hands over what remains after the last full document; without this call the tail of a
        // headless export would never reach `flush`.
        if (m_flush && m_doc.Length() > 0)
            handOver();
    }

private:
    void handOver()
    {
        const std::u32string& text = m_doc.Text();
        // `midLine` is true when the text does not end in CR LF, meaning the hand-over fell
        // between two segments of the same line, so the receiver can join the next piece to it.
        const bool midLine = !text.empty() && !(text.size() >= 2 && text.ends_with(U"\r\n"));
        (*m_flush)(m_doc, midLine);
        // Emptied so that the next segment starts a new document; the receiver has already been
        // given this one's text.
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
    // The characters tested are =, +, -, @, tab and carriage return at the first position. For
    // example, "-5 penalty" is written as "'-5 penalty"; numeric cells are appended directly and
    // keep their sign.
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Declared ahead because appendCsvText, defined next, calls it.
void appendCsvField(std::string& out, std::string_view text);

// A cell of text from outside (a name, a file name): one that a spreadsheet
// would run as a formula is kept as text by a leading single quote.
void appendCsvText(std::string& out, std::string_view text)
{
    // The quote is added before quoting, so it ends up inside the field: =a,b becomes "'=a,b".
    if (looksLikeFormula(text))
        appendCsvField(out, "'" + std::string(text));
    else
        appendCsvField(out, text);
}

void appendCsvField(std::string& out, std::string_view text)
{
    // Only a field holding a comma, a quote, CR or LF is quoted; any other field is written bare.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        // Each inner quote is doubled inside the quoted field, so a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Output held in `out` handed to `write` each time it passes `above`.
auto partsOf(std::string& out, const std::function<void(std::string_view)>& write, std::size_t part)
{
    // Reserves two parts because the buffer is checked only after it passes a part, and may grow
    // by a row or section beyond it first.
    out.reserve(2 * part);
    // The lambda holds `out` and `write` by reference, so both must outlive it; every caller keeps
    // all three in one scope. Passing `part` hands over mid-stream, and passing 0 at the end hands
    // over whatever is left, skipping only an empty buffer.
    return [&out, &write](std::size_t above) {
        if (out.size() > above) {
            write(out);
            out.clear();
        }
    };
}

} // namespace

namespace {

void writeStandings(RichEditDocument& view, const Standings& standings, const StandingsPiece* flush)
{
    // Clears the document so the view starts empty; in pieces mode the document is new anyway.
    view.Clear();
    Pieces out(view, flush);
    // Change column only when at least two races were counted, since a change needs a race before.
    const bool hasPrevious = standings.races.size() > 1;
    // "Max" beside the points when the season plans its races: the most each
    // can still reach, and where that leaves them.
    const bool hasMax = std::any_of(
        standings.rows.begin(), standings.rows.end(), [](const StandingsRow& row) { return row.max.has_value(); });
    std::vector<std::string> numberHeads {"Pts", "Starts", "Wins", "Podiums", "Best"};
    if (hasMax)
        numberHeads.insert(numberHeads.begin() + 1, "Max");
    // Every cell first, so that each column takes its widest.
    std::vector<std::vector<std::string>> numbers;
    numbers.reserve(standings.rows.size());
    std::vector<std::string> positions, changes;
    // Minimum widths fit the heads "Pos", "+/-" and "Name"; each number column starts at its
    // head's width and each race column at three cells.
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
        line.push_back(FormatPoints(row.points));
        if (hasMax)
            line.push_back(StandingsMaxCell(row));
        line.insert(line.end(),
            {std::to_string(row.starts), std::to_string(row.wins), std::to_string(row.podiums),
                optionalNumber(row.best, "")});
        // Cells follow the heads' order: the fixed number cells, then one cell per race of the
        // table, including empty cells for races not started, so index c matches numberWidths[c].
        for (const std::optional<RaceResult>& result : row.results)
            line.push_back(raceCell(result));
        for (std::size_t c = 0; c < line.size(); ++c)
            numberWidths[c] = std::max(numberWidths[c], cells(line[c]));
        numbers.push_back(std::move(line));
        positionWidth = std::max(positionWidth, cells(positions.back()));
        changeWidth = std::max(changeWidth, cells(changes.back()));
        // Measured on the plain text the markup draws, because colours and styles take no cells.
        nameWidth = std::max(nameWidth, cells(PlainName(row.markup)));
    }
    // Each cell is right-aligned to its column's width after a two-space gap.
    auto numberColumns = [&](const std::vector<std::string>& line) {
        std::string text;
        for (std::size_t c = 0; c < line.size(); ++c)
            text += "  " + padLeft(line[c], numberWidths[c]);
        // A race not started at the end of a row leaves no trailing spaces.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    };
    // The position is right-aligned, and the change, when shown, is left-aligned after two spaces.
    auto lead = [&](const std::string& position, const std::string& change) {
        std::string text = padLeft(position, positionWidth);
        if (hasPrevious)
            text += "  " + padRight(change, changeWidth);
        return text;
    };

    // The caption and the rules line come first, then a blank line, then the header row.
    out.Line(StandingsCaption(standings));
    if (!standings.rules.empty())
        out.Line(Utf8Text(standings.rules, Controls::Shown));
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
        // The name is drawn with its own markup, so its colours and styles appear in the view; its
        // size in code points bounds the hand-over check.
        out.Segment(row.markup.size(), [&row](RichEditDocument& doc) {
            plainAttributes(doc);
            WritelnNik(doc, row.markup);
        });
        // Padding is measured from the plain name, like nameWidth, so the number columns of every
        // row start at the same cell.
        const int padding = nameWidth - cells(PlainName(row.markup));
        out.Text(std::string(static_cast<std::size_t>(std::max(0, padding)), ' '));
        out.Columns(numberColumns(numbers[i]));
        out.LineEnd();
    }

    if (!standings.races.empty()) {
        out.LineEnd();
        out.Line("Races:");
        // Race numbers are right-aligned to the widest: with 12 races the width is 2, so race 1
        // shows as " 1".
        const int numberWidth = cells(std::to_string(standings.races.size()));
        for (std::size_t r = 0; r < standings.races.size(); ++r) {
            const RaceSummary& race = standings.races[r];
            std::string text = "  " + padLeft(std::to_string(r + 1), numberWidth) + "  " + shownFile(race.file) + ": "
                + plural(race.competitors, "competitor", "competitors");
            // Skipped records are mentioned only when there are some.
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
    if (!standings.notes.empty()) {
        out.LineEnd();
        out.Line("Notes:");
        for (const std::string& note : standings.notes)
            out.Line("  " + Utf8Text(note, Controls::Shown));
    }
    if (!standings.leftOut.empty()) {
        out.LineEnd();
        out.Line("Left out:");
        for (const LeftOutFile& file : standings.leftOut)
            out.Line("  " + shownFile(file.file) + ": " + Utf8Text(file.reason, Controls::Shown));
    }
    // Required so that pieces mode also passes on the last partial document.
    out.Finish();
}

} // namespace

void WriteStandings(RichEditDocument& view, const Standings& standings)
{
    // View mode: text beyond the document's capacity is not shown.
    writeStandings(view, standings, nullptr);
}

void WriteStandingsInPieces(const Standings& standings, const StandingsPiece& piece)
{
    // A scratch document whose full contents go to `piece`, however long the standings are.
    RichEditDocument doc;
    writeStandings(doc, standings, &piece);
}

std::string StandingsJson(const Standings& standings)
{
    std::string whole;
    // Collects every part into a single string, for callers that want the whole JSON at once.
    WriteStandingsJson(standings, [&whole](std::string_view part) { whole += part; });
    return whole;
}

void WriteStandingsJson(const Standings& standings, const std::function<void(std::string_view)>& write)
{
    // Handed on a part at a time: a large season's JSON is never held whole.
    constexpr std::size_t kPart = 1 << 16;
    std::string out;
    const auto handOn = partsOf(out, write, kPart);
    // Twenty-four characters hold any long long, whose longest form, with its sign, is 20
    // characters.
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
    // Empty text becomes null, so an untitled season, a race rule on the season's scheme, or a
    // missing rules line shows as null. Fields that may legitimately be empty call
    // AppendJsonString directly instead.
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
    // Any value other than MatchBy::Field is written as "name".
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
    // This "races" key, inside "rules", lists the race rules in force; the top-level "races" key
    // further on lists the races counted.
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
    // A count of 0 or less means the number of planned races is not known and is written as null.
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
        // An Unknown contention has no word and is therefore written as null.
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
        // Only the teams table lists the competitors who scored for each row.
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
            // A race not started is null, which keeps each array at one entry per race.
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
        // Checked after each row, so the buffer holds about a part plus one row before it is
        // passed on.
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
    // A threshold of 0 hands over whatever remains, closing brace included.
    handOn(0);
}

namespace {

void appendHtml(std::string& out, std::u32string_view text)
{
    // Each code point is first replaced by its control picture, if it has one, and then
    // HTML-escaped, so a line feed in a name cannot break the markup.
    for (char32_t c : text)
        AppendHtmlEscaped(out, ControlPicture(c));
}

// Text from outside (a file name, a reason) with its controls and direction
// marks shown, as a terminal shows them.
void appendHtml(std::string& out, std::string_view utf8)
{
    // The UTF-8 overload first shows controls and direction marks as Utf8Text does, then escapes
    // the result as above.
    appendHtml(out, FromUtf8(Utf8Text(utf8, Controls::Shown)));
}

// The name as WritelnNik draws it: a span per run of colour and style, the
// whole an isolate, so that a right-to-left name moves nothing around it.
void appendNameHtml(std::string& out, std::u32string_view markup)
{
    // Draws the name into a scratch document to get its runs of attributes, the same ones the text
    // view gets.
    RichEditDocument name;
    WritelnNik(name, markup);
    const std::u32string& text = name.Text();
    // The view's gap before a name is the table's here.
    const std::size_t first = std::min(text.find_first_not_of(U' '), text.size());
    out += "<bdi>";
    for (const RichEditDocument::Run& run : name.Runs()) {
        // Each run is clamped to the part from `first` to the end of the text; a run lying wholly
        // in the gap, or empty, is skipped.
        const auto start = std::max(first, static_cast<std::size_t>(run.start));
        const auto end = std::min(static_cast<std::size_t>(run.end), text.size());
        if (start >= end)
            continue;
        // A run whose attributes produce no CSS is written without a span.
        const std::string css = HtmlStyleOf(run.attributes);
        if (!css.empty()) {
            out += "<span style=\"";
            out += css;
            out += "\">";
        }
        appendHtml(out, std::u32string_view(text).substr(start, end - start));
        if (!css.empty())
            out += "</span>";
    }
    out += "</bdi>";
}

// The page's look: the reader's light or dark scheme, the header row and
// the position-to-name columns kept in sight while the table scrolls. A name
// keeps the colours its file gave it, which were chosen for a light page:
// on a dark one it sits on a light ground of its own.
constexpr std::string_view kHtmlStyle = R"(
:root { color-scheme: light dark; --paper: #ffffff; --ink: #1a1a1a; --line: #d0d0d0; --head: #eef0f3;
  --dim: #767676; --accent: #0b5cad; }
@media (prefers-color-scheme: dark) {
  :root { --paper: #1e1f22; --ink: #e6e6e6; --line: #44464b; --head: #2b2d31; --dim: #a0a0a0; --accent: #8ab4f8; }
  td.name bdi, th.name bdi { background: #f6f6f6; color: #1a1a1a; padding: 0 0.25em; border-radius: 3px; }
}
body { margin: 1em; background: var(--paper); color: var(--ink);
  font-family: "Liberation Sans", Arial, sans-serif; font-size: 14px; }
h1 { font-size: 1.3em; margin: 0 0 0.2em; }
p.rules { margin: 0 0 0.8em; color: var(--dim); }
div.table { overflow: auto; max-height: 80vh; border: 1px solid var(--line); }
table { border-collapse: separate; border-spacing: 0; font-variant-numeric: tabular-nums; }
th, td { padding: 0.25em 0.6em; border-bottom: 1px solid var(--line); white-space: nowrap; background: var(--paper); }
thead th { position: sticky; top: 0; z-index: 2; background: var(--head); text-align: right; }
thead th.name, th.name { text-align: left; }
th.name { position: sticky; left: 0; z-index: 1; font-weight: normal; border-right: 1px solid var(--line); }
thead th.name { z-index: 3; font-weight: bold; }
td { text-align: right; }
td.change { text-align: left; }
td.dropped { color: var(--dim); font-style: italic; }
td.dsq { color: #c62828; font-weight: bold; }
td.champion { font-weight: bold; color: var(--accent); }
td.out { color: var(--dim); }
figure { margin: 1.2em 0; }
figure svg { max-width: 100%; height: auto; background: #ffffff; }
h2 { font-size: 1.05em; margin: 1.2em 0 0.3em; }
ul { margin: 0; padding-left: 1.4em; }
)";

} // namespace

namespace {

// "Club Cup 2026: <table> after 7 of 16 races".
std::string captionOf(const Standings& standings, const std::string& table)
{
    // Without a title the folder's name is used. For example, folder "clubcup" with 12 of 12 races
    // read, a cut after 7, and 16 planned gives "clubcup season: standings after 7 of 16 races".
    const std::string season
        = (standings.title.empty() ? Utf8Text(folderName(standings.folder), Controls::Shown) + " season"
                                   : Utf8Text(standings.title, Controls::Shown))
        + ": ";
    // A season with no races gets no table word and no counts.
    if (standings.racesInSeason == 0)
        return season + "no races";
    // With the races planned known, "of" counts them.
    const int of = std::max(standings.racesInSeason, standings.options.planned);
    return season + table + " after " + std::to_string(standings.races.size()) + " of "
        + plural(static_cast<std::size_t>(of), "race", "races");
}

} // namespace

namespace {

void appendHtmlHead(std::string& out, std::string_view title)
{
    // The style is embedded in the page, so the file needs nothing beside it to display.
    out += "<!DOCTYPE html>\n<html lang=\"en\" dir=\"ltr\">\n<head>\n<meta charset=\"utf-8\"/>\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>";
    appendHtml(out, title);
    out += "</title>\n<style>";
    out += kHtmlStyle;
    out += "</style>\n</head>\n<body>\n";
}

// One table: its caption as a heading of `level` (1 on a page of its own),
// the rules line, the table, the chart, the ties, notes and files left out
// (headed one level below).
void appendHtmlSection(std::string& out, const Standings& standings, std::string_view chartSvg, int level,
    const std::function<void(std::size_t)>& handOn, std::size_t part)
{
    const std::string caption = StandingsCaption(standings);
    const bool hasPrevious = standings.races.size() > 1;
    const bool hasMax = std::any_of(
        standings.rows.begin(), standings.rows.end(), [](const StandingsRow& row) { return row.max.has_value(); });
    // Sub-headings are one level below the caption: level 1 gives h1 and h2, and level 2 gives h2
    // and h3.
    const std::string h = "h" + std::to_string(level);
    const std::string sub = "h" + std::to_string(level + 1);
    out += "<" + h + ">";
    appendHtml(out, caption);
    out += "</" + h + ">\n";
    if (!standings.rules.empty()) {
        out += "<p class=\"rules\">";
        appendHtml(out, standings.rules);
        out += "</p>\n";
    }

    out += "<div class=\"table\">\n<table>\n<thead>\n<tr><th scope=\"col\">Pos</th>";
    if (hasPrevious)
        out += "<th scope=\"col\" class=\"change\" title=\"Change since the race before\">+/-</th>";
    out += "<th scope=\"col\" class=\"name\">Name</th><th scope=\"col\">Pts</th>";
    if (hasMax)
        out += "<th scope=\"col\" title=\"The most each can still reach\">Max</th>";
    out += "<th scope=\"col\">Starts</th><th scope=\"col\">Wins</th><th scope=\"col\">Podiums</th>"
           "<th scope=\"col\">Best</th>";
    for (const RaceSummary& race : standings.races) {
        // The full file name goes in the tooltip, and RaceLabel's shorter form is shown in the
        // header.
        out += "<th scope=\"col\" class=\"race\" title=\"";
        appendHtml(out, race.file);
        out += "\">";
        appendHtml(out, RaceLabel(race.file));
        out += "</th>";
    }
    out += "</tr>\n</thead>\n<tbody>\n";

    for (const StandingsRow& row : standings.rows) {
        out += "<tr><td>" + std::to_string(row.position) + "</td>";
        if (hasPrevious) {
            out += "<td class=\"change\">";
            // Passing true is enough, since this column exists only when hasPrevious is set.
            appendHtml(out, changeCell(row, true));
            out += "</td>";
        }
        out += "<th scope=\"row\" class=\"name\">";
        appendNameHtml(out, row.markup);
        out += "</th><td>" + FormatPoints(row.points) + "</td>";
        if (hasMax) {
            const std::string word = ContentionWord(row.contention);
            // The contention word is also the cell's class, so "champion" and "out" pick up their
            // styles from kHtmlStyle.
            out += word.empty() ? "<td>" : "<td class=\"" + word + "\">";
            out += StandingsMaxCell(row) + "</td>";
        }
        out += "<td>" + std::to_string(row.starts) + "</td><td>" + std::to_string(row.wins) + "</td><td>"
            + std::to_string(row.podiums) + "</td><td>" + optionalNumber(row.best, "") + "</td>";
        for (const std::optional<RaceResult>& result : row.results) {
            if (!result) {
                out += "<td></td>";
                continue;
            }
            // A disqualification takes the "dsq" class before the counted test; a dropped result
            // gets "dropped" as well as the parentheses from raceCell.
            out += result->disqualified ? "<td class=\"dsq\">" : result->counted ? "<td>" : "<td class=\"dropped\">";
            appendHtml(out, raceCell(result));
            out += "</td>";
        }
        out += "</tr>\n";
        // Hands over after each row once a part has filled, so a long table is not held whole.
        handOn(part);
    }
    out += "</tbody>\n</table>\n</div>\n";

    // The chart is kept only from "<svg" on, so any text before it stays out of the page; a chart
    // without "<svg", such as an empty one, adds no figure.
    if (const std::size_t svg = chartSvg.find("<svg"); svg != std::string_view::npos) {
        out += "<figure>\n";
        // An element of the page: the document's own prologue stays out.
        out += chartSvg.substr(svg);
        out += "\n</figure>\n";
    }
    // A list with no items writes neither its heading nor an empty list.
    const auto list = [&](std::string_view heading, const std::vector<std::string>& items) {
        if (items.empty())
            return;
        out += "<" + sub + ">";
        out += heading;
        out += "</" + sub + ">\n<ul>\n";
        for (const std::string& item : items) {
            out += "<li>";
            appendHtml(out, item);
            out += "</li>\n";
            handOn(part);
        }
        out += "</ul>\n";
    };
    list("Ties", standings.ties);
    list("Notes", standings.notes);
    // Each file is joined to its reason; appendHtml then escapes the joined text and shows its
    // controls.
    std::vector<std::string> leftOut;
    for (const LeftOutFile& file : standings.leftOut)
        leftOut.push_back(file.file + ": " + file.reason);
    list("Left out", leftOut);
}

} // namespace

void WriteStandingsHtml(
    const Standings& standings, std::string_view chartSvg, const std::function<void(std::string_view)>& write)
{
    constexpr std::size_t kPart = 1 << 16;
    std::string out;
    // Converted to std::function so that appendHtmlSection can take it; it still holds `out` and
    // `write` by reference.
    const std::function<void(std::size_t)> handOn = partsOf(out, write, kPart);
    appendHtmlHead(out, StandingsCaption(standings));
    appendHtmlSection(out, standings, chartSvg, 1, handOn, kPart);
    out += "</body>\n</html>\n";
    handOn(0);
}

void WriteAllStandingsHtml(const SeasonData& season, const SeasonOptions& options, const Standings& shown,
    std::string_view chartSvg, const std::function<void(std::string_view)>& write)
{
    constexpr std::size_t kPart = 1 << 16;
    std::string out;
    const std::function<void(std::size_t)> handOn = partsOf(out, write, kPart);
    // The page's caption uses the shown table's counts with "all tables" as its table word, e.g.
    // "clubcup season: all tables after 7 of 16 races".
    appendHtmlHead(out, captionOf(shown, "all tables"));
    out += "<h1>";
    appendHtml(out, captionOf(shown, "all tables"));
    out += "</h1>\n";
    // The competitors' table is compared as an empty id on both sides, so an id of "" and an id of
    // kCompetitorsTable match.
    const std::string shownTable = shown.options.table == kCompetitorsTable ? std::string() : shown.options.table;
    // One table at a time, so that the page holds no more than one besides
    // the shown one.
    for (const SeasonTable& table : SeasonTables(season, options)) {
        const std::string id = table.id == kCompetitorsTable ? std::string() : table.id;
        out += "<section>\n";
        if (id == shownTable) {
            // The shown table reuses the standings already computed, and is the only section with
            // a chart.
            appendHtmlSection(out, shown, chartSvg, 2, handOn, kPart);
        } else {
            // Every other table is computed from the same `options` with only the table changed;
            // its Standings lasts only for its own section. ComputeStandings may throw, and any
            // parts already handed to `write` stay handed.
            SeasonOptions other = options;
            other.table = id;
            appendHtmlSection(out, ComputeStandings(season, other), {}, 2, handOn, kPart);
        }
        out += "</section>\n";
        // Hands over after each section, so a large section goes out before the next table is
        // computed.
        handOn(kPart);
    }
    out += "</body>\n</html>\n";
    handOn(0);
}

std::string AllStandingsHtml(
    const SeasonData& season, const SeasonOptions& options, const Standings& shown, std::string_view chartSvg)
{
    std::string whole;
    WriteAllStandingsHtml(season, options, shown, chartSvg, [&whole](std::string_view part) { whole += part; });
    return whole;
}

std::string StandingsHtml(const Standings& standings, std::string_view chartSvg)
{
    std::string whole;
    WriteStandingsHtml(standings, chartSvg, [&whole](std::string_view part) { whole += part; });
    return whole;
}

std::string StandingsCsv(const Standings& standings)
{
    // The rules' columns only where a season's rules file gives them.
    const bool adjusted = std::any_of(
        standings.rows.begin(), standings.rows.end(), [](const StandingsRow& row) { return row.adjustment != 0; });
    const bool planned = standings.options.planned > 0;
    // Rows end in CR LF; race columns are headed by their file names, guarded against being read
    // as formulas.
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
        // The plain name is used; the markup's colours have no place in CSV.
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
            // Forced to counted so that a dropped 8 shows as "8" and not "(8)"; "DSQ" and
            // non-finish markers still show as themselves.
            shown.counted = true;
            appendCsvField(out, raceCell(shown));
        }
        out += "\r\n";
    }
    return out;
}

std::string StandingsCaption(const Standings& standings)
{
    // Without a table name the caption says "standings", as for the competitors' table.
    return captionOf(standings,
        standings.tableName.empty() ? std::string("standings") : Utf8Text(standings.tableName, Controls::Shown));
}

std::string StandingsMaxCell(const StandingsRow& row)
{
    // Joins the max with the contention word: 4350 hundredths with In gives "43.5 in". A word
    // alone shows by itself, and with neither the cell is empty.
    std::string text = row.max ? FormatPoints(*row.max) : std::string();
    const std::string word = ContentionWord(row.contention);
    if (!word.empty())
        text += text.empty() ? word : " " + word;
    return text;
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
    // Unknown gives an empty word, which callers treat as no word: no suffix, no class, or null in
    // JSON.
    return {};
}

std::string StandingsStatus(const Standings& standings)
{
    // Counts races before the cut, and names rows "teams" only for the teams table, e.g. "12
    // races, 30 competitors; 2 files left out".
    std::string text = plural(static_cast<std::size_t>(standings.racesInSeason), "race", "races") + ", "
        + (standings.options.table == kTeamsTable ? plural(standings.rows.size(), "team", "teams")
                                                  : plural(standings.rows.size(), "competitor", "competitors"));
    if (!standings.leftOut.empty())
        text += "; " + plural(standings.leftOut.size(), "file", "files") + " left out";
    return text;
}

std::string StandingsRaceCell(const std::optional<RaceResult>& result)
{
    // Exposed so that other views show race cells exactly as these exports do.
    return raceCell(result);
}

std::string StandingsChangeCell(const StandingsRow& row, bool afterFirstRace)
{
    // `afterFirstRace` has the same meaning as `hasPrevious` in changeCell: false leaves every
    // cell empty.
    return changeCell(row, afterFirstRace);
}
