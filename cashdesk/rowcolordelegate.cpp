/*
 * Fills a row's cells with the colour its function gives and lets the standard delegate draw the
 * content over it.
 */
#include "rowcolordelegate.h"

#include <QPainter>

void RowColorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QColor color = m_colorOf(index.row(), selected);
    if (!color.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->fillRect(option.rect, color);
    QStyleOptionViewItem o(option);
    // Without this the standard painting would lay the selection's background over the colour.
    o.state &= ~QStyle::State_Selected;
    if (selected)
        o.palette.setColor(QPalette::Text, Qt::white);
    QStyledItemDelegate::paint(painter, o, index);
}
