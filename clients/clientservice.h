#pragma once

#include "deleteguard.h"
#include "money.h"
#include "sclient.h"
#include "statementrunner.h"

#include <QImage>
#include <QString>
#include <array>

class DbConnection;

// The twelve tables that refer to a client, in the order the client delete guard counts them.
extern const QList<RefColumn> ClientRefTables;
// The client delete guard: the referring tables, and a balance that is not zero ("du_egyenleg"), so
// that money never loses its owner; such a client is offered for deactivation instead.
extern const DeleteGuard ClientDeleteGuard;

// The price category that stands for "none": the one marked ak_default = 1; 0 when there is none or
// the read fails.
int GetDefaultPriceCategory(DbConnection& connection);

// What the client form holds when it is saved: the texts of its edits as typed, its check boxes, the
// balance it was filled with and a newly taken photo.
struct ClientForm {
    int id = 0;             // e_uid; 0 for a new client
    QString vonalkod;       // e_uvonalkod (ignored for a new client, who gets a generated code)
    QString tgsid;          // e_utgsid
    QString nevelotag;      // e_unevelotag
    QString vezeteknev;     // e_uvezeteknev
    QString keresztnev;     // e_ukeresztnev
    QString szuletett;      // e_uszul: the birth date in the short date form (BirthDateShown), "" unknown
    QString szuletettTyped; // e_uszl_edit as typed: refused ("err_szuldat") unless it holds a date
    QString magassag;       // e_magassag, a whole number
    QString suly;           // e_suly, a whole number
    QString orszag, varos, irsz, ut, hsz, tel, fax, mobil, email, web, munkatel, munkahely, munkacim, adoszam,
        rendszam;
    bool foglalhat = true;    // cb_foglalhat
    bool nyilatkozat = false; // cb_nyilatkozat
    QString megjegyzes;       // m_megjegyzes
    // e_uegyenleg as typed, and the balance the form was filled with. A new client's typed balance is
    // his opening balance; for a saved client a changed edit corrects the stored balance by the
    // difference, so that money booked meanwhile elsewhere is kept.
    QString egyenleg;
    Money shownEgyenleg;
    bool woman = false; // rb_no checked (else rb_ferfi)
    QString sorszam;    // e_ucs_sorszam
    QString katid;      // e_usr_katid
    QString arkatid;    // e_ugyf_arkatid
    QString tagkod;     // e_tagkod
    QString mediaid;    // e_users_mediaid
    QString szamlaszam; // e_szamlaszam
    QImage photo;       // a picture taken for the client (i_arckep with tag 1); null when none
};

// The form as validation reads it. messageKey is "" when the form may be saved, else "err_nev",
// "err_ukat", "err_szuldat" or "err_eletko"; the names come back with their first letter in capitals and
// trimmed, for the form to show.
struct ClientChecked {
    QString messageKey;
    QString vezeteknev;
    QString keresztnev;
    int age = 0;
    int height = 0;
    int weight = 0;
    int sex = 0;
};
ClientChecked ValidateClient(const ClientForm& form);

// What the workstation settings give a save.
struct ClientSaveOptions {
    int clubId = 0;                   // KLUB: the club of a new client
    bool cardAutoValidate = false;    // MAUTOVALIDATE: the card id is taken from other clients
    bool barcodeAutoValidate = false; // BCAUTOVALIDATE: the bar code is taken from other clients
    QString pictureDir;               // PICS: the photo folder
};

struct ClientSaveResult {
    bool ok = false;
    bool inserted = false;
    int id = 0;
    // "user_insok" or "user_updok" after a save; a validation key when the form was refused;
    // "db_rosave" on a read-only database, which stores nothing.
    QString messageKey;
    // The database's text, or the photo file's, when the save failed (nothing was stored).
    QString error;
    ClientChecked checked;
    QString barcode;   // the bar code the client has after the save
    QString photoPath; // the photo file written by this save, "" when none
};

// The client register's operations that screens and other subsystems call with a client id. Each
// runs on the service's connection, on the calling thread; the database's text of a failed statement
// is left in lastError() (empty after an operation without failure), and the operation answers its
// neutral value (0, "", false).
class ClientService {
public:
    explicit ClientService(DbConnection& connection, const QString& languageCode = QStringLiteral("HU"));

    DbConnection& connection() const { return m_db.connection(); }
    void setLanguageCode(const QString& code) { m_languageCode = code; }
    const QString& languageCode() const { return m_languageCode; }
    const QString& lastError() const { return m_db.error(); }

    // ---- Delete guard and deletion --------------------------------------------------------------
    // Counts the rows that refer to the client, table by table in the guard's order. True when one
    // does, or when a count fails; *refTable then names that table (else it is emptied).
    bool IsReferenced(int clientId, QString* refTable = nullptr);

    using DeleteOutcome = ::DeleteOutcome;
    using DeleteResult = ::DeleteResult;
    // Deletes a client that nothing refers to and whose balance is zero (GuardedDelete with
    // ClientDeleteGuard); "user_delok" on success. Referenced: refTable for the "delref" text, or
    // reasonKey "du_egyenleg"; the screen then asks "du_ref". Id 0 does nothing.
    DeleteResult DeleteClient(int clientId);
    // The answer Yes to "du_ref": the client becomes inactive and leaves every list and lookup.
    bool DeactivateClient(int clientId);

