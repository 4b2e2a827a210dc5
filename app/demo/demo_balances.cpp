// The demo club's balances: a client in credit who paid in by several means (one mixed payment) and
// took some money out, a client in debt who bought a pass on his balance (its rebate credited) and
// paid part of it, and a group's pay-in; every balance equals what its lists add up to. The health
// funds are plain rows of db/demo.

#include "balances.h"
#include "clientservice.h"
#include "dataset.h"
#include "dbconnection.h"
#include "demo.h"
#include "transaction.h"

namespace {
Money M(const char* text) {
    return Money::fromString(QString::fromLatin1(text));
}

bool failed(const BalanceOutcome& outcome, QString& error) {
    if (outcome.ok)
        return false;
    error = outcome.messageKey.isEmpty() ? outcome.error : outcome.messageKey;
    return true;
}

// A pass bought on the client's balance, with its rebate credited, as the pass sale books it: the
// pass and the two balance movements in one unit.
bool passOnBalance(DemoContext& context, int clientId, Money price, Money rebate, QString& error) {
    return RunInTransaction(
        context.db,
        [&](Transaction&) {
            DataSet q(&context.db);
            QString err;
            int templateId = 0;
            if (q.open(Sql(QStringLiteral("select min(bm_id) as id from kv_berletmintak")), &err))
                templateId = q.toInt(QStringLiteral("id"));
            if (!context.db.run(Sql(QStringLiteral("insert into kv_berletek (b_minta, b_user, b_brutto, "
                                                   "b_visszaforgat, b_eladas, b_allapot, b_login, b_fizmod) "
                                                   "values (?, ?, ?, ?, NOW(), 0, ?, 0)"),
                                    {templateId, clientId, price, rebate, context.desk.login}),
                                nullptr, &error))
                return false;
            ClientService clients(context.db);
            if (!clients.AddToBalance(clientId, rebate - price)) {
                error = clients.lastError();
                return false;
            }
            return true;
        },
        error);
}
} // namespace

KV_DEMO_STEP(410, "cash desk: client and group balances") {
    BalancePayments payments(context.db, context.desk);
    const int reg = context.desk.registerId;
    using Mode = BalancePaymentMode::Mode;

    // Farkas (11) keeps money on the balance.
    const struct {
        const char* amount;
        Mode mode;
    } credit[] = {
        {"10000", Mode::Cash}, {"5000", Mode::Card}, {"3000", Mode::HolidayCheque}, {"-2000", Mode::Cash}};
    for (const auto& c : credit)
        if (failed(payments.PayBalance(11, reg, M(c.amount), c.mode), error))
            return false;
    if (failed(
            payments.PayBalance(11, reg, M("6000"), Mode::Mixed,
                                {{CashType::BalanceCash, M("2000")}, {CashType::BalanceVoucher, M("4000")}}),
            error))
        return false;

    // Varga (7) bought a pass on his balance and paid part of it in cash.
    if (!passOnBalance(context, 7, M("12000"), M("500"), error))
        return false;
    if (failed(payments.PayBalance(7, reg, M("5000"), Mode::Cash), error))
        return false;

    // The "Szenior torna" group's pay-in by transfer.
    return !failed(payments.PayGroupBalance(4, reg, M("30000"), GroupPaymentKind::Transfer), error);
}
