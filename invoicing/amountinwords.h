#pragma once

// An invoice's gross total in words, from the number words of a language: the words of 0 to 99 under
// the message codes "szszov_NN" (keyed by the number in the code, with or without leading zeros) and
// the words "minusz", "szaz", "ezer", "millio" and "penz" (the currency). The words are joined with
// nothing between them, so a language keeps its blanks inside the words (" forint").

#include <QString>
#include <QStringList>

class DbConnection;

// The number words of one language.
class NumberWords {
public:
    // From the message codes and texts of a language (the main form's LngCodes and LngTexts, or
    // ReadNumberWords): every other code is ignored.
    static NumberWords FromTexts(const QStringList& codes, const QStringList& texts);

    // The code of the first word an amount may need that the table lacks ("szszov_37", "millio");
    // empty when the table is complete. The word of 0 is never needed.
    QString missing() const;
    QString number(int n) const { return n >= 0 && n < 100 ? m_numbers[n] : QString(); }
    const QString& currency() const { return m_currency; }

private:
    friend QString AmountInWords(qint64 amount, const NumberWords& words);
    QString m_numbers[100];
    bool m_has[100] = {};
    QString m_minus, m_hundred, m_thousand, m_million, m_currency;
    bool m_hasMinus = false, m_hasHundred = false, m_hasThousand = false, m_hasMillion = false,
         m_hasCurrency = false;
};

// The amount in words followed by the currency word, leading and trailing blanks dropped: 0 is the
// currency word alone, a negative amount begins with the minus word, and 1,000,000,000 or more (in
// either direction) is "?". With an incomplete table the amount is given in digits followed by the
// currency word.
QString AmountInWords(qint64 amount, const NumberWords& words);

// Reads the number words of a language from the message texts; false with the database's text.
bool ReadNumberWords(DbConnection& connection, const QString& languageCode, NumberWords* words,
                     QString* error = nullptr);
