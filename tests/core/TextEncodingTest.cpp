/*
 * Tests how the program picks and reads a text file's encoding. DecideEncoding takes the first
 * bytes of a file, whether more follows and the user's EncodingChoice, and returns an
 * EncodingDecision: the encoding plus how many leading mark bytes to skip. TextDecoder then turns
 * bytes into characters, whether fed whole or one byte at a time. ChoiceFromName maps command-line
 * names to an EncodingChoice, and LooksLikeUnmarkedUtf16 flags heads that have UTF-16's zero bytes
 * but do not read as text. Most checks are tables of cases fed to parameterized suites, and
 * PrintTo shows each case by its description.
 */
#include "platform/core/TextEncoding.h"

#include "platform/core/Unicode.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// --- deciding ----------------------------------------------------------------------

struct DecisionCase {
    const char* what;
    std::string head;
    // When true, a multibyte sequence cut at the end of head is taken as going on into the rest of
    // the file; when false, it counts against UTF-8.
    bool more; // the file goes on after head
    EncodingChoice choice;
    TextEncoding encoding;
    // Leading bytes to skip as a byte-order mark: 3 for UTF-8's, 2 for UTF-16's, and 0 when there
    // is none or a chosen code page keeps the mark as text.
    std::size_t markLength;
};

// gtest finds this PrintTo by argument-dependent lookup and uses it to show a parameter, so a
// failing case is named by its description rather than dumped as raw bytes.
void PrintTo(const DecisionCase& c, std::ostream* os)
{
    *os << c.what;
}

class EncodingDecisionTest : public testing::TestWithParam<DecisionCase> { };

TEST_P(EncodingDecisionTest, ComesFromTheMarkTheFirstBytesOrTheChoice)
{
    const DecisionCase& c = GetParam();
    const EncodingDecision decision = DecideEncoding(c.head, c.more, c.choice);
    EXPECT_EQ(decision.encoding, c.encoding);
    EXPECT_EQ(decision.markLength, c.markLength);
}

constexpr auto kAuto = EncodingChoice::Automatic;
constexpr auto kCp = TextEncoding::Windows1251;
constexpr auto kU8 = TextEncoding::Utf8;

// A window of ASCII ending in `tail`, exactly as long as the window.
std::string windowEndingIn(const std::string& tail)
{
    // The tail must be no longer than kEncodingWindow. With a two-byte tail the result is
    // kEncodingWindow - 2 letters 'a' then the tail, so the tail's last byte is the window's last
    // byte.
    return std::string(kEncodingWindow - tail.size(), 'a') + tail;
}

