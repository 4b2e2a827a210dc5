// The bookings reached from the reception desk, as a receptionist reaches them: F5 with a group-class
// pass opens the group booking for the client, an entry with a pending class booking of today opens the
// booking list on it, and the class chosen after an entry is booked as valid, or refused when its last
// place went to another desk since the list was shown.

#include "../reception/deskfixture.h"

#include "bookingservice.h"
#include "csopfoglal.h"
#include "foglalaslista.h"
#include "termek.h"
#include "timetablegridview.h"

#include <QCheckBox>
#include <QDir>

namespace {

// Runs the desk's class booking paths against a real database, starting from the same prepared day
// each time. SetUp freezes the application clock and the database session at 10:00 today, then
// creates a room, this week's timetable, two evening classes and a client with a group-class pass.
// The tests drive the frames with keys and clicks and read the outcome back from the message line
// and the tables. The ids kept in the fields link the prepared rows to those checks. The frozen
// session clock has to be released again in TearDown.
class DeskBookingTest : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        // The seed scripts run before the tables are emptied below, so whatever they put into the
        // class, booking and room tables is gone before the test's own rows go in.
        const QDir seeds(kvtest::SourceDir() + QStringLiteral("/db/seed"));
        for (const QString& name : seeds.entryList({QStringLiteral("08_bookings*.sql")}, QDir::Files)) {
            QFile f(seeds.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
        }
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        // Today at 10:00 on both clocks of the desk.
        today = QDate::currentDate();
        // At 10:00 both classes of the day, at 18:00 and 19:00, are still ahead, whatever the real
        // time of the run.
        moment = QDateTime(today, QTime(10, 0));
        Clock::setFixed(moment);
        // UNIX_TIMESTAMP reads the text in the session's time zone, so NOW() on this connection
        // gives the same local 10:00 as the application's clock.
        setServerClock(QStringLiteral("UNIX_TIMESTAMP('%1')")
                           .arg(moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
        F_Main->ClubId = 1;
        F_Main->WriteSetting(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK"), QStringLiteral("-1"));
        exec(QStringLiteral("DELETE FROM kv_hetiorarend; DELETE FROM kv_foglalas; DELETE FROM kv_termek"));
        room = exec(
            QStringLiteral("INSERT INTO kv_termek (terem_name, terem_ferohely, terem_orarendben, terem_tol,"
                           " terem_ig, terem_idohossz, kv_klubid) VALUES ('Nagyterem', 12, 1, '080000',"
                           " '220000', 30, 1)"));
        const int type =
            exec(QStringLiteral("INSERT INTO kv_oratipus (ot_name, ot_hossz) VALUES ('Jóga', 60)"));
        // The timetable row is looked up by ISO year and week, so both come from IsoWeekOf. Around
        // New Year the ISO year can differ from the calendar year.
        const IsoWeek week = IsoWeekOf(today);
        timetable = exec(QStringLiteral("INSERT INTO kv_orarendek (or_year, or_week, or_terem, kv_klubid)"
                                        " VALUES (?, ?, ?, 1)"),
                         {week.year, week.week, room});
        // Adds a class of today with 12 places, of which the given number is free, and returns its
        // id. The weekday is stored from 0 for Monday while Qt counts from 1, hence the minus one.
        // Both classes end at 21:00, whatever their start.
        auto addClass = [&](const char* start, int free) {
            return exec(
                QStringLiteral("INSERT INTO kv_hetiorarend (ho_orarendid, ho_nap, ho_idopont_tol,"
                               " ho_idopont_ig, ho_oratipus, ho_tanar, ho_sorok, ho_ferohely, ho_szabad,"
                               " ho_terem, kv_klubid) VALUES (?, ?, ?, '2100', ?, ?, 2, 12, ?, ?, 1)"),
                {timetable, today.dayOfWeek() - 1, QString::fromLatin1(start), type,
                 addClient(QStringLiteral("Lendület"), QStringLiteral("Zoltán")), free, room});
        };
        // Five of 12 places are free, so seven count as taken although kv_foglalas is empty. The
        // next booking is expected to get number 8 and to leave 4 free.
        evening = addClass("1800", 5);
        // A single free place, so that one booking from elsewhere fills the class.
        late = addClass("1900", 1);
        client =
            addClient(QStringLiteral("Ugró"), QStringLiteral("Ugo"), {{QStringLiteral("u_foglalhat"), 1}});
        pass = passFor(client, GroupClassPass);
    }
    void TearDown() override {
        // The timestamp belongs to the session, so without DEFAULT the connection would keep its
        // frozen time after the test. It is reset first, while F_Main->DB is still there to run
        // it.
        setServerClock(QStringLiteral("DEFAULT"));
        DeskTest::TearDown();
    }
    // The value is appended as SQL, not quoted or bound, so callers pass a complete expression
    // such as a UNIX_TIMESTAMP call or the keyword DEFAULT.
    static void setServerClock(const QString& value) {
        QString err;
        EXPECT_TRUE(F_Main->DB->run(Sql(QStringLiteral("SET timestamp = ") + value), nullptr, &err))
            << err.toStdString();
    }
    // The pending booking of a class, as the group booking leaves it.
    int pendingBooking(int classId, int who) {
        auto db = kvtest::OpenRoot();
        DeskInfo here;
        here.clubId = 1;
        // Books through the service directly, past the desk's frames, so it can also play another
        // desk that books while a list is open on this one.
        const BookingResult r = BookingService(*db, here).BookClass(classId, who);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed booking is
        // only recorded and the test goes on with the returned id.
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.bookingId;
    }
    static QString freeOf(int classId) {
        return value(QStringLiteral("SELECT ho_szabad FROM kv_hetiorarend WHERE ho_id = ?"), {classId});
    }

    QDate today;
    QDateTime moment;
    int room = 0, timetable = 0, evening = 0, late = 0, client = 0, pass = 0;
};

TEST_F(DeskBookingTest, F5WithAGroupClassPassOpensTheGroupBookingForTheClient) {
    // SetUp wrote the room straight into the table, so the room list has to be reloaded before the
    // room can be picked by name.
    FR_Termek->LoadRooms();
    F_Main->CurrentClientId = client;
    showDesk();
    selectPass(pass);
    key(Qt::Key_F5);
    TFR_csopfoglal* s = FR_csopfoglal;
    ASSERT_EQ(F_Main->ContentFrame, s);
    ASSERT_EQ(F_Main->ButtonFrame, FR_csopfoglal_butt);
    EXPECT_EQ(s->e_csf_uid->text(), QString::number(client));
    EXPECT_EQ(s->e_csf_uname->text(), QStringLiteral("Ugró Ugo"));
    // His class booked from there.
    s->e_csf_terem->setFocus();
    type(s->e_csf_terem, QStringLiteral("N"));
    pickInPopup();
    ASSERT_EQ(s->ShownTimetable(), timetable);
    // With the room opening at 08:00 in half-hour rows, 18:00 is row 21, and on a Wednesday the
    // column is 3. Grid row 0 and column 0 hold the headings, which the view's model does not
    // count, so the cell becomes index (20, 2).
    const int row = s->Grid().RowOfStart(QStringLiteral("1800"));
    const int column = today.dayOfWeek();
    const QModelIndex cell = s->SG_csf_orarend->model()->index(row - 1, column - 1);
    // An evening row can lie below the visible part. Without scrolling, the centre of its
    // rectangle would fall outside the viewport and the click would miss.
    s->SG_csf_orarend->scrollTo(cell);
    QTest::mouseClick(s->SG_csf_orarend->viewport(), Qt::LeftButton, {},
                      s->SG_csf_orarend->visualRect(cell).center());
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("csf_sav")));
    // The booking is saved as pending, with f_ok 0, and gets number 8 after the seven places
    // already taken.
    EXPECT_EQ(value(QStringLiteral("SELECT CONCAT(f_user, '|', f_ok, '|', f_sorszam) FROM kv_foglalas"
                                   " WHERE f_orarendid = ?"),
                    {evening}),
              QStringLiteral("%1|0|8").arg(client));
    EXPECT_EQ(freeOf(evening), QStringLiteral("4"));
}

TEST_F(DeskBookingTest, AnEntryWithAPendingClassBookingOpensTheListOfHisPendingBookingsToValidate) {
    const int mine = pendingBooking(evening, client);
    // A second client's pending booking of the same class must stay out of the list, which is why
    // exactly one record is expected below.
    pendingBooking(evening, addClient(QStringLiteral("Más"), QStringLiteral("Mária")));
    F_Main->CurrentClientId = client;
    showDesk();
    EXPECT_TRUE(memo(5).contains(text("am_hcsf"))) << memo(5).toStdString();
    selectPass(pass);
    key(Qt::Key_F1);
    TFR_foglalaslista* s = FR_foglalaslista;
    ASSERT_EQ(F_Main->ContentFrame, s);
    ASSERT_EQ(F_Main->ButtonFrame, FR_foglist_butt);
    EXPECT_EQ(s->e_fogl_uid->text(), QString::number(client));
    EXPECT_EQ(s->e_fogl_uname->text(), QStringLiteral("Ugró Ugo"));
    EXPECT_TRUE(s->cb_fuggo->isChecked());
    EXPECT_TRUE(s->cb_csopterem->isChecked() && s->cb_egyeni->isChecked());
    ASSERT_EQ(s->foglistQ->recordCount(), 1);
    EXPECT_EQ(s->foglistQ->toInt(QStringLiteral("f_id")), mine);
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("erv_ok")));
    EXPECT_EQ(value(QStringLiteral("SELECT f_ok FROM kv_foglalas WHERE f_id = ?"), {mine}),
              QStringLiteral("1"));
    // Valid now: no longer pending at the desk.
    F_Main->CurrentClientId = client;
    showDesk();
    EXPECT_TRUE(memo(5).contains(text("an_nofg"))) << memo(5).toStdString();
}

