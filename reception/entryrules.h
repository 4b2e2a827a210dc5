#pragma once

// The rules of the entry road that need no database: whether the client may enter on the selected
// pass, whether he may leave, the daily window of a pass and the colour of a row of the pass grid.
// The reception desk calls them for its memos and its F1 and F7 keys; they take both clocks as
// arguments (the workstation's for the start date and the daily window, the database's answer for the
// peak test), so the same call answers at the load of the desk and at the press of F1.

#include "money.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// One usable pass of the identified client: a row of the desk's pass list.
struct UsablePass {
    int ubId = 0;       // the row of kv_user_berlet that lists it (0 when the load lists it anew)
    int passId = 0;     // b_id
    int templateId = 0; // b_minta
    int ownerId = 0;    // b_user (0 for a group's common pass)
    int groupId = 0;    // b_csoport (0 for a personal pass)
    int total = 0;      // occasions bought (0: no occasion limit)
    int days = 0;       // days of validity (0: no day limit)
    int left = 0;       // occasions left (b_akt_alk)
    int used = 0;       // entries made so far (b_osszbelep)
    int type = 0;       // bm_csoportos: 2 group class, 3 individual room, 4 and 5 with a trainer
    QString name;       // bm_name
    QString ownerName;
    QString groupName;
    QString login;                // who sold it
    QDate from, to;               // first and last day of validity (to is invalid without a day limit)
    QString lastDay;              // the last day as stored (b_ig, "YYYYMMDD"), also without a day limit
    QString windowFrom, windowTo; // the daily window as HHMM texts (empty: none)
    bool offPeak = false;         // bm_csucsidon_kivul
    bool instalment = false;      // bm_reszlet 1
    bool active = true;           // b_aktiv 1
    int controllerService = 0;    // bm_vezerlo_szolg
    Money gross;                  // b_brutto
    int groupLimit = 0;           // the group's monthly entry limit for the client (0: none)
    int groupUsed = 0;            // occasions taken this month on the group's listed passes
};

// The pass types the desk treats apart.
enum PassType { GroupClassPass = 2, IndividualRoomPass = 3, PersonalTrainerPass = 4, TrainerPass = 5 };

// What is known of the client at the desk when the rules are asked.
struct ClientState {
    bool inside = false;
    int usablePasses = 0;
    bool signatureRequired = false;   // the first membership row's group requires a signature
    bool companyCodeRequired = false; // ... or a company code
    bool companyCodeEmpty = false;    // his company code is the empty text
};

enum class EntryVerdict {
    Enter,          // go on with the entry
    Inside,         // "am_inclub"
    NoPass,         // "am_nhasber"
    GroupLimit,     // the group's monthly entry limit is used up
    NotStarted,     // "er_megn"
    OutsideWindow,  // "bm_ervti", with the window in detail
    PeakTime,       // "csakcsucs"
    InstalmentOff,  // "e_reszlki"
    NoCompanyCode,  // "cegkod"
    SignatureNeeded // show the signature form; the entry follows when it closes
};

struct EntryRuling {
    EntryVerdict verdict = EntryVerdict::Enter;
    QString key;    // the message key of the refusal (empty for Enter and SignatureNeeded)
    QString detail; // for OutsideWindow: " (HH:MM - HH:MM) " as the box shows it after the key's text
    // F1 may be pressed: the client is not inside, has a usable pass and the group's limit is not
    // reached. The later refusals are said when F1 is pressed.
    bool f1Enabled() const {
        return verdict != EntryVerdict::Inside && verdict != EntryVerdict::NoPass &&
               verdict != EntryVerdict::GroupLimit;
    }
};

// The entry rule: the first refusal, in this order, for the selected pass (null when none is
// selected): inside, no usable pass, group limit reached, not started by <deskNow> (the workstation's
// clock), outside the pass's daily window at <deskNow>, an off-peak pass while <peakNow> (the peak test
// on the database's clock; a failed test counts as no peak), an instalment pass switched off, a
// required company code empty; then a required signature (also when the company code was required and
// given), else Enter.
EntryRuling EntryRule(const UsablePass* pass, const ClientState& client, const QDateTime& deskNow,
                      bool peakNow);

// Whether the daily window "HHMM".."HHMM" lets in at hour:minute. Without a window (an empty end, or
// both "0000") every time fits; a window that runs past midnight never fits; both ends fit.
bool WindowFits(const QString& from, const QString& to, int hour, int minute);
// Whether the pass has a daily window at all.
bool HasWindow(const QString& from, const QString& to);

// What stands against leaving.
struct ExitState {
    bool inside = false;
    Money balance;                // negative: debt
    bool withinTolerance = false; // the debt is within the client's tolerance
    bool holdsItems = false;      // lent items
    bool openCart = false;        // an open buffet cart
};

struct ExitRuling {
    bool allowed = false; // F7
    // Every reason against leaving, as message keys in the memo's order: "am_ninclub", "aok_tartt"
    // (the debt line, which stays even when the debt is within tolerance), "am_hasku", "am_hasbuf".
    QStringList reasons;
};
ExitRuling ExitRule(const ExitState& state);

// The background of a row of the pass grid: silver / grey before the pass starts, else lime / green
// with more than 14 days and 40 % of the occasions left, yellow / ochre with more than 7 days and 20 %,
// else red / dark red (the second colour for the selected row). A pass without a day limit counts its
// days as plenty, one without an occasion limit its occasions as 100 %.
QColor PassRowColour(const UsablePass& pass, const QDateTime& now, bool selected);
