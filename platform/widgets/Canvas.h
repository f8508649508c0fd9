#pragma once

#include "platform/widgets/Font.h"
#include "platform/widgets/OwnerDrawState.h"

#include <QRect>
#include <functional>

class QIcon;
class QPainter;

// The drawing surface an owner-drawn item is drawn on. The platform prepares
// it before each item (font, brush, font colour) and draws the focus
// rectangle after it, so an item's drawing needs no knowledge of its state.
class TCanvas final {
public:
    struct TBrush {
        TColor Color = clWindow;
    };

    TBrush& Brush() { return m_brush; }
    TFont& Font() { return m_font; }
    // The painter of the item being drawn; null outside a drawing.
    QPainter* Painter() const { return m_painter; }

    void FillRect(const QRect& rect);
    // Text top-aligned at (x, y) in the font and font colour, on the brush.
    void TextOut(int x, int y, const QString& text);
    // A 16 x 16 icon with its transparent parts showing what is below.
    void DrawIcon(int x, int y, const QIcon& icon);
    // The dotted rectangle that marks the focused item.
    void DrawFocusRect(const QRect& rect);

    using DrawItemFn = std::function<void(int index, const QRect& rect, TOwnerDrawState state)>;
    // One owner-drawn row: prepares the surface (the control's font; brush of
    // `background` or clHighlight when selected; font colour clHighlightText
    // when selected), calls `draw` for an item or only fills a position
    // without one (index < 0), then draws the focus rectangle when focused.
    void PaintItem(QPainter* painter, const QFont& font, TColor background, const QRect& rect, int index,
        TOwnerDrawState state, const DrawItemFn& draw);

private:
    QPainter* m_painter = nullptr;
    QFont m_qfont;
    TBrush m_brush;
    TFont m_font;
};
