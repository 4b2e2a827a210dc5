// Times the loyalty award and the CRM contact list on a database of many clients, entries and
// contacts.
//
//   bench_loyalty <server socket> [--keep]
//
// Creates the database kv_bench_loyalty on that server from the schema and seed of the source tree
// with 200 000 clients, 4 000 000 entry rows in a period of four weeks (half of them exits) and
// 100 000 CRM contacts (skipped when --keep finds them there from before), then times the award of
// the period, the CRM letter bar and the lists of single letters.

#include "benchsupport.h"
#include "crmcontacts.h"
#include "dataset.h"
#include "dbconnection.h"
#include "loyalty.h"

#include <QCoreApplication>

using namespace kvbench;

namespace {
const char* const DbName = "kv_bench_loyalty";
// These three sizes both drive the generation and decide whether a kept database is reused, so
// after a change to one of them the next --keep run builds the database anew.
constexpr int Clients = 200000;
constexpr int EntryRows = 4000000;
constexpr int Contacts = 100000;

// Builds the argument list for ELT in the script, in the form 'A', 'B', 'C'. Names go between the
// quotes unescaped, so the table may hold none with an apostrophe.
QString nameList(const char* const* names, int count) {
    QStringList quoted;
    for (int i = 0; i < count; ++i)
        quoted << QLatin1Char('\'') + QString::fromUtf8(names[i]) + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

// The rows are made inside the server from sequence tables, so none has to be sent. ELT counts
// from 1, hence the 1 + before each remainder. Entry rows 0 and 1 give client 1 one row of each
// direction on 1 March, rows 2 and 3 do so for client 2, and row 400000 returns to client 1 a day
// later. 4000000 rows make ten such passes, so the dates run from 1 to 10 March. '%Y%m%d' survives
// arg() because its percent signs are not followed by digits.
bool generate(const QString& socket, QString* out) {
    const int surnames = int(sizeof(Surnames) / sizeof(*Surnames));
    const int given = int(sizeof(GivenNames) / sizeof(*GivenNames));
    const QString s = nameList(Surnames, surnames);
    const QString g = nameList(GivenNames, given);
    // Every client has ten entries and ten exits spread over the 28 days from 1 March 2024; the
    // contacts take the clients' names.
    const QString sql =
        QStringLiteral("INSERT INTO kv_users (u_id, u_vezeteknev, u_keresztnev, u_inaktiv) "
                       "SELECT seq, ELT(1 + seq % %1, %2), ELT(1 + seq % %3, %4), IF(seq % 50 = 0, 1, 0) "
                       "FROM seq_1_to_%5;\n"
                       "INSERT INTO kv_kibe_lepesek (kb_user, kb_irany, kb_datum) "
                       "SELECT 1 + (seq DIV 2) % %5, seq % 2, "
                       "DATE_FORMAT('2024-03-01' + INTERVAL (seq DIV (2 * %5)) % 28 DAY, '%Y%m%d') "
                       "FROM seq_0_to_%6;\n"
                       "INSERT INTO kv_crm_ugyfelek (cu_vezeteknev, cu_keresztnev, cu_tel, cu_email) "
                       "SELECT ELT(1 + (seq * 7) % %1, %2), ELT(1 + seq % %3, %4), CONCAT('+36 1 ', seq), "
                       "CONCAT('kapcsolat', seq, '@example.hu') FROM seq_1_to_%7;\n"
                       "ANALYZE TABLE kv_users, kv_kibe_lepesek, kv_crm_ugyfelek;\n")
            .arg(surnames)
            .arg(s)
            .arg(given)
            .arg(g)
            .arg(Clients)
            .arg(EntryRows - 1)
            .arg(Contacts);
    return runScript(socket, QString::fromLatin1(DbName), sql, out);
}

QString explainAward(DbConnection& c) {
    DataSet q(&c);
    // EXPLAIN only plans the update, so no points change. The statement is written out by hand,
    // with the dates of the rule in main, and tells about the real award only while it is kept in
    // step with the one the service runs.
    q.open(
        Sql(QStringLiteral("EXPLAIN UPDATE kv_users SET u_kedv_pont = u_kedv_pont + "
                           "IF((SELECT COUNT(*) FROM kv_kibe_lepesek WHERE kb_user = u_id AND kb_irany = 0 "
                           "AND kb_datum BETWEEN '20240301' AND '20240329') > 7, 1, -1)")));
    QStringList plan;
    for (int i = 0; i < q.recordCount(); ++i)
        plan << QStringLiteral("%1: key %2, %3")
                    .arg(q.valueAt(i, "table").toString(), q.valueAt(i, "key").toString(),
                         q.valueAt(i, "Extra").toString());
    return plan.join(QStringLiteral("; "));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_loyalty <server socket> [--keep]\n");
        return 2;
    }
    const QString socket = args.at(1);
    const bool keep = args.contains(QStringLiteral("--keep"));
    DbParams params;
    params.socket = socket;
    params.user = QStringLiteral("root");
    params.database = QString::fromLatin1(DbName);
    DbConnection c;
    QString err;
    bool fresh = true;
    // All three counts must match, so a database left half filled is built again. An open or a
    // query that fails leads to the same.
    if (keep && c.open(params, &err)) {
        DataSet q(&c);
        if (q.open(Sql(QStringLiteral("select (select count(*) from kv_users) as u, "
                                      "(select count(*) from kv_kibe_lepesek) as k, "
                                      "(select count(*) from kv_crm_ugyfelek) as c")),
                   &err) &&
            q.toInt(QStringLiteral("u")) == Clients && q.toInt(QStringLiteral("k")) == EntryRows &&
            q.toInt(QStringLiteral("c")) == Contacts)
            fresh = false;
        c.close();
    }
    if (fresh) {
        QString out;
        std::fprintf(stderr, "creating %s\n", DbName);
        QElapsedTimer t;
        t.start();
        // generate fills tables that the creation makes, so it runs only when that succeeded;
        // either step reports through the same text.
        if (!createDatabase(socket, QString::fromLatin1(DbName), &out) || !generate(socket, &out)) {
            std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(out));
            return 1;
        }
        std::fprintf(stderr, "generated in %.1f s\n", t.elapsed() / 1000.0);
    }
    if (!c.open(params, &err)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(err));
        return 1;
    }
    std::printf("%d clients, %d entry rows in the period (half exits), %d CRM contacts\n", Clients, EntryRows,
                Contacts);
    std::printf("award plan: %s\n", qPrintable(explainAward(c)));

    LoyaltyService loyalty(c);
    AwardRule rule;
    rule.minimumPerWeek = 2;
    rule.missable = 1;
    rule.decrease = true;
    // The period is tied to the generated data, whose entries start on 1 March 2024; a period that
    // missed them would have nothing to count.
    rule.from = QDate(2024, 3, 1);
    rule.to = QDate(2024, 3, 29);
    bool awarded = true;
    // After the first failure AwardPoints is not called again, so lastError still belongs to the
    // failed call. The remaining rounds then measure next to nothing, and the figures hold only
    // when no failure is printed below.
    report("AwardPoints (every client)", measure(5, [&](int) {
               awarded = awarded && loyalty.AwardPoints(rule) == LoyaltyService::Outcome::Awarded;
           }));
    if (!awarded)
        std::printf("award failed: %s\n", qPrintable(loyalty.lastError()));

    CrmContactList list(c);
    const Figures bar = measure(50, [&](int) { list.BuildLetterBar(); });
    report("CRM BuildLetterBar", bar, QStringLiteral("%1 letters").arg(list.letters().size() - 1));
    QChar biggest;
    int most = 0;
    for (QChar l : list.letters()) {
        if (l == QLatin1Char('*'))
            continue;
        // Each call replaces the rows, so the count is that of this letter alone. On equal counts
        // the earlier letter is kept, and the largest one has to be filtered again after the loop.
        list.FilterByLetter(l, true);
        if (list.usrQ()->recordCount() > most) {
            most = list.usrQ()->recordCount();
            biggest = l;
        }
    }
    // Each note is made after its measurement (the rows of the last read).
    const Figures big = measure(30, [&](int) { list.FilterByLetter(biggest, true); });
    report("CRM FilterByInitial (largest letter)", big,
           QStringLiteral("letter %1, %2 rows").arg(biggest).arg(list.usrQ()->recordCount()));
    const Figures o = measure(30, [&](int) { list.FilterByInitial('O', true); });
    report("CRM FilterByInitial (O: O, Ó, Ö, Ő)", o,
           QStringLiteral("%1 rows").arg(list.usrQ()->recordCount()));
    // Unlike the letters, this reads the whole contact list, 100000 rows, in each of the ten
    // rounds.
    const Figures all = measure(10, [&](int) { list.FilterByLetter(QLatin1Char('*'), true); });
    report("CRM FilterByInitial (*: every contact)", all,
           QStringLiteral("%1 rows").arg(list.usrQ()->recordCount()));
    return 0;
}
