// ranqor-render: a results file rendered headless, as the results view would
// show it, or a folder of race files as season standings.
//
//   ranqor-render [OPTION]... FILE            (options in kOptions below; --help lists them)
//   ranqor-render --season FOLDER [OPTION]...
//
// Exit status: 0 when the file or season was rendered, 1 when rendering
// stopped with an error (what was written before it is still printed; the
// error goes to standard error), a season has nothing to count or its rules
// file is bad, 2 for bad arguments.
//
// Whatever goes to a terminal shows a file's control characters as their
// pictures, so a file cannot drive it. Each stream is judged on its own:
// text written to a pipe or file is data and stays exact.

#include "Version.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "results/RenderFormats.h"
#include "results/ResultsDisplay.h"
#include "season/Season.h"
#include "season/SeasonRules.h"
#include "season/SeasonTables.h"
#include "season/StandingsFormats.h"
#include "season/StandingsHistory.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

enum class Format { Text, Ansi, Html, Json, Csv };

// What the command line asks for.
struct Request {
    enum class Action { Render, Help, Version };
    Action action = Action::Render;
    std::optional<Format> format;
    ResultsOptions options;
    std::optional<std::string> file;
    std::optional<std::string> season; // the folder, for standings
    SeasonOptions standings;
    std::optional<std::string> rules; // a rules file in place of the folder's season.toml
    bool noRules = false; // the folder's season.toml is not read
    std::vector<std::string_view> seasonOnly; // options given that only standings take
    std::vector<std::string_view> fileOnly; // options given that only a file takes
};

std::optional<Format> parseFormat(std::string_view name)
{
    if (name == "text")
        return Format::Text;
    if (name == "ansi")
        return Format::Ansi;
    if (name == "html")
        return Format::Html;
    if (name == "json")
        return Format::Json;
    if (name == "csv")
        return Format::Csv;
    return std::nullopt;
}

// One option: its row in the help and what it does. An option with a value
// takes it as the next argument or after "=".
struct Option {
    std::string_view name;
    std::string_view shortName; // empty when there is none
    std::string_view value; // the value's name in the help; empty for a switch
    std::string_view help; // lines of the help's second column, "\n" between them
    // Takes the value (empty for a switch); says what is wrong with it, if anything.
    std::optional<std::string> (*apply)(Request&, std::string_view value);
};

// A season option's whole number of 0 or more, within an int, into `into`;
// says what is wrong otherwise.
std::optional<std::string> seasonNumber(
    Request& request, std::string_view option, std::string_view value, int SeasonOptions::*into)
{
    int number = 0;
    const auto [end, problem] = std::from_chars(value.data(), value.data() + value.size(), number);
    const bool digits = !value.empty() && value.front() != '-' && end == value.data() + value.size();
    if (digits && problem == std::errc::result_out_of_range)
        return "option '" + std::string(option) + "': '" + std::string(value) + "' is too large; the largest value is "
            + std::to_string(std::numeric_limits<int>::max());
    if (!digits || problem != std::errc())
        return "option '" + std::string(option) + "': '" + std::string(value) + "' is not a whole number of 0 or more";
    request.standings.*into = number;
    request.seasonOnly.push_back(option);
    return std::nullopt;
}

