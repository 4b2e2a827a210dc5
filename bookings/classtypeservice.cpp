/*
 * Keeps the register of class types: it lists them, turns a list row into the look of a timetable
 * block, and checks, saves and deletes them. Save and Delete hand the work to the shared register
 * and delete-guard helpers, supplying the statements, the references that block a delete and the
 * message keys. The display column tdemo is put together in the list's SQL and taken apart by
 * ParseDemo, so the two must agree on the order of its values.
 */
#include "classtypeservice.h"

#include "dataset.h"
#include "dbconnection.h"
#include "typednumber.h"

#include <QStringList>

ClassTypeService::ClassTypeService(DbConnection& connection) : m_db(connection) {}

Sql ClassTypeService::ListSql() {
    return Sql(QStringLiteral(
        "select ot_id, ot_name, ot_color, ot_hossz, ot_text_color, ot_text_size, ot_text_isbold,"
        " ot_text_isitalic, concat(ot_color, ';', ot_text_color, ';', ot_text_size, ';', ot_text_isbold, ';',"
        " ot_text_isitalic, ';') as tdemo from kv_oratipus order by ot_name"));
}

ClassTypeLook ClassTypeService::LookOf(const DataSet& q) {
    ClassTypeLook t;
    t.id = q.toInt(QStringLiteral("ot_id"));
    t.name = q.str(QStringLiteral("ot_name"));
    // Colours go through a 64-bit read because an unsigned 32-bit value may exceed the int range:
    // 0x80000012 is 2147483666, above 2147483647.
    t.background = quint32(q.toLongLong(QStringLiteral("ot_color")));
    t.textColor = quint32(q.toLongLong(QStringLiteral("ot_text_color")));
    t.duration = q.toInt(QStringLiteral("ot_hossz"));
    t.fontSize = q.toInt(QStringLiteral("ot_text_size"));
    t.bold = q.toInt(QStringLiteral("ot_text_isbold")) != 0;
    t.italic = q.toInt(QStringLiteral("ot_text_isitalic")) != 0;
    return t;
}

ClassTypeDemo ClassTypeService::ParseDemo(const QString& tdemo) {
    ClassTypeDemo d;
    const QStringList parts = tdemo.split(QLatin1Char(';'));
    // A position past the end of the list gives an empty string, which is no number, so the
    // fallback applies. "255;0;12;1;0;" splits into six parts; the empty one after the last
    // semicolon is not read.
    auto part = [&](int i, qlonglong fallback) {
        bool ok = false;
        const qlonglong v = parts.value(i).trimmed().toLongLong(&ok);
        return ok ? v : fallback;
    };
    d.color = quint32(part(0, d.color));
    d.textColor = quint32(part(1, d.textColor));
    d.size = int(part(2, d.size));
    d.bold = part(3, 0) != 0;
    d.italic = part(4, 0) != 0;
    return d;
}

QString ClassTypeService::Validate(const ClassTypeForm& form) {
    return form.name.isEmpty() ? QStringLiteral("err_otnam") : QString();
}

RegisterSaveResult ClassTypeService::Save(const ClassTypeForm& form, int clubId) {
    // A form refused by Validate runs no statement, so an earlier failure's text would otherwise
    // still stand in error().
    m_db.clearError();
    RegisterSaveResult r;
    r.messageKey = Validate(form);
    if (!r.messageKey.isEmpty())
        return r;
    // The order follows the placeholders that both statements share; the insert then appends the
    // club and the update the id, which is why the update cannot move a class type to another
    // club.
    const QVariantList values = {form.name,
                                 qlonglong(form.color),
                                 NumberOr(form.duration, 30),
                                 qlonglong(form.textColor),
                                 NumberOr(form.size, 10),
                                 form.bold ? 1 : 0,
                                 form.italic ? 1 : 0};
    return SaveRegisterRow(
        m_db, form.id,
        Sql(QStringLiteral("insert into kv_oratipus (ot_id, ot_name, ot_color, ot_hossz, ot_text_color,"
                           " ot_text_size, ot_text_isbold, ot_text_isitalic, kv_klubid)"
                           " values (0, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values + QVariantList{clubId}),
        Sql(QStringLiteral(
                "update kv_oratipus set ot_name = ?, ot_color = ?, ot_hossz = ?, ot_text_color = ?,"
                " ot_text_size = ?, ot_text_isbold = ?, ot_text_isitalic = ? where ot_id = ?"),
            values + QVariantList{form.id}),
        QStringLiteral("orat_save"), QStringLiteral("orat_upd"));
}

const DeleteGuard& ClassTypeService::Guard() {
    static const DeleteGuard guard{QStringLiteral("kv_oratipus"),
                                   QStringLiteral("ot_id"),
                                   {{QStringLiteral("kv_hetiorarend"), QStringLiteral("ho_oratipus")}},
                                   {}};
    return guard;
}

bool ClassTypeService::InUse(int id, QString* table) {
    // Uses the same references as Delete, so both judge a class type by one rule.
    return CountReferences(m_db, Guard().refs, id, table);
}

DeleteResult ClassTypeService::Delete(int id) {
    DeleteResult r = GuardedDelete(m_db.connection(), Guard(), id);
    if (r.outcome == DeleteOutcome::Deleted)
        r.messageKey = QStringLiteral("orat_del");
    // The guarded delete runs on the connection and not through m_db, so its text is copied here
    // for error() to return it.
    m_db.setError(r.error);
    return r;
}
