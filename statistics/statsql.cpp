/*
 * Turns statistics SQL with "!!" placeholders into a statement with "?" marks and a value list in
 * the same order, and cuts scripts into single statements. Both entry points, Fill and Split, run
 * the same tokenizer, so they agree on where quoted texts and comments end. Fill walks the tokens
 * from left to right and appends to the SQL text and the values together; that shared order is all
 * that ties a value to its mark. No function here keeps state between calls.
 */
#include "statsql.h"

#include <QList>

namespace {

// Decides what Fill and Split do with a stretch of text; Fill copies the kinds that its switch
// does not name unchanged.
enum class Kind {
    Code,        // anything else, one character at a time
    Literal,     // '...' or "..." with its quotes
    Name,        // `...` with its backticks
    Comment,     // -- ..., # ..., /* ... */ (not the executable /*! ... */, whose content is code)
    Semicolon,   // ; in code
    Placeholder, // !!name in code
};

// A range in the tokenized text, not a copy, so it is only meaningful together with that same
// text.
struct Token {
    Kind kind;
    int start;
    int length;
};

// Characters that can continue an unquoted name; accented letters count too. Fill uses it to see
// whether a placeholder touches a word.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The placeholder that begins at <at> ("!!" and a name), or an empty text.
QString placeholderAt(const QString& text, int at) {
    // At least one character must follow the "!!".
    if (at + 2 >= text.size() || text[at] != QLatin1Char('!') || text[at + 1] != QLatin1Char('!'))
        return QString();
    // Matches by prefix only: "!!klubx" yields "!!klub", and Fill then refuses it because of the
    // "x" behind it.
    for (const QString& p : StatSql::Placeholders())
        if (QStringView(text).mid(at).startsWith(p))
            return p;
    return QString();
}

// The end (one past the closing quote) of a quoted text or name that opens at <at>. A backslash
// escapes the next character in literals (not in names); a doubled quote stands for one.
int quotedEnd(const QString& text, int at, bool escapes) {
    const QChar quote = text[at];
    const int n = text.size();
    int i = at + 1;
    while (i < n) {
        const QChar c = text[i];
        if (escapes && c == QLatin1Char('\\')) {
            // May step past the end when the text stops at a backslash; the loop then ends and the
            // text's length is returned.
            i += 2;
            continue;
        }
        if (c == quote) {
            if (i + 1 < n && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // No closing quote: the rest of the text belongs to the quoted part.
    return n;
}

// The tokens cover the text without gaps or overlaps, so joining their pieces gives the text back.
// Fill and Split rely on this to lose nothing.
QList<Token> tokenize(const QString& text) {
    QList<Token> tokens;
    const int n = text.size();
    int i = 0;
    // Looking ahead past the end gives a null character instead of an invalid index.
    auto at = [&](int k) { return k < n ? text[k] : QChar(); };
    while (i < n) {
        const QChar c = text[i];
        int end = i + 1;
        Kind kind = Kind::Code;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            kind = Kind::Literal;
            end = quotedEnd(text, i, true);
        } else if (c == QLatin1Char('`')) {
            kind = Kind::Name;
            end = quotedEnd(text, i, false);
        } else if (c == QLatin1Char('#') ||
                   (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-') &&
                    (i + 2 >= n || at(i + 2).isSpace() || at(i + 2).unicode() < 32))) {
            // Two dashes open a comment only before a blank, a control character or the end, so
            // "5--2" stays code. The line break is left out of the comment and becomes a code
            // token, which keeps the next line separate.
            kind = Kind::Comment;
            end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*') && at(i + 2) != QLatin1Char('!') &&
                   !(at(i + 2) == QLatin1Char('M') && at(i + 3) == QLatin1Char('!'))) {
            kind = Kind::Comment;
            end = text.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(';')) {
            kind = Kind::Semicolon;
        } else if (const QString p = placeholderAt(text, i); !p.isEmpty()) {
            kind = Kind::Placeholder;
            end = i + int(p.size());
        }
        tokens.append({kind, i, end - i});
        i = end;
    }
    return tokens;
}

// A placeholder's value: a whole number (the login: a text) outside a literal, its text inside one.
QVariant valueOf(const QString& placeholder, const StatFilterValues& v, bool inLiteral) {
    // Inside a literal the number is bound as text because it becomes a part of a string.
    auto number = [inLiteral](qlonglong n) { return inLiteral ? QVariant(QString::number(n)) : QVariant(n); };
    auto date = [&](const QDate& d) {
        // 5 March 2024 becomes 20240305; an invalid date becomes 0.
        return number(d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")).toLongLong() : 0);
    };
    const QString name = placeholder.mid(2);
    if (name == QLatin1String("penztar"))
        return number(v.penztar);
    if (name == QLatin1String("arkat"))
        return number(v.arkat);
    if (name == QLatin1String("ig"))
        return date(v.ig);
    if (name == QLatin1String("tol"))
        return date(v.tol);
    if (name == QLatin1String("ucsop"))
        return number(v.ucsop);
    if (name == QLatin1String("onedt"))
        return date(v.onedt);
    if (name == QLatin1String("rakt"))
        return number(v.rakt);
    // A null login is bound as an empty text rather than as a null value.
    if (name == QLatin1String("login"))
        return v.login.isNull() ? QStringLiteral("") : v.login;
    if (name == QLatin1String("klub"))
        return number(v.klub);
    if (name == QLatin1String("cikk"))
        return number(v.cikk);
    // Reached for "!!tanar" alone as long as each other placeholder has its branch above; a name
    // added to the list without one would silently get this value.
    return number(v.tanar);
}

// A literal holding placeholders as CONCAT of its pieces (or "?" when it is a placeholder alone).
QString literalWithValues(const QString& literal, const StatFilterValues& v, QVariantList* values) {
    // With klub 7, 'a!!klub%' becomes CONCAT('a', ?, '%') with "7" bound. The pieces keep their
    // quote character, escapes and doubled quotes as written.
    const QChar quote = literal[0];
    const bool closed = literal.size() >= 2 && literal.back() == quote;
    const QString content = literal.mid(1, literal.size() - (closed ? 2 : 1));
    QStringList parts;
    QString piece;
    auto flush = [&] {
        // Empty pieces are dropped, so a literal that is just a placeholder leaves "?" as its only
        // part.
        if (!piece.isEmpty())
            parts << quote + piece + quote;
        piece.clear();
    };
    int i = 0;
    while (i < content.size()) {
        // An escaped pair is copied whole, so a "!" behind a backslash cannot begin a placeholder.
        if (content[i] == QLatin1Char('\\') && i + 1 < content.size()) {
            piece += content.mid(i, 2);
            i += 2;
            continue;
        }
        if (const QString p = placeholderAt(content, i); !p.isEmpty()) {
            flush();
            parts << QStringLiteral("?");
            values->append(valueOf(p, v, true));
            i += int(p.size());
            continue;
        }
        piece += content[i++];
    }
    flush();
    if (parts.size() == 1 && parts[0] == QLatin1String("?"))
        return parts[0];
    // Only one arg call is made, so a "%1" within the pieces is not replaced.
    return QStringLiteral("CONCAT(%1)").arg(parts.join(QStringLiteral(", ")));
}

bool holdsPlaceholder(const QString& text) {
    for (int i = 0; i < text.size(); ++i)
        if (!placeholderAt(text, i).isEmpty())
            return true;
    return false;
}

} // namespace

namespace StatSql {

const QStringList& Placeholders() {
    // No entry is the beginning of another, so at most one can match at a position.
    static const QStringList list = {
        QStringLiteral("!!penztar"), QStringLiteral("!!arkat"), QStringLiteral("!!ig"),
        QStringLiteral("!!tol"),     QStringLiteral("!!ucsop"), QStringLiteral("!!onedt"),
        QStringLiteral("!!rakt"),    QStringLiteral("!!login"), QStringLiteral("!!klub"),
        QStringLiteral("!!cikk"),    QStringLiteral("!!tanar")};
    return list;
}

// *out is written only on success; after a refusal it keeps its former content.
bool Fill(const QString& text, const StatFilterValues& v, Sql* out, QString* refused) {
    QString sql;
    QVariantList values;
    const QList<Token> tokens = tokenize(text);
    auto refuse = [&](const QString& p) {
        if (refused)
            *refused = p;
        return false;
    };
    for (const Token& t : tokens) {
        const QString piece = text.mid(t.start, t.length);
        switch (t.kind) {
        case Kind::Placeholder: {
            const QChar before = t.start > 0 ? text[t.start - 1] : QChar();
            const int after = t.start + t.length;
            // "@" and "." count as glue in front, since they too would make the value part of a
            // name; behind the placeholder only word characters do.
            if ((!before.isNull() &&
                 (isWordChar(before) || before == QLatin1Char('@') || before == QLatin1Char('.'))) ||
                (after < text.size() && isWordChar(text[after])))
                return refuse(piece);
            sql += QLatin1Char('?');
            values.append(valueOf(piece, v, false));
            break;
        }
        case Kind::Literal:
            // Literals without placeholders are copied untouched. For the others, any word
            // character directly before the quote leads to a refusal, so LIKE'!!login' needs a
            // blank after LIKE.
            if (!holdsPlaceholder(piece)) {
                sql += piece;
            } else {
                // A charset introducer or prefix (_utf8mb4'...', N'...') would be glued to CONCAT.
                if (t.start > 0 && isWordChar(text[t.start - 1]))
                    for (int i = 0; i < piece.size(); ++i)
                        if (const QString p = placeholderAt(piece, i); !p.isEmpty())
                            return refuse(p);
                sql += literalWithValues(piece, v, &values);
            }
            break;
        case Kind::Name:
            for (int i = 0; i < piece.size(); ++i)
                if (const QString p = placeholderAt(piece, i); !p.isEmpty())
                    return refuse(p);
            sql += piece;
            break;
        // Placeholders in comments pass through here as text and add no value, which keeps marks
        // and values matched.
        default:
            sql += piece;
            break;
        }
    }
    *out = Sql(sql, values);
    return true;
}

// "DELETE FROM a; -- x" gives one statement: the comment after the semicolon has no code with it
// and is dropped. A comment beside code stays in its statement.
QStringList Split(const QString& text) {
    // A statement is kept when it holds more than blanks and comments.
    QStringList statements;
    QString current;
    bool code = false;
    auto finish = [&] {
        if (code)
            statements << current.trimmed();
        current.clear();
        code = false;
    };
    for (const Token& t : tokenize(text)) {
        if (t.kind == Kind::Semicolon) {
            finish();
            continue;
        }
        const QString piece = text.mid(t.start, t.length);
        if (t.kind != Kind::Comment && !piece.trimmed().isEmpty())
            code = true;
        current += piece;
    }
    // The last statement needs no closing semicolon.
    finish();
    return statements;
}

} // namespace StatSql
