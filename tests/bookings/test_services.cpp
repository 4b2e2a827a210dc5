// The rooms', class types' and timetables' operations on the database: their checks and messages, the
// capacity carried into the timetable entries, the delete guards, the ISO week-year of a timetable, the
// copy of a week, the delete of a week without bookings, and the table's own limit on free places.

#include "classtypeservice.h"
#include "fixture.h"
#include "roomservice.h"
#include "timetableservice.h"

namespace {

// 30 December 2025 10:00 is the Tuesday (weekday 1) of ISO week 1 of 2026.
const char* const TurnOfTheYear = "2025-12-30 10:00:00";

// The table below holds one entry for each reason to take over the room's new capacity or to be
// left alone. The clock stands on Tuesday at 10:00, so the Monday entry and the 09:00 entry of the
// same day count as past although their week is the current one.
TEST_F(BookingsTest, ARoomsCapacityGoesIntoTheEntriesOfTheCurrentAndLaterIsoWeeksOnly) {
    const int room = addRoom(QStringLiteral("Nagyterem"), 20);
    const int other = addRoom(QStringLiteral("Kisterem"), 20);
    const int past = addTimetable(room, {2025, 52});
    const int current = addTimetable(room, {2026, 1});
    const int later = addTimetable(room, {2026, 2});
    const int laterOther = addTimetable(other, {2026, 2});
    // Made last, with the highest id: an earlier week all the same.
    const int earlier = addTimetable(room, {2025, 51});
    // The places taken are the old capacity of 20 less free, and they must survive the change to
    // 12. With 15 free, 5 are booked and 12 - 5 = 7 stay free; with 8 free, 12 are booked and 0
    // stay free; with 6 free, 14 are booked, which 12 places cannot hold, so the entry keeps 20|6.
    struct Entry {
        const char* name;
        int timetable, entryRoom;
        ClassRow row;
        const char* after; // capacity|free places
        int id = 0;
    } entries[] = {
        {"earlier this week", current, room, {.weekday = 0, .free = 20}, "20|20"},
        {"earlier today", current, room, {.weekday = 1, .start = "0900", .free = 15}, "20|15"},
        {"later today, 5 booked", current, room, {.weekday = 1, .start = "1100", .free = 15}, "12|7"},
        {"a later day this week", current, room, {.weekday = 2}, "12|12"},
        {"next week, 5 booked", later, room, {.weekday = 0, .free = 15}, "12|7"},
        {"next week, 14 booked", later, room, {.weekday = 1, .free = 6}, "20|6"},
        {"next week, 12 booked", later, room, {.weekday = 2, .free = 8}, "12|0"},
        {"next week, another club", later, room, {.weekday = 3, .club = 2}, "20|20"},
        {"next week, another room", laterOther, other, {.weekday = 0}, "20|20"},
        {"last week", past, room, {.weekday = 4}, "20|20"},
        {"the week before, of a later timetable", earlier, room, {.weekday = 5}, "20|20"},
    };
    // Taken by reference, because the check after the save looks up each entry by the id stored
    // here.
    for (Entry& e : entries)
        e.id = addClass(e.timetable, e.entryRoom, e.row);

    // The connection gives this moment as the present, so what is past and what is to come does
    // not depend on the day the test runs.
    auto db = desk(QString::fromLatin1(TurnOfTheYear));
    RoomService rooms(*db);
    // The values are positional, so the order of RoomForm's members decides what each one means.
    // Capacity and division travel as typed text and come back below as the numbers 12 and 15; the
    // opening time comes back as the text 063000.
    RoomForm form{room,
                  QStringLiteral("Nagyterem"),
                  QStringLiteral("12"),
                  QStringLiteral("A nagy"),
                  true,
                  QTime(6, 30),
                  QTime(21, 0),
                  QStringLiteral("15"),
                  QStringLiteral("0"),
                  QStringLiteral("1")};
    const RegisterSaveResult r = rooms.Save(form);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.messageKey, QStringLiteral("tm_upd"));
    for (const Entry& e : entries)
        EXPECT_EQ(value(QStringLiteral(
                            "SELECT CONCAT(ho_ferohely, '|', ho_szabad) FROM kv_hetiorarend WHERE ho_id = ?"),
                        {e.id}),
                  QString::fromLatin1(e.after))
            << e.name;
    RoomRecord saved;
    ASSERT_TRUE(rooms.RoomRow(room, &saved));
    EXPECT_EQ(saved.capacity, 12);
    EXPECT_EQ(saved.opening, QStringLiteral("063000"));
    EXPECT_EQ(saved.note, QStringLiteral("A nagy"));
    EXPECT_EQ(saved.division, 15);

