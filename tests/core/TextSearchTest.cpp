#include "platform/core/TextSearch.h"

#include "platform/core/Unicode.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

void PrintTo(const TextMatch& match, std::ostream* os)
{
    *os << "[" << match.start << ", " << match.end << ")";
}

namespace {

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
    EXPECT_EQ(FindIgnoringCase(FromQString(c.text), FromQString(c.needle)), c.expected);
}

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
    {"accented letter is not its base letter", QStringLiteral("Zoe"), QStringLiteral("zo\u00EB"), {}},
    {"composed finds decomposed", QStringLiteral("E\u0301mile Zoe\u0308"), QStringLiteral("\u00C9MILE zo\u00EB"),
        {{0, 11}}},
    {"decomposed finds composed", QStringLiteral("\u00C9mile"), QStringLiteral("e\u0301"), {{0, 1}}},
    {"accents in either order", QStringLiteral("a\u0323\u0302"), QStringLiteral("A\u0302\u0323"), {{0, 3}}},
    {"base letter is not part of an accented one", QStringLiteral("Zoe\u0308 Zoe"), QStringLiteral("zoe"), {{5, 8}}},
    {"sharp s is ss", QStringLiteral("Stra\u00DFe STRASSE"), QStringLiteral("STRASSE"), {{0, 6}, {7, 14}}},
    {"ss finds sharp s", QStringLiteral("Gro\u00DF"), QStringLiteral("ss"), {{3, 4}}},
    {"sharp s is never half found", QStringLiteral("Stra\u00DFe"), QStringLiteral("as"), {}},
    {"an emoji sequence is found whole or not at all",
        QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467 \U0001F469"), QStringLiteral("\U0001F469"),
        {{6, 7}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextSearch, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<SearchCase>& info) { return CaseName(info.param.what); });

} // namespace
