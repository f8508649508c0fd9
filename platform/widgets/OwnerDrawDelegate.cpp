/*
 * Adapts a list view's row painting to a control's canvas: each row goes to TCanvas::PaintItem
 * with the control's font, the current background and a draw callback, and the view's selection
 * and focus become owner-draw flags.
 */
#include "platform/widgets/OwnerDrawDelegate.h"

#include <QAbstractItemView>

TOwnerDrawDelegate::TOwnerDrawDelegate(QWidget* control, TCanvas& canvas, std::function<TColor()> background,
    std::function<int()> itemHeight, TCanvas::DrawItemFn draw)
    : QStyledItemDelegate(control)
    , m_control(control)
    , m_canvas(canvas)
    , m_background(std::move(background))
    , m_itemHeight(std::move(itemHeight))
    , m_draw(std::move(draw))
{
}

void TOwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    TOwnerDrawState state;
    if (option.state & QStyle::State_Selected)
        state.Include(TOwnerDrawFlag::odSelected);
    if (option.state & QStyle::State_HasFocus)
        state.Include(TOwnerDrawFlag::odFocused);
    m_canvas.PaintItem(painter, m_control->font(), m_background(), option.rect, index.row(), state, m_draw);
}

QSize TOwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height callback is read at each size query, so a new item height shows after the view
    // lays out its items again.
    return QSize(option.rect.width(), m_itemHeight());
}
