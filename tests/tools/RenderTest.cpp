/*
 * Runs the ranqor-render program as a separate process on files written to a temporary directory
 * or taken from the examples folder, and checks its text, ansi, html and json output. It also
 * checks exit codes: 0 on success, 1 when reading the file stops on an error, 2 for bad arguments.
 * Many tests put standard output or standard error on pseudo-terminals through Terminal and
 * RunOnTerminals. These check that control bytes and direction controls reach a terminal only as
 * visible pictures or escapes, while pipes and JSON keep the data exact. Tests needing a terminal
 * are skipped when none can be set up.
 */
#include "results/TestFiles.h"
#include "support/CaseNames.h"
#include "support/Process.h"
#include "support/Terminal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <vector>

namespace {

using Outcome = ProcessOutcome;

// Runs the binary whose path is built in as RANQOR_RENDER_BINARY, through pipes and with the
// system environment; RunProcess waits up to 30 seconds.
Outcome Render(const QStringList& arguments)
{
    return RunProcess(RANQOR_RENDER_BINARY, arguments);
}

Outcome Render(const std::string& format, const std::string& path)
{
    return Render({"--format", QString::fromStdString(format), QString::fromStdString(path)});
}

// An HTML page without its spans of attributes.
std::string WithoutSpans(const std::string& html)
{
    // Drops every opening and closing span tag, so the layout of text and bdi isolates can be
    // compared without colours; static so the pattern is compiled once.
    static const std::regex spans("</?span[^>]*>");
    return std::regex_replace(html, spans, "");
}

// "1,83456,AB,$F00Run$iner": black place and time, a red name turning italic, black bracket.
const std::string kRecord = "1,83456,AB,$F00Run$iner\r\n";

TEST(RenderJson, IsOneObjectWithTextRunsLineCountCaretAndError)
{
    TempDir dir;
    const Outcome r = Render("json", dir.Write("r.csv", kRecord));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // Runs split at each change of colour or style and count characters. The 18 characters of
    // place, padding and time come first, then Run in red at 18 to 21 and ner red and italic at 21
    // to 24. Padding, (AB) and CR LF follow up to 33, where the caret ends; time 83456 shows as
    // 01:23.456.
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
    // An empty file gives one notice line of 33 characters whose run has a null color, the
    // automatic one.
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
    // The first record renders; the second's time 1:02 is not an integer, so reading stops with
    // exit code 1. The JSON keeps the line already written and names the error's class and
    // message, which also goes to standard error.
    const Outcome r = Render("json", dir.Write("bad.csv", "1,0,A,B\r\n2,1:02,A,\xC1\r\n"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
        "{\"text\":\" 1    00:00.000   B   (A)\\r\\n\","
        "\"runs\":[{\"start\":0,\"end\":27,\"color\":0,\"style\":[]}],\"lineCount\":1,\"caret\":27,"
        "\"error\":{\"class\":\"EConvertError\",\"message\":\"'1:02' is not a valid integer value\"}}\n");
    EXPECT_NE(r.err.find("'1:02' is not a valid integer value"), std::string::npos) << r.err;
}

TEST(RenderJson, MissingFileGivesAnEmptyDocumentAndTheError)
{
    TempDir dir;
    // A missing file gives an empty document with caret 0 and an EInOutError.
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
    // Name: quote, backslash, a control byte, the undefined byte 0x98 (a C1 control), delete, Cyrillic A;
    // the bracket: a tab. The text stays exact, with every control escaped.
    TempDir dir;
    const Outcome r = Render("json", dir.Write("r.csv", "1,0,\t,\"\\\x01\x98\x7f\xC0"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("\"text\":\" 1    00:00.000   \\\"\\\\\\u0001\\u0098\\u007f\xD0\x90   (\\t)\\r\\n\""),
        std::string::npos)
        << r.out;
}

// Positions count characters, whatever their size in UTF-8 or UTF-16.
TEST(RenderJson, PositionsCountCharacters)
{
    TempDir dir;
    // The runner emoji lies outside the 16-bit range, four bytes in UTF-8 and two units in UTF-16,
    // yet takes one position: the red run is the single character after it, 19 to 20. The same
    // record as UTF-16LE with the byte order mark FF FE must give identical JSON.
    const std::string record = "1,0,\u00EB,\U0001F3C3$F00\u65E5\r\n";
    const std::string expected = "{\"text\":\" 1    00:00.000   \U0001F3C3\u65E5   (\u00EB)\\r\\n\","
                                 "\"runs\":[{\"start\":0,\"end\":19,\"color\":0,\"style\":[]},"
                                 "{\"start\":19,\"end\":20,\"color\":225,\"style\":[]},"
                                 "{\"start\":20,\"end\":28,\"color\":0,\"style\":[]}],"
                                 "\"lineCount\":1,\"caret\":28,\"error\":null}\n";
    EXPECT_EQ(Render("json", dir.Write("u8.csv", record)).out, expected);
    EXPECT_EQ(
        Render("json", dir.Write("u16.csv", "\xFF\xFE" + Utf16LE(QString::fromStdString(record).toStdU16String()))).out,
        expected);
}

// --gaps adds the column in every format; JSON's positions count it.
TEST(RenderArgumentsGood, GapsInEveryFormat)
{
    TempDir dir;
    const QString file = QString::fromStdString(dir.Write("r.csv", "1,83456,AB,Runner\r\n2,84001,CD,Second\r\n"));
    const std::string second = " 2    01:24.001      +0.545   Second   (CD)";
    // --gaps adds a column with each line's time behind the first: 84001 - 83456 = 545 ms, shown
    // as +0.545, and blank padding on the first line.
    EXPECT_EQ(Render({"--gaps", "--format", "text", file}).out,
        " 1    01:23.456               Runner   (AB)\n" + second + "\n");
    EXPECT_NE(Render({"--gaps", "--format", "ansi", file}).out.find("+0.545"), std::string::npos);
    EXPECT_NE(
        WithoutSpans(Render({"--gaps", "--format", "html", file}).out)
            .find(" <bdi>2</bdi>    <bdi>01:24.001</bdi>      <bdi>+0.545</bdi>   <bdi>Second</bdi>   <bdi>(CD)</bdi>"),
        std::string::npos);
    // With the column each line has 45 characters including CR LF, so two lines put the caret at
    // 90; the option may come after --format.
    EXPECT_NE(
        Render({"--format", "json", "--gaps", file}).out.find("\"lineCount\":2,\"caret\":90,"), std::string::npos);
    EXPECT_EQ(
        Render({"--format", "text", file}).out, " 1    01:23.456   Runner   (AB)\n 2    01:24.001   Second   (CD)\n");
}

// --encoding reads the file as told, in any letter case; auto decides.
TEST(RenderArgumentsGood, EncodingIsTakenInAnyLetterCase)
{
    TempDir dir;
    // The bytes C3 AB are valid UTF-8, so the default and auto read one letter. windows-1251 and
    // iso-8859-2 read them as two characters each, and both the spaced and the = forms of
    // --encoding are accepted.
    const std::string path = dir.Write("r.csv", "1,0,A,Zo\xC3\xAB\r\n");
    const QString file = QString::fromStdString(path);
    EXPECT_EQ(Render({"--format", "text", file}).out, " 1    00:00.000   Zo\u00EB   (A)\n");
    EXPECT_EQ(Render({"--format", "text", "--encoding", "AUTO", file}).out, " 1    00:00.000   Zo\u00EB   (A)\n");
    EXPECT_EQ(
        Render({"--format", "text", "--encoding=Windows-1251", file}).out, " 1    00:00.000   Zo\u0413\u00AB   (A)\n");
    EXPECT_EQ(
        Render({"--format", "text", "--encoding", "iso-8859-2", file}).out, " 1    00:00.000   Zo\u0102\u0164   (A)\n");
}

TEST(RenderText, PrintsThePlainLinesInUtf8)
{
    TempDir dir;
    // The second record has DNF for a time, right-aligned in the time column, and windows-1251
    // bytes for name and bracket that come out as UTF-8; its $i markup leaves no trace in text.
    const Outcome r = Render("text", dir.Write("r.csv", kRecord + "2,DNF,\xCE\xCA,$i\xC8\xE2\xE0\xED\r\n"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, " 1    01:23.456   Runner   (AB)\n 2          DNF   Иван   (ОК)\n");
}

TEST(RenderText, LineFeedLineEndsGiveTheLinesOfCrLf)
{
    // The same three records with CR LF and with LF alone must give equal output; 83005 shows as
    // 01:23.005.
    const std::string records[] = {"1,83456,AB,Runner", "2,83005,CD,Second", "3,DNF,EF,Third"};
    std::string crLf, lf;
    for (const std::string& record : records) {
        crLf += record + "\r\n";
        lf += record + "\n";
    }
    TempDir dir;
    const Outcome fromCrLf = Render("text", dir.Write("crlf.csv", crLf));
    const Outcome fromLf = Render("text", dir.Write("lf.csv", lf));
    EXPECT_EQ(fromLf.exitCode, 0);
    EXPECT_EQ(fromLf.err, "");
    EXPECT_EQ(fromLf.out,
        " 1    01:23.456   Runner   (AB)\n 2    01:23.005   Second   (CD)\n 3          DNF   Third   (EF)\n");
    EXPECT_EQ(fromLf.out, fromCrLf.out);
}

TEST(RenderText, ErrorStillPrintsTheLinesBeforeIt)
{
    // The example file holds a time the reader rejects; the three lines before it still reach
    // standard output.
    const Outcome r = Render("text", RANQOR_EXAMPLES "/broken-time.csv");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
    EXPECT_NE(r.err.find("'46:29.1' is not a valid integer value"), std::string::npos);
}

TEST(RenderHtml, IsAStandalonePageWithSpansAndEscapedText)
{
    TempDir dir;
    // The second record adds markup and text that need escaping: $00F with $s gives blue
    // underlined a&lt;b, and the bracket <&> becomes (&lt;&amp;&gt;).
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
    // The last 8 bytes are exactly </html> and a line feed.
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
        {"\xF0\x9F\x8F\x81.csv", "<title>\xF0\x9F\x8F\x81.csv</title>"}, // beyond 16 bits: U+1F3C1 kept
        {"t\x1b[2J\x07.csv", "<title>t\xE2\x90\x9B[2J\xE2\x90\x87.csv</title>"}, // controls shown
    };
    for (const Case& c : cases) {
        // A fresh directory per case, so every file is written anew; only the title element is
        // checked.
        TempDir dir;
        const Outcome r = Render("html", dir.Write(c.name, kRecord));
        EXPECT_NE(r.out.find(c.title), std::string::npos) << r.out.substr(0, 200);
    }
}

TEST(RenderAnsi, ColoursAndStylesAsTrueColourEscapes)
{
    TempDir dir;
    // $F00, then $i, then $s: R is red italic (code 3) and S red underlined (code 4), each on a
    // white background and closed by a reset, and the ESC byte in the name comes out as its
    // control picture.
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
    // The automatic colour adds no escape at all, only the notice and a line feed.
    EXPECT_EQ(r.out, "Don`t choise file Ranqor BRV...\n");
}

TEST(RenderDefaultFormat, IsTextThroughAPipe)
{
    // Through a pipe, no --format means text: no ESC byte appears, and the example season file
    // gives 16 lines.
    const Outcome r = Render(QStringList {RANQOR_EXAMPLES "/season.csv"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 16);
}

// Runs ranqor-render with its standard streams on the given terminals, else on pipes.
Outcome RenderOn(const QStringList& arguments, Terminal* out, Terminal* err)
{
    return RunOnTerminals(RANQOR_RENDER_BINARY, arguments, out, err);
}

TEST(RenderDefaultFormat, IsAnsiOnATerminal)
{
    Terminal terminal;
    if (!terminal.Ready())
        GTEST_SKIP() << kNoTerminal;
    // With standard output on a terminal and no --format given, the 24-bit colour escape appears.
    const Outcome r = RenderOn({RANQOR_EXAMPLES "/season.csv"}, &terminal, nullptr);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("\x1b[38;2;"), std::string::npos);
    EXPECT_NE(r.out.find("\xD0\xA8\xD0\xB5\xD1\x81\xD1\x82\xD0\xB0\xD0\xBA\xD0\xBE\xD0\xB2"), std::string::npos)
        << "the whole file came through";
}

// One control byte in a name and in a bad time field, and how each output shows it.
struct ControlByteCase {
    const char* what;
    char byte;
    std::string exact; // the byte decoded, as data
    std::string picture; // what a terminal is given
    std::string json; // its escape in JSON
};

// Prints a case by its what text, so gtest messages never print the raw control byte.
void PrintTo(const ControlByteCase& c, std::ostream* os)
{
    *os << c.what;
}

class ControlBytes : public testing::TestWithParam<ControlByteCase> { };

TEST_P(ControlBytes, AreShownOnATerminalAndKeptAsData)
{
    const ControlByteCase& c = GetParam();
    TempDir dir;
    // The second record's time field "z<byte>" stops the reading with a message that carries the byte.
    const std::string path = dir.Write("r.csv", std::string("1,0,A,x") + c.byte + "y\r\n2,z" + c.byte + ",A,B\r\n");
    const QString file = QString::fromStdString(path);
    // Name and error message are each expected in two forms: with the exact decoded byte, or with
    // its terminal picture.
    const std::string name = "x" + c.exact + "y", shownName = "x" + c.picture + "y";
    const std::string message = "'z" + c.exact + "' is not a valid integer value";
    const std::string shownMessage = "'z" + c.picture + "' is not a valid integer value";

    // Into pipes the text line and the error line stay exactly as decoded, and the error gives
    // exit code 1.
    const Outcome piped = Render("text", path);
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_EQ(piped.out, " 1    00:00.000   " + name + "   (A)\n") << "text into a pipe is data, unchanged";
    EXPECT_EQ(piped.err, "ranqor-render: " + path + ": " + message + "\n");

    // ansi and html show the picture even into a pipe, and JSON carries the escape in both the
    // text and the error message.
    EXPECT_NE(Render("ansi", path).out.find(shownName), std::string::npos);
    EXPECT_NE(Render("html", path).out.find(shownName), std::string::npos);
    const Outcome json = Render("json", path);
    EXPECT_NE(json.out.find("x" + c.json + "y"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"message\":\"'z" + c.json + "' is not"), std::string::npos) << json.out;

    // Each stream is judged on its own.
    Terminal out, err;
    if (!out.Ready() || !err.Ready())
        GTEST_SKIP() << kNoTerminal;
    // With only standard output on a terminal, the line shows the picture while the piped error
    // stays exact; with only standard error on one, the reverse.
    const Outcome outOnTerminal = RenderOn({"--format", "text", file}, &out, nullptr);
    EXPECT_EQ(outOnTerminal.out, " 1    00:00.000   " + shownName + "   (A)\n");
    EXPECT_EQ(outOnTerminal.err, "ranqor-render: " + path + ": " + message + "\n");
    const Outcome errOnTerminal = RenderOn({"--format", "text", file}, nullptr, &err);
    EXPECT_EQ(errOnTerminal.out, piped.out);
    EXPECT_EQ(errOnTerminal.err, "ranqor-render: " + path + ": " + shownMessage + "\n");
}

// Each byte comes with its exact UTF-8, its terminal picture and its JSON escape; a tab is the one
// byte a terminal receives unchanged.
INSTANTIATE_TEST_SUITE_P(Bytes, ControlBytes,
    testing::Values(ControlByteCase {"escape", '\x1b', "\x1b", "\xE2\x90\x9B", "\\u001b"},
        ControlByteCase {"bell", '\x07', "\x07", "\xE2\x90\x87", "\\u0007"},
        ControlByteCase {"NUL", '\0', std::string(1, '\0'), "\xE2\x90\x80", "\\u0000"},
        ControlByteCase {"backspace", '\x08', "\x08", "\xE2\x90\x88", "\\u0008"},
        ControlByteCase {"delete", '\x7f', "\x7f", "\xE2\x90\xA1", "\\u007f"},
        // The code page's one undefined byte decodes to the C1 control U+0098 (start of string).
        ControlByteCase {"undefined byte 0x98", '\x98', "\xC2\x98", "\xEF\xBF\xBD", "\\u0098"},
        ControlByteCase {"tab stays", '\t', "\t", "\t", "\\t"}),
    ByWhat());

// Files that would drive a terminal if their bytes reached it.
struct AttackCase {
    const char* what;
    // The name the file is written under, which may itself hold control bytes.
    std::string fileName;
    std::string bytes;
};

void PrintTo(const AttackCase& c, std::ostream* os)
{
    *os << c.what;
}

// The bytes a terminal is given, with this program's own colour codes taken out.
std::string WithoutOwnColourCodes(const std::string& output)
{
    // Matches ESC [ followed by digits and semicolons and ending in m, the form of the colour
    // codes ansi writes.
    static const std::regex sgr("\x1b\\[[0-9;]*m");
    return std::regex_replace(output, sgr, "");
}

// C0 controls but line feed and tab, delete, and the C1 controls in UTF-8 (C2 80 to C2 9F).
bool HoldsControls(const std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        // A C1 control is two bytes in UTF-8, C2 then 80 to 9F, so the byte after C2 is read; at
        // the last byte next is 0, which matches no C1 control.
        if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F || (b == 0xC2 && next >= 0x80 && next < 0xA0))
            return true;
    }
    return false;
}

class TerminalAttack : public testing::TestWithParam<AttackCase> { };

TEST_P(TerminalAttack, ReachesNoTerminalInAnyFormat)
{
    TempDir dir;
    const QString file = QString::fromStdString(dir.Write(GetParam().fileName, GetParam().bytes));
    // Both streams on fresh terminals for every format, so each run's output is read alone.
    for (const char* format : {"text", "ansi", "html", "json"}) {
        Terminal out, err;
        if (!out.Ready() || !err.Ready())
            GTEST_SKIP() << kNoTerminal;
        const Outcome r = RenderOn({"--format", format, file}, &out, &err);
        // -1 would mean the program did not end normally within the wait.
        EXPECT_NE(r.exitCode, -1) << format;
        // Standard output is checked once the program's own colour codes are taken out, standard
        // error as it stands.
        EXPECT_FALSE(HoldsControls(WithoutOwnColourCodes(r.out))) << format << ": " << r.out;
        EXPECT_FALSE(HoldsControls(r.err)) << format << ": " << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, TerminalAttack,
    testing::Values(AttackCase {"recolour through the error message", "r.csv", "1,\x1b[31mEVIL\x1b[0m\x07,AB,N\r\n"},
        AttackCase {"retitle and clear through a name", "r.csv", "1,1,AB,\x1b]0;PWNED\x07\x1b[2J\r\n"},
        AttackCase {"set the clipboard", "r.csv", "1,1,\x1b]52;c;cm0gLXJmIH4K\x07,N\r\n"},
        AttackCase {"C1 control from the undefined byte", "r.csv", "1,1,AB,\x98x\x1b\\\r\n1,\x98,A,B\r\n"},
        AttackCase {"a file name that clears", "\x1b[2J\x1b]0;PWNED\x07.csv", "1,x,A,B\r\n"}),
    ByWhat());

// The direction controls and marks in UTF-8, each with the escape a terminal shows for it.
const std::pair<std::string, std::string> kDirectionControls[] = {
    {"\xE2\x80\xAA", "\xE2\x9F\xA8U+202A\xE2\x9F\xA9"}, // LRE
    {"\xE2\x80\xAB", "\xE2\x9F\xA8U+202B\xE2\x9F\xA9"}, // RLE
    {"\xE2\x80\xAC", "\xE2\x9F\xA8U+202C\xE2\x9F\xA9"}, // PDF
    {"\xE2\x80\xAD", "\xE2\x9F\xA8U+202D\xE2\x9F\xA9"}, // LRO
    {"\xE2\x80\xAE", "\xE2\x9F\xA8U+202E\xE2\x9F\xA9"}, // RLO
    {"\xE2\x81\xA6", "\xE2\x9F\xA8U+2066\xE2\x9F\xA9"}, // LRI
    {"\xE2\x81\xA7", "\xE2\x9F\xA8U+2067\xE2\x9F\xA9"}, // RLI
    {"\xE2\x81\xA8", "\xE2\x9F\xA8U+2068\xE2\x9F\xA9"}, // FSI
    {"\xE2\x81\xA9", "\xE2\x9F\xA8U+2069\xE2\x9F\xA9"}, // PDI
    {"\xE2\x80\x8E", "\xE2\x9F\xA8U+200E\xE2\x9F\xA9"}, // LRM
    {"\xE2\x80\x8F", "\xE2\x9F\xA8U+200F\xE2\x9F\xA9"}, // RLM
    {"\xD8\x9C", "\xE2\x9F\xA8U+061C\xE2\x9F\xA9"}, // ALM
};
// RLO and the escape kDirectionControls gives it, for building lines that use that one control.
const std::string kRlo = "\xE2\x80\xAE", kRloShown = "\xE2\x9F\xA8U+202E\xE2\x9F\xA9";

bool HoldsDirectionControls(const std::string& bytes)
{
    // True when any control from the table appears anywhere in the bytes.
    return std::any_of(std::begin(kDirectionControls), std::end(kDirectionControls),
        [&](const auto& control) { return bytes.find(control.first) != std::string::npos; });
}

// A terminal that reorders bidirectional text would show a line rearranged:
// every direction control from a file, its name or an argument reaches it as
// an escape that names it, while a pipe and JSON keep the characters.
TEST(RenderDirectionControls, AreEscapedOnATerminalAndKeptAsData)
{
    std::string allRaw, allShown;
    // Every control in table order, raw and as its escape.
    for (const auto& [raw, shown] : kDirectionControls) {
        allRaw += raw;
        allShown += shown;
    }
    TempDir dir;
    const std::string name = "r" + kRlo + "vsc.csv";
    // A name with every control, a place and a bracket field with one, then a time field that stops the reading.
    const std::string path
        = dir.Write(name, "1" + kRlo + ",0,A" + kRlo + ",x" + allRaw + "y\r\n2,9" + kRlo + "9,A,B\r\n");
    const QString file = QString::fromStdString(path);
    // The expected path: the directory as it stands and the file name with its RLO escaped.
    const std::string shownPath = dir.Path().string() + "/r" + kRloShown + "vsc.csv";
    const std::string shownLine = "1" + kRloShown + "    00:00.000   x" + allShown + "y   (A" + kRloShown + ")";
    const std::string shownError = ": '9" + kRloShown + "9' is not a valid integer value\n";

    const Outcome piped = Render("text", path);
    // Into a pipe the line and the error keep every control as it is, in the place, bracket and
    // name fields and in the path.
    EXPECT_EQ(piped.out, "1" + kRlo + "    00:00.000   x" + allRaw + "y   (A" + kRlo + ")\n") << "data stays exact";
    EXPECT_EQ(piped.err, "ranqor-render: " + path + ": '9" + kRlo + "9' is not a valid integer value\n");
    // JSON writes them as escapes, which every parser keeps: the text read back is exact.
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(Render("json", path).out));
    EXPECT_NE(json.object().value("text").toString().toStdString().find("x" + allRaw + "y"), std::string::npos);

    for (const char* format : {"text", "ansi"}) {
        Terminal out, err;
        if (!out.Ready() || !err.Ready())
            GTEST_SKIP() << kNoTerminal;
        // On terminals, for text and ansi, no raw control remains. The whole line appears with
        // escapes, and the error gives the path and the field escaped, with exit code 1.
        const Outcome r = RenderOn({"--format", format, file}, &out, &err);
        EXPECT_EQ(r.exitCode, 1) << format;
        EXPECT_FALSE(HoldsDirectionControls(r.out)) << format << ": " << r.out;
        EXPECT_NE(WithoutOwnColourCodes(r.out).find(shownLine), std::string::npos) << format << ": " << r.out;
        EXPECT_EQ(r.err, "ranqor-render: " + shownPath + shownError) << format;
    }

    Terminal err;
    // An encoding argument with RLO inside fails with exit code 2 and is echoed on the terminal
    // with the escape.
    const Outcome badEncoding
        = RenderOn({"--encoding", QString::fromStdString("utf" + kRlo + "8"), file}, nullptr, &err);
    EXPECT_EQ(badEncoding.exitCode, 2);
    EXPECT_FALSE(HoldsDirectionControls(badEncoding.err)) << badEncoding.err;
    EXPECT_NE(badEncoding.err.find("'utf" + kRloShown + "8'"), std::string::npos) << badEncoding.err;
}

// Each field of a line is an isolate of its own, left to right: a direction
// control acts inside its field only, a lone PDI cannot end the field early
// and an opener left open is closed where the field ends.
TEST(RenderHtml, EveryFieldIsAnIsolateThatHoldsItsDirectionControls)
{
    const std::string lri = "\xE2\x81\xA6", pdi = "\xE2\x81\xA9";
    TempDir dir;
    // The first record has RLO in its place and name fields, and in its bracket a lone PDI before
    // B and an LRI left open; the second has empty place, bracket and name.
    const Outcome r = Render(
        "html", dir.Write("r.csv", "1" + kRlo + ",83456,A" + pdi + "B" + lri + ",$F00Ru$in" + kRlo + "er\r\n,0,,\r\n"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("<pre dir=\"ltr\">"), std::string::npos);
    const std::string page = WithoutSpans(r.out);
    // The lone PDI gets an LRI before it and the open LRI a PDI where the field ends. Empty place
    // and name fields give no bdi but keep their padding, 6 spaces before the time and 6 after it,
    // while the bracket still shows ().
    EXPECT_NE(page.find("<bdi>1" + kRlo + "</bdi>    <bdi>01:23.456</bdi>   <bdi>Run" + kRlo + "er</bdi>   <bdi>(A"
                  + lri + pdi + "B" + lri + ")" + pdi + "</bdi>\n" + "      <bdi>00:00.000</bdi>      <bdi>()</bdi>\n"),
        std::string::npos)
        << page;
    // Colour and italic spans sit inside the name's bdi, so the isolate covers the whole name.
    EXPECT_NE(r.out.find("<bdi><span style=\"color:#e10000;\">Ru</span>"
                         "<span style=\"color:#e10000;font-style:italic;\">n"
                  + kRlo + "er</span></bdi>"),
        std::string::npos)
        << "the name's styles stay inside its isolate: " << r.out;
}

struct BadArguments {
    const char* what;
    QStringList arguments;
    std::string problem; // the one line naming what is wrong
};

void PrintTo(const BadArguments& c, std::ostream* os)
{
    *os << c.what;
}

class RenderArguments : public testing::TestWithParam<BadArguments> { };

TEST_P(RenderArguments, NameTheProblemPointToHelpAndExitWithTwo)
{
    // Bad arguments exit with 2, write nothing to standard output and two lines to standard error:
    // the problem, then a pointer to --help.
    const Outcome r = Render(GetParam().arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ranqor-render: " + GetParam().problem + "\nTry 'ranqor-render --help' for more information.\n");
}

// After -- every argument is a file, so -a.csv and --format make two. Season options need
// --season, while file options refuse it. Values above 2147483647, signed values and fractions are
// refused, and --format= gives an empty unknown format while --season= asks for a folder.
INSTANTIATE_TEST_SUITE_P(Cases, RenderArguments,
    testing::Values(BadArguments {"no file", {}, "no file given"},
        BadArguments {"format only", {"--format", "json"}, "no file given"},
        BadArguments {"format without value", {"a.csv", "--format"}, "option '--format' needs a value"},
        BadArguments {"unknown format", {"--format", "pdf", "a.csv"}, "unknown format 'pdf'"},
        BadArguments {"unknown format after =", {"--format=", "a.csv"}, "unknown format ''"},
        BadArguments {"unknown option", {"-x", "a.csv"}, "unknown option '-x'"},
        BadArguments {"unknown long option with a value", {"--colour=red", "a.csv"}, "unknown option '--colour=red'"},
        BadArguments {"value given to a switch", {"--version=2"}, "option '--version' takes no value"},
        BadArguments {"two files", {"a.csv", "b.csv"}, "only one file can be rendered"},
        BadArguments {"unknown encoding", {"--encoding", "latin1", "a.csv"},
            "unknown encoding 'latin1' (valid names: auto, utf-8, utf-16, utf-16le, utf-16be, windows-1251, "
            "windows-1252, iso-8859-2, koi8-r)"},
        BadArguments {"encoding without value", {"a.csv", "--encoding"}, "option '--encoding' needs a value"},
        BadArguments {
            "option after the end of the options", {"--", "-a.csv", "--format"}, "only one file can be rendered"},
        BadArguments {"unknown scheme", {"--season", "s", "--points", "fast"},
            "option '--points': unknown points scheme 'fast': use f1, f1-sprint, motogp, motogp-sprint, "
            "indycar, linear or a list such as 25,18,15"},
        BadArguments {"bad list", {"--season", "s", "--points", "25,x1"},
            "option '--points': unknown points scheme '25,x1': use f1, f1-sprint, motogp, motogp-sprint, indycar, "
            "linear or a list such as 25,18,15"},
        BadArguments {"negative points", {"--season", "s", "--points=25,-1"},
            "option '--points': '-1' is not a whole number of 0 or more"},
        BadArguments {"negative best", {"--season", "s", "--best", "-1"},
            "option '--best': '-1' is not a whole number of 0 or more"},
        BadArguments {"best past an int", {"--season", "s", "--best", "2147483648"},
            "option '--best': '2147483648' is too large; the largest value is 2147483647"},
        BadArguments {"after past an int", {"--season", "s", "--after=99999999999999999999"},
            "option '--after': '99999999999999999999' is too large; the largest value is 2147483647"},
        BadArguments {"best with a sign", {"--season", "s", "--best", "+1"},
            "option '--best': '+1' is not a whole number of 0 or more"},
        BadArguments {
            "unknown key", {"--season", "s", "--by", "team"}, "option '--by': unknown key 'team', use name or field"},
        BadArguments {"after with a fraction", {"--season", "s", "--after", "1.5"},
            "option '--after': '1.5' is not a whole number of 0 or more"},
        BadArguments {"season without a folder", {"--season"}, "option '--season' needs a value"},
        BadArguments {"season with an empty folder name", {"--season="}, "option '--season' needs a folder"},
        BadArguments {"points without season", {"--points", "f1", "a.csv"}, "option '--points' needs --season"},
        BadArguments {"table without season", {"--table", "teams", "a.csv"}, "option '--table' needs --season"},
        BadArguments {"csv of a file", {"--format", "csv", "a.csv"}, "format 'csv' needs --season"},
        BadArguments {"a file and a season", {"--season", "s", "a.csv"}, "a file and --season cannot both be given"},
        BadArguments {"gaps with a season", {"--gaps", "--season", "s"}, "option '--gaps' does not apply to --season"},
        BadArguments {"encoding with a season", {"--season", "s", "--encoding", "utf-8"},
            "option '--encoding' does not apply to --season"}),
    ByWhat());

TEST(RenderArgumentsEchoed, ShowTheirControlsOnATerminal)
{
    // An argument can come from a file name through a shell glob.
    Terminal err;
    if (!err.Ready())
        GTEST_SKIP() << kNoTerminal;
    // The unknown format is echoed in the error: on a terminal the ESC byte shows as its picture,
    // into a pipe it stays raw.
    const Outcome r = RenderOn({"--format", "\x1b[2J"}, nullptr, &err);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind("ranqor-render: unknown format '\xE2\x90\x9B[2J'\n", 0), 0u) << r.err;
    EXPECT_EQ(Render({"--format", "\x1b[2J"}).err.rfind("ranqor-render: unknown format '\x1b[2J'\n", 0), 0u)
        << "kept as it is into a pipe";
}

TEST(RenderArgumentsGood, FormatWithEqualsAndAfterTheFile)
{
    TempDir dir;
    const std::string path = dir.Write("r.csv", kRecord);
    // --format=text and a format given after the file are both accepted.
    EXPECT_EQ(Render({"--format=text", QString::fromStdString(path)}).out, " 1    01:23.456   Runner   (AB)\n");
    EXPECT_EQ(Render({QString::fromStdString(path), "--format", "text"}).exitCode, 0);
}

TEST(RenderArgumentsGood, HelpIsATableOfEveryOption)
{
    for (const char* option : {"--help", "-h"}) {
        // The unknown --bogus after the help option does not make the run fail: exit code 0 and an
        // empty standard error.
        const Outcome help = Render({option, "--bogus"});
        EXPECT_EQ(help.exitCode, 0) << option;
        EXPECT_EQ(help.err, "") << option;
        EXPECT_EQ(help.out.rfind("Usage: ranqor-render [OPTION]... FILE\n", 0), 0u) << help.out;
        // One row per option, the descriptions in one column.
        static const std::regex row("\n  (-h, |    )?(--[a-z-]*)( [A-Z]+)? +([a-z])");
        std::vector<std::string> names;
        std::set<std::ptrdiff_t> columns;
        for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), row); it != std::sregex_iterator();
             ++it) {
            // Group 2 is the long name, only the dashes for the bare --. Group 4 is the
            // description's first letter, and its offset from the match start goes into a set, so
            // a single value means a single column.
            names.push_back((*it)[2]);
            columns.insert((*it).position(4) - (*it).position(0));
        }
        EXPECT_EQ(names,
            (std::vector<std::string> {"--format", "--encoding", "--gaps", "--season", "--points", "--best", "--by",
                "--after", "--table", "--rules", "--no-rules", "--help", "--version", "--"}))
            << help.out;
        EXPECT_EQ(columns.size(), 1u) << help.out;
    }
}

TEST(RenderArgumentsGood, VersionNamesTheCopyrightAndLicence)
{
    const Outcome r = Render({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(
        r.out.rfind(std::string("ranqor-render ") + RANQOR_VERSION + "\nCopyright (c) 2026 Brevanta\nLicense MIT", 0),
        0u)
        << r.out;
    EXPECT_EQ(r.err, "");
}

} // namespace
