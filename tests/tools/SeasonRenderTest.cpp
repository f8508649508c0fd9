#include "results/TestFiles.h"
#include "support/CaseNames.h"
#include "support/Process.h"
#include "support/Terminal.h"

#include <gtest/gtest.h>

namespace {

ProcessOutcome Render(const QStringList& arguments)
{
    return RunProcess(RANQOR_RENDER_BINARY, arguments);
}

QStringList Args(const TempDir& dir, QStringList more)
{
    more.prepend(QString::fromStdString(dir.Path().string()));
    more.prepend("--season");
    return more;
}

// Two races and a file that is left out; Zoë is red in the first race and
// in capitals in the second; Cy has a DNF.
void WriteSeason(const TempDir& dir)
{
    dir.Write("r1.csv", "1,83456,#1,$F00Zo\xC3\xAB\r\n2,84000,#2,Bea\r\n");
    dir.Write("r10.csv", "1,83456,#2,Bea\r\n2,84000,#1,ZO\xC3\x8B\r\n3,DNF,#3,Cy\r\n");
    dir.Write("bad.csv", "1,1:23,#2,Bea\r\n");
}

TEST(RenderSeason, CsvForASpreadsheet)
{
    TempDir dir;
    WriteSeason(dir);
    const ProcessOutcome r = Render(Args(dir, {"--format", "csv"}));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
        "Position,Name,Points,Starts,Wins,Podiums,Best,Previous,r1.csv,r10.csv\r\n"
        "1,Bea,43,2,1,2,1,2,18,25\r\n"
        "1,ZO\xC3\x8B,43,2,1,2,1,1,25,18\r\n"
        "3,Cy,0,1,0,0,,,,DNF\r\n");
}

