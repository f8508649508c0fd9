/*
 * Runs the render tool as a separate process on temporary season folders and checks its exit code,
 * standard output and error text byte for byte or by substring. Each test builds a folder of race
 * CSV files with TempDir, sometimes with a season.toml or a rules file elsewhere, then calls
 * Render with arguments that Args puts after "--season FOLDER". WriteSeason is the shared fixture
 * for most tests. Exit code 0 means rendered, 1 means there is nothing usable to render, and 2
 * means the command line itself is wrong. Terminal tests skip when no pseudo-terminal can be
 * opened.
 */
#include "results/TestFiles.h"
#include "support/CaseNames.h"
#include "support/Process.h"
#include "support/Terminal.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Every run goes through the binary whose path the build supplies, with no terminal attached, so
// output escaping follows the pipe rules.
ProcessOutcome Render(const QStringList& arguments)
{
    return RunProcess(RANQOR_RENDER_BINARY, arguments);
}

// Builds "--season FOLDER" followed by the extra options; the second prepend lands in front of the
// first, so the folder follows the flag.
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
    // The "$F00" prefix is name markup, and the "Zo" bytes before it spell the name that the later
    // race writes in capitals.
    dir.Write("r1.csv", "1,83456,#1,$F00Zo\xC3\xAB\r\n2,84000,#2,Bea\r\n");
    dir.Write("r10.csv", "1,83456,#2,Bea\r\n2,84000,#1,ZO\xC3\x8B\r\n3,DNF,#3,Cy\r\n");
    // "1:23" is not a whole number, so this file is reported as left out, not read as a race.
    dir.Write("bad.csv", "1,1:23,#2,Bea\r\n");
}