    // Saved again with the capacity unchanged: nothing moves.
    const QString before = value(QStringLiteral(
        "SELECT GROUP_CONCAT(ho_ferohely, '|', ho_szabad ORDER BY ho_id) FROM kv_hetiorarend"));
    ASSERT_TRUE(rooms.Save(form).ok);
    // Both readings are ordered by ho_id, so the two texts differ only if a value moved.
    EXPECT_EQ(value(QStringLiteral(
                  "SELECT GROUP_CONCAT(ho_ferohely, '|', ho_szabad ORDER BY ho_id) FROM kv_hetiorarend")),
              before);
}

// The steps build on each other: the refused forms come first, while kv_termek is still empty and
// can be counted as 0, and the id of the one saved room then serves the reading, the guard and the
// delete.
TEST_F(BookingsTest, RoomsAreCheckedSavedReadAndDeletedBehindTheirGuard) {
    auto db = desk();
    RoomService rooms(*db);
    // The first row lacks a name and has a bad capacity too, and it expects err_ternam: the name
    // is checked before the capacity. Zero, a word and an empty text all end in the same capacity
    // message.
    struct Check {
        const char* name;
        const char* capacity;
        const char* key;
    } const checks[] = {{"", "0", "err_ternam"},
                        {"Terem", "0", "err_fszam"},
                        {"Terem", "húsz", "err_fszam"},
                        {"Terem", "", "err_fszam"},
                        {"Terem", "20", ""}};
    for (const Check& c : checks) {
        RoomForm f;
        f.name = QString::fromUtf8(c.name);
        f.capacity = QString::fromUtf8(c.capacity);
        EXPECT_EQ(RoomService::Validate(f), QString::fromLatin1(c.key)) << c.name << "/" << c.capacity;
        // An empty key marks a form that passes. It is validated but not saved, so the table must
        // still be empty after each refused save.
        if (*c.key) {
            EXPECT_FALSE(rooms.Save(f).ok);
            EXPECT_EQ(count(QStringLiteral("kv_termek")), 0);
        }
    }
    // The clubName expected below is this row's name. If club 7 exists already the insert becomes
    // an update, so the expectation holds either way.
    exec(QStringLiteral("INSERT INTO kv_klubid (ki_id, ki_name) VALUES (7, 'Belváros') ON DUPLICATE KEY "
                        "UPDATE ki_name = 'Belváros'"));
    RoomForm f{0,
               QStringLiteral("Jógaterem"),
               QStringLiteral("16"),
               QString(),
               true,
               QTime(6, 30),
               QTime(22, 0),
               QStringLiteral("30"),
               QStringLiteral("0"),
               QStringLiteral("7")};
    const RegisterSaveResult r = rooms.Save(f);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.inserted);
    EXPECT_EQ(r.messageKey, QStringLiteral("tm_save"));
    RoomRecord room;
    ASSERT_TRUE(rooms.RoomRow(r.id, &room));
    EXPECT_EQ(room.name, QStringLiteral("Jógaterem"));
    EXPECT_EQ(room.nyit, QStringLiteral("06:30"));
    EXPECT_EQ(room.z, QStringLiteral("22:00"));
    // From 06:30 to 22:00 are fifteen and a half hours, but the record gives 16, so ido is not the
    // exact length of the opening time.
    EXPECT_EQ(room.ido, 16);
    EXPECT_EQ(std::make_pair(room.openHour, room.openMinute), std::make_pair(6, 30));
    EXPECT_EQ(std::make_pair(room.closeHour, room.closeMinute), std::make_pair(22, 0));
    EXPECT_EQ(room.clubName, QStringLiteral("Belváros"));
    // A missing room is a false result with an empty error(), so false alone does not mean that
    // the read failed.
    EXPECT_FALSE(rooms.RoomRow(r.id + 1000, nullptr));
    EXPECT_TRUE(rooms.error().isEmpty());

    // The guard names the first table that refers to the room, in its order.
    const int id = r.id;
    struct Guard {
        const char* reference;
        const char* table;
    } const guards[] = {
        {"INSERT INTO kv_szabadidok (szid_terem) VALUES (?)", "kv_szabadidok"},
        {"INSERT INTO kv_foglalas (f_terem) VALUES (?)", "kv_foglalas"},
        {"INSERT INTO kv_orarendek (or_terem) VALUES (?)", "kv_orarendek"},
    };
    // The references pile up, as those of earlier rounds stay while the next is added. Since each
    // new table is named in spite of the older ones, the guard must look at kv_orarendek first,
    // then kv_foglalas, then kv_szabadidok, the reverse of this list.
    for (const Guard& g : guards) {
        exec(QString::fromLatin1(g.reference), {id});
        const DeleteResult d = rooms.Delete(id);
        EXPECT_EQ(d.outcome, DeleteOutcome::Referenced) << g.table;
        EXPECT_EQ(d.refTable, QString::fromLatin1(g.table));
    }
    for (const char* t : {"kv_orarendek", "kv_foglalas", "kv_szabadidok"})
        exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    const DeleteResult d = rooms.Delete(id);
    EXPECT_EQ(d.outcome, DeleteOutcome::Deleted);
    EXPECT_EQ(d.messageKey, QStringLiteral("tm_del"));
    EXPECT_EQ(count(QStringLiteral("kv_termek")), 0);
}

