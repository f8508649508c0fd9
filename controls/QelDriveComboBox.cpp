/*
 * Draws each volume in the drive list with its theme icon and label, in rows never shorter than
 * the 16-pixel icon. A box made while its form is still being built defers the height rule to its
 * first Polish event; otherwise the constructor applies it at once. Each font change applies it
 * again, after the base class has handled the change.
 */
#include "controls/QelDriveComboBox.h"

#include "platform/widgets/DrawText.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/ShellIcons.h"
#include "platform/widgets/SystemPalette.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

TQelDriveComboBox::TQelDriveComboBox(QWidget* parent)
    : TDriveComboBox(parent)
    , m_heightPending(InFormBeingBuilt(parent))
{
    if (!m_heightPending)
        applyItemHeightRule();
}

bool TQelDriveComboBox::event(QEvent* event)
{
    // applyItemHeightRule clears the flag, so only the first Polish after a deferral applies it.
    if (event->type() == QEvent::Polish && m_heightPending)
        Guarded([&] { applyItemHeightRule(); });
    return TDriveComboBox::event(event);
}

void TQelDriveComboBox::DrawItem(int Index, const QRect& Rect, TOwnerDrawState)
{
    TCanvas& canvas = Canvas();
    canvas.FillRect(Rect);
    {
        const QIcon icon = ShellIcons::VolumeRoot(Volume(Index).Root);
        canvas.DrawIcon(Rect.left() + 2, ShellIcons::IconTop(Rect), icon);
    }
    QPainter* painter = canvas.Painter();
    if (!painter)
        return;
    // Labels are names, not captions: an "&" in one is shown as itself.
    painter->setFont(font());
    painter->setPen(ColorToQColor(canvas.Font().Color));
    // Text begins 22 pixels in: the icon drawn at 2 plus its 16 pixels, then a 4-pixel gap.
    QRect textRect = Rect.adjusted(22, 0, 0, 0);
    DrawText(*painter, itemText(Index), textRect, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
}

void TQelDriveComboBox::changeEvent(QEvent* event)
{
    TDriveComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Guarded([&] { applyItemHeightRule(); });
}

void TQelDriveComboBox::applyItemHeightRule()
{
    m_heightPending = false;
    // Rows must hold the 16-pixel icon whatever the font.
    SetItemHeight(std::max(FontTextHeight(font()), 16));
}

int FontTextHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}
