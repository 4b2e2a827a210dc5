/*
 * Keeps the client accounts of kv_users: checking and saving the client form, deletion, balance
 * and debt checks, lookups by code or finger, and group membership. The methods share one
 * statement runner, m_db, which holds the rows of the last select and the text of the last error,
 * so a result has to be read before the next select runs. Lookups answer 0, false or an empty text
 * both for no match and for a failed statement; the error text tells the two apart. A save runs
 * from ValidateClient through one transaction that releases codes, writes the row and stores the
 * photo path.
 */
#include "clientservice.h"

#include "balance.h"
#include "clientutil.h"
#include "clock.h"
#include "dbconnection.h"
#include "myutil.h"
#include "sqlhelpers.h"
#include "transaction.h"
#include "wholefile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Pairs of a table and the column in it that holds a client id. IsReferenced and ClientDeleteGuard
// both read this list, so a new table that points at clients needs its entry here to count in
// both.
const QList<RefColumn> ClientRefTables = {
    {"kv_ucsusers", "uu_userid"}, {"kv_globalkedv", "gk_user"},       {"kv_kibe_lepesek", "kb_user"},
    {"kv_berletek", "b_user"},    {"kv_user_berlet", "ub_user"},      {"kv_bentlevok", "bent_uid"},
    {"kv_bufe", "b_userid"},      {"kv_bufehead", "bh_user"},         {"kv_bufe_temp", "bt_userid"},
    {"kv_foglalas", "f_user"},    {"kv_kiadott_termekek", "kit_uid"}, {"kv_kiadott_log", "kialog_uid"},
};

// Joins the reference list with a condition on the client's own row, a balance other than 0, and
// the message key that goes with it. It reads ClientRefTables while it is being initialised, so it
// has to stay below that list in the same source file.
const DeleteGuard ClientDeleteGuard = {
    QStringLiteral("kv_users"),
    QStringLiteral("u_id"),
    ClientRefTables,
    {{QStringLiteral("u_egyenleg <> 0"), QStringLiteral("du_egyenleg")}},
};

