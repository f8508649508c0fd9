#pragma once

#include "platform/widgets/Canvas.h"

#include <QStyledItemDelegate>

// Paints the rows of an owner-drawn list (a list box or a combo box's
// drop-down) through the control's canvas, at the control's item height.
class TOwnerDrawDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    TOwnerDrawDelegate(QWidget* control, TCanvas& canvas, std::function<TColor()> background,
        std::function<int()> itemHeight, TCanvas::DrawItemFn draw);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QWidget* m_control;
    TCanvas& m_canvas;
    std::function<TColor()> m_background;
    std::function<int()> m_itemHeight;
    TCanvas::DrawItemFn m_draw;
};
