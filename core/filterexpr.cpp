/*
 * Turns a filter text such as "price > 5 and name = 'Ab*'" into a tree and tests rows against it.
 * The Lexer cuts the text into tokens, the Parser reads them with one token of lookahead, and eval
 * walks the resulting nodes for each row. Field names become column positions while parsing, so
 * matches must get its row and types in the order of the names given to parse. A text that does
 * not parse yields an error with its position and leaves the earlier filter in force; a blank text
 * removes the filter.
 */
#include "filterexpr.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

// One step of the filter tree. Compare and IsNull are the leaves and use field; op, literal and
// prefix belong to Compare, and negate to IsNull, where it turns "is null" into "is not null".
struct FilterExpr::Node {
    enum Kind { And, Or, Not, Compare, IsNull } kind;
    enum Op { Eq, Ne, Lt, Gt, Le, Ge } op = Eq;
    // And, Or: every operand of a chain ("a or b or c ..." is one node, however long the chain);
    // Not: its one operand. Only brackets and "not" nest, and only as deep as the parser allows.
    std::vector<std::unique_ptr<Node>> items;
    int field = -1;
    QVariant literal; // QString or double
    bool prefix = false;
    bool negate = false;
};

namespace {
enum class Tok { Ident, String, Number, Op, LParen, RParen, End, Bad };
struct Token {
    Tok kind = Tok::End;
    QString text;
    int pos = 0;
};

// Hands out one token per call and skips white space before it. Past the end each further call
// gives End again. A Bad token carries the reason in its text, which parseOperand reports as it
// stands.
class Lexer {
public:
    explicit Lexer(const QString& s) : m_s(s) {}
    Token next() {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
        Token t;
        t.pos = m_i;
        if (m_i >= m_s.size())
            return t;
        QChar c = m_s[m_i];
        if (c == QLatin1Char('(')) {
            ++m_i;
            t.kind = Tok::LParen;
        } else if (c == QLatin1Char(')')) {
            ++m_i;
            t.kind = Tok::RParen;
        } else if (c == QLatin1Char('\'')) {
            QString v;
            ++m_i;
            for (;;) {
                if (m_i >= m_s.size()) {
                    t.kind = Tok::Bad;
                    t.text = QStringLiteral("unterminated text");
                    return t;
                }
                if (m_s[m_i] == QLatin1Char('\'')) {
                    // Two quotes in a row stand for one: 'it''s' gives it's. A single quote ends
                    // the text.
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                v += m_s[m_i++];
            }
            t.kind = Tok::String;
            t.text = v;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=') ||
                   c == QLatin1Char('!')) {
            QString op(c);
            ++m_i;
            // Takes two-character operators as one token. "==" is also read as one, and the parser
            // then refuses it as unknown.
            if (m_i < m_s.size() &&
                (m_s[m_i] == QLatin1Char('=') || (c == QLatin1Char('<') && m_s[m_i] == QLatin1Char('>')))) {
                op += m_s[m_i];
                ++m_i;
            }
            if (op == QLatin1String("!")) {
                t.kind = Tok::Bad;
                t.text = QStringLiteral("unknown operator");
                return t;
            }
            t.kind = Tok::Op;
            t.text = op;
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('+')) && m_i + 1 < m_s.size() &&
                                   (m_s[m_i + 1].isDigit() || m_s[m_i + 1] == QLatin1Char('.')))) {
            int b = m_i++;
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == QLatin1Char('.')))
                ++m_i;
            t.kind = Tok::Number;
            t.text = m_s.mid(b, m_i - b);
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('[')) {
            if (c == QLatin1Char('[')) {
                int end = m_s.indexOf(QLatin1Char(']'), m_i);
                if (end < 0) {
                    t.kind = Tok::Bad;
                    t.text = QStringLiteral("missing ]");
                    return t;
                }
                t.text = m_s.mid(m_i + 1, end - m_i - 1).trimmed();
                m_i = end + 1;
            } else {
                int b = m_i;
                while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == QLatin1Char('_') ||
                                            m_s[m_i] == QLatin1Char('.')))
                    ++m_i;
                t.text = m_s.mid(b, m_i - b);
            }
            t.kind = Tok::Ident;
        } else {
            t.kind = Tok::Bad;
            t.text = QStringLiteral("unexpected character '%1'").arg(c);
            ++m_i;
        }
        return t;
    }

private:
    QString m_s;
    int m_i = 0;
};

// Brackets and "not" nest at most this deep: a text that nests deeper is refused with a parse error
// rather than run the parser (and the evaluation) out of stack.
constexpr int MaxNesting = 64;

// Recursive descent, loosest binding first: parseOr calls parseAnd, that parseNot, and that
// parsePrimary. "a = 1 or b = 2 and c = 3" thus becomes an Or of the first comparison and an And
// of the other two. A null node means failure, with the reason in m_error, and each level hands it
// up.
class Parser {
public:
    Parser(const QString& text, const QStringList& fields) : m_lex(text), m_fields(fields) {
        m_tok = m_lex.next();
    }

