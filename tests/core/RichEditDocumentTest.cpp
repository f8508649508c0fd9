/*
 * Drives RichEditDocument through its public calls: text written at the selection, line breaks
 * added through Lines(), insertion attributes and colours, the character capacity, field breaks
 * and the change listener. Gtest gives each test a fresh fixture and document. The fixture resets
 * the shared system palette before and after each test, so a colour set in one test cannot reach
 * another. Positions and lengths count characters of the UTF-32 text, and a line break is the CR
 * LF pair.
 */
#include "platform/core/RichEditDocument.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Unicode.h"

#include <gtest/gtest.h>

namespace {

class RichEditDocumentTest : public testing::Test {
protected:
    // ColorValuesResolveAtTheWrite changes COLOR_HIGHLIGHT; resetting on both sides keeps that
    // change out of every other test.
    void SetUp() override { SystemColors::Reset(); }
    void TearDown() override { SystemColors::Reset(); }

    void write(const std::string& text) { doc.SetSelText(text); }
    // Replaces the selection with its own text plus the new text, so with an empty selection this
    // inserts at the caret.
    void append(const std::string& text) { doc.SetSelText(doc.SelText() + FromUtf8(text)); }

    RichEditDocument doc;
};

TEST_F(RichEditDocumentTest, LinesAddEndsOrAddsLinesAndPlacesTheCaret)
{
    struct Case {
        const char* before;
        const char* added;
        const char* after;
        int count;
        int caret;
    };
    // Add ends an unfinished last line before adding its own. For example, "abc" plus "" gives
    // "abc\r\n" with the caret at 5 past the break, and Count stays 1 because a final empty line
    // is not counted.
    const Case cases[] = {
        {"", "x", "x\r\n", 1, 3},
        {"abc", "", "abc\r\n", 1, 5},
        {"abc\r\n", "", "abc\r\n\r\n", 2, 7},
        {"abc", "de", "abc\r\nde", 2, 7},
        {"", "", "\r\n", 1, 2},
    };
    for (const Case& c : cases) {
        doc.Clear();
        write(c.before);
        // Add is expected to return the line count from before the call: 1 for "abc", although the
        // count after it is still 1.
        const int expectedIndex = doc.Lines().Count();
        EXPECT_EQ(doc.Lines().Add(c.added), expectedIndex) << c.before;
        EXPECT_EQ(ToUtf8(doc.Text()), c.after) << c.before;
        EXPECT_EQ(doc.Lines().Count(), c.count) << c.before;
        EXPECT_EQ(doc.SelStart(), c.caret) << c.before;
        EXPECT_EQ(doc.SelLength(), 0) << c.before;
    }
}

TEST_F(RichEditDocumentTest, WritesAndLineEndsBuildLinesInOrder)
{
    write("A");
    write("B");
    doc.Lines().Add("");
    write("C");
    doc.Lines().Add("");
    EXPECT_EQ(ToUtf8(doc.Text()), "AB\r\nC\r\n");
    EXPECT_EQ(doc.Lines().Count(), 2);
    EXPECT_EQ(doc.SelStart(), 7);
    EXPECT_EQ(ToUtf8(doc.Lines().Strings(0)), "AB");
    EXPECT_EQ(ToUtf8(doc.Lines().Strings(1)), "C");
    // An index past the last line gives an empty string.
    EXPECT_EQ(ToUtf8(doc.Lines().Strings(2)), "");
}

TEST_F(RichEditDocumentTest, CountIgnoresOnlyAFinalEmptyLine)
{
    EXPECT_EQ(doc.Lines().Count(), 0);
    // The text is now "a\nb\r\n\r\nc": three lines, "a\nb", "" and "c".
    write("a\nb"); // a bare line feed does not break the line
    EXPECT_EQ(doc.Lines().Count(), 1);
    write("\r\n\r\nc");
    EXPECT_EQ(doc.Lines().Count(), 3);
}

TEST_F(RichEditDocumentTest, CountFollowsEditsThatSplitAndJoinLineBreaks)
{
    // Edits that land between a CR and its LF, or put one next to the other,
    // checked against a plain count of the text.
    auto scanned = [&] {
        // Counts CR LF pairs; the last line is added only when it is not empty. For example,
        // "a\r\nb" gives 1 + 1 = 2, while "a\r\n" gives 1.
        const std::u32string& t = doc.Text();
        int breaks = 0;
        for (std::size_t i = 0; i + 1 < t.size(); ++i)
            breaks += t[i] == U'\r' && t[i + 1] == U'\n';
        const bool lastEmpty = t.empty() || (t.size() >= 2 && t.compare(t.size() - 2, 2, U"\r\n") == 0);
        return lastEmpty ? breaks : breaks + 1;
    };
    // A fixed seed for this linear congruential generator makes every run take the same 2000
    // edits, so a failing step can be found again.
    unsigned seed = 12345;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // A lone CR, a lone LF and LF CR can each form or split a CR LF pair with their neighbours;
    // the empty piece makes the edit a pure deletion.
    const char pieces[][4] = {"\r", "\n", "\r\n", "a", "\n\r", ""};
    for (int step = 0; step < 2000; ++step) {
        // The start may be any position from 0 to the end, and the selection is up to two
        // characters long.
        const int a = static_cast<int>(next(static_cast<unsigned>(doc.Length() + 1)));
        const int b = a + static_cast<int>(next(3));
        doc.SetSelection(a, b);
        write(pieces[next(6)]);
        ASSERT_EQ(doc.Lines().Count(), scanned()) << "step " << step;
    }
}

TEST_F(RichEditDocumentTest, AppendingTheEmptySelectionInsertsAtTheCaret)
{
    write("ab");
    EXPECT_EQ(ToUtf8(doc.SelText()), "");
    append("x");
    EXPECT_EQ(ToUtf8(doc.Text()), "abx");
    doc.SetSelection(1, 2);
    EXPECT_EQ(ToUtf8(doc.SelText()), "b");
    // The text is "abx" and the selection is "b", so it becomes "by" and the caret ends after y,
    // at 3.
    append("y"); // replaces the selection by itself plus y
    EXPECT_EQ(ToUtf8(doc.Text()), "abyx");
    EXPECT_EQ(doc.SelStart(), 3);
}

TEST_F(RichEditDocumentTest, InsertionAttributesCarryOverUntilTheNextWrite)
{
    doc.SelAttributes().SetColor(clBlack);
    write("ab");
    write("c");
    // Setting the style keeps the colour already set, since c is checked below as black with no
    // style and d as black and italic.
    doc.SelAttributes().SetStyle({TFontStyle::fsItalic});
    write("d");
    doc.SelAttributes().SetStyle({TFontStyle::fsUnderline});
    write("e");
    doc.SelAttributes().SetPitch(TFontPitch::fpVariable);
    write("f");

    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(doc.AttributesAt(i).autoColor);
        EXPECT_EQ(doc.AttributesAt(i).color, clBlack);
        EXPECT_TRUE(doc.AttributesAt(i).style.Empty());
    }
    EXPECT_EQ(doc.AttributesAt(3).style, TFontStyles({TFontStyle::fsItalic}));
    EXPECT_EQ(doc.AttributesAt(4).style, TFontStyles({TFontStyle::fsUnderline}));
    EXPECT_EQ(doc.AttributesAt(5), doc.AttributesAt(4)); // pitch changed nothing
}

