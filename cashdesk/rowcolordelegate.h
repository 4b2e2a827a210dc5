#pragma once

// The painter of the cash desk's lists whose rows carry a colour (the cash items, the openings and
// closings): each row in the colour that a function gives for it, or the grid's own when the colour is
// invalid; the cells' texts as usual, white on a selected coloured row.

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

class RowColorDelegate : public QStyledItemDelegate {
public:
    using ColorOf = std::function<QColor(int row, bool selected)>;
    RowColorDelegate(ColorOf colorOf, QObject* parent)
        : QStyledItemDelegate(parent), m_colorOf(std::move(colorOf)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    ColorOf m_colorOf;
};
