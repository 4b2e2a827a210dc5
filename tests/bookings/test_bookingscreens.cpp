// The booking list, the group booking and the booking slip driven by keys and clicks: the list reached by
// the group booking's F1, filtered, coloured by state and changing states by F2, F3 and F8; the group
// booking picking its room and a client who may book, booking the class of a cell, listing and printing
// its bookers, and its weeks by the ISO week-year; the slip laid out, written to PDF and sent to a
// printer of the print system.

#include "screenfixture.h"

#include "bookingservice.h"
#include "csopfoglal.h"
#include "foglalaslista.h"
#include "preview.h"
#include "printblokk.h"
#include "privatecups.h"
#include "report.h"
#include "reporttesting.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTemporaryDir>

namespace {

// Each test starts on a fixed Monday with one timetable, for week 10 of 2026, holding one Monday
// class in a group room. There is also a court, which is not a group room, one client who may book
// and one who may not. The tests press keys on the global frames and then compare the message
// line, the grids and the database rows.
class BookingScreenTest : public TimetableScreenTest {
protected:
    // The base set-up comes first because the rows are written and the settings read through what
    // it prepares. The printer setting is read before a test can change it, so that TearDown can
    // write it back.
    void SetUp() override {
        TimetableScreenTest::SetUp();
        savedPrinter = F_Main->SettingText(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK"));
        // Monday 2 March 2026, 09:00: week 10 of 2026.
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        // Open from 08:00 to 12:00 in steps of 30 minutes, with 20 places. A class of 60 minutes
        // therefore covers two rows of the grid: 08:00 to 09:00 stands in rows 1 and 2.
        room =
            addRoom(QStringLiteral("Nagyterem"), 20, QStringLiteral("080000"), QStringLiteral("120000"), 30);
        // The room of the other kind: the list's group box does not cover its bookings, and the
        // room picker of the group booking must leave it out.
        court = addRoom(QStringLiteral("Squash"), 3, QStringLiteral("070000"), QStringLiteral("220000"), 60,
                        3, 0);
        yoga = addClassType(QStringLiteral("Jóga"), 60);
        instructor =
            exec(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_kategoria) VALUES"
                                " ('Lendület', 'Zoltán', 5)"));
        anna = exec(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_foglalhat) VALUES"
                                   " ('Kiss', 'Anna', 1)"));
        // Kata differs from Anna in u_foglalhat, so she must be missing from the picker of the
        // group booking, though bookings may still be inserted for her directly.
        kata = exec(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_foglalhat) VALUES"
                                   " ('Kovács', 'Kata', 0)"));
        timetable = addTimetable(room, {2026, 10});
        // No start or end is given, so the helper's defaults apply. The tests rely on them being
        // 08:00 and 09:00.
        monday = addClass(timetable, room, {.weekday = 0, .type = yoga, .instructor = instructor});
        // The lists are read after the inserts above, so that the pickers find the new rooms,
        // types and users.
        FR_users->OpenLists();
        loadLists();
        // Clears what the set-up may have reported, so that a test sees messages of its own steps.
        env->resetMessageLine();
    }
    // Runs after a failed assertion or a skip as well, so the printer setting does not leak into
    // the next test. The list's query is closed because its frame is global and not owned by the
    // fixture.
    void TearDown() override {
        F_Main->WriteSetting(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK"), savedPrinter);
        FR_foglalaslista->foglistQ->close();
        TimetableScreenTest::TearDown();
    }

    // Writes the row directly, without the booking service: ho_szabad is not lowered, so a test
    // that compares places must set it itself. The states are 0 pending, 1 valid, 2 temporary and
    // 3 not attended. Times are given as HHMM, days as YYYYMMDD, and class 0 stands for a booking
    // without a class.
    int booking(int roomId, int classId, const char* day, const char* from, const char* to, int weekday,
                int state, int client, int subRoom = 0) {
        return exec(
            QStringLiteral("INSERT INTO kv_foglalas (f_user, f_date, f_terem, f_szoba, f_nap, f_tol, f_ig,"
                           " f_ok, f_orarendid, f_sorszam) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
            {client, QString::fromLatin1(day), roomId, subRoom, weekday, QString::fromLatin1(from),
             QString::fromLatin1(to), state, classId});
    }
    // Gives an empty string once the booking is deleted, which is how the tests tell a removed row
    // from a changed one.
    static QString stateOf(int id) {
        return value(QStringLiteral("SELECT f_ok FROM kv_foglalas WHERE f_id = ?"), {id});
    }
    // Reads the counter stored with the class, not a count of its bookings, so it shows whether a
    // state change kept the counter up to date.
    static QString freeOf(int classId) {
        return value(QStringLiteral("SELECT ho_szabad FROM kv_hetiorarend WHERE ho_id = ?"), {classId});
    }
    static void showGroupBooking() {
        F_Main->ShowFrames(FR_csopfoglal, FR_csopfoglal_butt);
        kvtest::processEvents();
    }
    // The room through the group booking's room picker.
    void pickRoom() {
        // The typed letter opens the picker, and choose() takes the row it stands on. The field
        // needs the focus first.
        FR_csopfoglal->e_csf_terem->setFocus();
        keys(FR_csopfoglal->e_csf_terem, QStringLiteral("N"));
        choose();
    }
    // The colour of the list's cell of the booking's row and the field, as the grid paints it.
    static QImage cellOf(int bookingId, const char* field) {
        // The booking must be in the list as filtered now, and the field must be a column of the
        // grid, since the search for the column ends only when it is found. One pixel is cut from
        // each side to keep the grid lines out of the picture.
        DbGrid* g = FR_foglalaslista->dbg_foglist;
        const int row = g->dataSet()->find(QStringLiteral("f_id"), bookingId);
        int column = 0;
        while (g->fieldOf(column) != QLatin1String(field))
            ++column;
        const QRect r = g->visualRect(g->model()->index(row, column));
        return g->viewport()->grab(r.adjusted(1, 1, -1, -1)).toImage();
    }
    // Compares exactly, pixel by pixel, so a single pixel of text or picture makes it false. An
    // image without pixels counts as uniform.
    static bool uniform(const QImage& image, const QColor& color) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != color)
                    return false;
        return true;
    }

    QString savedPrinter;
    int room = 0, court = 0, yoga = 0, instructor = 0, anna = 0, kata = 0, timetable = 0, monday = 0;
};

