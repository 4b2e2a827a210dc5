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
