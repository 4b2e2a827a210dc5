/*
 * Compiles the text of an expression into a tree of nodes and evaluates that tree for a given row,
 * row range and page. Parser reads the text token by token and resolves field names to columns
 * while doing so, so a tree belongs to the data set it was compiled with. evalNode() walks the
 * tree and calls aggregate() for sums and the like, which evaluates its operand again for each row
 * of the scope's range. The value helpers at the top keep integers and Money exact where they can,
 * and treat null as no value rather than as an error.
 */
#include "expr.h"

#include "clock.h"
#include "dataset.h"
#include "hulocale.h"
#include "money.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <vector>

namespace rpt::detail {

// ---- Values -----------------------------------------------------------------------------------------

namespace {

// Decides how two values are combined: Int and Dec can be worked out exactly together, while one
// Dbl makes the whole operation floating point.
enum class NumKind { None, Int, Dec, Dbl };

NumKind numKind(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return NumKind::None;
    const int id = v.metaType().id();
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    // A truth value counts as 0 or 1 in arithmetic, although isNumericType() does not list it.
    case QMetaType::Bool:
        return NumKind::Int;
    case QMetaType::Double:
    case QMetaType::Float:
        return NumKind::Dbl;
    default:
        // Money's type id is assigned at run time, so it cannot be a case label.
        return id == qMetaTypeId<Money>() ? NumKind::Dec : NumKind::None;
    }
}

// Meant for Int and Dec values; a floating-point value would lose its fraction in toLongLong(), so
// callers rule that out first.
Money asMoney(const QVariant& v) {
    return numKind(v) == NumKind::Dec ? v.value<Money>() : Money::fromInt(v.toLongLong());
}

double asDouble(const QVariant& v) {
    switch (numKind(v)) {
    case NumKind::Dec:
        return v.value<Money>().toDouble();
    case NumKind::Int:
        return double(v.toLongLong());
    default:
        return v.toDouble();
    }
}

QVariant moneyValue(Money m) {
    return QVariant::fromValue(m);
}

enum class Op { Add, Sub, Mul, Div };

// Arithmetic on two numbers: integers stay integers, integers and decimals stay exact decimals where
// the operation keeps them exact, anything else is floating point. Division by zero gives null.
QVariant arith(Op op, const QVariant& a, const QVariant& b) {
    const NumKind ka = numKind(a), kb = numKind(b);
    if (ka == NumKind::None || kb == NumKind::None)
        return QVariant();
    if (ka == NumKind::Int && kb == NumKind::Int && op != Op::Div) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        qlonglong r = 0;
        bool overflow = op == Op::Add   ? __builtin_add_overflow(x, y, &r)
                        : op == Op::Sub ? __builtin_sub_overflow(x, y, &r)
                                        : __builtin_mul_overflow(x, y, &r);
        // A result too large for 64 bits is not returned; the operation falls through to the Money
        // branches below.
        if (!overflow)
            return QVariant(r);
    }
    const bool exact = ka != NumKind::Dbl && kb != NumKind::Dbl;
    if (exact && (op == Op::Add || op == Op::Sub)) {
        const Money x = asMoney(a), y = asMoney(b);
        return moneyValue(op == Op::Add ? x + y : x - y);
    }
    // One factor has to be an integer for the product to stay Money. Money times Money goes on to
    // floating point.
    if (exact && op == Op::Mul && (ka == NumKind::Int || kb == NumKind::Int))
        return moneyValue(ka == NumKind::Int ? asMoney(b) * a.toLongLong() : asMoney(a) * b.toLongLong());
    const double x = asDouble(a), y = asDouble(b);
    switch (op) {
    case Op::Add:
        return x + y;
    case Op::Sub:
        return x - y;
    case Op::Mul:
        return x * y;
    case Op::Div:
        if (y == 0)
            return QVariant();
        // Dividing by an integer goes through Money, for integers too, so 7 / 2 is not cut down by
        // integer division. A decimal divisor gives a floating-point result.
        if (exact && kb == NumKind::Int)
            return moneyValue(asMoney(a).dividedBy(b.toLongLong()));
        return x / y;
    }
    return QVariant();
}

