#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Race time texts of the results view. Both routines are pure.

// Whether the time field is a non-finish marker: "DNF", "DNC", "DNS" or
// "-1", matched byte for byte.
bool IsNonFinishMarker(std::string_view field);

// Decimal text of Value with "0" put in front until it is Width characters
// long; the zeros go before a minus sign too (-5 with width 3 gives "0-5"),
// and a longer text keeps all its digits.
std::string IntToPaddedStr(std::int32_t Value, int Width);

// A race time of `milliseconds` as the results view writes it,
// [hh:]mm:ss.mmm with each part by IntToPaddedStr (83005 gives "01:23.005"),
// unaligned.
std::string RaceTimeText(std::int32_t milliseconds);

// The race time text of a time field: a non-finish marker ("DNF", "DNC",
// "DNS", "-1", matched byte for byte) as it is, otherwise the field read as an
// integer text of milliseconds and written by RaceTimeText; then right-aligned
// to at least 10 characters. Throws EConvertError "'<Field>' is not a valid
// integer value" for anything else.
std::string FormatRaceTime(const std::string& Field);

// The milliseconds of a time field, or nothing for a non-finish marker.
// Throws as FormatRaceTime does for anything else.
std::optional<std::int32_t> RaceTimeMilliseconds(const std::string& Field);

// How far `time` is behind `reference`: "+" for 0 or more, "-" for less, then
// the distance as s.mmm under a minute, m:ss.mmm under an hour and h:mm:ss.mmm
// from an hour up ("+0.545", "+1:00.000", "-3.456", "+1:01:40.000"). The
// leading unit is unpadded, the others take two digits, milliseconds three.
// Computed in 64 bits: any two 32-bit times have a distance.
std::string FormatGap(std::int32_t time, std::int32_t reference);

// The gap column that follows a record's race time when gaps are shown:
// three spaces and the gap right-aligned to 9 characters (a longer one in
// full), or 12 spaces when there is no gap to show.
std::string GapColumn(const std::optional<std::string>& gap);

// The gap columns of a file's records, in their order: the first record whose
// time is a number is the reference and has no gap, nor has a marker.
class GapColumns final {
public:
    // The column of the next record, by its time field; throws as
    // FormatRaceTime does for an invalid one.
    std::string Next(const std::string& timeField);

private:
    std::optional<std::int32_t> m_reference;
};
