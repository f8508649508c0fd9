#pragma once

#include <array>
#include <cstdint>

// A colour value: a signed 32-bit integer. 0 to 0x00FFFFFF is an RGB colour
// with red in the lowest byte (0x00BBGGRR); a value with the top bit set names
// a system colour by the index in its lowest byte. Values from 0x01000000 to
// 0x7FFFFFFF are reachable (the colour wheel steps past white) and are kept
// unchanged; how they look is the drawing code's choice.
using TColor = std::int32_t;

// System colour indexes, the platform's numbering.
enum SystemColorIndex : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_MENUBAR = 30,
    SYSTEM_COLOR_COUNT = 31
};

constexpr TColor SystemColor(int index)
{
    return static_cast<TColor>(0x80000000u | static_cast<unsigned>(index));
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor clScrollBar = SystemColor(COLOR_SCROLLBAR);
constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);

// A value for every system colour, 0x00BBGGRR by index.
using TColorScheme = std::array<TColor, SYSTEM_COLOR_COUNT>;

// The system colour table: today's value of every system colour as 0x00BBGGRR.
// It starts with a neutral light scheme; the GUI layer fills it from the
// desktop's palette at start-up and whenever the palette changes.
class SystemColors final {
public:
    // The current value of system colour `index`; 0 (black) for an index
    // outside the table, as the platform answers for an unknown index.
    static TColor Get(int index);
    static void Set(int index, TColor rgb);
    // Back to the built-in scheme (tests use it to start from known values).
    static void Reset();
};

// A colour value as an RGB value: system colours (top bit set) through the
// table by their lowest byte, every other value unchanged.
TColor ColorToRGB(TColor color);
// The same with the system colours of `scheme` instead of the table.
TColor ColorToRGB(TColor color, const TColorScheme& scheme);