    // ---- Balance ----------------------------------------------------------------------------------
    // Adds the amount (negative: takes it off) to the balance by one relative update in a transaction
    // of its own, or in the caller's. Id 0 does nothing.
    bool AddToBalance(int clientId, Money amount);
    Money GetBalance(int clientId);
    // The client's own price category, else the one of his groups with the highest priority, else the
    // default one; 0 when none.
    int EffectivePriceCategory(int clientId);
    // The same as one SQL value, for folding into a read: <client> names the client's row of kv_users
    // in that read.
    static QString EffectivePriceCategorySql(const QString& client);
    // Whether the balance stands at or above minus the debt tolerance (ak_negtart) of the client's
    // effective price category; *balance receives the balance (0 when it cannot be read). Id 0: false,
    // *balance untouched. Inside a transaction the client's row is locked.
    bool WithinDebtTolerance(int clientId, Money* balance);
    // Whether the balance less the amount stays at or above minus ak_negmax of the client's effective
    // price category. Id 0 or an unreadable balance: false. Inside a transaction the client's row is
    // locked, so a check and the following AddToBalance in the caller's transaction are one step.
    bool CanDebitBalance(int clientId, Money amount);

    // ---- Names and codes --------------------------------------------------------------------------
    // Surname, a blank, given name (inactive clients too); "" for id 0 or no row.
    QString GetClientName(int clientId);
    // The member code: from the current-client record without a statement when it is that client's,
    // else from the database ("" when none).
    QString GetMemberCode(int clientId, const S_client& current);
    // u_nem of the client (0 man, 1 woman); 0 when not found.
    int GetSex(int clientId);

    // ---- Lookups of an active client ----------------------------------------------------------------
    // Each compares the text exactly as given; an empty text finds nobody. With several matches the
    // lowest id wins. 0 when there is no match or the statement fails.
    // The bar code as stored; failing that, a stored code that is one or more "0" followed by exactly
    // the code (a generated code read without its leading zeros).
    int FindByBarcode(const QString& code);
    int FindByCard(const QString& cardId);
    int FindByPhone(const QString& phone);
    int FindByMobile(const QString& mobile);
    // A fingerprint id of 0 or less finds nobody, without a statement.
    int FindByFinger(int fingerId);
    // The next free fingerprint id: one above the highest held by a client (u_finger) or an operator
    // (ql_fingerid), since both live in one key space on the fingerprint server; 11 when none is held.
    int NextFingerId();
    // u_finger of the client; 0 when he has none or there is no such client.
    int GetFingerId(int clientId);
    // A fingerprint id for one enrolment, reserved under the lock of the id counter: one above the
    // highest that a client, an operator or an earlier reservation holds (11 when none). Two desks
    // never get the same id, and an id once sent to the fingerprint server is not handed out again,
    // even when its enrolment failed. 0 when the reservation failed.
    int ReserveFingerId();
    // Stores the id as the client's (after the server enrolled his finger under it). False when the
    // statement failed or there is no such client.
    bool SetFingerId(int clientId, int fingerId);
    // 1 when an operator's quick-login entry holds the id, 0 when none does, -1 when the count failed.
    int IsOperatorFinger(int fingerId);
    // Moves an id that the server knows to this client: whichever other client holds it loses it and
    // this one gets it, in one transaction (after a lost connection both or neither). False, with
    // nothing changed, when the client does not exist or a statement failed.
    bool TakeOverFingerId(int clientId, int fingerId);
    // Clears the client's id, when it is still this one.
    bool ClearFingerId(int clientId, int fingerId);

    // ---- Codes held by other clients --------------------------------------------------------------
    // Empties the bar code (card id) of every other client that holds the same one: the buttons beside
    // the codes ("bc_valid", "mg_valid"). Id 0 does nothing and answers false.
    bool ReleaseBarcode(int clientId, const QString& code);
    bool ReleaseCard(int clientId, const QString& cardId);

    // ---- Group membership -------------------------------------------------------------------------
    enum class ToggleOutcome { Invalid, Added, Removed, Failed };
    // Puts the client into the group, or takes him out when he is in it. Invalid ("err_ucspm") when
    // either id is 0.
    ToggleOutcome ToggleGroup(int clientId, int groupId, int clubId);

    // ---- Reading and saving -----------------------------------------------------------------------
    // Fills the record with the client's row and his category, price category and media names,
    // display name, address and age; resets it and answers false when there is no such client.
    bool ReadClient(int clientId, S_client& record);
    // What ReadClient reads, for a read that wants the record with more: the columns and the tables
    // (the client's row is kv_users itself; the language code is their one bound value), to which a
    // read adds its own; and the record from the current row of such a read.
    static const QStringList& ClientRecordColumns();
    static QString ClientRecordTables();
    static void FillClientRecord(const DataSet& q, S_client& record);
    // Validates and inserts or updates the client in one transaction: the codes he keeps are taken
    // from other clients when the settings say so, a new client gets his generated bar code and web
    // identifier, a new photo is written before its path is stored (a failed write stores nothing),
    // and the balance changes only by the rule of ClientForm.
    ClientSaveResult SaveClient(const ClientForm& form, const ClientSaveOptions& options);

    // A new client's generated bar code ("000000" and his id) and web identifier, stored in the
    // caller's unit; false with the database's text in lastError().
    bool AssignNewClientCodes(int clientId, QString* barcode);
    // Writes the client's photo whole as <pictureDir>/<id>.jpg (the folder made first), before any row
    // names it; false with the file's text in lastError().
    bool WriteClientPhoto(int clientId, const QImage& photo, const QString& pictureDir, QString* path);

private:
    // The first active client whose lookup column holds the value; 0 when none.
    int FindActiveBy(const char* column, const QVariant& value);
    bool writePhoto(const QImage& photo, const QString& path, QString* error);

    StatementRunner m_db;
    QString m_languageCode;
};