// One form is reused throughout, so each step depends on the fields set before it: refused without
// a name, saved, updated, and refused again once the name is cleared. The club is the second
// argument of Save and counts only when the row is inserted.
TEST_F(BookingsTest, ClassTypesKeepTheirDefaultsClubAndGuard) {
    auto db = desk();
    ClassTypeService types(*db);
    ClassTypeForm f;
    EXPECT_EQ(types.Save(f, 3).messageKey, QStringLiteral("err_otnam"));
    f.name = QStringLiteral("Spinning");
    f.color = 0x00FF00;
    // This is above 2147483647, the largest signed 32-bit number. It must be stored as 2147483666
    // and not turn negative, so the value has to stay unsigned or wider on its way to the column.
    f.textColor = 0x80000012u;
    // Text that is no number falls back to 30, and the empty size to 10. Neither is refused,
    // unlike a missing name.
    f.duration = QStringLiteral("másfél óra");
    f.size = QString();
    f.bold = true;
    const RegisterSaveResult r = types.Save(f, 3);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.messageKey, QStringLiteral("orat_save"));
    EXPECT_EQ(value(QStringLiteral(
                        "SELECT CONCAT_WS('|', ot_name, ot_color, ot_hossz, ot_text_color, ot_text_size,"
                        " ot_text_isbold, ot_text_isitalic, kv_klubid) FROM kv_oratipus WHERE ot_id = ?"),
                    {r.id}),
              QStringLiteral("Spinning|65280|30|2147483666|10|1|0|3"));
    // An update keeps the club; an empty name is refused for an update too.
    f.id = r.id;
    f.duration = QStringLiteral("45");
    EXPECT_EQ(types.Save(f, 5).messageKey, QStringLiteral("orat_upd"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT CONCAT(ot_hossz, '|', kv_klubid) FROM kv_oratipus WHERE ot_id = ?"),
              {r.id}),
        QStringLiteral("45|3"));
    f.name.clear();
    EXPECT_EQ(types.Save(f, 5).messageKey, QStringLiteral("err_otnam"));
    DataSet list(db.get());
    ASSERT_TRUE(list.open(ClassTypeService::ListSql()));
    // tdemo packs colour, text colour, text size, bold and italic in this order, each closed by a
    // semicolon. The duration is not in it; LookOf gives that as well, with the 45 of the update.
    EXPECT_EQ(list.str(QStringLiteral("tdemo")), QStringLiteral("65280;2147483666;10;1;0;"));
    EXPECT_EQ(ClassTypeService::LookOf(list).duration, 45);

    // Used by an entry of a past week of another club: it stays.
    const int room = addRoom(QStringLiteral("Terem"));
    // The entry is of club 9 while the type is of club 3, and its week is long past. The guard
    // must go by neither club nor date, since deleting the type would leave this entry pointing at
    // nothing.
    addClass(addTimetable(room, {2020, 53}, 9), room, {.type = r.id, .club = 9});
    QString table;
    EXPECT_TRUE(types.InUse(r.id, &table));
    EXPECT_EQ(table, QStringLiteral("kv_hetiorarend"));
    const DeleteResult kept = types.Delete(r.id);
    EXPECT_EQ(kept.outcome, DeleteOutcome::Referenced);
    EXPECT_EQ(kept.refTable, QStringLiteral("kv_hetiorarend"));
    exec(QStringLiteral("DELETE FROM kv_hetiorarend"));
    const DeleteResult gone = types.Delete(r.id);
    EXPECT_EQ(gone.outcome, DeleteOutcome::Deleted);
    EXPECT_EQ(gone.messageKey, QStringLiteral("orat_del"));
    // Id 0 has an outcome of its own, told apart from a refused delete and from a done one.
    EXPECT_EQ(types.Delete(0).outcome, DeleteOutcome::Nothing);
}

