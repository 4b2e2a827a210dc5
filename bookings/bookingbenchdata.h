#pragma once

// The club of the bookings' benchmarks (bench_bookings, bench_instructors), built on a database of its
// own: five years (261 weeks up to this one) of a club of 200,000 clients: 8 rooms of group classes,
// each with a timetable every week of 45 classes (93,960 classes) led by 12 instructors (the clients
// 1 to 20 are staff), 13 bookings in each class in every state; and 6 individually booked rooms of 4
// sub-rooms, each booked 6 hours a day (about 1,485,000 bookings in all, some 5,700 in a week).

#include "benchsupport.h"
#include "dataset.h"
#include "dbconnection.h"

#include <algorithm>

namespace kvbench::bookings {

inline const char* const DbName = "kv_bench_bookings";
constexpr int Clients = 200000;
constexpr int Weeks = 261;
constexpr int GroupRooms = 8;
constexpr int Courts = 6;
constexpr int Booked = 13; // bookings of a class
constexpr int Capacity = 20;

// Fills the database (made from the schema and seed) with the club.
inline bool generate(DbConnection& c) {
    // The Monday of each week, from this week back.
    const QString monday =
        QStringLiteral("curdate() - interval weekday(curdate()) day - interval w.seq week");
    if (!kvbench::runAll(
            c,
            {QStringLiteral(
                 "insert into kv_users (u_id, u_vezeteknev, u_keresztnev, u_kategoria, u_foglalhat)"
                 " select seq, elt(1 + seq % 6, 'Nagy', 'Kovács', 'Tóth', 'Szabó', 'Kiss', 'Varga'),"
                 " concat('Ügyfél ', seq), if(seq <= 20, 5, 1), 1 from seq_1_to_%1")
                 .arg(Clients),
             QStringLiteral(
                 "insert into kv_termek (terem_id, terem_name, terem_ferohely, terem_orarendben,"
                 " terem_tol, terem_ig, terem_idohossz, kv_klubid) select seq, concat('Terem ', seq),"
                 " if(seq <= %1, %2, 4), seq <= %1, '060000', '220000', if(seq <= %1, 30, 60), 1"
                 " from seq_1_to_%3")
                 .arg(GroupRooms)
                 .arg(Capacity)
                 .arg(GroupRooms + Courts),
             QStringLiteral("insert into kv_oratipus (ot_id, ot_name, ot_hossz, kv_klubid) select seq,"
                            " concat('Óra ', seq), 60, 1 from seq_1_to_6"),
             QStringLiteral("insert into kv_orarendek (or_year, or_week, or_terem, kv_klubid) select"
                            " yearweek(%1, 3) div 100, yearweek(%1, 3) mod 100, r.seq, 1 from seq_0_to_%2 w"
                            " join seq_1_to_%3 r")
                 .arg(monday)
                 .arg(Weeks - 1)
                 .arg(GroupRooms),
             // Six classes of an hour a day from 07:00 every two hours, and three at 20:00 on Monday,
             // Wednesday and Friday: 45 a week.
             QStringLiteral(
                 "insert into kv_hetiorarend (ho_orarendid, ho_nap, ho_idopont_tol, ho_idopont_ig,"
                 " ho_tanar, ho_oratipus, ho_sorok, ho_ferohely, ho_szabad, ho_terem, kv_klubid)"
                 " select or_id, d.seq, concat(lpad(7 + 2 * s.seq, 2, '0'), '00'),"
                 " concat(lpad(8 + 2 * s.seq, 2, '0'), '00'), 1 + (s.seq + d.seq) % 20,"
                 " 1 + s.seq % 6, 2, %1, %1, or_terem, 1 from kv_orarendek join seq_0_to_6 d"
                 " join seq_0_to_5 s union all select or_id, d.seq, '2000', '2100', 1, 1, 2, %1, %1,"
                 " or_terem, 1 from kv_orarendek join seq_0_to_4 d where d.seq in (0, 2, 4)")
                 .arg(Capacity)}))
        return false;
    DataSet q(&c);
    if (!q.open(Sql(QStringLiteral("select max(ho_id) as m from kv_hetiorarend"))))
        return false;
    const int last = q.toInt(QStringLiteral("m"));
    // The class bookings in chunks of classes: the class's day, state 3 for one booker in 13, pending
    // and temporarily valid for one each, valid for the rest.
    for (int from = 0; from <= last; from += 4000)
        if (!run(c, QStringLiteral(
                        "insert into kv_foglalas (f_user, f_date, f_het, f_terem, f_nap, f_tol, f_ig, f_ok, "
                        "f_sorok,"
                        " f_ev, f_oratipus, f_tanar, f_orarendid, f_sorszam, kv_klubid, f_aktdate)"
                        " select 21 + (ho_id * 7919 + n.seq * 104729) % %1,"
                        " date_format(str_to_date(concat(or_year, ' ', lpad(or_week, 2, '0'), ' Monday'),"
                        " '%x %v %W') + interval ho_nap day, '%Y%m%d'), or_week, ho_terem, ho_nap,"
                        " ho_idopont_tol, ho_idopont_ig, elt(1 + n.seq % %2, 0, 2, 3, 1, 1, 1, 1, 1, 1, 1, "
                        "1, 1, 1),"
                        " 2, or_year, ho_oratipus, ho_tanar, ho_id, n.seq, 1, now() from kv_hetiorarend"
                        " join kv_orarendek on or_id = ho_orarendid join seq_1_to_%2 n"
                        " where ho_id > %3 and ho_id <= %4")
                        .arg(Clients - 21)
                        .arg(Booked)
                        .arg(from)
                        .arg(from + 4000)))
            return false;
    // The courts: 6 hours a day from 08:00 in each sub-room, every day of the weeks.
    for (int week = 0; week < Weeks; week += 20)
        if (!run(c,
                 QStringLiteral(
                     "insert into kv_foglalas (f_user, f_date, f_het, f_terem, f_szoba, f_nap, f_tol, f_ig, "
                     "f_ok,"
                     " f_sorok, kv_klubid, f_aktdate) select 21 + (w.seq * 7 + d.seq) * 24 + r.seq * 4 + "
                     "h.seq,"
                     " date_format(%1 + interval d.seq day, '%Y%m%d'),"
                     " weekofyear(%1), r.seq, s.seq, dayofweek(%1 + interval d.seq day) - 1,"
                     " concat(lpad(8 + 2 * h.seq, 2, '0'), '00'), concat(lpad(9 + 2 * h.seq, 2, '0'), '00'),"
                     " if(h.seq = 0, 3, 1), 1, 1, now() from seq_%2_to_%3 w join seq_0_to_6 d"
                     " join seq_%4_to_%5 r join seq_1_to_4 s join seq_0_to_5 h")
                     .arg(QStringLiteral(
                         "(curdate() - interval weekday(curdate()) day - interval w.seq week)"))
                     .arg(week)
                     .arg(std::min(week + 19, Weeks - 1))
                     .arg(GroupRooms + 1)
                     .arg(GroupRooms + Courts)))
            return false;
    return kvbench::runAll(
        c, {QStringLiteral("update kv_hetiorarend h join (select f_orarendid, count(*) as n from kv_foglalas"
                           " where f_ok in (0, 1, 2) group by f_orarendid) f on f.f_orarendid = h.ho_id"
                           " set h.ho_szabad = h.ho_ferohely - f.n"),
            QStringLiteral("analyze table kv_foglalas, kv_hetiorarend, kv_orarendek, kv_termek, kv_users")});
}

// Opens the club's database on the server of the socket: with --keep (keep) the one there when it holds
// the club, otherwise a new one.
inline bool openClub(DbConnection& c, const QString& socket, bool keep) {
    return openGenerated(c, socket, QString::fromLatin1(DbName), keep,
                         QStringLiteral("select count(*) as n from kv_foglalas"), 1400000, generate);
}

} // namespace kvbench::bookings
