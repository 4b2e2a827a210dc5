/*
 * Sends the single-statement helpers through one function, run(), which checks the connection,
 * then the read-only mark, then logs, executes and, on failure, logs again. The kind decides the
 * path: Select and Exec work through the data set, while the others go straight to the connection
 * and leave the data set's rows alone until an optional refresh. InsertRowGroups stands apart: it
 * builds multi-row statements and hands them to the connection itself.
 */
#include "sqlhelpers.h"

#include "applog.h"
#include "corecontext.h"
#include "dataset.h"
#include "dbconnection.h"

namespace {
enum class Kind { Select, Exec, Delete, Insert, InsertRefresh, Modify, ModifyRefresh };

const char* failureKind(Kind k) {
    switch (k) {
    case Kind::Select:
        return "query";
    case Kind::Exec:
        return "manipulate";
    case Kind::Delete:
        return "delete";
    case Kind::Insert:
    case Kind::InsertRefresh:
        return "insert";
    case Kind::Modify:
    case Kind::ModifyRefresh:
        return "modify";
    }
    return "query";
}

bool run(Kind kind, DataSet* ds, const Sql& sql, QString& error) {
    error.clear();
    // A null data set gives false with an empty error text, which a caller cannot tell from an
    // empty result.
    if (!ds)
        return false;
    DbConnection* c = ds->connection();
    if (!c) {
        error = QStringLiteral("No database connection");
        return false;
    }
    if (!c->isOpen()) {
        // No answer is no "no row": the caller gets the reason (the lost-connection handling retries).
        error = c->notConnectedText();
        // Closing drops the rows of an earlier query, so that they cannot pass for the result of
        // this one.
        if (kind == Kind::Select)
            ds->close();
        return false;
    }
    const CoreContext& core = Core();
    // This test comes before the logging and the execution, so a skipped statement gets no "SQL"
    // log line and never reaches the server.
    if (c->readOnly() && !sql.isPureRead()) {
        c->noteWrite(true, sql);
        if (kind == Kind::Select) {
            ds->close();
            return false;
        }
        return true;
    }
    if (kind != Kind::Select)
        c->noteWrite(false, sql);

    // A plain select is not logged (its first word in lower case, as screens write them).
    const QString trimmed = sql.text().trimmed();
    // The test is case-sensitive and looks at the very start: "select ..." stays out of the log,
    // while "SELECT LAST_INSERT_ID()" or a select behind a bracket is written to it.
    const bool quietSelect = kind == Kind::Select && trimmed.startsWith(QLatin1String("select"));
    if (!quietSelect)
        WriteLog(core.logFile, core.loginName, QStringLiteral("SQL"), sql.rendered());

    bool ok;
    if (kind == Kind::Select) {
        ok = ds->open(sql, &error);
        Core().lastQuerySeconds = ds->lastOpenSeconds();
    } else if (kind == Kind::Exec) {
        ok = ds->execute(sql, &error);
    } else {
        ok = c->run(sql, nullptr, &error);
        if (ok) {
            // The write has already succeeded by now, so a failed re-read does not change the
            // result.
            if ((kind == Kind::Delete || kind == Kind::InsertRefresh || kind == Kind::ModifyRefresh) &&
                ds->isOpen()) {
                QString refreshError;
                ds->refresh(&refreshError);
            }
        } else if (error.contains(QLatin1String("foreign key constraint fails"))) {
            // The failure is recognised by the server's wording; other messages go back as they
            // are. Exec does not pass here and keeps the server's text.
            error = core.text(kind == Kind::Delete ? QStringLiteral("foreign") : QStringLiteral("foreign_e"));
        }
    }
    if (!ok) {
        WriteLog(core.dbErrorLogFile, core.loginName, QString::fromLatin1(failureKind(kind)), sql.rendered());
        return false;
    }
    if (kind == Kind::Select)
        return ds->totalCount() > 0;
    return true;
}
} // namespace

bool SqlSelect(DataSet* ds, const Sql& sql, QString& error) {
    return run(Kind::Select, ds, sql, error);
}
bool SqlExec(DataSet* ds, const Sql& sql, QString& error) {
    return run(Kind::Exec, ds, sql, error);
}
bool SqlDelete(DataSet* ds, const Sql& sql, QString& error) {
    return run(Kind::Delete, ds, sql, error);
}
bool SqlInsert(DataSet* ds, const Sql& sql, QString& error) {
    return run(Kind::Insert, ds, sql, error);
}
bool SqlInsertRefresh(DataSet* ds, const Sql& sql, QString& error) {
    return run(Kind::InsertRefresh, ds, sql, error);
}
bool SqlModify(DataSet* ds, const Sql& sql, QString& error) {
    return run(Kind::Modify, ds, sql, error);
}
bool SqlModifyRefresh(DataSet* ds, const Sql& sql, QString& error) {
    return run(Kind::ModifyRefresh, ds, sql, error);
}

bool InsertRowGroups(DbConnection& db, const QString& head, int columns, const QList<QVariantList>& rows,
                     QString* error, int batch) {
    // <columns> must be at least 1; 3 gives "(?, ?, ?)".
    const QString group =
        QLatin1Char('(') + QStringLiteral("?, ").repeated(columns - 1) + QStringLiteral("?)");
    // A step of 0 or less would keep the loop below from advancing.
    batch = qMax(1, batch);
    // 450 rows with a batch of 200 run as statements of 200, 200 and 50 rows; an empty list runs
    // nothing and gives true.
    for (qsizetype from = 0; from < rows.size(); from += batch) {
        const qsizetype count = qMin<qsizetype>(batch, rows.size() - from);
        QString text = head;
        text.reserve(head.size() + count * (group.size() + 2));
        QVariantList values;
        values.reserve(count * columns);
        for (qsizetype r = from; r < from + count; ++r) {
            if (r > from)
                text += QStringLiteral(", ");
            text += group;
            // The values are joined into one flat list, so each row must hold exactly <columns> of
            // them, or the values after it move to the wrong placeholders.
            values += rows[r];
        }
        if (!db.run(Sql(text, values), nullptr, error))
            return false;
    }
    return true;
}

bool LastWriteSkipped(const DbConnection* connection) {
    return connection && connection->lastWriteSkipped();
}