// Works through one set of five bookings in order: each block leaves the filter, the current row
// and the states as the next one needs them.
TEST_F(BookingScreenTest, TheBookingListFiltersColoursAndChangesStatesByItsKeys) {
    // Two places and none free: the pending and the valid booking below hold them, while the one
    // not attended holds none. The counter is set by hand because booking() does not touch it.
    exec(QStringLiteral("UPDATE kv_hetiorarend SET ho_ferohely = 2, ho_szabad = 0 WHERE ho_id = ?"),
         {monday});
    const int pending = booking(room, monday, "20260302", "0800", "0900", 0, 0, anna);
    const int valid = booking(room, monday, "20260302", "0800", "0900", 0, 1, kata);
    const int absent = booking(room, monday, "20260302", "0800", "0900", 0, 3, kata);
    // Both kinds of room store the weekday differently. This Monday is 1 for the court, and Sunday
    // 1 March below is 0, while a Monday in the group room is 0.
    const int temporary = booking(court, 0, "20260302", "1000", "1100", 1, 2, kata, 2);
    const int yesterday = booking(court, 0, "20260301", "1000", "1100", 0, 0, anna, 1);
    showGroupBooking();
    key(Qt::Key_F1);
    TFR_foglalaslista* s = FR_foglalaslista;
    ASSERT_EQ(F_Main->ContentFrame, s);
    ASSERT_EQ(F_Main->ButtonFrame, FR_foglist_butt);
    EXPECT_EQ(s->dt_fog_tol->date(), QDate(2026, 3, 2));
    EXPECT_TRUE(s->cb_fog_dtszur->isChecked() && s->cb_csopterem->isChecked() && s->cb_egyeni->isChecked());
    EXPECT_FALSE(s->cb_fuggo->isChecked());
    DataSet* q = s->foglistQ;
    // Five bookings less yesterday's, because the list opens with today as its first day.
    ASSERT_EQ(q->recordCount(), 4);
    // Newest first; the weekday named by the kind of the room: both are Mondays.
    EXPECT_EQ(q->valueAt(0, QStringLiteral("f_id")).toInt(), temporary);
    EXPECT_EQ(q->valueAt(3, QStringLiteral("tol")).toString(), QStringLiteral("08:00"));
    for (int id : {pending, temporary}) {
        const int r = q->find(QStringLiteral("f_id"), id);
        EXPECT_EQ(q->valueAt(r, QStringLiteral("nap")).toString(), text("or_hetfo"));
        EXPECT_EQ(q->valueAt(r, QStringLiteral("datum")).toString(), QStringLiteral("2026.03.02"));
    }
    EXPECT_EQ(q->valueAt(q->find(QStringLiteral("f_id"), pending), QStringLiteral("name")).toString(),
              QStringLiteral("Kiss Anna"));

    // The kinds of room, the pending only box, the client and the days.
    struct Filter {
        QCheckBox* box;
        int rows;
    } const clicks[] = {{s->cb_csopterem, 1}, {s->cb_egyeni, 4}, {s->cb_csopterem, 3},
                        {s->cb_egyeni, 4},    {s->cb_fuggo, 1},  {s->cb_fuggo, 4}};
    // The clicks build on each other, from both kinds ticked and 4 rows. Group off leaves the
    // court's 1; individual off as well leaves neither ticked, which filters nothing and gives 4;
    // group on gives 3, individual on 4. Pending only gives 1, since yesterday's pending booking
    // is out of the days, and unticking it gives 4 again.
    for (const Filter& f : clicks) {
        QTest::mouseClick(f.box, Qt::LeftButton);
        kvtest::processEvents();
        EXPECT_EQ(q->recordCount(), f.rows) << f.box->objectName().toStdString();
    }
    s->e_fogl_uname->setFocus();
    keys(s->e_fogl_uname, QStringLiteral("K"));
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    ASSERT_TRUE(FR_QuickLocate->QuickDataSet()->locate(QStringLiteral("u_id"), anna));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    kvtest::processEvents();
    EXPECT_EQ(s->e_fogl_uid->text(), QString::number(anna));
    EXPECT_EQ(q->recordCount(), 1);
    // The first day moves back by one, so Anna's court booking of 1 March joins her pending one: 1
    // row becomes 2. The list must follow the date at once, as no events are processed in between.
    s->dt_fog_tol->setDate(QDate(2026, 3, 1));
    EXPECT_EQ(q->recordCount(), 2);
    EXPECT_NE(q->find(QStringLiteral("f_id"), yesterday), -1);
    // Delete in the name field drops the chosen client. With the first day set back too, the full
    // 4 rows return for the colour checks.
    QTest::keyClick(s->e_fogl_uname, Qt::Key_Delete);
    kvtest::processEvents();
    s->dt_fog_tol->setDate(QDate(2026, 3, 2));
    ASSERT_EQ(q->recordCount(), 4);

    // Each row on the colour of its state; the state's cell shows the yes picture of a valid one.
    pick(s->dbg_foglist, QStringLiteral("f_id"), temporary);
    EXPECT_TRUE(uniform(cellOf(pending, "f_ok"), QColor(255, 255, 0)));
    EXPECT_TRUE(uniform(cellOf(absent, "f_ok"), QColor(192, 192, 192)));
    EXPECT_TRUE(uniform(cellOf(temporary, "f_ok"), QColor(0, 128, 0)));
    const QImage tick = cellOf(valid, "f_ok");
    // The corner lies outside the picture and shows the plain background, so a valid booking has
    // no colour of its own. The cell as a whole must not be uniform, which proves that something
    // is drawn in it.
    EXPECT_EQ(tick.pixelColor(0, 0), s->dbg_foglist->palette().color(QPalette::Base));
    EXPECT_FALSE(uniform(tick, tick.pixelColor(0, 0)));
    pick(s->dbg_foglist, QStringLiteral("f_id"), pending);
    EXPECT_TRUE(uniform(cellOf(pending, "f_ok"), QColor(0xA0, 0x78, 0x00)));
    EXPECT_TRUE(uniform(cellOf(temporary, "f_ok"), QColor(0, 255, 0)));

    // F3 on the pending one; F2 on the absent one while its class is full; F8 frees a place for it.
    key(Qt::Key_F3);
    // The first part of a message is 1 for a step that succeeded and 0 for one that was refused.
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("erv_ide")));
    EXPECT_EQ(stateOf(pending), QStringLiteral("2"));
    // The list's current row must carry the new state as well, not just the database.
    EXPECT_EQ(q->toInt(QStringLiteral("f_ok")), 2);
    // A booking not attended holds no place, so making it valid needs a free one. With the counter
    // at 0 it is refused and its state stays 3.
    pick(s->dbg_foglist, QStringLiteral("f_id"), absent);
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("noszabad")));
    EXPECT_EQ(stateOf(absent), QStringLiteral("3"));
    pick(s->dbg_foglist, QStringLiteral("f_id"), valid);
    {
        // Answers the question with no for this block only and records its text. The deletion must
        // then leave the booking as it was.
        Answers no(false);
        key(Qt::Key_F8);
        EXPECT_EQ(no.asked, QStringList{text("del_foglal")});
    }
    EXPECT_EQ(stateOf(valid), QStringLiteral("1"));
    {
        Answers yes(true);
        key(Qt::Key_F8);
    }
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("fogl_del")));
    EXPECT_EQ(stateOf(valid), QString());
    EXPECT_EQ(q->recordCount(), 3);
    // Deleting the valid booking gives its place back, 0 to 1. Making the absent one valid below
    // takes it again, 1 to 0.
    EXPECT_EQ(freeOf(monday), QStringLiteral("1"));
    pick(s->dbg_foglist, QStringLiteral("f_id"), absent);
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("erv_ok")));
    EXPECT_EQ(stateOf(absent), QStringLiteral("1"));
    EXPECT_EQ(freeOf(monday), QStringLiteral("0"));
    EXPECT_EQ(placesAgree(), QString());
}

