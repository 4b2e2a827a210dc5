/*
 * Sells, cancels and changes passes and takes their instalments, keeping the pass row, the cash
 * items, the balances and the template's sold counter in step. Sale, storno and instalment payment
 * first refuse what they can without a lock, then work inside run, one transaction in which a
 * false return undoes everything. Where a cash register is involved it is locked before the pass
 * or the template, and what another desk may change is tested on locked rows. Money moves through
 * m_book or ChangeBalance. CheckInstalmentDay switches instalment passes off, and PayInstalment
 * switches the paid one on again.
 */
#include "passsale.h"

#include "balance.h"
#include "clientgroups.h"
#include "clientservice.h"
#include "clock.h"
#include "dataset.h"
#include "dbconnection.h"
#include "myutil.h"
#include "transaction.h"

namespace {

const QString Ymd = QStringLiteral("yyyyMMdd");

// A typed amount as a whole number of 0 or more: "12000", " 12000 "; anything else is refused.
bool wholeAmount(const QString& text, Money* out) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    // The conversion also fails for an empty text, for "12.5", for "12 000" and for a number too
    // large for 64 bits. Callers therefore deal with an empty field themselves, and *out keeps its
    // old value on a refusal.
    if (!ok || v < 0)
        return false;
    *out = Money::fromInt(v);
    return true;
}

// Drops the fraction towards zero: 12000.75 gives 12000.
qint64 wholePart(Money m) {
    return m.units() / Money::Scale;
}

} // namespace

// Card and instalment payments share one cash type, so the type of an item alone does not tell
// them apart. A balance payment and a mixed one have no single type and give 0; SellPass and
// StornoPass treat those two modes separately and do not book under 0.
int PassCashType(int mode) {
    switch (mode) {
    case PassPaymentMode::Cash:
        return CashType::PassCash;
    case PassPaymentMode::Card:
    case PassPaymentMode::Instalment:
        return CashType::PassCard;
    case PassPaymentMode::HealthFund:
        return CashType::PassHealthFund;
    case PassPaymentMode::Voucher:
        return CashType::PassVoucher;
    case PassPaymentMode::Transfer:
        return CashType::PassTransfer;
    case PassPaymentMode::HolidayCheque:
        return CashType::PassHolidayCheque;
    default:
        return 0;
    }
}

// This list fixes the order in which a mixed sale is booked and a storno reversed. It is also a
// filter: a cash type missing here is neither counted nor booked by SellPass, nor found by
// StornoPass, so a new means of payment must be added here as well as in PassCashType.
const QList<int>& PassCashTypeOrder() {
    static const QList<int> order{CashType::PassCash,    CashType::PassCard,     CashType::PassHealthFund,
                                  CashType::PassVoucher, CashType::PassTransfer, CashType::PassHolidayCheque};
    return order;
}

// The typed price wins over the form's price, and rounding comes last. Returns false, with *price
// untouched, when the typed text is not a whole amount.
bool PassSalePrice(const PassSaleForm& form, int mode, const PassRounding& rounding, Money* price,
                   bool* changed) {
    Money p = form.price;
    *changed = false;
    if (!form.typedPrice.trimmed().isEmpty()) {
        Money typed;
        if (!wholeAmount(form.typedPrice, &typed))
            return false;
        // The comparison is made before rounding, so changed tells only that the operator typed
        // another price. With a form price of 12000, typing "12000" leaves it false and "11000"
        // sets it; a difference made by rounding alone does not count.
        if (typed != p) {
            p = typed;
            *changed = true;
        }
    }
    // Cash is rounded whenever roundTotal is on. The other modes need roundEveryTotal too, and a
    // payment from a balance keeps its exact price in either case.
    const bool round =
        rounding.roundTotal &&
        (mode == PassPaymentMode::Cash || (rounding.roundEveryTotal && mode != PassPaymentMode::Balance));
    if (round)
        p = Money::fromInt(RoundTo5(wholePart(p)));
    *price = p;
    return true;
}

// The cash book gets the same connection, so its entries belong to the transaction that run opens
// and are undone with the rest.
PassSale::PassSale(DbConnection& connection, const DeskInfo& desk)
    : m_connection(connection), m_desk(desk), m_book(connection, desk) {}

PassSale::~PassSale() = default;

// The frame of every unit that needs more than one statement. The work fills the outcome and
// returns false to roll back; it can be called more than once, so it must not rely on anything it
// changed outside the outcome in an earlier attempt.
PassOutcome PassSale::run(const std::function<bool(PassOutcome&)>& work) {
    PassOutcome out;
    QString err;
    const bool ok = RunInTransaction(
        m_connection,
        [&](Transaction&) {
            // A unit that runs again after a lost connection starts from a clean outcome.
            out = PassOutcome();
            return work(out);
        },
        err);
    out.ok = ok;
    if (ok) {
        out.error.clear();
    } else {
        // A reason given by the work is kept. Only when it left neither a message key nor an
        // error, for example because the commit failed, is the transaction's own text used.
        if (out.messageKey.isEmpty() && out.error.isEmpty())
            out.error = err.isEmpty() ? QStringLiteral("The transaction was rolled back") : err;
        // The ids and messages belong to rows that were rolled back, so the caller must not see
        // them.
        out.itemIds.clear();
        out.infos.clear();
    }
    return out;
}

