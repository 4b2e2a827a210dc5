#pragma once

// The data of the entry road's benchmarks (bench_entry, and the desk's): a large club built on a
// database of its own: clients with card ids "C<id>", each with a personal pass and a part of them in
// groups with common passes, a history of paired entries and exits over two years, peak periods and a
// few trainers. The history goes in with the people-inside triggers dropped (a bulk load of closed
// stays changes nothing they keep) and the triggers are created again from the schema afterwards.

#include "benchsupport.h"
#include "dbconnection.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace kvbench {

struct EntryClub {
    int clients = 200000;
    qint64 entryRows = 5000000; // entries and exits together
    int groups = 500;
    int membersPerGroup = 40;
};

// The trigger definitions of the reception's schema file, as the mariadb client reads them.
inline QString receptionTriggers() {
    QFile f(sourceDir() + QStringLiteral("/db/schema/06_reception.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString all = QString::fromUtf8(f.readAll());
    const int from = all.indexOf(QStringLiteral("DELIMITER //"));
    const int to = all.indexOf(QStringLiteral("DELIMITER ;"), from);
    return from < 0 || to < 0 ? QString() : all.mid(from, to - from) + QStringLiteral("DELIMITER ;\n");
}

inline bool buildEntryClub(const QString& socket, const QString& database, DbConnection& c,
                           const EntryClub& club) {
    QString out;
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(out));
        return false;
    };
    const QString n = QString::number(club.clients);
    const QString g = QString::number(club.groups);
    const QString members = QString::number(std::min(club.groups * club.membersPerGroup, club.clients));
    const QStringList steps = {
        QStringLiteral("DROP TRIGGER IF EXISTS tr_kibe_lepesek_ai"),
        QStringLiteral("DROP TRIGGER IF EXISTS tr_kibe_lepesek_ad"),
        QStringLiteral("INSERT INTO kv_berletmintak (bm_id, bm_name, bm_alkalmak, bm_napok) VALUES "
                       "(1, 'Havi bérlet', 0, 30), (2, 'Csoportos bérlet', 0, 30)"),
        QStringLiteral("INSERT INTO kv_users (u_id, u_vezeteknev, u_keresztnev, u_tgsid, u_kategoria) "
                       "SELECT seq, CONCAT('Vendég', seq), 'Anna', CONCAT('C', seq), 1 FROM seq_1_to_%1")
            .arg(n),
        QStringLiteral("UPDATE kv_users SET u_kategoria = 6 + (u_id % 2) WHERE u_id <= 20"),
        QStringLiteral("INSERT INTO kv_ucsoportok (ucs_id, ucs_csoport, ucs_belepeslimit) "
                       "SELECT seq, CONCAT('Csoport ', seq), IF(seq % 5 = 0, 20, 0) FROM seq_1_to_%1")
            .arg(g),
        QStringLiteral(
            "INSERT INTO kv_ucsusers (uu_userid, uu_ucsop) SELECT seq, 1 + seq % %1 FROM seq_1_to_%2")
            .arg(g, members),
        // Every client's own pass without a limit of occasions, valid for the whole run.
        QStringLiteral(
            "INSERT INTO kv_berletek (b_minta, b_user, b_alkalmak, b_akt_alk, b_napok, b_tol, b_ig) "
            "SELECT 1, seq, 0, 0, 365, '20240101', '20991231' FROM seq_1_to_%1")
            .arg(n),
        // A second pass of 50 occasions for half of them, some used up or cancelled.
        QStringLiteral(
            "INSERT INTO kv_berletek (b_minta, b_user, b_alkalmak, b_akt_alk, b_napok, b_tol, b_ig, "
            "b_allapot) SELECT 1, seq * 2, 50, seq % 51, 30, '20230101', IF(seq % 3 = 0, '20230201', "
            "'20991231'), IF(seq % 7 = 0, 2, 0) FROM seq_1_to_%1")
            .arg(club.clients / 2),
        // The groups' common passes.
        QStringLiteral(
            "INSERT INTO kv_berletek (b_minta, b_csoport, b_alkalmak, b_akt_alk, b_napok, b_tol, b_ig) "
            "SELECT 2, seq, 0, 0, 365, '20240101', '20991231' FROM seq_1_to_%1")
            .arg(g),
        QStringLiteral("INSERT INTO kv_csucsidok (csucs_day, csucs_tol, csucs_ig) "
                       "SELECT seq, '1700', '1900' FROM seq_0_to_4"),
    };
    for (const QString& s : steps) {
        QString err;
        if (!c.run(Sql(s), nullptr, &err)) {
            out = s.left(160) + QStringLiteral("\n  ") + err;
            return fail("generator");
        }
    }
    // The history: pairs of an entry and its exit on days spread over two years, in chunks of 200,000
    // stays, each statement well within the connection's time-outs.
    const qint64 stays = club.entryRows / 2;
    for (qint64 from = 1; from <= stays; from += 200000) {
        const qint64 to = std::min(stays, from + 199999);
        const QString s =
            QStringLiteral(
                "INSERT INTO kv_kibe_lepesek (kb_irany, kb_datum, kb_idopont, kb_user, kb_berlet, "
                "kb_berl_alk, kb_berl_ossz, kb_dec_alk, kv_klubid, kb_login) "
                "SELECT d.dir, DATE_FORMAT(DATE('2023-01-01') + INTERVAL (s.seq % 730) DAY, '%Y%m%d'), "
                " IF(d.dir = 0, '080000', '093000'), 1 + (s.seq * 7919) % %1, "
                " IF(d.dir = 0, 1 + (s.seq * 7919) % %1, 0), 0, 0, IF(d.dir = 0, 1, NULL), 1, 'bench' "
                "FROM seq_%2_to_%3 s JOIN (SELECT seq AS dir FROM seq_0_to_1) d")
                .arg(n)
                .arg(from)
                .arg(to);
        QString err;
        if (!c.run(Sql(s), nullptr, &err)) {
            out = err;
            return fail("history");
        }
    }
    if (!runScript(socket, database, receptionTriggers(), &out))
        return fail("triggers");
    return run(c, QStringLiteral(
                      "ANALYZE TABLE kv_users, kv_berletek, kv_kibe_lepesek, kv_ucsusers, kv_user_berlet"));
}

} // namespace kvbench
