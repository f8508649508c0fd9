/*
 * Checks NaturalLess, the order in which a season's race files are read. Each pair is tested both
 * ways, so a case passes only when its first name sorts strictly before its second. The cases fix
 * four things: case is folded before anything else, digit runs compare by value with no bound on
 * their length, a digit run sorts among other characters where a zero would, and ties fall back to
 * code points and then to raw bytes.
 */
#include "season/Season.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

struct OrderCase {
    std::string what;
    std::string first; // sorts strictly before `second`
    std::string second;
};

class NaturalOrder : public testing::TestWithParam<OrderCase> { };

TEST_P(NaturalOrder, SortsFirstBeforeSecondAndNotTheOtherWay)
{
    const OrderCase& c = GetParam();
    EXPECT_TRUE(NaturalLess(c.first, c.second));
    EXPECT_FALSE(NaturalLess(c.second, c.first));
}

INSTANTIATE_TEST_SUITE_P(Names, NaturalOrder,
    testing::Values(OrderCase {"digits by value", "r2.csv", "r10.csv"},
        OrderCase {"case folded before digits compare", "Race 3.CSV", "race 10.csv"},
        OrderCase {"equal values shorter run first", "r1.csv", "r01.csv"},
        OrderCase {"leading zeros do not make a number larger", "r009.csv", "r10.csv"},
        OrderCase {"digits sort where zero would after a hyphen", "r-.csv", "r1.csv"},
        OrderCase {"digits sort where zero would before a letter", "r1.csv", "ra.csv"},
        OrderCase {"digits sort where zero would before an underscore", "r9.csv", "r_.csv"},
        OrderCase {"a prefix first", "r.csv", "r1.csv"},
        OrderCase {"runs longer than any integer", "r99999999999999999999.csv", "r100000000000000000000.csv"},
        OrderCase {"equal after folding then code points", "RACE.csv", "race.csv"},
        OrderCase {"full folding sharp s",
            "stra\xC3\x9F"
            "e2.csv",
            "STRASSE10.csv"},
        OrderCase {"non ASCII by code point", "\xC3\xA9t\xC3\xA9.csv", "\xD0\xBB\xD0\xB5\xD1\x82\xD0\xBE.csv"},
        OrderCase {"second number decides", "r1-2.csv", "r1-10.csv"},
        OrderCase {"bytes that are no UTF-8 by their bytes", "r\xFE.csv", "r\xFF.csv"}),
    ByWhat {});

TEST(NaturalOrderSort, IsAStrictWeakOrderOnEqualNames)
{
    // Equal names must compare false both ways, as the strict weak order std::sort relies on
    // requires, while the empty name sorts before any other.
    EXPECT_FALSE(NaturalLess("r1.csv", "r1.csv"));
    EXPECT_FALSE(NaturalLess("", ""));
    EXPECT_TRUE(NaturalLess("", "a"));
}

} // namespace
