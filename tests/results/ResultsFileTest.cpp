/*
 * Checks how results files are read. Each case writes exact bytes into a fresh temporary folder,
 * opens them as a ResultsFile, and compares the decoded lines, the detected encoding or the
 * EInOutError message with what the case expects. Lines are read by calling ReadLine until Eof, so
 * every check goes through the same loop. Parameterised suites cover line ends, Ctrl-Z, buffer
 * boundaries, encodings, line limits and open failures. Special files are opened on a detached
 * thread, so an open that blocks shows up as a timeout rather than a hang. The last suite checks
 * how ResultsRecord::Split cuts one decoded line into fields.
 */
#include "results/ResultsFile.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Unicode.h"
#include "results/ResultsRecord.h"
#include "results/TestFiles.h"
#include "support/CaseNames.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// The lines in UTF-8.
std::vector<std::string> ReadAllLines(const std::string& path, EncodingChoice encoding = EncodingChoice::Automatic)
{
    ResultsFile file(path, encoding);
    std::vector<std::string> lines;
    std::u32string line;
    // Eof is tested before each ReadLine, so an empty file yields no lines. A file ending in one
    // line end yields no trailing empty line, as the "blank last line" cases expect.
    while (!file.Eof()) {
        file.ReadLine(line);
        // ToUtf8 turns the decoded UTF-32 line back into UTF-8, so cases can compare plain
        // std::string values.
        lines.push_back(ToUtf8(line));
    }
    file.Close();
    return lines;
}

// Text the cases give as the Cyrillic code page's bytes, as it is read: UTF-8.
std::string CodePageText(const std::string& bytes)
{
    // Expected lines go through the same code-page conversion. ASCII cases therefore compare as
    // written, and the "NUL and high bytes" case expects the code page's reading of bytes that are
    // not UTF-8.
    return FromCodePage(bytes).toStdString();
}

std::vector<std::string> CodePageLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& line : lines)
        out.push_back(CodePageText(line));
    return out;
}

struct LinesCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

// Lets gtest print a failing case by its description instead of its bytes, which for kLong would
// be 200000 characters.
void PrintTo(const LinesCase& c, std::ostream* os)
{
    *os << c.what;
}

class ResultsFileLines : public testing::TestWithParam<LinesCase> { };

TEST_P(ResultsFileLines, AreSplitAtLineEndsUpToCtrlZ)
{
    TempDir dir;
    // Each case gets its own folder, so the shared name r.csv never meets another case's file.
    EXPECT_EQ(ReadAllLines(dir.Write("r.csv", GetParam().bytes)), CodePageLines(GetParam().lines));
}

// Far longer than one buffer, so the line has to be assembled from several reads.
const std::string kLong(200000, 'x');
// One byte short of a buffer, so the next byte falls on the buffer's last byte. For example, "CR
// LF across the buffer boundary" puts CR at the end of the first read and LF at the start of the
// second.
const std::string kFirstBufferBut1(ResultsFile::kBufferSize - 1, 'y');

