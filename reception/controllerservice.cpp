/*
 * Writes controllers, their channels and proxy rows, and device types, each call leaving its
 * failure text in m_error. Single statements run directly on a local DataSet, while deletes that
 * must first look for references and the channel save run in a transaction. The writing methods
 * clear m_error first, so a text found there afterwards belongs to the last call. Callers need it
 * where a returned 0 is ambiguous: an insert gives 0 both on an error and when the write was
 * skipped.
 */
#include "controllerservice.h"

#include "dbconnection.h"
#include "deleteguard.h"
#include "sqlhelpers.h"
#include "transaction.h"

// The order matters where several tables refer to the same row, as only the first one found is
// reported.
const QList<RefColumn> ControllerRefTables = {{QStringLiteral("kv_termek"), QStringLiteral("terem_vezerlo")}};
const QList<RefColumn> DeviceTypeRefTables = {
    {QStringLiteral("kv_vezerlo_chn"), QStringLiteral("vch_chn_type")},
    {QStringLiteral("kv_cikk"), QStringLiteral("c_mach_type")}};

// The whole trimmed text must be a number that fits an int: " 80 " gives 80, while "80x", "1.5"
// and "3000000000" give 0. A typed 0 cannot be told from a wrong text.
int EditNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

ControllerService::ControllerService(DbConnection& db) : m_db(db) {}

bool ControllerService::exec(DataSet& q, const Sql& sql, bool insert) {
    QString err;
    const bool ok = insert ? SqlInsert(&q, sql, err) : SqlModify(&q, sql, err);
    // The helper's own text comes first; the connection's last error fills in when the helper gave
    // none. On success m_error is left alone, so the caller has to clear it beforehand.
    if (!ok)
        m_error = err.isEmpty() ? m_db.lastErrorText() : err;
    return ok;
}

// Must follow the insert at once on the same connection, since LAST_INSERT_ID() is kept per
// connection.
int ControllerService::lastInsertId(DataSet& q) {
    // After a skipped write the server would still answer with the id of some earlier insert, so 0
    // is returned, with m_error left empty.
    if (LastWriteSkipped(&m_db))
        return 0;
    QString err;
    if (!SqlSelect(&q, Sql("select LAST_INSERT_ID() as id"), err)) {
        m_error = err;
        return 0;
    }
    return q.toInt(QStringLiteral("id"));
}

// ---- Controllers -------------------------------------------------------------------------------------

QString ControllerService::CheckController(const QString& ip, const QString& port, const QString& channels) {
    // The checks run in a fixed order and stop at the first failure: with address and port both
    // empty only "er_vbip" is returned.
    if (ip.trimmed().isEmpty())
        return QStringLiteral("er_vbip");
    if (EditNumber(port) == 0)
        return QStringLiteral("er_vbpo");
    if (EditNumber(channels) == 0)
        return QStringLiteral("er_vbch");
    return QString();
}

int ControllerService::InsertController(const QString& ip, int port, int channels, int clubId) {
    m_error.clear();
    DataSet q(&m_db);
    // The 0 for vh_id makes the server assign the next id, which lastInsertId then reads. The
    // values follow the column list, so channels comes before port, unlike in the parameters.
    if (!exec(q,
              Sql("insert into kv_vezerlo (vh_id, vh_ip, vh_channels, vh_port, kv_klubid) values (0, ?, ?, "
                  "?, ?)",
                  {ip, channels, port, clubId}),
              true))
        return 0;
    return lastInsertId(q);
}

bool ControllerService::UpdateController(int id, const QString& ip, int port, int channels) {
    m_error.clear();
    DataSet q(&m_db);
    return exec(q, Sql("update kv_vezerlo set vh_ip = ?, vh_channels = ?, vh_port = ? where vh_id = ?",
                       {ip, channels, port, id}));
}

QString ControllerService::ControllerInUse(int id) {
    DataSet q(&m_db);
    return FirstReferencingTable(&q, ControllerRefTables, id, &m_error);
}

// Deletes a row and its dependants unless a table in refs points to it. The lambda reports through
// the captured referenced and m_error, and the outcome is worked out after the transaction: Failed
// first, then Referenced, else Done.
ControllerService::Outcome ControllerService::deleteGuarded(const Sql& lock, const QList<RefColumn>& refs,
                                                            const QList<Sql>& deletes, int id,
                                                            QString* refTable) {
    m_error.clear();
    QString referenced;
    QString err;
    const bool ok = RunInTransaction(
        m_db,
        [&](Transaction&) {
            // Both results start empty inside the unit, so a repeated run would not carry over
            // what an earlier one found.
            referenced.clear();
            m_error.clear();
            DataSet q(&m_db);
            QString e;
            // The row stays locked to the end, so nothing comes to refer to it between the guard and
            // the delete.
            if (!SqlSelect(&q, lock, e) && !e.isEmpty()) {
                m_error = e;
                return false;
            }
            referenced = FirstReferencingTable(&q, refs, id, &e);
            // A reference is no database error, so the unit ends as a success with nothing
            // deleted, and Referenced is returned below.
            if (!referenced.isEmpty())
                return true;
            // The statements run in list order, and the first failure ends the unit with false, so
            // that a part of the deletes is not kept alone.
            for (const Sql& d : deletes) {
                if (!SqlDelete(&q, d, e)) {
                    m_error = e;
                    return false;
                }
            }
            return true;
        },
        err);
    if (!ok) {
        // The failed statement's own text is kept; the transaction's text is used only when the
        // lambda left none.
        if (m_error.isEmpty())
            m_error = err;
        return Outcome::Failed;
    }
    if (!referenced.isEmpty()) {
        if (refTable)
            *refTable = referenced;
        return Outcome::Referenced;
    }
    return Outcome::Done;
}

