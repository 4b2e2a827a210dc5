#pragma once

// The entry road of the reception desk, without widgets: what the desk loads for an identified client
// (his usable passes and everything its memos and keys need, read in a few statements), the peak
// test, and the operations behind its keys: the entry (EnterClient) with its follow-ups (the class
// choice, the trainer choice and the individual ticket, the re-choice of a class for a client inside)
// and the exit (ExitClient). The desk screen keeps one EntryDesk and shows what it answers; tests and
// the benchmark call it directly.
//
// Refusals come back as message keys (key()), database failures as the database's text (error()).

#include "dataset.h"
#include "deskinfo.h"
#include "entryrecords.h"
#include "entryrules.h"
#include "money.h"
#include "sclient.h"
#include "sql.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class DbConnection;

// Everything the desk shows of an identified client: his record, his usable passes, his state for the
// entry and the exit, and the rows of the desk's grids.
struct DeskLoad {
    bool ok = false; // false: the client was not found or a statement failed (error)
    QString error;
    int clientId = 0;
    S_client record; // the client panel (ClientService's record)
    QString givenName;
    QString lastEntry; // u_lastlogin
    std::vector<UsablePass> passes;
    ClientState client; // for EntryRule with the selected pass
    ExitState exit;     // for ExitRule
    int insidePass = 0; // the pass and entry of the current stay
    int insideEntryId = 0;
    QDateTime insideSince;
    bool pendingRoomBooking = false;
    bool pendingClassBooking = false;
    Money visitSum;       // the money rows of the visit
    bool peakNow = false; // the peak test at the load, on the database's clock
    bool inGroups = false;     // he is a member of a client group
    bool hasMoneyRows = false; // his visit has money rows
    // The grids' rows, read by LoadPanels, in the fields below as the database gave the values: his
    // groups with their balance (by name), the money rows of his visit with their type's text, the
    // items he holds.
    std::vector<DataSet::Row> groups, money, lentItems;
    static const QStringList GroupFields, MoneyFields, LentItemFields;
    // The first 512 characters of the note of each of his groups, by group id.
    QStringList groupNotes;
};

// The values the desk keeps from an entry until its follow-up is done.
struct EntryMemo {
    int passId = 0;
    int left = 0;    // occasions left before the entry
    int total = 0;   // occasions of the pass
    int used = 0;    // occasions used before the entry
    QString validTo; // "YYYY.MM.DD"
    Money gross;
    QString passName;
    int passType = 0;
    int entryId = 0;
    int pendingClassPass = 0; // the pass a class may still be booked on; 0 once booked
};

struct EnterRequest {
    int clientId = 0;
    UsablePass pass;           // the selected row
    int occasions = 1;         // rb_alk1 .. rb_alk4
    QString givenName;         // for the name-day greeting
    bool checkNameDay = false; // CHECKNEVNAP
    bool signatureRequired = false;
    bool hasSignature = false;
    // Stores the signature under the entry id inside the entry's unit (Tf_alairas::SaveSignature on
    // the desk's connection); called only when hasSignature.
    std::function<bool(int entryId, QString* error)> saveSignature;
    bool autoGroupBooking = false;     // AUTOCSOPFOGL
    bool autoPersonalTraining = false; // AUTOEGYENI
    bool pendingClassBooking = false;
    bool pendingRoomBooking = false;
};

enum class FollowUp {
    None,          // nothing: the entry was not made
    BookingList,   // show the booking list for the client (classes when bookingListClasses, else rooms)
    ChooseClass,   // reload the client, then the class choice
    ChooseTrainer, // reload the client, then the trainer choice for the pass type
    ShowClient     // reload the client
};

struct EnterOutcome {
    int entryId = 0; // 0: no entry (key() or error() says why)
    int nameDay = 2; // 1 marked name day, 0 name day, 2 none or not asked: asked before anything else
    FollowUp followUp = FollowUp::None;
    bool bookingListClasses = false;
    // F1 (CheckAndEnter): the entry rule's ruling (Enter when the checks let him through, whatever the
    // entry then said), and the client's requirements as read at that moment when they were read.
    EntryRuling ruling;
    ClientState client;
};

class EntryDesk {
public:
    EntryDesk(DbConnection& db, const DeskInfo& desk);

    // The language of the texts the load reads (the client's category, the money rows' types).
    void setLanguageCode(const QString& code) { m_language = code; }

    // Reads the client's usable passes as they stand (his own passes, his groups' common passes and his
    // own passes of his groups; in state 0, within their days or without a day limit, with occasions
    // left or without a limit) with everything the grid shows, and brings his rows in kv_user_berlet
    // up to date: they are rewritten, in one unit, only when they differ from those passes; an
    // unchanged list costs no write. The number of rows; 0 on a failure (error()).
    int BuildUsablePasses(int clientId, std::vector<UsablePass>* rows = nullptr);

