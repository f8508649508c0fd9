#include "platform/core/TextSearch.h"

#include "platform/core/CodePage.h"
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
    EXPECT_EQ(FindIgnoringCase(ToCodePage(c.text), ToCodePage(c.needle)), c.expected);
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
};

INSTANTIATE_TEST_SUITE_P(Cases, TextSearch, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<SearchCase>& info) { return CaseName(info.param.what); });

} // namespace
