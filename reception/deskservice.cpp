/*
 * Decides what the reception desk may do with a client, finds clients and saves the quick client
 * form. The rule functions use no database: they turn a DeskStatus and the selected pass into
 * button states and message keys, which the caller's text function translates. The button for
 * leaving and the reasons against it come from the same ExitRule, so they agree for one status.
 * DeskService runs its own queries and ClientService on one connection, which lets a save put the
 * row, the codes and the photo path into one transaction.
 */
#include "deskservice.h"

#include "clientservice.h"
#include "clientutil.h"
#include "dataset.h"
#include "dbconnection.h"
#include "hulocale.h"
#include "myutil.h"
#include "sql.h"
#include "sqlhelpers.h"
#include "transaction.h"

#include <QFile>

namespace {
// QString tells null from empty. Fields never filled in are null, and this makes them empty text
// before they are bound to a statement.
QString txt(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// A whole non-zero number (leading zeros allowed), else 0.
int wholeId(const QString& text) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    // Parsing in 64 bits lets a number too large for an int be refused instead of cut: "0042"
    // gives 42, while "2147483648", "-5" and "12a" give 0.
    return ok && v > 0 && v <= 0x7fffffff ? int(v) : 0;
}
} // namespace

// ---- Rules ---------------------------------------------------------------------------------------------

namespace {
// The single conversion for both the F7 button and the F7 memo; a new condition for leaving has to
// be passed on here to reach either.
ExitState exitStateOf(const DeskStatus& s) {
    ExitState e;
    e.inside = s.inside;
    e.balance = s.balance;
    e.withinTolerance = s.withinTolerance;
    e.holdsItems = s.lentItems;
    e.openCart = s.openCart;
    return e;
}
} // namespace

DeskButtons DeskButtonRules(const DeskStatus& s) {
    DeskButtons b;
    // Entry and keys exclude each other, since one needs the client outside and the other inside.
    b.entry = !s.inside && s.usablePasses > 0;
    b.keys = s.inside;
    b.exit = ExitRule(exitStateOf(s)).allowed;
    return b;
}

QString DeskDebtLine(Money balance, const DeskTextFn& text) {
    return text(QStringLiteral("aok_tartt")) + QLatin1Char(' ') + HuAmount(balance) + QLatin1Char(' ') +
           text(QStringLiteral("penznem"));
}

QStringList DeskEntryLines(const DeskStatus& s, const UsablePass* selected, const DeskTextFn& text) {
    QStringList lines;
    // The count is shown only for a group's pass with a limit; a limit of 0 means there is none.
    // With 12 entries used of 20 the line ends in "12/20 ".
    if (selected && selected->groupId != 0 && selected->groupLimit != 0)
        lines << QStringLiteral("%1 %2/%3 ")
                     .arg(text(QStringLiteral("bbelepcs")))
                     .arg(selected->groupUsed)
                     .arg(selected->groupLimit);
    if (s.inside)
        lines << text(QStringLiteral("am_inclub"));
    lines << text(s.usablePasses > 0 ? QStringLiteral("am_hasberl") : QStringLiteral("am_nhasber"));
    return lines;
}

QStringList DeskBookingLines(const DeskStatus& s, const UsablePass* selected, const DeskTextFn& text) {
    QStringList lines;
    if (selected && selected->type == IndividualRoomPass)
        lines << text(QStringLiteral("needegy"));
    else if (selected && selected->type == GroupClassPass)
        lines << text(QStringLiteral("needcsop"));
    if (s.roomBookingToday)
        lines << text(QStringLiteral("am_hef"));
    if (s.classBookingToday)
        lines << text(QStringLiteral("am_hcsf"));
    // Added only when neither booking exists, so the memo always has at least one line, even with
    // no pass selected.
    if (!s.roomBookingToday && !s.classBookingToday)
        lines << text(QStringLiteral("an_nofg"));
    return lines;
}