constexpr Option kOptions[] = {
    {"--format", "", "FORMAT",
        "text, ansi, html, json or csv (standings only);\nansi when standard output is a terminal, text\notherwise",
        [](Request& request, std::string_view value) -> std::optional<std::string> {
            request.format = parseFormat(value);
            if (!request.format)
                return "unknown format '" + std::string(value) + "'";
            return std::nullopt;
        }},
    {"--encoding", "", "NAME",
        "read FILE as auto (the default: a byte-order mark,\nvalid UTF-8, else Windows-1251), utf-8, utf-16,\n"
        "utf-16le, utf-16be, windows-1251, windows-1252,\niso-8859-2 or koi8-r, or another name of one of them\n"
        "(utf8, cp1251, latin2, ...)",
        [](Request& request, std::string_view value) -> std::optional<std::string> {
            if (!ChoiceFromName(value, request.options.encoding))
                return "unknown encoding '" + std::string(value) + "' (valid names: " + ChoiceShortNames() + ")";
            request.fileOnly.push_back("--encoding");
            return std::nullopt;
        }},
    {"--gaps", "", "", "a column after each race time: how far behind\nthe first timed record it is",
        [](Request& request, std::string_view) -> std::optional<std::string> {
            request.options.gaps = true;
            request.fileOnly.push_back("--gaps");
            return std::nullopt;
        }},
    {"--season", "", "FOLDER",
        "standings of the race files (*.csv) in FOLDER,\nin natural order of their names, instead of FILE",
        [](Request& request, std::string_view value) -> std::optional<std::string> {
            if (value.empty())
                return std::string("option '--season' needs a folder");
            request.season = std::string(value);
            return std::nullopt;
        }},
    {"--points", "", "SCHEME",
        "points per place: f1 (the default), f1-sprint,\nmotogp, motogp-sprint, indycar, linear, or a\n"
        "list such as 30,25,21,18",
        [](Request& request, std::string_view value) -> std::optional<std::string> {
            std::string error;
            const std::optional<PointsScheme> scheme = ParsePointsScheme(value, &error);
            if (!scheme)
                return "option '--points': " + error;
            request.standings.points = *scheme;
            request.seasonOnly.push_back("--points");
            return std::nullopt;
        }},
    {"--best", "", "N", "count each competitor's best N results;\n0 (the default): every race counts",
        [](Request& request, std::string_view value) {
            return seasonNumber(request, "--best", value, &SeasonOptions::best);
        }},
    {"--by", "", "KEY", "match competitors by name (the default) or by\nthe bracket field: name or field",
        [](Request& request, std::string_view value) -> std::optional<std::string> {
            if (value == "name")
                request.standings.by = MatchBy::Name;
            else if (value == "field")
                request.standings.by = MatchBy::Field;
            else
                return "option '--by': unknown key '" + std::string(value) + "', use name or field";
            request.seasonOnly.push_back("--by");
            return std::nullopt;
        }},
    {"--after", "", "K", "standings after the first K races;\n0 (the default): after all of them",
        [](Request& request, std::string_view value) {
            return seasonNumber(request, "--after", value, &SeasonOptions::after);
        }},
    {"--table", "", "TABLE",
        "the table to write: competitors (the default),\nteams, or class:NAME for a class's table, as the\n"
        "season's rules set them",
        [](Request& request, std::string_view value) -> std::optional<std::string> {
            if (value != kCompetitorsTable && value != kTeamsTable
                && (!value.starts_with(kClassTablePrefix) || value.size() == kClassTablePrefix.size()))
                return "option '--table': unknown table '" + std::string(value)
                    + "', use competitors, teams or class:NAME";
            request.standings.table = std::string(value);
            request.seasonOnly.push_back("--table");
            return std::nullopt;
        }},
    {"--rules", "", "FILE", "the season's rules from FILE (TOML, as season.toml)\nin place of the folder's season.toml",
        [](Request& request, std::string_view value) -> std::optional<std::string> {
            if (value.empty())
                return std::string("option '--rules' needs a file");
            request.rules = std::string(value);
            request.seasonOnly.push_back("--rules");
            return std::nullopt;
        }},
    {"--no-rules", "", "", "ignore the folder's season.toml",
        [](Request& request, std::string_view) -> std::optional<std::string> {
            request.noRules = true;
            request.seasonOnly.push_back("--no-rules");
            return std::nullopt;
        }},
    {"--help", "-h", "", "print this help and exit",
        [](Request& request, std::string_view) -> std::optional<std::string> {
            request.action = Request::Action::Help;
            return std::nullopt;
        }},
    {"--version", "", "", "print the version, copyright and licence and exit",
        [](Request& request, std::string_view) -> std::optional<std::string> {
            request.action = Request::Action::Version;
            return std::nullopt;
        }},
};

