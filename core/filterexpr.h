#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// A data set's client-side filter, written as a filter text: comparisons of a field with a value
// (=, <>, !=, <, >, <=, >=), "field is [not] null", joined with and / or / not and brackets. Texts
// are quoted with single quotes (a quote inside is doubled); a text ending in "*" compared with = or
// <> matches every value that begins with the rest. Numbers are plain ("12", "-3.5"); dates compare
// with texts in the forms 2026-12-17, 2026.12.17, "2026. 12. 17." and 20261217. Evaluated on rows held
// in memory; nothing of it is ever sent to the server.
class FilterExpr {
public:
    struct Node;

    FilterExpr();
    ~FilterExpr();
    FilterExpr(FilterExpr&&) noexcept;
    FilterExpr& operator=(FilterExpr&&) noexcept;

    // Parses the text against the field names (found without regard to case). An empty text gives a
    // filter that passes every row. Returns false with a message on a text it cannot read.
    bool parse(const QString& text, const QStringList& fieldNames, QString* error = nullptr);
    bool isEmpty() const { return !m_root; }
    // Whether a row passes; row holds the values in field order; types the fields' types.
    bool matches(const std::vector<QVariant>& row, const std::vector<QMetaType>& types,
                 bool caseInsensitive) const;

    // Compares a field value with a filter value: <0, 0, >0; false when they cannot be compared.
    static bool compareValues(const QVariant& field, QMetaType fieldType, const QVariant& literal,
                              bool caseInsensitive, int* result);
    // A date from a filter text, or an invalid date.
    static QDate parseDateLiteral(const QString& text);

private:
    std::unique_ptr<Node> m_root;
};
