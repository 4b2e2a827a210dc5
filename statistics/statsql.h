#pragma once

// The statements of a statistics definition with the operator's filter values in them.
//
// A definition is the installation's own code; the filter values are the operator's input. A
// placeholder ("!!tol", "!!klub", "!!login", ...) therefore never becomes SQL text: it becomes a bound
// value. A small lexer reads the statement as MariaDB does (quoted texts in single and double quotes
// with their backslash escapes and doubled quotes, backtick names, comments):
//   - outside a literal a placeholder becomes "?", bound as a whole number (ids; dates as the number
//     YYYYMMDD, so "kb_datum >= !!tol" compares as it always did), the login's name as a text;
//   - inside a literal it becomes a piece of CONCAT('...', ?, '...'), bound as a text ("'!!login'" is
//     just "?");
//   - inside a comment it stays as it is;
//   - glued to a word outside a literal ("x!!klub", "!!klubx", a backtick name, a literal's charset
//     introducer) it is refused: a value must never become a part of a name.

#include "sql.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The values of the filter panels.
struct StatFilterValues {
    int penztar = 0, arkat = 0, ucsop = 0, rakt = 0, klub = 0, cikk = 0, tanar = 0;
    QDate tol, ig, onedt;
    QString login;
};

namespace StatSql {

// The placeholders, in the order in which the values are put in.
const QStringList& Placeholders();

// The statement with every placeholder made a bound value. False when a placeholder is glued to a
// word; *refused then names it ("!!klub").
bool Fill(const QString& text, const StatFilterValues& values, Sql* out, QString* refused = nullptr);

// The statements of a script: the text split at ";" outside literals, names and comments, each
// trimmed; blank ones are left out.
QStringList Split(const QString& text);

} // namespace StatSql