TEST_F(RichEditDocumentTest, ColorValuesResolveAtTheWrite)
{
    struct Case {
        TColor written;
        bool autoColor;
        TColor stored;
    };
    // Set before the cases, so clHighlight and the value with the same low byte have a known
    // result, 0x123456.
    SystemColors::Set(COLOR_HIGHLIGHT, 0x123456);
    const Case cases[] = {
        {clWindowText, true, 0}, {clBlack, false, 0}, {clRed, false, 0x0000FF}, {clHighlight, false, 0x123456},
        {static_cast<TColor>(0xFF00000D), false, 0x123456}, // system colour by its low byte
        {0x01000000, false, 0x01000000}, // above 24 bits: kept unchanged
    };
    for (const Case& c : cases) {
        doc.Clear();
        doc.SelAttributes().SetColor(c.written);
        write("x");
        EXPECT_EQ(doc.AttributesAt(0).autoColor, c.autoColor) << std::hex << c.written;
        // An automatic colour has no stored value to compare.
        if (!c.autoColor) {
            EXPECT_EQ(doc.AttributesAt(0).color, c.stored) << std::hex << c.written;
        }
    }
    // The system colour was resolved once: a later palette change leaves the text as written.
    doc.Clear();
    doc.SelAttributes().SetColor(clHighlight);
    write("y");
    SystemColors::Set(COLOR_HIGHLIGHT, 0x654321);
    EXPECT_EQ(doc.AttributesAt(0).color, 0x123456);
    EXPECT_EQ(doc.SelAttributes().Color(), 0x123456);
}

