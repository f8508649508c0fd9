#include "results/RaceTime.h"

#include "platform/core/SysUtils.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 4> kNonFinishMarkers = {"DNF", "DNC", "DNS", "-1"};
constexpr std::size_t kRaceTimeWidth = 10;

} // namespace

std::string IntToPaddedStr(std::int32_t Value, int Width)
{
    std::string text = IntToStr(Value);
    if (Width > 0 && text.size() < static_cast<std::size_t>(Width))
        text.insert(0, static_cast<std::size_t>(Width) - text.size(), '0');
    return text;
}

std::string FormatRaceTime(const std::string& Field)
{
    std::string text;
    bool isMarker = false;
    for (std::string_view marker : kNonFinishMarkers)
        isMarker = isMarker || Field == marker;

    if (isMarker) {
        text = Field;
    } else {
        // Every division truncates toward zero and every remainder keeps the
        // sign of the dividend, so a negative time keeps its sign in each part.
        const std::int32_t t = StrToInt(Field);
        const std::int32_t milliseconds = t % 1000;
        const std::int32_t totalSeconds = t / 1000;
        const std::int32_t totalMinutes = totalSeconds / 60;
        const std::int32_t seconds = totalSeconds % 60;
        const std::int32_t hours = totalMinutes / 60;
        const std::int32_t minutes = totalMinutes % 60;

        if (hours != 0)
            text = IntToPaddedStr(hours, 2) + ":";
        // Milliseconds get three digits like the other parts get two: 11,005 ms
        // must not read as eleven and a half seconds.
        text += IntToPaddedStr(minutes, 2) + ":" + IntToPaddedStr(seconds, 2) + "." + IntToPaddedStr(milliseconds, 3);
    }

    if (text.size() < kRaceTimeWidth)
        text.insert(0, kRaceTimeWidth - text.size(), ' ');
    return text;
}
