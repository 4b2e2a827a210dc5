#pragma once

// The report's expression language (see report.h) and the value rules it shares with the formats.
// Internal to the report layer.

#include <QString>
#include <QVariant>
#include <memory>

class DataSet;

namespace rpt::detail {

// Where an expression is evaluated: the current row, the rows its aggregates run over, the page.
struct Scope {
    const DataSet* dataSet = nullptr;
    int row = -1;
    int from = 0, to = 0; // aggregate rows [from, to)
    int page = 0;
    int pageCount = 0;
    const QString* title = nullptr;
};

class Expression {
public:
    // Reads the text; field names are looked up in the data set. A name the data set does not have is
    // an error when the data set is open; without an open data set fields are null.
    bool compile(const QString& text, const DataSet* dataSet, QString* error);
    QVariant eval(const Scope& scope) const;
    bool usesPageCount() const { return m_pageCount; }

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
    bool m_pageCount = false;
};

// True for values that are numbers (integers, floating point, Money).
bool isNumber(const QVariant& value);
// A value as a number: integers stay integers, decimal texts become Money (exact), other texts that
// read as numbers floating point; an invalid QVariant when it is not a number.
QVariant toNumber(const QVariant& value);
// A value of a field as expressions see it: numbers of numeric columns as numbers.
QVariant fieldValue(const DataSet* dataSet, int row, int column, bool numeric);
bool isNumericType(int metaTypeId);
// The Auto rendering of a value.
QString autoText(const QVariant& value);

} // namespace rpt::detail