TEST(RenderSeason, CsvForASpreadsheet)
{
    TempDir dir;
    WriteSeason(dir);
    // No points option is given, so both leaders get 25 and 18 from the two races, and 43 each.
    const ProcessOutcome r = Render(Args(dir, {"--format", "csv"}));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // Both leaders have 43 points, one win and one second place, so they share position 1 and Cy
    // takes 3. The columns for r1.csv and r10.csv are named after the files, and Cy's empty cell
    // marks a race he did not start.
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
    // This third race lies past "--after 2" and must not reach the standings; Cy's win here would
    // otherwise give him points.
    dir.Write("r11.csv", "1,1000,#3,Cy\r\n2,2000,#1,Someone else\r\n");
    const ProcessOutcome r
        = Render(Args(dir, {"--format=json", "--points", "10,6", "--best", "1", "--by", "field", "--after", "2"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // #1 and #2 each won one of the first two races: a win counts, the
    // second place is dropped. #3 has started once, with no points.
    EXPECT_EQ(r.out,
        "{\"title\": null,\n"
        " \"rules\": {\"points\": \"10,6\", \"best\": 1, \"match\": \"field\", \"drops\": [], \"races\": [], "
        "\"planned\": null, \"text\": null},\n"
        " \"adjustments\": [],\n"
        " \"races\": [\n"
        "  {\"file\": \"r1.csv\", \"competitors\": 2, \"skipped\": 0},\n"
        "  {\"file\": \"r10.csv\", \"competitors\": 3, \"skipped\": 0}],\n"
        " \"left_out\": [\n"
        "  {\"file\": \"bad.csv\", \"reason\": \"'1:23' is not a valid integer value\"}],\n"
        " \"standings\": [\n"
        "  {\"position\": 1, \"name\": \"ZO\xC3\x8B\", \"markup\": \"ZO\xC3\x8B\", \"field\": \"#1\", \"points\": 10, "
        "\"adjustment\": 0, \"max\": null, \"contention\": null, \"starts\": 2, "
        "\"wins\": 1, \"podiums\": 2, \"best\": 1, \"previous\": 1, \"results\": [{\"place\": 1, \"points\": 10, "
        "\"counted\": true, \"adjustment\": 0, \"disqualified\": false}, {\"place\": 2, \"points\": 6, \"counted\": "
        "false, \"adjustment\": 0, \"disqualified\": false}]},\n"
        "  {\"position\": 1, \"name\": \"Bea\", \"markup\": \"Bea\", \"field\": \"#2\", \"points\": 10, "
        "\"adjustment\": 0, \"max\": null, \"contention\": null, \"starts\": 2, "
        "\"wins\": 1, "
        "\"podiums\": 2, \"best\": 1, \"previous\": 2, \"results\": [{\"place\": 2, \"points\": 6, \"counted\": "
        "false, \"adjustment\": 0, \"disqualified\": false}, {\"place\": 1, \"points\": 10, \"counted\": true, "
        "\"adjustment\": 0, \"disqualified\": false}]},\n"
        "  {\"position\": 3, \"name\": \"Cy\", \"markup\": \"Cy\", \"field\": \"#3\", \"points\": 0, \"adjustment\": "
        "0, \"max\": null, \"contention\": null, \"starts\": 1, "
        "\"wins\": 0, "
        "\"podiums\": 0, \"best\": null, \"previous\": null, \"results\": [null, {\"place\": null, \"points\": 0, "
        "\"counted\": true, \"adjustment\": 0, \"disqualified\": false}]}],\n"
        " \"ties\": [\n"
        "  \"ZO\xC3\x8B and Bea share position 1 (both 10 points, level on every place)\"],\n"
        " \"notes\": []}\n");
}

TEST(RenderSeason, TextAnsiAndHtmlShowTheTable)
{
    TempDir dir;
    WriteSeason(dir);
    // The text table pads its columns with spaces, and "=" marks a shared position; the test
    // matches the whole row for the leader.
    const ProcessOutcome text = Render(Args(dir, {"--format", "text"}));
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("  1  =     ZO\xC3\x8B    43       2     1        2     1   25   18\n"), std::string::npos)
        << text.out;
    EXPECT_NE(
        text.out.find("Bea and ZO\xC3\x8B share position 1 (both 43 points, level on every place)"), std::string::npos);
    // Zoë's last race shows her name unmarked; Bea's and Cy's are black.
    const ProcessOutcome ansi = Render(Args(dir, {"--format", "ansi", "--after", "1"}));
    // "--after 1" renders the standings after r1 only, where the name still has its colour markup,
    // so the ANSI output carries a colour escape before the name.
    EXPECT_NE(ansi.out.find("\x1b[38;2;225;0;0;48;2;255;255;255mZo\xC3\xAB"), std::string::npos) << ansi.out;
    const ProcessOutcome html = Render(Args(dir, {"--format", "html"}));
    // Without a season.toml title, the HTML title uses the folder's own name followed by "
    // season".
    const std::string title
        = "<title>" + dir.Path().filename().string() + " season: standings after 2 of 2 races</title>";
    EXPECT_NE(html.out.find(title), std::string::npos) << html.out;
}

// One bad --season target and the message the tool must print for it.
struct NothingCase {
    std::string what;
    std::string target; // inside the temporary folder
    std::string message; // after "ranqor-render: <path>: "
};

// Parameterised on NothingCase, so each target runs as its own named test.
class RenderSeasonNothing : public testing::TestWithParam<NothingCase> { };

TEST_P(RenderSeasonNothing, SaysSoAndExitsWithOne)
{
    TempDir dir;
    // Every possible target is built in one folder, and GetParam picks which one is passed; the
    // others are unused in that run.
    dir.Write("file.csv", "1,1000,,Ada\r\n");
    std::filesystem::create_directory(dir.Path() / "empty");
    std::filesystem::create_directory(dir.Path() / "broken");
    dir.Write("broken/r1.csv", "");
    dir.Write("broken/notes.txt", "1,1000,,Ada\r\n");
    std::filesystem::create_directory(dir.Path() / "nameless");
    dir.Write("nameless/r1.csv", "1,1000,,$i\r\n");
    // Relative targets resolve inside the folder, so "loop" points at itself and "dangling" at a
    // name that is never created.
    std::filesystem::create_symlink("loop", dir.Path() / "loop");
    std::filesystem::create_symlink("gone", dir.Path() / "dangling");
    std::filesystem::create_symlink("/dev/null", dir.Path() / "device");
    // A FIFO is made with mkfifo because the filesystem library cannot create one; failure stops
    // the test at once.
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    const std::string path = (dir.Path() / GetParam().target).string();
    // Nothing may reach standard output, and standard error holds one line: tool name, the path as
    // given, then the message.
    const ProcessOutcome r = Render({"--season", QString::fromStdString(path)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ranqor-render: " + path + ": " + GetParam().message + "\n");
}

// "none/2026" and "file.csv/2026" show that a missing folder and a file in the middle of the path
// give different messages. The 300-character name is longer than common filesystems allow for one
// name.
INSTANTIATE_TEST_SUITE_P(Folders, RenderSeasonNothing,
    testing::Values(NothingCase {"a file", "file.csv", "is a file; --season takes a folder of race files"},
        NothingCase {"a FIFO", "fifo", "is a FIFO; --season takes a folder of race files"},
        NothingCase {"a device", "device", "is a device; --season takes a folder of race files"},
        NothingCase {"an empty folder", "empty", "no race files (*.csv) in the folder"},
        NothingCase {"a missing folder", "none", "no such folder"},
        NothingCase {"a missing folder on the way", "none/2026", "no such folder"},
        NothingCase {"a file on the way", "file.csv/2026", "a part of the path is not a folder"},
        NothingCase {"a link to nothing", "dangling", "a symbolic link to nothing"},
        NothingCase {"a symlink loop", "loop", "a loop of symbolic links"},
        NothingCase {"an over-long name", std::string(300, 'n'), "the name is too long"},
        NothingCase {"no competitor", "nameless", "nothing to count: no race has a competitor"}),
    ByWhat {});

// What is said about the folder shows its control characters on a terminal,
// as every other message does.
TEST(RenderSeasonNothing, AProblemPathIsEscapedOnATerminal)
{
    TempDir dir;
    // The name holds an escape sequence and a BEL byte, so a raw echo of the path would act on the
    // terminal.
    const std::string path = (dir.Path() / "loop\x1b]0;owned\x07").string();
    // The link's target is its own absolute path, which makes a loop of one link.
    std::filesystem::create_symlink(path, path);
    Terminal err;
    // Stops the test as skipped, not failed, when no pseudo-terminal is available.
    if (!err.Ready())
        GTEST_SKIP() << kNoTerminal;
    const ProcessOutcome r
        = RunOnTerminals(RANQOR_RENDER_BINARY, {"--season", QString::fromStdString(path)}, nullptr, &err);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("loop\xE2\x90\x9B]0;owned\xE2\x90\x87: a loop of symbolic links"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
}

// The race files together may take at most 128 MB: a folder of copies or
// links of a large race is refused before it is read.
TEST(RenderSeasonNothing, ASeasonPastTheBoundIsRefusedPlainly)
{
    TempDir dir;
    // Nine files of 15 MB each make 135 MB, just past the 128 MB bound, while one file alone is
    // well under it.
    for (int i = 1; i <= 9; ++i) {
        const std::string file = dir.Write("r" + std::to_string(i) + ".csv", "1,1000,,Ada\r\n");
        // resize_file extends the small file without writing data, so the size check sees 15 MB
        // while little is stored.
        std::filesystem::resize_file(file, 15 * 1024 * 1024); // sparse: no disk taken
    }
    const ProcessOutcome r = Render(Args(dir, {"--format", "json"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    // The JSON format is asked for, yet no output is written: the bound is checked before any file
    // is parsed.
    EXPECT_EQ(r.err,
        "ranqor-render: " + dir.Path().string()
            + ": The race files add up to 135 MB, more than the 128 MB a season may have\n");
}

// The view's capacity is a limit of the results view only: text and HTML
// hold the whole table, and the ties and notes after it.
TEST(RenderSeasonLarge, TextAndHtmlPastTheViewsCapacityAreComplete)
{
    TempDir dir;
    std::string race;
    // Every driver gets a distinct place, and the 2000 rows make the text table far larger than
    // 65536 bytes.
    for (int i = 1; i <= 2000; ++i)
        race += std::to_string(i) + ",1000,,Driver " + std::to_string(i) + "\r\n";
    dir.Write("r1.csv", race);
    // Drivers 2000 and 1999 swap order in this second race, which gives the standings ties that
    // must be listed after the table.
    dir.Write("r2.csv", "1,1000,,Driver 2000\r\n2,1000,,Driver 1999\r\n");
    const ProcessOutcome text = Render(Args(dir, {"--format", "text"}));
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.err, "");
    // The output must exceed three times 65536 bytes, so a limit on the view cannot cut the text
    // short.
    EXPECT_GT(text.out.size(), 3u * 65536);
    EXPECT_NE(text.out.find("\nRaces:\n  1  r1.csv: 2000 competitors\n  2  r2.csv: 2 competitors\n\nTies:\n"),
        std::string::npos);
    // The final line is the last tie explanation, which proves the output was written right to its
    // end.
    EXPECT_TRUE(text.out.ends_with("\n  Driver 1997 ahead of Driver 1998 on 1997th places, 1 to 0 (both 0 points)\n"))
        << text.out.substr(text.out.size() - 200);

    const ProcessOutcome html = Render(Args(dir, {"--format", "html"}));
    EXPECT_EQ(html.exitCode, 0) << html.err;
    // find and rfind agree only if a single table is written, not one split into parts.
    EXPECT_EQ(html.out.find("<table"), html.out.rfind("<table"));
    // "</html>" has 7 bytes plus a newline, so the first match at size minus 8 means the document
    // ends exactly there.
    EXPECT_EQ(html.out.find("</html>"), html.out.size() - 8);
    EXPECT_NE(html.out.find("<bdi>Driver 1999</bdi>"), std::string::npos);
    EXPECT_NE(html.out.find("<h2>Ties</h2>"), std::string::npos);
    EXPECT_TRUE(html.out.ends_with("(both 0 points)</li>\n</ul>\n</body>\n</html>\n"))
        << html.out.substr(html.out.size() - 200);
}

TEST(RenderSeasonNothingLeft, EveryFileLeftOutIsNamedWithItsReason)
{
    TempDir dir;
    // An empty file is left out for "no records", and "x" in the time column is left out as not an
    // integer.
    dir.Write("r1.csv", "");
    dir.Write("r2.csv", "1,x,,Ada\r\n");
    const std::string folder = dir.Path().string();
    const ProcessOutcome r = Render({"--season", QString::fromStdString(folder)});
    EXPECT_EQ(r.exitCode, 1);
    // Each left-out file gets its own line, in file name order, before the final message that
    // nothing is left to count.
    EXPECT_EQ(r.err,
        "ranqor-render: " + folder + ": r1.csv left out: no records\n" + "ranqor-render: " + folder
            + ": r2.csv left out: 'x' is not a valid integer value\n" + "ranqor-render: " + folder
            + ": nothing to count: no race has a competitor\n");
}

TEST(RenderSeasonTerminal, CsvShowsControlsOnATerminalAndKeepsThemInAPipe)
{
    TempDir dir;
    // The name carries a raw escape sequence that would clear a screen.
    dir.Write("r1.csv", "1,1000,,Ada\x1b[2J\r\n");
    const QStringList args = Args(dir, {"--format", "csv"});
    // Through a pipe, the CSV keeps the bytes unchanged so a spreadsheet or script gets the name
    // as written.
    EXPECT_NE(Render(args).out.find("1,Ada\x1b[2J,25"), std::string::npos);
    Terminal out;
    if (!out.Ready())
        GTEST_SKIP() << kNoTerminal;
    // Only standard output is a terminal here, and on it the ESC byte must be shown as printable
    // text.
    const ProcessOutcome shown = RunOnTerminals(RANQOR_RENDER_BINARY, args, &out, nullptr);
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_NE(shown.out.find("1,Ada\xE2\x90\x9B[2J,25"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find('\x1b'), std::string::npos);
}

// The folder's season.toml counts unless another file or none is asked
// for; options on the command line override the file's values.
TEST(RenderSeasonRules, TheFoldersFileAnotherOrNone)
{
    TempDir dir;
    WriteSeason(dir);
    // race = "R10" picks r10.csv despite the case and halves its points.
    dir.Write("season.toml", "title = \"Cup\"\npoints = [10, 6]\n[[race]]\nrace = \"R10\"\nweight = 0.5\n");
    TempDir elsewhere;
    const std::string other = elsewhere.Write("other.toml", "[[adjust]]\nwho = \"Cy\"\npoints = 1.5\n");
    const auto csv = [&](const QStringList& more) {
        const ProcessOutcome r = Render(Args(dir, QStringList {"--format", "csv"} + more));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    // With the folder's file, Zoë gets 10 plus half of 6, which is 13, and Bea gets 6 plus half of
    // 10, which is 11, so there is no tie.
    EXPECT_EQ(csv({}),
        "Position,Name,Points,Starts,Wins,Podiums,Best,Previous,r1.csv,r10.csv\r\n"
        "1,ZO\xC3\x8B,13,2,1,2,1,1,10,3\r\n"
        "2,Bea,11,2,1,2,1,2,6,5\r\n"
        "3,Cy,0,1,0,0,,,,DNF\r\n");
    // "--points f1" replaces only the points, and the half weight stays: Zoë gets 25 + 9 = 34 and
    // Bea 18 + 12.5 = 30.5.
    EXPECT_EQ(csv({"--points", "f1"}),
        "Position,Name,Points,Starts,Wins,Podiums,Best,Previous,r1.csv,r10.csv\r\n"
        "1,ZO\xC3\x8B,34,2,1,2,1,1,25,9\r\n"
        "2,Bea,30.5,2,1,2,1,2,18,12.5\r\n"
        "3,Cy,0,1,0,0,,,,DNF\r\n");
    const std::string f1 = "Position,Name,Points,Starts,Wins,Podiums,Best,Previous,r1.csv,r10.csv\r\n"
                           "1,Bea,43,2,1,2,1,2,18,25\r\n"
                           "1,ZO\xC3\x8B,43,2,1,2,1,1,25,18\r\n";
    // "--no-rules" ignores season.toml, so the result equals the run without any rules.
    EXPECT_EQ(csv({"--no-rules"}), f1 + "3,Cy,0,1,0,0,,,,DNF\r\n");
    // The other file replaces season.toml completely and adds 1.5 for Cy, so an Adjustment column
    // appears and Cy's total is 1.5.
    EXPECT_EQ(csv({"--rules", QString::fromStdString(other)}),
        "Position,Name,Points,Starts,Wins,Podiums,Best,Previous,Adjustment,r1.csv,r10.csv\r\n"
        "1,Bea,43,2,1,2,1,2,0,18,25\r\n"
        "1,ZO\xC3\x8B,43,2,1,2,1,1,0,25,18\r\n"
        "3,Cy,1.5,1,0,0,,,1.5,,DNF\r\n");
    const ProcessOutcome text = Render(Args(dir, {"--format", "text"}));
    // rfind at position 0 checks that the text output starts with the title from season.toml.
    EXPECT_EQ(text.out.rfind("Cup: standings after 2 of 2 races\n", 0), 0u) << text.out;
}

TEST(RenderSeasonTables, EveryFormatFollowsTheTable)
{
    TempDir dir;
    WriteSeason(dir);
    dir.Write("season.toml",
        "title = \"Cup\"\n[teams]\nfrom = \"entrants\"\n[classes]\n"
        "[[entrant]]\nwho = \"Zo\xC3\xAB\"\nteam = \"Red\"\n[[entrant]]\nwho = \"Bea\"\nteam = \"Red\"\n"
        "[[entrant]]\nwho = \"Cy\"\nteam = \"Blue\"\n");
    const auto run = [&](const QStringList& more) {
        const ProcessOutcome r = Render(Args(dir, more));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    // Zoë and Bea are both in Red, so Red gets 25 + 18 in each race: 43, 43 and 86 in total.
    EXPECT_EQ(run({"--table", "teams", "--format", "csv"}),
        "Position,Name,Points,Starts,Wins,Podiums,Best,Previous,r1.csv,r10.csv\r\n"
        "1,Red,86,2,2,2,1,1,43,43\r\n"
        "2,Blue,0,1,0,0,,,,0\r\n");
    const std::string json = run({"--table", "teams", "--format", "json"});
    EXPECT_NE(json.find("{\"title\": \"Cup\", \"table\": \"teams\",\n"), std::string::npos) << json;
    EXPECT_NE(json.find("\"name\": \"Red\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"members\": [\"ZO\xC3\x8B\", \"Bea\"]"), std::string::npos) << json;
    // The table name takes the place of "standings" in the text heading.
    EXPECT_EQ(run({"--table", "teams", "--format", "text"}).rfind("Cup: teams after 2 of 2 races\n", 0), 0u);
    // Classes from the field: each car number is a class here.
    EXPECT_EQ(run({"--table", "class:#3", "--format", "csv"}),
        "Position,Name,Points,Starts,Wins,Podiums,Best,Previous,r1.csv,r10.csv\r\n"
        "1,Cy,0,1,0,0,,,,DNF\r\n");
    // "competitors" is the default table, so naming it changes nothing.
    EXPECT_EQ(run({"--table", "competitors", "--format", "csv"}), run({"--format", "csv"}));
    const std::string html = run({"--table", "class:#2", "--format", "html"});
    EXPECT_NE(html.find("Cup: class #2 after 2 of 2 races"), std::string::npos);

    // An unknown table name is a usage error, exit 2, while a missing class or missing teams
    // (below) give exit 1.
    const ProcessOutcome unknown = Render(Args(dir, {"--table", "drivers"}));
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err.substr(0, unknown.err.find('\n')),
        "ranqor-render: option '--table': unknown table 'drivers', use competitors, teams or class:NAME");
    const ProcessOutcome none = Render(Args(dir, {"--table", "class:GT3"}));
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.ends_with(": the season has no class \u201CGT3\u201D\n")) << none.err;
    // "--no-rules" drops the [teams] section, so the teams table has nothing to build from.
    const ProcessOutcome noTeams = Render(Args(dir, {"--table", "teams", "--no-rules"}));
    EXPECT_EQ(noTeams.exitCode, 1);
    EXPECT_TRUE(noTeams.err.ends_with(": the season has no teams: its season.toml sets no [teams]\n")) << noTeams.err;
}

struct BadRulesRun {
    const char* name;
    QStringList arguments; // after --season FOLDER; "OTHER" stands for another file
    int exitCode;
    std::string err;
};

class RenderSeasonBadRules : public testing::TestWithParam<BadRulesRun> { };

TEST_P(RenderSeasonBadRules, SaysWhatIsWrong)
{
    const BadRulesRun& c = GetParam();
    TempDir dir;
    WriteSeason(dir);
    dir.Write("season.toml", "title = \"Cup\"\n[[race]]\nrace = 2\nweight = -1\n");
    TempDir elsewhere;
    // best must be a number, so the string "all" is rejected when this file is loaded.
    const std::string other = elsewhere.Write("other.toml", "best = \"all\"\n");
    QStringList arguments;
    for (const QString& argument : c.arguments)
        arguments << (argument == "OTHER" ? QString::fromStdString(other) : argument);
    const ProcessOutcome r = Render(Args(dir, arguments));
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
}

// The positions are line:column of the bad value: "weight = " is 9 characters, so -1 starts at
// column 10, and "best = " puts "all" at column 8. A missing rules file is named only by its base
// name.
INSTANTIATE_TEST_SUITE_P(Runs, RenderSeasonBadRules,
    testing::Values(BadRulesRun {"the folders", {"--format", "json"}, 1,
                        "ranqor-render: season.toml:4:10: weight must be a number of 0 or more"},
        BadRulesRun {"another", {"--rules", "OTHER"}, 1, "ranqor-render: other.toml:1:8: best must be a whole number"},
        BadRulesRun {"a missing one", {"--rules", "/nonexistent/r.toml"}, 1, "ranqor-render: r.toml: cannot be read"},
        BadRulesRun {"both switches", {"--rules", "OTHER", "--no-rules"}, 2,
            "ranqor-render: --rules and --no-rules cannot both be given"}),
    [](const testing::TestParamInfo<BadRulesRun>& info) { return CaseName(info.param.name); });

TEST(RenderSeasonBadRules, RulesNeedASeason)
{
    // "--no-rules" with a single CSV file and no "--season" is refused as a usage error, exit 2.
    const ProcessOutcome r = RunProcess(RANQOR_RENDER_BINARY, {"--no-rules", "x.csv"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "ranqor-render: option '--no-rules' needs --season");
}

} // namespace