// Ctrl-Z ends the file wherever it falls, even mid-line, and nothing after it is read:
// "a\r\nbc\x1a..." yields only "a" and "bc". A lone CR at the very end of the data gives no extra
// empty line.
INSTANTIATE_TEST_SUITE_P(Bytes, ResultsFileLines,
    testing::Values(LinesCase {"empty file", "", {}},
        LinesCase {"Ctrl-Z first",
            "\x1a"
            "1,2,3,4\r\n",
            {}},
        // Line ends: CR LF, CR and LF each end a line; only CR LF is one line end of two bytes.
        LinesCase {"CR LF", "a\r\nb\r\n", {"a", "b"}}, LinesCase {"CR only", "a\rb\r", {"a", "b"}},
        LinesCase {"LF only", "a\nb\n", {"a", "b"}}, LinesCase {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        LinesCase {"no final line end", "a\r\nb", {"a", "b"}},
        LinesCase {"no final line end after LF", "a\nb", {"a", "b"}},
        LinesCase {"blank last line", "a\r\n\r\n", {"a", ""}}, LinesCase {"blank last line LF", "a\n\n", {"a", ""}},
        LinesCase {"one line end", "\r\n", {""}}, LinesCase {"one LF", "\n", {""}},
        LinesCase {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}}, LinesCase {"LF LF", "a\n\nb", {"a", "", "b"}},
        LinesCase {"CR CR LF", "a\r\r\nb", {"a", "", "b"}}, LinesCase {"CR LF LF", "a\r\n\nb", {"a", "", "b"}},
        LinesCase {"LF CR LF", "a\n\r\nb", {"a", "", "b"}},
        LinesCase {"Ctrl-Z mid-line",
            "a\r\nbc\x1a"
            "de\r\nf\r\n",
            {"a", "bc"}},
        LinesCase {"Ctrl-Z after CR", "a\r\x1a\n", {"a"}}, LinesCase {"Ctrl-Z after LF", "a\n\x1a\n", {"a"}},
        LinesCase {"Ctrl-Z at the start of a line", "a\r\n\x1a", {"a"}},
        LinesCase {"NUL and high bytes are data", std::string("a\0\xff\x98", 4), {std::string("a\0\xff\x98", 4)}},
        LinesCase {"a line longer than the buffer", kLong + "\r\nz", {kLong, "z"}},
        LinesCase {"a line longer than the buffer with LF", kLong + "\nz", {kLong, "z"}},
        LinesCase {"CR LF across the buffer boundary", kFirstBufferBut1 + "\r\nz", {kFirstBufferBut1, "z"}},
        LinesCase {"LF CR across the buffer boundary", kFirstBufferBut1 + "\n\rz", {kFirstBufferBut1, "", "z"}},
        LinesCase {"LF as the last byte of the buffer", kFirstBufferBut1 + "\nz", {kFirstBufferBut1, "z"}},
        LinesCase {"CR as the last byte of the buffer", kFirstBufferBut1 + "\r", {kFirstBufferBut1}},
        LinesCase {"Ctrl-Z as the first byte of the second buffer",
            std::string(ResultsFile::kBufferSize, 'y')
                + "\x1a"
                  "z",
            {std::string(ResultsFile::kBufferSize, 'y')}}),
    ByWhat());

// Files of every encoding: how each is read, and its lines in UTF-8.
struct EncodedCase {
    const char* what;
    std::string bytes;
    EncodingChoice choice;
    TextEncoding encoding;
    std::vector<std::string> lines;
};

void PrintTo(const EncodedCase& c, std::ostream* os)
{
    *os << c.what;
}

class EncodedLines : public testing::TestWithParam<EncodedCase> { };

TEST_P(EncodedLines, AreDecodedAndSplitAtCharacters)
{
    const EncodedCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.Write("r.csv", c.bytes);
    // A separate ResultsFile is opened only to ask Encoding(), then ReadAllLines opens the file
    // again with the same choice, so both opens must agree on the encoding.
    EXPECT_EQ(ResultsFile(path, c.choice).Encoding(), c.encoding);
    EXPECT_EQ(ReadAllLines(path, c.choice), c.lines);
}

constexpr auto kAutomatic = EncodingChoice::Automatic;
// ASCII up to one byte before the end of the bytes that decide the encoding,
// and up to one byte before the end of the first buffer read after them.
const std::string kWindowBut1(kEncodingWindow - 1, 'a');
const std::string kWindowAndBufferBut1(kEncodingWindow + ResultsFile::kBufferSize, 'a');