// Takes over the cash book's reason and returns false, so that a unit of work can refuse and roll
// back in one return statement.
bool PassSale::refusedByBook(PassOutcome& out) const {
    out.messageKey = m_book.lastMessageKey();
    out.error = m_book.lastError();
    return false;
}

// Returns false only when the query fails. An empty result is a success, so callers test isEmpty
// themselves.
bool PassSale::select(const Sql& sql, DataSet& q, PassOutcome& out) {
    QString e;
    if (!q.open(sql, &e)) {
        out.error = e.isEmpty() ? m_connection.lastErrorText() : e;
        return false;
    }
    return true;
}

bool PassSale::exec(const Sql& sql, PassOutcome& out, int* rows) {
    QString e;
    if (!m_connection.run(sql, nullptr, &e)) {
        out.error = e;
        return false;
    }
    // Read straight after the statement, because the count belongs to the last statement run on
    // the connection.
    if (rows)
        *rows = m_connection.lastRowsAffected();
    return true;
}

// LAST_INSERT_ID() is kept per connection, so inserts from other desks do not disturb it, but a
// later insert on this connection does. Call it directly after the insert; 0 means that no id
// could be read.
int PassSale::lastInsertId(PassOutcome& out) {
    DataSet q(&m_connection);
    if (!select(Sql(QStringLiteral("SELECT LAST_INSERT_ID() AS id")), q, out))
        return 0;
    return q.toInt(QStringLiteral("id"));
}

// ---- Sale --------------------------------------------------------------------------------------------

QString PassSale::SaleRefusal(const PassSaleForm& form, int mode, bool* silent) {
    // Returns the key of the first rule the form breaks, or an empty string when the sale may go
    // on. The order of the tests decides which message the operator sees when several rules are
    // broken.
    if (silent)
        *silent = false;
    if (mode == PassPaymentMode::Instalment) {
        DataSet q(&m_connection);
        QString e;
        if (!q.open(Sql(QStringLiteral("SELECT bm_reszlet FROM kv_berletmintak WHERE bm_id = ?"),
                        {form.templateId}),
                    &e) ||
            q.isEmpty())
            return QStringLiteral("eb_cbid");
        // A template with bm_reszlet 0 is not sold by instalments, and this is refused without a
        // message. The empty key returned here looks like a permission, so a caller that offers
        // instalments must pass silent and look at it first, as SellPass does.
        if (q.toInt(QStringLiteral("bm_reszlet")) == 0) {
            if (silent)
                *silent = true;
            return QString();
        }
    }
    if (form.registerId == 0)
        return QStringLiteral("e_nopz");
    // One of the two is enough: a pass may be limited by days, by occasions or by both.
    if (form.days == 0 && form.occasions == 0)
        return QStringLiteral("eb_napalk");
    if (form.clientId == 0 && form.groupId == 0)
        return QStringLiteral("eb_uiducs");
    if (form.loadedPassId != 0)
        return QStringLiteral("eb_mark");
    if (form.templateId == 0)
        return QStringLiteral("bm_kot");
    // Client and group together are accepted only for a balance payment, where the group's balance
    // pays for the client's pass.
    if (form.clientId != 0 && form.groupId != 0 && mode != PassPaymentMode::Balance)
        return QStringLiteral("eb_uanducs");
    Money typed;
    const bool empty = form.typedPrice.trimmed().isEmpty();
    // An empty price field is an error only when the form requires a price; otherwise the form's
    // own price is used. A field that is filled in must hold a whole amount in either case.
    if ((empty && form.priceRequired) || (!empty && !wholeAmount(form.typedPrice, &typed)))
        return QStringLiteral("eb_rosszar");
    // Tests the amount that will really be used, the typed one or the form's, so that a price too
    // large for its column is refused before anything is written.
    if (!(empty ? form.price : typed).fitsColumn())
        return QStringLiteral("ossz_tulnagy");
    return QString();
}

