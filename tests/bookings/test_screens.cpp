// The rooms, class types, timetables and weekly grid screens driven by keys and clicks, reached as an
// operator reaches them: the timetables by the module key, the rooms and class types by its F11 and F12,
// the week's grid by its F3, the timetable weighting by the settings' F11.

#include "screenfixture.h"

#include "orasuly.h"
#include "wincolorbox.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QColorDialog>
#include <QPlainTextEdit>
#include <QTimeEdit>

namespace {

// The colour of a point of a widget as it paints itself.
QColor pixelOf(QWidget* w, const QPoint& at) {
    // The point is in the widget's own coordinates, so for a list or grid the caller passes the
    // viewport, which is what visualRect() measures in.
    return w->grab().toImage().pixelColor(at);
}

// The share of a rectangle of a widget, as it paints itself, that is of the colour.
double shareOf(QWidget* w, const QRect& r, const QColor& c) {
    // Grabbed once before the loops, since each grab repaints the whole widget.
    const QImage image = w->grab().toImage();
    int n = 0;
    // QRect's right() and bottom() are inclusive, so <= visits exactly width times height pixels,
    // the number divided by below. The rectangle must not be empty and must lie inside the widget.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixelColor(x, y) == c;
    return double(n) / (r.width() * r.height());
}

// One continuous session: each step works on the record the step before it left on the form, so
// the order of the blocks matters.
TEST_F(TimetableScreenTest, RoomsAreKeptWithTheirControllerClubAndCapacity) {
    const int controller = exec(
        QStringLiteral("INSERT INTO kv_vezerlo (vh_ip, vh_port, vh_channels) VALUES ('10.0.0.7', 5000, 4)"));
    // Club 7 may already be there, hence the upsert. Its name has to begin with B for the letter
    // typed into the club field further down.
    exec(QStringLiteral("INSERT INTO kv_klubid (ki_id, ki_name) VALUES (7, 'Buda') ON DUPLICATE KEY UPDATE "
                        "ki_name = 'Buda'"));
    showTimetables();
    key(Qt::Key_F11);
    TFR_Termek* s = FR_Termek;
    ASSERT_EQ(F_Main->ContentFrame, s);
    ASSERT_EQ(F_Main->ButtonFrame, FR_Termekbutt);

    // F4 starts a new room: id 0 marks it as unsaved, and the other fields take the defaults
    // checked here.
    key(Qt::Key_F4);
    EXPECT_EQ(s->e_terem_id->text(), QStringLiteral("0"));
    EXPECT_TRUE(s->cb_orarendben->isChecked());
    EXPECT_EQ(s->e_idoosztas->text(), QStringLiteral("15"));
    EXPECT_EQ(s->dt_terem_nyit->time(), QTime(6, 0));
    EXPECT_EQ(s->dt_terem_zar->time(), QTime(22, 0));
    EXPECT_EQ(s->e_terem_klubid->text(), QStringLiteral("3"));
    EXPECT_EQ(s->e_terem_klubname->text(), QStringLiteral("Belváros"));
    // A refused save leaves the form as typed, so the refusals come one at a time: first the empty
    // name, then the capacity that is a word and not a number. In the message pair 0 goes with a
    // refusal and 1 with a completed action.
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_ternam")));
    type(s->e_terem_name, QStringLiteral("Nagyterem"));
    type(s->e_terem_ferohely, QStringLiteral("húsz"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_fszam")));
    type(s->e_terem_ferohely, QStringLiteral("20"));
    s->dt_terem_nyit->setTime(QTime(6, 30));
    // The controller and the club through their pop-ups.
    s->e_vezerlo_name->setFocus();
    // The typed character opens the pop-up and choose() takes its row, which must fill both the id
    // field and the name field.
    keys(s->e_vezerlo_name, QStringLiteral("1"));
    choose();
    EXPECT_EQ(s->e_vezerlo_id->text(), QString::number(controller));
    EXPECT_EQ(s->e_vezerlo_name->text(), QStringLiteral("10.0.0.7"));
    s->e_terem_klubname->setFocus();
    keys(s->e_terem_klubname, QStringLiteral("B"));
    choose();
    EXPECT_EQ(s->e_terem_klubid->text(), QStringLiteral("7"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("tm_save")));
    // The new room is found by the highest id, which holds because no other room is inserted in
    // between.
    const int big = value(QStringLiteral("SELECT MAX(terem_id) FROM kv_termek")).toInt();
    EXPECT_EQ(s->e_terem_id->text(), QString::number(big));
    EXPECT_EQ(s->termekQ->toInt(QStringLiteral("terem_id")), big);
    EXPECT_EQ(s->termekQ->str(QStringLiteral("nyit")), QStringLiteral("06:30"));
    // From 06:30 to 22:00 is fifteen and a half hours, and ido gives 16, not 15.
    EXPECT_EQ(s->termekQ->toInt(QStringLiteral("ido")), 16);
    // Times are stored as six digits without separators, so 06:30 becomes 063000. The closing 1 is
    // the box that F4 ticked by default.
    EXPECT_EQ(
        value(QStringLiteral(
                  "SELECT CONCAT_WS('|', terem_ferohely, terem_tol, terem_ig, terem_idohossz, terem_vezerlo,"
                  " kv_klubid, terem_orarendben) FROM kv_termek WHERE terem_id = ?"),
              {big}),
        QStringLiteral("20|063000|220000|15|%1|7|1").arg(controller));

    // F5 and F2: the shown room again as a new one; the first stays.
    key(Qt::Key_F5);
    // F5 only sets the id back to 0 and keeps the other fields, which makes the next F2 insert a
    // row instead of updating the shown one.
    EXPECT_EQ(s->e_terem_id->text(), QStringLiteral("0"));
    type(s->e_terem_name, QStringLiteral("Kisterem"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("tm_save")));
    const int small = value(QStringLiteral("SELECT MAX(terem_id) FROM kv_termek")).toInt();
    // Had F2 updated the first room, the highest id would still be the old one; the name check
    // below catches an overwrite.
    EXPECT_NE(small, big);
    EXPECT_EQ(value(QStringLiteral("SELECT terem_name FROM kv_termek WHERE terem_id = ?"), {big}),
              "Nagyterem");

    // A lower capacity goes into the next week's class, whose bookings stay.
    const IsoWeek next = NextIsoWeek(IsoWeekOf(QDate::currentDate()));
    // The week is counted from today's date, so the class lies ahead whenever the test runs, also
    // across the turn of a year.
    const int week = addTimetable(big, next, 7);
    const int cls = addClass(week, big, {.weekday = 2, .free = 15, .club = 7});
    // Picking the row loads that room into the form, so the F2 below updates it and answers
    // tm_upd, not tm_save.
    pick(s->dbg_termek, QStringLiteral("terem_id"), big);
    ASSERT_EQ(s->e_terem_name->text(), QStringLiteral("Nagyterem"));
    type(s->e_terem_ferohely, QStringLiteral("12"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("tm_upd")));
    // The places taken are kept and the free ones worked out again: 20 - 15 = 5 are taken, so a
    // capacity of 12 leaves 12 - 5 = 7 free.
    EXPECT_EQ(value(QStringLiteral(
                        "SELECT CONCAT(ho_ferohely, '|', ho_szabad) FROM kv_hetiorarend WHERE ho_id = ?"),
                    {cls}),
              "12|7");

    // F8: a room with a timetable stays; one without goes.
    Answers yes(true);
    key(Qt::Key_F8);
    EXPECT_EQ(yes.asked, QStringList{text("del_terem")});
    EXPECT_EQ(lastMessage(), std::make_pair(0, delref("kv_orarendek")));
    pick(s->dbg_termek, QStringLiteral("terem_id"), small);
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("tm_del")));
    // Only the room with the timetable is left, both in the table and in the list's own data set.
    EXPECT_EQ(count(QStringLiteral("kv_termek")), 1);
    EXPECT_EQ(s->termekQ->recordCount(), 1);
}

TEST_F(TimetableScreenTest, ClassTypesAreKeptWithTheirColoursAndGuard) {
    showTimetables();
    key(Qt::Key_F12);
    TFR_oratipusok* s = FR_oratipusok;
    ASSERT_EQ(F_Main->ContentFrame, s);
    ASSERT_EQ(F_Main->ButtonFrame, FR_oratipusokbutt);

    key(Qt::Key_F4);
    EXPECT_EQ(s->e_ora_id->text(), QStringLiteral("0"));
    EXPECT_EQ(s->e_perc->text(), QStringLiteral("30"));
    EXPECT_EQ(s->e_text_size->text(), QStringLiteral("10"));
    // The number holds blue in its high byte and red in its low one: 240 * 65536 + 202 * 256 + 166
    // = 15780518, the colour QColor(166, 202, 240) that class cells have in the week's grid.
    EXPECT_EQ(s->cb_ora_color->value(), 15780518u);
    EXPECT_EQ(s->cb_ora_textcolor->value(), 0x80000012u);
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_otnam")));
    type(s->e_ora_name, QStringLiteral("Spinning"));
    // Letters in the minutes field do not block the save as they do for a room's capacity: the row
    // read back below has the default 30.
    type(s->e_perc, QStringLiteral("másfél"));
    type(s->e_text_size, QStringLiteral("14"));
    // A custom background from the colour dialog; the next standard colour as the text's.
    {
        // The handler has to be in place before the key is pressed, because the colour dialog
        // comes up in answer to it. It acts on a QColorDialog only and lets other dialogs pass
        // untouched.
        Dialogs::ScopedHandler dialog([](const Dialogs::Request& r) {
            if (auto* d = qobject_cast<QColorDialog*>(r.dialog)) {
                d->setCurrentColor(QColor(10, 20, 30));
                d->accept();
            }
            return true;
        });
        s->cb_ora_color->setFocus();
        // Home goes to the first entry of the colour box, and choosing that one brings up the
        // dialog. The events are processed while the handler is still in scope.
        QTest::keyClick(s->cb_ora_color, Qt::Key_Home);
        kvtest::processEvents();
    }
    // Red is the low byte: 10, 20, 30 are 0A, 14, 1E in hex and read from blue down to red as
    // 1E140A.
    EXPECT_EQ(s->cb_ora_color->value(), 0x1E140Au);
    // Set to black first, so that one step down has a known starting point and a known result.
    s->cb_ora_textcolor->setValue(0);
    s->cb_ora_textcolor->setFocus();
    QTest::keyClick(s->cb_ora_textcolor, Qt::Key_Down);
    EXPECT_EQ(s->cb_ora_textcolor->value(), 0x000080u);
    // Clicked near the left edge, where the tick box is drawn; the middle of a wide check box can
    // lie beyond its label and miss.
    QTest::mouseClick(s->cb_bold, Qt::LeftButton, {}, QPoint(4, s->cb_bold->height() / 2));
    ASSERT_TRUE(s->cb_bold->isChecked());
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("orat_save")));
    const int spinning = value(QStringLiteral("SELECT MAX(ot_id) FROM kv_oratipus")).toInt();
    EXPECT_EQ(s->e_ora_id->text(), QString::number(spinning));
    // The colours are stored as decimal numbers: 0x1E140A is 1971210 and 0x80 is 128.
    EXPECT_EQ(
        value(QStringLiteral(
                  "SELECT CONCAT_WS('|', ot_color, ot_hossz, ot_text_color, ot_text_size, ot_text_isbold,"
                  " kv_klubid) FROM kv_oratipus WHERE ot_id = ?"),
              {spinning}),
        QStringLiteral("1971210|30|128|14|1|3"));
    // F5 then F2: a copy under a new id with the workstation's club.
    key(Qt::Key_F5);
    EXPECT_EQ(s->e_ora_id->text(), QStringLiteral("0"));
    // The club changes between F5 and F2, which shows that it is read at the save: the copy gets 4
    // although the copied type has 3.
    F_Main->ClubId = 4;
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("orat_save")));
    const int copy = value(QStringLiteral("SELECT MAX(ot_id) FROM kv_oratipus")).toInt();
    EXPECT_NE(copy, spinning);
    EXPECT_EQ(value(QStringLiteral("SELECT CONCAT(ot_name, '|', kv_klubid) FROM kv_oratipus WHERE ot_id = ?"),
                    {copy}),
              QStringLiteral("Spinning|4"));
    // The sample column draws the first one (not the current row) in its background.
    const DbGrid* g = s->dbg_oratipusok;
    // The row is looked up by id, and the current row is avoided because a selection is painted in
    // its own colours. Column 3 is the sample.
    const QRect sample =
        g->visualRect(g->model()->index(s->oratipQ->find(QStringLiteral("ot_id"), spinning), 3));
    // A share and not a single pixel is measured, since the sample's text covers part of the
    // background.
    EXPECT_GT(shareOf(s->dbg_oratipusok->viewport(), sample, QColor(10, 20, 30)), 0.5);

    // F8: used by a past week of another club, the type stays; with the id at 0 nothing happens.
    const int room = addRoom(QStringLiteral("Terem"));
    // The copy is still the type on the form, so it is the one that F8 tries to delete. Neither
    // the old year nor the foreign club may hide this class from the check.
    addClass(addTimetable(room, {2020, 1}, 9), room, {.type = copy, .club = 9});
    Answers yes(true);
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(0, delref("kv_hetiorarend")));
    key(Qt::Key_F4);
    const int before = count(QStringLiteral("kv_oratipus"));
    key(Qt::Key_F8);
    // Both presses of F8 have put their question by now, so the question comes before the id is
    // looked at; the unchanged row count proves that nothing was deleted.
    EXPECT_EQ(yes.asked.size(), 2);
    EXPECT_EQ(count(QStringLiteral("kv_oratipus")), before);
    pick(s->dbg_oratipusok, QStringLiteral("ot_id"), spinning);
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("orat_del")));
    EXPECT_EQ(count(QStringLiteral("kv_oratipus")), before - 1);
}

