// Times the member-list import and the name-day lookup of the reception.
//
//   bench_import <server socket>
//
// Creates the database kv_bench_import on that server from the schema and seed of the source tree and
// measures: reading a 5,000-row .xls (made by scripts/write-xls) and matching it against a group of
// 5,000 members; F5 inserting 1,000 new members into a group; NameDayStatus with 3,000 names.

#include "benchsupport.h"
#include "dataset.h"
#include "dbconnection.h"
#include "memberimport.h"
#include "namedays.h"
#include "sheetreader.h"
#include "transaction.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {
const char* const DbName = "kv_bench_import";
// The list file names the first 4000 of these, so members 4000 to 4999 are the ones missing from
// it.
constexpr int Members = 5000;

// The table's names repeat, but the number behind the hyphen grows by one each time the table is
// used up, so with distinct names in the table different i give different surnames.
QString surnameOf(int i) {
    return QString::fromUtf8(kvbench::Surnames[i % std::size(kvbench::Surnames)]) + QLatin1Char('-') +
           QString::number(i / int(std::size(kvbench::Surnames)));
}
QString givenOf(int i) {
    return QString::fromUtf8(kvbench::GivenNames[i % std::size(kvbench::GivenNames)]);
}
QString bornOf(int i) {
    // Month and day stay in ranges that are valid in any year. For i = 100 the parts are 1940 +
    // 30, 1 + 4 and 1 + 16, so 19700517.
    return QStringLiteral("%1%2%3")
        .arg(1940 + i % 70)
        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
}

bool run(DbConnection& c, const Sql& sql) {
    QString err;
    if (c.run(sql, nullptr, &err))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(err));
    return false;
}

// A group of <count> members, the first client id <first>.
int makeGroup(DbConnection& c, const QString& name, int first, int count) {
    if (!run(c, Sql(QStringLiteral("insert into kv_ucsoportok (ucs_csoport) values (?)"), {name})))
        return 0;
    DataSet q(&c);
    // last_insert_id() belongs to the connection, so it has to be read on c right after the
    // group's insert, before other rows are added.
    q.open(Sql(QStringLiteral("select last_insert_id() as id")));
    const int group = q.toInt(QStringLiteral("id"));
    for (int start = 0; start < count; start += 500) {
        Sql users(
            QStringLiteral("insert into kv_users (u_id, u_vezeteknev, u_keresztnev, u_szuletett) values "));
        Sql members(QStringLiteral("insert into kv_ucsusers (uu_userid, uu_ucsop) values "));
        for (int i = start; i < std::min(count, start + 500); ++i) {
            const QString comma = i == start ? QString() : QStringLiteral(",");
            users.append(Sql(comma + QStringLiteral("(?, ?, ?, ?)"),
                             {first + i, surnameOf(i), givenOf(i), bornOf(i)}));
            members.append(Sql(comma + QStringLiteral("(?, ?)"), {first + i, group}));
        }
        // Clients go in before their memberships, and a failed first insert keeps the second from
        // being sent.
        if (!run(c, users) || !run(c, members))
            return 0;
    }
    return group;
}

