/*
 * Converts text to 32-bit integers: TryStrToInt skips the leading spaces, picks hexadecimal by its
 * prefix or else decimal, and StrToInt and StrToIntDef only wrap it with a throw or a fallback;
 * the rest are byte-wise ASCII helpers.
 */
#include "platform/core/SysUtils.h"

#include "platform/core/Exceptions.h"

#include <algorithm>

namespace {

// Digits after a hexadecimal prefix: one or more, at most 8 significant.
bool parseHex(std::string_view digits, std::int32_t& value)
{
    if (digits.empty())
        return false;
    std::uint32_t pattern = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return false;
        // Leading zeros are not counted, so "$000000001F" still fits within the eight-digit limit.
        if (significant == 0 && d == 0)
            continue;
        // A ninth significant digit would shift bits out of the 32-bit pattern.
        if (++significant > 8)
            return false;
        pattern = (pattern << 4) | static_cast<std::uint32_t>(d);
    }
    // "$FFFFFFFF" builds 0xFFFFFFFF, which comes out as -1.
    value = static_cast<std::int32_t>(pattern); // the pattern read as signed (two's complement)
    return true;
}

bool parseDecimal(std::string_view text, std::int32_t& value)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    // The negative limit is one larger, so "-2147483648" is taken; checking after each digit keeps
    // the magnitude far inside 64 bits.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return false;
    }
    // Negating in 64 bits before narrowing lets -2147483648 through without overflow.
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

} // namespace

bool TryStrToInt(std::string_view text, std::int32_t& value)
{
    // Empty or all-space text fails here, so front() below always has a byte.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    text.remove_prefix(first);

    // A sign before the prefix, as in "-$1F", goes to parseDecimal and fails there.
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X')
        return parseHex(text.substr(1), value);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parseHex(text.substr(2), value);
    return parseDecimal(text, value);
}

std::int32_t StrToInt(const std::string& text)
{
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError::InvalidInteger(text);
    return value;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback)
{
    std::int32_t value = 0;
    return TryStrToInt(text, value) ? value : fallback;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string IntToStr(std::int32_t value)
{
    return std::to_string(value);
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameText(std::string_view a, std::string_view b)
{
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}
