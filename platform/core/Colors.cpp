#include "platform/core/Colors.h"

namespace {

constexpr TColor rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

// A plain light scheme, close to what desktop themes use today.
constexpr TColorScheme kDefaultScheme = {
    rgb(200, 200, 200), // scroll bar
    rgb(0, 0, 0), // desktop
    rgb(153, 180, 209), // active caption
    rgb(191, 205, 219), // inactive caption
    rgb(240, 240, 240), // menu
    rgb(255, 255, 255), // window
    rgb(100, 100, 100), // window frame
    rgb(0, 0, 0), // menu text
    rgb(0, 0, 0), // window text
    rgb(0, 0, 0), // caption text
    rgb(180, 180, 180), // active border
    rgb(244, 247, 252), // inactive border
    rgb(171, 171, 171), // application workspace
    rgb(0, 120, 215), // highlight
    rgb(255, 255, 255), // highlight text
    rgb(240, 240, 240), // button face
    rgb(160, 160, 160), // button shadow
    rgb(109, 109, 109), // grey text
    rgb(0, 0, 0), // button text
    rgb(0, 0, 0), // inactive caption text
    rgb(255, 255, 255), // button highlight
    rgb(105, 105, 105), // 3D dark shadow
    rgb(227, 227, 227), // 3D light
    rgb(0, 0, 0), // tooltip text
    rgb(255, 255, 225), // tooltip background
    rgb(0, 0, 0), // (unused index)
    rgb(0, 102, 204), // hot-tracked item
    rgb(185, 209, 234), // gradient active caption
    rgb(215, 228, 242), // gradient inactive caption
    rgb(0, 120, 215), // menu highlight
    rgb(240, 240, 240), // menu bar
};

TColorScheme g_scheme = kDefaultScheme;

} // namespace

TColor SystemColors::Get(int index)
{
    if (index < 0 || index >= SYSTEM_COLOR_COUNT)
        return 0;
    return g_scheme[static_cast<std::size_t>(index)];
}

void SystemColors::Set(int index, TColor value)
{
    if (index >= 0 && index < SYSTEM_COLOR_COUNT)
        g_scheme[static_cast<std::size_t>(index)] = value & 0xFFFFFF;
}

void SystemColors::Reset()
{
    g_scheme = kDefaultScheme;
}

TColor ColorToRGB(TColor color)
{
    return ColorToRGB(color, g_scheme);
}

TColor ColorToRGB(TColor color, const TColorScheme& scheme)
{
    if (color >= 0)
        return color;
    // An index outside the table is black, as the platform answers for an unknown index.
    const int index = color & 0xFF;
    return index < SYSTEM_COLOR_COUNT ? scheme[static_cast<std::size_t>(index)] : 0;
}
