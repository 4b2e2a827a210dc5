#pragma once

// The consumption ranking apart from its screen: what each client spent in a period on passes and at
// the buffet, built into two temporary tables of the operator's connection and listed from them.
//
//   uvasarlas      br_uid, br_penz: the gross of the client's passes sold in the period (not
//                  cancelled or reversed, b_allapot 0)
//   ubufevasarlas  bu_uid, bu_penz: the gross of his buffet lines of the period whose sale is neither
//                  reversed nor a reversal
//
// The period is a range on the stored dates (the sale's b_eladas, the line's b_date): from the first
// day's midnight up to the midnight after the last day, both days included. The sums are kept exact.

#include "sql.h"

#include <QDate>
#include <QList>
#include <QString>

class DataSet;

namespace ConsumptionRanking {

// The six statements that rebuild the two tables, in order: each table dropped when it exists,
// created and filled.
QList<Sql> RebuildSql(const QDate& from, const QDate& to);
// Runs them on the data set's connection, stopping at the first that fails: false with its text.
bool Rebuild(DataSet* scratch, const QDate& from, const QDate& to, QString* error);
// The list over the two tables: u_id, uk_name (the client category in the language), ak_nev, nev,
// u_tel, br_penz, bu_penz; the clients who spent something, or only the chosen client (0: every
// client) when he did; ordered by passes or by buffet first, then the other, then by name.
Sql ListSql(int clientId, bool byPasses, const QString& languageCode);

} // namespace ConsumptionRanking
