/*
 * Checks WritelnResults, which clears the view, reads a results file of comma-separated place,
 * time, bracket field and name, and writes one display line per record into a RichEditDocument.
 * Render runs it and gathers the text, line count, caret and any raised exception into an Outcome.
 * The parameterised suites cover file layouts and line ends, encodings, the optional gap column,
 * failures to open, the view's capacity and overlong lines, and the colours and fields the lines
 * carry. Some tests count descriptors under /proc/self/fd or measure a forked child's peak memory
 * through wait4, so they rely on Linux.
 */
#include "results/ResultsDisplay.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"
#include "results/RenderFormats.h"
#include "results/TestFiles.h"
#include "support/CaseNames.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a call of WritelnResults leaves behind; text and message in UTF-8.
struct Outcome {
    std::string text;
    int lineCount = 0;
    int caret = 0;
    std::string errorClass; // empty when nothing was raised
    std::string errorMessage;
};

// Only the platform's Exception type is caught, so a failing file still yields the text written
// before the error, while any other exception propagates and fails the test. The selection check
// runs on every call, whether or not an error was raised.
Outcome Render(RichEditDocument& doc, const std::string& path, const ResultsOptions& options = {})
{
    Outcome o;
    try {
        WritelnResults(doc, path, options);
    } catch (const Exception& e) {
        o.errorClass = e.ClassName();
        o.errorMessage = e.Message();
    }
    o.text = ToUtf8(doc.Text());
    o.lineCount = doc.Lines().Count();
    o.caret = doc.SelStart();
    EXPECT_EQ(doc.SelLength(), 0) << "nothing is left selected";
    return o;
}

// The iterator's own descriptor is open while it counts, on every call, so two counts taken this
// way can be compared directly.
int OpenDescriptors()
{
    return static_cast<int>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// The single line shown for an empty file, or for one whose first character is Ctrl-Z.
const std::string kNotice = std::string(kNoRecordsNotice) + "\r\n";
// One record and its display line: the place right-aligned to two, three spaces, the time in
// FormatRaceTime's ten characters, then the name and the bracketed field, each after three spaces.
// The line is 31 characters, or 33 with CR LF.
const std::string kRecord = "1,83456,AB,Runner";
const std::string kLine = " 1    01:23.456   Runner   (AB)\r\n";

std::string Invalid(const std::string& text)
{
    return "'" + text + "' is not a valid integer value";
}

// Text the cases below give as the Cyrillic code page's bytes, as the view
// and the messages hold it: UTF-8.
std::string CodePageText(const std::string& bytes)
{
    return FromCodePage(bytes).toStdString();
}

// text and errorMessage are written as code-page bytes and converted by CodePageText before they
// are compared.
struct FileCase {
    const char* what;
    std::string bytes;
    std::string text;
    int lineCount;
    std::string errorClass;
    std::string errorMessage;
};

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.what;
}

class WholeFile : public testing::TestWithParam<FileCase> { };

TEST_P(WholeFile, GivesExactlyItsLinesAndError)
{
    const FileCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.Write("results.csv", c.bytes);
    RichEditDocument doc;
    // Text already in the view must be gone afterwards, so every case also checks that the view is
    // cleared first.
    doc.SetSelText("left over from before");

    const int descriptorsBefore = OpenDescriptors();
    const Outcome o = Render(doc, path);

    EXPECT_EQ(o.text, CodePageText(c.text));
    EXPECT_EQ(o.lineCount, c.lineCount);
    // c.text is in code-page bytes, one byte per character, so its size is also the caret's
    // position at the end of the text.
    EXPECT_EQ(o.caret, static_cast<int>(c.text.size()));
    EXPECT_EQ(o.errorClass, c.errorClass);
    EXPECT_EQ(o.errorMessage, CodePageText(c.errorMessage));
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore) << "the file is closed on every path";

    // A second rendering of the same file into the same document must give the same text and
    // error, so nothing left by the first call changes the second.
    const Outcome again = Render(doc, path);
    EXPECT_EQ(again.text, o.text) << "a second call gives the same contents";
    EXPECT_EQ(again.errorMessage, o.errorMessage);
}

