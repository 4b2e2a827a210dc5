/*
 * Formats dates, times and money the Hungarian way, whatever the machine is set to. Numbers and
 * the date picker draw on the one locale object that HuLocale() hands out, while the date and time
 * patterns are written out. Amounts go through HuNumber, which works in whole numbers, so no
 * floating-point error can enter.
 */
#include "hulocale.h"

#include <QCalendarWidget>
#include <QDateEdit>

const QLocale& HuLocale() {
    static const QLocale locale(QLocale::Hungarian, QLocale::Hungary);
    return locale;
}

void UseHungarianLocale() {
    if (QLocale() != HuLocale())
        QLocale::setDefault(HuLocale());
}

QString HuShortDate(const QDate& date) {
    if (!date.isValid())
        return QString();
    // Written out rather than taken from the locale data, so the order and the two-digit parts that
    // date texts rely on cannot change with a Qt release.
    return date.toString(QStringLiteral("yyyy. MM. dd."));
}

QString HuTime(const QTime& time) {
    if (!time.isValid())
        return QString();
    return time.toString(QStringLiteral("H:mm:ss"));
}

QString HuNumber(Money value, int decimals) {
    decimals = qBound(0, decimals, 4);
    int64_t scale = 1;
    for (int i = decimals; i < 4; ++i)
        scale *= 10;
    // 1234.5 with two decimals is 12345000 units; scale 100 makes it 123450, which the unit of 100
    // below splits into 1234 and 50.
    const int64_t units = value.rounded(decimals).units() / scale; // in steps of the last decimal
    int64_t unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    // Adding one before negating keeps the lowest int64_t value from overflowing.
    const uint64_t magnitude = units < 0 ? uint64_t(-(units + 1)) + 1 : uint64_t(units);
    QString text = HuLocale().toString(qulonglong(magnitude / uint64_t(unit)));
    if (decimals > 0)
        text += HuLocale().decimalPoint() +
                QString::number(magnitude % uint64_t(unit)).rightJustified(decimals, QLatin1Char('0'));
    if (units < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString HuAmount(Money amount) {
    return HuNumber(amount, 2) + QLatin1Char(' ');
}

void SetHungarianDatePicker(QDateEdit* picker) {
    picker->setLocale(HuLocale());
    picker->setDisplayFormat(QStringLiteral("yyyy. MM. dd."));
    // There is a calendar only when the picker's calendar popup is on, so that has to be set
    // before this call.
    if (QCalendarWidget* calendar = picker->calendarWidget()) {
        calendar->setLocale(HuLocale());
        calendar->setFirstDayOfWeek(Qt::Monday);
    }
}
