#pragma once

#include "money.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QUrl>

// Small rules of the client register that need no database.

// A surname initial as the letter bar shows it: in capitals, with Á, É, Í, Ó, Ö, Ő, Ú, Ü and Ű folded
// to their plain letters; any other character in capitals, unchanged otherwise. The database keeps
// the same fold of every surname in kv_users.u_elso.
QChar FoldInitial(QChar c);
// The letter of a key that the client-name edits pass on: the virtual key codes of the accent keys of
// a Hungarian keyboard (186 E; 187, 192, 219 O; 191, 220, 221 U; 222 A; 226 I), else the key as a
// character, folded as above. 0 gives no letter (a null QChar).
QChar InitialOfKey(int key);

// A number box as the screens read it: the whole number typed (blanks around it allowed), 0 for
// anything else ("H-1234", "60 kg", "").
int WholeNumber(const QString& text);

// The bar code of a new client: "000000" followed by his id (42 gives "00000042").
QString NewClientBarcode(int clientId);

// The birth date edit: the digits typed (year, month, day; a prefix is enough; blanks, points,
// hyphens and slashes between them are dropped, so "1990.05.17." and "1990-05-17" read as typed) as
// the short date the form shows; "" for an empty text or one that holds anything else.
QString BirthDateShown(const QString& typed);
// Whether a typed birth date holds only digits besides those separators (an empty text does).
bool BirthDateTypedValid(const QString& typed);
// The birth date as stored, YYYYMMDD, from the shown short date ("" when empty).
QString BirthDateStored(const QString& shown);
// Whole years from a birth date (YYYYMMDD, separators allowed) to <today>: today's year minus the
// birth year, less one before the birthday in that year. An empty or "(null)" date counts as
// 1 January 1970.
int AgeInYears(const QString& birthDate, const QDate& today);

// An amount typed into a balance edit: "1 234,50", "-12.5", "+3"; more than four decimals are
// rounded. False for anything that is not a number.
bool ParseAmount(const QString& text, Money* amount);

// A balance as an edit shows it: exact (up to four decimals, without trailing zeros) with the
// Hungarian decimal comma, so that an edit left alone reads back (ParseAmount) as the very amount it
// was filled with.
QString BalanceText(Money amount);

// The link that opens the mail program for an address: a mailto URL with the address encoded, so
// that "?", "&" or "#" in a stored address never add headers or a body. Invalid for an empty address.
QUrl MailtoUrl(const QString& email);
