#pragma once

#include "platform/widgets/DriveComboBox.h"

class QFont;

// The drive selector that shows each volume with the theme's drive icon, in
// rows never lower than the icon.
class TQelDriveComboBox final : public TDriveComboBox {
    Q_OBJECT
public:
    explicit TQelDriveComboBox(QWidget* parent = nullptr);

protected:
    void DrawItem(int Index, const QRect& Rect, TOwnerDrawState State) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyItemHeightRule();

    bool m_heightPending = false; // made in a form still being built
};

// The character-cell height of a font on the screen, in pixels.
int FontTextHeight(const QFont& font);
