#pragma once

#include "controls/QelConst.h"
#include "platform/widgets/Label.h"

#include <cstdint>

// The caption label: draws its caption twice, a copy in the shadow colour at
// an offset and the caption in the font colour over it, so the text looks
// raised, engraved or dropped. StyleKind picks a preset; the three shadow
// settings tune it by hand and turn StyleKind to skCustom.
class TQelLabel final : public TLabel {
    Q_OBJECT

public:
    explicit TQelLabel(QWidget* parent = nullptr);

    TColor ShadowColor() const { return m_shadowColor; }
    void SetShadowColor(TColor value);

    TShadowPosition ShadowPos() const { return m_shadowPos; }
    void SetShadowPos(TShadowPosition value);

    std::uint8_t ShadowSize() const { return m_shadowSize; }
    void SetShadowSize(std::uint8_t value);

    TStyleKind StyleKind() const { return m_styleKind; }
    // Always applies the preset and repaints, also when it is current already.
    void SetStyleKind(TStyleKind value);

    // Writing True also makes room for the shadow: width and height grow by
    // ShadowSize, every time True is written.
    void SetAutoSize(bool value) override;

protected:
    void DoDrawText(QPainter& canvas, QRect& rect, unsigned flags) override;

private:
    template <class T> void changeShadow(T& setting, T value);

    TColor m_shadowColor = clBtnHighlight;
    TShadowPosition m_shadowPos = TShadowPosition::spRightBottom;
    std::uint8_t m_shadowSize = 1;
    TStyleKind m_styleKind = TStyleKind::skLowered;
};