PassOutcome PassSale::SellPass(const PassSaleForm& form, int mode, const PassRounding& rounding,
                               const PassMixedParts& mixedParts) {
    PassOutcome refused;
    // The mode is stored in b_fizmod and steers the later storno, so a value outside 0 to Last
    // must not get as far as the insert.
    if (mode < 0 || mode > PassPaymentMode::Last) {
        refused.error = QStringLiteral("Unknown pass payment mode %1").arg(mode);
        return refused;
    }
    bool silent = false;
    refused.messageKey = SaleRefusal(form, mode, &silent);
    // Must come before the test of the message key: a silent refusal has an empty key and would
    // otherwise go on to the sale.
    if (silent) {
        refused.silent = true;
        return refused;
    }
    if (refused.messageKey.isEmpty() && m_connection.readOnly())
        refused.messageKey = QStringLiteral("db_rosave");
    if (!refused.messageKey.isEmpty())
        return refused;

    Money price;
    bool changed = false;
    // The result needs no test here, because SaleRefusal has already refused a typed price that is
    // not a whole amount.
    PassSalePrice(form, mode, rounding, &price, &changed);

    // What the sale books, by type, in booking order.
    QList<std::pair<int, Money>> parts;
    if (mode == PassPaymentMode::Mixed) {
        Money sum;
        // Parts of the same type are added up and a type with nothing to pay is left out. Two cash
        // amounts of 2000 and 3000 and a card amount of 7000 give two entries, 5000 cash and 7000
        // card.
        for (int type : PassCashTypeOrder()) {
            Money part;
            for (const auto& [t, amount] : mixedParts)
                if (t == type)
                    part += Money::fromInt(wholePart(amount));
            if (!part.isZero())
                parts.append({type, part});
            sum += part;
        }
        // The parts must give exactly the price after rounding. For a price of 12000, parts of
        // 5000 and 7000 pass, while 5000 and 6995 are refused with no tolerance.
        if (sum != price) {
            refused.messageKey = QStringLiteral("vf_nemegyezik");
            return refused;
        }
    } else if (mode != PassPaymentMode::Balance && mode != PassPaymentMode::Instalment) {
        parts.append({PassCashType(mode), price});
    }

    return run([&](PassOutcome& out) {
        out.price = price;
        out.priceChanged = changed;
        const bool booksMoney = mode != PassPaymentMode::Balance;
        // A payment from a balance books no cash item, so it does not need the register's lock,
        // although the form must still name a register, which is stored with the pass.
        if (booksMoney && m_book.LockRegister(form.registerId) == 0)
            return refusedByBook(out);

        // The template, locked: the picker's filter is only a view, a bar code or a stale list passes it.
        DataSet t(&m_connection);
        if (!select(Sql(QStringLiteral(
                            "SELECT bm_aktiv, bm_ossz_db, bm_akt_db, bm_reszlet, bm_reszlet_ar, "
                            "bm_ucsop_egyenleg, bm_afa FROM kv_berletmintak WHERE bm_id = ? FOR UPDATE"),
                        {form.templateId}),
                    t, out))
            return false;
        if (t.isEmpty()) {
            out.messageKey = QStringLiteral("bm_kot");
            return false;
        }
        if (t.toInt(QStringLiteral("bm_aktiv")) != 1) {
            out.messageKey = QStringLiteral("eb_bminakt");
            return false;
        }
        const int total = t.toInt(QStringLiteral("bm_ossz_db"));
        // A bm_ossz_db of 0 means no limit. With a limit of 10 and 10 already sold the sale is
        // refused; the row lock keeps two desks from both selling the tenth.
        if (total != 0 && t.toInt(QStringLiteral("bm_akt_db")) >= total) {
            out.messageKey = QStringLiteral("eb_bmfogy");
            return false;
        }
        const int vatId = t.toInt(QStringLiteral("bm_afa"));
        Money instalment;
        if (mode == PassPaymentMode::Instalment) {
            instalment = Money::fromInt(t.toInt(QStringLiteral("bm_reszlet_ar")));
            // The first instalment comes from the template, not from the form. It must be above 0
            // and may equal the price but not exceed it: 10000 is accepted for a pass of 60000 and
            // refused for one of 9000.
            if (instalment.units() <= 0 || instalment > price) {
                out.messageKey = QStringLiteral("eb_reszletar");
                return false;
            }
            // Only the first instalment is booked now, as a card item. The pass row still carries
            // the full price, which PayInstalment later uses as the upper limit. The list is
            // rebuilt because the unit may run again.
            parts.clear();
            parts.append({CashType::PassCard, instalment});
        }

        // A payment from a balance, checked on the locked client's or group's row.
        const bool clientPays = form.clientId != 0 && form.groupId == 0;
        ClientService clients(m_connection);
        ClientGroupService groups(m_connection);
        if (mode == PassPaymentMode::Balance) {
            if (clientPays) {
                if (!clients.CanDebitBalance(form.clientId, price)) {
                    if (!clients.lastError().isEmpty())
                        out.error = clients.lastError();
                    else
                        out.messageKey = QStringLiteral("ue_limit");
                    return false;
                }
            } else {
                // A group's balance may be used only for templates that allow it with
                // bm_ucsop_egyenleg 1.
                if (t.toInt(QStringLiteral("bm_ucsop_egyenleg")) != 1) {
                    out.messageKey = QStringLiteral("ucse_pno");
                    return false;
                }
                if (!groups.CanPayFromGroupBalance(form.groupId, price)) {
                    if (!groups.lastError().isEmpty())
                        out.error = groups.lastError();
                    else
                        out.messageKey = QStringLiteral("ucs_limit");
                    return false;
                }
            }
        }

        // The net amount from the template's VAT rate.
        double rate = 0;
        {
            DataSet v(&m_connection);
            if (!select(Sql(QStringLiteral("SELECT afa_percent FROM kv_afa WHERE afa_id = ?"), {vatId}), v,
                        out))
                return false;
            // A VAT id without a row leaves the rate at 0, and the net then equals the gross.
            if (!v.isEmpty())
                rate = v.toDouble(QStringLiteral("afa_percent"));
        }
        // The price includes VAT and afa_percent is used as a fraction: 12700 at 0.27 gives 12700
        // / 1.27 = 10000.
        const Money net = Money::fromDouble(price.toDouble() / (1 + rate));
        // A form without dates sells from today for its days.
        const QDate from = form.validFrom.isValid() ? form.validFrom : Clock::today();
        // The days are added to the first day: 30 days from 1 March end on 31 March. A pass sold
        // by occasions only, with 0 days, ends on its first day unless the form gives an end date.
        const QDate to = form.validTo.isValid() ? form.validTo : from.addDays(form.days);
        const bool instalments = mode == PassPaymentMode::Instalment;
        // The discount column gets the category price less the price paid, for example 15000 -
        // 12000 = 3000. Only an instalment pass gets today's date in b_reszlet_date; the others
        // get 0, which keeps them out of the monthly switch-off.
        if (!exec(
                Sql(QStringLiteral(
                        "INSERT INTO kv_berletek (b_minta, b_user, b_csoport, b_alkalmak, b_napok, b_netto, "
                        "b_afa, "
                        "b_brutto, b_arkat, b_akar, b_kedvezmeny, b_visszaforgat, b_kedv, b_kedvo, b_vkedv, "
                        "b_vkedvo, b_eladas, b_tol, b_ig, b_allapot, b_elozmeny, b_kovetkezmeny, b_login, "
                        "b_akt_alk, b_fizmod, b_mod, b_penztar, b_penztetel, kv_klubid, b_edzoid, b_aktiv, "
                        "b_reszlet_date) VALUES (?, ?, ?, ?, ?, ROUND(?, 4), ?, ROUND(?, 4), ?, ROUND(?, 4), "
                        "ROUND(?, 4), ROUND(?, 4), ROUND(?, 4), ROUND(?, 4), ROUND(?, 4), ROUND(?, 4), "
                        "NOW(), ?, "
                        "?, 0, 0, 0, ?, ?, ?, 0, ?, 0, ?, ?, 1, IF(?, CURDATE() + 0, 0))"),
                    {form.templateId,
                     form.clientId,
                     form.groupId,
                     form.occasions,
                     form.days,
                     net,
                     vatId,
                     price,
                     form.priceCategory,
                     form.categoryPrice,
                     form.categoryPrice - price,
                     form.rebate,
                     form.discountPercent,
                     form.discountAmount,
                     form.rebatePercent,
                     form.rebateAmount,
                     from.toString(Ymd),
                     to.toString(Ymd),
                     m_desk.login,
                     form.occasions,
                     mode,
                     form.registerId,
                     m_desk.clubId,
                     form.trainerId,
                     instalments ? 1 : 0}),
                out))
            return false;
        // Read before the cash book adds its entries, whose inserts would replace the id.
        const int passId = lastInsertId(out);
        if (passId == 0)
            return false;
        out.passId = passId;

        // Only limited templates count their sales. The row has been locked since the test above,
        // so the counter cannot have reached the limit in between.
        if (total != 0 &&
            !exec(Sql(QStringLiteral("UPDATE kv_berletmintak SET bm_akt_db = bm_akt_db + 1 "
                                     "WHERE bm_id = ? AND bm_ossz_db <> 0 AND bm_akt_db < bm_ossz_db"),
                      {form.templateId}),
                  out))
            return false;

        static const QHash<int, QString> infoKeys{
            {CashType::PassCash, QStringLiteral("berlet_kp")},
            {CashType::PassCard, QStringLiteral("ber_bank")},
            {CashType::PassHealthFund, QStringLiteral("ber_ege")},
            {CashType::PassVoucher, QStringLiteral("ber_utalv")},
            {CashType::PassTransfer, QStringLiteral("ber_utal")},
            {CashType::PassHolidayCheque, QStringLiteral("ber_udules")}};
        // The entries need the pass's id as their document, so they follow its insert. The list is
        // empty for a balance payment, the one mode that allows client and group together, so here
        // the owner is one or the other.
        for (const auto& [type, amount] : std::as_const(parts)) {
            const int id = form.clientId != 0 ? m_book.AddEntry(form.registerId, form.clientId, amount,
                                                                QStringLiteral("-"), type, passId)
                                              : m_book.AddGroupEntry(form.registerId, form.groupId, amount,
                                                                     QStringLiteral("-"), type, passId);
            if (id == 0)
                return refusedByBook(out);
            out.itemIds << id;
            out.infos << PassInfo{infoKeys.value(type), amount};
        }
        // Links the first instalment's cash item to the pass. InstalmentsPaid adds up through
        // these links, so without this row the first payment would not count towards the price.
        if (instalments &&
            !exec(
                Sql(QStringLiteral(
                        "INSERT INTO kv_reszlet_fiz (rf_userid, rf_berletid, rf_ptetelid) VALUES (?, ?, ?)"),
                    {form.clientId, passId, out.itemIds.value(0)}),
                out))
            return false;

        if (mode == PassPaymentMode::Balance) {
            const BalanceColumn& where = clientPays ? ClientBalance : GroupBalance;
            const int owner = clientPays ? form.clientId : form.groupId;
            QString e;
            // Any result other than Changed undoes the whole sale, so no pass is left whose price
            // was not taken from the balance.
            if (ChangeBalance(m_connection, where, owner, -price, &e) != BalanceChange::Changed) {
                out.error = e.isEmpty() ? QStringLiteral("No balance row %1").arg(owner) : e;
                return false;
            }
            ReadBalance(m_connection, where, owner, &out.balanceAfter);
            out.infos << PassInfo{clientPays ? QStringLiteral("berlet_ue") : QStringLiteral("ber_ucse"),
                                  price};
        }
        // The rebate is credited to the client's own balance whatever the means of payment, even
        // when the group pays. A sale to a group alone credits nothing.
        if (!form.rebate.isZero() && form.clientId != 0) {
            QString e;
            if (ChangeBalance(m_connection, ClientBalance, form.clientId, form.rebate, &e) !=
                BalanceChange::Changed) {
                out.error = e.isEmpty() ? QStringLiteral("No client %1").arg(form.clientId) : e;
                return false;
            }
        }
        // The items could be booked only after the pass existed, so the pass gets its item id
        // afterwards. Of a mixed sale's items it is the last one; StornoPass therefore looks the
        // items up by pass and type instead of using this column.
        if (!out.itemIds.isEmpty() &&
            !exec(Sql(QStringLiteral("UPDATE kv_berletek SET b_penztetel = ? WHERE b_id = ?"),
                      {out.itemIds.last(), passId}),
                  out))
            return false;
        return true;
    });
}