// CR LF, CR and LF each end a line, a last line without an ending is still read, and a line end at
// the very end of the file adds no record. An empty line before the end is a record, and it fails
// as an empty time. Ctrl-Z ends the file wherever it stands, even inside a field. A line with
// fewer than two commas has an empty time, and commas after the third stay in the name. Records
// written before an error stay in the view; a failing first record, such as a header, leaves the
// view empty with no notice.
INSTANTIATE_TEST_SUITE_P(Files, WholeFile,
    testing::Values(FileCase {"empty file", "", kNotice, 1, "", ""},
        FileCase {"Ctrl-Z first", "\x1a" + kRecord + "\r\n", kNotice, 1, "", ""},
        FileCase {"one record with CR LF", kRecord + "\r\n", kLine, 1, "", ""},
        FileCase {"no final line end", kRecord, kLine, 1, "", ""},
        FileCase {"CR line ends", kRecord + "\r" + kRecord + "\r", kLine + kLine, 2, "", ""},
        FileCase {
            "blank last line", kRecord + "\r\n" + kRecord + "\r\n\r\n", kLine + kLine, 2, "EConvertError", Invalid("")},
        FileCase {"non-finish marker", "1,DNF,AB,Runner", " 1          DNF   Runner   (AB)\r\n", 1, "", ""},
        FileCase {"markers", "1,DNS,A,B\r\n2,DNC,A,B\r\n3,-1,A,B\r\n",
            " 1          DNS   B   (A)\r\n 2          DNC   B   (A)\r\n 3           -1   B   (A)\r\n", 3, "", ""},
        FileCase {"hours", "1,3723456,A,B", " 1   01:02:03.456   B   (A)\r\n", 1, "", ""},
        FileCase {"two commas", "12,83456,Runner", "12    01:23.456   Runner   ()\r\n", 1, "", ""},
        FileCase {"extra commas", "1,83456,AB,Runner,Jr", " 1    01:23.456   Runner,Jr   (AB)\r\n", 1, "", ""},
        FileCase {"long place", "123,83456,A,B", "123    01:23.456   B   (A)\r\n", 1, "", ""},
        FileCase {"empty place", ",83456,A,B", "      01:23.456   B   (A)\r\n", 1, "", ""},
        FileCase {"markup in the bracket field is shown", "1,0,$F00,B", " 1    00:00.000   B   ($F00)\r\n", 1, "", ""},
        FileCase {"empty name", "1,0,A,", " 1    00:00.000      (A)\r\n", 1, "", ""},
        FileCase {
            "header line", "Place,Time,Club,Name\r\n" + kRecord + "\r\n", "", 0, "EConvertError", Invalid("Time")},
        FileCase {
            "one comma after a record", kRecord + "\r\n1,83456\r\n" + kRecord, kLine, 1, "EConvertError", Invalid("")},
        FileCase {"no comma after a record", kRecord + "\r\nno comma\r\n", kLine, 1, "EConvertError", Invalid("")},
        FileCase {"space in the time", kRecord + "\r\n1,83 456,A,B\r\n", kLine, 1, "EConvertError", Invalid("83 456")},
        FileCase {"leading spaces kept in the message", "1,  dnf,A,B", "", 0, "EConvertError", Invalid("  dnf")},
        FileCase {"LF line ends read as CR LF", kRecord + "\n2,83005,CD,Second\n",
            kLine + " 2    01:23.005   Second   (CD)\r\n", 2, "", ""},
        FileCase {"mixed line ends", kRecord + "\r\n" + kRecord + "\n" + kRecord + "\r" + kRecord,
            kLine + kLine + kLine + kLine, 4, "", ""},
        FileCase {"LF CR is two line ends, the second an empty record", kRecord + "\n\r" + kRecord, kLine, 1,
            "EConvertError", Invalid("")},
        FileCase {"blank last line with LF", kRecord + "\n\n", kLine, 1, "EConvertError", Invalid("")},
        FileCase {"Ctrl-Z mid-line",
            kRecord
                + "\r\n2,1000,CD,Sec\x1a"
                  "ond\r\n3,0,A,B\r\n",
            kLine + " 2    00:01.000   Sec   (CD)\r\n", 2, "", ""},
        FileCase {"Ctrl-Z in the time field",
            "1,83\x1a"
            "456,AB,Runner",
            "", 0, "EConvertError", Invalid("")},
        FileCase {"Windows-1251 name", "1,0,\xCA\xD1,\xC8\xE2\xE0\xED",
            " 1    00:00.000   \xC8\xE2\xE0\xED   (\xCA\xD1)\r\n", 1, "", ""}),
    ByWhat());

