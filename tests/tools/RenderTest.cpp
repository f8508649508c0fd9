#include "results/TestFiles.h"
#include "support/Process.h"

#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

using Outcome = ProcessOutcome;

Outcome Render(const QStringList& arguments)
{
    return RunProcess(RANQOR_RENDER_BINARY, arguments);
}

Outcome Render(const std::string& format, const std::string& path)
{
    return Render({"--format", QString::fromStdString(format), QString::fromStdString(path)});
}

// "1,83456,AB,$F00Run$iner": black place and time, a red name turning italic, black bracket.
const std::string kRecord = "1,83456,AB,$F00Run$iner\r\n";

TEST(RenderJson, IsOneObjectWithTextRunsLineCountCaretAndError)
{
    TempDir dir;
    const Outcome r = Render("json", dir.Write("r.csv", kRecord));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
        "{\"text\":\" 1    01:23.456   Runner   (AB)\\r\\n\","
        "\"runs\":[{\"start\":0,\"end\":18,\"color\":0,\"style\":[]},"
        "{\"start\":18,\"end\":21,\"color\":225,\"style\":[]},"
        "{\"start\":21,\"end\":24,\"color\":225,\"style\":[\"italic\"]},"
        "{\"start\":24,\"end\":33,\"color\":0,\"style\":[]}],"
        "\"lineCount\":1,\"caret\":33,\"error\":null}\n");
}

TEST(RenderJson, NoticeLineHasTheAutomaticColour)
{
    TempDir dir;
    const Outcome r = Render("json", dir.Write("empty.csv", ""));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
        "{\"text\":\"Don`t choise file Ranqor BRV...\\r\\n\","
        "\"runs\":[{\"start\":0,\"end\":33,\"color\":null,\"style\":[]}],"
        "\"lineCount\":1,\"caret\":33,\"error\":null}\n");
}

TEST(RenderJson, ErrorKeepsWhatWasWrittenAndExitsWithOne)
{
    TempDir dir;
    const Outcome r = Render("json", dir.Write("bad.csv", "1,0,A,B\r\n2,1:02,A,\xC1\r\n"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
        "{\"text\":\" 1      00:00.0   B   (A)\\r\\n\","
        "\"runs\":[{\"start\":0,\"end\":27,\"color\":0,\"style\":[]}],\"lineCount\":1,\"caret\":27,"
        "\"error\":{\"class\":\"EConvertError\",\"message\":\"'1:02' is not a valid integer value\"}}\n");
    EXPECT_NE(r.err.find("'1:02' is not a valid integer value"), std::string::npos) << r.err;
}

TEST(RenderJson, MissingFileGivesAnEmptyDocumentAndTheError)
{
    TempDir dir;
    const Outcome r = Render("json", (dir.Path() / "missing.csv").string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
        "{\"text\":\"\",\"runs\":[],\"lineCount\":0,\"caret\":0,"
        "\"error\":{\"class\":\"EInOutError\",\"message\":\"File not found\"}}\n");
    EXPECT_NE(r.err.find("File not found"), std::string::npos);
}

TEST(RenderJson, CapacityErrorIsEOutOfResources)
{
    std::string bytes;
    for (int i = 0; i < 2100; ++i)
        bytes += "1,83456,AB,Runner\r\n";
    TempDir dir;
    const Outcome r = Render("json", dir.Write("big.csv", bytes));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("\"lineCount\":1986,\"caret\":65536,"
                         "\"error\":{\"class\":\"EOutOfResources\",\"message\":\"RichEdit line insertion error\"}}"),
        std::string::npos);
}

