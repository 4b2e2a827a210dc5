// The controller settings and device types screens, driven by keys, and their units of work.

#include "beallitasok.h"
#include "berendtip.h"
#include "controllerservice.h"
#include "dbgrid.h"
#include "fixture.h"
#include "vezbeall.h"

#include <QPushButton>
#include <atomic>
#include <thread>

namespace {

// Drives the controller and device type screens with keys and typed edits, then compares the
// message line, the edits and the database rows with what is expected. The fixture loads both
// lists and shows the controller screen. Rows that a test inserts by itself reach the screens
// through reload(), and pick() then moves the grid to one of them. The long table test is one
// continuous session in which a case starts from the edits and rows its predecessors left. The
// last two tests use the plain ReceptionTest fixture: one runs the controller service from two
// threads, the other follows the settings keys to their frames.
class ControllerScreenTest : public ReceptionTest {
protected:
    // The base set-up comes first because the lines after it use the forms and env. The message
    // line is emptied last, so that what loading and showing may have written is not taken for a
    // test's own message.
    void SetUp() override {
        ReceptionTest::SetUp();
        // What the login loads.
        FR_vezbeall->LoadControllers();
        FR_berendtip->LoadDeviceTypes();
        show("FR_vezbeall", "FR_vezbeall_butt");
        env->resetMessageLine();
    }
    // Needed after a test inserts controllers or device types directly: the screens did not make
    // those rows, so their lists are read again before pick() or LocateInt looks for them.
    void reload() {
        FR_vezbeall->LoadControllers();
        FR_berendtip->LoadDeviceTypes();
    }
    // Puts the controller list on the controller.
    void pick(int controllerId) {
        // Moving the query is not enough for the checks that follow; the events are processed so
        // that the edits and the channel list have followed the new row.
        F_Main->LocateInt(FR_vezbeall->vezQ, QStringLiteral("vh_id"), controllerId);
        kvtest::processEvents();
    }
    // Gives the same reply to each dialog until the next call. Without the reset, the assignment
    // would build the new handler while the old one still lives and destroy the old one after it,
    // in the wrong order for handlers that nest.
    void answer(bool yes) {
        m_answer.reset(); // the handler before it comes back first
        m_answer = std::make_unique<Dialogs::ScopedHandler>([yes](const Dialogs::Request&) { return yes; });
    }
    // Owned by the fixture, so an answer given in one case stays in force in the cases after it.
    std::unique_ptr<Dialogs::ScopedHandler> m_answer;
};

// The cases are steps of one session and cannot be reordered or run alone: a refused save leaves
// its typed text for the next case, and the rows added early are the ones that the deletions near
// the end meet.
TEST_F(ControllerScreenTest, EdgeCasesOfTheControllerScreens) {
    TFR_vezbeall* s = FR_vezbeall;
    // The club that the saved controller must carry: it is the 7 at the end of abc/5000/4/7, and
    // it must still be there after the update.
    F_Main->ClubId = 7;
    struct Case {
        const char* name;
        std::function<void()> act;   // what the operator does
        const char* message;         // the last message: a key, "delref:<table>" or "" for none
        std::function<void()> check; // the database afterwards
    };
    // Filled by the cases as they run. The table is built before the first case acts, so its
    // lambdas must capture these by reference; copies would hold 0.
    int typeA = 0, typeB = 0, controller = 0;
    const Case cases[] = {
        {"an address that is no address is stored as typed",
         [&] {
             key(Qt::Key_F4);
             type(s->e_vezbe_ip, QStringLiteral("abc"));
             type(s->e_vezbe_port, QStringLiteral("5000"));
             type(s->e_vezbe_chn, QStringLiteral("4"));
             key(Qt::Key_F2);
             // The id is read from the edit that the save fills. An empty edit gives 0, which the
             // first check refuses.
             controller = s->e_vezbe_id->text().toInt();
         },
         "vez_sav",
         [&] {
             EXPECT_NE(controller, 0);
             EXPECT_EQ(
                 value("SELECT CONCAT(vh_ip, '/', vh_port, '/', vh_channels, '/', kv_klubid) FROM kv_vezerlo "
                       "WHERE vh_id = ?",
                       {controller}),
                 QStringLiteral("abc/5000/4/7"));
         }},
        {"a port that is no number",
         [&] {
             // Just the port changes, so the 5000 still in the database shows that the refused
             // save wrote nothing.
             type(s->e_vezbe_port, QStringLiteral("x1"));
             key(Qt::Key_F2);
         },
         "er_vbpo", [&] { EXPECT_EQ(value("SELECT vh_port FROM kv_vezerlo"), QStringLiteral("5000")); }},
        {"no address",
         [&] {
             // No case has put the port right since x1 was typed, yet the message expected here is
             // the one about the address.
             s->e_vezbe_ip->clear();
             key(Qt::Key_F2);
         },
         "er_vbip", [] {}},
        {"no channels",
         [&] {
             // Address and port are made good first, which leaves the channel count of 0 as the
             // reason for the refusal.
             type(s->e_vezbe_ip, QStringLiteral("127.0.0.5"));
             type(s->e_vezbe_port, QStringLiteral("5001"));
             type(s->e_vezbe_chn, QStringLiteral("0"));
             key(Qt::Key_F2);
         },
         "er_vbch", [] {}},
        {"an update keeps the club",
         [&] {
             type(s->e_vezbe_chn, QStringLiteral("2"));
             key(Qt::Key_F2);
         },
         "vez_upd",
         [&] {
             EXPECT_EQ(
                 value("SELECT CONCAT(vh_ip, '/', vh_port, '/', vh_channels, '/', kv_klubid) FROM kv_vezerlo "
                       "WHERE vh_id = ?",
                       {controller}),
                 QStringLiteral("127.0.0.5/5001/2/7"));
             EXPECT_EQ(count("kv_vezerlo"), 1);
         }},
        {"a channel without a device type",
         [&] {
             // The types are inserted directly, so the lists are loaded again and the controller
             // picked again before the channel is typed.
             typeA = addDeviceType(QStringLiteral("Szolárium"), 2, 10, 7);
             typeB = addDeviceType(QStringLiteral("Szauna"), 0, 30, 0);
             reload();
             pick(controller);
             type(s->e_chnnum, QStringLiteral("3"));
             key(Qt::Key_F5);
         },
         "vez_acte", [] { EXPECT_EQ(count("kv_vezerlo_chn"), 0); }},
        {"a channel beyond the channel count is accepted",
         [&] {
             // The controller has 2 channels by now and the number typed is still 3. The row is
             // stored as 3, the type's id and a time of 0.
             s->e_berendtip_id->setText(QString::number(typeA));
             key(Qt::Key_F5);
         },
         "vez_aci",
         [&] {
             EXPECT_EQ(
                 value("SELECT CONCAT(vch_channel, '/', vch_chn_type, '/', vch_time) FROM kv_vezerlo_chn"),
                 QStringLiteral("3/%1/0").arg(typeA));
             EXPECT_EQ(s->vezcQ->recordCount(), 1);
         }},
        {"the same channel again changes its type and adds no row",
         [&] {
             // Channel 3 exists with typeA. Saving it with typeB must change that row, which the
             // count of 1 and the stored type show together.
             type(s->e_chnnum, QStringLiteral("3"));
             s->e_berendtip_id->setText(QString::number(typeB));
             key(Qt::Key_F5);
         },
         "vez_acu",
         [&] {
             EXPECT_EQ(count("kv_vezerlo_chn"), 1);
             EXPECT_EQ(value("SELECT vch_chn_type FROM kv_vezerlo_chn"), QString::number(typeB));
             EXPECT_EQ(s->e_berendtip_name->text(), QStringLiteral("Szauna"));
         }},
        {"a channel without a number",
         [&] {
             s->e_chnnum->clear();
             key(Qt::Key_F6);
         },
         "vez_ace", [] { EXPECT_EQ(count("kv_vezerlo_chn"), 1); }},
        {"F11 without a proxy channel does nothing and says nothing",
         [&] {
             // The type is given but the proxy channel is not. The empty message means that the
             // message line must stay empty, not that the message is left unchecked.
             s->e_prxberend->setText(QString::number(typeA));
             key(Qt::Key_F11);
         },
         "", [] { EXPECT_EQ(count("kv_vezerlo_proxy"), 0); }},
        {"F11 without a device type does nothing and says nothing",
         [&] {
             type(s->e_prxchn, QStringLiteral("1"));
             s->e_prxberend->clear();
             key(Qt::Key_F11);
         },
         "", [] { EXPECT_EQ(count("kv_vezerlo_proxy"), 0); }},
        {"a proxy reader, then its type changed: one row",
         [&] {
             // Channel 1 is saved twice, first with typeB and then with typeA. One row with typeA
             // shows that the second F11 replaced the type.
             type(s->e_prxchn, QStringLiteral("1"));
             s->e_prxberend->setText(QString::number(typeB));
             key(Qt::Key_F11);
             type(s->e_prxchn, QStringLiteral("1"));
             s->e_prxberend->setText(QString::number(typeA));
             key(Qt::Key_F11);
         },
         "",
         [&] {
             EXPECT_EQ(count("kv_vezerlo_proxy"), 1);
             EXPECT_EQ(value("SELECT vpr_proxy_type FROM kv_vezerlo_proxy"), QString::number(typeA));
             EXPECT_EQ(s->proxyQ->recordCount(), 1);
             EXPECT_EQ(s->e_prxberend_name->text(), QStringLiteral("Szolárium"));
         }},
        {"a device type used by a channel is kept",
         [&] {
             show("FR_berendtip", "FR_berendtip_butt");
             F_Main->LocateInt(FR_berendtip->btipQ, QStringLiteral("mat_id"), typeB);
             // This yes also serves the deletions in the next cases, until answer(false) replaces
             // it.
             answer(true);
             key(Qt::Key_F8);
         },
         "delref:kv_vezerlo_chn", [&] { EXPECT_EQ(count("kv_machine_type"), 2); }},
        {"a device type used only by proxy readers goes",
         [&] {
             // Channel 3 was moved from typeA to typeB earlier, so typeA is now held by the proxy
             // row alone. The type goes and the proxy row stays.
             F_Main->LocateInt(FR_berendtip->btipQ, QStringLiteral("mat_id"), typeA);
             key(Qt::Key_F8);
         },
         "bet_del",
         [&] {
             EXPECT_EQ(count("kv_machine_type", "mat_id = ?", {typeA}), 0);
             EXPECT_EQ(count("kv_vezerlo_proxy"), 1);
         }},
        {"a device type used by a product is kept",
         [&] {
             // A third type, named by a product. The count of 2 afterwards is typeB and this one,
             // since typeA was deleted in the case before.
             const int t = addDeviceType(QStringLiteral("Masszázsfotel"));
             exec("INSERT INTO kv_cikk (c_mach_type) VALUES (?)", {t});
             reload();
             F_Main->LocateInt(FR_berendtip->btipQ, QStringLiteral("mat_id"), t);
             key(Qt::Key_F8);
         },
         "delref:kv_cikk", [] { EXPECT_EQ(count("kv_machine_type"), 2); }},
        {"a controller that a room uses is kept",
         [&] {
             // The room row is what holds the controller here: the yes given earlier still stands,
             // so the refusal cannot come from the answer.
             exec("INSERT INTO kv_termek (terem_vezerlo) VALUES (?)", {controller});
             show("FR_vezbeall", "FR_vezbeall_butt");
             pick(controller);
             key(Qt::Key_F8);
         },
         "delref:kv_termek", [&] { EXPECT_EQ(count("kv_vezerlo"), 1); }},
        {"no, when asked, deletes nothing",
         [&] {
             // With the room gone nothing refers to the controller any more, so the answer no is
             // what keeps it. The question's own text is then the last message.
             exec("DELETE FROM kv_termek");
             answer(false);
             key(Qt::Key_F8);
         },
         "del_vez", [&] { EXPECT_EQ(count("kv_vezerlo"), 1); }},
        {"a controller goes with its channels; its proxy readers stay",
         [&] {
             // The channel goes together with the controller, while the proxy row outlives it. The
             // emptied id edit is also the starting point of the next case.
             answer(true);
             key(Qt::Key_F8);
         },
         "vez_del",
         [&] {
             EXPECT_EQ(count("kv_vezerlo"), 0);
             EXPECT_EQ(count("kv_vezerlo_chn"), 0);
             EXPECT_EQ(count("kv_vezerlo_proxy"), 1);
             EXPECT_TRUE(s->e_vezbe_id->text().isEmpty());
         }},
        {"a channel without a controller",
         [&] {
             type(s->e_chnnum, QStringLiteral("1"));
             key(Qt::Key_F5);
         },
         "vez_acev", [] { EXPECT_EQ(count("kv_vezerlo_chn"), 0); }},
    };
    // The message line is emptied before each act, so the message compared belongs to this case.
    // For delref:kv_termek, mid(7) cuts off the seven characters of the prefix and leaves the
    // table name; such a refusal must also have message type 0, while for other keys the text
    // alone is compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env->resetMessageLine();
        c.act();
        const QString expected = QString::fromLatin1(c.message);
        if (expected.isEmpty())
            EXPECT_TRUE(env->messages().isEmpty()) << lastMessage().second.toStdString();
        else if (expected.startsWith(QStringLiteral("delref:")))
            EXPECT_EQ(lastMessage(), std::make_pair(0, delref(expected.mid(7).toLatin1().constData())));
        else
            EXPECT_EQ(lastMessage().second, text(c.message));
        c.check();
    }
}