// Files of today's tools: the same layout, counted in characters.
struct EncodedFileCase {
    const char* what;
    std::string bytes;
    // Automatic follows a UTF-8 or UTF-16 mark and, in these cases, reads unmarked valid UTF-8 as
    // UTF-8; Windows1251 reads every byte as one code-page character.
    EncodingChoice encoding;
    std::string text; // UTF-8
    int lineCount;
    std::string errorMessage;
};

void PrintTo(const EncodedFileCase& c, std::ostream* os)
{
    *os << c.what;
}

class EncodedWholeFile : public testing::TestWithParam<EncodedFileCase> { };

TEST_P(EncodedWholeFile, GivesItsLinesInCharacters)
{
    const EncodedFileCase& c = GetParam();
    TempDir dir;
    RichEditDocument doc;
    // Only the encoding is given here, so gaps stay at their default, which is off.
    const Outcome o = Render(doc, dir.Write("results.csv", c.bytes), {c.encoding});
    EXPECT_EQ(o.text, c.text);
    EXPECT_EQ(o.lineCount, c.lineCount);
    // The caret counts characters, so the expected UTF-8 is measured after conversion to UTF-32:
    // an emoji is four bytes but one position.
    EXPECT_EQ(o.caret, static_cast<int>(FromUtf8(c.text).size()));
    EXPECT_EQ(o.errorMessage, c.errorMessage);
}

constexpr auto kAutomatic = EncodingChoice::Automatic;

// Padding counts characters: "ë" as a place gets one leading space just as "1" does, and two CJK
// characters fill the place's two columns. Digits outside ASCII are not digits. In UTF-16 Ctrl-Z
// still ends the file, so the third record never shows. Read as the code page, each of the two
// UTF-8 bytes of "ë" becomes a character of its own.
INSTANTIATE_TEST_SUITE_P(Files, EncodedWholeFile,
    testing::Values(
        EncodedFileCase {"UTF-8 name and bracket field", "1,83456,\u00DCn\u00EF,Zo\u00EB $F00\u0141\u00F3d\u017A\r\n",
            kAutomatic, " 1    01:23.456   Zo\u00EB \u0141\u00F3d\u017A   (\u00DCn\u00EF)\r\n", 1, ""},
        EncodedFileCase {"place padded by characters", "\u00EB,0,A,B\r\n\u65E5\u672C,0,A,B", kAutomatic,
            " \u00EB    00:00.000   B   (A)\r\n\u65E5\u672C    00:00.000   B   (A)\r\n", 2, ""},
        EncodedFileCase {"characters outside the BMP", "1,0,\U0001F3C1,\U0001F600x", kAutomatic,
            " 1    00:00.000   \U0001F600x   (\U0001F3C1)\r\n", 1, ""},
        EncodedFileCase {"the error quotes the characters", "1,0,A,B\r\n2,8\u0437456,A,B", kAutomatic,
            " 1    00:00.000   B   (A)\r\n", 1, Invalid("8\u0437456")},
        EncodedFileCase {
            "digits outside ASCII are no digits", "1,\uFF18\uFF13,A,B", kAutomatic, "", 0, Invalid("\uFF18\uFF13")},
        EncodedFileCase {"UTF-16 with a mark",
            "\xFF\xFE" + Utf16LE(u"1,83456,AB,Zo\u00EB\r\n2,DNF,C,\U0001F600\u001A3,0"), kAutomatic,
            " 1    01:23.456   Zo\u00EB   (AB)\r\n 2          DNF   \U0001F600   (C)\r\n", 2, ""},
        EncodedFileCase {"invalid bytes show as replacement characters",
            "\xEF\xBB\xBF"
            "1,0,A,a\xE2\x82x",
            kAutomatic, " 1    00:00.000   a\uFFFDx   (A)\r\n", 1, ""},
        EncodedFileCase {"the code page chosen for a UTF-8 file", "1,0,A,Zo\u00EB", EncodingChoice::Windows1251,
            " 1    00:00.000   Zo\u0413\u00AB   (A)\r\n", 1, ""},
        EncodedFileCase {
            "a UTF-8 mark alone", "\xEF\xBB\xBF", kAutomatic, std::string(kNoRecordsNotice) + "\r\n", 1, ""}),
    ByWhat());

