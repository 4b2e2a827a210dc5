#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

// Paints whole rows of a grid in the colour a screen gives each row (an invalid colour: the grid's
// own), the selected row with white text on that colour.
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