TEST_F(TimetableScreenTest, TimetablesGoByIsoWeeksOfTheirYear) {
    // Wednesday 4 June 2025 lies in week 23 of 2025, a year of 52 weeks.
    Clock::setFixed(QDateTime(QDate(2025, 6, 4), QTime(10, 0)));
    const int room = addRoom(QStringLiteral("Nagyterem"));
    // The last argument, 0, is what keeps this room out of the picker checked below.
    addRoom(QStringLiteral("Squash"), 2, QStringLiteral("060000"), QStringLiteral("220000"), 60, 1, 0);
    showTimetables();
    TFR_orarendmuv* s = FR_orarendmuv;
    ASSERT_EQ(F_Main->ContentFrame, s);
    ASSERT_EQ(F_Main->ButtonFrame, FR_orarendmuv_butt);
    EXPECT_EQ(s->CurrentId, 0);
    EXPECT_EQ(s->e_week->text(), QStringLiteral("23"));
    EXPECT_EQ(s->mc_orarend->selectedDate(), QDate(2025, 6, 2));
    EXPECT_EQ(s->e_destyear->text() + "/" + s->e_dest_week->text(), QStringLiteral("2025/24"));

    // The room picker lists the rooms of group classes only.
    s->e_terem->setFocus();
    keys(s->e_terem, QStringLiteral("N"));
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    EXPECT_EQ(FR_QuickLocate->QuickDataSet()->recordCount(), 1);
    choose();
    EXPECT_EQ(s->e_teremid->text(), QString::number(room));

    // Weeks run to the year's last; below 1 is refused and changes nothing.
    struct Typed {
        const char* typed;
        const char* shown;
        QDate monday;
        const char* destination;
    } const typed[] = {
        {"53", "52", {2025, 12, 22}, "2026/1"},
        {"0", "0", {2025, 12, 22}, "2026/1"},
        {"10", "10", {2025, 3, 3}, "2025/11"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.typed);
        // Cleared for each row, so the refusal looked for below can only come from the 0 just
        // typed.
        env->resetMessageLine();
        // Typed over the selected week, as an operator types a new one.
        s->e_week->setFocus();
        s->e_week->selectAll();
        keys(s->e_week, QString::fromLatin1(t.typed));
        EXPECT_EQ(s->e_week->text(), QString::fromLatin1(t.shown));
        EXPECT_EQ(s->mc_orarend->selectedDate(), t.monday);
        EXPECT_EQ(s->e_destyear->text() + "/" + s->e_dest_week->text(), QString::fromLatin1(t.destination));
        if (QLatin1String(t.typed) == QLatin1String("0")) {
            EXPECT_EQ(lastMessage(), std::make_pair(0, text("het_min")));
        }
    }
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("or_sav")));
    const int week10 = s->CurrentId;
    EXPECT_EQ(
        value(QStringLiteral(
                  "SELECT CONCAT(or_year, '/', or_week, '/', kv_klubid) FROM kv_orarendek WHERE or_id = ?"),
              {week10}),
        QStringLiteral("2025/10/3"));

    // A day picked in the week of the turn of the year: its ISO week-year is in force, week 53 is kept.
    key(Qt::Key_F4);
    // 1 January 2027 is a Friday and belongs to the ISO week that began on Monday 28 December
    // 2026, so the year saved must be 2026, not the calendar year of the day picked.
    s->mc_orarend->setSelectedDate(QDate(2027, 1, 1));
    kvtest::processEvents();
    EXPECT_EQ(s->e_week->text(), QStringLiteral("53"));
    EXPECT_EQ(s->mc_orarend->selectedDate(), QDate(2026, 12, 28));
    EXPECT_EQ(s->e_destyear->text() + "/" + s->e_dest_week->text(), QStringLiteral("2027/1"));
    s->e_terem->setFocus();
    keys(s->e_terem, QStringLiteral("N"));
    choose();
    s->m_header->setPlainText(QStringLiteral("Szilveszter"));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("or_sav")));
    const int week53 = s->CurrentId;
    EXPECT_EQ(value(QStringLiteral("SELECT CONCAT(or_year, '/', or_week) FROM kv_orarendek WHERE or_id = ?"),
                    {week53}),
              QStringLiteral("2026/53"));
    // Gives the week a class of its own; F8 at the end is refused on account of it.
    addClass(week53, room, {.weekday = 3});

    // F5 copies it into week 1 of 2027; a second time is refused.
    key(Qt::Key_F5);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("or_copy")));
    EXPECT_EQ(count(QStringLiteral("kv_orarendek"), QStringLiteral("or_year = 2027 AND or_week = 1")), 1);
    key(Qt::Key_F5);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("oraiddel")));

    // A template is drawn lime in the list.
    pick(s->dbg_orarendek, QStringLiteral("or_id"), week10);
    ASSERT_EQ(s->CurrentId, week10);
    QTest::mouseClick(s->cb_sablon, Qt::LeftButton, {}, QPoint(4, s->cb_sablon->height() / 2));
    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("or_upd")));
    // Another row is made current first, as the selection would paint over the lime.
    pick(s->dbg_orarendek, QStringLiteral("or_id"), week53);
    const int row10 = s->orQ->find(QStringLiteral("or_id"), week10);
    const QRect cell = s->dbg_orarendek->visualRect(s->dbg_orarendek->model()->index(row10, 0));
    // Two pixels in from the corner keeps clear of the grid line and of the cell's text.
    EXPECT_EQ(pixelOf(s->dbg_orarendek->viewport(), cell.bottomRight() - QPoint(2, 2)), QColor(0, 255, 0));

    // F8: a week with a booked class stays; a free one goes.
    exec(QStringLiteral("UPDATE kv_hetiorarend SET ho_szabad = 19 WHERE ho_orarendid = ?"), {week53});
    Answers yes(true);
    key(Qt::Key_F8);
    EXPECT_EQ(yes.asked, QStringList{text("del_orar")});
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("oradelt")));
    pick(s->dbg_orarendek, QStringLiteral("or_id"), week10);
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("or_deled")));
    EXPECT_EQ(count(QStringLiteral("kv_orarendek"), QStringLiteral("or_id = ?"), {week10}), 0);
    // The form must not go on holding the id of the deleted timetable, or a later save would aim
    // at a row that is gone.
    EXPECT_NE(s->CurrentId, week10);
}

