#include "platform/core/Unicode.h"

#include "support/CaseNames.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

struct Utf8Case {
    const char* what;
    std::string utf8;
    std::u32string characters;
};

void PrintTo(const Utf8Case& c, std::ostream* os)
{
    *os << c.what;
}

class Utf8Decoding : public testing::TestWithParam<Utf8Case> { };

TEST_P(Utf8Decoding, GivesOneReplacementPerMaximalSubpart)
{
    EXPECT_EQ(FromUtf8(GetParam().utf8), GetParam().characters);
}

const Utf8Case kUtf8Cases[] = {
    {"one to four bytes", "a\xC3\xAB\xE6\x97\xA5\xF0\x9F\x98\x80", U"a\u00EB\u65E5\U0001F600"},
    {"cut sequence", "\xE2\x82x", U"\uFFFDx"},
    {"three cut sequences", "\xF1\x80\x80\xE1\x80\xC2x", U"\uFFFD\uFFFD\uFFFDx"},
    {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
    {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"cut at the end", "a\xF0\x9F\x98", U"a\uFFFD"},
    {"bytes no UTF-8 has", "\xFE\xFF", U"\uFFFD\uFFFD"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Decoding, testing::ValuesIn(kUtf8Cases), ByWhat());

TEST(Unicode, ValidTextRoundTripsThroughUtf8AndQString)
{
    const std::u32string text = U"Zo\u00EB \u041F\u0435\u0442\u0440\u043E\u0432 \u0395\u03BB\u03AD\u03BD\u03B7 "
                                U"\u65E5\u672C \U0001F600\r\n\u0000";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    const QString qt = ToQString(text);
    EXPECT_EQ(qt.size(), static_cast<qsizetype>(text.size()) + 1); // the emoji is two UTF-16 units
    EXPECT_EQ(FromQString(qt), text);
    EXPECT_EQ(qt.toStdU32String(), text);
}

TEST(Unicode, UnpairedSurrogatesBecomeReplacementCharacters)
{
    QString broken = QStringLiteral("ab");
    broken.insert(1, QChar(0xD800));
    EXPECT_EQ(FromQString(broken), U"a\uFFFDb");
    const char32_t surrogate[] = {U'a', 0xDC00};
    EXPECT_EQ(ToUtf8(std::u32string_view(surrogate, 2)), "a\xEF\xBF\xBD");
}

// Upper and lower case of a letter fold alike, in every script a results
// file is written in: the Cyrillic letters of every language of the code
// page among them.
TEST(Unicode, FoldCaseJoinsTheCasesOfEveryLetter)
{
    const char32_t pairs[][2] = {
        {U'A', U'a'}, {U'Z', U'z'}, // Latin
        {U'\u00CB', U'\u00EB'}, {U'\u0141', U'\u0142'}, // Ë ë, Ł ł
        {U'\u0410', U'\u0430'}, {U'\u042F', U'\u044F'}, {U'\u0401', U'\u0451'}, // А а, Я я, Ё ё
        {U'\u0406', U'\u0456'}, {U'\u0407', U'\u0457'}, {U'\u0404', U'\u0454'}, // І і, Ї ї, Є є
        {U'\u0490', U'\u0491'}, {U'\u040E', U'\u045E'}, // Ґ ґ, Ў ў
        {U'\u0402', U'\u0452'}, {U'\u0409', U'\u0459'}, {U'\u040F', U'\u045F'}, // Ђ ђ, Љ љ, Џ џ
        {U'\u03A3', U'\u03C2'}, {U'\u0394', U'\u03B4'}, // Σ ς, Δ δ
    };
    for (const auto& pair : pairs)
        EXPECT_EQ(FoldCase(pair[0]), FoldCase(pair[1])) << static_cast<unsigned>(pair[0]);
    for (char32_t same : {U'7', U'?', U'\u2116', U'\u65E5', U'\U0001F600'})
        EXPECT_EQ(FoldCase(same), same) << static_cast<unsigned>(same);
}

TEST(Unicode, EmojiPresentationIsTheEmojiThatShowAsPictures)
{
    for (char32_t emoji : {U'\U0001F600', U'\U0001F3C3', U'\u231A', U'\u26BD', U'\U0001F1F3', U'\uFE0F'})
        EXPECT_TRUE(IsEmojiPresentation(emoji)) << static_cast<unsigned>(emoji);
    for (char32_t text : {U'a', U'#', U'\u00A9', U'\u2116', U'\u65E5', U'\uFFFD', U'\u263A'})
        EXPECT_FALSE(IsEmojiPresentation(text)) << static_cast<unsigned>(text);
}

TEST(Unicode, WideCharactersTakeTwoCells)
{
    for (char32_t one : {U'a', U'\u00EB', U'\u0416', U'\u03A9', U'\u2116'})
        EXPECT_EQ(CellWidth(one), 1) << static_cast<unsigned>(one);
    for (char32_t two : {U'\u65E5', U'\u3042', U'\uAC00', U'\uFF21', U'\U0001F600'})
        EXPECT_EQ(CellWidth(two), 2) << static_cast<unsigned>(two);
}

} // namespace
