#pragma once

// Locker keys and the other lendable items: the catalogue (kv_kiadhato: a product with a serial number,
// the gender it is meant for, a proxy id and the club that keeps it), the items out
// (kv_kiadott_termekek: one row per item while a client holds it) and the lending log
// (kv_kiadott_log). An item is its product and serial together.
//
// Every write is one unit of work. Issuing flips the item from free to out with a conditional update,
// so two desks lending one key at once cannot both win; taking back removes the lent row of that item
// and client and frees the item only when that row existed. Both add one log row in the same unit.

#include "deleteguard.h"
#include "deskinfo.h"

#include <QList>
#include <QString>
#include <functional>

class DbConnection;

// What keeps a product's items in the catalogue, in the order the delete guard counts them: an item
// out, then any lending ever logged (by product, not by serial).
extern const QList<RefColumn> LendableRefTables;

// The order of every list of items: by the length of the serial, then by the serial (lockers are
// numbered: 9 before 10). <column> is the serial's column.
QString SerialOrder(const QString& column);

class LendingService {
public:
    explicit LendingService(DbConnection& db);

    enum class Outcome {
        Done,         // the unit committed: issued, taken back, deleted
        Inserted,     // a catalogue item was added
        Updated,      // an existing catalogue item took the new gender, proxy id and club
        AlreadyHeld,  // issuing an item the client holds already: nothing changed
        OutWithOther, // issuing an item that another client holds: refused, nothing changed
        NotLendable,  // issuing an item that the catalogue does not hold: refused, nothing changed
        NotHeld,      // taking back an item the client does not hold: nothing changed
        Referenced,   // a catalogue delete refused: refTable names the first referring table
        Failed        // a database error (error()); nothing changed
    };

    // True when the client holds at least one item, in any club; false also when the count fails.
    bool ClientHasItems(int clientId);

    // Lends the item (product, serial) to the client at the desk's club: the item flagged out, the lent
    // row and the log row (direction 1), in one unit.
    Outcome IssueItem(const DeskInfo& desk, int productId, int clientId, const QString& serial);
    // Takes the item back from the client: his lent row removed, the item freed and the log row
    // (direction 0) written, in one unit; NotHeld when he does not hold it.
    Outcome TakeBackItem(const DeskInfo& desk, int productId, int clientId, const QString& serial);
    // The client holding the item, 0 when it is not out (or on a failure, with error()).
    int HolderOf(int productId, const QString& serial);

    // ---- The catalogue ------------------------------------------------------------------------------
    // The gender of a catalogue item from the screen's three choices (men first).
    static int GenderOf(bool men, bool women);
    // The item of this product and serial with its gender, proxy id and club: inserted (free) when the
    // catalogue has no such item, else updated; one unit either way.
    Outcome SaveItem(int productId, const QString& serial, int gender, int clubId, const QString& proxy);
    // The first table that keeps the product's items (LendableRefTables), or that could not be counted;
    // "" when none.
    QString ItemInUse(int productId);
    // The item removed from the catalogue unless its product is in use; the guard and the delete are
    // one unit with the item locked.
    Outcome DeleteItem(int productId, const QString& serial, QString* refTable = nullptr);

    // The database's text of the last failure.
    const QString& error() const { return m_error; }

private:
    Outcome run(const std::function<Outcome()>& work);

    DbConnection& m_db;
    QString m_error;
};