// Invalid UTF-8 sequences and an odd trailing byte in UTF-16 each become U+FFFD instead of failing
// the read, and a byte-order mark never appears in the text. An explicit choice overrides what the
// bytes suggest, as "UTF-8 read as the code page" shows.
INSTANTIATE_TEST_SUITE_P(Files, EncodedLines,
    testing::Values(EncodedCase {"UTF-8 mark is no text", "\xEF\xBB\xBFZo\xC3\xAB\r\nb", kAutomatic, TextEncoding::Utf8,
                        {"Zo\u00EB", "b"}},
        EncodedCase {"UTF-8 without a mark", "Zo\xC3\xAB\nb\r", kAutomatic, TextEncoding::Utf8, {"Zo\u00EB", "b"}},
        EncodedCase {"UTF-16LE line ends and Ctrl-Z", "\xFF\xFE" + Utf16LE(u"a\r\nb\rc\nd\u001Ae"), kAutomatic,
            TextEncoding::Utf16LE, {"a", "b", "c", "d"}},
        EncodedCase {"UTF-16BE line ends and Ctrl-Z", "\xFE\xFF" + Utf16BE(u"a\r\nb\rc\nd\u001Ae"), kAutomatic,
            TextEncoding::Utf16BE, {"a", "b", "c", "d"}},
        // U+0A0D and U+1A00 hold the bytes of a line end and of Ctrl-Z.
        EncodedCase {"UTF-16 bytes of a line end inside characters", "\xFF\xFE" + Utf16LE(u"\u0A0D\u1A00x\r\ny"),
            kAutomatic, TextEncoding::Utf16LE, {"\u0A0D\u1A00x", "y"}},
        EncodedCase {"UTF-16 outside the BMP", "\xFF\xFE" + Utf16LE(u"\U0001F600,\u65E5"), kAutomatic,
            TextEncoding::Utf16LE, {"\U0001F600,\u65E5"}},
        EncodedCase {
            "UTF-16 odd last byte", "\xFF\xFE" + Utf16LE(u"ab") + "c", kAutomatic, TextEncoding::Utf16LE, {"ab\uFFFD"}},
        EncodedCase {"invalid UTF-8 after a mark",
            "\xEF\xBB\xBF"
            "a\xE2\x82x\xFF",
            kAutomatic, TextEncoding::Utf8, {"a\uFFFDx\uFFFD"}},
        EncodedCase {"invalid UTF-8 past the window", "\xC3\xAB" + std::string(kEncodingWindow, 'a') + "\xFF",
            kAutomatic, TextEncoding::Utf8, {"\u00EB" + std::string(kEncodingWindow, 'a') + "\uFFFD"}},
        EncodedCase {"UTF-8 character across the window's end", kWindowBut1 + "\xC3\xAB", kAutomatic,
            TextEncoding::Utf8, {kWindowBut1 + "\u00EB"}},
        EncodedCase {"UTF-8 character across a later buffer's end", kWindowAndBufferBut1 + "\xE6\x97\xA5\r\nz",
            EncodingChoice::Utf8, TextEncoding::Utf8, {kWindowAndBufferBut1 + "\u65E5", "z"}},
        EncodedCase {"UTF-8 read as the code page", "Zo\xC3\xAB", EncodingChoice::Windows1251,
            TextEncoding::Windows1251, {"Zo\u0413\u00AB"}},
        EncodedCase {"UTF-16 chosen for a file without a mark", Utf16LE(u"a\r\nb"), EncodingChoice::Utf16,
            TextEncoding::Utf16LE, {"a", "b"}},
        EncodedCase {"KOI8-R chosen", "\xF0\xC5\xD4\xD2\xCF\xD7", EncodingChoice::Koi8R, TextEncoding::Koi8R,
            {"\u041F\u0435\u0442\u0440\u043E\u0432"}}),
    ByWhat());

TEST(EncodedLineLimit, CountsCharactersNotBytes)
{
    TempDir dir;
    // The line holds characters of two, three and four UTF-8 bytes, then ASCII, so the first four
    // characters take 2 + 3 + 4 + 1 = 10 bytes. A limit counted in bytes would stop inside the
    // second character.
    ResultsFile file(dir.Write("r.csv", "\xC3\xAB\xE6\x97\xA5\xF0\x9F\x98\x80xyz\r\n"));
    std::u32string line;
    // False because the line goes on past the four characters asked for.
    EXPECT_FALSE(file.ReadLine(line, 4));
    EXPECT_EQ(ToUtf8(line), "\u00EB\u65E5\U0001F600x");
}

struct LimitCase {
    const char* what;
    std::string bytes;
    std::size_t limit;
    std::string line;
    bool whole;
    std::string next; // the line read after it when it was whole
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.what;
}

class ResultsFileLineLimit : public testing::TestWithParam<LimitCase> { };

TEST_P(ResultsFileLineLimit, ReadsNoMoreOfALineThanAsked)
{
    const LimitCase& c = GetParam();
    TempDir dir;
    ResultsFile file(dir.Write("r.csv", c.bytes));
    std::u32string line;
    // ReadLine returns true only when the whole line, up to its line end, Ctrl-Z or end of file,
    // fits within the limit.
    EXPECT_EQ(file.ReadLine(line, c.limit), c.whole);
    EXPECT_EQ(ToUtf8(line), CodePageText(c.line));
    if (!c.whole)
        return; // the caller stops reading there
    // After a whole line, Eof tells whether another line follows. The Ctrl-Z case has nothing
    // after it, so its next is empty and Eof must already be true.
    ASSERT_EQ(file.Eof(), c.next.empty());
    if (!c.next.empty()) {
        file.ReadLine(line, c.limit);
        EXPECT_EQ(ToUtf8(line), CodePageText(c.next));
    }
}

