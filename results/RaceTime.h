#pragma once

#include <cstdint>
#include <string>

// Race time texts of the results view. Both routines are pure.

// Decimal text of Value with "0" put in front until it is Width characters
// long; the zeros go before a minus sign too (-5 with width 3 gives "0-5"),
// and a longer text keeps all its digits.
std::string IntToPaddedStr(std::int32_t Value, int Width);

// The race time text of a time field: a non-finish marker ("DNF", "DNC",
// "DNS", "-1", matched byte for byte) as it is, otherwise the field read as an
// integer text of milliseconds and written as [hh:]mm:ss.mmm, each part by
// IntToPaddedStr (83005 gives "01:23.005"); then right-aligned to at least 10
// characters. Throws EConvertError "'<Field>' is not a valid
// integer value" for anything else.
std::string FormatRaceTime(const std::string& Field);
