#include "support/Process.h"
#include "support/Terminal.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Runs the program as a user would from a terminal without a display: the
// answers that open no window must not need one.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

ProcessOutcome RunProgram(const QStringList& arguments)
{
    return RunProcess(RANQOR_BINARY, arguments, WithoutDisplay());
}

const std::string kUsageStart = "Usage: ranqor [FILE | FOLDER]\n";
const std::string kTryHelp = "Try 'ranqor --help' for more information.\n";

bool startsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

struct Answer {
    const char* name;
    QStringList arguments;
    int exitCode;
    std::string out; // its start; the whole of it when `whole`
    std::string err;
    bool whole = false;
};

class CommandLineAnswers : public testing::TestWithParam<Answer> { };

TEST_P(CommandLineAnswers, ComeOnTheirStreamWithTheirExitStatus)
{
    const Answer& a = GetParam();
    const ProcessOutcome r = RunProgram(a.arguments);
    EXPECT_EQ(r.exitCode, a.exitCode);
    if (a.whole) {
        EXPECT_EQ(r.out, a.out);
        EXPECT_EQ(r.err, a.err);
    } else {
        EXPECT_TRUE(startsWith(r.out, a.out)) << r.out;
        EXPECT_TRUE(startsWith(r.err, a.err)) << r.err;
        EXPECT_EQ(r.out.empty(), a.out.empty()) << r.out;
        EXPECT_EQ(r.err.empty(), a.err.empty()) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineAnswers,
    testing::Values(Answer {"Help", {"--help"}, 0, kUsageStart, ""}, Answer {"ShortHelp", {"-h"}, 0, kUsageStart, ""},
        Answer {"HelpAfterAPath", {"races/r1.csv", "--help"}, 0, kUsageStart, ""},
        Answer {"Version", {"--version"}, 0,
            std::string("ranqor ") + RANQOR_VERSION + "\nCopyright (c) 2026 Brevanta\nLicense MIT", ""},
        // A wrong argument is named on one line, without the whole usage.
        Answer {"UnknownOption", {"--bogus"}, 2, "", "ranqor: unknown option '--bogus'\n" + kTryHelp, true},
        Answer {"UnknownShortOption", {"-x", "r1.csv"}, 2, "", "ranqor: unknown option '-x'\n" + kTryHelp, true},
        Answer {
            "TwoPaths", {"a.csv", "b.csv"}, 2, "", "ranqor: only one file or folder can be opened\n" + kTryHelp, true},
        // After "--" a leading "-" is part of a path: the program goes on to
        // open a window, and stops there only for the missing display.
        Answer {"DashPathAfterDoubleDash", {"--", "-r1.csv"}, 1, "", "ranqor: no display found"},
        Answer {"HelpAfterDoubleDashIsAPath", {"--", "--help"}, 1, "", "ranqor: no display found"}),
    [](const testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

TEST(CommandLineHelp, ListsEveryOptionTheManualPageDoes)
{
    const ProcessOutcome r = RunProgram({"--help"});
    for (const char* row : {"\n  -h, --help ", "\n  --version ", "\n  -- "})
        EXPECT_NE(r.out.find(row), std::string::npos) << row << " in\n" << r.out;
}

// A wrong option's bytes come from outside (a shell glob over downloaded
// files): on a terminal its escape, bell and C1 bytes are shown as pictures
// and a direction override as an escape naming it; into a pipe or file they
// stay as they are.
TEST(CommandLineProblem, ShowsControlCharactersOnATerminal)
{
    const QString option = QString::fromUtf8("--x\x1b]0;pwned\x07\x1b[2J\xC2\x9B\xE2\x80\xAE"
                                             "fdp");
    const std::string asGiven = "--x\x1b]0;pwned\x07\x1b[2J\xC2\x9B\xE2\x80\xAE"
                                "fdp";
    const std::string shown
        = "--x\xE2\x90\x9B]0;pwned\xE2\x90\x87\xE2\x90\x9B[2J\xEF\xBF\xBD\xE2\x9F\xA8U+202E\xE2\x9F\xA9"
          "fdp";

    EXPECT_EQ(RunProgram({option}).err, "ranqor: unknown option '" + asGiven + "'\n" + kTryHelp);

    Terminal err;
    if (!err.Ready())
        GTEST_SKIP() << kNoTerminal;
    const ProcessOutcome r = RunOnTerminals(RANQOR_BINARY, {option}, nullptr, &err, WithoutDisplay());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "ranqor: unknown option '" + shown + "'\n" + kTryHelp);
}

} // namespace