// The left column of an option's row in the help.
std::string optionTerm(const Option& option)
{
    std::string term = option.shortName.empty() ? "    " : std::string(option.shortName) + ", ";
    term += option.name;
    if (!option.value.empty())
        term += " " + std::string(option.value);
    return term;
}

std::string usageText()
{
    std::string text = "Usage: ranqor-render [OPTION]... FILE\n"
                       "  or:  ranqor-render --season FOLDER [OPTION]...\n"
                       "Renders a results file as the results view shows it, or the season\n"
                       "standings of a folder of race files.\n"
                       "\n"
                       "Options:\n";
    const std::string endOfOptions = "    --";
    std::size_t width = endOfOptions.size();
    for (const Option& option : kOptions)
        width = std::max(width, optionTerm(option).size());
    auto row = [&](const std::string& term, std::string_view help) {
        std::string_view rest = help;
        std::string left = term;
        for (;;) {
            const std::size_t end = rest.find('\n');
            text += "  " + left + std::string(width - left.size() + 2, ' ') + std::string(rest.substr(0, end)) + "\n";
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
            left.clear();
        }
    };
    for (const Option& option : kOptions)
        row(optionTerm(option), option.help);
    row(endOfOptions, "end of the options: FILE may start with '-'");
    text += "\n"
            "A season's folder may hold its rules in season.toml: points per race,\n"
            "weights, drops, adjustments, disqualifications, shown names, the\n"
            "races planned, teams and classes. Its values override the defaults;\n"
            "options given here override its values.\n"
            "\n"
            "Exit status: 0 when the file or season was rendered, 1 when an error\n"
            "stopped the rendering (the lines before it are still printed), a\n"
            "season has nothing to count or its rules file is bad, 2 for bad\n"
            "arguments.\n";
    return text;
}

int usageError(const std::string& problem)
{
    std::fprintf(stderr, "ranqor-render: %s\nTry 'ranqor-render --help' for more information.\n",
        Utf8Text(problem, ControlsFor(STDERR_FILENO)).c_str());
    return 2;
}

// The arguments after the program's name, or what is wrong with them. The
// first --help or --version answers whatever follows it.
std::variant<Request, std::string> parseArguments(int argc, char** argv)
{
    Request request;
    bool optionsDone = false;
    for (int i = 1; i < argc && request.action == Request::Action::Render; ++i) {
        const std::string_view arg = argv[i];
        if (optionsDone || arg.size() < 2 || arg.front() != '-') {
            if (request.file)
                return std::string("only one file can be rendered");
            request.file = std::string(arg);
            continue;
        }
        if (arg == "--") {
            optionsDone = true;
            continue;
        }
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
        const std::string_view name = arg.substr(0, equals);
        const auto option = std::find_if(std::begin(kOptions), std::end(kOptions),
            [&](const Option& o) { return name == o.name || (!o.shortName.empty() && name == o.shortName); });
        if (option == std::end(kOptions))
            return "unknown option '" + std::string(arg) + "'";
        std::string_view value;
        if (option->value.empty()) {
            if (equals != std::string_view::npos)
                return "option '" + std::string(option->name) + "' takes no value";
        } else if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            return "option '" + std::string(option->name) + "' needs a value";
        }
        if (std::optional<std::string> problem = option->apply(request, value))
            return *problem;
    }
    if (request.action != Request::Action::Render)
        return request;
    if (request.season) {
        if (request.file)
            return std::string("a file and --season cannot both be given");
        if (request.rules && request.noRules)
            return std::string("--rules and --no-rules cannot both be given");
        if (!request.fileOnly.empty())
            return "option '" + std::string(request.fileOnly.front()) + "' does not apply to --season";
        return request;
    }
    if (!request.seasonOnly.empty())
        return "option '" + std::string(request.seasonOnly.front()) + "' needs --season";
    if (request.format == Format::Csv)
        return std::string("format 'csv' needs --season");
    if (!request.file || request.file->empty())
        return std::string("no file given");
    return request;
}

