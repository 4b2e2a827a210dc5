/*
 * Holds statements as text plus ordered values, tells reads from writes, and produces the text the
 * log shows. Rendering never changes the statement: it puts the values in place of the
 * placeholders in a new string, then masks passwords over the whole result. The secret flag
 * survives copying, trimming and appending, and where it is set the real text is never rendered.
 */
#include "sql.h"

#include "money.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace {
// Skips blanks, comments and opening brackets from position i.
int skipLead(const QString& t, int i) {
    // An unclosed block comment, or a line comment without a newline, runs to the end of the text;
    // firstWord() is then empty and isPureRead() answers false.
    while (i < t.size()) {
        QChar c = t[i];
        if (c.isSpace() || c == QLatin1Char('(')) {
            ++i;
        } else if (t.mid(i, 2) == QLatin1String("/*")) {
            int end = t.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? t.size() : end + 2;
        } else if (t.mid(i, 2) == QLatin1String("--") || c == QLatin1Char('#')) {
            int end = t.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? t.size() : end + 1;
        } else {
            break;
        }
    }
    return i;
}
} // namespace

Sql Sql::trimmed() const {
    // The copy keeps the values, the secret flag and the masked form; only the text is replaced.
    Sql s = *this;
    int b = 0, e = int(m_text.size());
    while (b < e && (m_text[b].isSpace() || m_text[b].unicode() < 32))
        ++b;
    while (e > b && (m_text[e - 1].isSpace() || m_text[e - 1].unicode() < 32))
        --e;
    s.m_text = m_text.mid(b, e - b);
    return s;
}

Sql& Sql::append(const Sql& more) {
    m_text += more.m_text;
    m_values += more.m_values;
    // One secret part makes the whole secret; with the masked form cleared below, rendered() then
    // gives just "***".
    m_secretText = m_secretText || more.m_secretText;
    m_shown.clear(); // a masked form of one part is no masked form of the whole
    return *this;
}

QString Sql::firstWord() const {
    int i = skipLead(m_text, 0);
    int j = i;
    while (j < m_text.size() && (m_text[j].isLetter() || m_text[j] == QLatin1Char('_')))
        ++j;
    return m_text.mid(i, j - i).toLower();
}

bool Sql::isPureRead() const {
    const QString w = firstWord();
    if (w == QLatin1String("select") || w == QLatin1String("show") || w == QLatin1String("describe") ||
        w == QLatin1String("desc") || w == QLatin1String("explain"))
        return true;
    if (w == QLatin1String("with")) {
        // WITH can lead into a write, so the whole text is searched, literals included, and a hit
        // counts as a write. The word boundaries let a name such as updated_at pass.
        static const QRegularExpression writes(QStringLiteral("\\b(insert|update|delete|replace)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        return !writes.match(m_text).hasMatch();
    }
    return false;
}

QString RenderSqlValue(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    // Tested before the type switch, so that the secret's text is never formatted.
    if (v.metaType() == QMetaType::fromType<SecretText>())
        return QStringLiteral("'***'");
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString(4);
    // A text as it was passed, between quotes (a backslash stays single: the value is bound, never
    // parsed by the server).
    auto quote = [](QString s) {
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    };
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits identify a double exactly, so 0.1 shows as 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return quote(v.toDate().toString(Qt::ISODate));
    case QMetaType::QTime:
        return quote(v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QDateTime:
        return quote(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::QByteArray: {
        QByteArray b = v.toByteArray();
        // Above 64 bytes only the first 32 are shown, as 64 hex digits, followed by the full size,
        // which keeps the log line short.
        if (b.size() > 64)
            return QStringLiteral("X'%1...' (%2 bytes)")
                .arg(QString::fromLatin1(b.left(32).toHex()))
                .arg(b.size());
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(b.toHex()));
    }
    default:
        return quote(v.toString());
    }
}

QString MaskPasswords(const QString& text) {
    // A quoted literal in either quote style, with doubled quotes or backslash escapes inside.
    static const QString lit = QStringLiteral("(?:'(?:[^'\\\\]|\\\\.|'')*'|\"(?:[^\"\\\\]|\\\\.|\"\")*\")");
    static const QRegularExpression identified(
        QStringLiteral("(\\bIDENTIFIED\\s+(?:BY\\s+(?:PASSWORD\\s+)?|VIA\\s+\\w+\\s+(?:USING|AS)\\s+(?:"
                       "PASSWORD\\s*\\(\\s*)?))") +
            lit,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression passwordFn(QStringLiteral("(\\b(?:OLD_)?PASSWORD\\s*\\(\\s*)") + lit,
                                               QRegularExpression::CaseInsensitiveOption);
    // The prefix runs to the first equals sign and the literal must follow it directly; SET
    // PASSWORD = PASSWORD('...') is therefore left to passwordFn.
    static const QRegularExpression setPassword(QStringLiteral("(\\bSET\\s+PASSWORD\\b[^=]*=\\s*)") + lit,
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral("(\\bql_pwd\\s*=\\s*)") + lit,
                                           QRegularExpression::CaseInsensitiveOption);
    QString s = text;
    // Each pattern keeps its prefix as group 1 and replaces only the literal. A literal already
    // masked matches again and stays the same, so patterns may overlap, as in IDENTIFIED BY
    // PASSWORD('...').
    for (const QRegularExpression* re : {&identified, &passwordFn, &setPassword, &column})
        s.replace(*re, QStringLiteral("\\1'***'"));
    return s;
}

QString Sql::rendered() const {
    if (m_secretText)
        return m_shown.isEmpty() ? QStringLiteral("***") : m_shown;
    QString out;
    out.reserve(m_text.size() + 16 * m_values.size());
    int next = 0;
    QChar quote;
    // Quoted stretches are copied unchanged, so a '?' inside them uses up no value. A doubled
    // quote closes the stretch and reopens it at once, which leaves the state right.
    for (int i = 0; i < m_text.size(); ++i) {
        QChar c = m_text[i];
        if (!quote.isNull()) {
            out += c;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // literal; between backticks it is an ordinary character.
            if (c == QLatin1Char('\\') && quote != QLatin1Char('`') && i + 1 < m_text.size()) {
                out += m_text[++i];
            } else if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?') && next < m_values.size()) {
            out += RenderSqlValue(m_values[next++]);
        } else {
            out += c;
        }
    }
    // Masking has to follow the substitution to catch bound values: "ql_pwd = ? and id = ?" with
    // "x" and 5 becomes "ql_pwd = 'x' and id = 5", then "ql_pwd = '***' and id = 5".
    return MaskPasswords(out);
}

bool IsValidAccountName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.\\-]{0,79}$"));
    return re.match(name).hasMatch();
}
