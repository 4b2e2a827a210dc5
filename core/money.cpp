/*
 * Converts numbers and text into the whole count of ten-thousandths that a Money holds, and that
 * count back into text. Conversions into Money end in fromUnits or fromInt, and input that cannot
 * be read gives zero, except in parse, which reports failure through its result. fromVariant picks
 * the path by the type of the value and tries a text as exact decimals before it goes through a
 * double. Rounding works on the integer count: rounded and dividedBy share divRound, toString
 * rounds before it formats, and roundedHalfEven decides its halves itself.
 */
#include "money.h"

#include <cmath>
#include <limits>

namespace {
int64_t pow10(int n) {
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Divides rounding half away from zero.
int64_t divRound(int64_t value, int64_t divisor) {
    if (divisor == 0)
        return 0;
    int64_t q = value / divisor;
    int64_t r = value % divisor;
    int64_t absR = r < 0 ? -r : r;
    int64_t absD = divisor < 0 ? -divisor : divisor;
    // C++ division cuts toward zero, so the size of the remainder decides whether q moves one
    // further out. For -15 by 10, q is -1 and r is -5; twice 5 reaches 10 and the signs differ, so
    // q becomes -2.
    if (absR * 2 >= absD)
        q += ((value < 0) != (divisor < 0)) ? -1 : 1;
    return q;
}
} // namespace

Money Money::fromDouble(double value) {
    if (!std::isfinite(value))
        return Money();
    double scaled = value * Scale;
    // Amounts that arrive as doubles (an old setting, a computed factor) are rounded to the nearest
    // ten-thousandth; a tiny epsilon keeps 0.00005 style halves from falling the wrong way.
    double r = scaled < 0 ? -std::floor(-scaled + 0.5 + 1e-9) : std::floor(scaled + 0.5 + 1e-9);
    if (r > double(std::numeric_limits<int64_t>::max()) || r < double(std::numeric_limits<int64_t>::min()))
        return Money();
    return fromUnits(int64_t(r));
}

bool Money::parse(const QString& input, Money* out) {
    QString t = input.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    if (t.isEmpty())
        return false;
    bool negative = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        i = 1;
    }
    int64_t whole = 0;
    int64_t frac = 0;
    int fracDigits = 0;
    bool anyDigit = false;
    bool inFrac = false;
    for (; i < t.size(); ++i) {
        QChar c = t[i];
        // Point and comma both count as the decimal sign and only one may occur, so "1.234,50" is
        // refused.
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (inFrac)
                return false;
            inFrac = true;
            continue;
        }
        // isDigit also accepts the digits of other scripts; the second test shuts them out,
        // because subtracting '0' is right only for ASCII digits.
        if (!c.isDigit() || c.unicode() > '9')
            return false;
        int d = c.unicode() - '0';
        anyDigit = true;
        if (!inFrac) {
            // The bound leaves room for one more digit, the multiplication by Scale and four
            // decimals, so units below cannot overflow.
            if (whole > (std::numeric_limits<int64_t>::max() / Scale - 9) / 10)
                return false;
            whole = whole * 10 + d;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (d != 0) {
            return false; // more precision than a Money holds
        }
    }
    // A lone sign or decimal sign is refused, while ".5" and "5." pass.
    if (!anyDigit)
        return false;
    // Missing decimals are filled up: "1 234,5" has whole 1234 and frac 5, which becomes 5000, so
    // units is 12345000.
    frac *= pow10(4 - fracDigits);
    int64_t units = whole * Scale + frac;
    if (out)
        *out = fromUnits(negative ? -units : units);
    return true;
}

Money Money::fromString(const QString& text) {
    Money m;
    if (!parse(text, &m))
        return Money();
    return m;
}

Money Money::fromVariant(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return Money();
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromInt(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default:
        break;
    }
    Money m;
    if (parse(value.toString(), &m))
        return m;
    // A text with more decimals than four (a computed column): round it through its double.
    bool ok = false;
    // "2.00005" comes here and ends as 2.0001. This conversion knows only the decimal point, so
    // "12,34567" fails both ways and gives zero.
    double d = value.toString().toDouble(&ok);
    return ok ? fromDouble(d) : Money();
}

Money Money::rounded(int decimals) const {
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    int64_t step = pow10(4 - decimals);
    return fromUnits(divRound(m_units, step) * step);
}

Money Money::roundedHalfEven(int decimals) const {
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    const int64_t step = pow10(4 - decimals);
    int64_t q = m_units / step;
    const int64_t r = m_units % step;
    const int64_t twice = (r < 0 ? -r : r) * 2;
    // The direction comes from m_units because q may be 0 and carry no sign: -0.75 to whole
    // numbers has q 0 and must still move to -1.
    if (twice > step || (twice == step && q % 2 != 0))
        q += m_units < 0 ? -1 : 1;
    return fromUnits(q * step);
}

QString Money::toString(int decimals) const {
    if (decimals < 0)
        decimals = 0;
    if (decimals > 4)
        decimals = 4;
    Money r = rounded(decimals);
    int64_t u = r.m_units;
    bool neg = u < 0;
    // Adding one before the negation keeps the smallest int64_t from overflowing.
    uint64_t a = neg ? uint64_t(-(u + 1)) + 1 : uint64_t(u);
    uint64_t whole = a / Scale;
    uint64_t frac = (a % Scale) / uint64_t(pow10(4 - decimals));
    QString s = QString::number(whole);
    // The padding keeps leading zeros: 1.05 with two decimals has frac 5, written as "05".
    if (decimals > 0)
        s += QLatin1Char('.') + QString::number(frac).rightJustified(decimals, QLatin1Char('0'));
    if (neg && (whole != 0 || frac != 0))
        s.prepend(QLatin1Char('-'));
    return s;
}

Money Money::multipliedBy(double factor) const {
    // Work in long double so that amounts up to the DECIMAL(15,4) range keep their last digit.
    long double v = (long double)m_units * (long double)factor;
    long double r = v < 0 ? -std::floor(-v + 0.5L + 1e-7L) : std::floor(v + 0.5L + 1e-7L);
    return fromUnits(int64_t(r));
}

Money Money::dividedBy(int64_t divisor) const {
    return fromUnits(divRound(m_units, divisor));
}

qint64 RoundTo5(qint64 amount) {
    const qint64 r = amount % 5; // with the sign of the amount: a negative amount never matches below
    if (r == 1 || r == 2)
        return amount - r;
    if (r == 3 || r == 4)
        return amount + 5 - r;
    return amount;
}

QString PlainAmountText(Money amount) {
    QString s = amount.toString(4);
    // toString(4) puts a point into the text, which stops the loop before the zeros of the whole
    // part: "20000.0000" becomes "20000." and then "20000".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}