bool writeAll(const std::string& data)
{
    return std::fwrite(data.data(), 1, data.size(), stdout) == data.size() && std::fflush(stdout) == 0;
}

// One line on standard error: "ranqor-render: " and the text, its outside
// parts already made safe for the stream.
void complain(const std::string& line)
{
    const std::string text = "ranqor-render: " + line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

// CSV for its reader: on a terminal every control character in its fields is
// shown, and only its own line ends stay.
std::string csvFor(const std::string& csv, Controls controls)
{
    if (controls == Controls::Kept)
        return csv;
    std::string out;
    std::string_view rest = csv;
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        out += Utf8Text(rest.substr(0, end), controls);
        if (end == std::string_view::npos)
            break;
        out += "\r\n";
        rest.remove_prefix(end + 2);
    }
    return out;
}

// The standings written as a headless format: the whole table, however
// wide or long, put together from documents of the view's size.
std::string renderPieces(const Standings& standings, Format format, Controls controls)
{
    std::string out;
    WriteStandingsInPieces(standings, [&](const RichEditDocument& piece, bool midLine) {
        std::string text;
        switch (format) {
        case Format::Ansi:
            text = RenderAnsi(piece);
            break;
        default:
            text = RenderText(piece, controls);
            break;
        }
        // The renderers end their last line; a piece that stops inside one does not.
        if (midLine && text.ends_with('\n'))
            text.pop_back();
        out += text;
    });
    return out;
}

bool given(const Request& request, std::string_view option)
{
    return std::find(request.seasonOnly.begin(), request.seasonOnly.end(), option) != request.seasonOnly.end();
}

// The rules the season is counted by: the folder's season.toml, another
// file, or none, with the options given on the command line overriding
// the file's. What is wrong with the file otherwise.
std::optional<std::string> takeRules(const Request& request, SeasonData& season)
{
    if (request.noRules) {
        season.rules.reset();
        season.rulesError.clear();
    } else if (request.rules) {
        std::variant<SeasonRules, std::string> read = ReadSeasonRules(*request.rules);
        if (const std::string* problem = std::get_if<std::string>(&read))
            return *problem;
        season.rules = std::make_shared<const SeasonRules>(std::move(std::get<SeasonRules>(read)));
        season.rulesError.clear();
    }
    if (!season.rulesError.empty())
        return season.rulesError;
    if (season.rules) {
        SeasonRules rules = *season.rules;
        if (given(request, "--points"))
            rules.points.reset();
        if (given(request, "--best")) {
            rules.best.reset();
            rules.drops.clear();
        }
        if (given(request, "--by"))
            rules.by.reset();
        season.rules = std::make_shared<const SeasonRules>(std::move(rules));
    }
    return std::nullopt;
}

