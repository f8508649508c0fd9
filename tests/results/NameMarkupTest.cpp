/*
 * Checks how WritelnNik turns a name holding dollar codes into attributed text in a
 * RichEditDocument. Each MarkupCase gives a name's bytes, the runs of text expected after the
 * three leading spaces with their colour and style, and the insertion attributes expected
 * afterwards. ExpectShownAsItsCodesAsk decodes the name and every run with the same encoding,
 * writes the name, and then compares the text, each character's attributes, the caret and the
 * attributes left for further typing. The same helper runs one suite as Windows-1251 bytes and one
 * as UTF-8, and a last test checks that the writing goes in at the caret.
 */
#include "platform/core/RichEditDocument.h"
#include "platform/core/TextEncoding.h"
#include "platform/core/Unicode.h"
#include "results/ResultsDisplay.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

// Each case starts in a colour that no code produces, so a run still in kEntry shows that no code
// changed the colour; the three leading spaces carry it too.
constexpr TColor kEntry = 0x00336699; // colour in effect when the name starts
const TFontStyles kPlain {};
const TFontStyles kItalic {TFontStyle::fsItalic};
const TFontStyles kUnderline {TFontStyle::fsUnderline};

// One run of shown text: its bytes in the case's encoding, and the colour and style that every
// character of it must carry.
struct Segment {
    std::string text;
    TColor color;
    TFontStyles style;
};

// A name and what it shows, as the bytes of a file in some encoding.
struct MarkupCase {
    // The bytes handed to the decoder, codes included; the instance's gtest name is also built
    // from them by SpelledOut.
    std::string name;
    std::vector<Segment> shown; // the text after the three spaces, with its attributes
    TColor endColor; // insertion attributes left behind
    TFontStyles endStyle;
};

// gtest calls this overload when it prints a parameter, so a failing case shows as its quoted name
// instead of a byte dump of the struct.
void PrintTo(const MarkupCase& c, std::ostream* os)
{
    *os << '"' << c.name << '"';
}

// Both the name and each expected run go through this same decoder, so the input and the
// expectation agree on what every byte means and on how many characters each run has.
std::u32string Decoded(const std::string& bytes, TextEncoding encoding)
{
    TextDecoder decoder(encoding);
    std::u32string characters;
    decoder.Decode(bytes, true, characters);
    return characters;
}

// The name as a file in `encoding` holds it, written as the reading does.
void ExpectShownAsItsCodesAsk(const MarkupCase& c, TextEncoding encoding)
{
    // Starts from an emptied document whose insertion colour is kEntry; the style is left as the
    // document gives it, which the expectations treat as plain.
    RichEditDocument doc;
    doc.Clear();
    doc.SelAttributes().SetColor(kEntry);

    WritelnNik(doc, Decoded(c.name, encoding));

    std::u32string expectedText = U"   ";
    // These are the three spaces written before the name, in the entry colour and plain; each run
    // then adds one attribute per decoded character, so a four-byte UTF-8 emoji adds one entry,
    // not four.
    std::vector<CharAttributes> expectedAttributes(3, CharAttributes {false, kEntry, kPlain});
    for (const Segment& s : c.shown) {
        const std::u32string text = Decoded(s.text, encoding);
        expectedText += text;
        expectedAttributes.insert(expectedAttributes.end(), text.size(), CharAttributes {false, s.color, s.style});
    }
    // ASSERT ends the case when the text differs, because the loop below indexes
    // expectedAttributes by document position and would read past its end if the document were
    // longer.
    ASSERT_EQ(ToUtf8(doc.Text()), ToUtf8(expectedText));
    for (int pos = 0; pos < doc.Length(); ++pos) {
        const CharAttributes actual = doc.AttributesAt(pos);
        const CharAttributes& expected = expectedAttributes[static_cast<std::size_t>(pos)];
        // autoColor must stay false even for characters still in kEntry, because that colour was
        // set explicitly.
        EXPECT_FALSE(actual.autoColor) << "character " << pos;
        EXPECT_EQ(actual.color, expected.color) << "character " << pos;
        EXPECT_EQ(actual.style.Bits(), expected.style.Bits()) << "character " << pos;
    }
    EXPECT_EQ(doc.SelStart(), doc.Length()) << "the caret stands after the name";
    EXPECT_EQ(doc.SelLength(), 0);
    // The attributes left behind are those of the last code, even when no text follows it: "$i"
    // leaves italic and "Runner$F00" leaves red.
    EXPECT_EQ(doc.SelAttributes().Color(), c.endColor);
    EXPECT_EQ(doc.SelAttributes().Style().Bits(), c.endStyle.Bits());
}

