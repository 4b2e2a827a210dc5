#pragma once

// What the goods receipt, stocktaking and transfer screens share: the amounts as the screens show
// them, the report of a goods operation on the message line, the rows of reversals in their colours,
// and the day filter of a document list.

#include "goodsunit.h"
#include "money.h"
#include "screenhelpers.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

class DataSet;
class DbGrid;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QWidget;

// A number typed into an edit ("2,5", "1 200", "-2"); 0 when the text is not a number.
Money EditAmount(const QLineEdit* edit);

// Reports a goods operation on the message line: the information of a success (type 1; nothing when
// it has none), the refusal's key as an error (type 0), the database's text (type 3). True on success.
bool ShowGoodsOutcome(const GoodsResult& result);

// Paints the rows of a list whose <flagField> is 1 in red (maroon while selected), the others as the
// grid does: the reversals among the goods receipts.
class ReversalRowDelegate : public QStyledItemDelegate {
public:
    ReversalRowDelegate(DbGrid* grid, const QString& flagField);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    DbGrid* m_grid;
    QString m_field;
};

// The day filter of a document list: a check box (checked at start) and the first and last day (both
// today at start). Any change calls <changed>; setDay moves both days to one day without calling it.
class DayFilter : public QObject {
    Q_OBJECT
public:
    DayFilter(QCheckBox* on, QDateEdit* from, QDateEdit* to, std::function<void()> changed, QObject* parent);

    bool isOn() const;
    QDate from() const;
    QDate to() const;
    // Sets both days to the day; false when they were on it already.
    bool setDay(const QDate& day);

private:
    QCheckBox* m_on;
    QDateEdit* m_from;
    QDateEdit* m_to;
};