TEST(RenderJson, DecodesEachByteAsWindows1251AndEscapes)
{
    // Name: quote, backslash, a control byte, the undefined byte 0x98, Cyrillic A; the bracket: a line feed.
    TempDir dir;
    const Outcome r = Render("json", dir.Write("r.csv", "1,0,\n,\"\\\x01\x98\xC0"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(
        r.out.find("\"text\":\" 1      00:00.0   \\\"\\\\\\u0001\xC2\x98\xD0\x90   (\\n)\\r\\n\""), std::string::npos)
        << r.out;
}

TEST(RenderText, PrintsThePlainLinesInUtf8)
{
    TempDir dir;
    const Outcome r = Render("text", dir.Write("r.csv", kRecord + "2,DNF,\xCE\xCA,$i\xC8\xE2\xE0\xED\r\n"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, " 1    01:23.456   Runner   (AB)\n 2          DNF   Иван   (ОК)\n");
}

TEST(RenderText, ErrorStillPrintsTheLinesBeforeIt)
{
    const Outcome r = Render("text", RANQOR_EXAMPLES "/broken-time.csv");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
    EXPECT_NE(r.err.find("'46:29.1' is not a valid integer value"), std::string::npos);
}

TEST(RenderHtml, IsAStandalonePageWithSpansAndEscapedText)
{
    TempDir dir;
    const Outcome r = Render("html", dir.Write("r.csv", kRecord + "2,0,<&>,$00F$sa<b\r\n"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(r.out.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(r.out.find("monospace"), std::string::npos);
    EXPECT_NE(r.out.find("<span style=\"color:#e10000;\">Run</span>"
                         "<span style=\"color:#e10000;font-style:italic;\">ner</span>"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("<span style=\"color:#0000e1;text-decoration:underline;\">a&lt;b</span>"), std::string::npos);
    EXPECT_NE(r.out.find("(&lt;&amp;&gt;)"), std::string::npos);
    EXPECT_EQ(r.out.substr(r.out.size() - 8), "</html>\n");
}

TEST(RenderHtml, TitleIsTheFileNameEscapedWithBrokenUtf8Replaced)
{
    struct Case {
        const char* name;
        const char* title;
    };
    const Case cases[] = {
        {"\xD0\xA2<&>.csv", "<title>\xD0\xA2&lt;&amp;&gt;.csv</title>"}, // Cyrillic T kept
        {"x\xFF.csv", "<title>x\xEF\xBF\xBD.csv</title>"}, // not UTF-8: U+FFFD
        {"y\xD0.csv", "<title>y\xEF\xBF\xBD.csv</title>"}, // cut-off sequence
    };
    for (const Case& c : cases) {
        TempDir dir;
        const Outcome r = Render("html", dir.Write(c.name, kRecord));
        EXPECT_NE(r.out.find(c.title), std::string::npos) << r.out.substr(0, 200);
    }
}

TEST(RenderAnsi, ColoursAndStylesAsTrueColourEscapes)
{
    TempDir dir;
    const Outcome r = Render("ansi", dir.Write("r.csv", "1,0,A,$F00$iR$sS\x1b[2J\r\n"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("\x1b[38;2;225;0;0;48;2;255;255;255;3mR\x1b[0m"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\x1b[38;2;225;0;0;48;2;255;255;255;4mS\xE2\x90\x9B[2J\x1b[0m"), std::string::npos)
        << "an escape byte from the file is shown, not sent";
    EXPECT_EQ(r.out.back(), '\n');
}

TEST(RenderAnsi, AutomaticColourIsTheTerminalDefault)
{
    TempDir dir;
    const Outcome r = Render("ansi", dir.Write("empty.csv", ""));
    EXPECT_EQ(r.out, "Don`t choise file Ranqor BRV...\n");
}

TEST(RenderDefaultFormat, IsTextThroughAPipe)
{
    const Outcome r = Render(QStringList {RANQOR_EXAMPLES "/season.csv"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 16);
}

TEST(RenderDefaultFormat, IsAnsiOnATerminal)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        GTEST_SKIP() << "no pseudo-terminal available here";
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    QProcess process;
    process.setStandardOutputFile(QString::fromLocal8Bit(::ptsname(master)));
    process.start(RANQOR_RENDER_BINARY, {RANQOR_EXAMPLES "/season.csv"});
    std::string out;
    char buf[4096];
    // Read while it runs (a terminal holds little); reading fails once the program has closed its side.
    for (;;) {
        pollfd p {master, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            break;
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_TRUE(process.waitForFinished(30000));
    ::close(master);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_NE(out.find("\x1b[38;2;"), std::string::npos);
    EXPECT_NE(out.find("\xD0\xA8\xD0\xB5\xD1\x81\xD1\x82\xD0\xB0\xD0\xBA\xD0\xBE\xD0\xB2"), std::string::npos)
        << "the whole file came through";
}

struct BadArguments {
    const char* what;
    QStringList arguments;
};

void PrintTo(const BadArguments& c, std::ostream* os)
{
    *os << c.what;
}

class RenderArguments : public testing::TestWithParam<BadArguments> { };

TEST_P(RenderArguments, GiveUsageAndStatusTwo)
{
    const Outcome r = Render(GetParam().arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: ranqor-render [--format text|ansi|html|json] FILE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderArguments,
    testing::Values(BadArguments {"no file", {}}, BadArguments {"format only", {"--format", "json"}},
        BadArguments {"format without value", {"a.csv", "--format"}},
        BadArguments {"unknown format", {"--format", "pdf", "a.csv"}},
        BadArguments {"unknown format after =", {"--format=", "a.csv"}},
        BadArguments {"unknown option", {"-x", "a.csv"}}, BadArguments {"two files", {"a.csv", "b.csv"}}));

TEST(RenderArgumentsGood, FormatWithEqualsAndHelp)
{
    TempDir dir;
    const std::string path = dir.Write("r.csv", kRecord);
    EXPECT_EQ(Render({"--format=text", QString::fromStdString(path)}).out, " 1    01:23.456   Runner   (AB)\n");
    EXPECT_EQ(Render({QString::fromStdString(path), "--format", "text"}).exitCode, 0);
    const Outcome help = Render({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage:"), std::string::npos);
}

TEST(RenderArgumentsGood, VersionGoesToStandardOutput)
{
    const Outcome r = Render({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string("ranqor-render ") + RANQOR_VERSION + "\n");
    EXPECT_EQ(r.err, "");
}

} // namespace