// The gap column: how far behind the first timed record each record is.
struct GapFileCase {
    const char* what;
    std::string bytes;
    std::string text;
    std::string errorMessage;
};

void PrintTo(const GapFileCase& c, std::ostream* os)
{
    *os << c.what;
}

class GapsShown : public testing::TestWithParam<GapFileCase> { };

TEST_P(GapsShown, FollowTheRaceTimeInTheSameWrite)
{
    const GapFileCase& c = GetParam();
    TempDir dir;
    RichEditDocument doc;
    ResultsOptions options;
    // Gaps are off by default, so every case here turns them on.
    options.gaps = true;
    const Outcome o = Render(doc, dir.Write("results.csv", c.bytes), options);
    EXPECT_EQ(o.text, c.text);
    EXPECT_EQ(o.errorMessage, c.errorMessage);
}

// The first record with a time is the reference, and it shows a blank twelve-character column, as
// markers before it do. A reference at the 32-bit minimum gives gaps beyond the 32-bit range:
// 3600000 − (−2147483648) = 2151083648 ms, shown as 597:31:23.648. A record whose time fails
// writes nothing, not even its place. Codes in a name are dropped from the text and leave the
// columns aligned.
INSTANTIATE_TEST_SUITE_P(Files, GapsShown,
    testing::Values(GapFileCase {"the example", "1,83456,AB,Runner\r\n2,84001,CD,Second\r\n3,DNF,EF,Out\r\n",
                        " 1    01:23.456               Runner   (AB)\r\n"
                        " 2    01:24.001      +0.545   Second   (CD)\r\n"
                        " 3          DNF               Out   (EF)\r\n",
                        ""},
        GapFileCase {"markers before the first timed record", "1,DNS,A,B\r\n2,-1,A,B\r\n3,60000,A,B\r\n4,59000,A,B\r\n",
            " 1          DNS               B   (A)\r\n"
            " 2           -1               B   (A)\r\n"
            " 3    01:00.000               B   (A)\r\n"
            " 4    00:59.000      -1.000   B   (A)\r\n",
            ""},
        GapFileCase {"an hour and the 32-bit extremes", "1,-2147483648,A,B\r\n2,3600000,A,B\r\n3,2147483647,A,B\r\n",
            " 1   -596:-31:-23.-648               B   (A)\r\n"
            " 2   01:00:00.000   +597:31:23.648   B   (A)\r\n"
            " 3   596:31:23.647   +1193:02:47.295   B   (A)\r\n",
            ""},
        GapFileCase {"an invalid time writes nothing of its record", "1,1000,A,B\r\n2,1:02,A,B\r\n",
            " 1    00:01.000               B   (A)\r\n", Invalid("1:02")},
        GapFileCase {"markup keeps to the name", "1,0,A,$F00x\r\n2,1,A,$iy\r\n",
            " 1    00:00.000               x   (A)\r\n 2    00:00.001      +0.001   y   (A)\r\n", ""}),
    ByWhat());

// Off, the default, the view holds today's lines to the byte.
TEST(GapsOff, GiveTheLinesWithoutTheColumn)
{
    TempDir dir;
    const std::string path = dir.Write("r.csv", "1,83456,AB,Runner\r\n2,84001,CD,Second\r\n");
    RichEditDocument doc;
    // The same document is rendered twice, and the second call's lines replace the first call's.
    EXPECT_EQ(Render(doc, path).text, " 1    01:23.456   Runner   (AB)\r\n 2    01:24.001   Second   (CD)\r\n");
    ResultsOptions options;
    options.gaps = true;
    // The first 15 characters are the place and the time, so the gap column spans positions 15 to
    // 26 and position 25 lies inside it.
    EXPECT_EQ(Render(doc, path, options).text,
        " 1    01:23.456               Runner   (AB)\r\n 2    01:24.001      +0.545   Second   (CD)\r\n");
    // In the race time's own write: its colour and style.
    EXPECT_EQ(doc.AttributesAt(25), (CharAttributes {false, clBlack, {}}));
}