std::array<QStringList, 7> DeskMemoLines(const DeskStatus& s, const UsablePass* selected,
                                         const DeskTextFn& text) {
    std::array<QStringList, 7> m;
    auto key = [&](const char* k) { return text(QString::fromLatin1(k)); };
    m[0] = DeskEntryLines(s, selected, text);
    // A client who is outside gets two lines here, this one and then the state of the lent items,
    // because he may still hold a key.
    if (!s.inside)
        m[1] << key("am_ninclub");
    m[1] << key(s.lentItems ? "am_hasku" : "am_nhasku");
    m[2] << key(s.usablePasses > 0 ? "am_hasberl" : "am_nhasber");
    m[3] << key(s.openCart ? "am_hasbuf" : "am_nhasbuf");
    m[4] = DeskBookingLines(s, selected, text);
    // Follows the debt alone, so a debt within the tolerance is shown here as well, while the F7
    // memo names it only when ExitRule counts it as a reason.
    m[5] << (s.inDebt ? DeskDebtLine(s.balance, text) : key("am_nhastar"));
    // Every reason against leaving, the debt as its line.
    for (const QString& reason : ExitRule(exitStateOf(s)).reasons)
        m[6] << (reason == QLatin1String("aok_tartt") ? DeskDebtLine(s.balance, text) : text(reason));
    return m;
}

QString LikePrefixPattern(const QString& typed) {
    QString p;
    p.reserve(typed.size() + 4);
    for (const QChar c : typed) {
        // Backslash is LIKE's escape character, so it is escaped along with the wildcards: "5%_a"
        // becomes "5\%\_a%". An empty text gives "%" alone, which matches every name that is not
        // NULL.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            p += QLatin1Char('\\');
        p += c;
    }
    return p + QLatin1Char('%');
}

QuickClientChecked ValidateQuickClient(const QuickClientForm& form, const QDate& today) {
    QuickClientChecked c;
    // Read before the checks, so the serial number is filled in even when the form is refused. A
    // refused name returns with both names still empty, a refused birth year with the names
    // already set.
    c.serial = WholeNumber(form.sorszam);
    if (form.vezeteknev.trimmed().isEmpty() || form.keresztnev.trimmed().isEmpty()) {
        c.messageKey = QStringLiteral("err_nev");
        return c;
    }
    // Trimmed first, so that the character to be upper-cased is the name's own and not a leading
    // blank.
    c.vezeteknev = CapitalizeFirst(form.vezeteknev.trimmed()).trimmed();
    c.keresztnev = CapitalizeFirst(form.keresztnev.trimmed()).trimmed();
    c.sex = form.woman ? 1 : 0;
    const QString birth = CleanNumberText(form.szuletett);
    if (!birth.isEmpty()) {
        bool ok = false;
        const int year = birth.left(4).toInt(&ok);
        // Only the first four characters count, and months are ignored. With today in 2024, the
        // years 1874 to 2019 pass (150 and 5 years), while 1873 and 2020 are refused.
        const int years = today.year() - year;
        if (!ok || years <= 4 || years >= 151)
            c.messageKey = QStringLiteral("err_eletko");
    }
    return c;
}

// ---- Service ---------------------------------------------------------------------------------------------

DeskService::DeskService(DbConnection& connection) : m_db(connection) {}

int DeskService::ActiveClient(int clientId) {
    // Cleared first, so that after a 0 lastError() speaks of this call and not of an earlier one.
    // A NULL in u_inaktiv counts as active.
    m_db.clearError();
    if (clientId <= 0)
        return 0;
    if (!m_db.select(
            Sql(QStringLiteral("select u_id from kv_users where u_id = ? and IFNULL(u_inaktiv, 0) = 0"),
                {clientId})))
        return 0;
    return m_db.q().toInt(QStringLiteral("u_id"));
}

int DeskService::ClientByCardReading(const QString& text, bool uidIsCard) {
    if (uidIsCard) {
        const int id = wholeId(text);
        // Only an active client's id: an old card of a client who left opens nothing.
        if (id > 0 && ActiveClient(id) > 0)
            return id;
    }
    // Also reached when the number belongs to no active client; the reading is then looked up as a
    // card id, in full and as it was read.
    ClientService clients(connection());
    return clients.FindByCard(text);
}