TEST(RenderSeason, EveryOptionReachesTheStandings)
{
    TempDir dir;
    WriteSeason(dir);
    dir.Write("r11.csv", "1,1000,#3,Cy\r\n2,2000,#1,Someone else\r\n");
    const ProcessOutcome r
        = Render(Args(dir, {"--format=json", "--points", "10,6", "--best", "1", "--by", "field", "--after", "2"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // #1 and #2 each won one of the first two races: a win counts, the
    // second place is dropped. #3 has started once, with no points.
    EXPECT_EQ(r.out,
        "{\"races\": [\n"
        "  {\"file\": \"r1.csv\", \"competitors\": 2, \"skipped\": 0},\n"
        "  {\"file\": \"r10.csv\", \"competitors\": 3, \"skipped\": 0}],\n"
        " \"left_out\": [\n"
        "  {\"file\": \"bad.csv\", \"reason\": \"'1:23' is not a valid integer value\"}],\n"
        " \"standings\": [\n"
        "  {\"position\": 1, \"name\": \"ZO\xC3\x8B\", \"markup\": \"ZO\xC3\x8B\", \"points\": 10, \"starts\": 2, "
        "\"wins\": 1, \"podiums\": 2, \"best\": 1, \"previous\": 1, \"results\": [{\"place\": 1, \"points\": 10, "
        "\"counted\": true}, {\"place\": 2, \"points\": 6, \"counted\": false}]},\n"
        "  {\"position\": 1, \"name\": \"Bea\", \"markup\": \"Bea\", \"points\": 10, \"starts\": 2, \"wins\": 1, "
        "\"podiums\": 2, \"best\": 1, \"previous\": 2, \"results\": [{\"place\": 2, \"points\": 6, \"counted\": "
        "false}, {\"place\": 1, \"points\": 10, \"counted\": true}]},\n"
        "  {\"position\": 3, \"name\": \"Cy\", \"markup\": \"Cy\", \"points\": 0, \"starts\": 1, \"wins\": 0, "
        "\"podiums\": 0, \"best\": null, \"previous\": null, \"results\": [null, {\"place\": null, \"points\": 0, "
        "\"counted\": true}]}]}\n");
}

TEST(RenderSeason, TextAnsiAndHtmlShowTheTable)
{
    TempDir dir;
    WriteSeason(dir);
    const ProcessOutcome text = Render(Args(dir, {"--format", "text"}));
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("  1  =     ZO\xC3\x8B    43       2     1        2     1   25   18\n"), std::string::npos)
        << text.out;
    EXPECT_NE(
        text.out.find("Bea and ZO\xC3\x8B share position 1 (both 43 points, level on every place)"), std::string::npos);
    // Zoë's last race shows her name unmarked; Bea's and Cy's are black.
    const ProcessOutcome ansi = Render(Args(dir, {"--format", "ansi", "--after", "1"}));
    EXPECT_NE(ansi.out.find("\x1b[38;2;225;0;0;48;2;255;255;255mZo\xC3\xAB"), std::string::npos) << ansi.out;
    const ProcessOutcome html = Render(Args(dir, {"--format", "html"}));
    const std::string title
        = "<title>" + dir.Path().filename().string() + " season: standings after 2 of 2 races</title>";
    EXPECT_NE(html.out.find(title), std::string::npos) << html.out;
}

struct NothingCase {
    std::string what;
    std::string target; // inside the temporary folder
    std::string message; // after "ranqor-render: <path>: "
};

class RenderSeasonNothing : public testing::TestWithParam<NothingCase> { };

TEST_P(RenderSeasonNothing, SaysSoAndExitsWithOne)
{
    TempDir dir;
    dir.Write("file.csv", "1,1000,,Ada\r\n");
    std::filesystem::create_directory(dir.Path() / "empty");
    std::filesystem::create_directory(dir.Path() / "broken");
    dir.Write("broken/r1.csv", "");
    dir.Write("broken/notes.txt", "1,1000,,Ada\r\n");
    std::filesystem::create_directory(dir.Path() / "nameless");
    dir.Write("nameless/r1.csv", "1,1000,,$i\r\n");
    const std::string path = (dir.Path() / GetParam().target).string();
    const ProcessOutcome r = Render({"--season", QString::fromStdString(path)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ranqor-render: " + path + ": " + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Folders, RenderSeasonNothing,
    testing::Values(NothingCase {"a file", "file.csv", "is a file; --season takes a folder of race files"},
        NothingCase {"an empty folder", "empty", "no race files (*.csv) in the folder"},
        NothingCase {"a missing folder", "none", "Invalid filename"},
        NothingCase {"no competitor", "nameless", "nothing to count: no race has a competitor"}),
    ByWhat {});

TEST(RenderSeasonNothingLeft, EveryFileLeftOutIsNamedWithItsReason)
{
    TempDir dir;
    dir.Write("r1.csv", "");
    dir.Write("r2.csv", "1,x,,Ada\r\n");
    const std::string folder = dir.Path().string();
    const ProcessOutcome r = Render({"--season", QString::fromStdString(folder)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
        "ranqor-render: " + folder + ": r1.csv left out: no records\n" + "ranqor-render: " + folder
            + ": r2.csv left out: 'x' is not a valid integer value\n" + "ranqor-render: " + folder
            + ": nothing to count: no race has a competitor\n");
}

struct BadSeasonArguments {
    std::string what;
    QStringList arguments;
    std::string problem;
};

class RenderSeasonArguments : public testing::TestWithParam<BadSeasonArguments> { };

TEST_P(RenderSeasonArguments, NameTheValuePointToHelpAndExitWithTwo)
{
    const ProcessOutcome r = Render(GetParam().arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ranqor-render: " + GetParam().problem + "\nTry 'ranqor-render --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderSeasonArguments,
    testing::Values(BadSeasonArguments {"unknown scheme", {"--season", "s", "--points", "fast"},
                        "option '--points': unknown points scheme 'fast': use f1, f1-sprint, motogp, motogp-sprint, "
                        "indycar, linear or a list such as 25,18,15"},
        BadSeasonArguments {"bad list", {"--season", "s", "--points", "25,x1"},
            "option '--points': unknown points scheme '25,x1': use f1, f1-sprint, motogp, motogp-sprint, indycar, "
            "linear or a list such as 25,18,15"},
        BadSeasonArguments {"negative points", {"--season", "s", "--points=25,-1"},
            "option '--points': '-1' is not a whole number of 0 or more"},
        BadSeasonArguments {"negative best", {"--season", "s", "--best", "-1"},
            "option '--best': '-1' is not a whole number of 0 or more"},
        BadSeasonArguments {"best past an int", {"--season", "s", "--best", "99999999999"},
            "option '--best': '99999999999' is not a whole number of 0 or more"},
        BadSeasonArguments {
            "unknown key", {"--season", "s", "--by", "team"}, "option '--by': unknown key 'team', use name or field"},
        BadSeasonArguments {"after with a fraction", {"--season", "s", "--after", "1.5"},
            "option '--after': '1.5' is not a whole number of 0 or more"},
        BadSeasonArguments {"season without a folder", {"--season"}, "option '--season' needs a value"},
        BadSeasonArguments {"season with an empty folder name", {"--season="}, "option '--season' needs a folder"},
        BadSeasonArguments {"points without season", {"--points", "f1", "a.csv"}, "option '--points' needs --season"},
        BadSeasonArguments {"csv of a file", {"--format", "csv", "a.csv"}, "format 'csv' needs --season"},
        BadSeasonArguments {
            "a file and a season", {"--season", "s", "a.csv"}, "a file and --season cannot both be given"},
        BadSeasonArguments {
            "gaps with a season", {"--gaps", "--season", "s"}, "option '--gaps' does not apply to --season"},
        BadSeasonArguments {"encoding with a season", {"--season", "s", "--encoding", "utf-8"},
            "option '--encoding' does not apply to --season"}),
    ByWhat {});

TEST(RenderSeasonTerminal, CsvShowsControlsOnATerminalAndKeepsThemInAPipe)
{
    TempDir dir;
    dir.Write("r1.csv", "1,1000,,Ada\x1b[2J\r\n");
    const QStringList args = Args(dir, {"--format", "csv"});
    EXPECT_NE(Render(args).out.find("1,Ada\x1b[2J,25"), std::string::npos);
    Terminal out;
    if (!out.Ready())
        GTEST_SKIP() << kNoTerminal;
    const ProcessOutcome shown = RunOnTerminals(RANQOR_RENDER_BINARY, args, &out, nullptr);
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_NE(shown.out.find("1,Ada\xE2\x90\x9B[2J,25"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos);
}

} // namespace