// The two controllers differ in their last argument, 3 and 5, and in their channels: b gets two
// and a none.
TEST_F(ControllerScreenTest, EveryClubSeesEveryControllerAndTheListFollowsTheGrid) {
    const int a = addController(QStringLiteral("10.0.0.1"), 5000, 4, 3);
    const int b = addController(QStringLiteral("10.0.0.2"), 5000, 2, 5);
    const int type = addDeviceType(QStringLiteral("Szauna"));
    addChannel(b, 1, type);
    addChannel(b, 2, type);
    // The workstation stands in club 3, and the list must still hold both controllers.
    F_Main->ClubId = 3;
    reload();
    EXPECT_EQ(FR_vezbeall->vezQ->recordCount(), 2);
    pick(b);
    EXPECT_EQ(FR_vezbeall->e_vezbe_ip->text(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(FR_vezbeall->vezcQ->recordCount(), 2);
    EXPECT_EQ(FR_vezbeall->e_chnnum->text(), QStringLiteral("1"));
    EXPECT_EQ(FR_vezbeall->e_berendtip_name->text(), QStringLiteral("Szauna"));
    // Going from the controller with channels to the one without shows that the channel list and
    // edits are emptied and do not keep what b had.
    pick(a);
    EXPECT_EQ(FR_vezbeall->vezcQ->recordCount(), 0);
    EXPECT_TRUE(FR_vezbeall->e_chnnum->text().isEmpty());
    // F10 goes to the device types and back.
    key(Qt::Key_F10);
    EXPECT_EQ(F_Main->ContentFrame, FR_berendtip);
    key(Qt::Key_F10);
    EXPECT_EQ(F_Main->ContentFrame, FR_vezbeall);
}

// Both names begin with Sz, so the third letter decides: after sza just Szauna fits.
TEST_F(ControllerScreenTest, TheDeviceTypePickerFillsTheChannelsType) {
    addDeviceType(QStringLiteral("Szolárium"));
    const int sauna = addDeviceType(QStringLiteral("Szauna"));
    reload();
    FR_vezbeall->e_berendtip_name->setFocus();
    // The focus is asked for again at each letter, because typing may move it to another widget,
    // and the later letters have to go there.
    for (QChar c : QStringLiteral("sza")) {
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(c.toUpper().unicode()),
                            QString(c), Qt::NoModifier);
        kvtest::processEvents();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    kvtest::processEvents();
    EXPECT_EQ(FR_vezbeall->e_berendtip_id->text(), QString::number(sauna));
    EXPECT_EQ(FR_vezbeall->e_berendtip_name->text(), QStringLiteral("Szauna"));
}

// The first F2 comes with no name typed and is refused. The word sok is no number and is stored as
// 0, which is the 0 in Szolárium/5/0/7. The second save carries the same id, so it changes the row
// and adds none.
TEST_F(ControllerScreenTest, DeviceTypesAreSavedFromTheirEdits) {
    show("FR_berendtip", "FR_berendtip_butt");
    TFR_berendtip* s = FR_berendtip;
    key(Qt::Key_F4);
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage().second, text("er_bet"));
    type(s->e_berendtip_name, QStringLiteral("Szolárium"));
    type(s->e_berendtip_var, QStringLiteral("5"));
    type(s->e_uzem, QStringLiteral("sok"));
    type(s->e_bt_riaszt, QStringLiteral("7"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage().second, text("bet_sav"));
    const QString id = s->e_berendtip_id->text();
    EXPECT_EQ(value("SELECT CONCAT(mat_type_name, '/', mat_delay, '/', mat_uzem, '/', mat_riaszt) FROM "
                    "kv_machine_type "
                    "WHERE mat_id = ?",
                    {id}),
              QStringLiteral("Szolárium/5/0/7"));
    type(s->e_uzem, QStringLiteral("40"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage().second, text("bet_upd"));
    EXPECT_EQ(value("SELECT mat_uzem FROM kv_machine_type WHERE mat_id = ?", {id}), QStringLiteral("40"));
    EXPECT_EQ(count("kv_machine_type"), 1);
    EXPECT_EQ(s->btipQ->recordCount(), 1);
}

// ---- Units of work --------------------------------------------------------------------------------------

// Two desks adding the same channels at once: one row per channel, and every save succeeds.
TEST_F(ReceptionTest, TwoDesksSavingOneChannelKeepOneRow) {
    const int a = addDeviceType(QStringLiteral("A"));
    const int b = addDeviceType(QStringLiteral("B"));
    const int c = addController(QStringLiteral("10.0.0.1"), 5000);
    std::atomic<int> failures{0}, added{0};
    // Each thread opens its own connection and service, so the two desks meet in the database and
    // share no connection. The counters are atomic because both threads add to them; a true
    // comparison adds 1.
    auto desk = [&](int type) {
        auto db = kvtest::OpenRoot();
        ControllerService svc(*db);
        for (int channel = 1; channel <= 20; ++channel) {
            const auto o = svc.SaveChannel(c, channel, type);
            failures += o == ControllerService::Outcome::Failed;
            added += o == ControllerService::Outcome::Added;
        }
    };
    std::thread one(desk, a), two(desk, b);
    one.join();
    two.join();
    EXPECT_EQ(failures, 0);
    // Two desks make 40 saves for 20 channels. Exactly 20 of them may report Added; the others
    // must find the row there and still not fail.
    EXPECT_EQ(added, 20);
    EXPECT_EQ(count("kv_vezerlo_chn"), 20);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT vch_channel) FROM kv_vezerlo_chn"), QStringLiteral("20"));
}

// ---- The settings keys ----------------------------------------------------------------------------------

TEST_F(ReceptionTest, TheSettingsKeysShowTheirScreens) {
    // Ctrl+F3 brings up the settings buttons, and the function keys tested below mean these
    // screens just while that button frame is shown.
    key(Qt::Key_F3, Qt::ControlModifier);
    ASSERT_EQ(F_Main->ButtonFrame, FR_beallitasokbutt);
    const struct {
        Qt::Key key;
        const char* content;
        const char* buttons;
    } rows[] = {
        {Qt::Key_F2, "FR_vezbeall", "FR_vezbeall_butt"},
        {Qt::Key_F3, "FR_kiadhatok", "FR_kiadhatok_butt"},
        {Qt::Key_F4, "FR_arkepzes", "FR_arkepzes_butt"},
        {Qt::Key_F8, "FR_csucsido", "FR_csucsido_butt"},
    };
    // The key before has left the settings, so Ctrl+F3 is pressed again for each row; otherwise
    // the next key would go to the screen just opened.
    for (const auto& r : rows) {
        key(Qt::Key_F3, Qt::ControlModifier);
        key(r.key);
        EXPECT_EQ(F_Main->ContentFrame, FindForm(QString::fromLatin1(r.content))) << r.content;
        EXPECT_EQ(F_Main->ButtonFrame, FindForm(QString::fromLatin1(r.buttons))) << r.buttons;
    }
    // A key the frame does not fill does nothing.
    key(Qt::Key_F3, Qt::ControlModifier);
    key(Qt::Key_F10);
    EXPECT_EQ(F_Main->ContentFrame, FindForm(QStringLiteral("FR_beallitasok")));
}

} // namespace
