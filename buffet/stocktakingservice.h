#pragma once

// Stocktakings (kv_stand, kv_standelteres): the products to count in a store, the save of the counts
// as an open stocktaking, its close that books the differences as a goods receipt of type 3 and
// shares their value at sale price among the logins of the previous shift (kv_logintart), and its
// void. Plain operations on a connection, without widgets: the stocktaking screens call them, so do
// tests, the benchmark and the demo.
//
// The book quantity of a line is the store's stock read with a lock at the save, the moment the
// counts are taken as done: a sale between the start of the count and its save is in the book
// quantity, not booked again as a shortage. The save and the close are one unit each; the close locks
// the stocktaking and tests its state and that no newer one of the store is open, again under the
// lock, so two desks cannot close it twice. Both write the store's row (rakt_rev), so that a save and
// a close of one store are ordered on the nodes of a cluster too.

#include "deskinfo.h"
#include "goodsunit.h"
#include "money.h"
#include "sql.h"
#include "statementrunner.h"

#include <QDate>
#include <QList>
#include <QString>

class DbConnection;

// States of a stocktaking (kv_lezart).
enum StocktakingState { StocktakingOpen = 0, StocktakingClosed = 1, StocktakingVoided = 2 };

// A product to count: its id, name, group name and the store's stock (hasStock false when the store
// holds no stock row for it).
struct StocktakingRow {
    int productId = 0;
    QString name;
    QString group;
    Money stock;
    bool hasStock = false;
};

// A counted line as the entry grid gives it.
struct CountedLine {
    int productId = 0;
    Money counted;
};

class StocktakingService {
public:
    explicit StocktakingService(DbConnection& connection);

    DbConnection& connection() const { return m_db.connection(); }
    const QString& lastError() const { return m_db.error(); }

    // ---- Lists ------------------------------------------------------------------------------------
    // standQ: every column of kv_stand with rakt_name, sd (the day "YYYY.MM.DD") and st (the time
    // "HH:MM:SS"), newest first; with byDay only the days from..to, with clubId (not 0) only that
    // club's.
    static Sql ListSql(bool byDay, const QDate& from, const QDate& to, int clubId);
    // standlQ: the lines with c_name, ccs_name and elteres = ROUND(ste_mennydiff * car_brutto, 0) at the
    // price category, by product name.
    static Sql LinesSql(int stocktakingId, int priceCategory);
    // sumelteresQ: sumdiff = the sum of car_brutto * ste_mennydiff at the price category.
    static Sql DifferenceSql(int stocktakingId, int priceCategory);

    // ---- A new stocktaking --------------------------------------------------------------------------
    // The products of the store to count: active products of category 2 marked for stocktaking with a
    // stock row in the store, by group and product name; a row of stock 0 only with zeroRows (the
    // STANDNUL setting) and only when the product may be received or moved into the store.
    // Refusals: "kv_rakt" (store 0), "nostand" (nothing to count, type 1).
    GoodsResult RowsToCount(int storeId, bool zeroRows, QList<StocktakingRow>* rows);
    // One product as the grid's Insert adds it, with its stock in the store; false when there is no
    // such product.
    bool ProductRow(int storeId, int productId, StocktakingRow* row);

    // ---- Writes ------------------------------------------------------------------------------------
    // Saves the counts as a new open stocktaking of the store, each line's book quantity read from the
    // store's stock under a lock at this moment. On success "stand_ok", id the stocktaking, rows its
    // lines.
    GoodsResult Save(const DeskInfo& desk, int storeId, const QList<CountedLine>& lines);
    // Closes an open stocktaking: older open ones of the store are voided, the differences become a
    // goods receipt of type 3 that moves the stock (each line by its difference read as a whole
    // number), and the value of the differences at sale price (the default price category) is shared
    // out equally among the logins of the previous shift: those whose quick-login row links to a client
    // of a category other than 3 and 10, with a login-log row from the day of the newest closed
    // stocktaking of the store before this one (no lower bound without one) to this one's day, by
    // whole days. Refusals: "ste_azar" (not open, or no such
    // stocktaking), "se_newer" (a newer open stocktaking of the store). On success "kv_zar", id the
    // receipt, rows the login shares written.
    GoodsResult Close(const DeskInfo& desk, int stocktakingId);
    // Voids an open stocktaking. "ste_azar" when it is not open; "kv_ront" when voided.
    GoodsResult Void(const DeskInfo& desk, int stocktakingId);

private:
    // Raises the store's rakt_rev (a store that is gone is no failure).
    bool writeStore(int storeId);

    StatementRunner m_db;
};