    // What the desk shows of the client: his record, the usable passes (their list brought up to date
    // as above), inside or not and the stay, balance and tolerance, the items he holds, open cart, his
    // groups, the money rows of his visit, the group requirements and the peak test; then the pending
    // bookings from the bookings' hooks. The occasions a month's entries took on a group's passes are
    // summed over the passes of that group that any desk lists, his own as they stand. One read, and a
    // second only for what he has of the groups, money rows, items, debt and group limits.
    // With <listLater> a list that must be written anew is kept for later: the client's entry writes it
    // in its own unit, else WriteList() (the desk's idle moment) or the next load.
    DeskLoad Load(int clientId, bool listLater = false);
    // Writes a list that a load kept for later, in a unit of its own; true when none was kept.
    bool WriteList();

    // What F1 decides on at the moment it is pressed, read again in one statement: the group's
    // signature and company-code requirements with the client's company code into <client>, and the
    // peak test on the database's clock. False with error() when the read failed, with key() "uf_aum"
    // when the client is gone; the state then stays as given.
    bool ReadEntryChecks(int clientId, ClientState* client, bool* peakNow);

    // The peak test on the database's clock: a period of today's weekday whose start is not later and
    // whose end not earlier than the server's hour and minute. A failed test counts as no peak
    // (*failed set when given).
    bool IsPeakTime(bool* failed = nullptr);
    // The peak test as one value (peak: 1 or more), for folding into a desk's read.
    static QString PeakCountSql();

    // The entry: the name-day greeting first, then "emss" when a signature is required and missing,
    // then the entry record with the chosen occasions and the signature in one unit, then the follow-up
    // by the pass type. Keeps the memo of the entry.
    EnterOutcome EnterClient(const EnterRequest& request);
    // F1 on the selected pass: the entry rule, deciding on the moment it is pressed, then the entry.
    // The rule's parts that stand as loaded (<loaded>: inside, no pass, the group's limit; the start and
    // the daily window on <deskNow>) are decided at once; the peak, the group's requirements and the
    // client's company code are checked by the entry's own unit as they stand, with his row and the
    // pass locked; when they refuse, no entry is made and the ruling says why (SignatureNeeded: the
    // signature form, then EnterClient). Otherwise as EnterClient, the name day asked once the checks
    // passed.
    EnterOutcome CheckAndEnter(const EnterRequest& request, const ClientState& loaded, const QDateTime& deskNow);

    enum class ExitOutcome { Done, NotInside, Failed };
    // The exit in one unit: the client must be inside ("am_ninclub"); his exit row is written and the
    // money rows of the visit deleted.
    ExitOutcome ExitClient(int clientId);

    // Today's classes of the desk's club that can still be joined: those of this week's timetables on
    // today's weekday whose start plus <maxLateness> minutes is later than the server's hour and minute,
    // ordered by start (the columns of the class choice's pop-up). "noortw" when there is none.
    static Sql TodaysClassesSql(const QDate& today, int clubId, int maxLateness);
    int OpenTodaysClasses(DataSet& classes, int maxLateness);

    // The quick-locate filter of the trainer choice for a pass type ("uk_id=7" personal trainers for
    // type 4, "uk_id=6" trainers for type 5).
    static QString TrainerFilter(int passType);

    enum class ClassBooking { Nothing, Booked, NotBooked, NoFreePlace };
    // The class chosen after the entry or the re-choice: nothing unless the class, the client and the
    // memo's pending pass are set; "noszabad" when it was listed without a free place or the bookings'
    // hook found it full (the pass stays pending); else the booking through the hook, its slip, and
    // the pass is no longer pending (error() holds the database's text of a booking that failed).
    ClassBooking BookChosenClass(int classId, int freePlaces, int clientId, int* bookingId = nullptr);

    // The individual ticket of the trainer chosen after an entry: the memo's figures, priced at the
    // pass's gross price on its first use only. Its id, 0 on failure (error()).
    int WriteIndividualTicket(int clientId, int trainerId);

    enum class Rechoice { ChooseClass, NoClient, NotGroupClass, BookedSince, Failed };
    // The re-choice of a class for a client inside ("a&B"): "uf_aum" without a client, "bp_cscsop"
    // when he is not inside or entered on another pass type, "bp_fogar" when he booked on the pass
    // since his entry; otherwise the memo points at his own current entry and pass, and the class
    // choice follows.
    Rechoice RechooseClass(int clientId);

    const EntryMemo& memo() const { return m_memo; }
    const QString& key() const { return m_key; }
    const QString& error() const { return m_error; }

private:
    // What the client's list needs to stand for his usable passes as read: the rows to write (a pass
    // not listed, or listed otherwise: its id, template, from, to, owner, group, seller, occasions and
    // days as read), the passes that stay, and whether rows of other passes are to go.
    struct Listing {
        std::vector<QVariantList> write;
        QVariantList passes;
        bool removes = false;
        bool needed() const { return removes || !write.empty(); }
    };
    // Brings the client's list to <listing>, in one unit (or the caller's).
    bool relist(int clientId, const Listing& listing);
    EnterOutcome enter(const EnterRequest& request, const EntryRecords::Gate* gate);
    void followUp(const EnterRequest& request, EnterOutcome& out) const;

    DbConnection& m_db;
    DeskInfo m_desk;
    QString m_language = QStringLiteral("HU");
    // A list kept for later: its client (0: none) and what it needs.
    int m_listClient = 0;
    Listing m_listing;
    EntryMemo m_memo;
    QString m_key;
    QString m_error;
};