// The ISO week-year differs from the calendar year around New Year: 29 December 2025 lies in week
// 1 of 2026, and 1 January 2027 still in week 53 of 2026. With the calendar year these would be
// filed as 2025/1, almost a year early, and as 2027/53, a week that does not exist.
TEST_F(BookingsTest, ATimetablesYearIsTheIsoWeekYearOfItsWeek) {
    const int room = addRoom(QStringLiteral("Terem"));
    auto db = desk();
    TimetableService timetables(*db);
    // 2025 has 52 ISO weeks, so week 53 is refused there and accepted for 2026, which has 53. For
    // a refusal stored is empty and not looked at.
    struct Case {
        QDate date;
        const char* week;
        const char* room;
        const char* key;
        const char* stored;
    } const cases[] = {
        {{2025, 12, 29}, "1", "r", "or_sav", "2026|1"},
        {{2026, 12, 28}, "53", "r", "or_sav", "2026|53"},
        {{2027, 1, 1}, "53", "r", "or_sav", "2026|53"},
        {{2025, 6, 2}, "53", "r", "or_week", ""},
        {{2025, 6, 2}, "hét", "r", "or_week", ""},
        {{2025, 6, 2}, "0", "r", "or_week", ""},
        {{2025, 6, 2}, "23", "0", "or_terem", ""},
        {{2025, 6, 2}, "23", "x", "or_terem", ""},
        {{}, "23", "r", "or_year", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + " " + c.week);
        TimetableForm f;
        f.date = c.date;
        f.week = QString::fromLatin1(c.week);
        // The room's id is known only at run time, so r stands for it in the table; 0 and x go
        // through unchanged to reach the room check.
        f.room = QString::fromLatin1(c.room) == QLatin1String("r") ? QString::number(room)
                                                                   : QString::fromLatin1(c.room);
        // The second and third case both store week 53 of 2026 for the same room and club, and
        // both succeed: Save does not refuse a week that has a timetable already, whereas Copy
        // does.
        const TimetableResult r = timetables.Save(f, 1);
        EXPECT_EQ(r.messageKey, QString::fromLatin1(c.key));
        if (r.ok) {
            EXPECT_EQ(value(QStringLiteral(
                                "SELECT CONCAT(or_year, '|', or_week) FROM kv_orarendek WHERE or_id = ?"),
                            {r.id}),
                      QString::fromLatin1(c.stored));
        }
    }
    // Week 1 of 2026, saved and saved again from its Monday, 29 December 2025: still 2026/1.
    TimetableForm f;
    f.date = QDate(2025, 12, 29);
    f.week = QStringLiteral("1");
    f.room = QString::number(room);
    f.header = QStringLiteral("Új év");
    const TimetableResult first = timetables.Save(f, 1);
    ASSERT_TRUE(first.ok);
    f.id = first.id;
    f.templateFlag = true;
    // The id makes this save an update. Club 4 is passed, yet the row keeps club 1 from its
    // insert.
    const TimetableResult again = timetables.Save(f, 4);
    EXPECT_EQ(again.messageKey, QStringLiteral("or_upd"));
    EXPECT_EQ(
        value(QStringLiteral(
                  "SELECT CONCAT_WS('|', or_year, or_week, or_header, or_sablon, kv_klubid) FROM kv_orarendek"
                  " WHERE or_id = ?"),
              {first.id}),
        QStringLiteral("2026|1|Új év|1|1"));
}

