/*
 * Checks text-to-int32 conversion and IntToStr. Every string in the tables goes through three
 * functions: TryStrToInt, which reports success and writes an out value; StrToInt, which throws
 * EConvertError; and StrToIntDef, which falls back to a default.
 */
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

struct ValidCase {
    std::string text;
    std::int32_t value;
};

class StrToIntValid : public testing::TestWithParam<ValidCase> { };

TEST_P(StrToIntValid, ConvertsToTheValue)
{
    const ValidCase& c = GetParam();
    // Neither 12345 nor the default 77 equals any expected value, so a skipped write or a wrong
    // fallback fails a check.
    std::int32_t value = 12345;
    EXPECT_TRUE(TryStrToInt(c.text, value));
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(StrToInt(c.text), c.value);
    EXPECT_EQ(StrToIntDef(c.text, 77), c.value);
}

// Hex comes after $, x or 0x, with the prefix and digits in any letter case, and is read as a
// 32-bit pattern. So $FFFFFFFF gives -1 and $80000000 the minimum, and leading zeros as in
// $0000000000FFFFFFFF do not count toward the width.
INSTANTIATE_TEST_SUITE_P(IntegerText, StrToIntValid,
    testing::Values(ValidCase {"0", 0}, ValidCase {"7", 7}, ValidCase {"83456", 83456}, ValidCase {"+83456", 83456},
        ValidCase {"-61500", -61500}, ValidCase {"-0", 0}, ValidCase {"000000000000000000042", 42},
        ValidCase {" 83456", 83456}, ValidCase {"     1", 1}, ValidCase {"2147483647", 2147483647},
        ValidCase {"-2147483648", -2147483647 - 1}, ValidCase {"+2147483647", 2147483647}, ValidCase {"$3E8", 1000},
        ValidCase {"$3e8", 1000}, ValidCase {"x10", 16}, ValidCase {"X10", 16}, ValidCase {"0x10", 16},
        ValidCase {"0X1f", 31}, ValidCase {"$FFFFFFFF", -1}, ValidCase {"$80000000", -2147483647 - 1},
        ValidCase {"$7FFFFFFF", 2147483647}, ValidCase {"$0000000000FFFFFFFF", -1}, ValidCase {"$0", 0},
        ValidCase {"0x0", 0}, ValidCase {"  $10", 16}),
    [](const testing::TestParamInfo<ValidCase>& info) { return SpelledOut(info.param.text); });

class StrToIntInvalid : public testing::TestWithParam<std::string> { };

TEST_P(StrToIntInvalid, IsRejectedWithTheTextInTheMessage)
{
    const std::string& text = GetParam();
    std::int32_t value = 12345;
    EXPECT_FALSE(TryStrToInt(text, value));
    EXPECT_EQ(value, 12345) << "a failed conversion leaves the value alone";
    EXPECT_EQ(StrToIntDef(text, 77), 77);
    try {
        StrToInt(text);
        FAIL() << "no exception for '" << text << "'";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'" + text + "' is not a valid integer value");
    }
}

// Only leading spaces are skipped, so tabs and trailing or inner spaces fail, and no sign may come
// before a hex prefix. $100000000 needs 33 bits, and the last text has a NUL after its digit that
// must not end it early.
INSTANTIATE_TEST_SUITE_P(IntegerText, StrToIntInvalid,
    testing::Values("", " ", "   ", "+", "-", "$", "x", "0x", "0X", "83456 ", "\t83456", "83 456", "83.456", "1:23.456",
        "2147483648", "-2147483649", "99999999999999999999", "-$10", "+$10", "-0x10", "$100000000", "$FFFFFFFFF", "$G",
        "0xG", "0x-1", "1e3", "dnf", "DNF", "--1", "+-1", "12a", "$ 10", std::string("1\0", 2)),
    [](const testing::TestParamInfo<std::string>& info) { return SpelledOut(info.param); });

TEST(IntToStr, WritesDecimalWithoutPadding)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-5), "-5");
    // Written as -2147483647 - 1 because 2147483648 is too big for an int literal, so negating it
    // would not give an int.
    EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
}

} // namespace