TEST_F(RichEditDocumentTest, AttributeWritesToASelectionChangeOnlyThoseCharacters)
{
    write("abcd");
    doc.SetSelection(1, 3);
    doc.SelAttributes().SetColor(clRed);
    doc.SelAttributes().SetStyle({TFontStyle::fsBold, TFontStyle::fsStrikeOut});
    // Selecting 1 to 3 of "abcd" splits it into the runs [0,1), [1,3) and [3,4); only the middle
    // one takes the new attributes.
    const auto runs = doc.Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].start, 1);
    EXPECT_EQ(runs[1].end, 3);
    EXPECT_EQ(runs[1].attributes.color, clRed);
    EXPECT_TRUE(runs[1].attributes.style.Contains(TFontStyle::fsStrikeOut));
    EXPECT_TRUE(runs[0].attributes.autoColor);
    EXPECT_TRUE(runs[2].attributes.autoColor);
    EXPECT_EQ(doc.SelAttributes().Color(), clRed);
}

TEST_F(RichEditDocumentTest, ClearResetsTextCaretInsertionAttributesAndModified)
{
    doc.SelAttributes().SetColor(clRed);
    doc.SelAttributes().SetStyle({TFontStyle::fsItalic});
    write("abc");
    EXPECT_TRUE(doc.Modified());
    doc.Clear();
    EXPECT_EQ(ToUtf8(doc.Text()), "");
    EXPECT_EQ(doc.SelStart(), 0);
    EXPECT_FALSE(doc.Modified());
    write("d");
    EXPECT_TRUE(doc.AttributesAt(0).autoColor);
    EXPECT_TRUE(doc.AttributesAt(0).style.Empty());
    EXPECT_EQ(doc.SelAttributes().Color(), clWindowText);
}

TEST_F(RichEditDocumentTest, WritesStopAtTheCapacityAndKeepLineBreaksWhole)
{
    write(std::string(RichEditDocument::kCapacity - 3, 'a'));
    // Three characters are left, so "bcd" is stored and "e" is dropped; the caret stops at the
    // capacity.
    write("bcde"); // one character too many
    EXPECT_EQ(doc.Length(), RichEditDocument::kCapacity);
    EXPECT_EQ(ToUtf8(doc.Text().substr(doc.Text().size() - 3)), "bcd");
    EXPECT_EQ(doc.SelStart(), RichEditDocument::kCapacity);

    doc.Clear();
    write(std::string(RichEditDocument::kCapacity - 1, 'a'));
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the exception.
    EXPECT_THROW(
        {
            try {
                // A break needs two characters and only one is left, so Add throws instead of
                // storing a lone CR.
                doc.Lines().Add("");
            } catch (const EOutOfResources& e) {
                EXPECT_STREQ(e.what(), "RichEdit line insertion error");
                throw;
            }
        },
        EOutOfResources);
    // Half a line break is never stored.
    EXPECT_EQ(doc.Length(), RichEditDocument::kCapacity - 1);

    doc.Clear();
    write(std::string(RichEditDocument::kCapacity - 4, 'a'));
    // kCapacity - 4 + 2 = kCapacity - 2; after "x", one character is left, too few for another
    // break.
    doc.Lines().Add(""); // fits exactly: two characters left
    write("x");
    EXPECT_THROW(doc.Lines().Add(""), EOutOfResources);
    EXPECT_EQ(doc.Length(), RichEditDocument::kCapacity - 1);
}

TEST_F(RichEditDocumentTest, PositionsAndCapacityCountCharactersWhateverTheirSize)
{
    // Two-byte, three-byte and four-byte UTF-8 characters, the last outside
    // the Basic Multilingual Plane: one position each.
    write("\u00EB\u65E5\U0001F600");
    EXPECT_EQ(doc.Length(), 3);
    EXPECT_EQ(doc.SelStart(), 3);
    doc.SetSelection(2, 3);
    EXPECT_EQ(ToUtf8(doc.SelText()), "\U0001F600");

    doc.Clear();
    write(std::string(RichEditDocument::kCapacity - 2, 'a'));
    // Two positions are left, so the four-byte emoji and the two-byte ë fit and the last character
    // is dropped.
    write("\U0001F600\u00EB\u65E5"); // the last of the three does not fit
    EXPECT_EQ(doc.Length(), RichEditDocument::kCapacity);
    EXPECT_EQ(ToUtf8(doc.Text().substr(doc.Text().size() - 2)), "\U0001F600\u00EB");
}