    std::unique_ptr<FilterExpr::Node> parseAll() {
        auto n = parseOr();
        // parseOr stops at the first token it cannot use; without this test "a = 1 b = 2" would
        // pass and its second half be ignored.
        if (n && m_tok.kind != Tok::End)
            fail(QStringLiteral("unexpected '%1'").arg(m_tok.text));
        return m_error.isEmpty() ? std::move(n) : nullptr;
    }
    QString error() const { return m_error; }

private:
    using NodeP = std::unique_ptr<FilterExpr::Node>;

    bool isWord(const char* w) const {
        return m_tok.kind == Tok::Ident && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    void advance() { m_tok = m_lex.next(); }
    // Keeps the first reason only and counts positions from 1. It returns null so that a caller
    // can return its result directly.
    NodeP fail(const QString& why) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 (at %2)").arg(why).arg(m_tok.pos + 1);
        return nullptr;
    }

    // Joins the operands of an and / or chain into one node.
    NodeP binary(FilterExpr::Node::Kind kind, NodeP l, NodeP r) {
        // For "a or b or c" the first call makes a node of a and b, and the second adds c to it.
        // The tree stays flat, so eval does not go one level deeper per operand.
        if (l->kind == kind) {
            l->items.push_back(std::move(r));
            return l;
        }
        auto n = std::make_unique<FilterExpr::Node>();
        n->kind = kind;
        n->items.push_back(std::move(l));
        n->items.push_back(std::move(r));
        return n;
    }
    // Enters one more level of brackets or "not"; false (with the parse error) beyond the limit.
    bool enter() {
        // Brackets and "not" share the count, so 64 open levels in any mix pass and the 65th
        // fails.
        if (++m_nesting <= MaxNesting)
            return true;
        fail(QStringLiteral("nested more than %1 deep").arg(MaxNesting));
        return false;
    }

    NodeP parseOr() {
        NodeP l = parseAnd();
        while (l && isWord("or")) {
            advance();
            NodeP r = parseAnd();
            if (!r)
                return nullptr;
            l = binary(FilterExpr::Node::Or, std::move(l), std::move(r));
        }
        return l;
    }
    NodeP parseAnd() {
        NodeP l = parseNot();
        while (l && isWord("and")) {
            advance();
            NodeP r = parseNot();
            if (!r)
                return nullptr;
            l = binary(FilterExpr::Node::And, std::move(l), std::move(r));
        }
        return l;
    }
    // "not" binds tighter than "and" but looser than a comparison: "not a = 1 and b = 2" means
    // "(not a = 1) and b = 2".
    NodeP parseNot() {
        if (isWord("not")) {
            advance();
            if (!enter())
                return nullptr;
            NodeP x = parseNot();
            --m_nesting;
            if (!x)
                return nullptr;
            auto n = std::make_unique<FilterExpr::Node>();
            n->kind = FilterExpr::Node::Not;
            n->items.push_back(std::move(x));
            return n;
        }
        return parsePrimary();
    }

    // One side of a comparison: a field, null or a literal. quoted remembers that the literal was
    // written in quotes, as only then can a star at its end mean a prefix.
    struct Operand {
        bool isField = false;
        bool isNull = false;
        int field = -1;
        QVariant literal;
        bool quoted = false;
    };

    bool parseOperand(Operand* o) {
        if (m_tok.kind == Tok::Bad) {
            fail(m_tok.text);
            return false;
        }
        if (m_tok.kind == Tok::String) {
            o->literal = m_tok.text;
            o->quoted = true;
        } else if (m_tok.kind == Tok::Number) {
            bool ok = false;
            double d = m_tok.text.toDouble(&ok);
            if (!ok) {
                fail(QStringLiteral("'%1' is not a number").arg(m_tok.text));
                return false;
            }
            o->literal = d;
        } else if (isWord("null")) {
            // The bare word null is the null value; 'null' in quotes is plain text and was taken
            // by the first branch.
            o->isNull = true;
        } else if (m_tok.kind == Tok::Ident) {
            int idx = -1;
            for (int i = 0; i < m_fields.size(); ++i)
                if (m_fields[i].compare(m_tok.text, Qt::CaseInsensitive) == 0) {
                    idx = i;
                    break;
                }
            if (idx < 0) {
                fail(QStringLiteral("unknown field '%1'").arg(m_tok.text));
                return false;
            }
            o->isField = true;
            o->field = idx;
        } else {
            fail(m_tok.kind == Tok::End ? QStringLiteral("unexpected end")
                                        : QStringLiteral("a field or value expected"));
            return false;
        }
        advance();
        return true;
    }