// ---- Storno ------------------------------------------------------------------------------------------

bool PassSale::ReadPass(int passId, PassRow* row, bool lock) {
    DataSet q(&m_connection);
    PassOutcome out;
    // The update takes the row's exclusive lock before the row is read, and the lock is held until
    // the transaction ends. Use lock only inside run; without it the values may be out of date by
    // the time they are used.
    if (lock &&
        !exec(Sql(QStringLiteral("UPDATE kv_berletek SET b_rev = b_rev + 1 WHERE b_id = ?"), {passId}), out))
        return false;
    if (!select(Sql(QStringLiteral(
                        "SELECT b_id, b_minta, b_user, b_csoport, b_allapot, b_fizmod, b_penztar, "
                        "b_penztetel, kv_klubid, b_brutto, b_visszaforgat FROM kv_berletek WHERE b_id = ?"
                        "%1")
                        .arg(lock ? QStringLiteral(" FOR UPDATE") : QString()),
                    {passId}),
                q, out) ||
        q.isEmpty())
        return false;
    row->id = q.toInt(QStringLiteral("b_id"));
    row->templateId = q.toInt(QStringLiteral("b_minta"));
    row->clientId = q.toInt(QStringLiteral("b_user"));
    row->groupId = q.toInt(QStringLiteral("b_csoport"));
    row->state = q.toInt(QStringLiteral("b_allapot"));
    row->mode = q.toInt(QStringLiteral("b_fizmod"));
    row->registerId = q.toInt(QStringLiteral("b_penztar"));
    row->itemId = q.toInt(QStringLiteral("b_penztetel"));
    row->clubId = q.toInt(QStringLiteral("kv_klubid"));
    row->gross = q.money(QStringLiteral("b_brutto"));
    row->rebate = q.money(QStringLiteral("b_visszaforgat"));
    return true;
}