TEST_F(RichEditDocumentTest, ReplacingASelectionMakesRoomWithinTheCapacity)
{
    write(std::string(RichEditDocument::kCapacity, 'a'));
    doc.SetSelection(0, 2);
    // The two selected characters free two places, so "xy" replaces them and "z" is dropped; the
    // length stays at the capacity.
    write("xyz");
    EXPECT_EQ(doc.Length(), RichEditDocument::kCapacity);
    EXPECT_EQ(ToUtf8(doc.Text().substr(0, 3)), "xya");
}

TEST_F(RichEditDocumentTest, MovingTheCaretTakesTheAttributesBeforeIt)
{
    doc.SelAttributes().SetColor(clRed);
    write("r");
    doc.SelAttributes().SetColor(clBlue);
    write("b");
    // Moving the caret drops the blue insertion colour; the x takes red from the r before the
    // caret.
    doc.SetSelection(1, 1);
    write("x");
    EXPECT_EQ(doc.AttributesAt(1).color, clRed);
}

TEST_F(RichEditDocumentTest, ChangeListenerFiresOncePerAcknowledgedBatch)
{
    int calls = 0;
    doc.SetChangeListener([&] { ++calls; });
    write("a");
    write("b");
    doc.Lines().Add("");
    // Three edits, one call: after the first call the listener stays silent until
    // AcknowledgeChange.
    EXPECT_EQ(calls, 1);
    doc.AcknowledgeChange();
    const auto revision = doc.Revision();
    write("c");
    EXPECT_EQ(calls, 2);
    EXPECT_GT(doc.Revision(), revision);
}

} // namespace

// The fields a writer marks stay with their text: spaces inside a field keep
// it whole, the spaces around it separate it, and edits before, inside and
// over a field's start move or drop it as they move the text.
TEST_F(RichEditDocumentTest, FieldsStayWithTheTextTheyWereMarkedOn)
{
    using Fields = std::vector<std::pair<int, int>>;
    // Turns each [start, end) pair from Fields into its text, for readable comparisons.
    auto fieldTexts = [&](int from, int to) {
        std::vector<std::string> texts;
        for (const auto& [a, b] : doc.Fields(from, to))
            texts.push_back(ToUtf8(std::u32string_view(doc.Text()).substr(a, b - a)));
        return texts;
    };
    // The text after this line and the writes below is " 5   01:00.000   A  B   C   (x)", 31
    // characters. The breaks are at 2, 14 and 25; each field is the text between breaks without
    // the spaces around it.
    write(" 5   01:00.000");
    doc.BreakField(2);
    doc.BreakField(doc.SelStart());
    write("   A  B   C");
    doc.BreakField(doc.SelStart());
    write("   (x)");
    // Ends the first line and adds the second, so LineStarts()[1] is 33 and the first line without
    // its break ends at 31.
    doc.Lines().Add(std::u32string_view(U"plain   text"));
    const std::vector<int> lines = doc.LineStarts();
    EXPECT_EQ(fieldTexts(0, lines[1] - 2), (std::vector<std::string> {"5", "01:00.000", "A  B   C", "(x)"}));
    // A line where no field was marked is plain text.
    EXPECT_EQ(doc.Fields(lines[1], doc.Length()), Fields {});

    // Typing inside a field keeps the fields; a field start goes with the
    // text it stood in when that is replaced.
    auto firstLine = [&] { return fieldTexts(0, doc.LineStarts()[1] - 2); };
    // Position 17 is the 'A', so Z joins the third field and no field changes.
    doc.SetSelection(17, 17);
    write("Z");
    EXPECT_EQ(firstLine(), (std::vector<std::string> {"5", "01:00.000", "ZA  B   C", "(x)"}));
    // The range 3 to 18 runs from inside the spaces before "01:00.000" to the end of the new Z. It
    // holds the break at 14, which is dropped; what remains of the second and third fields becomes
    // one field, "-A  B   C".
    doc.SetSelection(3, 18);
    write("-");
    EXPECT_EQ(firstLine(), (std::vector<std::string> {"5", "-A  B   C", "(x)"}));
    doc.Clear();
    // Clear removes every break, and spaces alone make no field.
    write("a   b");
    EXPECT_EQ(doc.Fields(0, doc.Length()), Fields {});
}