    NodeP parsePrimary() {
        if (m_tok.kind == Tok::LParen) {
            advance();
            if (!enter())
                return nullptr;
            NodeP n = parseOr();
            --m_nesting;
            if (!n)
                return nullptr;
            if (m_tok.kind != Tok::RParen)
                return fail(QStringLiteral("missing )"));
            advance();
            return n;
        }
        Operand a;
        if (!parseOperand(&a))
            return nullptr;
        if (isWord("is")) {
            advance();
            bool negate = false;
            if (isWord("not")) {
                negate = true;
                advance();
            }
            if (!isWord("null"))
                return fail(QStringLiteral("null expected"));
            advance();
            if (!a.isField)
                return fail(QStringLiteral("a field expected before is"));
            auto n = std::make_unique<FilterExpr::Node>();
            n->kind = FilterExpr::Node::IsNull;
            n->field = a.field;
            n->negate = negate;
            return n;
        }
        if (m_tok.kind != Tok::Op)
            return fail(m_tok.kind == Tok::End ? QStringLiteral("a comparison expected")
                                               : QStringLiteral("unexpected '%1'").arg(m_tok.text));
        QString opText = m_tok.text;
        advance();
        Operand b;
        if (!parseOperand(&b))
            return nullptr;
        FilterExpr::Node::Op op;
        if (opText == QLatin1String("="))
            op = FilterExpr::Node::Eq;
        else if (opText == QLatin1String("<>") || opText == QLatin1String("!="))
            op = FilterExpr::Node::Ne;
        else if (opText == QLatin1String("<"))
            op = FilterExpr::Node::Lt;
        else if (opText == QLatin1String(">"))
            op = FilterExpr::Node::Gt;
        else if (opText == QLatin1String("<="))
            op = FilterExpr::Node::Le;
        else if (opText == QLatin1String(">="))
            op = FilterExpr::Node::Ge;
        else
            return fail(QStringLiteral("unknown operator '%1'").arg(opText));
        // Puts the field on the left, so that eval knows one order only. The comparison must turn
        // with it: "5 < x" becomes "x > 5", while = and <> read the same both ways.
        if (!a.isField && b.isField) {
            std::swap(a, b);
            switch (op) {
            case FilterExpr::Node::Lt:
                op = FilterExpr::Node::Gt;
                break;
            case FilterExpr::Node::Gt:
                op = FilterExpr::Node::Lt;
                break;
            case FilterExpr::Node::Le:
                op = FilterExpr::Node::Ge;
                break;
            case FilterExpr::Node::Ge:
                op = FilterExpr::Node::Le;
                break;
            default:
                break;
            }
        }
        // After the swap this refuses two fields ("a = b") as well as two values ("1 = 1").
        if (!a.isField || b.isField)
            return fail(QStringLiteral("a comparison of a field with a value expected"));
        auto n = std::make_unique<FilterExpr::Node>();
        // "= null" and "<> null" become the IsNull test, because a Compare node is false for a
        // null field whatever the operator.
        if (b.isNull) {
            if (op != FilterExpr::Node::Eq && op != FilterExpr::Node::Ne)
                return fail(QStringLiteral("null compares only with = or <>"));
            n->kind = FilterExpr::Node::IsNull;
            n->field = a.field;
            n->negate = op == FilterExpr::Node::Ne;
            return n;
        }
        n->kind = FilterExpr::Node::Compare;
        n->op = op;
        n->field = a.field;
        n->literal = b.literal;
        // "name = 'Ab*'" is kept as the prefix Ab. A star elsewhere in the text, or after an
        // operator such as <, is an ordinary character.
        if (b.quoted && (op == FilterExpr::Node::Eq || op == FilterExpr::Node::Ne)) {
            QString s = b.literal.toString();
            if (s.endsWith(QLatin1Char('*'))) {
                n->prefix = true;
                n->literal = s.left(s.size() - 1);
            }
        }
        return n;
    }

    Lexer m_lex;
    QStringList m_fields;
    Token m_tok;
    QString m_error;
    int m_nesting = 0;
};

