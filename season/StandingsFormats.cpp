#include "season/StandingsFormats.h"

#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"
#include "results/NameMarkup.h"
#include "results/RaceTime.h"
#include "results/RenderFormats.h"
#include "results/ResultsDisplay.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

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
    std::string text = !result->place && IsNonFinishMarker(time) ? time : std::to_string(result->points);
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

// A line of plain fixed-pitch text in black, as the results view writes its lines.
void writeLine(RichEditDocument& view, std::string_view text)
{
    TTextAttributes& attributes = view.SelAttributes();
    attributes.SetColor(clBlack);
    attributes.SetStyle({});
    attributes.SetPitch(TFontPitch::fpFixed);
    view.SetSelText(text);
    view.Lines().Add(std::u32string_view());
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

void WriteStandings(RichEditDocument& view, const Standings& standings)
{
    view.Clear();
    const bool hasPrevious = standings.races.size() > 1;
    const std::vector<std::string> numberHeads {"Pts", "Starts", "Wins", "Podiums", "Best"};
    // Every cell first, so that each column takes its widest.
    std::vector<std::vector<std::string>> numbers;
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
        std::vector<std::string> line {std::to_string(row.points), std::to_string(row.starts), std::to_string(row.wins),
            std::to_string(row.podiums), optionalNumber(row.best, "")};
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

    writeLine(view, StandingsCaption(standings));
    view.Lines().Add(std::u32string_view());
    std::vector<std::string> heads = numberHeads;
    for (std::size_t r = 0; r < standings.races.size(); ++r)
        heads.push_back(std::to_string(r + 1));
    writeLine(view, lead("Pos", hasPrevious ? "+/-" : "") + "   " + padRight("Name", nameWidth) + numberColumns(heads));

    TTextAttributes& attributes = view.SelAttributes();
    for (std::size_t i = 0; i < standings.rows.size(); ++i) {
        const StandingsRow& row = standings.rows[i];
        attributes.SetColor(clBlack);
        attributes.SetStyle({});
        attributes.SetPitch(TFontPitch::fpFixed);
        view.SetSelText(lead(positions[i], changes[i]));
        WritelnNik(view, row.markup);
        attributes.SetColor(clBlack);
        attributes.SetStyle({});
        const int padding = nameWidth - cells(PlainName(row.markup));
        view.SetSelText(std::string(static_cast<std::size_t>(std::max(0, padding)), ' ') + numberColumns(numbers[i]));
        view.Lines().Add(std::u32string_view());
    }

    if (!standings.races.empty()) {
        view.Lines().Add(std::u32string_view());
        writeLine(view, "Races:");
        const int numberWidth = cells(std::to_string(standings.races.size()));
        for (std::size_t r = 0; r < standings.races.size(); ++r) {
            const RaceSummary& race = standings.races[r];
            std::string text = "  " + padLeft(std::to_string(r + 1), numberWidth) + "  " + ToUtf8(FromUtf8(race.file))
                + ": " + plural(race.competitors, "competitor", "competitors");
            if (race.skipped > 0)
                text += ", " + plural(race.skipped, "record", "records") + " skipped";
            writeLine(view, text);
        }
    }
    if (!standings.ties.empty()) {
        view.Lines().Add(std::u32string_view());
        writeLine(view, "Ties:");
        for (const std::string& tie : standings.ties)
            writeLine(view, "  " + tie);
    }
    if (!standings.leftOut.empty()) {
        view.Lines().Add(std::u32string_view());
        writeLine(view, "Left out:");
        for (const LeftOutFile& file : standings.leftOut)
            writeLine(view, "  " + ToUtf8(FromUtf8(file.file)) + ": " + file.reason);
    }
}

std::string StandingsJson(const Standings& standings)
{
    std::string out;
    std::size_t results = 0;
    for (const StandingsRow& row : standings.rows)
        results += row.results.size();
    out.reserve(256 + standings.races.size() * 64 + standings.rows.size() * 256 + results * 48);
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
    out += "{\"races\": [";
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
        out += ", \"points\": ";
        number(row.points);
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
        out += ", \"results\": [";
        for (std::size_t r = 0; r < row.results.size(); ++r) {
            if (r)
                out += ", ";
            const std::optional<RaceResult>& result = row.results[r];
            if (!result) {
                out += "null";
                continue;
            }
            out += "{\"place\": ";
            optional(result->place);
            out += ", \"points\": ";
            number(result->points);
            out += result->counted ? ", \"counted\": true}" : ", \"counted\": false}";
        }
        out += "]}";
    }
    out += "]}\n";
    return out;
}

std::string StandingsCsv(const Standings& standings)
{
    std::string out = "Position,Name,Points,Starts,Wins,Podiums,Best,Previous";
    for (const RaceSummary& race : standings.races) {
        out += ',';
        appendCsvField(out, ToUtf8(FromUtf8(race.file)));
    }
    out += "\r\n";
    for (const StandingsRow& row : standings.rows) {
        out += std::to_string(row.position) + ",";
        appendCsvField(out, ToUtf8(row.name));
        out += "," + std::to_string(row.points) + "," + std::to_string(row.starts) + "," + std::to_string(row.wins)
            + "," + std::to_string(row.podiums) + "," + optionalNumber(row.best, "") + ","
            + optionalNumber(row.previous, "");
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
    const std::string season = folderName(standings.folder) + " season: ";
    if (standings.racesInSeason == 0)
        return season + "no races";
    return season + "standings after " + std::to_string(standings.races.size()) + " of "
        + plural(static_cast<std::size_t>(standings.racesInSeason), "race", "races");
}

std::string StandingsStatus(const Standings& standings)
{
    std::string text = plural(static_cast<std::size_t>(standings.racesInSeason), "race", "races") + ", "
        + plural(standings.rows.size(), "competitor", "competitors");
    if (!standings.leftOut.empty())
        text += "; " + plural(standings.leftOut.size(), "file", "files") + " left out";
    return text;
}