// The list as the group sends it: 4,000 members (every tenth swapped, every seventh born another
// day), 1,000 new people, 1,000 members missing.
bool writeList(const QString& path) {
    QJsonArray cells;
    int row = 0;
    // Each call adds one row of four text cells, each given as row, column and value. The counter
    // is captured by reference, so the order of the calls is the order of the rows in the sheet.
    auto add = [&](const QString& s, const QString& g, const QString& born, const QString& sex) {
        cells.append(QJsonArray{row, 0, s});
        cells.append(QJsonArray{row, 1, g});
        cells.append(QJsonArray{row, 2, born});
        cells.append(QJsonArray{row, 3, sex});
        ++row;
    };
    for (int i = 0; i < 4000; ++i) {
        // The dots go in from the right, so the first insert does not move the place of the
        // second: 19700517, 197005.17, 1970.05.17. The replacement date never equals the real one:
        // in bornOf the year 1999 needs an odd i, January an even one.
        const QString born =
            i % 7 == 0 ? QStringLiteral("1999.01.01") : bornOf(i).insert(6, '.').insert(4, '.');
        // Rows at a multiple of 70 are both swapped and born another day. Swapped rows also leave
        // the sex empty; the others get f for an odd i and n for an even one.
        if (i % 10 == 0)
            add(givenOf(i), surnameOf(i), born, QString());
        else
            add(surnameOf(i), givenOf(i), born, i % 2 ? QStringLiteral("f") : QStringLiteral("n"));
    }
    for (int i = 0; i < 1000; ++i)
        add(QStringLiteral("Új-%1").arg(i), givenOf(i + 3), QStringLiteral("2000.01.01"), QString());
    const QByteArray json =
        QJsonDocument(QJsonObject{{QStringLiteral("sheets"),
                                   QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Tagok")},
                                                          {QStringLiteral("cells"), cells}}}}})
            .toJson(QJsonDocument::Compact);
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {kvbench::sourceDir() + QStringLiteral("/scripts/write-xls"), path});
    if (!p.waitForStarted(10000))
        return false;
    p.write(json);
    // Closing the channel gives the script the end of its input. The wait that follows also pushes
    // out data still buffered, as no event loop runs here.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return p.exitCode() == 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString socket = kvbench::socketArgument(app.arguments(), "bench_import <server socket>");
    if (socket.isEmpty())
        return 2;
    const QString db = QString::fromLatin1(DbName);
    QString out, err;
    DbConnection c;
    // The order matters: the connection is tried only once the database exists.
    if (!kvbench::createDatabase(socket, db, &out) || !c.open(kvbench::rootParams(socket, db), &err)) {
        std::fprintf(stderr, "cannot create the database: %s%s\n", qPrintable(out), qPrintable(err));
        return 1;
    }
    // The comparison goes by UTF-8 bytes, so names starting with A to K are entered, while those
    // with an accented initial, whose first byte is above L, are not. This way the list holds both
    // names that are in the table and names that are not.
    for (const char* name : kvbench::GivenNames)
        if (QByteArray(name) < QByteArray("L")) // some of them are known men's names
            run(c, Sql(QStringLiteral("insert into kv_nevek (nev) values (?)"), {QString::fromUtf8(name)}));

    // ---- Reading and matching ----
    const int group = makeGroup(c, QStringLiteral("Nagy cég"), 1, Members);
    // The directory is deleted together with this object, so it has to live as long as the list is
    // being read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.xls"));
    if (!group || !writeList(path)) {
        std::fprintf(stderr, "cannot prepare the list\n");
        return 1;
    }
    MemberImportService svc(c);
    QList<ImportRow> rows;
    QList<GroupMember> members;
    const kvbench::Figures read = kvbench::measure(5, [&](int) {
        XlsSheetReader xls;
        QString e;
        if (!xls.open(path, &e))
            std::fprintf(stderr, "%s\n", qPrintable(e));
        // Made anew in each round, so each round looks up every distinct name once and none
        // profits from the round before.
        QHash<QString, bool> known;
        rows = ReadImportRows(xls, [&](const QString& name) {
            auto it = known.constFind(name);
            if (it == known.constEnd())
                it = known.insert(name, svc.NameKnown(name));
            return it.value();
        });
        // Loading the members is part of the measured time. rows and members live outside the
        // lambda, so the counts below see the states of the last round.
        svc.LoadMembers(group, &members);
        MatchImport(rows, members);
    });
    int fresh = 0, changed = 0, missing = 0;
    for (const ImportRow& r : rows)
        fresh += r.state == ImportRow::New, changed += r.state == ImportRow::Changed;
    for (const GroupMember& m : members)
        missing += m.state == GroupMember::Missing;
    kvbench::report("read 5,000 rows and match 5,000 members", read,
                  QStringLiteral("%1 rows: %2 new, %3 changed; %4 missing")
                      .arg(rows.size())
                      .arg(fresh)
                      .arg(changed)
                      .arg(missing));

    // ---- F5 of 1,000 new members ----
    QList<ImportRow> newcomers;
    for (const ImportRow& r : rows)
        if (r.state == ImportRow::New)
            newcomers << r;
    const DeskInfo desk{QStringLiteral("bench"), 1, 1, 1, QStringLiteral("BENCH")};
    int written = 0;
    // Each round fills a group of its own and takes its own copy of the new rows, so nothing a
    // round does to them reaches the next. Creating the group and reading its id are in the
    // measured time.
    const kvbench::Figures insert = kvbench::measure(3, [&](int round) {
        run(c, Sql(QStringLiteral("insert into kv_ucsoportok (ucs_csoport) values (?)"),
                   {QStringLiteral("Új csoport %1").arg(round)}));
        DataSet q(&c);
        q.open(Sql(QStringLiteral("select last_insert_id() as id")));
        QList<ImportRow> list = newcomers;
        written = svc.InsertNewMembers(q.toInt(QStringLiteral("id")), list, desk).written;
    });
    kvbench::report("F5: 1,000 new members", insert, QStringLiteral("%1 written per round").arg(written));

    // ---- Name days ----
    QRandomGenerator rng(3);
    for (int start = 0; start < 3000; start += 500) {
        Sql sql(QStringLiteral("insert into kv_nevnapok (nn_nev, nn_date) values "));
        // For i = 100 the date text is 5-17*,09-15: the first date is starred and not padded, the
        // second is padded to two digits, so the lookup meets both ways of writing.
        for (int i = start; i < start + 500; ++i)
            sql.append(
                Sql((i == start ? QString() : QStringLiteral(",")) + QStringLiteral("(?, ?)"),
                    {QStringLiteral("Név%1").arg(i), QStringLiteral("%1-%2*,%3-%4")
                                                         .arg(1 + i % 12)
                                                         .arg(1 + i % 28)
                                                         .arg(1 + (i / 12) % 12, 2, 10, QLatin1Char('0'))
                                                         .arg(1 + (i / 7) % 28, 2, 10, QLatin1Char('0'))}));
        run(c, sql);
    }
    int greeted = 0;
    // A fixed day keeps the number of greeted names independent of the date on which the benchmark
    // runs.
    const QDate today(2024, 3, 8);
    const kvbench::Figures days = kvbench::measure(2000, [&](int) {
        // bounded(3000) gives 0 to 2999, exactly the numbers inserted above, so each name asked
        // for exists.
        greeted += NameDayStatus(c, QStringLiteral("Név%1").arg(rng.bounded(3000)), today) != NameDayNone;
    });
    kvbench::report("NameDayStatus (3,000 names)", days,
                  QStringLiteral("%1 of 2000 on their day").arg(greeted));
    return 0;
}
