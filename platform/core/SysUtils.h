#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The platform's integer text conversion.
//
// Accepted syntax: any number of leading spaces (byte 32 only), then either
// - decimal: an optional "+" or "-" and one or more digits, the value within
//   -2147483648 .. 2147483647 (leading zeros allowed), or
// - hexadecimal: one of the prefixes "$", "x", "X", "0x", "0X" and one or more
//   hexadecimal digits, at most 8 of them after leading zeros, read as a 32-bit
//   pattern ($FFFFFFFF is -1); no sign may stand before the prefix.
// Nothing may follow the digits, not even a space.

// Converts text; false (and value untouched) when the text is not a valid integer text.
bool TryStrToInt(std::string_view text, std::int32_t& value);

// Converts text; throws EConvertError "'<text>' is not a valid integer value"
// with the text exactly as given, leading spaces included.
std::int32_t StrToInt(const std::string& text);

// Converts text; fallback when it is not a valid integer text.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

// Value 0..15 of a hexadecimal digit ("0"-"9", "A"-"F", "a"-"f"); -1 for any other character.
int HexDigitValue(char c);

// Decimal text of value: "-" for a negative value, no leading zeros.
std::string IntToStr(std::int32_t value);

// The letter in lower case when it is an ASCII capital, else `c` as it is.
char AsciiLower(char c);

// Whether two texts are the same when ASCII letters are compared without
// their case; every other byte compares as it is.
bool SameText(std::string_view a, std::string_view b);