// The grid's row 1 is the opening time and its column 1 is Monday. With steps of 30 minutes, 09:00
// is row 3 and 10:00 is row 5; the column is the weekday plus one.
TEST_F(BookingScreenTest, TheGroupBookingBooksTheChosenClientIntoTheClassOfTheCell) {
    const int sunday =
        addClass(timetable, room,
                 {.weekday = 6, .start = "1000", .end = "1100", .type = yoga, .instructor = instructor});
    // A single place, so that one booking from another desk fills the class.
    const int wednesday = addClass(timetable, room,
                                   {.weekday = 2,
                                    .start = "0900",
                                    .end = "1000",
                                    .type = yoga,
                                    .instructor = instructor,
                                    .capacity = 1,
                                    .free = 1});
    showGroupBooking();
    TFR_csopfoglal* s = FR_csopfoglal;
    EXPECT_EQ(s->e_csf_week->text(), QStringLiteral("10"));
    EXPECT_EQ(s->dt_het->date(), QDate(2026, 3, 2));
    // The room picker offers the rooms of group classes only.
    s->e_csf_terem->setFocus();
    keys(s->e_csf_terem, QStringLiteral("S"));
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    EXPECT_EQ(FR_QuickLocate->QuickDataSet()->recordCount(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    kvtest::processEvents();
    pickRoom();
    EXPECT_EQ(s->e_csf_teremid->text(), QString::number(room));
    // Four fields joined into one string: opening 08:00, closing 12:00, step 30 and 20 places.
    EXPECT_EQ(s->e_csf_nyit->text() + s->e_csf_zar->text() + s->e_csf_idooszt->text() +
                  s->e_maxszabad->text(),
              QStringLiteral("08:0012:003020"));
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("ora_lod")));
    // The function behind the grid's notes, kept by reference and called again after each booking.
    // A note reads as the capacity in brackets, then the places still free.
    const TimetableGridView::CellNote& note = s->SG_csf_orarend->cellNote();
    EXPECT_EQ(s->Grid().CellText(1, 1), QStringLiteral("Lendület Zoltán"));
    EXPECT_EQ(note(1, 1), QStringLiteral("(20) 20"));
    EXPECT_EQ(note(2, 1), QStringLiteral("(20) 20"));

    // The cell holds a class but no client is chosen yet, so F2 must refuse.
    click(s->SG_csf_orarend, 1, 1);
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("csf_uerr")));
    // A key on the grid opens the clients who may book.
    QTest::sendKeyEvent(QTest::Click, s->SG_csf_orarend, Qt::Key_K, QStringLiteral("K"), Qt::NoModifier);
    kvtest::processEvents();
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    EXPECT_EQ(FR_QuickLocate->QuickDataSet()->recordCount(), 1);
    choose();
    EXPECT_EQ(s->e_csf_uid->text(), QString::number(anna));
    EXPECT_EQ(s->e_csf_uname->text(), QStringLiteral("Kiss Anna"));

    // A free cell, and a cell below the class's last row, hold no class.
    for (const auto& [row, column] : {std::pair{3, 1}, std::pair{1, 2}}) {
        click(s->SG_csf_orarend, row, column);
        key(Qt::Key_F2);
        EXPECT_EQ(lastMessage(), std::make_pair(0, text("csf_nnora"))) << row << "/" << column;
    }
    // Both rows of the class book it: serial numbers 1 and 2, (20) 20, 19, 18.
    for (const auto& [row, after] : {std::pair{1, "(20) 19"}, std::pair{2, "(20) 18"}}) {
        click(s->SG_csf_orarend, row, 1);
        key(Qt::Key_F2);
        EXPECT_EQ(lastMessage(), std::make_pair(1, text("csf_sav")));
        EXPECT_EQ(note(1, 1), QString::fromLatin1(after));
    }
    // One line for each booking: client, serial number, day and club. The same client may book the
    // class twice and gets the next number.
    EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', f_user, f_sorszam, f_date, kv_klubid)"
                                   " ORDER BY f_id) FROM kv_foglalas WHERE f_orarendid = ?"),
                    {monday}),
              QStringLiteral("%1|1|20260302|3,%1|2|20260302|3").arg(anna));
    // The Sunday column: weekday 6 and that Sunday, where the picker moves.
    click(s->SG_csf_orarend, 5, 7);
    key(Qt::Key_F2);
    EXPECT_EQ(
        value(QStringLiteral("SELECT CONCAT(f_nap, '|', f_date) FROM kv_foglalas WHERE f_orarendid = ?"),
              {sunday}),
        QStringLiteral("6|20260308"));
    EXPECT_EQ(s->dt_het->date(), QDate(2026, 3, 8));
    // Its last place taken at another desk since the grid was filled: refused, and the grid reads it again.
    ASSERT_TRUE(bookAsADesk(*desk(), wednesday, room));
    click(s->SG_csf_orarend, 3, 3);
    EXPECT_EQ(note(3, 3), QStringLiteral("(1) 1"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("ipover")));
    EXPECT_EQ(note(3, 3), QStringLiteral("(1) 0"));
    // The refused attempt must leave no row behind: the one booking is the other desk's.
    EXPECT_EQ(count(QStringLiteral("kv_foglalas"), QStringLiteral("f_orarendid = ?"), {wednesday}), 1);
    EXPECT_EQ(placesAgree(), QString());

    // The bookers of the class beside the cell, and on paper: a not attended one is left out.
    exec(QStringLiteral("INSERT INTO kv_foglalas (f_user, f_date, f_terem, f_tol, f_ig, f_ok, f_orarendid)"
                        " VALUES (?, '20260302', ?, '0800', '0900', 3, ?)"),
         {kata, room, monday});
    // The second row of the class must find the same bookers as its first.
    click(s->SG_csf_orarend, 2, 1);
    key(Qt::Key_F3);
    ASSERT_TRUE(FR_QuickList->isVisible());
    EXPECT_EQ(FR_QuickList->ListDataSet(), s->foglalokQ);
    EXPECT_EQ(s->foglalokQ->recordCount(), 2);
    EXPECT_EQ(s->foglalokQ->str(QStringLiteral("name")) + s->foglalokQ->str(QStringLiteral("tol")),
              QStringLiteral("Kiss Anna08:00"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    kvtest::processEvents();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bookers.pdf"));
    // Stays false if F7 opens no preview or the PDF cannot be written, so the assertion after the
    // block catches both.
    bool previewed = false;
    {
        // Stands in for the user while F7 runs: it writes the previewed document to a PDF and then
        // closes the preview by rejecting it.
        Dialogs::ScopedHandler handler([&](const Dialogs::Request& r) {
            if (auto* preview = qobject_cast<rpt::PreviewDialog*>(r.dialog)) {
                previewed = rpt::writePdf(preview->document(), pdf);
                preview->reject();
            }
            return true;
        });
        key(Qt::Key_F7);
    }
    ASSERT_TRUE(previewed);
    // Runs of blanks and line breaks become single blanks, so a text is found however the PDF
    // splits it.
    const QString printed = rpt::testing::pdfText(pdf).simplified();
    for (const char* t : {"Foglalás Lista", "Terem : Nagyterem", "Óra : Jóga", "08:00 - tól", "09:00 - ig",
                          "Foglalás azonosító", "Kiss Anna"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(t))) << t << ": " << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("Kovács Kata"))) << printed.toStdString();
}

