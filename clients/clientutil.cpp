/*
 * Turns what users type or press on the client screens into stored values, and stored values back
 * into shown text. The functions keep no state and signal bad input by a null character, 0, an
 * empty string or false. The two birth date functions that read typed text share one helper that
 * strips separators, so both judge the same characters.
 */
#include "clientutil.h"

#include "hulocale.h"
#include "myutil.h"

#include <cmath>

QChar FoldInitial(QChar c) {
    if (c.isNull())
        return c;
    // Capitals come first, so the cases below also catch the small accented letters.
    const QChar u = c.toUpper();
    switch (u.unicode()) {
    case 0x00C1: // Á
        return QLatin1Char('A');
    case 0x00C9: // É
        return QLatin1Char('E');
    case 0x00CD: // Í
        return QLatin1Char('I');
    case 0x00D3: // Ó
    case 0x00D6: // Ö
    case 0x0150: // Ő
        return QLatin1Char('O');
    case 0x00DA: // Ú
    case 0x00DC: // Ü
    case 0x0170: // Ű
        return QLatin1Char('U');
    default:
        return u;
    }
}

QChar InitialOfKey(int key) {
    switch (key) {
    case 0:
        return QChar();
    case 186:
        return QLatin1Char('E');
    case 187:
    case 192:
    case 219:
        return QLatin1Char('O');
    case 191:
    case 220:
    case 221:
        return QLatin1Char('U');
    case 222:
        return QLatin1Char('A');
    case 226:
        return QLatin1Char('I');
    default:
        // A QChar holds 16 bits; a larger key would be cut down to some unrelated letter.
        if (key < 0 || key > 0xFFFF)
            return QChar();
        return FoldInitial(QChar(key));
    }
}

int WholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString NewClientBarcode(int clientId) {
    return QStringLiteral("000000") + QString::number(clientId);
}

namespace {
// Drops only the four separators. Other characters stay in the result, which is how
// BirthDateTypedValid notices them.
QString birthDateDigits(const QString& typed) {
    QString out;
    for (QChar c : typed)
        if (c != QLatin1Char(' ') && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('/'))
            out += c;
    return out;
}
} // namespace

bool BirthDateTypedValid(const QString& typed) {
    for (QChar c : birthDateDigits(typed))
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString BirthDateShown(const QString& typed) {
    const QString digits = birthDateDigits(typed);
    if (digits.isEmpty() || !BirthDateTypedValid(typed))
        return QString();
    return FormatDateLocale(digits);
}

QString BirthDateStored(const QString& shown) {
    return CleanNumberText(shown);
}

int AgeInYears(const QString& birthDate, const QDate& today) {
    QString s = birthDate;
    if (s.isEmpty() || s == QLatin1String("(null)"))
        s = QStringLiteral("19700101");
    s = StripDateSeparators(s);
    const int year = s.mid(0, 4).toInt();
    const int month = s.mid(4, 2).toInt();
    const int day = s.mid(6, 2).toInt();
    // Born 19900517, on 16 May 2024: 34 by the years, then 33 because 16 is less than 17.
    int age = today.year() - year;
    if (today.month() < month || (today.month() == month && today.day() < day))
        --age;
    return age;
}

bool ParseAmount(const QString& text, Money* amount) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (Money::parse(t, amount))
        return true;
    // More decimals than a Money holds: rounded to four.
    QString plain = t;
    plain.remove(QLatin1Char(' '));
    plain.remove(QChar(0x00A0));
    // In this fallback a text with both marks, such as "1.234,56789", ends up with two points and
    // is refused.
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) >= 1e14)
        return false;
    *amount = Money::fromDouble(v);
    return true;
}

QString BalanceText(Money amount) {
    QString s = amount.toString(4);
    // Zeros are cut only behind a point: "100.0000" becomes "100." and then "100", while a text
    // without a point keeps its zeros.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QUrl MailtoUrl(const QString& email) {
    const QString address = email.trimmed();
    if (address.isEmpty())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode takes the address literally, so a "%" in it is not read as the start of an
    // escape.
    url.setPath(address, QUrl::DecodedMode);
    return url;
}
