#pragma once

// The cash registers (kv_penztarak): their list, which every register picker of the program runs
// over, and creating, renaming and deleting one.

#include "deleteguard.h"
#include "sql.h"

#include <QList>
#include <QString>
#include <memory>

class StatementRunner;
class DbConnection;

// The tables that refer to a register, in the order the delete guard counts them.
extern const QList<RefColumn> RegisterRefTables;

class CashRegisterService {
public:
    explicit CashRegisterService(DbConnection& connection);
    ~CashRegisterService();
    DbConnection& connection() const;

    // Every register of every club: pz_id and pz_name, in no order.
    static Sql ListSql();

    struct Result {
        bool ok = false;
        int id = 0;
        QString messageKey; // "pz_sav", "pz_upd", "pz_del"; "pz_non" for a save without a name
        QString refTable;   // a delete refused: the table that refers to the register
        QString error;      // the database's text
    };
    // Renames register <id>, or creates one of the club when <id> is 0.
    Result Save(int id, const QString& name, int clubId);
    // Deletes a register that no opening, closing or cash item refers to: the register's row locked,
    // the guard counted and the row deleted in one unit, so that no booking slips in between.
    Result Delete(int id);

private:
    std::unique_ptr<StatementRunner> m_db;
};
