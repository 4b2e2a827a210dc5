#pragma once

// Stored balances: a money column of one row that only ever changes by relative updates, never by
// writing back a value a screen showed, so that money booked meanwhile at another desk is kept. A
// client's balance, a group's, and every other balance of a later subsystem go through these two.

#include "money.h"

#include <QString>

class DbConnection;

// Where a balance is kept: the table, the money column and the integer key column (the program's
// own names; only the id and the amount are values).
struct BalanceColumn {
    const char* table;
    const char* column;
    const char* key;
};

inline constexpr BalanceColumn ClientBalance{"kv_users", "u_egyenleg", "u_id"};
inline constexpr BalanceColumn GroupBalance{"kv_ucsoportok", "ucs_egyenleg", "ucs_id"};

enum class BalanceChange {
    Changed, // booked (or skipped on a read-only database, which counts as booked)
    NoRow,   // no row of that id: nothing was booked
    Failed   // the database refused: nothing was booked, the reason in the error text
};

// Adds the amount (negative: takes it off) to the balance of the row by one relative update,
// "c = ROUND(c + amount, 4)", with the amount bound as exact decimal text: in the caller's
// transaction when one is open on the connection, else in one of its own. Id 0 books nothing and
// answers Changed (nobody to book for).
BalanceChange ChangeBalance(DbConnection& connection, const BalanceColumn& where, int id, Money amount,
                            QString* error = nullptr);

// Reads the balance of the row; inside a transaction the row is locked (FOR UPDATE), so that a check
// and the change that follows it see the same value. False when there is no such row or the read
// failed (the database's text in <error>, empty for a missing row).
bool ReadBalance(DbConnection& connection, const BalanceColumn& where, int id, Money* value,
                 QString* error = nullptr);