int DeskService::ClientByCode(const QString& code, const QString& quickCategory, int groupNumber) {
    m_db.clearError();
    const int number = wholeId(code);
    if (number <= 0)
        return 0;
    if (quickCategory.compare(QLatin1String("b"), Qt::CaseInsensitive) == 0) {
        // Serial numbers are searched within the one group. Should two active members share a
        // number, the order and the limit give the lowest u_id, so the answer is the same each
        // time.
        if (!m_db.select(
                Sql(QStringLiteral("select u_id from kw_ucsop_users where ucs_id = ? and u_sorszam = ? "
                                   "and IFNULL(u_inaktiv, 0) = 0 order by u_id limit 1"),
                    {groupNumber, number})))
            return 0;
        return m_db.q().toInt(QStringLiteral("u_id"));
    }
    return ActiveClient(number);
}

bool DeskService::SlowNameSearch(DataSet* target, const QString& typed, QString* error) {
    QString err;
    // Runs on the target's own connection and leaves m_db's error alone; the text of a failure
    // goes out through error, which may be null.
    const bool ok = target->open(
        Sql(QStringLiteral("select u_id, u_tgsid, uk_chrcode, name, szul, cim from kw_ugyfelek_ossz "
                           "where IFNULL(u_inaktiv, 0) = 0 and name like ? order by name"),
            {LikePrefixPattern(typed)}),
        &err);
    if (error)
        *error = err;
    // An open that gives false without an error text still counts as a search that worked; only a
    // text makes it a failure.
    return ok || err.isEmpty();
}

bool DeskService::IsInside(int clientId) {
    return m_db.count(Sql(QStringLiteral("select count(*) as c from kv_bentlevok where bent_uid = ?"),
                          {clientId})) > 0;
}

QStringList DeskService::PopupNotes(const QStringList& groupNotes, const QString& ownNote,
                                    const QString& marker) {
    QStringList notes;
    // Every string contains the empty string, so without this check an empty marker would pop up
    // all the notes.
    if (marker.isEmpty())
        return notes;
    for (const QString& note : groupNotes)
        if (note.contains(marker))
            notes << note;
    if (ownNote.contains(marker))
        notes << ownNote;
    return notes;
}