TEST(WholeFileErrors, MissingFileLeavesAnEmptyViewAndNoNotice)
{
    TempDir dir;
    RichEditDocument doc;
    doc.SetSelText("left over");
    // The view is cleared even though the file cannot be opened, and no notice is written, so the
    // pre-filled text is gone and there are no lines.
    const Outcome o = Render(doc, (dir.Path() / "missing.csv").string());
    EXPECT_EQ(o.text, "");
    EXPECT_EQ(o.lineCount, 0);
    EXPECT_EQ(o.errorClass, "EInOutError");
    EXPECT_EQ(o.errorMessage, "File not found");
}

TEST(WholeFileErrors, FolderAndMissingFolderOnTheWay)
{
    TempDir dir;
    RichEditDocument doc;
    // A folder passed as the file fails with this message, and a path through a missing folder
    // fails as an invalid filename. Neither leaves any text in the view.
    EXPECT_EQ(Render(doc, dir.Path().string()).errorMessage, "I/O error 21");
    EXPECT_EQ(Render(doc, (dir.Path() / "none" / "r.csv").string()).errorMessage, "Invalid filename");
    EXPECT_EQ(doc.Length(), 0);
}

// Records whose display lines are all of one length, up to and past the capacity.
struct CapacityCase {
    const char* what;
    std::string record;
    std::string line; // its display line, without the line break
    // The part of the first record past the full lines that the view still stores; it is empty
    // when the full lines fill the view exactly.
    std::string storedOfLastRecord;
};

void PrintTo(const CapacityCase& c, std::ostream* os)
{
    *os << c.what;
}

class CapacityOverflow : public testing::TestWithParam<CapacityCase> { };

TEST_P(CapacityOverflow, StopsAtTheFirstLineThatNoLongerFitsAndKeepsWhatWasWritten)
{
    const CapacityCase& c = GetParam();
    // Each display line takes its characters plus CR LF, so kLine's 31 characters take 33.
    const std::size_t perLine = FromUtf8(c.line).size() + 2; // characters, whatever their bytes
    // fullLines is how many whole lines fit. The file holds five records more than that, so the
    // view must overflow.
    const std::size_t fullLines = RichEditDocument::kCapacity / perLine;
    std::string bytes;
    for (std::size_t i = 0; i < fullLines + 5; ++i)
        bytes += c.record + "\r\n";
    TempDir dir;
    const std::string path = dir.Write("big.csv", bytes);
    RichEditDocument doc;

    const int descriptorsBefore = OpenDescriptors();
    const Outcome o = Render(doc, path);

    EXPECT_EQ(o.errorClass, "EOutOfResources");
    EXPECT_EQ(o.errorMessage, "RichEdit line insertion error");
    std::string expected;
    for (std::size_t i = 0; i < fullLines; ++i)
        expected += c.line + "\r\n";
    // The record after the full lines is stored up to the capacity and no further; none of the
    // records after it appears.
    expected += c.storedOfLastRecord;
    ASSERT_EQ(o.text.size(), expected.size());
    EXPECT_TRUE(o.text == expected);
    EXPECT_LE(doc.Length(), RichEditDocument::kCapacity);
    // The cut line is counted only when some of it was stored.
    EXPECT_EQ(o.lineCount, static_cast<int>(fullLines) + (c.storedOfLastRecord.empty() ? 0 : 1));
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
}

// Each case picks a name length so that the capacity runs out at a different point: after a line's
// last character, inside the name, or just after a line break. The UTF-8 case has the same 31
// characters as the first case in many more bytes.
INSTANTIATE_TEST_SUITE_P(Records, CapacityOverflow,
    testing::Values(
        // 33 characters a line: 1985 lines, then the 1986th fills the view to the last character.
        CapacityCase {"last line fits without its break", "1,83456,AB,Runner", " 1    01:23.456   Runner   (AB)",
            " 1    01:23.456   Runner   (AB)"},
        // 34 characters a line: 1927 lines and 18 characters free, the place, time and spaces.
        CapacityCase {
            "cut inside the name", "1,83456,AB,Runnerx", " 1    01:23.456   Runnerx   (AB)", " 1    01:23.456   "},
        // 32 characters a line: exactly 2048 lines, nothing of the next record fits.
        CapacityCase {"full to the last line break", "1,83456,A,Runner", " 1    01:23.456   Runner   (A)", ""},
        // UTF-8: 33 characters a line as in the first case, in many more bytes.
        CapacityCase {"UTF-8 counts characters", "1,83456,\u0416\u0416,\u0411\u0435\u0433\u0443\u043D\U0001F3C3",
            " 1    01:23.456   \u0411\u0435\u0433\u0443\u043D\U0001F3C3   (\u0416\u0416)",
            " 1    01:23.456   \u0411\u0435\u0433\u0443\u043D\U0001F3C3   (\u0416\u0416)"}),
    ByWhat());

