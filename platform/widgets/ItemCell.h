#pragma once

// Item-view cells whose text a delegate draws its own way: the style draws
// the rest (background, selection, focus frame) and says where its text
// would go.

#include <QApplication>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <utility>

// Draws `item` as the style does but without its text, and returns that text
// (taken out of `item`) with the style that drew it.
struct ItemCellText {
    QString text;
    QStyle* style = nullptr;
};
inline ItemCellText DrawItemCellWithoutText(QPainter* painter, QStyleOptionViewItem& item)
{
    ItemCellText cell {std::exchange(item.text, QString()), item.widget ? item.widget->style() : QApplication::style()};
    cell.style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    return cell;
}

// Where the style puts a cell's text: its text rectangle less the focus frame's margin.
inline QRect ItemCellTextArea(const QStyle& style, const QStyleOptionViewItem& item)
{
    const int margin = style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
    return style.subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget).adjusted(margin, 0, -margin, 0);
}