namespace {
// Surrounding blanks are allowed, anything else that is not a whole number gives 0: " 12 " is 12,
// while "12a" and an empty text are 0. Callers therefore cannot tell a typed 0 from a text that is
// no number; ValidateClient uses this to refuse a missing category.
int wholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The texts of the form as they are stored: never NULL.
QString txt(const QString& s) {
    // A null QString would be bound as SQL NULL; the literal is empty but not null, so an
    // untouched form field is stored as an empty text.
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace

namespace {
// The default price category: the first marked as default.
const char* const DefaultPriceCategory = "select ak_id from kv_arkategoriak where ak_default = 1 order by ak_id limit 1";
} // namespace

// When several categories are marked as default the smallest ak_id wins. 0 means that none is
// marked or that the read failed; the runner is a local one, so its error text does not outlive
// the call.
int GetDefaultPriceCategory(DbConnection& connection) {
    StatementRunner db(connection);
    if (!db.select(Sql(QLatin1String(DefaultPriceCategory))))
        return 0;
    return db.q().toInt(QStringLiteral("ak_id"));
}

// Checks run in a fixed order and the first failure sets messageKey and returns, so an empty key
// means the form may be saved. The numbers are worked out before the first check and are filled in
// even for a refused form; the names are first copied as typed and only get their capital and
// trimming once both are present.
ClientChecked ValidateClient(const ClientForm& form) {
    ClientChecked c;
    const QString yearText = form.szuletett.left(4);
    bool yearOk = false;
    const int year = yearText.toInt(&yearOk);
    // Only the years are subtracted, the birthday is not considered: 1990 seen in 2024 gives 34
    // throughout the year. A text without a readable year counts as year 0, so its age comes out
    // far above 150 and the range check below refuses it.
    c.age = Clock::today().year() - (yearOk ? year : 0);
    c.height = wholeNumber(form.magassag);
    c.weight = wholeNumber(form.suly);
    c.vezeteknev = form.vezeteknev;
    c.keresztnev = form.keresztnev;
    if (form.vezeteknev.isEmpty() || form.keresztnev.isEmpty()) {
        c.messageKey = QStringLiteral("err_nev");
        return c;
    }
    c.vezeteknev = CapitalizeFirst(form.vezeteknev).trimmed();
    c.keresztnev = CapitalizeFirst(form.keresztnev).trimmed();
    if (wholeNumber(form.katid) == 0) {
        c.messageKey = QStringLiteral("err_ukat");
        return c;
    }
    c.sex = form.woman ? 1 : 0;
    // A typed text that is no date ("abcdefgh") would be stored as some date; it is refused.
    if (!BirthDateTypedValid(form.szuletettTyped)) {
        c.messageKey = QStringLiteral("err_szuldat");
        return c;
    }
    // The birth date is optional. Without this return an empty one would count as year 0 and fail
    // the age range.
    if (yearText.isEmpty())
        return c;
    if (c.age < 5 || c.age > 150)
        c.messageKey = QStringLiteral("err_eletko");
    return c;
}

ClientService::ClientService(DbConnection& connection, const QString& languageCode)
    : m_db(connection), m_languageCode(languageCode) {}

// ---- Delete guard and deletion ----------------------------------------------------------------------

bool ClientService::IsReferenced(int clientId, QString* refTable) {
    QString err;
    // The name of the first table found to hold the client is the whole answer: an empty name
    // means no reference. The error is set from this search alone, replacing the text of an
    // earlier call, and refTable may be null when the caller only needs yes or no.
    const QString table = FirstReferencingTable(&m_db.q(), ClientRefTables, clientId, &err);
    m_db.setError(err);
    if (refTable)
        *refTable = table;
    return !table.isEmpty();
}

// The guard makes the decision and the deletion; only the success message is chosen here. For the
// other outcomes the message key stays as GuardedDelete returned it, and its error text is copied
// to the runner so that it can be read in the usual place.
ClientService::DeleteResult ClientService::DeleteClient(int clientId) {
    m_db.clearError();
    DeleteResult r = GuardedDelete(connection(), ClientDeleteGuard, clientId);
    if (r.outcome == DeleteOutcome::Deleted)
        r.messageKey = QStringLiteral("user_delok");
    m_db.setError(r.error);
    return r;
}

bool ClientService::DeactivateClient(int clientId) {
    m_db.clearError();
    if (clientId <= 0)
        return false;
    // The row and everything that refers to it stay. The client only drops out of the queries that
    // ask for u_inaktiv = 0, such as the lookups by bar code, card, phone and finger below.
    return m_db.modify(Sql(QStringLiteral("update kv_users set u_inaktiv = 1 where u_id = ?"), {clientId}));
}

// ---- Balance ---------------------------------------------------------------------------------------------

bool ClientService::AddToBalance(int clientId, Money amount) {
    m_db.clearError();
    QString err;
    // Only the outcome Changed counts as success; every other one gives false, with whatever text
    // ChangeBalance supplied kept as the error.
    const BalanceChange c = ChangeBalance(connection(), ClientBalance, clientId, amount, &err);
    m_db.setError(err);
    return c == BalanceChange::Changed;
}

// A zero amount stands for a real balance of zero, for client 0 and for a failed read alike. Code
// that has to tell them apart must look at the error text or use WithinDebtTolerance, which
// returns false when the balance cannot be read.
Money ClientService::GetBalance(int clientId) {
    m_db.clearError();
    Money b;
    if (clientId == 0 || !m_db.readMoney(ClientBalance, clientId, &b))
        return Money();
    return b;
}

// Builds an SQL expression for a query in which the given alias names a kv_users row. The sources
// are tried in turn: the client's own category, that of his groups, the default one, and finally
// 0; nullif turns a stored 0 into NULL so that coalesce moves on. Among groups the highest
// ak_priority wins, then the smallest group id. With an own category of 0 and groups leading to
// category 3 (priority 1) and category 5 (priority 2), the result is 5.
QString ClientService::EffectivePriceCategorySql(const QString& client) {
    return QStringLiteral("coalesce(nullif(%1.u_arkategoria, 0), "
                          "nullif((select ak_id from kv_ucsusers"
                          "  join kv_ucsoportok on ucs_id = uu_ucsop"
                          "  left outer join kv_arkategoriak on ucs_arkategoria = ak_id"
                          "  where uu_userid = %1.u_id"
                          "  order by ak_priority desc, uu_ucsop limit 1), 0), "
                          "(%2), 0)")
        .arg(client, QLatin1String(DefaultPriceCategory));
}

// Reuses the m_db runner and clears its error, so callers must have copied what they need from an
// earlier select first. 0 means no category applies, the client does not exist or the read failed.
int ClientService::EffectivePriceCategory(int clientId) {
    m_db.clearError();
    if (!m_db.select(Sql(QStringLiteral("select %1 as ak from kv_users c where c.u_id = ?")
                             .arg(EffectivePriceCategorySql(QStringLiteral("c"))),
                         {clientId})))
        return 0;
    return m_db.q().toInt(QStringLiteral("ak"));
}

bool ClientService::WithinDebtTolerance(int clientId, Money* balance) {
    m_db.clearError();
    if (clientId == 0)
        return false;
    Money b;
    if (balance)
        *balance = Money();
    // A balance that cannot be read ends the check with false, and *balance then holds the zero
    // set just before, not a stale amount of the caller's.
    if (!m_db.readMoney(ClientBalance, clientId, &b))
        return false;
    if (balance)
        *balance = b;
    const int category = EffectivePriceCategory(clientId);
    Money tolerance;
    if (m_db.select(
            Sql(QStringLiteral("select ak_negtart from kv_arkategoriak where ak_id = ?"), {category})))
        tolerance = m_db.q().money(QStringLiteral("ak_negtart"));
    // The tolerance is a positive amount of allowed debt, so its negative is the lowest balance
    // accepted, the limit included: with 500, a balance of -500 passes and -501 does not. Without
    // a category row the tolerance keeps its default value.
    return b >= -tolerance;
}

bool ClientService::CanDebitBalance(int clientId, Money amount) {
    m_db.clearError();
    if (clientId == 0)
        return false;
    Money b;
    if (!m_db.readMoney(ClientBalance, clientId, &b))
        return false;
    const int category = EffectivePriceCategory(clientId);
    Money maximum;
    if (m_db.select(Sql(QStringLiteral("select ak_negmax from kv_arkategoriak where ak_id = ?"), {category})))
        maximum = m_db.q().money(QStringLiteral("ak_negmax"));
    // Judges the balance as it would be after the debit, against ak_negmax rather than the
    // ak_negtart used by WithinDebtTolerance. With a balance of 1000 and a maximum of 500, a debit
    // of 1500 leaves -500 and is allowed, one of 1501 is not. Nothing is written or locked here;
    // the debit itself is a separate step.
    return b - amount >= -maximum;
}

// ---- Names and codes -------------------------------------------------------------------------------------

QString ClientService::GetClientName(int clientId) {
    m_db.clearError();
    if (clientId == 0)
        return QString();
    // CONCAT gives NULL as soon as one part is NULL, so each name is replaced by an empty text
    // first. The blank between them stays even when one of the names is missing.
    if (!m_db.select(Sql(QStringLiteral("select concat(IFNULL(u_vezeteknev,''),' ', IFNULL(u_keresztnev,'')) "
                                        "as name from kv_users where u_id = ?"),
                         {clientId})))
        return QString();
    return m_db.q().str(QStringLiteral("name"));
}

// For the client already loaded the code comes from the caller's record without a read, so it is
// the value as it was when that record was filled. Any other client is read from the database.
QString ClientService::GetMemberCode(int clientId, const S_client& current) {
    m_db.clearError();
    if (clientId == current.u_id)
        return current.u_tagkod;
    if (!m_db.select(Sql(QStringLiteral("select u_tagkod from kv_users where u_id = ?"), {clientId})))
        return QString();
    return m_db.q().str(QStringLiteral("u_tagkod"));
}

int ClientService::GetSex(int clientId) {
    m_db.clearError();
    if (!m_db.select(Sql(QStringLiteral("select u_nem from kv_users where u_id = ?"), {clientId})))
        return 0;
    return m_db.q().toInt(QStringLiteral("u_nem"));
}

// ---- Lookups
// ------------------------------------------------------------------------------------------------

int ClientService::FindByBarcode(const QString& code) {
    m_db.clearError();
    if (code.isEmpty())
        return 0;
    if (m_db.select(Sql(QStringLiteral("select u_id from kv_users where u_vonalkod = ? and u_inaktiv = 0 "
                                       "order by u_id limit 1"),
                        {code})))
        return m_db.q().toInt(QStringLiteral("u_id"));
    // A select returns false both for no row and for a failed statement. Only a plain miss may go
    // on to the zero-padded search; after a failure the error text has to survive for the caller.
    if (!m_db.error().isEmpty())
        return 0;
    // Only leading zeros may stand before the code: the candidates are the code behind one, two, ...
    // zeros, up to the length of the column, each found through the index.
    constexpr int CodeLength = 64;
    Sql sql(QStringLiteral("select u_id from kv_users where u_inaktiv = 0 and u_vonalkod in ("));
    QString zeros;
    int n = 0;
    // Each pass adds one zero, so len is always the length of the candidate: "123" gives "0123",
    // then "00123", and so on up to 64 characters. If several clients match, the smallest id wins,
    // not the code with the fewest zeros.
    for (int len = code.size() + 1; len <= CodeLength; ++len) {
        zeros += QLatin1Char('0');
        sql.append(Sql(n == 0 ? QStringLiteral("?") : QStringLiteral(",?"), {zeros + code}));
        ++n;
    }
    // A code that already fills the column has no longer candidate, and the list "in ()" would not
    // be valid SQL.
    if (n == 0)
        return 0;
    sql.append(Sql(QStringLiteral(") order by u_id limit 1")));
    if (!m_db.select(sql))
        return 0;
    return m_db.q().toInt(QStringLiteral("u_id"));
}

// Shared by the lookups for card, phone, mobile and finger. Inactive clients are not found, and
// when several active ones hold the same value the smallest id is returned. Callers sort out empty
// values beforehand: a released card is stored as an empty text, so searching for one would find
// some client who has no card.
int ClientService::FindActiveBy(const char* column, const QVariant& value) {
    m_db.clearError();
    // The column is one of the program's own lookup columns; the value is bound.
    if (!m_db.select(Sql(QStringLiteral("select u_id from kv_users where %1 = ? and u_inaktiv = 0 "
                                        "order by u_id limit 1")
                             .arg(QLatin1String(column)),
                         {value})))
        return 0;
    return m_db.q().toInt(QStringLiteral("u_id"));
}

int ClientService::FindByCard(const QString& cardId) {
    return cardId.isEmpty() ? 0 : FindActiveBy("u_tgsid", cardId);
}

int ClientService::FindByPhone(const QString& phone) {
    return phone.isEmpty() ? 0 : FindActiveBy("u_tel", phone);
}

int ClientService::FindByMobile(const QString& mobile) {
    return mobile.isEmpty() ? 0 : FindActiveBy("u_mobil", mobile);
}

int ClientService::FindByFinger(int fingerId) {
    return fingerId <= 0 ? 0 : FindActiveBy("u_finger", fingerId);
}

// Shows the number after the highest one used by clients or quick logins, and 11 when nothing
// above 10 is in use. It reserves nothing, so two callers can get the same number; ReserveFingerId
// is the one that hands out distinct numbers.
int ClientService::NextFingerId() {
    m_db.clearError();
    if (!m_db.select(
            Sql(QStringLiteral("select GREATEST(IFNULL((select max(u_finger) from kv_users), 0),"
                               " IFNULL((select max(ql_fingerid) from kv_quicklogin), 0), 10) + 1 as id"))))
        return 0;
    return m_db.q().toInt(QStringLiteral("id"));
}

int ClientService::GetFingerId(int clientId) {
    m_db.clearError();
    if (clientId <= 0 ||
        !m_db.select(Sql(QStringLiteral("select u_finger from kv_users where u_id = ?"), {clientId})))
        return 0;
    return m_db.q().toInt(QStringLiteral("u_finger"));
}

// Hands out a finger number that no other desk gets, by moving the counter in kv_fingerseq within
// a transaction. The number stays used up even if it is never stored with a client, since the next
// call starts from the counter. Returns 0 with the error text set on failure.
int ClientService::ReserveFingerId() {
    m_db.clearError();
    int id = 0;
    QString error;
    const bool ok = RunInTransaction(
        m_db.connection(),
        [&](Transaction&) {
            // The counter's row is the lock that puts the desks one after the other.
            if (!m_db.select(
                    Sql(QStringLiteral("select fs_last from kv_fingerseq where fs_id = 1 for update")))) {
                // No row and no error means the counter was never created. It is inserted with 0,
                // where "ignore" covers a desk that inserted it at the same moment, and then
                // selected again so that this transaction holds the row lock either way.
                if (!m_db.error().isEmpty() ||
                    !m_db.insert(Sql(QStringLiteral("insert ignore into kv_fingerseq (fs_id, fs_last) "
                                                    "values (1, 0)"))) ||
                    !m_db.select(
                        Sql(QStringLiteral("select fs_last from kv_fingerseq where fs_id = 1 for update"))))
                    return false;
            }
            const int last = m_db.q().toInt(QStringLiteral("fs_last"));
            // The counter is compared with the numbers really in use, so numbers stored without it
            // are skipped too. With a counter of 41, a highest client number of 38 and a highest
            // quick login of 45 the next number is 46; with nothing stored it is 11.
            if (!m_db.select(
                    Sql(QStringLiteral("select GREATEST(?, IFNULL((select max(u_finger) from kv_users), 0),"
                                       " IFNULL((select max(ql_fingerid) from kv_quicklogin), 0), 10) + 1"
                                       " as id"),
                        {last})))
                return false;
            id = m_db.q().toInt(QStringLiteral("id"));
            return m_db.modify(
                Sql(QStringLiteral("update kv_fingerseq set fs_last = ? where fs_id = 1"), {id}));
        },
        error);
    if (!ok) {
        m_db.setError(error.isEmpty() ? m_db.error() : error);
        return 0;
    }
    return id;
}

// Other clients who hold the same number keep it; TakeOverFingerId is the method that takes it
// from them. The affected row count tells whether the client was there, except when
// LastWriteSkipped reports that the write was not carried out.
bool ClientService::SetFingerId(int clientId, int fingerId) {
    m_db.clearError();
    if (clientId <= 0)
        return false;
    if (!m_db.modify(
            Sql(QStringLiteral("update kv_users set u_finger = ? where u_id = ?"), {fingerId, clientId})))
        return false;
    return LastWriteSkipped(&m_db.connection()) || m_db.rowsAffected() == 1;
}

// Three answers: 1 for a number used by a quick login, 0 for a free one and -1 when the count
// failed. The result must not be used as a plain truth value, because -1 would then count as yes.
int ClientService::IsOperatorFinger(int fingerId) {
    m_db.clearError();
    const int n = m_db.count(
        Sql(QStringLiteral("select count(*) as c from kv_quicklogin where ql_fingerid = ?"), {fingerId}));
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

bool ClientService::TakeOverFingerId(int clientId, int fingerId) {
    m_db.clearError();
    if (clientId <= 0 || fingerId <= 0)
        return false;
    QString error;
    const bool ok = RunInTransaction(
        m_db.connection(),
        [&](Transaction&) {
            // The other holders lose the number before this client receives it, and both writes
            // belong to one transaction, so a failure in the second does not leave the number with
            // nobody.
            if (!m_db.modify(Sql(
                    QStringLiteral("update kv_users set u_finger = NULL where u_finger = ? and u_id <> ?"),
                    {fingerId, clientId})))
                return false;
            if (!m_db.modify(Sql(QStringLiteral("update kv_users set u_finger = ? where u_id = ?"),
                                 {fingerId, clientId})))
                return false;
            if (!LastWriteSkipped(&m_db.connection()) && m_db.rowsAffected() != 1) {
                m_db.setError(QStringLiteral("There is no client %1").arg(clientId));
                return false;
            }
            return true;
        },
        error);
    if (!ok)
        m_db.setError(error.isEmpty() ? m_db.error() : error);
    return ok;
}

bool ClientService::ClearFingerId(int clientId, int fingerId) {
    m_db.clearError();
    // The number is part of the condition, so a client who has been given a different finger in
    // the meantime keeps the new one.
    return m_db.modify(
        Sql(QStringLiteral("update kv_users set u_finger = NULL where u_id = ? and u_finger = ?"),
            {clientId, fingerId}));
}

// ---- Codes held by other clients ----------------------------------------------------------------------

bool ClientService::ReleaseBarcode(int clientId, const QString& code) {
    m_db.clearError();
    if (clientId <= 0)
        return false;
    // Without this check an empty code would match every client who has no bar code. There is
    // nothing to release, which counts as success.
    if (code.isEmpty())
        return true;
    return m_db.modify(
        Sql(QStringLiteral("update kv_users set u_vonalkod = '' where u_vonalkod = ? and u_id <> ?"),
            {code, clientId}));
}

bool ClientService::ReleaseCard(int clientId, const QString& cardId) {
    m_db.clearError();
    if (clientId <= 0)
        return false;
    if (cardId.isEmpty())
        return true;
    return m_db.modify(Sql(QStringLiteral("update kv_users set u_tgsid = '' where u_tgsid = ? and u_id <> ?"),
                           {cardId, clientId}));
}

// ---- Group membership ---------------------------------------------------------------------------------

ClientService::ToggleOutcome ClientService::ToggleGroup(int clientId, int groupId, int clubId) {
    // Removing first and looking at the number of deleted rows replaces a separate query for the
    // current state. If a pair was stored twice, one call removes both rows and reports Removed;
    // the next call adds a single one.
    m_db.clearError();
    if (clientId <= 0 || groupId <= 0)
        return ToggleOutcome::Invalid;
    ToggleOutcome outcome = ToggleOutcome::Failed;
    QString err;
    const bool ok = RunInTransaction(
        connection(),
        [&](Transaction&) {
            // Every row of the pair goes; only when there was none is one added.
            if (!m_db.remove(
                    Sql(QStringLiteral("delete from kv_ucsusers where uu_userid = ? and uu_ucsop = ?"),
                        {clientId, groupId})))
                return false;
            if (m_db.rowsAffected() > 0) {
                outcome = ToggleOutcome::Removed;
                return true;
            }
            outcome = ToggleOutcome::Added;
            return m_db.insert(Sql(QStringLiteral("insert into kv_ucsusers (uu_userid, uu_ucsop, kv_klubid) "
                                                  "values (?, ?, ?)"),
                                   {clientId, groupId, clubId}));
        },
        err);
    if (!ok) {
        if (m_db.error().isEmpty())
            m_db.setError(err);
        // The variable outcome may already say Added or Removed when the insert or the transaction
        // fails, so it is not used here.
        return ToggleOutcome::Failed;
    }
    return outcome;
}

// ---- Reading -----------------------------------------------------------------------------------------

const QStringList& ClientService::ClientRecordColumns() {
    // Each column that FillClientRecord reads.
    static const QStringList columns = {
        QStringLiteral("kv_users.u_id"),
        QStringLiteral("u_kategoria"),
        QStringLiteral("u_arkategoria"),
        QStringLiteral("u_vonalkod"),
        QStringLiteral("u_finger"),
        QStringLiteral("u_tgsid"),
        QStringLiteral("u_nevelotag"),
        QStringLiteral("u_vezeteknev"),
        QStringLiteral("u_keresztnev"),
        QStringLiteral("u_szuletett"),
        QStringLiteral("u_massag"),
        QStringLiteral("u_suly"),
        QStringLiteral("u_orszag"),
        QStringLiteral("u_varos"),
        QStringLiteral("u_irsz"),
        QStringLiteral("u_ut"),
        QStringLiteral("u_hsz"),
        QStringLiteral("u_tel"),
        QStringLiteral("u_fax"),
        QStringLiteral("u_mobil"),
        QStringLiteral("u_email"),
        QStringLiteral("u_web"),
        QStringLiteral("u_munkatel"),
        QStringLiteral("u_munkahely"),
        QStringLiteral("u_munkacim"),
        QStringLiteral("u_adoszam"),
        QStringLiteral("u_rendszam"),
        QStringLiteral("u_foglalhat"),
        QStringLiteral("u_fenykep"),
        QStringLiteral("u_nyilatkozat"),
        QStringLiteral("u_megjegyzes"),
        QStringLiteral("u_egyenleg"),
        QStringLiteral("u_nem"),
        QStringLiteral("u_limit"),
        QStringLiteral("u_lastlogin"),
        QStringLiteral("u_sorszam"),
        QStringLiteral("kv_users.kv_klubid"),
        QStringLiteral("u_inclub"),
        QStringLiteral("lt_text as uk_name"),
        QStringLiteral("uk_chrcode"),
        QStringLiteral("ak_nev"),
        QStringLiteral("concat(IFNULL(u_vezeteknev,''),' ', IFNULL(u_keresztnev,'')) as name"),
        QStringLiteral("concat(IFNULL(u_irsz,''), ' ', IFNULL(u_ut,''), ' ', IFNULL(u_hsz,'')) as cim"),
        QStringLiteral("u_tagkod"),
        QStringLiteral("md_id"),
        QStringLiteral("md_media"),
        QStringLiteral("u_szamlaszam"),
        QStringLiteral("u_md5_azon"),
        QStringLiteral("u_kedv_pont"),
    };
    return columns;
}

// The joins are outer ones, so a client without a category, price category or photo medium is
// still returned, with those columns NULL. The language code is the only placeholder and comes
// before any that a caller adds in the where clause.
QString ClientService::ClientRecordTables() {
    return QStringLiteral("kv_users"
                          " left outer join kv_ukategoriak on u_kategoria = uk_id"
                          " left outer join kv_lng_text on lt_code = uk_name and lt_lngcode = ?"
                          " left outer join kv_arkategoriak on u_arkategoria = ak_id"
                          " left outer join kv_media on md_id = u_media");
}

// The record is emptied first, so after a failed read it holds no values of the previous client.
// The language code is bound before the id because its placeholder stands in the join, ahead of
// the where clause.
bool ClientService::ReadClient(int clientId, S_client& record) {
    m_db.clearError();
    record.reset();
    if (!m_db.select(Sql(QStringLiteral("select %1 from %2 where kv_users.u_id = ?")
                             .arg(ClientRecordColumns().join(QStringLiteral(", ")), ClientRecordTables()),
                         {m_languageCode, clientId})))
        return false;
    FillClientRecord(m_db.q(), record);
    return true;
}

// Takes values by column name from the current row of the given data set, which need not come from
// ReadClient as long as it was selected with ClientRecordColumns. A new field needs an entry both
// there and here. Note that ak_nev belongs to the client's own price category, not to the one that
// EffectivePriceCategory works out.
void ClientService::FillClientRecord(const DataSet& q, S_client& record) {
    auto s = [&](const char* f) { return q.str(QString::fromLatin1(f)); };
    auto i = [&](const char* f) { return q.toInt(QString::fromLatin1(f)); };
    auto d = [&](const char* f) { return q.toDouble(QString::fromLatin1(f)); };
    record.u_id = i("u_id");
    record.u_kategoria = i("u_kategoria");
    record.u_arkategoria = i("u_arkategoria");
    record.u_vonalkod = s("u_vonalkod");
    record.u_finger = i("u_finger");
    record.u_tgsid = s("u_tgsid");
    record.u_nevelotag = s("u_nevelotag");
    record.u_vezeteknev = s("u_vezeteknev");
    record.u_keresztnev = s("u_keresztnev");
    record.u_szuletett = s("u_szuletett");
    record.u_massag = d("u_massag");
    record.u_suly = d("u_suly");
    record.u_orszag = s("u_orszag");
    record.u_varos = s("u_varos");
    record.u_irsz = s("u_irsz");
    record.u_ut = s("u_ut");
    record.u_hsz = s("u_hsz");
    record.u_tel = s("u_tel");
    record.u_fax = s("u_fax");
    record.u_mobil = s("u_mobil");
    record.u_email = s("u_email");
    record.u_web = s("u_web");
    record.u_munkatel = s("u_munkatel");
    record.u_munkahely = s("u_munkahely");
    record.u_munkacim = s("u_munkacim");
    record.u_adoszam = s("u_adoszam");
    record.u_rendszam = s("u_rendszam");
    record.u_foglalhat = qint16(i("u_foglalhat"));
    record.u_fenykep = s("u_fenykep");
    record.u_nyilatkozat = qint16(i("u_nyilatkozat"));
    record.u_megjegyzes = s("u_megjegyzes");
    record.u_egyenleg = q.money(QStringLiteral("u_egyenleg"));
    record.u_nem = qint16(i("u_nem"));
    record.u_limit = q.money(QStringLiteral("u_limit"));
    record.u_lastlogin = s("u_lastlogin");
    record.u_sorszam = i("u_sorszam");
    record.kv_klubid = i("kv_klubid");
    record.u_inclub = i("u_inclub") != 0;
    record.uk_name = s("uk_name");
    record.uk_chrcode = s("uk_chrcode");
    record.ak_nev = s("ak_nev");
    record.name = s("name");
    record.cim = s("cim");
    record.u_tagkod = s("u_tagkod");
    // The age is not a column; it is worked out from the birth date just copied, so this line has
    // to follow the one that sets u_szuletett.
    record.age = AgeInYears(record.u_szuletett, Clock::today());
    record.md_id = i("md_id");
    record.md_media = s("md_media");
    record.u_szamlaszam = s("u_szamlaszam");
    record.u_md5_azon = s("u_md5_azon");
    record.u_kedv_pont = i("u_kedv_pont");
}

// ---- Saving --------------------------------------------------------------------------------------------

bool ClientService::writePhoto(const QImage& photo, const QString& path, QString* error) {
    // The folder is created when it is missing, and the picture is encoded in memory before the
    // file is touched: an image that cannot be encoded leaves an earlier photo at that path as it
    // was. The error pointer must not be null.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!photo.save(&buffer, "JPG")) {
        *error = QStringLiteral("%1: JPEG").arg(path);
        return false;
    }
    return WriteFileWhole(path, jpeg, error);
}

bool ClientService::AssignNewClientCodes(int clientId, QString* barcode) {
    *barcode = NewClientBarcode(clientId);
    // Both codes depend on the id, so this can only run after the insert. The MD5 is taken by the
    // database over the id and the names as stored; a NULL name would make the whole value NULL,
    // which the texts bound through txt prevent.
    return m_db.modify(Sql(QStringLiteral("update kv_users set u_vonalkod = ?, u_md5_azon = "
                                          "MD5(CONCAT(u_id, u_vezeteknev, u_keresztnev)) where u_id = ?"),
                           {*barcode, clientId}));
}

bool ClientService::WriteClientPhoto(int clientId, const QImage& photo, const QString& pictureDir,
                                     QString* path) {
    *path = QDir(pictureDir).filePath(QString::number(clientId) + QStringLiteral(".jpg"));
    QString fileError;
    // The file is named after the client, such as 57.jpg for client 57, so a later photo takes the
    // place of the earlier one and a new client must have his id first. The path is set even when
    // the write fails.
    if (writePhoto(photo, *path, &fileError))
        return true;
    m_db.setError(fileError);
    return false;
}

// Id 0 in the form means a new client. A refused form or a read-only database returns with only a
// message key; a failed statement returns with the error text and no message key; ok is set at the
// very end, after the transaction has succeeded.
ClientSaveResult ClientService::SaveClient(const ClientForm& form, const ClientSaveOptions& options) {
    m_db.clearError();
    ClientSaveResult r;
    r.checked = ValidateClient(form);
    if (!r.checked.messageKey.isEmpty()) {
        r.messageKey = r.checked.messageKey;
        return r;
    }
    // A read-only database would take every statement of the save and keep none of them.
    if (connection().readOnly()) {
        r.messageKey = QStringLiteral("db_rosave");
        return r;
    }
    const ClientChecked& c = r.checked;
    const bool isNew = form.id == 0;
    const QString birth = BirthDateStored(form.szuletett);
    const int serial = wholeNumber(form.sorszam);
    const int category = wholeNumber(form.katid);
    const int priceCategory = wholeNumber(form.arkatid);
    const int media = wholeNumber(form.mediaid);
    const QString note = form.megjegyzes.trimmed();

    // The balance: a new client's typed balance opens his account; for a saved one only the change the
    // operator typed is applied, relative to what is stored now. A text that is no number changes
    // nothing on a saved client (and opens a new one at 0).
    Money typed;
    const bool typedOk = ParseAmount(form.egyenleg, &typed);
    const Money opening = typedOk ? typed : Money();
    // Only the difference from the amount the form showed is added. If the form showed 1000, the
    // operator typed 1200 and a sale has meanwhile brought the stored balance to 700, the result
    // is 900; writing 1200 would have wiped out the sale.
    const Money correction = (!isNew && typedOk) ? typed - form.shownEgyenleg : Money();

    // These fifteen values are bound by position in both the insert and the update, so their order
    // must match the run of columns from u_orszag to u_rendszam in each statement.
    const QVariantList texts = {
        txt(form.orszag),   txt(form.varos),     txt(form.irsz),     txt(form.ut),      txt(form.hsz),
        txt(form.tel),      txt(form.fax),       txt(form.mobil),    txt(form.email),   txt(form.web),
        txt(form.munkatel), txt(form.munkahely), txt(form.munkacim), txt(form.adoszam), txt(form.rendszam)};

    QStringList written; // photo files written by the attempts of this save
    QString err;
    int id = form.id;
    QString barcode;
    QString photoPath;
    const bool ok = RunInTransaction(
        connection(),
        [&](Transaction&) {
            // The body can run more than once for one save. Each attempt starts without a path, so
            // that none is carried over from an attempt that was rolled back.
            photoPath.clear();
            // A card id and bar code that this client keeps are taken from every other client.
            if (options.cardAutoValidate && !form.tgsid.isEmpty()) {
                Sql sql(QStringLiteral("update kv_users set u_tgsid = '' where u_tgsid = ?"), {form.tgsid});
                if (!isNew)
                    sql.append(Sql(QStringLiteral(" and u_id <> ?"), {form.id}));
                if (!m_db.modify(sql))
                    return false;
            }
            // A new client is left out because his bar code is not the one in the form: it is made
            // from his id after the insert.
            if (!isNew && options.barcodeAutoValidate && !form.vonalkod.isEmpty()) {
                if (!m_db.modify(
                        Sql(QStringLiteral("update kv_users set u_vonalkod = '' where u_vonalkod = ? "
                                           "and u_id <> ?"),
                            {form.vonalkod, form.id})))
                    return false;
            }
            if (isNew) {
                // The bar code and the photo path start empty since both need the id that this
                // insert creates. The 34 placeholders are filled in order: 8 values here, the 15
                // texts, then the 11 bound below.
                Sql ins(
                    QStringLiteral(
                        "insert into kv_users (u_vonalkod, u_tgsid, u_nevelotag, u_vezeteknev, u_keresztnev,"
                        " u_szuletett, u_kategoria, u_massag, u_suly, u_orszag, u_varos, u_irsz, u_ut, u_hsz,"
                        " u_tel, u_fax, u_mobil, u_email, u_web, u_munkatel, u_munkahely, u_munkacim,"
                        " u_adoszam, u_rendszam, u_foglalhat, u_nyilatkozat, u_megjegyzes, u_fenykep,"
                        " u_arkategoria, u_egyenleg, u_nem, u_sorszam, kv_klubid, u_tagkod, u_media,"
                        " u_szamlaszam) values ('', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                        " ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ROUND(CAST(? AS DECIMAL(19,4)), 4), ?, ?, ?, ?,"
                        " ?, ?)"),
                    {txt(form.tgsid), txt(form.nevelotag), txt(c.vezeteknev), txt(c.keresztnev), txt(birth),
                     category, double(c.height), double(c.weight)});
                for (const QVariant& v : texts)
                    ins.bind(v);
                ins.bind(form.foglalhat ? 1 : 0)
                    .bind(form.nyilatkozat ? 1 : 0)
                    .bind(txt(note))
                    .bind(priceCategory)
                    .bind(opening)
                    .bind(c.sex)
                    .bind(serial)
                    .bind(options.clubId)
                    .bind(txt(form.tagkod))
                    .bind(media)
                    .bind(txt(form.szamlaszam));
                if (!m_db.insert(ins))
                    return false;
                id = m_db.lastInsertId();
                if (id == 0)
                    return m_db.error().isEmpty(); // a read-only database stored nothing
                if (!AssignNewClientCodes(id, &barcode))
                    return false;
                if (!form.photo.isNull()) {
                    if (!WriteClientPhoto(id, form.photo, options.pictureDir, &photoPath))
                        return false;
                    // A rollback does not undo a file, so each one written is noted here for the
                    // cleanup after the transaction.
                    written << photoPath;
                    if (!m_db.modify(Sql(QStringLiteral("update kv_users set u_fenykep = ? where u_id = ?"),
                                         {photoPath, id})))
                        return false;
                }
                return true;
            }
            // An update. The photo file is written before the row names it.
            if (!form.photo.isNull() && !WriteClientPhoto(id, form.photo, options.pictureDir, &photoPath))
                return false;
            // The photo path is bound twice: when it is empty the IF keeps the stored path, so
            // saving without a new picture does not lose the old one. The balance is changed
            // relative to the value in the row at the moment of writing, and a correction of 0
            // leaves the amount as it is. kv_klubid and u_md5_azon are not touched by an update.
            Sql upd(
                QStringLiteral(
                    "update kv_users set u_vonalkod = ?, u_tgsid = ?, u_nevelotag = ?, u_vezeteknev = ?,"
                    " u_keresztnev = ?, u_szuletett = ?, u_kategoria = ?, u_massag = ?, u_suly = ?,"
                    " u_orszag = ?, u_varos = ?, u_irsz = ?, u_ut = ?, u_hsz = ?, u_tel = ?, u_fax = ?,"
                    " u_mobil = ?, u_email = ?, u_web = ?, u_munkatel = ?, u_munkahely = ?, u_munkacim = ?,"
                    " u_adoszam = ?, u_rendszam = ?, u_foglalhat = ?, u_nyilatkozat = ?, u_megjegyzes = ?,"
                    " u_fenykep = IF(? = '', u_fenykep, ?), u_arkategoria = ?,"
                    " u_egyenleg = ROUND(u_egyenleg + CAST(? AS DECIMAL(19,4)), 4), u_nem = ?, u_sorszam = ?,"
                    " u_tagkod = ?, u_media = ?, u_szamlaszam = ? where u_id = ?"),
                {txt(form.vonalkod), txt(form.tgsid), txt(form.nevelotag), txt(c.vezeteknev),
                 txt(c.keresztnev), txt(birth), category, double(c.height), double(c.weight)});
            for (const QVariant& v : texts)
                upd.bind(v);
            upd.bind(form.foglalhat ? 1 : 0)
                .bind(form.nyilatkozat ? 1 : 0)
                .bind(txt(note))
                .bind(txt(photoPath))
                .bind(txt(photoPath))
                .bind(priceCategory)
                .bind(correction)
                .bind(c.sex)
                .bind(serial)
                .bind(txt(form.tagkod))
                .bind(media)
                .bind(txt(form.szamlaszam))
                .bind(id);
            barcode = form.vonalkod;
            return m_db.modify(upd);
        },
        err);

    if (!ok) {
        // A new client's photo written by a failed attempt names nobody.
        if (isNew)
            for (const QString& f : written)
                QFile::remove(f);
        // The statement's own error text comes first; the transaction's text is used when no
        // statement reported one, as when the commit itself fails.
        r.error = m_db.error().isEmpty() ? err : m_db.error();
        m_db.setError(r.error);
        return r;
    }
    // An attempt that was repeated may have received another id: if the first wrote 57.jpg and the
    // second, successful one 58.jpg, the first file belongs to no client and is removed, while the
    // path stored in the row is kept.
    if (isNew)
        for (const QString& f : written)
            if (f != photoPath)
                QFile::remove(f);
    r.ok = true;
    r.inserted = isNew;
    r.id = id;
    r.barcode = barcode;
    r.photoPath = photoPath;
    r.messageKey = isNew ? QStringLiteral("user_insok") : QStringLiteral("user_updok");
    return r;
}
