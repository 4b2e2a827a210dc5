#pragma once

// The data of the entry road's benchmarks (bench_entry, and the desk's): a large club built on a
// database of its own: clients with card ids "C<id>", each with a personal pass and a part of them in
// groups with common passes, a history of paired entries and exits over two years, peak periods and a
// few trainers. The history goes in with the people-inside triggers dropped (a bulk load of closed
// stays changes nothing they keep) and the triggers are created again from the schema afterwards.

#include "benchsupport.h"
#include "dataset.h"
#include "dbconnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>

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

// Opens the club's database: with <keep> the one a former run left there when it holds the club
// (its clients and at least its entry rows), else a new one built by buildEntryClub.
inline bool openEntryClub(DbConnection& c, const QString& socket, const QString& database, bool keep,
                          const EntryClub& club) {
    return openGenerated(
        c, socket, database, keep,
        QStringLiteral("select (select count(*) from kv_users) = %1 and (select count(*) from "
                       "kv_kibe_lepesek) >= %2 as n")
            .arg(club.clients)
            .arg(club.entryRows),
        1, [&](DbConnection& db) { return buildEntryClub(socket, database, db, club); });
}

// Every client's usable passes listed as his earlier identifications left them (a club that has run a
// while), and nobody inside from a former run that stopped half way.
inline bool listEveryClient(DbConnection& c) {
    const QString fields = QStringLiteral("b_id, b_minta, b_tol, b_ig, b_user, b_csoport, b_login, "
                                          "b_alkalmak, b_napok, 1 from kv_berletek ");
    const QString usable = QStringLiteral(" and (b_ig >= date_format(curdate(), '%Y%m%d') or b_napok = 0) "
                                          "and (b_alkalmak = 0 or b_akt_alk <> 0) and b_allapot = 0");
    return runAll(
        c, {QStringLiteral("delete from kv_user_berlet"),
            QStringLiteral("insert into kv_user_berlet (ub_belepo, ub_berletid, ub_bminta, ub_tol, ub_ig, "
                           "ub_user, ub_ucsop, ub_login, ub_alkalmak, ub_napok, kv_klubid) select b_user, ") +
                fields + QStringLiteral("where b_user <> 0 and b_csoport = 0") + usable +
                QStringLiteral(" union all select uu_userid, ") + fields +
                QStringLiteral("join kv_ucsusers on uu_ucsop = b_csoport where b_csoport <> 0 "
                               "and (b_user = 0 or b_user = uu_userid)") +
                usable});
}

// Point selects by primary key on the connection, the unit of the targets: a burst of them in a row
// every few rounds of a road, so that they see the machine's load over the whole run as the roads do.
class PointSelects {
public:
    PointSelects(DbConnection& c, int clients) : m_c(c), m_clients(clients) {}
    // Before round <round>: a burst of 20 every 20 rounds.
    void before(int round) {
        if (round % 20 == 0)
            for (int i = 0; i < 20; ++i)
                once();
    }
    double median() const { return percentile(m_ms, 0.5); }
    size_t count() const { return m_ms.size(); }

private:
    void once() {
        DataSet q(&m_c);
        QElapsedTimer t;
        t.start();
        q.open(
            Sql("select u_id, u_egyenleg from kv_users where u_id = ?", {1 + int(m_rnd.bounded(m_clients))}));
        m_ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }

    DbConnection& m_c;
    int m_clients;
    QRandomGenerator m_rnd{17};
    std::vector<double> m_ms;
};

// Times a road run many times and counts the statements each run sends to the server (a unit's
// begin, token and commit included). With KV_BENCH_TRACE set it also sums the time from each
// statement to the next (or to the road's end) by the statement's start, for a profile; with
// KV_BENCH_SHOW it prints the first road's statements with their values.
class RoadMeter {
public:
    explicit RoadMeter(DbConnection& c) : m_c(c) {
        m_trace = qEnvironmentVariableIsSet("KV_BENCH_TRACE");
        m_show = qEnvironmentVariableIsSet("KV_BENCH_SHOW");
    }

    // The connection's statements are this meter's from start() to stop().
    void start() {
        m_statements = 0;
        m_step = QStringLiteral("(before the first statement)");
        m_c.setStatementHook([this](DbConnection::HookPoint p, const Sql& sql) {
            if (p == DbConnection::HookPoint::CommitAnswer)
                return false;
            ++m_statements;
            if (m_show && m_ms.empty())
                std::printf("%s;\n", qPrintable(sql.rendered()));
            if (m_trace) {
                closeStep();
                m_step = sql.text().simplified().left(90);
                m_stepTimer.start();
            }
            return false;
        });
        m_stepTimer.start();
        m_timer.start();
    }
    void stop() {
        const double ms = double(m_timer.nsecsElapsed()) / 1e6;
        m_c.setStatementHook({});
        if (m_trace)
            closeStep();
        m_ms.push_back(ms);
        m_min = std::min(m_min, m_statements);
        m_max = std::max(m_max, m_statements);
    }

    void report(const char* what, double point) const {
        const double p50 = percentile(m_ms, 0.5), p95 = percentile(m_ms, 0.95), p99 = percentile(m_ms, 0.99),
                     worst = percentile(m_ms, 1.0);
        std::printf(
            "%s (%zu rounds)\n  p50 %7.3f ms = %5.1f point selects   p95 %7.3f ms = %5.1f   p99 %7.3f ms = "
            "%5.1f   worst %7.3f ms = %5.1f\n  statements per road: %d%s\n",
            what, m_ms.size(), p50, p50 / point, p95, p95 / point, p99, p99 / point, worst, worst / point,
            m_max, m_min == m_max ? "" : qPrintable(QStringLiteral(" (some rounds %1)").arg(m_min)));
        if (m_trace) {
            std::vector<std::pair<double, QString>> steps;
            for (const auto& [text, total] : m_steps)
                steps.push_back({total.first / double(m_ms.size()), text});
            std::sort(steps.rbegin(), steps.rend());
            for (const auto& [ms, text] : steps)
                std::printf("    %7.3f ms  %s\n", ms, qPrintable(text));
        }
    }

private:
    void closeStep() {
        auto& s = m_steps[m_step];
        s.first += double(m_stepTimer.nsecsElapsed()) / 1e6;
        ++s.second;
    }

    DbConnection& m_c;
    bool m_trace = false;
    bool m_show = false; // KV_BENCH_SHOW: the statements of the first road, with their values
    int m_statements = 0;
    int m_min = INT_MAX;
    int m_max = 0;
    std::vector<double> m_ms;
    QElapsedTimer m_timer;
    QElapsedTimer m_stepTimer;
    QString m_step;
    std::map<QString, std::pair<double, int>> m_steps;
};

} // namespace kvbench