// Fills exactly one buffer, so limits equal to its size sit right on the boundary between two
// reads.
const std::string kBuffer(ResultsFile::kBufferSize, 'b');

// A limit of 0 reads nothing and reports the line as not whole even though it has characters. A
// limit reached exactly at a line end still counts as whole.
INSTANTIATE_TEST_SUITE_P(Bytes, ResultsFileLineLimit,
    testing::Values(LimitCase {"shorter than the limit", "abc\r\nz", 5, "abc", true, "z"},
        LimitCase {"as long as the limit, then CR LF", "abcde\r\nz", 5, "abcde", true, "z"},
        LimitCase {"as long as the limit, then LF", "abcde\nz", 5, "abcde", true, "z"},
        LimitCase {"as long as the limit, then Ctrl-Z", "abcde\x1a", 5, "abcde", true, ""},
        LimitCase {"one byte longer", "abcdef\r\nz", 5, "abcde", false, ""},
        LimitCase {"a limit of nothing", "abc\r\nz", 0, "", false, ""},
        LimitCase {
            "limit at the buffer's end, line end in the next", kBuffer + "\r\nz", kBuffer.size(), kBuffer, true, "z"},
        LimitCase {"limit at the buffer's end, line going on", kBuffer + "x\r\nz", kBuffer.size(), kBuffer, false, ""},
        LimitCase {"limit in the second buffer", kBuffer + "xyz\r\n", kBuffer.size() + 2, kBuffer + "xy", false, ""}),
    ByWhat());

struct OpenErrorCase {
    const char* what;
    std::string relativePath; // under a folder holding "file.csv" and "folder/"
    std::string message;
};

void PrintTo(const OpenErrorCase& c, std::ostream* os)
{
    *os << c.what;
}

class ResultsFileOpenError : public testing::TestWithParam<OpenErrorCase> { };

TEST_P(ResultsFileOpenError, GivesTheMessageOfItsCause)
{
    TempDir dir;
    dir.Write("file.csv", "1,0,A,B\r\n");
    // The file and the folder let paths pass through a regular file or a directory on the way, and
    // each of these gives its own message.
    std::filesystem::create_directory(dir.Path() / "folder");
    try {
        // The constructor must throw for these paths; if it returns, FAIL reports the case.
        ResultsFile file((dir.Path() / GetParam().relativePath).string());
        FAIL() << "opened";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), GetParam().message);
    }
}

// A missing last component gives "File not found". A missing folder or a regular file before it
// gives "Invalid filename", and a slash after a regular file is treated like a file on the way.
INSTANTIATE_TEST_SUITE_P(Paths, ResultsFileOpenError,
    testing::Values(OpenErrorCase {"missing file", "missing.csv", "File not found"},
        OpenErrorCase {"missing folder on the way", "nofolder/x.csv", "Invalid filename"},
        OpenErrorCase {"file on the way", "file.csv/x.csv", "Invalid filename"},
        OpenErrorCase {"file with a slash after it", "file.csv/", "Invalid filename"},
        OpenErrorCase {"a folder", "folder", "I/O error 21"},
        OpenErrorCase {"a folder with a slash", "folder/", "I/O error 21"},
        OpenErrorCase {"a name too long", std::string(300, 'n'), "I/O error 36"}),
    ByWhat());

// Opening runs on its own thread, so a hang fails the test instead of blocking the suite.
std::string OpenErrorWithin(const std::string& path, std::chrono::seconds limit)
{
    // The promise is shared with the thread, so it outlives this function when the wait times out
    // and the thread is still running.
    auto result = std::make_shared<std::promise<std::string>>();
    auto future = result->get_future();
    // The thread also reads to the end, so a hang while reading counts the same as a hang while
    // opening.
    std::thread([path, result] {
        try {
            ResultsFile file(path);
            std::u32string line;
            while (!file.Eof())
                file.ReadLine(line);
            result->set_value("opened and read");
        } catch (const EInOutError& e) {
            result->set_value(e.Message());
        }
    }).detach();
    // Anything not ready within the limit is reported as a hang through the returned text.
    if (future.wait_for(limit) != std::future_status::ready)
        return "still waiting";
    return future.get();
}