// Types outside this list, bool among them, are compared as text unless they are dates.
bool isNumericType(QMetaType t) {
    switch (t.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

// The text used for prefixes and for comparing as text. Dates come out year first, so '2024-05*'
// finds all of May 2024. Fifteen digits hide binary rounding: 0.1 + 0.2 gives 0.3.
QString textOf(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}
} // namespace

FilterExpr::FilterExpr() = default;
FilterExpr::~FilterExpr() = default;
FilterExpr::FilterExpr(FilterExpr&&) noexcept = default;
FilterExpr& FilterExpr::operator=(FilterExpr&&) noexcept = default;

bool FilterExpr::parse(const QString& text, const QStringList& fieldNames, QString* error) {
    if (text.trimmed().isEmpty()) {
        m_root.reset();
        return true;
    }
    Parser p(text, fieldNames);
    auto root = p.parseAll();
    if (!root) {
        if (error)
            *error = p.error();
        return false;
    }
    m_root = std::move(root);
    return true;
}

// Splits at each run of non-digits and expects the year first: "2024.05.17.", "20240517" and
// "2024-05-17 13:30" all give 17 May 2024, the time being dropped. Two parts such as "2024-05"
// give an invalid date, and so does a day that does not exist.
QDate FilterExpr::parseDateLiteral(const QString& text) {
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]+"));
    const QStringList parts = text.trimmed().split(nonDigits, Qt::SkipEmptyParts);
    if (parts.size() == 1 && parts[0].size() == 8)
        return QDate(parts[0].left(4).toInt(), parts[0].mid(4, 2).toInt(), parts[0].mid(6, 2).toInt());
    if (parts.size() >= 3 && parts[0].size() == 4)
        return QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    return QDate();
}

// Sets *result below, at or above zero as the field is less than, equal to or greater than the
// literal; false means that the two cannot be compared. The declared column type decides how to
// compare, and the value's own type does so only when none is given.
bool FilterExpr::compareValues(const QVariant& field, QMetaType fieldType, const QVariant& literal,
                               bool caseInsensitive, int* result) {
    auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    const int t = fieldType.isValid() ? fieldType.id() : field.metaType().id();
    if (t == QMetaType::QDate || t == QMetaType::QDateTime) {
        QDate d = FilterExpr::parseDateLiteral(literal.toString());
        if (!d.isValid())
            return false;
        // A date-time is cut to its day, so 2024-05-17 13:30 equals '2024-05-17' and is not
        // greater than it.
        QDate f = t == QMetaType::QDate ? field.toDate() : field.toDateTime().date();
        *result = sign(f, d);
        return true;
    }
    if (isNumericType(fieldType.isValid() ? fieldType : field.metaType())) {
        bool okF = false, okL = false;
        // The field goes through its text, so a number held as a string in a numeric column still
        // compares by value: "10" is above 9. If either side is no number, the text comparison
        // below decides.
        double f = field.toString().toDouble(&okF);
        double l = literal.metaType().id() == QMetaType::Double ? (okL = true, literal.toDouble())
                                                                : literal.toString().trimmed().toDouble(&okL);
        if (okF && okL) {
            *result = sign(f, l);
            return true;
        }
    }
    *result = QString::compare(textOf(field), textOf(literal),
                               caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return true;
}

namespace {
// Walks the tree for one row; And and Or stop at the first operand that settles them. row is
// indexed without a check, so it must hold each field that the filter names.
bool eval(const FilterExpr::Node* n, const std::vector<QVariant>& row, const std::vector<QMetaType>& types,
          bool ci) {
    using N = FilterExpr::Node;
    switch (n->kind) {
    case N::And:
        for (const auto& item : n->items)
            if (!eval(item.get(), row, types, ci))
                return false;
        return true;
    case N::Or:
        for (const auto& item : n->items)
            if (eval(item.get(), row, types, ci))
                return true;
        return false;
    case N::Not:
        return !eval(n->items.front().get(), row, types, ci);
    case N::IsNull: {
        const QVariant& v = row[size_t(n->field)];
        bool isNull = !v.isValid() || v.isNull();
        return n->negate ? !isNull : isNull;
    }
    case N::Compare: {
        const QVariant& v = row[size_t(n->field)];
        // A null field fails each comparison, so "x <> 5" leaves nulls out. There is no third
        // state as in SQL, though: "not (x = 5)" is true for a null x.
        if (!v.isValid() || v.isNull())
            return false;
        if (n->prefix) {
            bool starts =
                textOf(v).startsWith(n->literal.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return n->op == N::Eq ? starts : !starts;
        }
        int r = 0;
        // types may be shorter than the row; an invalid type makes compareValues use the value's
        // own.
        QMetaType type = size_t(n->field) < types.size() ? types[size_t(n->field)] : QMetaType();
        // Values that cannot be compared, such as a date field and 'abc', count as no match, for
        // <> too.
        if (!FilterExpr::compareValues(v, type, n->literal, ci, &r))
            return false;
        switch (n->op) {
        case N::Eq:
            return r == 0;
        case N::Ne:
            return r != 0;
        case N::Lt:
            return r < 0;
        case N::Gt:
            return r > 0;
        case N::Le:
            return r <= 0;
        case N::Ge:
            return r >= 0;
        }
        return false;
    }
    }
    return false;
}
} // namespace

// Without a tree each row passes, and row and types are not looked at.
bool FilterExpr::matches(const std::vector<QVariant>& row, const std::vector<QMetaType>& types,
                         bool caseInsensitive) const {
    return !m_root || eval(m_root.get(), row, types, caseInsensitive);
}
