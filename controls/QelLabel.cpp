/*
 * Draws the caption label's shadowed text and keeps its shadow settings. The three shadow setters
 * share changeShadow, which ignores an unchanged value and otherwise marks the style skCustom and
 * repaints. SetStyleKind writes a preset straight into the fields, so the kind stays as given.
 * DoDrawText turns position and size into two moves of the rectangle through shadowMoves, drawing
 * the shadow after the first move and the text after the second.
 */
#include "controls/QelLabel.h"

#include "platform/core/Unicode.h"
#include "platform/widgets/DrawText.h"
#include "platform/widgets/SystemPalette.h"

#include <QPainter>

namespace {

// The two moves of the rectangle: to the shadow, then from there to the text.
struct ShadowMoves {
    QPoint toShadow;
    QPoint toText;
};

ShadowMoves shadowMoves(TShadowPosition pos, int s)
{
    switch (pos) {
    case TShadowPosition::spLeftTop:
        // With size 2, spLeftTop draws the shadow in place and the text 2 right and 2 down;
        // spRightBottom draws the shadow at (2,2), then moves back so the text stays in place.
        return {{0, 0}, {s, s}};
    case TShadowPosition::spLeftBottom:
        return {{0, s}, {s, -s}};
    case TShadowPosition::spRightBottom:
        return {{s, s}, {-s, -s}};
    case TShadowPosition::spRightTop:
        return {{s, 0}, {-s, s}};
    }
    // A value outside the enum gets no moves, so shadow and text coincide.
    return {};
}

} // namespace

TQelLabel::TQelLabel(QWidget* parent)
    : TLabel(parent)
{
}

template <class T> void TQelLabel::changeShadow(T& setting, T value)
{
    if (setting == value)
        return;
    setting = value;
    m_styleKind = TStyleKind::skCustom;
    update();
}

void TQelLabel::SetShadowColor(TColor value)
{
    changeShadow(m_shadowColor, value);
}

void TQelLabel::SetShadowPos(TShadowPosition value)
{
    changeShadow(m_shadowPos, value);
}

void TQelLabel::SetShadowSize(std::uint8_t value)
{
    changeShadow(m_shadowSize, value);
}

void TQelLabel::SetStyleKind(TStyleKind value)
{
    m_styleKind = value;
    switch (value) {
    case TStyleKind::skRaised:
        m_shadowPos = TShadowPosition::spLeftTop;
        m_shadowColor = clBtnHighlight;
        m_shadowSize = 1;
        break;
    case TStyleKind::skLowered:
        m_shadowPos = TShadowPosition::spRightBottom;
        m_shadowColor = clBtnHighlight;
        m_shadowSize = 1;
        break;
    case TStyleKind::skShadow:
        m_shadowPos = TShadowPosition::spRightBottom;
        m_shadowColor = clBtnShadow;
        m_shadowSize = 2;
        break;
    // Only the size changes, so position and colour stay as they were; with zero moves the text
    // covers its shadow.
    case TStyleKind::skNone:
        m_shadowSize = 0;
        break;
    case TStyleKind::skCustom:
        break;
    }
    update();
}

void TQelLabel::SetAutoSize(bool value)
{
    TLabel::SetAutoSize(value);
    if (value)
        resize(width() + m_shadowSize, height() + m_shadowSize);
}

void TQelLabel::DoDrawText(QPainter& canvas, QRect& rect, unsigned flags)
{
    // The caption names files: their controls are shown, not obeyed.
    const QString text = ShownText(PrepareDrawText(flags));
    canvas.setFont(font());
    // A disabled label shows the platform's disabled look whatever its shadow,
    // a hand-set (skCustom) one included, so its caption never disappears.
    if (!isEnabled()) {
        DrawDisabledText(canvas, text, rect, flags);
        return;
    }
    const ShadowMoves moves = shadowMoves(m_shadowPos, m_shadowSize);
    rect.translate(moves.toShadow);
    canvas.setPen(ColorToQColor(m_shadowColor));
    DrawText(canvas, text, rect, flags);
    // rect is the caller's and stays moved afterwards: by (s,s) for spLeftTop, (s,0) for
    // spLeftBottom, (0,s) for spRightTop, and not at all for spRightBottom.
    rect.translate(moves.toText);
    canvas.setPen(ColorToQColor(FontColor()));
    DrawText(canvas, text, rect, flags);
}
