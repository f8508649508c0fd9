/*
 * Turns results-file time fields (integer milliseconds or non-finish markers) into the fixed-width
 * texts of the results view, and computes gaps to a reference time. FormatRaceTime and
 * RaceTimeMilliseconds both test IsNonFinishMarker before parsing, so a marker never reaches
 * StrToInt. GapColumns holds the only state: the first numeric time it sees becomes the reference
 * for every later call to Next.
 */
#include "results/RaceTime.h"

#include "platform/core/SysUtils.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 4> kNonFinishMarkers = {"DNF", "DNC", "DNS", "-1"};
constexpr std::size_t kRaceTimeWidth = 10;
constexpr std::size_t kGapWidth = 9;

} // namespace

bool IsNonFinishMarker(std::string_view field)
{
    for (std::string_view marker : kNonFinishMarkers) {
        if (field == marker)
            return true;
    }
    return false;
}

std::string IntToPaddedStr(std::int32_t Value, int Width)
{
    std::string text = IntToStr(Value);
    // Zeros go before the whole text, sign included; a width of 0 or less leaves the text
    // unchanged.
    if (Width > 0 && text.size() < static_cast<std::size_t>(Width))
        text.insert(0, static_cast<std::size_t>(Width) - text.size(), '0');
    return text;
}

std::string RaceTimeText(std::int32_t t)
{
    // Every division truncates toward zero and every remainder keeps the
    // sign of the dividend, so a negative time keeps its sign in each part.
    const std::int32_t totalSeconds = t / 1000;
    // Worked example: 3723456 ms gives 3723 s, then 62 min with 3 s left over, then 1 h and 2 min,
    // written "01:02:03.456".
    const std::int32_t totalMinutes = totalSeconds / 60;
    const std::int32_t seconds = totalSeconds % 60;
    const std::int32_t hours = totalMinutes / 60;
    const std::int32_t minutes = totalMinutes % 60;

    std::string text;
    // Hours appear only when non-zero, so a time under an hour takes the mm:ss.mmm form.
    if (hours != 0)
        text = IntToPaddedStr(hours, 2) + ":";
    // Milliseconds get three digits like the other parts get two: 11,005 ms
    // must not read as eleven and a half seconds.
    return text + IntToPaddedStr(minutes, 2) + ":" + IntToPaddedStr(seconds, 2) + "." + IntToPaddedStr(t % 1000, 3);
}

std::string FormatRaceTime(const std::string& Field)
{
    std::string text = IsNonFinishMarker(Field) ? Field : RaceTimeText(StrToInt(Field));
    // Pads to kRaceTimeWidth: "01:23.005" (9 characters) gains one space and "DNF" gains seven; a
    // longer text is left as it is.
    if (text.size() < kRaceTimeWidth)
        text.insert(0, kRaceTimeWidth - text.size(), ' ');
    return text;
}

std::optional<std::int32_t> RaceTimeMilliseconds(const std::string& Field)
{
    if (IsNonFinishMarker(Field))
        return std::nullopt;
    return StrToInt(Field);
}

std::string FormatGap(std::int32_t time, std::int32_t reference)
{
    // The values are widened before subtracting: INT32_MAX minus INT32_MIN overflows 32 bits but
    // fits in 64, and negating any such 64-bit difference cannot overflow.
    const std::int64_t difference = static_cast<std::int64_t>(time) - reference;
    const std::uint64_t distance
        = difference < 0 ? static_cast<std::uint64_t>(-difference) : static_cast<std::uint64_t>(difference);
    const std::uint64_t milliseconds = distance % 1000;
    const std::uint64_t totalSeconds = distance / 1000;
    const std::uint64_t seconds = totalSeconds % 60;
    const std::uint64_t totalMinutes = totalSeconds / 60;
    const std::uint64_t minutes = totalMinutes % 60;
    const std::uint64_t hours = totalMinutes / 60;

    auto padded = [](std::uint64_t value, std::size_t width) {
        std::string digits = std::to_string(value);
        return digits.size() < width ? std::string(width - digits.size(), '0') + digits : digits;
    };
    std::string text = difference < 0 ? "-" : "+";
    // Only the leading unit is unpadded: 3,700,000 ms gives 1 h, 1 min and 40 s, written
    // "+1:01:40.000", and 545 ms gives "+0.545".
    if (hours > 0)
        text += std::to_string(hours) + ":" + padded(minutes, 2) + ":" + padded(seconds, 2);
    else if (minutes > 0)
        text += std::to_string(minutes) + ":" + padded(seconds, 2);
    else
        text += std::to_string(seconds);
    return text + "." + padded(milliseconds, 3);
}

std::string GapColumn(const std::optional<std::string>& gap)
{
    const std::string shown = gap.value_or("");
    // The gap is right-aligned to kGapWidth after three fixed spaces: "+0.545" is preceded by six
    // spaces, and a missing gap gives twelve spaces.
    return std::string(3 + (shown.size() < kGapWidth ? kGapWidth - shown.size() : 0), ' ') + shown;
}

std::string GapColumns::Next(const std::string& timeField)
{
    const std::optional<std::int32_t> time = RaceTimeMilliseconds(timeField);
    std::optional<std::string> gap;
    // A marker gets no gap and leaves the reference unchanged; the first numeric time becomes the
    // reference and shows no gap itself.
    if (time && m_reference)
        gap = FormatGap(*time, *m_reference);
    else if (time)
        m_reference = time;
    return GapColumn(gap);
}