// Literals like "\xEF\xBB\xBF" "1,2,3,4" are split because a hex escape swallows every hex digit
// after it, and "\0001" is NUL then '1' because an octal escape stops after three digits. Without
// a choice, a full mark wins even over invalid bytes after it. Otherwise the head is taken as
// UTF-8 only when every byte before the window's end or a Ctrl-Z reads as valid UTF-8 and at least
// one is not ASCII. Anything else falls to Windows-1251.
const DecisionCase kDecisions[] = {
    // Marks.
    {"UTF-8 mark",
        "\xEF\xBB\xBF"
        "1,2,3,4",
        false, kAuto, kU8, 3},
    {"UTF-16LE mark",
        "\xFF\xFE"
        "1\0",
        false, kAuto, TextEncoding::Utf16LE, 2},
    {"UTF-16BE mark",
        "\xFE\xFF"
        "\0001",
        false, kAuto, TextEncoding::Utf16BE, 2},
    {"UTF-8 mark with invalid bytes after it", "\xEF\xBB\xBF\xFF", false, kAuto, kU8, 3},
    {"half a UTF-8 mark", "\xEF\xBB", false, kAuto, kCp, 0},
    // Without a mark.
    {"empty file", "", false, kAuto, kCp, 0},
    {"ASCII only", "1,83456,AB,Runner\r\n", false, kAuto, kCp, 0},
    {"valid UTF-8 with a two-byte character", "1,83456,AB,Zo\xC3\xAB\r\n", false, kAuto, kU8, 0},
    {"valid UTF-8 outside the BMP", "x\xF0\x9F\x98\x80", false, kAuto, kU8, 0},
    {"Cyrillic code page bytes", "1,83456,AB,\xCF\xE5\xF2\xF0\xEE\xE2\r\n", false, kAuto, kCp, 0},
    {"overlong form", "a\xC0\xAF", false, kAuto, kCp, 0},
    {"overlong three-byte form", "a\xE0\x80\xAF", false, kAuto, kCp, 0},
    {"surrogate", "a\xED\xA0\x80", false, kAuto, kCp, 0},
    {"above U+10FFFF", "a\xF4\x90\x80\x80", false, kAuto, kCp, 0},
    {"lone continuation byte", "a\x80", false, kAuto, kCp, 0},
    {"valid then one bad byte", "Zo\xC3\xAB \xFF", false, kAuto, kCp, 0},
    // The window's edge.
    {"sequence cut by the window's end", windowEndingIn("\xE6\x97"), true, kAuto, kU8, 0},
    {"lead byte alone at the window's end", windowEndingIn("\xF0"), true, kAuto, kU8, 0},
    {"sequence cut by the file's end", windowEndingIn("\xE6\x97"), false, kAuto, kCp, 0},
    {"short file cut mid-sequence", "Zo\xC3", false, kAuto, kCp, 0},
    {"invalid byte at the window's end", windowEndingIn("\xC3\xAB\xFF"), true, kAuto, kCp, 0},
    {"invalid bytes past the window are not looked at", windowEndingIn("\xC3\xAB") + "\xFF", true, kAuto, kU8, 0},
    {"non-ASCII only past the window", std::string(kEncodingWindow, 'a') + "\xC3\xAB", false, kAuto, kCp, 0},
    // Ctrl-Z ends what is looked at.
    {"invalid bytes after Ctrl-Z", "Zo\xC3\xAB\x1A\xFF", false, kAuto, kU8, 0},
    {"UTF-8 only after Ctrl-Z", "abc\x1AZo\xC3\xAB", false, kAuto, kCp, 0},
    {"sequence cut by Ctrl-Z", "Zo\xC3\x1A", false, kAuto, kCp, 0},
    // Chosen encodings.
    {"chosen UTF-8 skips its mark",
        "\xEF\xBB\xBF"
        "a",
        false, EncodingChoice::Utf8, kU8, 3},
    {"chosen UTF-8 without a mark", "\xCF\xE5", false, EncodingChoice::Utf8, kU8, 0},
    {"chosen UTF-16 follows a big-endian mark",
        "\xFE\xFF"
        "\0a",
        false, EncodingChoice::Utf16, TextEncoding::Utf16BE, 2},
    {"chosen UTF-16 skips a little-endian mark",
        "\xFF\xFE"
        "a\0",
        false, EncodingChoice::Utf16, TextEncoding::Utf16LE, 2},
    {"chosen UTF-16 without a mark is little-endian", "a\0", false, EncodingChoice::Utf16, TextEncoding::Utf16LE, 0},
    {"chosen code page keeps a UTF-8 mark as text",
        "\xEF\xBB\xBF"
        "a",
        false, EncodingChoice::Windows1251, kCp, 0},
    {"chosen code page over valid UTF-8", "Zo\xC3\xAB", false, EncodingChoice::Windows1251, kCp, 0},
    {"chosen Windows-1252", "\xEF\xBB\xBF", false, EncodingChoice::Windows1252, TextEncoding::Windows1252, 0},
    {"chosen ISO-8859-2", "a", false, EncodingChoice::Iso8859_2, TextEncoding::Iso8859_2, 0},
    {"chosen KOI8-R", "a", false, EncodingChoice::Koi8R, TextEncoding::Koi8R, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, EncodingDecisionTest, testing::ValuesIn(kDecisions), ByWhat());

// --- decoding ----------------------------------------------------------------------

struct DecodeCase {
    const char* what;
    TextEncoding encoding;
    std::string bytes;
    // The expected characters, one char32_t per code point, with U+FFFD wherever the bytes are
    // faulty.
    std::u32string characters;
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.what;
}

class TextDecoderTest : public testing::TestWithParam<DecodeCase> { };

TEST_P(TextDecoderTest, GivesTheCharactersWithEveryFaultVisible)
{
    const DecodeCase& c = GetParam();
    TextDecoder decoder(c.encoding);
    std::u32string out;
    // true marks these bytes as the last, so a sequence still open at the end is given out as
    // U+FFFD rather than held back, as the cut-at-the-end cases expect.
    decoder.Decode(c.bytes, true, out);
    EXPECT_EQ(ToUtf8(out), ToUtf8(c.characters));
}

TEST_P(TextDecoderTest, GivesTheSameCharactersFromBytesReadOneByOne)
{
    const DecodeCase& c = GetParam();
    TextDecoder decoder(c.encoding);
    std::u32string out;
    // Each call sees one byte with false, so the decoder must carry a partial sequence or half a
    // UTF-16 unit across calls. The final empty call with true flushes whatever is left.
    for (char byte : c.bytes)
        decoder.Decode(std::string_view(&byte, 1), false, out);
    decoder.Decode({}, true, out);
    EXPECT_EQ(ToUtf8(out), ToUtf8(c.characters));
}

// Faulty UTF-8 follows the Unicode standard's maximal subpart rule. E2 82 is a valid start of a
// three-byte sequence, so the 'x' that cuts it leaves one U+FFFD; C0 never starts a sequence, so
// C0 AF gives two; ED allows only 80 to 9F next, so ED A0 80 gives three. UTF-16 bytes are paired
// into units first, so 0D 0A read little-endian is the unit U+0A0D, not a line end, and an odd
// last byte gives one U+FFFD.
const DecodeCase kDecodes[] = {
    {"code page letters", TextEncoding::Windows1251, "\xCF\xE5\xF2\xF0\xEE\xE2",
        U"\u041F\u0435\u0442\u0440\u043E\u0432"},
    {"code page byte without a letter", TextEncoding::Windows1251, "\x98\x88", U"\u0098\u20AC"},
    {"UTF-8 in one to four bytes", TextEncoding::Utf8, "a\xC3\xAB\xE6\x97\xA5\xF0\x9F\x98\x80",
        U"a\u00EB\u65E5\U0001F600"},
    // One U+FFFD for each maximal subpart, as browsers do.
    {"UTF-8 sequence cut by another", TextEncoding::Utf8, "\xE2\x82x", U"\uFFFDx"},
    {"UTF-8 three cut sequences", TextEncoding::Utf8, "\xF1\x80\x80\xE1\x80\xC2x", U"\uFFFD\uFFFD\uFFFDx"},
    {"UTF-8 overlong", TextEncoding::Utf8, "\xC0\xAFx", U"\uFFFD\uFFFDx"},
    {"UTF-8 surrogate", TextEncoding::Utf8, "\xED\xA0\x80x", U"\uFFFD\uFFFD\uFFFDx"},
    {"UTF-8 above U+10FFFF", TextEncoding::Utf8, "\xF4\x90\x80\x80x", U"\uFFFD\uFFFD\uFFFD\uFFFDx"},
    {"UTF-8 cut at the end", TextEncoding::Utf8, "a\xE6\x97", U"a\uFFFD"},
    {"UTF-8 line ends around a cut sequence", TextEncoding::Utf8, "\xE6\r\n", U"\uFFFD\r\n"},
    {"UTF-16LE", TextEncoding::Utf16LE, std::string("a\0\xEB\0\x3D\xD8\x00\xDE", 8), U"a\u00EB\U0001F600"},
    {"UTF-16BE", TextEncoding::Utf16BE, std::string("\0a\0\xEB\xD8\x3D\xDE\x00", 8), U"a\u00EB\U0001F600"},
    {"UTF-16 line ends are whole units", TextEncoding::Utf16LE, std::string("\x0D\x0A\x0A\x0D", 4), U"\u0A0D\u0D0A"},
    {"UTF-16 lone lead surrogate", TextEncoding::Utf16LE, std::string("\x00\xD8x\0", 4), U"\uFFFDx"},
    {"UTF-16 lone trail surrogate", TextEncoding::Utf16LE, std::string("\x00\xDCx\0", 4), U"\uFFFDx"},
    {"UTF-16 lead surrogate at the end", TextEncoding::Utf16LE, std::string("x\0\x00\xD8", 4), U"x\uFFFD"},
    {"UTF-16 odd last byte", TextEncoding::Utf16LE, std::string("a\0b", 3), U"a\uFFFD"},
    {"Windows-1252", TextEncoding::Windows1252, "Zo\xEB \x80", U"Zo\u00EB \u20AC"},
    {"ISO-8859-2", TextEncoding::Iso8859_2, "\xA3\xF3\xE6", U"\u0141\u00F3\u0107"},
    {"KOI8-R", TextEncoding::Koi8R, "\xF0\xC5\xD4\xD2\xCF\xD7", U"\u041F\u0435\u0442\u0440\u043E\u0432"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextDecoderTest, testing::ValuesIn(kDecodes), ByWhat());

// Ctrl-Z ends a file's data: no byte of a single-byte encoding but 0x1A may
// decode to it, nor a byte of a line end's value to anything but that.
TEST(TextDecoder, SingleByteEncodingsKeepCtrlZAndLineEndsToTheirOwnBytes)
{
    // Each single-byte encoding is fed every byte value alone, as a finished input.
    for (TextEncoding encoding :
        {TextEncoding::Windows1251, TextEncoding::Windows1252, TextEncoding::Iso8859_2, TextEncoding::Koi8R}) {
        TextDecoder decoder(encoding);
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            std::u32string out;
            decoder.Decode(std::string_view(&byte, 1), true, out);
            // ASSERT rather than EXPECT, since out[0] below would read past an empty result.
            ASSERT_EQ(out.size(), 1u) << EncodingName(encoding) << " byte " << b;
            const bool lineEndOrCtrlZ = b == 0x0A || b == 0x0D || b == 0x1A;
            if (lineEndOrCtrlZ)
                EXPECT_EQ(out[0], static_cast<char32_t>(b)) << EncodingName(encoding) << " byte " << b;
            else
                EXPECT_TRUE(out[0] != 0x0A && out[0] != 0x0D && out[0] != 0x1A)
                    << EncodingName(encoding) << " byte " << b;
        }
    }
}

// --- names -------------------------------------------------------------------------

TEST(EncodingChoiceNames, CommandLineNamesAndTheirAliasesAreTakenInAnyLetterCase)
{
    const std::pair<const char*, EncodingChoice> names[] = {
        {"auto", EncodingChoice::Automatic},
        {"UTF-8", EncodingChoice::Utf8},
        {"utf-16", EncodingChoice::Utf16},
        {"UTF-16LE", EncodingChoice::Utf16LE},
        {"utf-16be", EncodingChoice::Utf16BE},
        {"Windows-1251", EncodingChoice::Windows1251},
        {"WINDOWS-1252", EncodingChoice::Windows1252},
        {"iso-8859-2", EncodingChoice::Iso8859_2},
        {"koi8-R", EncodingChoice::Koi8R},
        // The usual other names, and more from ICU's table of aliases.
        {"utf8", EncodingChoice::Utf8},
        {"cp1252", EncodingChoice::Windows1252},
        {"latin2", EncodingChoice::Iso8859_2},
        {"cp1251", EncodingChoice::Windows1251},
        {"koi8r", EncodingChoice::Koi8R},
        {"ISO_8859-2:1987", EncodingChoice::Iso8859_2},
        {"csKOI8R", EncodingChoice::Koi8R},
        {"UTF16_BigEndian", EncodingChoice::Utf16BE},
    };
    for (const auto& [name, expected] : names) {
        EncodingChoice choice = EncodingChoice::Automatic;
        EXPECT_TRUE(ChoiceFromName(name, choice)) << name;
        EXPECT_EQ(choice, expected) << name;
    }
    // Names of encodings the program does not offer, and no names at all.
    // ICU alone would take "utf 8" and "utf\u202E8" for "utf8": it skips what
    // is not a letter or digit.
    for (const char* unknown : {"", "latin1", "shift_jis", "utf-32", "no such", "utf 8", "utf\u202E8", "utf\t8"}) {
        // The out value starts at Utf8 and must still be Utf8 after a rejected name, so
        // ChoiceFromName may write it only on success.
        EncodingChoice choice = EncodingChoice::Utf8;
        EXPECT_FALSE(ChoiceFromName(unknown, choice)) << unknown;
        EXPECT_EQ(choice, EncodingChoice::Utf8) << unknown;
    }
}

// UTF-16 bytes of the units, in either order.
std::string utf16(std::u16string_view units, bool bigEndian)
{
    // For example, the unit U+00EB gives the bytes EB 00 little-endian and 00 EB big-endian; a
    // surrogate pair stays two units, so four bytes.
    std::string bytes;
    for (char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string {high, low} : std::string {low, high};
    }
    return bytes;
}

// Without a mark, UTF-16 is read in its byte order when its first bytes leave
// no doubt; when they look like it but do not read as text, reading takes the
// code page and the doubt is told (the window names the entry to choose).
TEST(UnmarkedUtf16, IsReadWhenItsBytesLeaveNoDoubtAndToldWhenTheyDoNot)
{
    using namespace std::string_literals;
    const std::u16string record = u"1,83456,AB,Zo\u00EB\r\n2,DNF,C,\U0001F600\r\n";
    enum class Read { CodePage, Little, Big };
    struct Case {
        const char* what;
        std::string head;
        bool more;
        Read read;
        // What LooksLikeUnmarkedUtf16 must return: true only for heads that have UTF-16's zeros
        // but fail to read as text.
        bool doubtful;
    };
    // In the cut-window row, 255 units of '1' plus a two-unit pair make 514 bytes, and substr(0,
    // 512) keeps the 255 units and the lead surrogate but drops its trail. Since more is true, the
    // cut is not held against it. Rows read as UTF-16 are not doubtful, nor are heads that do not
    // look like UTF-16 at all: too short, code-page text, sixteen zero bytes, or units mostly
    // outside ASCII.
    const Case cases[] = {
        {"little-endian", utf16(record, false), false, Read::Little, false},
        {"big-endian", utf16(record, true), false, Read::Big, false},
        {"names in Cyrillic", utf16(u"1,8,\u041F\u0435\u0442\u0440\u043E\u0432\r\n", false), false, Read::Little,
            false},
        {"a character cut by the window", utf16(std::u16string(255, u'1') + u"\U0001F600", false).substr(0, 512), true,
            Read::Little, false},
        {"a mark names it already", "\xFF\xFE" + utf16(record, false), false, Read::Little, false},
        {"too short to tell", "1\0"s, false, Read::CodePage, false},
        {"the code page", "1,83456,AB,Runner"s, false, Read::CodePage, false},
        {"zeros everywhere", std::string(16, '\0'), false, Read::CodePage, false},
        {"mostly outside ASCII", utf16(u"1\u041F\u0435\u0442", false), false, Read::CodePage, false},
        // The zeros are there, the text is not, or too little of it.
        {"a few characters", utf16(u"1,8,A", false), false, Read::CodePage, true},
        {"a NUL character", utf16(u"1,83456,AB,Ann\0\r\n"s, false), false, Read::CodePage, true},
        {"a control character", utf16(u"1,83456,AB,\u001BAnn\r\n", true), false, Read::CodePage, true},
        {"a lone surrogate", utf16(u"1,83456,AB,Ann\xDC00\r\n", false), false, Read::CodePage, true},
        {"an odd last byte", utf16(u"1,83456,AB,Ann\r\n", false) + "x", false, Read::CodePage, true},
    };
    for (const Case& c : cases) {
        const EncodingDecision decision = DecideEncoding(c.head, c.more, EncodingChoice::Automatic);
        // Read maps onto the encoding DecideEncoding should pick, with the code page meaning
        // Windows-1251.
        const TextEncoding expected = c.read == Read::Little ? TextEncoding::Utf16LE
            : c.read == Read::Big                            ? TextEncoding::Utf16BE
                                                             : TextEncoding::Windows1251;
        EXPECT_EQ(decision.encoding, expected) << c.what;
        // Only the row that starts with the little-endian mark has a mark to skip; UTF-16 found
        // without a mark starts at byte 0.
        EXPECT_EQ(decision.markLength, c.head.starts_with("\xFF\xFE") ? 2u : 0u) << c.what;
        // Reset for each row. Only the returned doubt is checked here; the byte order is checked
        // below.
        bool bigEndian = false;
        EXPECT_EQ(LooksLikeUnmarkedUtf16(c.head, bigEndian), c.doubtful) << c.what;
    }
    bool bigEndian = false;
    // A big-endian head spoilt by a control character is doubtful, and the byte order it resembles
    // comes back through bigEndian.
    ASSERT_TRUE(LooksLikeUnmarkedUtf16(utf16(u"1,8\u001B", true), bigEndian));
    EXPECT_TRUE(bigEndian) << "the order of a doubtful file";
}

} // namespace
