#pragma once

// What the goods documents (receipts, stocktakings, transfers) share: the outcome of an operation, the
// unit of work it runs in, and exact arithmetic on four-decimal quantities and prices.

#include "money.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class StatementRunner;
class Transaction;

// The outcome of a goods operation, as the screen reports it: on success the information's message
// key (empty when the operation did nothing and says nothing); on a refusal the key of the refusal
// (shown as an error) and nothing written; on a database failure the database's text and nothing
// written; when the unit's COMMIT went unanswered and its outcome could not be learnt, the unit's text
// ("db_unitunk"), never the success key the operation set before its commit.
struct GoodsResult {
    bool ok = false;
    QString messageKey;
    QString error;
    int id = 0;         // the document written: a receipt head, a stocktaking, a transfer
    int cashItemId = 0; // the cash item booked with it, 0 when none
    int rows = 0;       // lines written or moved

    bool refused() const { return !ok && !messageKey.isEmpty(); }
};

// Runs <work> as one unit on the connection of <db>: <work> returns false to roll everything back,
// after putting a refusal's key into result.messageKey (or leaving the database's text in db.error()).
// A unit cut by a lost connection or a deadlock runs again from its start, so <work> starts from a
// clean result each time. A read-only database refuses with "db_rosave" before anything runs.
bool RunGoodsUnit(StatementRunner& db, GoodsResult& result, const std::function<bool(Transaction&)>& work);

// Sets the refusal's key and returns false (for `return refuse(r, "bev_nor");`).
inline bool Refuse(GoodsResult& result, const char* key) {
    result.messageKey = QString::fromLatin1(key);
    return false;
}

// a × b rounded half away from zero to four decimals, exact (a price times a quantity).
Money MultiplyExact(Money a, Money b);

// "?, ?, ?" for n values, to bind a list of ids into "in (...)".
QString Placeholders(int n);
// The ids as values to bind.
QVariantList IdValues(const QList<int>& ids);