ControllerService::Outcome ControllerService::DeleteController(int id, QString* refTable) {
    // Channel rows go before the controller they belong to. The lock is taken on the controller
    // row, the one that the rooms refer to.
    return deleteGuarded(Sql("select vh_id from kv_vezerlo where vh_id = ? for update", {id}),
                         ControllerRefTables,
                         {Sql("delete from kv_vezerlo_chn where vch_vh_id = ?", {id}),
                          Sql("delete from kv_vezerlo where vh_id = ?", {id})},
                         id, refTable);
}

// ---- Channels and proxies ----------------------------------------------------------------------------

ControllerService::Outcome ControllerService::SaveChannel(int controllerId, int channel, int deviceType) {
    m_error.clear();
    bool existed = false;
    QString err;
    const bool ok = RunInTransaction(
        m_db,
        [&](Transaction&) {
            DataSet q(&m_db);
            QString e;
            // The select only decides between Added and Changed in the result; the upsert below
            // does the writing in both cases. No row gives false with e empty, which is not an
            // error.
            existed =
                SqlSelect(&q,
                          Sql("select vch_id from kv_vezerlo_chn where vch_vh_id = ? and vch_channel = ? "
                              "for update",
                              {controllerId, channel}),
                          e);
            if (!e.isEmpty()) {
                m_error = e;
                return false;
            }
            // One row per controller and channel: the unique key makes a second desk's insert wait.
            return exec(
                q,
                Sql("insert into kv_vezerlo_chn (vch_id, vch_vh_id, vch_channel, vch_chn_type, vch_time) "
                    "values (0, ?, ?, ?, 0) on duplicate key update vch_chn_type = values(vch_chn_type)",
                    {controllerId, channel, deviceType}),
                true);
        },
        err);
    if (!ok) {
        if (m_error.isEmpty())
            m_error = err;
        return Outcome::Failed;
    }
    return existed ? Outcome::Changed : Outcome::Added;
}

bool ControllerService::RemoveChannel(int controllerId, int channel) {
    m_error.clear();
    DataSet q(&m_db);
    QString err;
    if (SqlDelete(&q,
                  Sql("delete from kv_vezerlo_chn where vch_vh_id = ? and vch_channel = ?",
                      {controllerId, channel}),
                  err))
        return true;
    m_error = err;
    return false;
}

// One statement needs no transaction, and since no row is looked up first, the result is Done for
// a new and a changed row alike.
ControllerService::Outcome ControllerService::SaveProxy(int controllerId, int channel, int deviceType) {
    m_error.clear();
    DataSet q(&m_db);
    // The row by position: id, controller, channel, device type.
    if (!exec(q,
              Sql("insert into kv_vezerlo_proxy values (0, ?, ?, ?) "
                  "on duplicate key update vpr_proxy_type = values(vpr_proxy_type)",
                  {controllerId, channel, deviceType}),
              true))
        return Outcome::Failed;
    return Outcome::Done;
}

bool ControllerService::RemoveProxy(int proxyId) {
    m_error.clear();
    DataSet q(&m_db);
    QString err;
    if (SqlDelete(&q, Sql("delete from kv_vezerlo_proxy where vpr_id = ?", {proxyId}), err))
        return true;
    m_error = err;
    return false;
}

// ---- Device types ------------------------------------------------------------------------------------

int ControllerService::InsertDeviceType(const QString& name, int delay, int alarm, int operating) {
    m_error.clear();
    DataSet q(&m_db);
    // The alarm code goes before the operating time here and in the update, as in the parameters;
    // both are ints, so a swap would compile unnoticed.
    if (!exec(q,
              Sql("insert into kv_machine_type (mat_id, mat_type_name, mat_delay, mat_riaszt, mat_uzem) "
                  "values (0, ?, ?, ?, ?)",
                  {name, delay, alarm, operating}),
              true))
        return 0;
    return lastInsertId(q);
}

bool ControllerService::UpdateDeviceType(int id, const QString& name, int delay, int alarm, int operating) {
    m_error.clear();
    DataSet q(&m_db);
    return exec(
        q, Sql("update kv_machine_type set mat_type_name = ?, mat_delay = ?, mat_riaszt = ?, mat_uzem = ? "
               "where mat_id = ?",
               {name, delay, alarm, operating, id}));
}

QString ControllerService::DeviceTypeInUse(int id) {
    DataSet q(&m_db);
    return FirstReferencingTable(&q, DeviceTypeRefTables, id, &m_error);
}

ControllerService::Outcome ControllerService::DeleteDeviceType(int id, QString* refTable) {
    // With a type used by both a channel and a product, refTable gets kv_vezerlo_chn, the first in
    // DeviceTypeRefTables, and the type stays.
    return deleteGuarded(Sql("select mat_id from kv_machine_type where mat_id = ? for update", {id}),
                         DeviceTypeRefTables, {Sql("delete from kv_machine_type where mat_id = ?", {id})}, id,
                         refTable);
}