TEST_F(DeskBookingTest, TheClassChosenAfterAnEntryIsBookedValidUnlessItsLastPlaceWentMeanwhile) {
    F_Main->AutoGroupBooking = true;
    F_Main->CurrentClientId = client;
    showDesk();
    selectPass(pass);
    key(Qt::Key_F1);
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    // The id of the entry just made, kept because the booking made later from this entry must
    // refer to it.
    const int entry =
        value(QStringLiteral("SELECT MAX(kb_id) FROM kv_kibe_lepesek WHERE kb_user = ?"), {client}).toInt();
    // The late class is listed with its last place, which another desk takes before the choice.
    ASSERT_TRUE(FR_QuickLocate->QuickDataSet()->locate(QStringLiteral("ho_id"), late));
    // The open list still says one place is free. The refusal below therefore has to come from a
    // check made at the time of booking, not from the listed number.
    EXPECT_EQ(FR_QuickLocate->QuickDataSet()->toInt(QStringLiteral("ho_szabad")), 1);
    pendingBooking(late, addClient(QStringLiteral("Gyors"), QStringLiteral("Gábor")));
    // Clears earlier messages, so the refusal read next can only come from the choice.
    env->resetMessageLine();
    pickInPopup();
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("noszabad")));
    EXPECT_EQ(count(QStringLiteral("kv_foglalas"), QStringLiteral("f_user = ?"), {client}), 0);
    // The other desk's booking took the count from 1 to 0, and the refused choice must not lower
    // it further.
    EXPECT_EQ(freeOf(late), QStringLiteral("0"));

    // A minute later the re-choice lists the classes again, and the evening class is booked as valid on
    // the entry's pass.
    setServerClock(QStringLiteral("UNIX_TIMESTAMP('%1')")
                       .arg(moment.addSecs(60).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    desk->sbam_ujrafoglal->click();
    kvtest::processEvents();
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    ASSERT_TRUE(FR_QuickLocate->QuickDataSet()->locate(QStringLiteral("ho_id"), evening));
    pickInPopup();
    // Unlike a booking made through F5, this one is valid at once, with f_ok 1, and carries both
    // the pass and the entry it was made from.
    EXPECT_EQ(
        value(QStringLiteral("SELECT CONCAT_WS('|', f_ok, f_sorszam, f_berlet, f_belepesid, f_date) FROM"
                             " kv_foglalas WHERE f_user = ?"),
              {client}),
        QStringLiteral("1|8|%1|%2|%3").arg(pass).arg(entry).arg(today.toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_EQ(freeOf(evening), QStringLiteral("4"));
    // One entry, one class.
    desk->sbam_ujrafoglal->click();
    kvtest::processEvents();
    EXPECT_FALSE(FR_QuickLocate->isVisible());
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("bp_fogar")));
}

} // namespace
