#include "goodsunit.h"

#include "dbconnection.h"
#include "registerrows.h"
#include "statementrunner.h"
#include "transaction.h"

bool RunGoodsUnit(StatementRunner& db, GoodsResult& result, const std::function<bool(Transaction&)>& work) {
    db.clearError();
    result = GoodsResult();
    if (db.connection().readOnly()) {
        result.messageKey = QString::fromLatin1(ReadOnlyRefusal); // nothing would be kept
        return false;
    }
    QString err;
    bool workDone = false; // the last run of <work> asked to commit
    const bool ok = RunInTransaction(
        db.connection(),
        [&](Transaction& tx) {
            // A run again after a lost connection starts clean.
            db.clearError();
            result = GoodsResult();
            workDone = work(tx);
            return workDone;
        },
        err);
    if (ok) {
        result.ok = true;
        return true;
    }
    result.ok = false;
    // The work was done but the unit did not commit (or whether it did is not known): the key the work
    // set for its success says nothing then; the unit's text says what happened.
    if (workDone)
        result.messageKey.clear();
    if (result.messageKey.isEmpty()) {
        result.error = db.error().isEmpty() ? err : db.error();
        if (result.error.isEmpty())
            result.error = QStringLiteral("The operation was rolled back");
        db.setError(result.error);
    }
    // Nothing of a unit that did not commit stays.
    result.id = 0;
    result.cashItemId = 0;
    result.rows = 0;
    return false;
}

Money MultiplyExact(Money a, Money b) {
    const __int128 p = __int128(a.units()) * b.units();
    const __int128 scale = Money::Scale;
    __int128 q = p / scale;
    const __int128 rest = p % scale;
    if (rest * 2 >= scale)
        ++q;
    else if (rest * 2 <= -scale)
        --q;
    return Money::fromUnits(int64_t(q));
}

QString Placeholders(int n) {
    QString s;
    s.reserve(n * 3);
    for (int i = 0; i < n; ++i)
        s += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return s;
}

QVariantList IdValues(const QList<int>& ids) {
    QVariantList values;
    values.reserve(ids.size());
    for (int id : ids)
        values << id;
    return values;
}