// Cancels a pass by adding a negative copy and reversing what the sale moved: cash items, balance,
// rebate and the template's counter. The rows of the sale stay and are only marked, and passId in
// the outcome is the copy's id.
PassOutcome PassSale::StornoPass(int passId, int screenRegisterId, bool ownClubOnly) {
    PassOutcome refused;
    if (passId == 0)
        refused.messageKey = QStringLiteral("eb_cbid");
    else if (m_connection.readOnly())
        refused.messageKey = QStringLiteral("db_rosave");
    if (!refused.messageKey.isEmpty())
        return refused;

    return run([&](PassOutcome& out) {
        // Where the pass's money was booked never changes: it says which register to lock first.
        PassRow pass;
        if (!ReadPass(passId, &pass)) {
            out.messageKey = QStringLiteral("eb_cbid");
            return false;
        }
        // A balance payment is given back on the balance below. For an instalment pass no cash
        // item is reversed here.
        const bool reversesMoney =
            pass.mode != PassPaymentMode::Balance && pass.mode != PassPaymentMode::Instalment;
        // The registers are locked before the pass; a closed one is refused only after the pass's
        // own refusals, which come first.
        int reg = 0;
        bool noRegister = false;
        if (reversesMoney) {
            // A result of 0 with an error text is a failure and ends the work at once. A result of
            // 0 without one means that no register can take the reversal, which is remembered and
            // reported after the tests on the pass.
            reg = m_book.ReversalRegister(pass.registerId, screenRegisterId);
            if (reg == 0) {
                if (!m_book.lastError().isEmpty())
                    return refusedByBook(out);
                noRegister = true;
            }
        }
        // The pass locked and tested again: a second desk may have cancelled it meanwhile.
        if (!ReadPass(passId, &pass, true)) {
            out.messageKey = QStringLiteral("eb_cbid");
            return false;
        }
        if (pass.state != PassState::Normal) {
            out.messageKey = QStringLiteral("eb_allapot");
            return false;
        }
        // ModifyPass writes the changing desk's club into the pass, so this compares with the club
        // that last sold or changed it, not necessarily with the seller's.
        if (ownClubOnly && pass.clubId != m_desk.clubId) {
            out.messageKey = QStringLiteral("stornown");
            return false;
        }
        if (noRegister) {
            out.messageKey = QStringLiteral("e_pznn");
            return false;
        }

        // Net, gross and rebate change sign, so the sale and its copy add up to 0: 12000 and
        // -12000. The copy has b_allapot 1 and points back to the sale through b_elozmeny.
        if (!exec(
                Sql(QStringLiteral(
                        "INSERT INTO kv_berletek (b_minta, b_user, b_csoport, b_alkalmak, b_napok, b_netto, "
                        "b_afa, "
                        "b_brutto, b_arkat, b_akar, b_kedvezmeny, b_visszaforgat, b_kedv, b_kedvo, b_vkedv, "
                        "b_vkedvo, b_eladas, b_tol, b_ig, b_allapot, b_elozmeny, b_kovetkezmeny, b_login, "
                        "b_akt_alk, b_fizmod, b_mod, b_penztar, b_penztetel, kv_klubid) "
                        "SELECT b_minta, b_user, b_csoport, b_alkalmak, b_napok, -b_netto, b_afa, -b_brutto, "
                        "b_arkat, b_akar, b_kedvezmeny, -b_visszaforgat, b_kedv, b_kedvo, b_vkedv, b_vkedvo, "
                        "NOW(), b_tol, b_ig, 1, b_id, 0, ?, b_akt_alk, b_fizmod, b_mod, b_penztar, 0, ? "
                        "FROM kv_berletek WHERE b_id = ?"),
                    {m_desk.login, m_desk.clubId, passId}),
                out))
            return false;
        const int copyId = lastInsertId(out);
        if (copyId == 0)
            return false;
        out.passId = copyId;
        // The sale gets b_allapot 2 and points forward to the copy. This change of state makes a
        // second storno of the same pass stop at the state test.
        if (!exec(
                Sql(QStringLiteral("UPDATE kv_berletek SET b_allapot = 2, b_kovetkezmeny = ? WHERE b_id = ?"),
                    {copyId, passId}),
                out))
            return false;

        if (reversesMoney) {
            // The sale's cash items, in the order of the means; a mixed sale has one per part, any
            // other sale one. Items of another document that share the id are of other types.
            DataSet items(&m_connection);
            if (!select(Sql(QStringLiteral(
                                "SELECT pt_id, pt_type FROM kv_ptetel WHERE pt_okid = ? AND pt_storno = 0 "
                                "AND pt_type IN (1, 9, 10, 17, 18, 25) ORDER BY pt_id"),
                            {passId}),
                        items, out))
                return false;
            QList<int> toReverse;
            for (int type : PassCashTypeOrder()) {
                if (pass.mode != PassPaymentMode::Mixed && type != PassCashType(pass.mode))
                    continue;
                // Takes the first item of each type, the one with the lowest id because of the
                // ORDER BY, and stops there, since SellPass books at most one item per type.
                for (int r = 0; r < items.recordCount(); ++r)
                    if (items.valueAt(r, QStringLiteral("pt_type")).toInt() == type) {
                        toReverse << items.valueAt(r, QStringLiteral("pt_id")).toInt();
                        break;
                    }
            }
            for (int itemId : std::as_const(toReverse)) {
                CashItem item;
                if (!m_book.LockForReversal(itemId, &item))
                    return refusedByBook(out);
                // The counter item has the same type and the opposite amount and belongs to the
                // copy, not to the sale: 5000 cash is answered by -5000 cash. MarkStorno then ties
                // the old item to it, and a failure in either step undoes the whole storno.
                const int counter = pass.clientId != 0
                                        ? m_book.AddEntry(reg, pass.clientId, -item.amount,
                                                          QStringLiteral("-"), item.type, copyId)
                                        : m_book.AddGroupEntry(reg, pass.groupId, -item.amount,
                                                               QStringLiteral("-"), item.type, copyId);
                if (counter == 0 || !m_book.MarkStorno(itemId, counter))
                    return refusedByBook(out);
                out.itemIds << counter;
            }
        }

        QString e;
        if (pass.mode == PassPaymentMode::Balance) {
            // The same choice of payer as in SellPass, so the money goes back to the balance it
            // came from.
            const bool clientPaid = pass.clientId != 0 && pass.groupId == 0;
            const int owner = clientPaid ? pass.clientId : pass.groupId;
            if (ChangeBalance(m_connection, clientPaid ? ClientBalance : GroupBalance, owner, pass.gross,
                              &e) != BalanceChange::Changed) {
                out.error = e.isEmpty() ? QStringLiteral("No balance row %1").arg(owner) : e;
                return false;
            }
        }
        // Takes back the rebate that the sale credited to the client, under the same condition as
        // there: an amount other than 0 and a client on the pass.
        if (!pass.rebate.isZero() && pass.clientId != 0 &&
            ChangeBalance(m_connection, ClientBalance, pass.clientId, -pass.rebate, &e) !=
                BalanceChange::Changed) {
            out.error = e.isEmpty() ? QStringLiteral("No client %1").arg(pass.clientId) : e;
            return false;
        }
        if (!out.itemIds.isEmpty() &&
            !exec(Sql(QStringLiteral("UPDATE kv_berletek SET b_penztetel = ? WHERE b_id = ?"),
                      {out.itemIds.last(), copyId}),
                  out))
            return false;
        // The mirror of the sale's step: a limited template gets one piece back, and the condition
        // keeps the counter from going below 0.
        if (!exec(Sql(QStringLiteral("UPDATE kv_berletmintak SET bm_akt_db = bm_akt_db - 1 "
                                     "WHERE bm_id = ? AND bm_ossz_db <> 0 AND bm_akt_db > 0"),
                      {pass.templateId}),
                  out))
            return false;
        out.price = pass.gross;
        return true;
    });
}

