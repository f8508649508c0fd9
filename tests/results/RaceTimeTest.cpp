/*
 * Checks the text forms of race times in milliseconds. FormatRaceTime turns a time field into a
 * right-aligned column and raises conversion errors; IntToPaddedStr pads each part; FormatGap and
 * GapColumn show the distance to a reference time; and RaceTimeMilliseconds gives a field's
 * number, or nothing for a marker. Fields are read as signed 32-bit integers, in decimal or in hex
 * after a leading "$", and the markers DNF, DNS, DNC and -1 pass through as text.
 */
#include "results/RaceTime.h"

#include "platform/core/Exceptions.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

struct RaceTimeCase {
    std::string field;
    std::string text;
};

void PrintTo(const RaceTimeCase& c, std::ostream* os)
{
    *os << '"' << c.field << "\" gives \"" << c.text << '"';
}

class RaceTimeText : public testing::TestWithParam<RaceTimeCase> { };

TEST_P(RaceTimeText, IsRightAlignedToTenCharacters)
{
    // The result is padded on the left to ten characters but never cut: 83456 gives " 01:23.456",
    // a time of an hour or more gives twelve characters, and 2147483647 gives thirteen. A negative
    // time splits with truncating division, so each part keeps its own sign: -61500 is -1 minute,
    // -1 second and -500 ms. The marker check looks at the text, not the value, so "-01" and
    // "$FFFFFFFF" both read as -1 yet are formatted as a time.
    EXPECT_EQ(FormatRaceTime(GetParam().field), GetParam().text);
}

// Every part is padded with zeros, the milliseconds to three digits: 83005 is
// one minute, 23 seconds and 5 milliseconds, not "01:23.5".
INSTANTIATE_TEST_SUITE_P(Fields, RaceTimeText,
    testing::Values(RaceTimeCase {"DNF", "       DNF"}, RaceTimeCase {"DNS", "       DNS"},
        RaceTimeCase {"DNC", "       DNC"}, RaceTimeCase {"-1", "        -1"}, RaceTimeCase {"0", " 00:00.000"},
        RaceTimeCase {"50", " 00:00.050"}, RaceTimeCase {"1000", " 00:01.000"}, RaceTimeCase {"83456", " 01:23.456"},
        RaceTimeCase {"83005", " 01:23.005"}, RaceTimeCase {"83050", " 01:23.050"},
        RaceTimeCase {"11005", " 00:11.005"}, RaceTimeCase {"59999", " 00:59.999"},
        RaceTimeCase {"3600000", "01:00:00.000"}, RaceTimeCase {"3723456", "01:02:03.456"},
        RaceTimeCase {"8134070", "02:15:34.070"}, RaceTimeCase {" 83456", " 01:23.456"},
        RaceTimeCase {"$3E8", " 00:01.000"}, RaceTimeCase {"2147483647", "596:31:23.647"},
        RaceTimeCase {"-61500", "-1:-1.-500"}, RaceTimeCase {"-2147483648", "-596:-31:-23.-648"},
        RaceTimeCase {"$FFFFFFFF", " 00:00.0-1"}, RaceTimeCase {"-01", " 00:00.0-1"},
        RaceTimeCase {"-50", " 00:00.-50"}, RaceTimeCase {"+83456", " 01:23.456"},
        RaceTimeCase {"35999999", "09:59:59.999"}, RaceTimeCase {"36000000", "10:00:00.000"}),
    [](const testing::TestParamInfo<RaceTimeCase>& info) { return SpelledOut(info.param.field); });

// These fields are rejected: marker letters in the wrong case or with a space on either side, a
// trailing space after a number, an empty field, times already written with a colon or a point,
// one past the 32-bit maximum, a sign before "$", and spaces inside a number. A leading space is
// accepted before a number but not before a marker.
class InvalidTimeField : public testing::TestWithParam<std::string> { };

