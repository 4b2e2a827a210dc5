#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <initializer_list>

// A value that the log must never show (a password bound to a statement): bound as its text, logged
// as '***'.
struct SecretText {
    QString text;
};
Q_DECLARE_METATYPE(SecretText)

inline QVariant Secret(const QString& text) {
    return QVariant::fromValue(SecretText{text});
}

// One statement: SQL text with '?' placeholders and the values bound to them, in order. Values are
// never formatted into the text; the log shows the statement with its values rendered and every
// password masked. A statement without values runs as plain text (upgrade lines, DDL).
class Sql {
public:
    Sql() = default;
    Sql(const QString& text) : m_text(text) {}
    Sql(const char* text) : m_text(QString::fromUtf8(text)) {}
    Sql(const QString& text, const QVariantList& values) : m_text(text), m_values(values) {}
    Sql(const QString& text, std::initializer_list<QVariant> values) : m_text(text), m_values(values) {}

    // A statement whose text holds a secret that the server would not take as a placeholder (the
    // account statements): the log shows only "***", or <shown>, the statement with its secret masked.
    static Sql secretText(const QString& text, const QString& shown = QString()) {
        Sql s(text);
        s.m_secretText = true;
        s.m_shown = shown;
        return s;
    }

    const QString& text() const { return m_text; }
    const QVariantList& values() const { return m_values; }
    bool isEmpty() const { return m_text.trimmed().isEmpty(); }
    bool hasSecretText() const { return m_secretText; }
    Sql& bind(const QVariant& value) {
        m_values.append(value);
        return *this;
    }
    // Trims the text (blanks and control characters at both ends).
    Sql trimmed() const;
    // Appends text (and its values) to this statement.
    Sql& append(const Sql& more);

    // The statement as the log shows it.
    QString rendered() const;
    // The first word of the text in lower case, after blanks, comments and opening brackets.
    QString firstWord() const;
    // SELECT, SHOW, DESCRIBE, DESC, EXPLAIN (and WITH ... SELECT): statements that change nothing.
    bool isPureRead() const;

private:
    QString m_text;
    QVariantList m_values;
    bool m_secretText = false;
    QString m_shown;
};

// The literal the log shows for a bound value.
QString RenderSqlValue(const QVariant& value);
// Masks the passwords of a statement text: IDENTIFIED BY '...', PASSWORD('...'), SET PASSWORD ... =
// '...', and the stored-password column ql_pwd = '...'.
QString MaskPasswords(const QString& text);
// An account name that may go into an account statement: 1 to 80 letters, digits, '_', '.' and '-',
// not beginning with '.' or '-'.
bool IsValidAccountName(const QString& name);