// ---- Change ------------------------------------------------------------------------------------------

PassOutcome PassSale::ModifyPass(int passId, int occasions, int days, const QDate& from, const QDate& to,
                                 int occasionsLeftShown, int occasionsLeftTyped) {
    // Needs no call of run, because everything is changed by one statement; the outcome is
    // therefore filled by hand and ok is set only at the end.
    PassOutcome out;
    if (days == 0 && occasions == 0)
        out.messageKey = QStringLiteral("eb_napalk");
    else if (passId == 0)
        out.messageKey = QStringLiteral("eb_nobid");
    else if (m_connection.readOnly())
        out.messageKey = QStringLiteral("db_rosave");
    if (!out.messageKey.isEmpty())
        return out;
    // One statement: the occasions left move by what the operator changed, never back to what the
    // form showed before an entry booked meanwhile.
    int rows = 0;
    // With 5 shown and 7 typed the change is +2. If an entry has meanwhile lowered the stored
    // value to 4, the result is 6, not 7. GREATEST stops at 0: with 5 shown, 0 typed and 4 stored,
    // 4 - 5 becomes 0.
    if (!exec(Sql(QStringLiteral(
                      "UPDATE kv_berletek SET b_alkalmak = ?, b_napok = ?, b_tol = ?, b_ig = ?, "
                      "b_akt_alk = GREATEST(0, b_akt_alk + ?), b_mod = 1, kv_klubid = ? WHERE b_id = ?"),
                  {occasions, days, from.toString(Ymd), to.toString(Ymd),
                   occasionsLeftTyped - occasionsLeftShown, m_desk.clubId, passId}),
              out, &rows))
        return out;
    if (rows == 0) {
        out.messageKey = QStringLiteral("eb_nobid");
        return out;
    }
    out.ok = true;
    out.passId = passId;
    out.infos << PassInfo{QStringLiteral("berl_upd"), Money()};
    return out;
}

