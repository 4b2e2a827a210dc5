/*
 * Writes and deletes cash registers and reports each outcome in a Result instead of showing it.
 * Save picks update or insert by the id, while Delete locks, checks for references and removes in
 * one transaction. A caller tells a refusal from a failure by refTable and error.
 */
#include "registers.h"

#include "dbconnection.h"
#include "statementrunner.h"
#include "transaction.h"

// A further table that refers to registers must be added here, or Delete will not count it.
const QList<RefColumn> RegisterRefTables = {
    {"kv_pzaras", "pz_penztar"},
    {"kv_ptetel", "pt_penztar"},
};

CashRegisterService::CashRegisterService(DbConnection& connection)
    : m_db(std::make_unique<StatementRunner>(connection)) {}

CashRegisterService::~CashRegisterService() = default;

DbConnection& CashRegisterService::connection() const {
    return m_db->connection();
}

Sql CashRegisterService::ListSql() {
    return Sql(QStringLiteral("select pz_id, pz_name from kv_penztarak"));
}

CashRegisterService::Result CashRegisterService::Save(int id, const QString& name, int clubId) {
    Result r;
    m_db->clearError();
    if (name.isEmpty()) {
        r.messageKey = QStringLiteral("pz_non");
        return r;
    }
    if (id != 0) {
        if (!m_db->modify(
                Sql(QStringLiteral("update kv_penztarak set pz_name = ? where pz_id = ?"), {name, id}))) {
            r.error = m_db->error();
            return r;
        }
        r.ok = true;
        r.id = id;
        r.messageKey = QStringLiteral("pz_upd");
        return r;
    }
    if (!m_db->insert(
            Sql(QStringLiteral("insert into kv_penztarak (pz_id, pz_name, kv_klubid) values (0, ?, ?)"),
                {name, clubId}))) {
        r.error = m_db->error();
        return r;
    }
    r.ok = true;
    // The insert sends 0 as pz_id, so the real id is read back here.
    r.id = m_db->lastInsertId();
    r.messageKey = QStringLiteral("pz_sav");
    return r;
}

CashRegisterService::Result CashRegisterService::Delete(int id) {
    Result r;
    m_db->clearError();
    if (id == 0)
        return r;
    QString err;
    const bool ok = RunInTransaction(
        m_db->connection(),
        [&](Transaction&) {
            r.refTable.clear();
            // A select that returns false without an error text does not stop the unit; only a
            // database error does.
            if (!m_db->select(
                    Sql(QStringLiteral("select pz_id from kv_penztarak where pz_id = ? for update"), {id})) &&
                !m_db->error().isEmpty())
                return false;
            r.refTable = FirstReferencingTable(&m_db->q(), RegisterRefTables, id, &err);
            if (!r.refTable.isEmpty())
                return true; // refused: nothing was written, the unit ends
            return m_db->remove(Sql(QStringLiteral("delete from kv_penztarak where pz_id = ?"), {id}));
        },
        err);
    if (!ok) {
        // The statement's own error comes before the transaction's.
        r.error = m_db->error().isEmpty() ? err : m_db->error();
        // Cleared so that a failure is not taken for a refusal.
        r.refTable.clear();
        return r;
    }
    if (!r.refTable.isEmpty()) {
        r.error = err; // a count that failed refuses as well
        return r;
    }
    r.ok = true;
    r.id = id;
    r.messageKey = QStringLiteral("pz_del");
    return r;
}
