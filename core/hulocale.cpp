#include "hulocale.h"

const QLocale& HuLocale() {
    static const QLocale locale(QLocale::Hungarian, QLocale::Hungary);
    return locale;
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

QString HuAmount(Money amount) {
    const Money r = amount.rounded(2);
    const qint64 units = r.units() / 100; // hundredths
    const qint64 whole = units / 100;
    const qint64 cents = (units < 0 ? -units : units) % 100;
    QString text = HuLocale().toString(whole < 0 ? -whole : whole);
    text += HuLocale().decimalPoint() + QString::number(cents).rightJustified(2, QLatin1Char('0'));
    if (units < 0)
        text.prepend(QLatin1Char('-'));
    return text + QLatin1Char(' ');
}