bool PassSale::GetPassNetAndVat(int passId, float* vatRate, double* net) {
    *vatRate = 0;
    *net = 0;
    DataSet q(&m_connection);
    PassOutcome out;
    // The left join still returns a pass whose VAT id has no row. Both results are set to 0
    // beforehand, so they are defined even when the function returns false.
    if (!select(Sql(QStringLiteral("SELECT b.b_netto, a.afa_percent FROM kv_berletek b "
                                   "LEFT JOIN kv_afa a ON b.b_afa = a.afa_id WHERE b.b_id = ?"),
                    {passId}),
                q, out) ||
        q.isEmpty())
        return false;
    *vatRate = float(q.toDouble(QStringLiteral("afa_percent")));
    *net = q.toDouble(QStringLiteral("b_netto"));
    return true;
}

// ---- Instalments -------------------------------------------------------------------------------------

Money PassSale::InstalmentsPaid(int passId) {
    DataSet q(&m_connection);
    PassOutcome out;
    // Adds up the cash items linked to the pass, including the first instalment booked by the
    // sale. IFNULL turns the empty sum of a pass without instalments into 0.
    if (!select(Sql(QStringLiteral("SELECT IFNULL(SUM(p.pt_cash), 0) AS s FROM kv_reszlet_fiz r "
                                   "JOIN kv_ptetel p ON p.pt_id = r.rf_ptetelid WHERE r.rf_berletid = ?"),
                    {passId}),
                q, out) ||
        q.isEmpty())
        return Money();
    return q.money(QStringLiteral("s"));
}