TEST_F(TimetableScreenTest, TheWeeksGridIsBuiltFilledAndSavedByKeys) {
    // A room open 06:00-09:00 in rows of 30 minutes: six rows, 12 places.
    const int room =
        addRoom(QStringLiteral("Jógaterem"), 12, QStringLiteral("060000"), QStringLiteral("090000"), 30);
    // In rows of 30 minutes this type takes two rows and the next one, of 90 minutes, three. The
    // block checks further down rest on these lengths.
    const int yoga = addClassType(QStringLiteral("Jóga"), 60);
    addClassType(QStringLiteral("Spinning"), 90);
    // Category 5 puts this user on the staff list; the one inserted next, with category 1, must
    // not appear there.
    const int staff =
        exec(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_kategoria) VALUES "
                            "('Lendület', 'Zoltán', 5)"));
    exec(QStringLiteral(
        "INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_kategoria) VALUES ('Kiss', 'Lili', 1)"));
    const int week = addTimetable(room, {2026, 10}, 3);
    const int booked = addClass(week, room,
                                {.weekday = 2,
                                 .start = "0700",
                                 .end = "0800",
                                 .type = yoga,
                                 .instructor = staff,
                                 .capacity = 12,
                                 .free = 11});
    const int booking = book(booked, room);
    // 06:15 falls between the rows of 06:00 and 06:30, so this class cannot be placed in the grid.
    // It is reported on loading and has to survive the save.
    const int offGrid = addClass(week, room,
                                 {.weekday = 1,
                                  .start = "0615",
                                  .end = "0715",
                                  .type = yoga,
                                  .instructor = staff,
                                  .capacity = 12,
                                  .free = 12});
    showTimetables();
    pick(FR_orarendmuv->dbg_orarendek, QStringLiteral("or_id"), week);
    key(Qt::Key_F3);
    TFR_orarend* s = FR_orarend;
    ASSERT_EQ(F_Main->ContentFrame, s);
    ASSERT_EQ(F_Main->ButtonFrame, FR_orarendbutt);
    TimetableGrid& g = s->Grid();
    EXPECT_EQ(g.rowCount(), 6);
    EXPECT_EQ(s->e_terem->text(), QStringLiteral("Jógaterem"));
    EXPECT_EQ(s->e_idooszt->text(), QStringLiteral("30"));
    // Grid coordinates count the headings: row 0 holds the days and column 0 the times. Weekday 2
    // is therefore column 3, and 07:00, two rows after 06:00, is row 3. A class shows its
    // instructor in its first row and its type in the second.
    EXPECT_EQ(g.CellText(0, 1), text("or_hetfo"));
    EXPECT_EQ(g.CellText(6, 0), QStringLiteral("08:30"));
    EXPECT_EQ(g.CellText(3, 3), QStringLiteral("Lendület Zoltán"));
    EXPECT_EQ(g.CellText(4, 3), QStringLiteral("Jóga"));
    // Searched among all messages, since the loading message comes after it and is the last one.
    EXPECT_TRUE(
        messageTexts().contains(QStringLiteral("%1 %2 06:15 Jóga").arg(text("ora_offg"), text("or_kedd"))));
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("ora_lod")));
    // The model leaves out the heading row and column, so its index is one less each way: slot (3,
    // 3) is index (2, 2).
    TimetableGridModel* model = s->SG_orarend->gridModel();
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), text("or_szerda"));
    EXPECT_EQ(model->data(model->index(2, 2), Qt::BackgroundRole).value<QColor>(), QColor(166, 202, 240));
    EXPECT_EQ(model->data(model->index(1, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    // A class type by a key on Monday 06:00, then its instructor from the staff list.
    click(s->SG_orarend, 1, 1);
    // ChoiceMode turns to 1 with the first letter typed, stays there while the instructor is still
    // to be chosen, and returns to 0 after that choice or a refusal.
    EXPECT_EQ(s->ChoiceMode, 0);
    keys(s->SG_orarend, QStringLiteral("J"));
    EXPECT_EQ(s->ChoiceMode, 1);
    choose();
    EXPECT_TRUE(g.Slot(1, 1).startsClass());
    EXPECT_EQ(g.CellText(2, 1), QStringLiteral("Jóga"));
    EXPECT_EQ(g.Slot(1, 1).capacity, 12);
    keys(s->SG_orarend, QStringLiteral("L"));
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    EXPECT_EQ(FR_QuickLocate->QuickDataSet()->recordCount(), 1); // the staff only
    choose();
    EXPECT_EQ(s->ChoiceMode, 0);
    EXPECT_EQ(g.CellText(1, 1), QStringLiteral("Lendület Zoltán"));
    EXPECT_EQ(model->data(model->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(166, 202, 240));
    // Drawn as the model says: a class cell in its background, a free one white.
    const QRect cell = s->SG_orarend->visualRect(model->index(1, 0));
    EXPECT_EQ(pixelOf(s->SG_orarend->viewport(), cell.center() + QPoint(0, 10)), QColor(166, 202, 240));
    const QRect free = s->SG_orarend->visualRect(model->index(4, 0));
    EXPECT_EQ(pixelOf(s->SG_orarend->viewport(), free.center() + QPoint(0, 10)), QColor(Qt::white));

    // Refused: inside the block, and past the last row.
    for (auto [row, column] : {std::pair{2, 1}, std::pair{5, 2}}) {
        env->resetMessageLine();
        click(s->SG_orarend, row, column);
        keys(s->SG_orarend, QStringLiteral("S"));
        choose();
        EXPECT_EQ(lastMessage(), std::make_pair(0, text("ora_nes"))) << row << "," << column;
        EXPECT_EQ(s->ChoiceMode, 0);
        EXPECT_TRUE(s->e_oraid->text().isEmpty());
    }
    // Delete: a booked class stays; an unsaved one goes.
    click(s->SG_orarend, 3, 3);
    QTest::keyClick(s->SG_orarend, Qt::Key_Delete);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("oradel")));
    EXPECT_TRUE(g.Slot(3, 3).startsClass());

    key(Qt::Key_F2);
    ASSERT_EQ(lastMessage(), std::make_pair(1, text("ora_sav")));
    // Three classes on three days make the order by day unambiguous: the new one with all 12
    // places free, the one outside the grid unchanged, and the booked one still with 11 free.
    EXPECT_EQ(
        value(QStringLiteral(
                  "SELECT GROUP_CONCAT(CONCAT_WS('|', ho_nap, ho_idopont_tol, ho_idopont_ig, ho_tanar,"
                  " ho_sorok, ho_ferohely, ho_szabad) ORDER BY ho_nap) FROM kv_hetiorarend"
                  " WHERE ho_orarendid = ?"),
              {week}),
        QStringLiteral("0|0600|0700|%1|2|12|12,1|0615|0715|%1|2|12|12,2|0700|0800|%1|2|12|11").arg(staff));
    // Compared with the id the slot holds after the save, not with the one inserted above, so the
    // booking must follow its class even if saving gives it a new id.
    EXPECT_EQ(value(QStringLiteral("SELECT f_orarendid FROM kv_foglalas WHERE f_id = ?"), {booking}),
              QString::number(g.Slot(3, 3).entryId));
    EXPECT_EQ(count(QStringLiteral("kv_hetiorarend"), QStringLiteral("ho_id = ?"), {offGrid}), 1);

    // Delete changes the grid in memory only. F3 leaves without F2, so the saved class is
    // untouched in the database.
    click(s->SG_orarend, 1, 1);
    QTest::keyClick(s->SG_orarend, Qt::Key_Delete);
    EXPECT_FALSE(g.Slot(1, 1).startsClass());
    EXPECT_EQ(g.CellText(2, 1), QString());
    key(Qt::Key_F3);
    EXPECT_EQ(F_Main->ContentFrame, FR_orarendmuv);
    // Leaving dropped the removal: shown again, the class is there.
    key(Qt::Key_F3);
    // Asked through FR_orarend again, so the check does not depend on references taken before the
    // screen was left.
    EXPECT_TRUE(FR_orarend->Grid().Slot(1, 1).startsClass());
}

TEST_F(TimetableScreenTest, ARoomWithoutRowsGivesAnEmptyGridThatSavesNothing) {
    // The last argument is the length of a row in minutes; with 0 the opening hours cannot be
    // divided into rows.
    const int room =
        addRoom(QStringLiteral("Új terem"), 10, QStringLiteral("080000"), QStringLiteral("200000"), 0);
    const int week = addTimetable(room, {2026, 10}, 3);
    showTimetables();
    pick(FR_orarendmuv->dbg_orarendek, QStringLiteral("or_id"), week);
    key(Qt::Key_F3);
    ASSERT_EQ(F_Main->ContentFrame, FR_orarend);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("fg_ned")));
    EXPECT_TRUE(FR_orarend->Grid().isEmpty());
    EXPECT_EQ(FR_orarend->SG_orarend->model()->rowCount(), 0);
    // The same message is expected again after F2, so without clearing it the second check would
    // pass on the old text.
    env->resetMessageLine();
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("fg_ned")));
    // The revision still at 0 shows that F2 stopped before it touched the timetable's row.
    EXPECT_EQ(value(QStringLiteral("SELECT or_rev FROM kv_orarendek WHERE or_id = ?"), {week}), "0");
}

TEST_F(TimetableScreenTest, TheSettingsShowTheTimetableWeightingWithNoKeys) {
    loadLists();
    // Sent as a key release with Ctrl, directly to the main window. The events are processed
    // before F11 so that F11 reaches the settings and not the screen before them.
    QTest::keyRelease(F_Main, Qt::Key_F3, Qt::ControlModifier);
    kvtest::processEvents();
    key(Qt::Key_F11);
    ASSERT_EQ(F_Main->ContentFrame, FR_orasuly);
    ASSERT_EQ(F_Main->ButtonFrame, FR_orasuly_butt);
    // Each slot is checked, so a key left active by the settings screen would show up here.
    for (const FKeySlot& slot : F_Main->FKeySlots)
        EXPECT_FALSE(slot.active);
}

} // namespace
