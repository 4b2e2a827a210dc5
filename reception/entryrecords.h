#pragma once

// The entry and exit records of the clients (kv_kibe_lepesek) and their writers: an entry on a pass,
// an exit, and the take-back of an entry with everything made on it. Each writer is one unit of work;
// the people inside (kv_bentlevok) and the client's last entry time follow the rows through the
// database's triggers. The reception desk calls the writers; the entry list offers the take-back.
//
// Every writer says why it refused through key() (a message key) and why it failed through error()
// (the database's text); both are empty after a success.

#include "deskinfo.h"
#include "sql.h"

#include <QString>
#include <functional>

class DbConnection;

class EntryRecords {
public:
    EntryRecords(DbConnection& db, const DeskInfo& desk);

    // Work done inside the entry's unit once its row is written (the entry's signature): it gets the
    // new entry id and returns false with the error text to undo the whole entry.
    using WithinEntry = std::function<bool(int entryId, QString* error)>;

    // Conditions of the caller's own that the entry must meet at this moment, checked by the entry's
    // first statement with the pass (b) and the client's row (u) locked. When the entry was not let in,
    // <refused> is asked first, in the unit: true when the caller's conditions refused it (it has kept
    // why), false when they did not (an error goes into <error>).
    struct Gate {
        Sql condition;
        std::function<bool(QString* error)> refused;
    };

    // Records the entry of the client on the pass, taking <take> occasions, in one unit: the occasions
    // are taken off the pass (read with locks together with the client's row and his place among the
    // people inside) while he is not inside ("am_inclub", also when another desk let him in a moment
    // ago), the pass is in state 0 and within its days ("e_bnemerv") and, with an occasion limit, has
    // <take> left ("e_negalk"); then the entry row is written with the pass's occasions left and total.
    // Its id comes from the insert's own answer. Returns the new entry id, or 0 ("eno_bekiu" without a
    // client, "e_bekibid" without a pass, "kb_ro" on a read-only database, or a database failure).
    // After a connection lost at the commit its own row tells whether the entry was made; it is
    // never written twice.
    int RecordEntry(int clientId, int passId, int take, const WithinEntry& within = {},
                    const Gate* gate = nullptr);
    // The last entry was not made because the gate's conditions refused it (key() and error() empty).
    bool gateRefused() const { return m_gateRefused; }

    // Writes the client's exit row. Joins the caller's unit when one is open. False on a database
    // failure.
    bool RecordExit(int clientId);

    enum class TakeBack {
        Done,     // the entry, its exit, its bookings and tickets are gone; the occasions are back
        NotFound, // "kbs_nincs": no such entry (taken back already)
        ExitRow,  // "kbs_nb": the row is an exit
        NotLeft,  // "kbs_mk": the client has not left since that entry
        Failed    // a database failure: nothing was changed
    };
    // Takes back the entry in one unit, stopping at the first failure: the entry row is locked; the
    // first exit of the client at or after it is found; the occasions go back to the pass; both rows
    // are deleted; every booking of the entry is deleted, one in state 0, 1 or 2 with a class giving
    // its class a place back (the bookings' ReleaseEntryBookings); its individual tickets are deleted; the
    // take-back is logged in kv_kibe_storno.
    TakeBack DeleteEntry(int entryId);

    // The entry list: the rows of the client (0: every client) and club (0: every club) between the
    // two days (both included) when <byDate>, newest first, with the columns of the list screen and
    // its print form. <entryText> and <exitText> are the direction's words in the current language.
    static Sql EntryListSql(bool byDate, const QDate& from, const QDate& to, int clientId, int clubId,
                            const QString& entryText, const QString& exitText);
    // The people inside, of one club (0: every club), newest first.
    static Sql InsideListSql(int clubId);

    const QString& key() const { return m_key; }
    const QString& error() const { return m_error; }

private:
    bool refuse(const char* key);
    // Why the entry's pass or client refused it, read in its unit: the key, or false with the error.
    bool refusal(int clientId, int passId, int take);

    DbConnection& m_db;
    DeskInfo m_desk;
    QString m_key;
    QString m_error;
    bool m_gateRefused = false;
};