// Lines longer than the view can hold: no more of them is read than the view
// could take, and the reading stops there as it stops when the view is full.
class LongLine : public testing::TestWithParam<FileCase> { };

// The file holds a record ending in CR LF, a record ending in LF, the long line, and one more
// record, which must not appear because the reading stops at the long line.
TEST_P(LongLine, StopsTheReadingAfterWhatTheViewCanTake)
{
    const FileCase& c = GetParam();
    TempDir dir;
    // Two records that fit come first and stay.
    const std::string path = dir.Write("long.csv", kRecord + "\r\n" + kRecord + "\n" + c.bytes + "\r\n" + kRecord);
    RichEditDocument doc;
    const Outcome o = Render(doc, path);
    // The sizes are asserted first and the whole strings compared with EXPECT_TRUE, so a failure
    // does not print texts that run to tens of thousands of characters.
    ASSERT_EQ(o.text.size(), c.text.size() + 2 * kLine.size());
    EXPECT_TRUE(o.text == kLine + kLine + c.text);
    EXPECT_EQ(o.lineCount, c.lineCount + 2);
    EXPECT_EQ(o.errorClass, c.errorClass);
    // Only the first 80 characters of the actual message are printed on failure.
    EXPECT_TRUE(o.errorMessage == CodePageText(c.errorMessage)) << o.errorMessage.substr(0, 80);
}

// What a record's line leaves of the view: the capacity less two display lines.
const std::size_t kRoom = RichEditDocument::kCapacity - 2 * kLine.size();

// A line is read up to the capacity counted from the line's own start, not from the room left in
// the view, so the time-field case quotes "1," followed by kCapacity − 2 nines. In the codes case
// the 11 characters of "1,83456,AB," leave kCapacity − 11 dollar signs. Each "$$" shows one "$",
// so half of them, rounded down, are shown, and the line still ends without its break and with the
// capacity error.
INSTANTIATE_TEST_SUITE_P(Lines, LongLine,
    testing::Values(
        // As before: the name fills the view and its line cannot end.
        FileCase {"a name longer than the view", "1,83456,AB," + std::string(70000, 'x'),
            (" 1    01:23.456   " + std::string(70000, 'x')).substr(0, kRoom), 1, "EOutOfResources",
            "RichEdit line insertion error"},
        // As before: no comma in what the view could take, so no time field.
        FileCase {"no comma", std::string(70000, '\0') + ",83456,AB,late comma", "", 0, "EConvertError", Invalid("")},
        FileCase {"an invalid time before a long name", "1,8x,AB," + std::string(70000, 'x'), "", 0, "EConvertError",
            Invalid("8x")},
        // The time field runs past what was read: quoted as far as it was read.
        FileCase {"a time field longer than the view", "1," + std::string(70000, '9'), "", 0, "EConvertError",
            Invalid(std::string(RichEditDocument::kCapacity - 2, '9') + "\x85")},
        // Codes show nothing, but a line this long is not read to its end.
        FileCase {"a name of codes longer than the view", "1,83456,AB," + std::string(70000, '$') + "x",
            " 1    01:23.456   " + std::string((RichEditDocument::kCapacity - 11) / 2, '$') + "   (AB)", 1,
            "EOutOfResources", "RichEdit line insertion error"}),
    ByWhat());

