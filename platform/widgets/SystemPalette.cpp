/*
 * Converts between the program's 0x00BBGGRR colour values and QColor, and builds system colour
 * tables from a Qt palette. SchemeFromPalette does the core work: a fixed table maps each system
 * colour index to a palette group and role. SyncSystemColors copies its result into the global
 * SystemColors table, and StandardLightColors caches it for the Fusion palette. ColorToQColor goes
 * through ColorToRGB first, so a system colour follows whichever table or scheme is current at the
 * time of the call.
 */
#include "platform/widgets/SystemPalette.h"

#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

TColor QColorToRGB(const QColor& color)
{
    // Red goes in the low byte and blue in the third, so QColor(255, 128, 0) gives 0x0080FF.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

namespace {

QColor rgbToQColor(TColor rgb)
{
    // Anything above 24 bits is dropped before unpacking, and red is then read from the low byte.
    rgb &= 0xFFFFFF;
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

} // namespace

QColor ColorToQColor(TColor color)
{
    return rgbToQColor(ColorToRGB(color));
}

QColor ColorToQColor(TColor color, const TColorScheme& scheme)
{
    return rgbToQColor(ColorToRGB(color, scheme));
}

const QPalette& StandardLightPalette()
{
    // Built once, on the first call, as a function-local static and shared afterwards. The Fusion
    // style object only supplies its palette; the unique_ptr destroys it when the lambda ends. If
    // the style cannot be created, a palette built from fixed greys, black and white is used
    // instead.
    static const QPalette palette = [] {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        return fusion
            ? fusion->standardPalette()
            : QPalette(Qt::black, QColor(239, 239, 239), Qt::white, Qt::darkGray, Qt::gray, Qt::black, Qt::white);
    }();
    return palette;
}

const TColorScheme& StandardLightColors()
{
    // Computed once from the standard light palette, so later changes to the desktop palette never
    // reach it.
    static const TColorScheme scheme = SchemeFromPalette(StandardLightPalette());
    return scheme;
}

void SyncSystemColors(const QPalette& p)
{
    const TColorScheme scheme = SchemeFromPalette(p);
    // Every index below SYSTEM_COLOR_COUNT is written, including any index that
    // SchemeFromPalette's table leaves at zero.
    for (int index = 0; index < SYSTEM_COLOR_COUNT; ++index)
        SystemColors::Set(index, scheme[static_cast<std::size_t>(index)]);
}

TColorScheme SchemeFromPalette(const QPalette& p)
{
    struct Entry {
        int index;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    // Several indexes share one source; for example, active Highlight feeds the active caption,
    // its gradient, the selection and the menu highlight. The Inactive and Disabled groups supply
    // the colours for inactive captions and borders and for greyed text.
    static const Entry entries[] = {
        {COLOR_SCROLLBAR, QPalette::Active, QPalette::Button},
        {COLOR_BACKGROUND, QPalette::Active, QPalette::Dark},
        {COLOR_ACTIVECAPTION, QPalette::Active, QPalette::Highlight},
        {COLOR_INACTIVECAPTION, QPalette::Inactive, QPalette::Mid},
        {COLOR_MENU, QPalette::Active, QPalette::Window},
        {COLOR_WINDOW, QPalette::Active, QPalette::Base},
        {COLOR_WINDOWFRAME, QPalette::Active, QPalette::Shadow},
        {COLOR_MENUTEXT, QPalette::Active, QPalette::WindowText},
        {COLOR_WINDOWTEXT, QPalette::Active, QPalette::Text},
        {COLOR_CAPTIONTEXT, QPalette::Active, QPalette::HighlightedText},
        {COLOR_ACTIVEBORDER, QPalette::Active, QPalette::Mid},
        {COLOR_INACTIVEBORDER, QPalette::Inactive, QPalette::Mid},
        {COLOR_APPWORKSPACE, QPalette::Active, QPalette::Dark},
        {COLOR_HIGHLIGHT, QPalette::Active, QPalette::Highlight},
        {COLOR_HIGHLIGHTTEXT, QPalette::Active, QPalette::HighlightedText},
        {COLOR_BTNFACE, QPalette::Active, QPalette::Window},
        {COLOR_BTNSHADOW, QPalette::Active, QPalette::Dark},
        {COLOR_GRAYTEXT, QPalette::Disabled, QPalette::Text},
        {COLOR_BTNTEXT, QPalette::Active, QPalette::ButtonText},
        {COLOR_INACTIVECAPTIONTEXT, QPalette::Inactive, QPalette::WindowText},
        {COLOR_BTNHIGHLIGHT, QPalette::Active, QPalette::Light},
        {COLOR_3DDKSHADOW, QPalette::Active, QPalette::Shadow},
        {COLOR_3DLIGHT, QPalette::Active, QPalette::Midlight},
        {COLOR_INFOTEXT, QPalette::Active, QPalette::ToolTipText},
        {COLOR_INFOBK, QPalette::Active, QPalette::ToolTipBase},
        {COLOR_HOTLIGHT, QPalette::Active, QPalette::Link},
        {COLOR_GRADIENTACTIVECAPTION, QPalette::Active, QPalette::Highlight},
        {COLOR_GRADIENTINACTIVECAPTION, QPalette::Inactive, QPalette::Midlight},
        {COLOR_MENUHILIGHT, QPalette::Active, QPalette::Highlight},
        {COLOR_MENUBAR, QPalette::Active, QPalette::Window},
    };
    // Value-initialised, so any index without an entry below holds 0.
    TColorScheme scheme {};
    for (const Entry& e : entries)
        scheme[static_cast<std::size_t>(e.index)] = QColorToRGB(p.color(e.group, e.role));
    return scheme;
}