int renderSeason(const Request& request, Format format, bool stdoutIsTerminal)
{
    const std::string& folder = *request.season;
    const Controls errControls = ControlsFor(STDERR_FILENO);
    const std::string shownFolder = Utf8Text(folder, errControls);
    if (const std::optional<std::string> problem = SeasonFolderProblem(folder)) {
        // "is a file", "is a FIFO", ...: what it is, then what it should be.
        const std::string hint = problem->starts_with("is ") ? "; --season takes a folder of race files" : "";
        complain(shownFolder + ": " + Utf8Text(*problem, errControls) + hint);
        return 1;
    }
    Standings standings;
    try {
        std::shared_ptr<const StandingsHistory> history;
        {
            // The records go once the history is made: it keeps what it needs.
            std::optional<SeasonData> season = ReadSeason(folder);
            if (std::optional<std::string> problem = takeRules(request, *season)) {
                complain(Utf8Text(*problem, errControls));
                return 1;
            }
            history = StandingsHistory::Compute(*season, request.standings);
        }
        standings = history->StandingsAfter(request.standings.after);
    } catch (const Exception& e) {
        complain(shownFolder + ": " + Utf8Text(e.Message(), errControls));
        return 1;
    }
    if (standings.rows.empty()) {
        for (const LeftOutFile& file : standings.leftOut)
            complain(shownFolder + ": " + Utf8Text(file.file, errControls)
                + " left out: " + Utf8Text(file.reason, errControls));
        if (standings.leftOut.empty() && standings.racesInSeason == 0)
            complain(shownFolder + ": no race files (*.csv) in the folder");
        else
            complain(shownFolder + ": nothing to count: no race has a competitor");
        return 1;
    }

    std::string output;
    const Controls outControls = stdoutIsTerminal ? Controls::Shown : Controls::Kept;
    std::optional<std::string> error;
    bool written = true;
    const auto writePart = [&written](std::string_view part) {
        written = written && std::fwrite(part.data(), 1, part.size(), stdout) == part.size();
    };
    if (format == Format::Json || format == Format::Html) {
        // Escapes every control character; written as it is made.
        if (format == Format::Json)
            WriteStandingsJson(standings, writePart);
        else
            WriteStandingsHtml(standings, {}, writePart);
        written = written && std::fflush(stdout) == 0;
    } else if (format == Format::Csv) {
        output = csvFor(StandingsCsv(standings), outControls);
    } else {
        try {
            output = renderPieces(standings, format, outControls);
        } catch (const Exception& e) {
            error = e.Message(); // a name longer than a document holds
        }
    }
    written = written && writeAll(output);
    if (error)
        complain(shownFolder + ": " + Utf8Text(*error, errControls));
    if (!written)
        complain("cannot write the output");
    return error || !written ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::variant<Request, std::string> parsed = parseArguments(argc, argv);
    if (const std::string* problem = std::get_if<std::string>(&parsed))
        return usageError(*problem);
    const Request& request = std::get<Request>(parsed);
    switch (request.action) {
    case Request::Action::Help:
        std::fputs(usageText().c_str(), stdout);
        return 0;
    case Request::Action::Version:
        std::printf("ranqor-render %s\n%s", kVersion, kVersionNotice);
        return 0;
    case Request::Action::Render:
        break;
    }
    const bool stdoutIsTerminal = ::isatty(STDOUT_FILENO);
    const Format format = request.format.value_or(stdoutIsTerminal ? Format::Ansi : Format::Text);
    if (request.season)
        return renderSeason(request, format, stdoutIsTerminal);
    const std::string& file = *request.file;

    RichEditDocument doc;
    // Prints what the document holds, and the error that stopped the writing.
    auto print = [&](const Exception* error) {
        std::string output;
        switch (format) {
        case Format::Text:
            output = RenderText(doc, stdoutIsTerminal ? Controls::Shown : Controls::Kept);
            break;
        case Format::Ansi:
            output = RenderAnsi(doc);
            break;
        case Format::Html:
            output = RenderHtml(doc, std::filesystem::path(file).filename().string());
            break;
        case Format::Json:
        case Format::Csv: // refused for a file when the arguments were read
            output = RenderJson(doc, error);
            break;
        }
        const bool written = writeAll(output);
        if (error) {
            // Written whole: a NUL in the message is data too.
            const Controls controls = ControlsFor(STDERR_FILENO);
            const std::string line
                = "ranqor-render: " + Utf8Text(file, controls) + ": " + Utf8Text(error->Message(), controls) + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
        if (!written)
            std::fprintf(stderr, "ranqor-render: cannot write the output\n");
        return error || !written ? 1 : 0;
    };

    try {
        WritelnResults(doc, file, request.options);
    } catch (const Exception& e) {
        return print(&e);
    }
    return print(nullptr);
}
