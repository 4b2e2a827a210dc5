#pragma once

// The reception desk's own work on the database, without a screen: finding the client behind a typed
// or read code, the status of a client that decides which of the desk's buttons work and what the
// memos beside them say, and the quick client form's save. The desk screen (azonugyfelek.h) and the
// tests call it with a connection of their own.

#include "entryrules.h"
#include "money.h"
#include "statementrunner.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class DataSet;
class DbConnection;

// What the desk knows of a client when it decides its buttons and memo lines.
struct DeskStatus {
    bool inside = false;          // a row in kv_bentlevok
    int usablePasses = 0;         // rows of his usable passes; non-zero: he has a pass
    bool inDebt = false;          // balance below 0
    bool withinTolerance = false; // the balance stands within his debt tolerance
    Money balance;
    bool lentItems = false; // he holds a locker key or another lent item
    bool openCart = false;  // his buffet cart holds items
    bool roomBookingToday = false;
    bool classBookingToday = false;
};

// The entry, key and exit buttons as the load leaves them: F1 when not inside and with a usable pass
// (the selected pass's rule may switch it off again), F2 when inside, F7 by the exit rule (inside, not
// beyond his debt tolerance, without lent items and without an open cart).
struct DeskButtons {
    bool entry = false; // F1
    bool keys = false;  // F2
    bool exit = false;  // F7
};
DeskButtons DeskButtonRules(const DeskStatus& status);

// The lines of the seven memos beside F1 to F7 (index 0 is F1), each the text of a message key, except
// the debt line (the text of "aok_tartt", the amount and the text of "penznem") and the group's entry
// count ("bbelepcs", used/limit); F1's and F5's follow the pass selected (null: none). <text> gives a
// key's text.
using DeskTextFn = std::function<QString(const QString& key)>;
std::array<QStringList, 7> DeskMemoLines(const DeskStatus& status, const UsablePass* selected,
                                         const DeskTextFn& text);
// The lines of F1's and F5's memos alone, for the pass selected.
QStringList DeskEntryLines(const DeskStatus& status, const UsablePass* selected, const DeskTextFn& text);
QStringList DeskBookingLines(const DeskStatus& status, const UsablePass* selected, const DeskTextFn& text);
// The debt line: "<aok_tartt> -1 234,00  <penznem>".
QString DeskDebtLine(Money balance, const DeskTextFn& text);

// A text typed into a name search as the start of a LIKE pattern: "\", "%" and "_" escaped so that
// they match themselves, followed by "%".
QString LikePrefixPattern(const QString& typed);

// The quick client form of the desk as the operator filled it.
struct QuickClientForm {
    QString vonalkod, tgsid;
    QString vezeteknev, keresztnev;
    QString szuletett; // digits as typed (separators allowed)
    QString varos, irsz, ut, hsz, tel, mobil, email;
    QString megjegyzes;
    bool woman = false;
    QString sorszam; // written on update only
    QString tagkod, rendszam;
    int media = 0;
    QImage photo; // a new photo taken at the desk; null when none
};

// The result of a validation: "" or the refusal's key ("err_nev", "err_eletko"); the names as they
// will be stored (first character upper-cased, then trimmed), the sex and the serial number.
struct QuickClientChecked {
    QString messageKey;
    QString vezeteknev, keresztnev;
    int sex = 0;
    int serial = 0;
};
// The birth year must lie more than 4 and less than 151 years before <today>'s year; an empty birth
// date is accepted.
QuickClientChecked ValidateQuickClient(const QuickClientForm& form, const QDate& today);

struct QuickClientResult {
    bool ok = false;
    bool inserted = false;
    int id = 0;
    QString messageKey; // "user_insok", "user_updok", a validation key, or "" with error on a failure
    QString error;      // the database's or the photo file's text of a failure (nothing was stored)
    QuickClientChecked checked;
    QString barcode;   // a new client's generated bar code
    QString photoPath; // the photo file written by this save, "" when none
};

class DeskService {
public:
    explicit DeskService(DbConnection& connection);
    DbConnection& connection() const { return m_db.connection(); }
    const QString& lastError() const { return m_db.error(); }

    // ---- Identification -----------------------------------------------------------------------------
    // The id when an active client has it, else 0.
    int ActiveClient(int clientId);
    // A reading of the card reader: with <uidIsCard> a whole non-zero number is the id of the active
    // client who has it; otherwise (or when no active client has that id) the card id is looked up.
    int ClientByCardReading(const QString& text, bool uidIsCard);
    // The code search: with the quick category "b" the active member of the group whose serial number
    // is the code; else the code as the id of an active client.
    int ClientByCode(const QString& code, const QString& quickCategory, int groupNumber);
    // The slow name search: the active clients whose name begins with the text, ordered by name, into
    // the data set (the columns of the client pop-ups). False with the database's text on a failure.
    bool SlowNameSearch(DataSet* target, const QString& typed, QString* error);

    // ---- The client's status ------------------------------------------------------------------------
    bool IsInside(int clientId);
    // The notes to pop up for a client: each of his group notes (their first 512 characters, by group
    // id) and then his own note that contains the marker; none for an empty marker.
    static QStringList PopupNotes(const QStringList& groupNotes, const QString& ownNote, const QString& marker);

    // ---- Quick client form --------------------------------------------------------------------------
    // Validates, then updates the client <currentId> or, for 0, inserts a new one: one unit of work;
    // a photo's file is written before its path is stored (a failed write stores nothing).
    QuickClientResult SaveQuickClient(const QuickClientForm& form, int currentId, int clubId,
                                      const QString& pictureDir, const QDate& today);

private:
    StatementRunner m_db;
};