// Books a further instalment as a card item on the desk's own register, not on the one where the
// pass was sold. A passId of 0 returns at once with neither a message key nor an error.
PassOutcome PassSale::PayInstalment(int clientId, int passId, Money amount) {
    PassOutcome refused;
    if (passId == 0)
        return refused;
    if (m_desk.registerId == 0)
        refused.messageKey = QStringLiteral("e_nopz");
    else if (amount.units() <= 0)
        refused.messageKey = QStringLiteral("rf_limit");
    else if (m_connection.readOnly())
        refused.messageKey = QStringLiteral("db_rosave");
    if (!refused.messageKey.isEmpty())
        return refused;
    // Instalments are booked in whole units: 5000.75 is taken as 5000, and the limit below is
    // tested with that amount.
    const Money whole = Money::fromInt(wholePart(amount));
    return run([&](PassOutcome& out) {
        // Register first, then pass, the same order as in StornoPass, so that a payment and a
        // storno on the same rows do not wait for each other in a circle.
        if (m_book.LockRegister(m_desk.registerId) == 0)
            return refusedByBook(out);
        PassRow pass;
        if (!ReadPass(passId, &pass, true)) {
            out.messageKey = QStringLiteral("eb_cbid");
            return false;
        }
        if (pass.state != PassState::Normal) {
            out.messageKey = QStringLiteral("eb_allapot");
            return false;
        }
        // Read under the pass's lock: two desks paying at once are taken one after the other.
        const Money paid = InstalmentsPaid(passId);
        // The last instalment may reach the price exactly. With a price of 60000 and 50000 paid,
        // 10000 is accepted and 10001 refused.
        if (paid + whole > pass.gross) {
            out.messageKey = QStringLiteral("rf_limit");
            return false;
        }
        const int item =
            m_book.AddEntry(m_desk.registerId, clientId, whole, QString(), CashType::PassCard, passId);
        if (item == 0)
            return refusedByBook(out);
        out.itemIds << item;
        // The link makes this payment count in the next sum. The update then switches the pass on
        // again if the monthly run had switched it off, and the new date keeps it among the passes
        // that the next run switches off.
        if (!exec(
                Sql(QStringLiteral(
                        "INSERT INTO kv_reszlet_fiz (rf_userid, rf_berletid, rf_ptetelid) VALUES (?, ?, ?)"),
                    {clientId, passId, item}),
                out) ||
            !exec(
                Sql(QStringLiteral(
                        "UPDATE kv_berletek SET b_aktiv = 1, b_reszlet_date = CURDATE() + 0 WHERE b_id = ?"),
                    {passId}),
                out))
            return false;
        out.passId = passId;
        out.price = whole;
        out.infos << PassInfo{QStringLiteral("ber_bank"), whole};
        return true;
    });
}

// Dates are compared as yyyymmdd numbers and months as yyyymm. With run day 5 and a last run on
// 20240205, 4 March is not due, 5 March is, and so is 7 March if no workstation ran on the 5th.
bool PassSale::InstalmentRunDue(const QDate& today, int runDay, int lastRun) {
    const int d = today.day();
    const int t = today.toString(Ymd).toInt();
    const int m = t / 100;
    // Keeping the year in the month number makes the comparison hold over the new year: 202312 is
    // less than 202401.
    const int lastMonth = lastRun / 100;
    if (runDay == d && lastRun < t)
        return true; // covers the first run too (no run recorded: 0)
    // A later day of a month in which no run is recorded yet; never before a first run.
    return lastRun != 0 && runDay < d && lastMonth < m;
}

// Returns true also when nothing had to be done: on a read-only connection, on a day that is not
// due, or when another workstation took the run. Only ran tells whether this call switched the
// passes off; false means a real failure with its text in error.
bool PassSale::CheckInstalmentDay(const QDate& today, int runDay, bool* ran, QString* error) {
    if (ran)
        *ran = false;
    if (error)
        error->clear();
    if (m_connection.readOnly())
        return true;
    bool didRun = false;
    bool takenElsewhere = false;
    QString err;
    const bool ok = RunInTransaction(
        m_connection,
        [&](Transaction&) {
            // Both flags live outside the unit, which may run again after a lost connection, so
            // they are reset at the start of each attempt.
            didRun = false;
            takenElsewhere = false;
            PassOutcome out;
            // Every workstation that takes the run locks the newest run row (or, before the first run,
            // the end of the table) before it decides, so a second one decides again after the first
            // committed; the unique day stands behind it.
            DataSet q(&m_connection);
            if (!select(Sql(QStringLiteral(
                            "SELECT rd_datum FROM kv_reszlet_datum ORDER BY rd_id DESC LIMIT 1 FOR UPDATE")),
                        q, out)) {
                err = out.error;
                return false;
            }
            const int last = q.isEmpty() ? 0 : q.str(QStringLiteral("rd_datum")).toInt();
            // Returning true ends the transaction without a change and so releases the lock on the
            // run row.
            if (!InstalmentRunDue(today, runDay, last))
                return true;
            // The date is above 0 only for instalment passes. The switch-off and the record of the
            // run are one transaction, so a failed run leaves no record and stays due at the next
            // check.
            if (!exec(Sql(QStringLiteral(
                          "UPDATE kv_berletek SET b_aktiv = 0 WHERE b_reszlet_date > 0 AND b_aktiv = 1")),
                      out) ||
                !exec(Sql(QStringLiteral("INSERT INTO kv_reszlet_datum (rd_datum) VALUES (?)"),
                          {today.toString(Ymd)}),
                      out)) {
                // Today's run recorded by another workstation in between: it switched the passes off.
                takenElsewhere = m_connection.lastErrorCode() == 1062;
                err = out.error;
                return false;
            }
            didRun = true;
            return true;
        },
        err);
    // The commit must have succeeded too: didRun is already true when the unit ends, even if the
    // commit then fails.
    if (ran)
        *ran = ok && didRun;
    // Our own switch-off was rolled back, but the other workstation's has the same effect, so this
    // is no error and ran stays false.
    if (!ok && takenElsewhere)
        return true;
    if (!ok && error)
        *error = err;
    return ok;
}