// Peak memory (kB) of a child process that renders path once.
long PeakKbOfRendering(const std::string& path, std::string& outcome)
{
    // Rendering runs in a forked child, so the ru_maxrss that wait4 reports covers that one
    // rendering. The child sends "class: message" back through the pipe.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = ::fork();
    // _exit ends the child without running atexit handlers or flushing the stdio buffers it
    // inherited from the parent.
    if (child == 0) {
        ::close(pipeEnds[0]);
        RichEditDocument doc;
        const Outcome o = Render(doc, path);
        const std::string said = o.errorClass + ": " + o.errorMessage;
        (void)!::write(pipeEnds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    char buffer[256];
    // A single read of at most 256 bytes. It blocks until the child writes or the child's write
    // end closes.
    const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
    ::close(pipeEnds[0]);
    outcome.assign(buffer, count > 0 ? static_cast<std::size_t>(count) : 0);
    int status = 0;
    rusage usage {};
    // A failed wait, or a child that did not exit normally, returns -1, which the caller's
    // ASSERT_GT turns into a failure. On Linux ru_maxrss is in kilobytes.
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status))
        return -1;
    return usage.ru_maxrss;
}

TEST(LongLineMemory, AGigabyteLineIsRenderedInBoundedMemory)
{
    TempDir dir;
    // An empty file's rendering gives the baseline, so the comparison covers only the memory the
    // long line adds.
    const std::string empty = dir.Write("empty.csv", "");
    const std::string big = (dir.Path() / "big.csv").string();
    {
        // The temporary stream is destroyed, and so closed, inside the braces, so the fields are
        // on disk before resize_file extends the file.
        std::ofstream(big, std::ios::binary) << "1,83456,AB,";
    }
    // Sparse: one gigabyte of zero bytes after the fields, without the disk.
    std::filesystem::resize_file(big, std::uintmax_t {1} << 30);

    std::string outcome;
    const long baseline = PeakKbOfRendering(empty, outcome);
    ASSERT_GT(baseline, 0);
    // The zeros hold no line end, so the name field runs on, the reading must stop at the
    // capacity, and the same error is raised as for a full view.
    const long peak = PeakKbOfRendering(big, outcome);
    ASSERT_GT(peak, 0);
    EXPECT_EQ(outcome, "EOutOfResources: RichEdit line insertion error");
    // The view's text and what was read of the line, a few hundred kB at most.
    EXPECT_LT(peak - baseline, 16 * 1024) << "kB above an empty file's rendering";
}

TEST(DisplayLineAttributes, FollowTheMarkupAndResetForTheBracket)
{
    TempDir dir;
    // The first name turns red at "$F00" and italic at "$i"; the second line must start from black
    // and plain again.
    const std::string path = dir.Write("r.csv", "1,83456,AB,$F00Run$iner\r\n2,0,C,D\r\n");
    RichEditDocument doc;
    ASSERT_EQ(Render(doc, path).errorClass, "");
    ASSERT_EQ(ToUtf8(doc.Text()), " 1    01:23.456   Runner   (AB)\r\n 2    00:00.000   D   (C)\r\n");

    // Every character outside the name carries this black with an empty style, including the
    // spaces before the name and the bracketed field.
    const CharAttributes black {false, clBlack, {}};
    const CharAttributes red {false, 225, {}};
    const CharAttributes redItalic {false, 225, {TFontStyle::fsItalic}};
    std::vector<CharAttributes> expected;
    auto add = [&](std::size_t n, const CharAttributes& a) { expected.insert(expected.end(), n, a); };
    add(18, black); // place, time and the spaces before the name
    add(3, red); // Run
    add(3, redItalic); // ner
    add(7 + 2, black); // "   (AB)" and the line break
    add(27, black); // the second record: style reset, colour black
    // The runs add up to both lines: 18 + 3 + 3 + 9 = 33 characters for the first line, and 27 for
    // the second, which is 25 characters plus CR LF.
    ASSERT_EQ(expected.size(), doc.Text().size());
    for (std::size_t pos = 0; pos < expected.size(); ++pos)
        EXPECT_EQ(doc.AttributesAt(static_cast<int>(pos)), expected[pos]) << "character " << pos;
    // After the last line the insertion attributes are black and plain, not the red italic that
    // the first name ended with.
    EXPECT_EQ(doc.SelAttributes().Color(), clBlack);
    EXPECT_TRUE(doc.SelAttributes().Style().Empty());
}