TEST_P(InvalidTimeField, RaisesConvertErrorWithTheFieldAsGiven)
{
    const std::string& field = GetParam();
    try {
        FormatRaceTime(field);
        FAIL() << "no exception for '" << field << "'";
    } catch (const EConvertError& e) {
        // The message quotes the field unchanged, with leading and inner spaces kept, as in "'  83
        // 456' is not a valid integer value".
        EXPECT_EQ(e.Message(), "'" + field + "' is not a valid integer value");
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, InvalidTimeField,
    testing::Values("dnf", "Dnf", " DNF", "DNF ", "83456 ", "", "1:23.456", "83.456", "2147483648", "-$10", "  83 456",
        "   ", "-1 ", " -1x"),
    [](const testing::TestParamInfo<std::string>& info) { return SpelledOut(info.param); });

struct PaddedCase {
    std::int32_t value;
    int width;
    std::string text;
};

class PaddedText : public testing::TestWithParam<PaddedCase> { };

TEST_P(PaddedText, PutsZerosInFront)
{
    // The minus sign counts toward the width and the zeros go in front of it, so -5 at width 3
    // gives "0-5". A width that is zero, negative or no larger than the digit count adds nothing,
    // and the 32-bit minimum comes out whole.
    EXPECT_EQ(IntToPaddedStr(GetParam().value, GetParam().width), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, PaddedText,
    testing::Values(PaddedCase {7, 2, "07"}, PaddedCase {0, 2, "00"}, PaddedCase {59, 2, "59"},
        PaddedCase {-5, 2, "-5"}, PaddedCase {596, 2, "596"}, PaddedCase {-5, 3, "0-5"}, PaddedCase {5, 3, "005"},
        PaddedCase {0, 3, "000"}, PaddedCase {999, 3, "999"}, PaddedCase {-50, 3, "-50"}, PaddedCase {7, 0, "7"},
        PaddedCase {7, -3, "7"}, PaddedCase {12, 5, "00012"}, PaddedCase {-2147483647 - 1, 2, "-2147483648"}),
    [](const testing::TestParamInfo<PaddedCase>& info) {
        // The width is part of the name because the same value appears at several widths, such as
        // 7 at 2, 0 and -3, and gtest rejects duplicate names.
        return SpelledOut(std::to_string(info.param.value)) + "_width" + SpelledOut(std::to_string(info.param.width));
    });

} // namespace

namespace {

struct GapCase {
    const char* what;
    std::int32_t time;
    std::int32_t reference;
    std::string gap;
};

void PrintTo(const GapCase& c, std::ostream* os)
{
    *os << c.what;
}

class GapText : public testing::TestWithParam<GapCase> { };

TEST_P(GapText, IsTheSignedDistanceInItsLargestUnit)
{
    // The gap is time minus reference, signed even when zero, with the leading unit unpadded: 12 s
    // gives "+12.000" and 60 s gives "+1:00.000". The difference is taken wider than 32 bits, so
    // 2147483647 − (−2147483648) = 4294967295 ms gives 1193 h 2 min 47.295 s, and the reverse
    // gives the same value with a minus.
    EXPECT_EQ(FormatGap(GetParam().time, GetParam().reference), GetParam().gap);
}

INSTANTIATE_TEST_SUITE_P(Times, GapText,
    testing::Values(GapCase {"under a second", 84001, 83456, "+0.545"}, GapCase {"zero", 83456, 83456, "+0.000"},
        GapCase {"under a minute", 95456, 83456, "+12.000"}, GapCase {"a minute", 143456, 83456, "+1:00.000"},
        GapCase {"under an hour", 3683455, 83456, "+59:59.999"},
        GapCase {"over an hour", 3783456, 83456, "+1:01:40.000"}, GapCase {"negative", 80000, 83456, "-3.456"},
        GapCase {"negative over an hour", 0, 3723456, "-1:02:03.456"},
        GapCase {"negative reference", 1000, -1000, "+2.000"},
        GapCase {"32-bit extremes apart", 2147483647, -2147483647 - 1, "+1193:02:47.295"},
        GapCase {"32-bit extremes the other way", -2147483647 - 1, 2147483647, "-1193:02:47.295"}),
    ByWhat());

TEST(GapColumn, IsTwelveCharactersOrTheWholeGap)
{
    // By these cases the column is three spaces followed by the gap right-aligned to nine
    // characters. "+0.545" fills exactly twelve characters, and a gap of ten characters or more
    // makes the column longer than twelve.
    EXPECT_EQ(GapColumn(std::nullopt), std::string(12, ' '));
    EXPECT_EQ(GapColumn(std::string("+0.545")), "      +0.545");
    EXPECT_EQ(GapColumn(std::string("+59:59.999")), "   +59:59.999");
    EXPECT_EQ(GapColumn(std::string("+1193:02:47.295")), "   +1193:02:47.295");
}

TEST(RaceTimeMilliseconds, IsTheNumberOrNothingForAMarker)
{
    // "$3E8" is hex for 1000. The markers give nullopt, but a marker in the wrong case is still an
    // invalid integer and throws.
    EXPECT_EQ(RaceTimeMilliseconds("83456"), 83456);
    EXPECT_EQ(RaceTimeMilliseconds("$3E8"), 1000);
    EXPECT_EQ(RaceTimeMilliseconds("-1"), std::nullopt);
    EXPECT_EQ(RaceTimeMilliseconds("DNF"), std::nullopt);
    EXPECT_THROW(RaceTimeMilliseconds("dnf"), EConvertError);
}

} // namespace