// Names from files in the Cyrillic code page.
class NameMarkup : public testing::TestWithParam<MarkupCase> { };

TEST_P(NameMarkup, ShowsTheTextInTheAttributesItsCodesAskFor)
{
    // In Windows-1251 each byte is one character, so a case's byte strings also give its character
    // counts.
    ExpectShownAsItsCodesAsk(GetParam(), TextEncoding::Windows1251);
}

// Names from UTF-8 files: codes next to characters of every size.
class NameMarkupUtf8 : public testing::TestWithParam<MarkupCase> { };

TEST_P(NameMarkupUtf8, ShowsTheTextInTheAttributesItsCodesAskFor)
{
    ExpectShownAsItsCodesAsk(GetParam(), TextEncoding::Utf8);
}

// A colour keeps red in its low byte, green in the next and blue in the third, as "$F00", "$0F0"
// and "$00F" show. Each hex digit d gives 15 × d in its byte, so F gives 225 and "$abc" gives 150,
// 165 and 180.
constexpr TColor kRed = 225;
constexpr TColor kGreen = 225 * 256;
constexpr TColor kBlue = 225 * 65536;

// As these cases show, a "$" followed by i, s, g, z, m, n or w in either case, or by a second "$",
// forms a two-character code. i and s set italic and underline, each replacing the other; g sets
// black and keeps the style; z sets black and plain; m, n and w show nothing; "$$" shows one "$".
// Any other code takes the three characters after "$": three ASCII hex digits set a colour, and
// otherwise all four characters vanish. A code cut short by the end of the name shows nothing.
INSTANTIATE_TEST_SUITE_P(Names, NameMarkup,
    testing::Values(MarkupCase {"", {}, kEntry, kPlain},
        MarkupCase {"Runner", {{"Runner", kEntry, kPlain}}, kEntry, kPlain},
        MarkupCase {"$iRunner", {{"Runner", kEntry, kItalic}}, kEntry, kItalic},
        MarkupCase {"$IRunner", {{"Runner", kEntry, kItalic}}, kEntry, kItalic},
        MarkupCase {"$i$sRunner", {{"Runner", kEntry, kUnderline}}, kEntry, kUnderline},
        MarkupCase {"$SRunner", {{"Runner", kEntry, kUnderline}}, kEntry, kUnderline},
        MarkupCase {"$sA$iB", {{"A", kEntry, kUnderline}, {"B", kEntry, kItalic}}, kEntry, kItalic},
        MarkupCase {"$F00Red$gBlack", {{"Red", kRed, kPlain}, {"Black", clBlack, kPlain}}, clBlack, kPlain},
        MarkupCase {"$00FBlue$zPlain", {{"Blue", kBlue, kPlain}, {"Plain", clBlack, kPlain}}, clBlack, kPlain},
        MarkupCase {"$0F0", {}, kGreen, kPlain}, MarkupCase {"$FFF", {}, 225 + 256 * 225 + 65536 * 225, kPlain},
        MarkupCase {"$abcX", {{"X", 150 + 256 * 165 + 65536 * 180, kPlain}}, 150 + 256 * 165 + 65536 * 180, kPlain},
        MarkupCase {"$ABCX", {{"X", 150 + 256 * 165 + 65536 * 180, kPlain}}, 150 + 256 * 165 + 65536 * 180, kPlain},
        MarkupCase {"$123Runner", {{"Runner", 15 + 256 * 30 + 65536 * 45, kPlain}}, 15 + 256 * 30 + 65536 * 45, kPlain},
        MarkupCase {"$$5", {{"$5", kEntry, kPlain}}, kEntry, kPlain},
        MarkupCase {"A$", {{"A", kEntry, kPlain}}, kEntry, kPlain},
        MarkupCase {"A$7F", {{"A", kEntry, kPlain}}, kEntry, kPlain},
        MarkupCase {"$XYZRunner", {{"Runner", kEntry, kPlain}}, kEntry, kPlain},
        MarkupCase {"$q12Runner", {{"Runner", kEntry, kPlain}}, kEntry, kPlain},
        MarkupCase {"$aX1Y", {{"Y", kEntry, kPlain}}, kEntry, kPlain},
        MarkupCase {"$mRunner$W", {{"Runner", kEntry, kPlain}}, kEntry, kPlain},
        MarkupCase {"$M$n$N$wA", {{"A", kEntry, kPlain}}, kEntry, kPlain},
        MarkupCase {"$i$GA", {{"A", clBlack, kItalic}}, clBlack, kItalic},
        MarkupCase {"$ia$Zb", {{"a", kEntry, kItalic}, {"b", clBlack, kPlain}}, clBlack, kPlain},
        MarkupCase {"$iA$F00B", {{"A", kEntry, kItalic}, {"B", kRed, kItalic}}, kRed, kItalic},
        MarkupCase {"$$$F00x", {{"$", kEntry, kPlain}, {"x", kRed, kPlain}}, kRed, kPlain},
        MarkupCase {"$$$", {{"$", kEntry, kPlain}}, kEntry, kPlain}, MarkupCase {"$", {}, kEntry, kPlain},
        MarkupCase {"$i", {}, kEntry, kItalic}, MarkupCase {"$ab", {}, kEntry, kPlain},
        MarkupCase {"Runner$F00", {{"Runner", kEntry, kPlain}}, kRed, kPlain},
        MarkupCase {"Runner,Jr", {{"Runner,Jr", kEntry, kPlain}}, kEntry, kPlain},
        MarkupCase {"$F0$i", {{"i", kEntry, kPlain}}, kEntry, kPlain}, // "$F0$" is one code, not a colour
        MarkupCase {"\xC0\xED\xED\xE0", {{"\xC0\xED\xED\xE0", kEntry, kPlain}}, kEntry, kPlain}),
    [](const testing::TestParamInfo<MarkupCase>& info) { return SpelledOut(info.param.name); });

