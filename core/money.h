#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

// An exact amount of money with four decimals, stored as a count of ten-thousandths.
// Database columns are DECIMAL(15,4) (or two decimals where amounts are rounded to two); the
// connection hands DECIMAL values over as text, which fromString() takes without loss.
class Money {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t units) {
        Money m;
        m.m_units = units;
        return m;
    }
    static constexpr Money fromInt(int64_t whole) { return fromUnits(whole * Scale); }
    // Rounds half away from zero to four decimals.
    static Money fromDouble(double value);
    // Parses "-12", "12.5", "1 234,50", "+0.0001". Returns false for anything else and for values
    // with more than four decimals that are not zeros, or out of range.
    static bool parse(const QString& text, Money* out);
    // parse() or zero.
    static Money fromString(const QString& text);
    // From a value read from the database or a model: text, integer, double or Money.
    static Money fromVariant(const QVariant& value);

    // The largest amount a money column holds (DECIMAL(15,4): 99 999 999 999.9999), in units.
    static constexpr int64_t ColumnMaxUnits = 999'999'999'999'999;
    // Whether the amount fits a money column; an amount that does not is refused before it is written.
    constexpr bool fitsColumn() const { return m_units <= ColumnMaxUnits && m_units >= -ColumnMaxUnits; }

    constexpr int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // Plain text with '.' and the given number of decimals (0..4), rounded half away from zero.
    QString toString(int decimals = 4) const;
    // The value bound to a statement: its exact text, so the server stores it without rounding.
    QVariant toVariant() const { return QVariant(toString(4)); }
    // So that a Money can stand among the values bound to a statement.
    operator QVariant() const { return QVariant::fromValue(*this); }

    // Rounds half away from zero to the given number of decimals (0..4), as the server's ROUND does
    // for DECIMAL values.
    Money rounded(int decimals) const;
    // Rounds to the given number of decimals (0..4) with an exact half going to the even neighbour
    // (2.5 -> 2, 3.5 -> 4, -2.5 -> -2): how the selling screens round prices and rebates, and how a
    // quantity is read as a whole number for a stock movement. The server's ROUND takes a DECIMAL half
    // away from zero instead.
    Money roundedHalfEven(int decimals) const;

    Money operator-() const { return fromUnits(-m_units); }
    Money& operator+=(Money o) {
        m_units += o.m_units;
        return *this;
    }
    Money& operator-=(Money o) {
        m_units -= o.m_units;
        return *this;
    }
    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }
    // Multiplication by a whole quantity is exact.
    friend Money operator*(Money a, int64_t n) { return fromUnits(a.m_units * n); }
    // Multiplication by a fractional factor (a quantity of 0.5, a percentage) rounds half away
    // from zero to four decimals.
    Money multipliedBy(double factor) const;
    // Division rounds half away from zero to four decimals; division by zero gives zero.
    Money dividedBy(int64_t divisor) const;

    friend constexpr auto operator<=>(Money a, Money b) = default;
    friend constexpr bool operator==(Money a, Money b) = default;

private:
    int64_t m_units = 0;
};

Q_DECLARE_METATYPE(Money)

// The rounding of a whole amount to 5 (VEGOSSZEG_KEREKIT): a remainder of 1 or 2 goes down, 3 or 4 up
// to the next multiple of 5; a multiple of 5 and any negative amount stay as they are. Callers first
// cut the amount to a whole number toward zero.
qint64 RoundTo5(qint64 amount);

// A plain number that an amount edit reads back ("20000", "-12.5").
QString PlainAmountText(Money amount);
