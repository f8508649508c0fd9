#include "support/Process.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Runs the program as a user would from a terminal without a display: the
// answers that open no window must not need one.
ProcessOutcome RunProgram(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return RunProcess(RANQOR_BINARY, arguments, environment);
}

const std::string kUsageStart = "usage: ranqor [FILE | FOLDER]\n";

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
        Answer {"Version", {"--version"}, 0, std::string("ranqor ") + RANQOR_VERSION + "\n", "", true},
        Answer {"UnknownOption", {"--bogus"}, 2, "", "ranqor: unknown option '--bogus'\n" + kUsageStart},
        Answer {"UnknownShortOption", {"-x", "r1.csv"}, 2, "", "ranqor: unknown option '-x'\n" + kUsageStart},
        Answer {"TwoPaths", {"a.csv", "b.csv"}, 2, "", "ranqor: only one file or folder can be opened\n" + kUsageStart},
        // After "--" a leading "-" is part of a path: the program goes on to
        // open a window, and stops there only for the missing display.
        Answer {"DashPathAfterDoubleDash", {"--", "-r1.csv"}, 1, "", "ranqor: no display found"},
        Answer {"HelpAfterDoubleDashIsAPath", {"--", "--help"}, 1, "", "ranqor: no display found"}),
    [](const testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

} // namespace
