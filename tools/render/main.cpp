// ranqor-render: a results file rendered headless, as the results view would show it.
//
//   ranqor-render [OPTION]... FILE      (options in kOptions below; --help lists them)
//
// Exit status: 0 when the file was rendered, 1 when rendering stopped with an
// error (what was written before it is still printed; the error goes to
// standard error), 2 for bad arguments.
//
// Whatever goes to a terminal shows a file's control characters as their
// pictures, so a file cannot drive it. Each stream is judged on its own:
// text written to a pipe or file is data and stays exact.

#include "Version.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "results/RenderFormats.h"
#include "results/ResultsDisplay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <variant>

namespace {

enum class Format { Text, Ansi, Html, Json };

// What the command line asks for.
struct Request {
    enum class Action { Render, Help, Version };
    Action action = Action::Render;
    std::optional<Format> format;
    ResultsOptions options;
    std::optional<std::string> file;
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

constexpr Option kOptions[] = {
    {"--format", "", "FORMAT", "text, ansi, html or json;\nansi when standard output is a terminal, text otherwise",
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
            return std::nullopt;
        }},
    {"--gaps", "", "", "a column after each race time: how far behind\nthe first timed record it is",
        [](Request& request, std::string_view) -> std::optional<std::string> {
            request.options.gaps = true;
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
                       "Renders a results file as the results view shows it.\n"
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
            "Exit status: 0 when the file was rendered, 1 when an error stopped the\n"
            "rendering (the lines before it are still printed), 2 for bad arguments.\n";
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
    if (request.action == Request::Action::Render && (!request.file || request.file->empty()))
        return std::string("no file given");
    return request;
}

bool writeAll(const std::string& data)
{
    return std::fwrite(data.data(), 1, data.size(), stdout) == data.size() && std::fflush(stdout) == 0;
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
    const std::string& file = *request.file;
    const bool stdoutIsTerminal = ::isatty(STDOUT_FILENO);
    const Format format = request.format.value_or(stdoutIsTerminal ? Format::Ansi : Format::Text);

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