// Validates, refuses a read-only database, then does the rest in one transaction whose body
// returns false to give up. The checked values are in the result whatever the outcome. Refusals
// set messageKey and failures set error, so the caller can tell them apart.
QuickClientResult DeskService::SaveQuickClient(const QuickClientForm& form, int currentId, int clubId,
                                               const QString& pictureDir, const QDate& today) {
    m_db.clearError();
    QuickClientResult r;
    r.checked = ValidateQuickClient(form, today);
    if (!r.checked.messageKey.isEmpty()) {
        r.messageKey = r.checked.messageKey;
        return r;
    }
    // A read-only database would take every statement and keep none of them.
    if (connection().readOnly()) {
        r.messageKey = QStringLiteral("db_rosave");
        return r;
    }
    const QuickClientChecked& c = r.checked;
    const QString birth = CleanNumberText(form.szuletett);
    const QString note = form.megjegyzes.trimmed();
    const bool isNew = currentId == 0;
    ClientService clients(connection());
    QStringList written;
    int id = currentId;
    QString barcode, photoPath, err;
    const bool ok = RunInTransaction(
        connection(),
        [&](Transaction&) {
            // Each run of this body starts without the path and bar code of an earlier one. The
            // list of written files is not cleared, so the clean-up below knows the files of every
            // run.
            photoPath.clear();
            barcode.clear();
            if (isNew) {
                // A new client gets category 1, may book and has serial number 0; the serial typed
                // into the form is not used here. The club is stored only by this insert, the
                // update leaves it as it is.
                if (!m_db.insert(Sql(
                        QStringLiteral(
                            "insert into kv_users (u_vonalkod, u_tgsid, u_vezeteknev, u_keresztnev, "
                            "u_szuletett,"
                            " u_varos, u_irsz, u_ut, u_hsz, u_tel, u_mobil, u_email, u_megjegyzes, u_nem,"
                            " u_tagkod, u_rendszam, u_media, u_kategoria, u_foglalhat, u_sorszam, kv_klubid)"
                            " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 0, ?)"),
                        {txt(form.vonalkod), txt(form.tgsid), c.vezeteknev, c.keresztnev, txt(birth),
                         txt(form.varos), txt(form.irsz), txt(form.ut), txt(form.hsz), txt(form.tel),
                         txt(form.mobil), txt(form.email), txt(note), c.sex, txt(form.tagkod),
                         txt(form.rendszam), form.media, clubId})))
                    return false;
                // Read straight after the insert, before another statement can change it. The
                // codes, the photo and the last update all need this id.
                id = m_db.lastInsertId();
                if (id == 0)
                    return false;
                // ClientService works on the same connection, so its changes belong to this
                // transaction. Its error is copied to m_db, because the failure text below is
                // taken from there.
                if (!clients.AssignNewClientCodes(id, &barcode)) {
                    m_db.setError(clients.lastError());
                    return false;
                }
            }
            // The photo file first; the row names it only once it is written.
            if (!form.photo.isNull()) {
                // A failed file write gives up the whole save, so a new client is not stored
                // without the photo that was taken for him.
                if (!clients.WriteClientPhoto(id, form.photo, pictureDir, &photoPath)) {
                    m_db.setError(clients.lastError());
                    return false;
                }
                written << photoPath;
            }
            if (isNew) {
                // The insert has already stored everything else, so without a photo there is
                // nothing left to write.
                return photoPath.isEmpty() ||
                       m_db.modify(Sql(QStringLiteral("update kv_users set u_fenykep = ? where u_id = ?"),
                                       {photoPath, id}));
            }
            // The path is bound twice: an empty one keeps the stored u_fenykep, any other replaces
            // it. txt() matters here, as a NULL would not equal '' and the IF would take its last
            // value. The values must stay in the order of the question marks, with the id at the
            // end. Booking is switched on again by each update.
            if (!m_db.modify(Sql(
                    QStringLiteral(
                        "update kv_users set u_vonalkod = ?, u_tgsid = ?, u_vezeteknev = ?, u_keresztnev = ?,"
                        " u_szuletett = ?, u_varos = ?, u_irsz = ?, u_ut = ?, u_hsz = ?, u_tel = ?, u_mobil "
                        "= ?,"
                        " u_email = ?, u_megjegyzes = ?, u_nem = ?, u_sorszam = ?, u_tagkod = ?, u_rendszam "
                        "= ?,"
                        " u_media = ?, u_foglalhat = 1, u_fenykep = IF(? = '', u_fenykep, ?) where u_id = ?"),
                    {txt(form.vonalkod),
                     txt(form.tgsid),
                     c.vezeteknev,
                     c.keresztnev,
                     txt(birth),
                     txt(form.varos),
                     txt(form.irsz),
                     txt(form.ut),
                     txt(form.hsz),
                     txt(form.tel),
                     txt(form.mobil),
                     txt(form.email),
                     txt(note),
                     c.sex,
                     c.serial,
                     txt(form.tagkod),
                     txt(form.rendszam),
                     form.media,
                     txt(photoPath),
                     txt(photoPath),
                     id})))
                return false;
            return true;
        },
        err);
    if (!ok) {
        // A photo written by an attempt that stored nothing does not stay behind a row that never
        // names it; a file an earlier save wrote under the same name is the client's own.
        if (isNew)
            for (const QString& f : written)
                QFile::remove(f);
        // The statement's own error comes first, then the text of the transaction, for example
        // when the statements worked but the unit did not. The fixed text makes sure that a
        // failure never returns with an empty error.
        r.error = m_db.error().isEmpty() ? err : m_db.error();
        if (r.error.isEmpty())
            r.error = QStringLiteral("Insert failed");
        return r;
    }
    r.ok = true;
    r.inserted = isNew;
    // Id, bar code and path are handed over only after success, so a failed insert does not give
    // out the id of a row that was not kept. After an update the bar code is empty.
    r.id = id;
    r.barcode = barcode;
    r.photoPath = photoPath;
    r.messageKey = isNew ? QStringLiteral("user_insok") : QStringLiteral("user_updok");
    return r;
}