// Gives a negative, zero or positive result. Numbers are compared by value whatever their types,
// others by QVariant, and values QVariant cannot order fall back to their texts, so any two values
// get an answer.
int compareValues(const QVariant& a, const QVariant& b) {
    if (isNumber(a) && isNumber(b)) {
        if (numKind(a) != NumKind::Dbl && numKind(b) != NumKind::Dbl) {
            const Money x = asMoney(a), y = asMoney(b);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        const double x = asDouble(a), y = asDouble(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Equivalent)
        return 0;
    return autoText(a).compare(autoText(b));
}

} // namespace

bool isNumber(const QVariant& value) {
    return numKind(value) != NumKind::None;
}

// Asks about a column's declared type, not about a value. Money and bool are not listed, so
// fieldValue() passes the values of such columns on unchanged.
bool isNumericType(int id) {
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Brings a value to a number where it is one or its text reads as one, and otherwise returns null.
// All integer types come out as qlonglong.
QVariant toNumber(const QVariant& value) {
    switch (numKind(value)) {
    case NumKind::Int:
        return QVariant(value.toLongLong());
    case NumKind::Dec:
    case NumKind::Dbl:
        return value;
    case NumKind::None:
        break;
    }
    if (!value.isValid() || value.isNull())
        return QVariant();
    const int id = value.metaType().id();
    if (id != QMetaType::QString && id != QMetaType::QByteArray)
        return QVariant();
    const QString t = value.toString().trimmed();
    if (t.isEmpty())
        return QVariant();
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    // The narrowest form is tried first: an integer, then an exact decimal, then floating point.
    // Digits too long for 64 bits fail the first step and go on to the next ones.
    if (integer.match(t).hasMatch()) {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (ok)
            return QVariant(n);
    }
    Money m;
    if (Money::parse(t, &m))
        return moneyValue(m);
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

// Reads a cell, with null for a row or column out of range. In a numeric column a text such as
// "12" becomes a number; one that cannot be read as a number is returned as it is rather than
// lost.
QVariant fieldValue(const DataSet* dataSet, int row, int column, bool numeric) {
    if (!dataSet || column < 0 || row < 0 || row >= dataSet->recordCount())
        return QVariant();
    const QVariant v = dataSet->valueAt(row, column);
    if (!numeric || v.isNull())
        return v;
    const QVariant n = toNumber(v);
    return n.isValid() ? n : v;
}

// The plain text of a value, used for joining texts, for group keys and as the last resort in
// comparisons. Null gives an empty text.
QString autoText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (numKind(value)) {
    case NumKind::Dec: {
        QString s = value.value<Money>().toString(4);
        // The decimal point stops this loop, so zeros of the whole part survive: 100.0000 becomes
        // "100." and then "100", and 12.5000 becomes "12.5".
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    case NumKind::Dbl:
        // Fifteen digits hide the rounding noise of binary fractions, so 0.1 + 0.2 shows as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        break;
    }
    return DataSetModel::displayText(value, QMetaType(), -1);
}

// ---- Syntax -------------------------------------------------------------------------------------------

struct Expression::Node {
    enum Kind { Literal, Field, Var, Neg, Binary, Aggregate };
    enum VarKind { Page, PageCount, Date, Time, DateTime, Title };
    enum AggKind { Sum, Count, Avg, Min, Max };
    Kind kind = Literal;
    QVariant literal;
    // Stays -1 for a name compiled without an open data set; fieldValue() then yields null.
    int column = -1;
    bool numeric = false;
    // Holds a VarKind and is read only when kind is Var; agg below holds an AggKind in the same
    // way.
    int var = 0;
    Op op = Op::Add;
    int agg = 0;
    // Neg and Aggregate use a alone, Binary uses both. A Count without a counts the rows
    // themselves.
    std::unique_ptr<Node> a, b;
};

namespace {

using Node = Expression::Node;

struct Token {
    enum Kind { End, Number, Text, Name, Symbol } kind = End;
    QString text;
    // Where the token starts, counted from 0; fail() shows it counted from 1.
    int pos = 0;
};

// Recursive descent with one token of lookahead: expr() handles + and -, term() * and /, unary()
// signs, and primary() the rest. m_tok is the next unread token, and each method leaves it just
// after what it consumed. A null result means that fail() has been called.
class Parser {
public:
    Parser(const QString& text, const DataSet* ds) : m_text(text), m_ds(ds) { next(); }

    std::unique_ptr<Node> parse() {
        auto n = expr();
        // A complete expression followed by something else is an error: "1 2" stops at the 2.
        if (n && m_tok.kind != Token::End)
            fail(QStringLiteral("unexpected '%1'").arg(m_tok.text));
        // The error is tested as well as the tree, since next() can report an unterminated text
        // while the parser still gets a tree.
        return m_error.isEmpty() ? std::move(n) : nullptr;
    }
    const QString& error() const { return m_error; }
    bool pageCount() const { return m_pageCount; }

private:
    void fail(const QString& why) {
        // Only the first error is kept, because later ones usually follow from it.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 (at %2 in \"%3\")").arg(why).arg(m_tok.pos + 1).arg(m_text);
    }

    void next() {
        const int n = int(m_text.size());
        while (m_pos < n && m_text[m_pos].isSpace())
            ++m_pos;
        m_tok = Token();
        m_tok.pos = m_pos;
        if (m_pos >= n)
            return;
        const QChar c = m_text[m_pos];
        // A number has neither sign nor exponent here. The minus of -5 is handled by unary(), and
        // 1e3 reads as the number 1 followed by the name e3, which parse() rejects.
        if (c.isDigit()) {
            int e = m_pos;
            while (e < n && (m_text[e].isDigit() || m_text[e] == QLatin1Char('.')))
                ++e;
            m_tok.kind = Token::Number;
            m_tok.text = m_text.mid(m_pos, e - m_pos);
            m_pos = e;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString s;
            int i = m_pos + 1;
            bool closed = false;
            while (i < n) {
                if (m_text[i] == c) {
                    // A doubled quote stands for one quote: 'it''s' gives it's. The other kind of
                    // quote needs no doubling.
                    if (i + 1 < n && m_text[i + 1] == c) {
                        s += c;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                s += m_text[i++];
            }
            if (!closed)
                fail(QStringLiteral("unterminated text"));
            m_tok.kind = Token::Text;
            m_tok.text = s;
            m_pos = i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int e = m_pos;
            // Dots belong to the name, so a qualified field arrives as one token and primary()
            // takes it apart.
            while (e < n && (m_text[e].isLetterOrNumber() || m_text[e] == QLatin1Char('_') ||
                             m_text[e] == QLatin1Char('.')))
                ++e;
            m_tok.kind = Token::Name;
            m_tok.text = m_text.mid(m_pos, e - m_pos);
            m_pos = e;
        } else {
            m_tok.kind = Token::Symbol;
            m_tok.text = QString(c);
            ++m_pos;
        }
    }

    bool isSymbol(char c) const { return m_tok.kind == Token::Symbol && m_tok.text == QLatin1Char(c); }

    static std::unique_ptr<Node> binary(Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
        auto n = std::make_unique<Node>();
        n->kind = Node::Binary;
        n->op = op;
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }

    std::unique_ptr<Node> expr() {
        auto left = term();
        // The tree so far becomes the left operand each time, so 10 - 4 - 3 is (10 - 4) - 3, which
        // is 3.
        while (left && (isSymbol('+') || isSymbol('-'))) {
            const Op op = isSymbol('+') ? Op::Add : Op::Sub;
            next();
            auto right = term();
            if (!right)
                return nullptr;
            left = binary(op, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> term() {
        auto left = unary();
        while (left && (isSymbol('*') || isSymbol('/'))) {
            const Op op = isSymbol('*') ? Op::Mul : Op::Div;
            next();
            auto right = unary();
            if (!right)
                return nullptr;
            left = binary(op, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> unary() {
        // The sign binds tighter than * and /, and calling unary() again allows several signs in a
        // row.
        if (isSymbol('-')) {
            next();
            auto inner = unary();
            if (!inner)
                return nullptr;
            auto n = std::make_unique<Node>();
            n->kind = Node::Neg;
            n->a = std::move(inner);
            return n;
        }
        // A leading plus leaves no node, so it does not turn a text into a number.
        if (isSymbol('+')) {
            next();
            return unary();
        }
        return primary();
    }

    std::unique_ptr<Node> primary() {
        auto n = std::make_unique<Node>();
        switch (m_tok.kind) {
        case Token::Number: {
            n->literal = toNumber(m_tok.text);
            if (!n->literal.isValid()) {
                fail(QStringLiteral("'%1' is not a number").arg(m_tok.text));
                return nullptr;
            }
            next();
            return n;
        }
        case Token::Text:
            n->literal = m_tok.text;
            next();
            return n;
        case Token::Symbol:
            if (isSymbol('(')) {
                next();
                auto inner = expr();
                if (!inner)
                    return nullptr;
                if (!isSymbol(')')) {
                    fail(QStringLiteral("missing )"));
                    return nullptr;
                }
                next();
                return inner;
            }
            fail(QStringLiteral("unexpected '%1'").arg(m_tok.text));
            return nullptr;
        case Token::End:
            fail(QStringLiteral("unexpected end"));
            return nullptr;
        case Token::Name:
            break;
        }
        const QString name = m_tok.text;
        // The name is copied first, as next() overwrites the token; the token after it tells a
        // function call from a field.
        next();
        const QString upper = name.toUpper();
        if (isSymbol('('))
            return aggregate(upper);
        // Just the part after the last dot is looked up; whatever stands before it is not checked.
        const QString field = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
        const bool open = m_ds && m_ds->isOpen();
        const int column = open ? m_ds->fieldIndex(field) : -1;
        // Fields come before the built-in names, so a column called DATE or TITLE hides the
        // variable of that name.
        if (column >= 0) {
            n->kind = Node::Field;
            n->column = column;
            n->numeric = isNumericType(m_ds->fieldType(column).id());
            return n;
        }
        static const struct {
            const char* name;
            Node::VarKind var;
        } vars[] = {{"PAGE", Node::Page},         {"PAGENUMBER", Node::Page}, {"PAGECOUNT", Node::PageCount},
                    {"PAGES", Node::PageCount},   {"DATE", Node::Date},       {"TIME", Node::Time},
                    {"DATETIME", Node::DateTime}, {"TITLE", Node::Title}};
        for (const auto& v : vars) {
            if (upper == QLatin1String(v.name)) {
                n->kind = Node::Var;
                n->var = v.var;
                // The engine defers a text on the strength of this flag, so it is set where the
                // name really resolves to the page count and not where a field has that name.
                if (v.var == Node::PageCount)
                    m_pageCount = true;
                return n;
            }
        }
        // COUNT works without parentheses too and then counts rows, unless a column has that name.
        if (upper == QLatin1String("COUNT")) {
            n->kind = Node::Aggregate;
            n->agg = Node::Count;
            return n;
        }
        // With an open data set an unknown name is a mistake. Without one it cannot be checked, so
        // it compiles and evaluates to null.
        if (open) {
            fail(QStringLiteral("unknown field '%1'").arg(name));
            return nullptr;
        }
        n->kind = Node::Field; // no data set: a null value
        n->column = -1;
        return n;
    }

    // Called with the opening parenthesis as the current token and the name already in upper case.
    std::unique_ptr<Node> aggregate(const QString& fn) {
        static const struct {
            const char* name;
            Node::AggKind agg;
        } fns[] = {{"SUM", Node::Sum},     {"COUNT", Node::Count}, {"AVG", Node::Avg},
                   {"AVERAGE", Node::Avg}, {"MIN", Node::Min},     {"MAX", Node::Max}};
        auto n = std::make_unique<Node>();
        n->kind = Node::Aggregate;
        bool known = false;
        for (const auto& f : fns) {
            if (fn == QLatin1String(f.name)) {
                n->agg = f.agg;
                known = true;
            }
        }
        if (!known) {
            fail(QStringLiteral("unknown function '%1'").arg(fn));
            return nullptr;
        }
        next(); // (
        if (isSymbol(')')) {
            if (n->agg != Node::Count) {
                fail(QStringLiteral("%1 needs a value").arg(fn));
                return nullptr;
            }
            next();
            return n;
        }
        // The empty COUNT() has returned by now, so it may stand inside another aggregate, while
        // any nested one with an operand is refused.
        if (m_inAggregate) {
            fail(QStringLiteral("an aggregate inside an aggregate"));
            return nullptr;
        }
        m_inAggregate = true;
        n->a = expr();
        m_inAggregate = false;
        if (!n->a)
            return nullptr;
        if (!isSymbol(')')) {
            fail(QStringLiteral("missing )"));
            return nullptr;
        }
        next();
        return n;
    }

    QString m_text;
    const DataSet* m_ds;
    int m_pos = 0;
    Token m_tok;
    QString m_error;
    bool m_pageCount = false;
    bool m_inAggregate = false;
};

QVariant evalNode(const Node& n, const Scope& s);

// Evaluates the operand for each row from s.from up to, but not including, s.to. Null values are
// skipped and not counted, so the average of 4, null and 8 is 6.
QVariant aggregate(const Node& n, const Scope& s) {
    // Without an operand the rows are counted without reading any data, and a reversed range
    // counts as zero.
    if (n.agg == Node::Count && !n.a)
        return QVariant(qlonglong(qMax(0, s.to - s.from)));
    QVariant acc;
    qlonglong count = 0;
    Scope rowScope = s;
    for (int r = s.from; r < s.to; ++r) {
        rowScope.row = r;
        const QVariant v = evalNode(*n.a, rowScope);
        if (!v.isValid() || v.isNull())
            continue;
        if (n.agg == Node::Count) {
            ++count;
            continue;
        }
        if (n.agg == Node::Min || n.agg == Node::Max) {
            // Texts that read as numbers are compared as numbers, so the maximum of "9" and "10"
            // is 10; other values take part as they are.
            const QVariant x = isNumber(v) ? v : (toNumber(v).isValid() ? toNumber(v) : v);
            if (!acc.isValid() ||
                (n.agg == Node::Min ? compareValues(x, acc) < 0 : compareValues(x, acc) > 0))
                acc = x;
            ++count;
            continue;
        }
        const QVariant x = toNumber(v);
        // A text that is no number is left out of both the sum and the count, so it does not pull
        // the average down.
        if (!x.isValid())
            continue;
        acc = acc.isValid() ? arith(Op::Add, acc, x) : x;
        ++count;
    }
    switch (n.agg) {
    case Node::Count:
        return QVariant(count);
    case Node::Sum:
        // Over no values a sum is 0, whereas average, minimum and maximum are null.
        return acc.isValid() ? acc : QVariant(qlonglong(0));
    case Node::Avg:
        if (count == 0)
            return QVariant();
        if (numKind(acc) == NumKind::Dbl)
            return asDouble(acc) / double(count);
        // Integers and decimals are averaged through Money, which keeps the fraction that integer
        // division would drop.
        return moneyValue(asMoney(acc).dividedBy(count));
    default:
        return acc;
    }
}

QVariant evalNode(const Node& n, const Scope& s) {
    switch (n.kind) {
    case Node::Literal:
        return n.literal;
    case Node::Field:
        return fieldValue(s.dataSet, s.row, n.column, n.numeric);
    case Node::Var:
        switch (n.var) {
        case Node::Page:
            return QVariant(qlonglong(s.page));
        case Node::PageCount:
            return QVariant(qlonglong(s.pageCount));
        case Node::Date:
            return Clock::today();
        case Node::Time:
            return HuTime(Clock::time());
        case Node::DateTime:
            return HuShortDate(Clock::today()) + QLatin1Char(' ') + HuTime(Clock::time());
        case Node::Title:
            return s.title ? *s.title : QString();
        }
        return QVariant();
    case Node::Neg: {
        // Negates by subtracting from zero, so integers and Money keep their kind. A text that
        // reads as a number works as well; any other gives null.
        const QVariant v = toNumber(evalNode(*n.a, s));
        return v.isValid() ? arith(Op::Sub, QVariant(qlonglong(0)), v) : QVariant();
    }
    case Node::Binary: {
        const QVariant a = evalNode(*n.a, s);
        const QVariant b = evalNode(*n.b, s);
        const bool na = isNumber(a) || a.isNull() || !a.isValid();
        const bool nb = isNumber(b) || b.isNull() || !b.isValid();
        // Plus adds only if one side is a number and the other is a number or null; otherwise it
        // joins texts. So 5 + null is 5, '2' + 3 is "23", and two nulls give an empty text.
        if (n.op == Op::Add && !(na && nb && (isNumber(a) || isNumber(b))))
            return autoText(a) + autoText(b); // texts join
        // The other operators need a number on at least one side: '6' * '2' is null.
        if (!isNumber(a) && !isNumber(b))
            return QVariant();
        // Beside a number, a text is read as a number if it can be, and anything else counts as 0.
        // So '2' * 3 is 6 and 'x' * 3 is 0, while dividing by null gives null through the zero
        // check in arith().
        const QVariant x = isNumber(a) ? a : (toNumber(a).isValid() ? toNumber(a) : QVariant(qlonglong(0)));
        const QVariant y = isNumber(b) ? b : (toNumber(b).isValid() ? toNumber(b) : QVariant(qlonglong(0)));
        return arith(n.op, x, y);
    }
    case Node::Aggregate:
        return aggregate(n, s);
    }
    return QVariant();
}

} // namespace

// Replaces whatever was compiled before. On failure the old tree is dropped, so eval() gives null
// instead of the result of an earlier text.
bool Expression::compile(const QString& text, const DataSet* dataSet, QString* error) {
    Parser p(text, dataSet);
    std::unique_ptr<Node> root = p.parse();
    if (!root) {
        if (error)
            *error = p.error();
        m_root.reset();
        return false;
    }
    // The tree is constant once built, so copies of an Expression can share it.
    m_root = std::shared_ptr<const Node>(std::move(root));
    m_pageCount = p.pageCount();
    return true;
}

// An expression that was never compiled evaluates to null.
QVariant Expression::eval(const Scope& scope) const {
    return m_root ? evalNode(*m_root, scope) : QVariant();
}

} // namespace rpt::detail
