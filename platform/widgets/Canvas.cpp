/*
 * Draws owner-drawn items through a painter that PaintItem lends for one item at a time. PaintItem
 * saves the painter, clips it to the row, and sets the font, brush and font colour from the
 * selection state. It then calls the item's drawing, which reaches the painter only through
 * FillRect, TextOut, DrawIcon and DrawFocusRect. Each of these does nothing while no painter is
 * set. PaintItem draws the focus rectangle after the item, then clears and restores the painter.
 */
#include "platform/widgets/Canvas.h"

#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/SystemPalette.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>

void TCanvas::FillRect(const QRect& rect)
{
    if (m_painter)
        m_painter->fillRect(rect, ColorToQColor(m_brush.Color));
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    if (!m_painter)
        return;
    const QFontMetrics metrics(m_qfont);
    // The background box spans only the text's advance and one font height, filled with the brush,
    // not the whole row.
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    m_painter->fillRect(box, ColorToQColor(m_brush.Color));
    m_painter->setFont(m_qfont);
    m_painter->setPen(ColorToQColor(m_font.Color));
    // drawText takes a baseline, so adding the ascent puts the text's top at y.
    m_painter->drawText(x, y + metrics.ascent(), text);
}

void TCanvas::DrawIcon(int x, int y, const QIcon& icon)
{
    if (m_painter && !icon.isNull())
        icon.paint(m_painter, QRect(x, y, 16, 16));
}

void TCanvas::DrawFocusRect(const QRect& rect)
{
    if (!m_painter)
        return;
    m_painter->save();
    QPen pen(ColorToQColor(m_font.Color));
    pen.setStyle(Qt::DotLine);
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    // Shrunk by one pixel on the right and bottom because drawRect with a one-pixel pen reaches
    // one pixel past the rectangle, so the outline stays inside the row.
    m_painter->drawRect(rect.adjusted(0, 0, -1, -1));
    m_painter->restore();
}

void TCanvas::PaintItem(QPainter* painter, const QFont& font, TColor background, const QRect& rect, int index,
    TOwnerDrawState state, const DrawItemFn& draw)
{
    painter->save();
    painter->setClipRect(rect);
    m_painter = painter;
    m_qfont = font;
    const bool selected = state.Contains(TOwnerDrawFlag::odSelected);
    m_brush.Color = selected ? clHighlight : background;
    m_font.Color = selected ? clHighlightText : clWindowText;
    // A negative index is a position with no item: it only gets the brush fill, in the background
    // or highlight colour.
    if (index >= 0)
        Guarded([&] { draw(index, rect, state); });
    else
        FillRect(rect);
    if (state.Contains(TOwnerDrawFlag::odFocused))
        DrawFocusRect(rect);
    // Cleared before the restore so canvas calls made outside a drawing do nothing.
    m_painter = nullptr;
    painter->restore();
}
