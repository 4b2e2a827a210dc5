// The room bookings reached from the reception desk as a receptionist reaches them: F5 opens the room
// booking grid for a client with a room pass and the booking mode chooser for any other, Alt+G opens the
// grid; the client arrives loaded, and his court is booked from there.

#include "../reception/deskfixture.h"

#include "foglalasvalaszt.h"
#include "orafoglalas.h"
#include "termek.h"

#include <QDir>

namespace {

// Checks which booking frame the desk's keys open for which pass, and that the client's id and
// name arrive there. A table of cases covers the key and pass combinations, each with a new
// client. The same test then books a court for today from the grid and reads the saved row back.
// SetUp leaves a single room in the table, so the picked room and the expected hours are known.
class DeskRoomTest : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        const QDir seeds(kvtest::SourceDir() + QStringLiteral("/db/seed"));
        for (const QString& name : seeds.entryList({QStringLiteral("08_bookings*.sql")}, QDir::Files)) {
            QFile f(seeds.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
        }
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        // Old bookings, classes and timetables would otherwise occupy or block hours of the grid,
        // and other rooms could be picked instead of the court.
        exec(QStringLiteral("DELETE FROM kv_foglalas; DELETE FROM kv_szabadidok; DELETE FROM kv_hetiorarend;"
                            " DELETE FROM kv_orarendek; DELETE FROM kv_termek"));
        // The court is open from 07:00 to 22:00 in 60-minute steps, which fixes the hour that
        // belongs to each grid row in the booking check.
        court = exec(
            QStringLiteral("INSERT INTO kv_termek (terem_name, terem_ferohely, terem_orarendben, terem_tol,"
                           " terem_ig, terem_idohossz, kv_klubid) VALUES ('Squash', 2, 0, '070000',"
                           " '220000', 60, 1)"));
        // Reloaded only after the insert, since the room list would otherwise still hold the rooms
        // from before it.
        FR_Termek->LoadRooms();
    }
    void TearDown() override {
        // The bookings go first, while the base fixture is still up, so that none stays behind for
        // later tests.
        exec(QStringLiteral("DELETE FROM kv_foglalas"));
        DeskTest::TearDown();
    }
    int court = 0;
};

TEST_F(DeskRoomTest, TheDesksKeysOpenTheGridOrTheChooserWithTheClientLoaded) {
    auto f5 = [this] { key(Qt::Key_F5); };
    auto altG = [] {
        // The key goes to the main window with its modifier. The wait lets the event loop run for
        // a while before the frames are compared.
        QTest::keyClick(F_Main, Qt::Key_G, Qt::AltModifier);
        QTest::qWait(200);
        kvtest::processEvents();
    };
    struct Case {
        const char* name;
        int passKind; // -1: no pass
        std::function<void()> press;
        bool grid;
    } const cases[] = {
        {"F5 with a room pass", IndividualRoomPass, f5, true},
        {"F5 with a standard pass", 1, f5, false},
        {"F5 with a trainer's pass", PersonalTrainerPass, f5, false},
        {"F5 without a pass", -1, f5, false},
        {"Alt+G with a standard pass", 1, altG, true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round gets its own surname, Ugró1 to Ugró5, so a name left in a frame by the round
        // before cannot satisfy the check.
        const QString surname = QStringLiteral("Ugró%1").arg(++round);
        const int client = addClient(surname, QStringLiteral("Ugo"), {{QStringLiteral("u_foglalhat"), 1}});
        // Pass id 0 stands for no pass, and selectPass is then skipped. Only a negative kind means
        // this, so kind 0 would still create a pass.
        const int pass = c.passKind >= 0 ? passFor(client, c.passKind) : 0;
        F_Main->CurrentClientId = client;
        showDesk();
        if (pass != 0)
            selectPass(pass);
        c.press();
        const QString name = surname + QStringLiteral(" Ugo");
        if (c.grid) {
            ASSERT_EQ(F_Main->ContentFrame, FR_orafoglalas);
            ASSERT_EQ(F_Main->ButtonFrame, FR_foglalas_butt);
            EXPECT_EQ(FR_orafoglalas->e_fog_uid->text(), QString::number(client));
            EXPECT_EQ(FR_orafoglalas->e_fog_uname->text(), name);
            // The grid's own record of the client is checked as well as the two text fields, since
            // a frame could show the client without having taken him over.
            EXPECT_EQ(FR_orafoglalas->ChosenClientId, client);
            EXPECT_EQ(FR_orafoglalas->ChosenClientName, name);
        } else {
            ASSERT_EQ(F_Main->ContentFrame, FR_FoglalasValaszt);
            ASSERT_EQ(F_Main->ButtonFrame, FR_FoglalasValaszt_butt);
            EXPECT_EQ(FR_FoglalasValaszt->e_fogmod_uid->text(), QString::number(client));
            EXPECT_EQ(FR_FoglalasValaszt->e_fogmod_uname->text(), name);
        }
    }

    // From the grid the room pass's owner books his court hour for today.
    const int owner =
        addClient(QStringLiteral("Pályás"), QStringLiteral("Péter"), {{QStringLiteral("u_foglalhat"), 1}});
    const int pass = passFor(owner, IndividualRoomPass);
    F_Main->CurrentClientId = owner;
    showDesk();
    selectPass(pass);
    key(Qt::Key_F5);
    ASSERT_EQ(F_Main->ContentFrame, FR_orafoglalas);
    TFR_orafoglalas* s = FR_orafoglalas;
    s->e_fog_terem->setFocus();
    type(s->e_fog_terem, QStringLiteral("S"));
    pickInPopup();
    ASSERT_TRUE(s->GridReady);
    RoomGridView* v = s->SG_foglalas;
    v->setFocus();
    // The 4 selects the fourth hour from opening, 07:00 plus three steps of 60 minutes, so 10:00.
    // The 2 comes back as f_szoba 2 in the saved row.
    v->setCurrentCell(2, 4);
    // Insert goes directly to the grid view and marks the current cell. Nothing is expected in the
    // table until F2 saves it.
    QTest::keyClick(v, Qt::Key_Insert);
    kvtest::processEvents();
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("sav_fogl")));
    // One marked cell becomes one hour, 1000 to 1100, saved as pending with f_ok 0.
    EXPECT_EQ(
        value(QStringLiteral("SELECT CONCAT_WS('|', f_szoba, f_tol, f_ig, f_ok, f_date) FROM kv_foglalas"
                             " WHERE f_user = ? AND f_terem = ?"),
              {owner, court}),
        QStringLiteral("2|1000|1100|0|%1").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
}

} // namespace
