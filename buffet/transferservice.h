#pragma once

// Transfers of goods between stores (kv_tm_head, kv_tm_tetel): lines of product, source store, target
// store and quantity collected in a pending transfer, and its close, which moves every line's quantity
// out of its source and into its target. Plain operations on a connection, without widgets: the
// transfer screen (TFR_termekmozgas) calls them, so do tests, the benchmark and the demo.
//
// The head is the lock of a transfer: adding or deleting a line writes it (tmh_rev) and refuses a
// closed one, and the close locks it and moves the stock only when it finds it pending. So a transfer
// moves its stock exactly once, and a line added while another desk closes the transfer is refused
// rather than left unmoved; written, not only locked, so that this holds on the nodes of a cluster too.

#include "deskinfo.h"
#include "goodsunit.h"
#include "money.h"
#include "sql.h"
#include "statementrunner.h"

#include <QString>

class DbConnection;

struct TransferLine {
    int transferId = 0; // the pending transfer; 0: the line starts a new one
    int productId = 0;
    int fromStore = 0;
    int toStore = 0;
    Money quantity; // stored with two decimals
};

class TransferService {
public:
    explicit TransferService(DbConnection& connection);

    DbConnection& connection() const { return m_db.connection(); }
    const QString& lastError() const { return m_db.error(); }

    // ---- Lists ------------------------------------------------------------------------------------
    // rmheadQ: every transfer (tmh_id, tmh_date, tmh_login, tmh_closed) with tmhtyp, the text of
    // "tmhza" (closed) or "tmhfg" (pending) in the language, newest first.
    static Sql HeadListSql(const QString& languageCode);
    // rmtetelQ: the lines of a transfer with c_name, r1name (source) and r2name (target).
    static Sql LineListSql(int transferId);

    // ---- Writes ------------------------------------------------------------------------------------
    // Adds a line, creating the transfer when the line names none. Refusals in this order: "etm_r"
    // (no source), "etm_rt" (no target), "etm_rrt" (source equals target), "etm_cid" (no product),
    // "etm_men" (quantity 0), "etm_cls" (the transfer is closed); then, unless <belowZeroAllowed> (the
    // MOZGMODULMIN setting): no stock row of the desk's club in the source adds nothing and says
    // nothing (ok false, no key, no error), and "minmenny" when that stock read as a whole number is
    // below the quantity; last "cikktorak" (the product may not be moved into the target). On success
    // id is the transfer (new or given), no message.
    GoodsResult AddLine(const DeskInfo& desk, const TransferLine& line, bool belowZeroAllowed);
    // Deletes a line of a pending transfer ("etm_cls" when its transfer is closed).
    GoodsResult DeleteLine(const DeskInfo& desk, int lineId);
    // Closes a pending transfer: each line's quantity out of its source and into its target (no lower
    // limit), then the head closed; "tmclosed". A closed transfer (closed meanwhile by another desk)
    // gives ok with no message and moves nothing; transfer 0 (none yet) moves nothing and gives
    // "tmclosed". rows: the lines moved.
    GoodsResult Close(const DeskInfo& desk, int transferId);

private:
    // Raises the head's tmh_rev (a head that is gone is no failure).
    bool writeHead(int transferId);

    StatementRunner m_db;
};
