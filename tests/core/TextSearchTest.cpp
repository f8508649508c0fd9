/*
 * Checks FindIgnoringCase against a table of cases, each a text, a search string and the expected
 * matches. Both strings go through FromQString first, so the search sees Unicode code points and
 * not UTF-16 units. The expected matches are half-open [start, end) ranges in code points, listed
 * left to right. The cases pin down several rules: case folding across scripts, accents and points
 * that are skipped, marks that must not be skipped, sharp s against ss, matches that never
 * overlap, and characters outside the BMP.
 */
#include "platform/core/TextSearch.h"

#include "platform/core/Unicode.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// gtest uses this to print TextMatch values in a failure message, so a wrong result reads as a
// list of [start, end) ranges.
void PrintTo(const TextMatch& match, std::ostream* os)
{
    *os << "[" << match.start << ", " << match.end << ")";
}

namespace {

// One row of kCases: what names the test, and expected holds every match in order of its start.
struct SearchCase {
    const char* what;
    QString text;
    QString needle;
    std::vector<TextMatch> expected;
};

class TextSearch : public testing::TestWithParam<SearchCase> { };

TEST_P(TextSearch, FindsEveryPlaceIgnoringCase)
{
    const SearchCase& c = GetParam();
    // Converting with FromQString is why positions count code points. In "positions count
    // characters outside the BMP as one", each emoji is one character, so "Ann" sits at [2, 5) and
    // "ann" at [7, 10). Counted in UTF-16 units, each emoji would take two.
    EXPECT_EQ(FindIgnoringCase(FromQString(c.text), FromQString(c.needle)), c.expected);
}

// Worked non-overlap case: in "aaaaa", "aa" matches at [0, 2), then the search goes on from 2 and
// matches [2, 4). The last "a" is left over, and [1, 3) is never reported. In "composed finds
// decomposed", the text holds E plus U+0301 (two characters) and e plus U+0308, so the whole
// 11-character text is a single match.
const SearchCase kCases[] = {
    {"latin, every case", QStringLiteral("Ann anna ANN"), QStringLiteral("ann"), {{0, 3}, {4, 7}, {9, 12}}},
    {"cyrillic, either case",
        QStringLiteral("\u0418\u0432\u0430\u043D \u0418\u0412\u0410\u041D\u041E\u0412"), // Иван ИВАНОВ
        QStringLiteral("\u0438\u0432\u0430\u043D"), {{0, 4}, {5, 9}}}, // иван
    {"yo and its capital", QStringLiteral("\u0401\u043B\u043A\u0438\u043D"), QStringLiteral("\u0451\u043B"),
        {{0, 2}}}, // Ёлкин, ёл
    {"cyrillic is no latin lookalike", QStringLiteral("\u0410nn"), QStringLiteral("Ann"), {}}, // Аnn
    {"across lines", QStringLiteral("1,Ann\r\n2,Bob\r\n"), QStringLiteral("ann\r\n2"), {{2, 8}}},
    {"matches do not overlap", QStringLiteral("aaaaa"), QStringLiteral("aa"), {{0, 2}, {2, 4}}},
    {"no match", QStringLiteral("Ann"), QStringLiteral("Bob"), {}},
    {"needle longer than the text", QStringLiteral("An"), QStringLiteral("Ann"), {}},
    {"empty needle", QStringLiteral("Ann"), QString(), {}},
    {"whole text", QStringLiteral("Ann"), QStringLiteral("aNN"), {{0, 3}}},
    {"latin with accents", QStringLiteral("ZO\u00CB Zo\u00EB"), QStringLiteral("zo\u00EB"), {{0, 3}, {4, 7}}},
    {"greek final sigma", QStringLiteral("\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3"),
        QStringLiteral("\u03C3\u03B5\u03C5\u03C2"), {{4, 8}}}, // ΟΔΥΣΣΕΥΣ, σευς
    {"positions count characters outside the BMP as one", QStringLiteral("\U0001F600 Ann \U0001F600ann"),
        QStringLiteral("ANN"), {{2, 5}, {7, 10}}},
    {"an accent searched for is not passed over", QStringLiteral("Zoe Zo\u00EB"), QStringLiteral("zo\u00EB"), {{4, 7}}},
    {"composed finds decomposed", QStringLiteral("E\u0301mile Zoe\u0308"), QStringLiteral("\u00C9MILE zo\u00EB"),
        {{0, 11}}},
    {"decomposed finds composed", QStringLiteral("\u00C9mile"), QStringLiteral("e\u0301"), {{0, 1}}},
    {"accents in either order", QStringLiteral("a\u0323\u0302"), QStringLiteral("A\u0302\u0323"), {{0, 3}}},
    // A search without accents passes over those of the text, composed or not.
    {"without accents finds accented letters", QStringLiteral("Jos\u00E9 JOSE\u0301 Jose"), QStringLiteral("jose"),
        {{0, 4}, {5, 10}, {11, 15}}},
    {"dotted capital I is i", QStringLiteral("\u0130smail ISMAIL"), QStringLiteral("ismail"), {{0, 6}, {7, 13}}},
    {"hebrew points are passed over", QStringLiteral("\u05D3\u05B8\u05BC\u05E0\u05B8\u05D4"), // דָּנָה
        QStringLiteral("\u05D3\u05E0\u05D4"), {{0, 6}}}, // דנה
    {"arabic vowel signs are passed over", QStringLiteral("\u0645\u064F\u062D\u064E\u0645\u0651\u064E\u062F"),
        QStringLiteral("\u0645\u062D\u0645\u062F"), {{0, 8}}}, // مُحَمَّد, محمد
    {"a variation selector is passed over", QStringLiteral("\u2764\uFE0F"), QStringLiteral("\u2764"), {{0, 2}}},
    {"an accent is never found alone", QStringLiteral("e\u0301"), QStringLiteral("\u0301"), {}},
    // Marks that spell another letter or vowel are not accents.
    {"kana voicing makes another syllable", QStringLiteral("\u304C"), QStringLiteral("\u304B"), {}}, // が, か
    {"a virama is not passed over", QStringLiteral("\u0915\u094D\u0937"), QStringLiteral("\u0915\u0937"), {}}, // क्ष, कष
    {"an indic vowel sign is not passed over", QStringLiteral("\u0938\u0941\u0928"), QStringLiteral("\u0938\u0928"),
        {}}, // सुन, सन
    {"sharp s is ss", QStringLiteral("Stra\u00DFe STRASSE"), QStringLiteral("STRASSE"), {{0, 6}, {7, 14}}},
    {"ss finds sharp s", QStringLiteral("Gro\u00DF"), QStringLiteral("ss"), {{3, 4}}},
    {"sharp s is never half found", QStringLiteral("Stra\u00DFe"), QStringLiteral("as"), {}},
    {"an emoji sequence is found whole or not at all",
        QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467 \U0001F469"), QStringLiteral("\U0001F469"),
        {{6, 7}}},
};

// Each test is named from its row's what through CaseName, so a failure names the case and not an
// index.
INSTANTIATE_TEST_SUITE_P(Cases, TextSearch, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<SearchCase>& info) { return CaseName(info.param.what); });

} // namespace