// Weeks are those of the ISO week-year: 53 stands in 2026, which has 53 weeks, and becomes 52 in 2025;
// 29 December 2025 picked on the calendar is week 1 of 2026.
TEST_F(BookingScreenTest, TheGroupBookingsWeeksAreThoseOfTheIsoWeekYear) {
    // Gives the last step of the test a timetable to find. Weeks 52 and 53 have none.
    const int newYear = addTimetable(room, {2026, 1});
    addClass(newYear, room, {.weekday = 0, .type = yoga, .instructor = instructor});
    showGroupBooking();
    TFR_csopfoglal* s = FR_csopfoglal;
    pickRoom();
    EXPECT_EQ(s->ShownTimetable(), timetable);
    struct Case {
        QDate today;
        const char* typed;
        const char* shown;
        QDate monday;
    } const cases[] = {{QDate(2026, 3, 2), "53", "53", QDate(2026, 12, 28)},
                       {QDate(2025, 6, 2), "53", "52", QDate(2025, 12, 22)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The year of a typed week comes from the clock, not from the date shown. In the second
        // case the picker still stands in December 2026, yet the week must land in 2025.
        Clock::setFixed(QDateTime(c.today, QTime(9, 0)));
        s->e_csf_week->setFocus();
        type(s->e_csf_week, QString::fromLatin1(c.typed));
        EXPECT_EQ(s->e_csf_week->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(s->dt_het->date(), c.monday);
        // 0 means that the room has no timetable for the shown week.
        EXPECT_EQ(s->ShownTimetable(), 0);
    }
    // Week 0 is refused with a message instead of being moved to a valid week.
    type(s->e_csf_week, QStringLiteral("0"));
    EXPECT_EQ(lastMessage(), std::make_pair(0, text(WeekBelowOneKey)));
    // This Monday's week has its Thursday on 1 January 2026, so it belongs to 2026 although the
    // day itself is in 2025.
    s->dt_het->setDate(QDate(2025, 12, 29));
    kvtest::processEvents();
    EXPECT_EQ(s->e_csf_week->text(), QStringLiteral("1"));
    EXPECT_EQ(s->ShownWeek(), (IsoWeek{2026, 1}));
    EXPECT_EQ(s->ShownTimetable(), newYear);
    EXPECT_EQ(s->Grid().CellText(1, 1), QStringLiteral("Lendület Zoltán"));
}

// The slip of a booking: its fields at their places and in their fonts, the PDF of its one page, and
// the receipt printer of the setting, taken from the booking list's F7.
TEST_F(BookingScreenTest, TheSlipIsLaidOutPrintedOnTheReceiptPrinterOrSkipped) {
    // Two bookings come first so that Anna's gets serial number 3, the number expected on the
    // slip.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(bookAsADesk(*desk(), monday, room));
    auto db = desk();
    DeskInfo here;
    here.clubId = 3;
    const BookingResult r = BookingService(*db, here).BookClassFromEntry(monday, anna, 0, 0);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    BookingSlip slip;
    // The slip is read back by the booking's id, so its texts come from the stored booking and not
    // from the call that made it.
    ASSERT_TRUE(BookingService(*db, here).ReadSlip(r.bookingId, &slip));
    F_print_blokk->Prepare(slip);
    QString err;
    const rpt::Document doc = F_print_blokk->qr_blokk.layout(&err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    ASSERT_EQ(doc.pageCount(), 1);
    struct Field {
        const char* name;
        QString text;
        double top, points;
    } const fields[] = {{"qrl_oratipus", QStringLiteral("Jóga"), 0, 22},
                        {"qrl_tanar", QStringLiteral("Lendület Zoltán"), 10.1, 22},
                        {"qrl_datum", QStringLiteral("2026.03.02"), 23.3, 18},
                        {"qrl_orakezdes", QStringLiteral("08:00"), 32.8, 18},
                        {"qrl_terem", QStringLiteral("Nagyterem"), 42.3, 22},
                        {"qrl_sorszam", text("blokksr") + QStringLiteral("3"), 55.0, 12},
                        {"qrl_ugyf_id", QString::number(anna), 61.4, 10},
                        {"qrl_ugyfel", QStringLiteral("Kiss Anna"), 65.6, 12},
                        {"qrm_uzenet", text("blokkmsg") + QLatin1Char(' ') + text("blokkm2"), 72.0, 12}};
    // The tops in the table count from the upper margin of 8.0: qrl_tanar at 10.1 must stand at
    // 18.1. All fields share one left edge and width, and 4.2 + 70.6 + 4.2 makes the paper's 79.
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        const auto items = doc.items(QString::fromLatin1(f.name));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->text, f.text);
        EXPECT_NEAR(items[0]->rect.top(), 8.0 + f.top, 0.01);
        EXPECT_NEAR(items[0]->rect.left(), 4.2, 0.01);
        EXPECT_NEAR(items[0]->rect.width(), 70.6, 0.01);
        EXPECT_NEAR(items[0]->font.pointSizeF(), f.points, 0.01);
        EXPECT_EQ(items[0]->font.family(), QStringLiteral("Arial"));
        // White on black applies to the class type and the instructor, at 0 and 10.1. The room has
        // the same 22 points but stands at 42.3, so it stays black on white.
        const bool inverted = f.points == 22 && f.top < 20;
        EXPECT_EQ(items[0]->color, inverted ? QColor(Qt::white) : QColor(Qt::black));
        EXPECT_EQ(items[0]->background.isValid() && items[0]->background == QColor(Qt::black), inverted);
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("slip.pdf"));
    ASSERT_TRUE(F_print_blokk->qr_blokk.printToPdf(pdf, &err)) << err.toStdString();
    const rpt::testing::PdfInfo info = rpt::testing::pdfInfo(pdf);
    ASSERT_EQ(info.pages, 1);
    EXPECT_NEAR(info.pageSizes[0].width(), 79, 0.5);
    EXPECT_NEAR(info.pageSizes[0].height(), 95, 0.5);
    const QString pdfText = rpt::testing::pdfText(pdf).simplified();
    // The page's text was stripped of extra blanks, so the label is trimmed too before it is
    // searched.
    for (const QString& t : {QStringLiteral("Jóga"), QStringLiteral("2026.03.02"), QStringLiteral("08:00"),
                             text("blokksr").trimmed(), QStringLiteral("Kiss Anna"), text("blokkm2")})
        EXPECT_TRUE(pdfText.contains(t)) << t.toStdString() << ": " << pdfText.toStdString();

    // F7 of the list: nothing below 0; a printer that is not there is named; the receipt printer prints.
    showGroupBooking();
    key(Qt::Key_F1);
    // Only Anna's booking is expected here, not the two made by bookAsADesk.
    ASSERT_EQ(FR_foglalaslista->foglistQ->recordCount(), 1);
    pick(FR_foglalaslista->dbg_foglist, QStringLiteral("f_id"), r.bookingId);
    env->resetMessageLine();
    // The setting is an index into the list of printers. A negative one turns the slip off, and F7
    // must then do nothing, without a message.
    F_Main->WriteSetting(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK"), QStringLiteral("-1"));
    key(Qt::Key_F7);
    EXPECT_TRUE(env->messages().isEmpty());
    // An index past the end of the list, as long as the machine has fewer than 100 printers. The
    // message must name it.
    F_Main->WriteSetting(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK"), QStringLiteral("99"));
    key(Qt::Key_F7);
    EXPECT_EQ(lastMessage().first, 0);
    EXPECT_TRUE(lastMessage().second.contains(QLatin1String("99"))) << lastMessage().second.toStdString();
    kvtest::PrivateCups cups;
    // Without a print server the real printing cannot be tried. Everything above has been checked
    // by then, so the test is skipped and not failed.
    if (!cups.isRunning())
        GTEST_SKIP() << "no print server of the test's own: " << cups.error().toStdString();
    ASSERT_TRUE(cups.addPdfQueue(QStringLiteral("Blokk"))) << cups.error().toStdString();
    // The index is looked up because the machine may have other printers. The queue must exist
    // before the names are read, and a missing one would give -1, which would pass for a slip
    // turned off.
    const int blokk = int(rpt::printerNames().indexOf(QStringLiteral("Blokk")));
    ASSERT_GE(blokk, 0);
    F_Main->WriteSetting(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK"), QString::number(blokk));
    env->resetMessageLine();
    key(Qt::Key_F7);
    EXPECT_TRUE(env->messages().isEmpty());
    // The job runs in the print server after F7 has returned, so its output can be read only once
    // the queue is idle.
    ASSERT_TRUE(cups.waitIdle(QStringLiteral("Blokk")));
    const auto got = cups.printed(QStringLiteral("Blokk"));
    ASSERT_TRUE(got.ok) << got.error.toStdString();
    EXPECT_NEAR(got.paper.width(), 79, 0.5);
    EXPECT_NEAR(got.paper.height(), 95, 0.5);
    EXPECT_TRUE(got.text.simplified().contains(QStringLiteral("Kiss Anna"))) << got.text.toStdString();
}

} // namespace
