#pragma once

// Stores (kv_raktarak) and stock (kv_raktmenny): the one operation through which every movement of
// goods changes a stock quantity, the stock reads, the store register and the recalculation of a
// store's stock from the documents. Plain operations on a connection, without widgets.
//
// The stock of a store and product always equals what the documents give:
//     goods receipt lines (kv_bevetelezes: receipts, their reversals and stocktaking corrections),
//         each read as a whole number, an exact half to the even neighbour (WholeQuantity)
//   - buffet sale lines (kv_bufe; a reversing line carries the negated quantity, so it adds back)
//   - lines of closed transfers out of the store + lines of closed transfers into it (kv_tm_tetel)
// Every writer of such a document line calls ChangeStock with the same quantity in the same
// transaction as the line, so that the line and its stock are stored together or not at all.
//
// Quantities are exact four-decimal values (Money), as the DECIMAL(15,4) columns hold them.

#include "deskinfo.h"
#include "money.h"
#include "registerrows.h"
#include "sql.h"
#include "statementrunner.h"

#include <QString>
#include <functional>

class DbConnection;

// The tables that refer to a store, in the order its delete guard counts them (transfer lines by their
// source and by their target).
extern const QList<RefColumn> StoreRefTables;

// "rakt_save" / "rakt_upd"; "err_raktna" for an empty name.
using StoreSaveResult = RegisterSaveResult;

struct RecalculationResult {
    bool ok = false;
    int rows = 0;       // stock rows set
    QString messageKey; // "ra_kot" when no store was given; "rb_kesz" when done
    QString error;      // the database's text, or that the database is read-only: nothing was changed
};

class StockService {
public:
    explicit StockService(DbConnection& connection);

    DbConnection& connection() const { return m_db.connection(); }
    const QString& lastError() const { return m_db.error(); }

    // A document quantity read as the whole number that a goods receipt line or a stocktaking
    // difference moves: an exact half goes to the even neighbour (1.4 -> 1, 2.5 -> 2, -2.5 -> -2).
    static Money WholeQuantity(Money quantity) { return quantity.roundedHalfEven(0); }

    // ---- Movements and reads -------------------------------------------------------------------------
    // Adds the signed quantity to the stock of the product in the store: one statement that creates the
    // row on the first movement of the pair (a quantity of 0 creates it with 0) and otherwise adds to
    // it, with no lower limit. It runs only inside the caller's transaction, so that a failure here
    // fails the caller's whole unit; outside a transaction it refuses and changes nothing. A new row
    // carries the desk's club. Callers that move several lines move them in store and product order,
    // so that two desks lock the rows in the same order.
    bool ChangeStock(int productId, int storeId, Money quantity, const DeskInfo& desk);
    // The stock of the product in the store; 0 (and *found false) when the pair has no row. Inside a
    // transaction the row is locked, so a check and the movement that follows it are one step.
    Money StockOf(int storeId, int productId, bool* found = nullptr);

    // ---- Lists ------------------------------------------------------------------------------------
    // raktQ: every store of every club by name.
    static Sql StoreListSql();
    // raktlQ: every stock row of an active product with rakt_name, c_name, c_id, ccs_name, ccs_id, by
    // product name.
    static Sql StockListSql();
    // The stock rows of one store, as raktlQ holds them.
    static Sql StoreStockSql(int storeId);
    // raktsQ: per active product the sum of its stock over every store as m, with c_name, c_id,
    // ccs_name, ccs_id, by product name.
    static Sql StockTotalsSql();

    // ---- Stores -----------------------------------------------------------------------------------
    // Inserts (id 0) or renames the store; the name is required.
    StoreSaveResult SaveStore(int storeId, const QString& name, int clubId);
    bool StoreInUse(int storeId, QString* refTable = nullptr);
    // Deletes a store that nothing refers to (a stock row of 0 refers to it too). "rakt_del".
    DeleteResult DeleteStore(int storeId);

    // ---- Recalculation ------------------------------------------------------------------------------
    // Sets the stock rows of the store (of one product, or of every product that has a row there) to
    // what the documents give (see above); only closed transfers count. No row is created. The run is
    // one transaction that first locks the store's stock rows, so that a movement of another desk
    // waits for it and is added afterwards, never lost; a failure changes nothing.
    RecalculationResult RecalculateStock(int storeId, int productId = 0);
    // Called inside the recalculation's transaction after the sums are read and before the rows are
    // set (for tests that move stock from another connection at that moment).
    std::function<void()> afterSumsRead;

private:
    StatementRunner m_db;
};