TEST_F(BookingsTest, AWeekIsCopiedWithItsClassesFreeIntoAnEmptyWeekOnly) {
    const int room = addRoom(QStringLiteral("Terem"));
    const int source = addTimetable(room, {2026, 52});
    exec(QStringLiteral(
             "UPDATE kv_orarendek SET or_header = 'Fej', or_footer = 'Láb', or_sablon = 1 WHERE or_id = ?"),
         {source});
    const int booked = addClass(source, room, {.weekday = 0, .free = 15});
    addClass(source, room, {.weekday = 3, .start = "1000", .end = "1100"});
    addTimetable(room, {2027, 1});    // the source's club
    addTimetable(room, {2027, 2}, 2); // another club's

    auto db = desk();
    TimetableService timetables(*db);
    // The week's mistakes are treated differently: 0 is refused, 60 is brought down to 52, the
    // last week of 2025, and text that is no number becomes week 1 of 1970. If the word were
    // simply read as 0 it would end in het_min instead.
    struct Case {
        const char* name;
        int source;
        const char* year;
        const char* week;
        const char* key;
        const char* copied; // year|week of the copy
    } const cases[] = {
        {"no timetable", 0, "2027", "5", "or_choose", ""},
        {"onto its own week", source, "2026", "52", "oraiddel", ""},
        {"into a week of its room and club", source, "2027", "1", "oraiddel", ""},
        {"a week below 1", source, "2027", "0", "het_min", ""},
        {"into week 53 of 2026", source, "2026", "53", "or_copy", "2026|53"},
        {"a week above the year's last", source, "2025", "60", "or_copy", "2025|52"},
        {"beside another club's timetable", source, "2027", "2", "or_copy", "2027|2"},
        {"numbers that are none", source, "év", "hét", "or_copy", "1970|1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = count(QStringLiteral("kv_orarendek"));
        const TimetableResult r =
            timetables.Copy(c.source, QString::fromUtf8(c.year), QString::fromUtf8(c.week), 3);
        EXPECT_EQ(r.messageKey, QString::fromLatin1(c.key)) << r.error.toStdString();
        EXPECT_EQ(count(QStringLiteral("kv_orarendek")), before + (r.ok ? 1 : 0));
        if (!r.ok)
            continue;
        // Header and footer come along but the template flag does not: or_sablon is 1 in the
        // source and 0 in the copy. The copy belongs to club 3, the one passed to Copy.
        EXPECT_EQ(
            value(QStringLiteral("SELECT CONCAT_WS('|', or_year, or_week, or_terem, or_header, or_footer,"
                                 " or_sablon, kv_klubid) FROM kv_orarendek WHERE or_id = ?"),
                  {r.id}),
            QStringLiteral("%1|%2|Fej|Láb|0|3").arg(QString::fromLatin1(c.copied)).arg(room));
        // The Monday class has 15 of 20 places free in the source and 20 of 20 in the copy,
        // because the bookings stay with the source's week.
        EXPECT_EQ(
            value(QStringLiteral(
                      "SELECT GROUP_CONCAT(CONCAT_WS('|', ho_nap, ho_idopont_tol, ho_ferohely, ho_szabad,"
                      " ho_terem, kv_klubid) ORDER BY ho_nap) FROM kv_hetiorarend WHERE ho_orarendid = ?"),
                  {r.id}),
            QStringLiteral("0|0800|20|20|%1|3,3|1000|20|20|%1|3").arg(room));
    }
    // The source keeps its bookings' places.
    EXPECT_EQ(value(QStringLiteral("SELECT ho_szabad FROM kv_hetiorarend WHERE ho_id = ?"), {booked}), "15");
}

// The delete goes by the places of the entries: 19 free of 20 holds the week back, and setting
// ho_szabad equal to ho_ferohely is enough to let it go.
TEST_F(BookingsTest, AWeekIsDeletedOnlyWhileNoClassHasBookings) {
    const int room = addRoom(QStringLiteral("Terem"));
    const int week = addTimetable(room, {2026, 10});
    const int booked = addClass(week, room, {.weekday = 0, .free = 19});
    addClass(week, room, {.weekday = 1});
    auto db = desk();
    TimetableService timetables(*db);
    EXPECT_EQ(timetables.Delete(0).messageKey, QStringLiteral("or_choose"));
    const TimetableResult refused = timetables.Delete(week);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.messageKey, QStringLiteral("oradelt"));
    // One booked class holds back the whole week. The free Tuesday class must still be there too,
    // so a refusal may not leave a part of the week deleted.
    EXPECT_EQ(count(QStringLiteral("kv_hetiorarend")), 2);
    // The booking deleted, its place given back: the week goes with its classes.
    exec(QStringLiteral("UPDATE kv_hetiorarend SET ho_szabad = ho_ferohely WHERE ho_id = ?"), {booked});
    const TimetableResult deleted = timetables.Delete(week);
    EXPECT_TRUE(deleted.ok) << deleted.error.toStdString();
    EXPECT_EQ(deleted.messageKey, QStringLiteral("or_deled"));
    EXPECT_EQ(count(QStringLiteral("kv_hetiorarend")), 0);
    EXPECT_EQ(count(QStringLiteral("kv_orarendek")), 0);
}

// The updates go straight to the table, past the services, so that the refusal is the database's
// own. From 1 free of 2 the first would leave -1 free, the second 3 free of 2, and the third 1
// free of 0.
TEST_F(BookingsTest, FreePlacesStayBetweenNoneAndTheCapacity) {
    const int room = addRoom(QStringLiteral("Terem"));
    const int cls = addClass(addTimetable(room, {2026, 10}), room, {.capacity = 2, .free = 1});
    auto db = kvtest::OpenRoot();
    for (const char* change : {"ho_szabad = ho_szabad - 2", "ho_szabad = 3", "ho_ferohely = 0"}) {
        QString err;
        EXPECT_FALSE(db->run(
            Sql(QStringLiteral("UPDATE kv_hetiorarend SET %1 WHERE ho_id = ?").arg(QLatin1String(change)),
                {cls}),
            nullptr, &err))
            << change;
    }
    EXPECT_EQ(value(QStringLiteral("SELECT CONCAT(ho_ferohely, '|', ho_szabad) FROM kv_hetiorarend")), "2|1");
}

} // namespace