TEST(DisplayLineAttributes, NoticeLineIsInTheAutomaticColour)
{
    TempDir dir;
    RichEditDocument doc;
    // The colour and bold set beforehand must not reach the notice: every character of it carries
    // default attributes.
    doc.SelAttributes().SetColor(0x123456);
    doc.SelAttributes().SetStyle({TFontStyle::fsBold});
    ASSERT_EQ(Render(doc, dir.Write("empty.csv", "")).text, kNotice);
    for (int pos = 0; pos < doc.Length(); ++pos)
        EXPECT_EQ(doc.AttributesAt(pos), CharAttributes {}) << "character " << pos;
}

TEST(DisplayLineAttributes, ClearLeavesTheViewUnmodifiedBeforeWriting)
{
    TempDir dir;
    RichEditDocument doc;
    // The document is marked modified before rendering a missing file, and the flag must be
    // cleared even though the open fails and nothing is written.
    doc.SetModified(true);
    Render(doc, (dir.Path() / "missing.csv").string());
    EXPECT_FALSE(doc.Modified());
}

TEST(Examples, SeasonRendersWithoutError)
{
    RichEditDocument doc;
    const Outcome o = Render(doc, RANQOR_EXAMPLES "/season.csv");
    EXPECT_EQ(o.errorClass, "");
    EXPECT_EQ(o.lineCount, 16);
}

TEST(Examples, TrailWrittenWithLineFeedsShowsEveryRecord)
{
    RichEditDocument doc;
    const Outcome o = Render(doc, RANQOR_EXAMPLES "/trail.csv");
    EXPECT_EQ(o.errorClass, "");
    EXPECT_EQ(o.lineCount, 6);
    // Strings(2) is the third display line, without its line break.
    EXPECT_EQ(ToUtf8(doc.Lines().Strings(2)), " 3   01:00:11.004   Pim Vanderhoek   (HLM)");
}

TEST(Examples, BrokenTimeStopsAtItsFourthRecord)
{
    RichEditDocument doc;
    // The fourth record's time is written with a colon and a point, so the three records before it
    // stay and the message quotes the field.
    const Outcome o = Render(doc, RANQOR_EXAMPLES "/broken-time.csv");
    EXPECT_EQ(o.errorClass, "EConvertError");
    EXPECT_EQ(o.errorMessage, Invalid("46:29.1"));
    EXPECT_EQ(o.lineCount, 3);
}

} // namespace

// The display marks each field where it writes it, so a name with spaces in
// it, three or more among them, stays one field in the view and the HTML.
TEST(DisplayLineFields, PlaceTimeGapNameAndBracketAreTheFieldsWhateverTheNameHolds)
{
    // The name mixes a right-to-left script with three inner spaces, the same gap that separates
    // the columns.
    const std::string name = "\u0645\u062D\u0645\u062F   \u0627\u0644\u0639\u0644\u064A";
    TempDir dir;
    const std::string path = dir.Write("r.csv", "1,83456,AB,Runner\r\n2,84001,CD," + name + "\r\n");
    RichEditDocument doc;
    ResultsOptions options;
    options.gaps = true;
    ASSERT_EQ(Render(doc, path, options).errorClass, "");
    const std::vector<int> starts = doc.LineStarts();
    auto fields = [&](int line) {
        std::vector<std::string> texts;
        // Fields gives [from, to) character offsets. The range ends two characters before the next
        // line's start, which leaves out CR LF.
        for (const auto& [from, to] : doc.Fields(starts[line], starts[line + 1] - 2))
            texts.push_back(ToUtf8(std::u32string_view(doc.Text()).substr(from, to - from)));
        return texts;
    };
    // The first line has no gap field, because the reference record's gap column is blank and a
    // blank column is not returned as a field.
    EXPECT_EQ(fields(0), (std::vector<std::string> {"1", "01:23.456", "Runner", "(AB)"}));
    EXPECT_EQ(fields(1), (std::vector<std::string> {"2", "01:24.001", "+0.545", name, "(CD)"}));

    const std::string html = RenderHtml(doc, "r.csv");
    // In HTML, bdi isolates the name's direction from the text around it, and the span carries the
    // name's colour, here black.
    EXPECT_NE(html.find("<bdi><span style=\"color:#000000;\">" + name + "</span></bdi>"), std::string::npos) << html;
    // One line height, whatever face a name's script takes.
    EXPECT_NE(html.find("line-height: 13px"), std::string::npos);
}