TEST(ResultsFileSpecialFiles, FifoFailsAtOnceWithoutAWriter)
{
    TempDir dir;
    const std::string fifo = (dir.Path() / "pipe.csv").string();
    // Under POSIX, opening a FIFO for reading with no writer normally blocks until a writer
    // appears, which the time limit guards against.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(OpenErrorWithin(fifo, std::chrono::seconds(5)), "I/O error 6");
}

TEST(ResultsFileSpecialFiles, CharacterDeviceFails)
{
    // /dev/zero never ends, so reading it through would hang; the error has to come at open.
    EXPECT_EQ(OpenErrorWithin("/dev/null", std::chrono::seconds(5)), "I/O error 6");
    EXPECT_EQ(OpenErrorWithin("/dev/zero", std::chrono::seconds(5)), "I/O error 6");
}

TEST(ResultsFileSpecialFiles, SocketFails)
{
    TempDir dir;
    const std::string path = (dir.Path() / "s.csv").string();
    // Binding a Unix-domain socket to the path creates a socket file there for the open to meet.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The zero-initialised address keeps a terminating NUL only while the path is shorter than
    // sun_path, which this assertion checks.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(OpenErrorWithin(path, std::chrono::seconds(5)), "I/O error 6");
    ::close(fd);
}

TEST(ResultsFileSpecialFiles, SymbolicLinkToARegularFileIsRead)
{
    TempDir dir;
    const std::string target = dir.Write("file.csv", "a\r\n");
    // ReadAllLines is given the link's path, so the link must be followed to the file's content.
    std::filesystem::create_symlink(target, dir.Path() / "link.csv");
    EXPECT_EQ(ReadAllLines((dir.Path() / "link.csv").string()), std::vector<std::string> {"a"});
}

TEST(ResultsFileAccess, UnreadableFileIsAccessDenied)
{
    // Permission bits do not stop root, so the open would succeed and the case would fail for the
    // wrong reason.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempDir dir;
    const std::string path = dir.Write("locked.csv", "a\r\n");
    ::chmod(path.c_str(), 0);
    try {
        ResultsFile file(path);
        FAIL() << "opened";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "File access denied");
    }
}

struct SplitCase {
    std::string line;
    std::string place, time, bracket, name;
};

class RecordSplit : public testing::TestWithParam<SplitCase> { };

TEST_P(RecordSplit, TakesFieldsFromTheLeft)
{
    const SplitCase& c = GetParam();
    const std::u32string line = FromUtf8(c.line);
    // Split fills place, time and bracket from the left, and the name gets what remains. With
    // fewer fields, the last field is the name: "1,83456" gives place "1" and name "83456",
    // leaving time and bracket empty.
    const ResultsRecord r = ResultsRecord::Split(line);
    EXPECT_EQ(ToUtf8(r.place), c.place);
    EXPECT_EQ(ToUtf8(r.time), c.time);
    EXPECT_EQ(ToUtf8(r.bracket), c.bracket);
    EXPECT_EQ(ToUtf8(r.name), c.name);
}

// Spaces and quotes get no special treatment: " 1 , 2 ,\"a,b\",c" is cut inside the quotes and
// keeps its spaces. Each case is named after its line through CaseName.
INSTANTIATE_TEST_SUITE_P(Lines, RecordSplit,
    testing::Values(SplitCase {"1,83456,AB,Runner", "1", "83456", "AB", "Runner"},
        SplitCase {"12,83456,Runner", "12", "83456", "", "Runner"},
        SplitCase {"1,83456,AB,Runner,Jr", "1", "83456", "AB", "Runner,Jr"},
        SplitCase {"1,83456", "1", "", "", "83456"}, SplitCase {"no comma", "", "", "", "no comma"},
        SplitCase {"", "", "", "", ""}, SplitCase {",,,", "", "", "", ""},
        SplitCase {" 1 , 2 ,\"a,b\",c", " 1 ", " 2 ", "\"a", "b\",c"},
        SplitCase {"\u0661,\U0001F600,\u00EB,\u65E5,x", "\u0661", "\U0001F600", "\u00EB", "\u65E5,x"}),
    [](const testing::TestParamInfo<SplitCase>& info) { return CaseName(info.param.line); });

} // namespace
