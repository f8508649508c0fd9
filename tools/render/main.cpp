// ranqor-render: a results file rendered headless, as the results view would show it.
//
//   ranqor-render [--format text|ansi|html|json] FILE
//   ranqor-render --version
//
// Exit status: 0 when the file was rendered, 1 when rendering stopped with an
// error (what was written before it is still printed; the error goes to
// standard error), 2 for bad arguments.
//
// Whatever goes to a terminal shows a file's control characters as their
// pictures, so a file cannot drive it. Each stream is judged on its own:
// text written to a pipe or file is data and stays exact.

#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "results/RenderFormats.h"
#include "results/ResultsDisplay.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr const char* kUsage = "usage: ranqor-render [--format text|ansi|html|json] FILE\n"
                               "       ranqor-render --version\n"
                               "Renders a results file as the results view shows it.\n"
                               "The format is ansi when standard output is a terminal, text otherwise.\n";

enum class Format { Text, Ansi, Html, Json };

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

// Arguments and file names come from outside too (a shell glob over
// downloaded files), so what stands in an error on a terminal is shown.
Controls stderrControls()
{
    return ::isatty(STDERR_FILENO) ? Controls::Shown : Controls::Kept;
}

int usageError(const std::string& problem)
{
    std::fprintf(stderr, "ranqor-render: %s\n%s", Utf8Text(problem, stderrControls()).c_str(), kUsage);
    return 2;
}

bool writeAll(const std::string& data)
{
    return std::fwrite(data.data(), 1, data.size(), stdout) == data.size() && std::fflush(stdout) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<Format> format;
    std::optional<std::string> file;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsDone && (arg == "-h" || arg == "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!optionsDone && arg == "--version") {
            std::printf("ranqor-render %s\n", RANQOR_VERSION);
            return 0;
        }
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && (arg == "--format" || arg.starts_with("--format="))) {
            std::string_view value;
            if (arg == "--format") {
                if (i + 1 >= argc)
                    return usageError("--format needs a value");
                value = argv[++i];
            } else {
                value = arg.substr(std::string_view("--format=").size());
            }
            format = parseFormat(value);
            if (!format)
                return usageError("unknown format '" + std::string(value) + "'");
        } else if (!optionsDone && arg.size() > 1 && arg.front() == '-') {
            return usageError("unknown option '" + std::string(arg) + "'");
        } else if (file) {
            return usageError("only one file can be rendered");
        } else {
            file = std::string(arg);
        }
    }
    if (!file || file->empty())
        return usageError("no file given");
    const bool stdoutIsTerminal = ::isatty(STDOUT_FILENO);
    if (!format)
        format = stdoutIsTerminal ? Format::Ansi : Format::Text;

    RichEditDocument doc;
    // Prints what the document holds, and the error that stopped the writing.
    auto print = [&](const Exception* error) {
        std::string output;
        switch (*format) {
        case Format::Text:
            output = RenderText(doc, stdoutIsTerminal ? Controls::Shown : Controls::Kept);
            break;
        case Format::Ansi:
            output = RenderAnsi(doc);
            break;
        case Format::Html:
            output = RenderHtml(doc, std::filesystem::path(*file).filename().string());
            break;
        case Format::Json:
            output = RenderJson(doc, error);
            break;
        }
        const bool written = writeAll(output);
        if (error) {
            // Written whole: a NUL in the message is data too.
            const Controls controls = stderrControls();
            const std::string line
                = "ranqor-render: " + Utf8Text(*file, controls) + ": " + Utf8Text(error->Message(), controls) + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
        if (!written)
            std::fprintf(stderr, "ranqor-render: cannot write the output\n");
        return error || !written ? 1 : 0;
    };

    try {
        WritelnResults(doc, *file);
    } catch (const Exception& e) {
        return print(&e);
    }
    return print(nullptr);
}