// Codes are read on decoded characters, not on bytes: a two-byte or four-byte character counts
// once toward a code's length, and the runs on either side of it keep their own attributes.
INSTANTIATE_TEST_SUITE_P(Names, NameMarkupUtf8,
    testing::Values(MarkupCase {"$F00Zo\u00EB", {{"Zo\u00EB", kRed, kPlain}}, kRed, kPlain},
        MarkupCase {"Zo\u00EB$i\u65E5\u672C", {{"Zo\u00EB", kEntry, kPlain}, {"\u65E5\u672C", kEntry, kItalic}}, kEntry,
            kItalic},
        MarkupCase {"\U0001F600$s\U0001F600", {{"\U0001F600", kEntry, kPlain}, {"\U0001F600", kEntry, kUnderline}},
            kEntry, kUnderline},
        // A letter outside ASCII is none of the codes' letters or digits.
        MarkupCase {"$\u00EBRunner", {{"nner", kEntry, kPlain}}, kEntry, kPlain}, // "$ëRu": four characters
        MarkupCase {"$\u0456Runner", {{"nner", kEntry, kPlain}}, kEntry, kPlain},
        MarkupCase {"$1\uFF12\u0663x", {{"x", kEntry, kPlain}}, kEntry, kPlain}, // full-width and Arabic digits
        MarkupCase {"$F0\U0001F600x", {{"x", kEntry, kPlain}}, kEntry, kPlain}, // the emoji is the code's fourth
        MarkupCase {"\u00EB$", {{"\u00EB", kEntry, kPlain}}, kEntry, kPlain},
        MarkupCase {"$$\u00EB", {{"$\u00EB", kEntry, kPlain}}, kEntry, kPlain}),
    [](const testing::TestParamInfo<MarkupCase>& info) { return SpelledOut(info.param.name); });

// The insertion happens at the current selection, not at the end. With the caret between the
// brackets, the spaces and "ab" go there and "$i" shows nothing, so the caret ends at 1 + 3 + 2 =
// 6. No line break follows the name.
TEST(NameMarkupWrites, AppendEachCharacterAtTheCaret)
{
    // Writing goes to the caret: text after it stays after the name.
    RichEditDocument doc;
    doc.SetSelText("[]");
    doc.SetSelection(1, 1);
    WritelnNik(doc, U"a$ib");
    EXPECT_EQ(ToUtf8(doc.Text()), "[   ab]");
    EXPECT_EQ(doc.SelStart(), 6);
}

} // namespace
