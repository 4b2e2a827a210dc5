/*
 * Gives the goods screens their shared handling of typed amounts, operation results, reversal rows
 * and day ranges. The row delegate reads its flag from the grid's data set at each paint, so it
 * holds no copy that could go stale. The day filter keeps no dates of its own either: the check
 * box and the two date edits are its state, and a change in them runs the caller's callback.
 */
#include "goodsui.h"

#include "clock.h"
#include "dataset.h"
#include "dbgrid.h"
#include "main.h"
#include "report.h"
#include "screenhelpers.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>

Money EditAmount(const QLineEdit* edit) {
    // Empty or unreadable text gives the same default amount, so a caller cannot tell it from a
    // typed one of that value.
    Money m;
    return Money::parse(edit->text().trimmed(), &m) ? m : Money();
}

bool ShowGoodsOutcome(const GoodsResult& result) {
    if (result.ok) {
        if (!result.messageKey.isEmpty())
            F_Main->AddMessage(result.messageKey, 1, true);
        return true;
    }
    // A message key takes precedence; the database's text is shown only without one.
    if (!result.messageKey.isEmpty())
        F_Main->AddMessage(result.messageKey, 0, true);
    else
        ShowDbErrorText(result.error);
    return false;
}

// ---- Rows of reversals ----------------------------------------------------------------------------------

ReversalRowDelegate::ReversalRowDelegate(DbGrid* grid, const QString& flagField)
    : QStyledItemDelegate(grid), m_grid(grid), m_field(flagField) {}

void ReversalRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    DataSet* list = m_grid->dataSet();
    if (!list || list->valueAt(index.row(), m_field).toInt() != 1) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The colours of the list as BGR values: 255 (red), 128 (maroon) on the selected row.
    const bool selected = m_grid->currentIndex().row() == index.row();
    painter->fillRect(option.rect, selected ? QColor(128, 0, 0) : QColor(255, 0, 0));
    QStyleOptionViewItem o(option);
    // With the selected state left on, the style would paint its own highlight over the maroon and
    // ignore the white Text colour.
    o.state &= ~QStyle::State_Selected;
    o.palette.setColor(QPalette::Text, Qt::white);
    QStyledItemDelegate::paint(painter, o, index);
}

// ---- The day filter ---------------------------------------------------------------------------------------

DayFilter::DayFilter(QCheckBox* on, QDateEdit* from, QDateEdit* to, std::function<void()> changed,
                     QObject* parent)
    : QObject(parent), m_on(on), m_from(from), m_to(to) {
    // The starting values are set before the signals are connected, so construction does not run
    // the callback.
    m_on->setChecked(true);
    m_from->setDate(Clock::today());
    m_to->setDate(Clock::today());
    connect(m_on, &QCheckBox::toggled, this, [changed] { changed(); });
    connect(m_from, &QDateEdit::dateChanged, this, [changed] { changed(); });
    connect(m_to, &QDateEdit::dateChanged, this, [changed] { changed(); });
}

bool DayFilter::isOn() const {
    return m_on->isChecked();
}

QDate DayFilter::from() const {
    return m_from->date();
}

QDate DayFilter::to() const {
    return m_to->date();
}

bool DayFilter::setDay(const QDate& day) {
    if (!day.isValid() || (m_from->date() == day && m_to->date() == day))
        return false;
    // Blocked signals keep the callback from running, once per edit, on a half-changed range; the
    // caller acts on the true result instead.
    const QSignalBlocker a(m_from), b(m_to);
    m_from->setDate(day);
    m_to->setDate(day);
    return true;
}
