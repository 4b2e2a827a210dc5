/*
 * Spells a whole amount by cutting it into hundreds and remainders of millions, thousands and
 * units, and joining the matching words of a language. ReadNumberWords fetches code and text rows,
 * and FromTexts sorts them into the slots of a NumberWords. AmountInWords asks missing() first and
 * falls back to digits unless every needed word is there.
 */
#include "amountinwords.h"

#include "dataset.h"
#include "sql.h"

namespace {
const QLatin1String NumberPrefix("szszov_");
} // namespace

// Pairs the lists by index and ignores the surplus of the longer one. For a repeated number the
// first text wins, for a repeated named word the last. An empty text still counts as present.
NumberWords NumberWords::FromTexts(const QStringList& codes, const QStringList& texts) {
    NumberWords w;
    const qsizetype n = qMin(codes.size(), texts.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString code = codes[i].trimmed().toLower();
        const QString& text = texts[i];
        if (code.startsWith(NumberPrefix)) {
            const QString digits = code.mid(NumberPrefix.size());
            bool ok = !digits.isEmpty();
            // toInt alone would also accept a sign, and isDigit alone digits of other scripts.
            // "szszov_7" and "szszov_07" both fill slot 7.
            for (QChar c : digits)
                ok = ok && c.isDigit() && c.unicode() < 128;
            const int number = ok ? digits.toInt(&ok) : -1;
            if (ok && number >= 0 && number < 100 && !w.m_has[number]) {
                w.m_numbers[number] = text;
                w.m_has[number] = true;
            }
        } else if (code == QLatin1String("minusz")) {
            w.m_minus = text;
            w.m_hasMinus = true;
        } else if (code == QLatin1String("szaz")) {
            w.m_hundred = text;
            w.m_hasHundred = true;
        } else if (code == QLatin1String("ezer")) {
            w.m_thousand = text;
            w.m_hasThousand = true;
        } else if (code == QLatin1String("millio")) {
            w.m_million = text;
            w.m_hasMillion = true;
        } else if (code == QLatin1String("penz")) {
            w.m_currency = text;
            w.m_hasCurrency = true;
        }
    }
    return w;
}

QString NumberWords::missing() const {
    // Starts at 1 because AmountInWords never speaks a zero. The number is padded to two digits,
    // so a gap at 7 is reported as "szszov_07".
    for (int n = 1; n < 100; ++n)
        if (!m_has[n])
            return NumberPrefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    if (!m_hasMinus)
        return QStringLiteral("minusz");
    if (!m_hasHundred)
        return QStringLiteral("szaz");
    if (!m_hasThousand)
        return QStringLiteral("ezer");
    if (!m_hasMillion)
        return QStringLiteral("millio");
    if (!m_hasCurrency)
        return QStringLiteral("penz");
    return QString();
}

QString AmountInWords(qint64 amount, const NumberWords& w) {
    const qint64 limit = 1000000000;
    // Bounds the leading group to 1 to 9 hundred million, and comes before the negation below,
    // which would overflow for the smallest qint64.
    if (amount >= limit || amount <= -limit)
        return QStringLiteral("?");
    if (!w.missing().isEmpty())
        return (QString::number(amount) + w.m_currency).trimmed();
    qint64 a = amount < 0 ? -amount : amount;
    QString s = amount < 0 ? w.m_minus : QString();
    // Each group passes a value from 1 to 99, which keeps the index inside the table. Example:
    // 1,234,005 becomes 1 million, 2 hundred, 34 thousand, 5, then the currency.
    auto word = [&](qint64 d) { s += w.m_numbers[d]; };
    if (a >= 100000000) {
        word(a / 100000000);
        s += w.m_hundred;
        a %= 100000000;
        // With less than a million left the next block is skipped, so the million word must come
        // from here: 200,000,000 is 2, hundred, million. For 234,000,000 the next block adds it
        // after 34. The thousands below work the same way.
        if (a < 1000000)
            s += w.m_million;
    }
    if (a >= 1000000) {
        word(a / 1000000);
        s += w.m_million;
        a %= 1000000;
    }
    if (a >= 100000) {
        word(a / 100000);
        s += w.m_hundred;
        a %= 100000;
        if (a < 1000)
            s += w.m_thousand;
    }
    if (a >= 1000) {
        word(a / 1000);
        s += w.m_thousand;
        a %= 1000;
    }
    if (a >= 100) {
        word(a / 100);
        s += w.m_hundred;
        a %= 100;
    }
    if (a > 0)
        word(a);
    s += w.m_currency;
    return s.trimmed();
}

bool ReadNumberWords(DbConnection& connection, const QString& languageCode, NumberWords* words,
                     QString* error) {
    DataSet q(&connection);
    // The underscore is escaped because LIKE would otherwise take it for any character. The
    // pattern is only a coarse filter; FromTexts checks the digits. A failed query leaves an empty
    // table, and a language without rows also gives one but returns true; AmountInWords then
    // writes digits.
    if (!q.open(Sql(QStringLiteral("select lt_code, lt_text from kv_lng_text where lt_lngcode = ? and "
                                   "(lt_code like 'szszov\\_%' or lt_code in ('minusz', 'szaz', 'ezer', "
                                   "'millio', 'penz'))"),
                    {languageCode}),
                error)) {
        *words = NumberWords();
        return false;
    }
    QStringList codes, texts;
    for (int r = 0; r < q.recordCount(); ++r) {
        codes << q.valueAt(r, 0).toString();
        texts << q.valueAt(r, 1).toString();
    }
    *words = NumberWords::FromTexts(codes, texts);
    return true;
}
