// The reception desk driven as a receptionist drives it: every identification route, the buttons and
// the reasons beside them, the boxes of a client's load, the readers, the quick client form and the
// jumps that carry the client to the screens that serve him.

#include "alairas.h"
#include "berletkezeles.h"
#include "bufelista.h"
#include "clock.h"
#include "deskfixture.h"

#include "fakefingerserver.h"
#include "fenykep.h"
#include "fingeronfake.h"
#include "killhelper.h"
#include "oltozokulcs.h"
#include "penztar.h"
#include "ptypair.h"
#include "tartozasok.h"
#include "usrprint.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <unistd.h>

namespace {

// Plays the receptionist at the desk: identifying clients, entry and exit, the quick form and the
// jumps to other screens. Most tests add clients, passes and entries to the database, load the
// desk with showDesk() or ShowClient(), press a key or button, and then read the desk's edits,
// memos, messages and the tables. The rules for the buttons, the memo lines and the birth year are
// tested without a screen; for those, the helper here wraps a text key in angle brackets, so that
// keys are compared and not translations. Jumps are checked through handedTo, which holds what the
// desk passed to a frame named with receive(). Settings and readers live in F_Main, so a test that
// changes them may have to put them back for the next one.
QString key(const QString& k) {
    return QLatin1Char('<') + k + QLatin1Char('>');
}

} // namespace

// ---- Identification ------------------------------------------------------------------------------------

TEST_F(DeskTest, EveryIdentificationRouteEndsOnItsClientOrClearsTheDeskSilently) {
    // The fake server must exist before the reader that talks to it, and it outlives the reader
    // because locals are destroyed in reverse order.
    FakeFingerServer server;
    kvtest::FingerOnFakeServer reader(server);
    ASSERT_NE(reader.kit, nullptr);

    // One client who can be found by id, bar code, phone, mobile and finger. The bar code is
    // stored with leading zeros, while the route types just 42.
    const int anna = addClient(QStringLiteral("Kovács"), QStringLiteral("Anna"),
                               {{QStringLiteral("u_vonalkod"), QStringLiteral("0000000042")},
                                {QStringLiteral("u_tel"), QStringLiteral("061234")},
                                {QStringLiteral("u_mobil"), QStringLiteral("0630555")},
                                {QStringLiteral("u_finger"), 7001}});
    // Client id 123 and the card id 000123 of another client below share their digits on purpose:
    // the same swipe must end on one or the other, depending on UidIsCard.
    const int c123 =
        addClient(QStringLiteral("Száz"), QStringLiteral("Huszonhárom"), {{QStringLiteral("u_id"), 123}});
    // Inactive, with a fixed id that the typed id, card and code search routes all use. They must
    // treat him as not found.
    addClient(QStringLiteral("Elment"), QStringLiteral("Ede"),
              {{QStringLiteral("u_id"), 124}, {QStringLiteral("u_inaktiv"), 1}});
    const int cardHolder = addClient(QStringLiteral("Kártyás"), QStringLiteral("Károly"),
                                     {{QStringLiteral("u_tgsid"), QStringLiteral("000123")}});
    const int c12a = addClient(QStringLiteral("Betűs"), QStringLiteral("Béla"),
                               {{QStringLiteral("u_tgsid"), QStringLiteral("12A")}});
    // Two clients share the serial number 7 in different groups, so the code search can be right
    // just when it respects the chosen group.
    const int member =
        addClient(QStringLiteral("Tag"), QStringLiteral("Tímea"), {{QStringLiteral("u_sorszam"), 7}});
    const int other =
        addClient(QStringLiteral("Másik"), QStringLiteral("Mónika"), {{QStringLiteral("u_sorszam"), 7}});
    // The per cent sign belongs to the name. If the search took it as a wildcard, Kis% would also
    // find the Kiss below, and the record count would not be 1.
    const int percent = addClient(QStringLiteral("Kis%"), QStringLiteral("Anna"));
    addClient(QStringLiteral("Kiss"), QStringLiteral("Béla"));
    const int zold = addClient(QStringLiteral("Zöld"), QStringLiteral("Zoltán"));
    const int company = addGroup(QStringLiteral("Cég Kft."));
    const int otherGroup = addGroup(QStringLiteral("Másik Kft."));
    join(member, company);
    join(other, otherGroup);
    // The record's number 7001 is the same as Anna's u_finger; this is the link from a recognised
    // finger to the client.
    server.addRecord(QStringLiteral("anna"), 7001, QStringLiteral("Kovács_Anna"), 0);
    // A locker key out with the card holder.
    F_Main->ClubId = 1;
    exec(QStringLiteral("INSERT INTO kv_cikk (c_id, c_name) VALUES (9001, 'Férfi öltözőkulcs')"));
    exec(
        QStringLiteral("INSERT INTO kv_kiadott_termekek (kit_cikk, kit_gyariszam, kit_uid, kv_klubid) VALUES "
                       "(9001, '17', ?, 1)"),
        {cardHolder});
    // The key row and the clients were inserted directly, so the key list, the client list and the
    // group list are loaded here, before the routes search in them.
    FR_oltozokulcs->RefreshList();
    FR_users->OpenLists();
    FindListLoader(QStringLiteral("FR_ugyfelcsop"), QStringLiteral("OpenList"))();

    struct Route {
        const char* name;
        std::function<void()> act;
        int expected; // 0: the desk is cleared; -1: the client shown before stays
    };
    // Each route starts with another client on the desk and gives the client it must end on.
    // Settings changed inside a route are put back by the loop below.
    const Route routes[] = {
        {"typed id", [&] { enter(desk->e_azonuid, QString::number(anna)); }, anna},
        {"typed id of an inactive client", [&] { enter(desk->e_azonuid, QStringLiteral("124")); }, 0},
        {"bar code without its leading zeros", [&] { enter(desk->e_azon_vonalkod, QStringLiteral("42")); },
         anna},
        {"unknown bar code", [&] { enter(desk->e_azon_vonalkod, QStringLiteral("43")); }, 0},
        {"typed card id", [&] { enter(desk->e_azon_tg, QStringLiteral("000123")); }, cardHolder},
        {"card read, number as id",
         [&] {
             // With the setting on, 000123 is taken as the number 123 and finds the client with
             // that id, not the holder of card 000123.
             F_Main->UidIsCard = true;
             desk->CardRead(QStringLiteral("000123"));
         },
         c123},
        {"card read, number as card id without the setting",
         [&] {
             // The same swipe with the setting off is compared as a card id, leading zeros
             // included.
             F_Main->UidIsCard = false;
             desk->CardRead(QStringLiteral("000123"));
         },
         cardHolder},
        {"card read, not a number",
         [&] {
             // The setting is on, but 12A is no number, so it cannot be an id and is looked up as
             // a card id.
             F_Main->UidIsCard = true;
             desk->CardRead(QStringLiteral("12A"));
         },
         c12a},
        {"card read, an inactive client's number",
         [&] {
             // Read as the number 124, this is the inactive client, and the desk must be cleared.
             F_Main->UidIsCard = true;
             desk->CardRead(QStringLiteral("000124"));
         },
         0},
        {"phone", [&] { enter(desk->e_azontel, QStringLiteral("061234")); }, anna},
        {"mobile", [&] { enter(desk->e_azonmobil, QStringLiteral("0630555")); }, anna},
        {"code search in a company group",
         [&] {
             // The group narrows the search: code 7 alone would fit two clients, within the
             // company it fits one. The group's name must already stand beside its id before the
             // code is entered.
             type(desk->e_qs_kategoria, QStringLiteral("b"));
             enter(desk->e_qs_ucsop, QString::number(company));
             EXPECT_EQ(desk->e_sucsopname->text(), QStringLiteral("Cég Kft."));
             enter(desk->e_kodkereso, QStringLiteral("7"));
         },
         member},
        {"code search with \"c\": the code is an id",
         [&] {
             type(desk->e_qs_kategoria, QStringLiteral("c"));
             enter(desk->e_kodkereso, QString::number(zold));
         },
         zold},
        {"code search with \"a\": an inactive id",
         [&] {
             type(desk->e_qs_kategoria, QStringLiteral("a"));
             enter(desk->e_kodkereso, QStringLiteral("124"));
         },
         0},
        {"name, quick search over the client list",
         [&] {
             // The first letter goes to the desk's own edit, and the choice is then made in the
             // popup over the client list.
             F_Main->SlowQuickSearch = false;
             showDesk();
             desk->e_azonuserlocate->setFocus();
             QTest::keyClick(desk->e_azonuserlocate, Qt::Key_Z);
             pickInPopup();
         },
         zold},
        {"name, slow search: % matches itself",
         [&] {
             // The search runs when Return is pressed, and the record count is checked before the
             // choice, so a wildcard match could not hide behind a lucky first row.
             F_Main->SlowQuickSearch = true;
             showDesk();
             desk->e_azonuserlocate->setFocus();
             kvtest::processEvents();
             type(desk->e_azonuserlocate, QStringLiteral("Kis%"));
             QTest::keyClick(desk->e_azonuserlocate, Qt::Key_Return);
             EXPECT_EQ(desk->ao_slowquick->recordCount(), 1);
             pickInPopup();
         },
         percent},
        {"name, slow search: _ matches itself, nobody is found",
         [&] {
             // Taken as a wildcard, the underscore would let K_s match names that begin with Kis.
             // Nobody is found, nothing can be chosen, and the client shown before stays.
             F_Main->SlowQuickSearch = true;
             showDesk();
             desk->e_azonuserlocate->setFocus();
             kvtest::processEvents();
             type(desk->e_azonuserlocate, QStringLiteral("K_s"));
             QTest::keyClick(desk->e_azonuserlocate, Qt::Key_Return);
             EXPECT_EQ(desk->ao_slowquick->recordCount(), 0);
             pickInPopup();
         },
         -1},
        {"locker key",
         [&] {
             // The first digit is typed in the desk's field and the second in the search popup.
             // Together they must give key 17, which leads to the client who holds it.
             showDesk();
             desk->e_azon_kulcs->setFocus();
             QTest::keyClick(desk->e_azon_kulcs, Qt::Key_1);
             QTest::keyClicks(FR_QuickLocate->E_QuickLocate, QStringLiteral("7"));
             pickInPopup();
             EXPECT_EQ(desk->e_azon_kulcs->text(), QStringLiteral("17"));
         },
         cardHolder},
        {"fingerprint",
         [&] {
             reader.kit->setFinger(QStringLiteral("anna"));
             desk->sb_am_ujjlenyomat->click();
         },
         anna},
        {"unknown fingerprint",
         [&] {
             // No record with this name was added to the server, so the finger is not recognised.
             reader.kit->setFinger(QStringLiteral("senki"));
             desk->sb_am_ujjlenyomat->click();
         },
         0},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        showDesk();
        // The client shown first must differ from the one expected, or a route that does nothing
        // would pass. It is Zöld, except on the routes that expect Zöld, where it is Anna.
        const int before = zold == r.expected ? anna : zold; // something on the desk before
        desk->ShowClient(before);
        env->resetMessageLine();
        r.act();
        // For -1 the expected client is the one put on the desk just before.
        const int expected = r.expected < 0 ? before : r.expected;
        EXPECT_EQ(F_Main->CurrentClientId, expected);
        if (expected) {
            EXPECT_EQ(desk->e_aok_id->text(), QString::number(expected));
            EXPECT_EQ(F_Main->CurrentClientName, FR_users->Service().GetClientName(expected));
        } else {
            // A cleared desk has no id and no surname. Silent means here that no message of type 3
            // was written; messages of other types are let through.
            EXPECT_TRUE(desk->e_aok_id->text().isEmpty());
            EXPECT_TRUE(desk->e_aok_uvezeteknev->text().isEmpty());
            for (const auto& m : env->messages())
                EXPECT_NE(m.first, 3) << m.second.toStdString();
        }
        // Card and search settings, group and categories would otherwise carry over, and the next
        // route would search within the last one's group.
        F_Main->UidIsCard = saved.UidIsCard;
        F_Main->SlowQuickSearch = saved.SlowQuickSearch;
        desk->GroupId = 0;
        desk->CategoryCode.clear();
        desk->QuickCategory.clear();
    }
}

TEST_F(DeskTest, SwipesAndScansReachTheDeskAndCaptureFillsTheBarCode) {
    QTemporaryDir folder;
    const QString tag = QStringLiteral("kvdesk%1").arg(getpid());
    // The pairs are made before the ports are selected, because the device links must exist when
    // the ports are opened.
    PtyPair card(folder.path(), tag + QStringLiteral("card"));
    PtyPair scanner(folder.path(), tag + QStringLiteral("scan"));
    F_Main->CardWaitEnter = true;
    F_Main->BarcodeWaitEnter = true;
    // Selecting the ports below changes these, so they are kept here for the end of the test.
    const int cardIndex = F_Main->CardMonitor->PortIndex, scanIndex = F_Main->BarcodeMonitor->PortIndex;
    // Slots 4 and 5 are pointed at the pseudo-terminals first; selecting a port goes by slot
    // number and opens the device named there.
    F_Main->SerialPorts[4] = card.device;
    F_Main->SerialPorts[5] = scanner.device;
    F_Main->SelectCardReaderPort(4);
    F_Main->SelectBarcodePort(5);
    ASSERT_TRUE(F_Main->CardMonitor->Open);
    ASSERT_TRUE(F_Main->BarcodeMonitor->Open);

    const int swiped = addClient(QStringLiteral("Húzó"), QStringLiteral("Hanna"),
                                 {{QStringLiteral("u_tgsid"), QStringLiteral("C77")}});
    const int scanned = addClient(QStringLiteral("Olvasott"), QStringLiteral("Olga"),
                                  {{QStringLiteral("u_vonalkod"), QStringLiteral("000000555")}});
    showDesk();
    // The semicolon and question mark frame the card number. The client is found by C77, so both
    // must be gone before the search.
    card.send(";C77?\r");
    // The bytes arrive through the event loop some time after the write, hence the waiting instead
    // of a direct comparison.
    EXPECT_TRUE(waitFor([&] { return F_Main->CurrentClientId == swiped; }));
    // The scanner sends 555 while the client is stored with 000000555; the zeros are made up for
    // in the search, and the edit keeps the code as read.
    scanner.send("555\r");
    EXPECT_TRUE(waitFor([&] { return F_Main->CurrentClientId == scanned; }));
    EXPECT_EQ(desk->e_azon_vonalkod->text(), QStringLiteral("555"));

    // Capture on: the next code goes into the client's bar code and identifies nobody.
    desk->sb_readvonal->click();
    EXPECT_TRUE(desk->sb_readvonal->isChecked());
    scanner.send("NEW-1\r");
    EXPECT_TRUE(waitFor([&] { return desk->e_aok_uvonalkod->text() == QStringLiteral("NEW-1"); }));
    // The code was captured and not searched, so the client on the desk is unchanged. Capture
    // serves one code: afterwards the flag is off and the off button is down.
    EXPECT_EQ(F_Main->CurrentClientId, scanned);
    EXPECT_FALSE(desk->BarcodeCapture);
    EXPECT_TRUE(desk->sb_bcoff->isChecked());

    // The readers as the other tests of the binary find them.
    F_Main->CardPort->ClosePort();
    F_Main->BarcodePort->ClosePort();
    // Closing the ports leaves the monitors marked open with the lines read so far, so both are
    // closed and emptied as well.
    for (ReaderMonitor* m : {F_Main->CardMonitor, F_Main->BarcodeMonitor}) {
        m->SetOpen(false);
        m->Lines.clear();
        m->Interpreted.clear();
    }
    F_Main->CardMonitor->PortIndex = cardIndex;
    F_Main->BarcodeMonitor->PortIndex = scanIndex;
}

// ---- Buttons and reasons
// ------------------------------------------------------------------------------------

TEST(DeskRules, ButtonsAndReasonsFollowTheClientsState) {
    // Checks the rules on plain values, with no database and no form. The expected buttons are
    // given in the order entry, keys, exit.
    struct Case {
        const char* name;
        DeskStatus s;
        DeskButtons expected;
        QStringList f2, f6, f7;
    };
    // What a balance of -500 writes: the label's key, the amount with two decimals after a comma,
    // two spaces and the currency's key.
    const QString debt = QStringLiteral("<aok_tartt> -500,00  <penznem>");
    // Debt follows from the sign of the balance, but the tolerance is passed in separately, so a
    // case can owe the same 500 within it or beyond it.
    auto st = [](bool inside, int balance, bool tolerated, bool lent, bool cart, int passes) {
        DeskStatus s;
        s.inside = inside;
        s.balance = Money::fromInt(balance);
        s.inDebt = balance < 0;
        s.withinTolerance = tolerated;
        s.lentItems = lent;
        s.openCart = cart;
        s.usablePasses = passes;
        return s;
    };
    const QString ninclub = key(QStringLiteral("am_ninclub")), hasku = key(QStringLiteral("am_hasku")),
                  nhasku = key(QStringLiteral("am_nhasku")), hasbuf = key(QStringLiteral("am_hasbuf")),
                  nhastar = key(QStringLiteral("am_nhastar"));
    // Entry needs a client who is outside and has a usable pass. Exit needs one who is inside,
    // within his tolerance, without lent items and without an open cart. The debt line does not
    // depend on the tolerance: owing 500 of 1,000 he may leave and the debt still shows. Where
    // several reasons apply to F7, their order is fixed: not inside, debt, lent items, cart.
    const Case cases[] = {
        {"outside with a pass",
         st(false, 0, true, false, false, 1),
         {true, false, false},
         {ninclub, nhasku},
         {nhastar},
         {ninclub}},
        {"outside without a pass",
         st(false, 0, true, false, false, 0),
         {false, false, false},
         {ninclub, nhasku},
         {nhastar},
         {ninclub}},
        {"inside with a pass, nothing to settle",
         st(true, 0, true, false, false, 1),
         {false, true, true},
         {nhasku},
         {nhastar},
         {}},
        {"inside owing 500 of a tolerance of 1,000",
         st(true, -500, true, false, false, 1),
         {false, true, true},
         {nhasku},
         {debt},
         {debt}},
        {"inside owing beyond his tolerance",
         st(true, -500, false, false, false, 1),
         {false, true, false},
         {nhasku},
         {debt},
         {debt}},
        {"inside holding a key",
         st(true, 0, true, true, false, 0),
         {false, true, false},
         {hasku},
         {nhastar},
         {hasku}},
        {"inside with an open cart",
         st(true, 0, true, false, true, 0),
         {false, true, false},
         {nhasku},
         {nhastar},
         {hasbuf}},
        {"outside owing, holding a key, cart open",
         st(false, -500, false, true, true, 2),
         {true, false, false},
         {ninclub, hasku},
         {debt},
         {ninclub, debt, hasku, hasbuf}},
    };
    // Returns the key itself in brackets, so the expected lines hold in whatever language the
    // program runs.
    const DeskTextFn text = [](const QString& k) { return key(k); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeskButtons b = DeskButtonRules(c.s);
        EXPECT_EQ(b.entry, c.expected.entry);
        EXPECT_EQ(b.keys, c.expected.keys);
        EXPECT_EQ(b.exit, c.expected.exit);
        // The lines count from 0 and the keys from 1, so the reasons for F2 stand in lines[1] and
        // those for F7 in lines[6].
        const auto lines = DeskMemoLines(c.s, nullptr, text);
        EXPECT_EQ(lines[1], c.f2);
        EXPECT_EQ(lines[5], c.f6);
        EXPECT_EQ(lines[6], c.f7);
        // F3 and F4 have one line in each state: F3 says whether there is a usable pass, F4
        // whether a cart is open.
        EXPECT_EQ(lines[2], QStringList{key(c.s.usablePasses ? QStringLiteral("am_hasberl")
                                                             : QStringLiteral("am_nhasber"))});
        EXPECT_EQ(lines[3], QStringList{key(c.s.openCart ? QStringLiteral("am_hasbuf")
                                                         : QStringLiteral("am_nhasbuf"))});
    }
}

TEST_F(DeskTest, AClientInsideOwingWithinHisToleranceMayLeaveWhileTheDebtShows) {
    // The default category tolerates a debt of 1,000. A balance of -500 is therefore within it,
    // and the -1500 set later is beyond it.
    const int cat = exec(
        QStringLiteral("INSERT INTO kv_arkategoriak (ak_nev, ak_negtart, ak_default) VALUES ('T', 1000, 1)"));
    ASSERT_GT(cat, 0);
    const int id =
        addClient(QStringLiteral("Adós"), QStringLiteral("Ádám"), {{QStringLiteral("u_egyenleg"), -500}});
    const int pass = passFor(id);
    // An entry step dated today on his pass is what puts him inside before the desk loads him.
    row(id, 0, Clock::today().toString(QStringLiteral("yyyyMMdd")), QStringLiteral("080000"), pass);
    F_Main->CurrentClientId = id;
    showDesk();
    EXPECT_FALSE(desk->sb_azonmuv[1]->isEnabled()); // inside: no entry
    EXPECT_TRUE(desk->sb_azonmuv[2]->isEnabled());
    EXPECT_TRUE(desk->sb_azonmuv[7]->isEnabled());
    // Built from the program's own texts, with the same two spaces as in the rules test, so the
    // comparison holds in the current language.
    const QString debtLine = F_Main->GetLngText(QStringLiteral("aok_tartt")) + QStringLiteral(" -500,00  ") +
                             F_Main->GetLngText(QStringLiteral("penznem"));
    EXPECT_EQ(memo(6), debtLine);
    EXPECT_EQ(memo(7), debtLine);
    EXPECT_EQ(desk->e_aok_egyenleg->text(), QStringLiteral("-500"));
    // Dark red stands for a negative balance; at the end of the test, with the balance at 0, the
    // same edit must be green.
    EXPECT_EQ(desk->e_aok_egyenleg->palette().color(QPalette::Text), QColor(128, 0, 0));

    // Beyond the tolerance, with a key and an open cart, every reason stands and F7 is off.
    exec(QStringLiteral("UPDATE kv_users SET u_egyenleg = -1500 WHERE u_id = ?"), {id});
    exec(QStringLiteral("INSERT INTO kv_kiadott_termekek (kit_uid, kit_cikk) VALUES (?, 1)"), {id});
    exec(QStringLiteral("INSERT INTO kv_bufe_temp (bt_userid, bt_cikk) VALUES (?, 1)"), {id});
    desk->ShowClient(id);
    EXPECT_FALSE(desk->sb_azonmuv[7]->isEnabled());
    // Three lines for three reasons: the debt beyond the tolerance, the lent item and the open
    // cart. He is inside, so the line about not being inside is missing.
    EXPECT_EQ(memo(7).split(QLatin1Char('\n')).size(), 3);
    EXPECT_EQ(memo(4), F_Main->GetLngText(QStringLiteral("am_hasbuf")));

    // F7 lets him out only while enabled; then the desk shows him outside, with F1 on his pass.
    key(Qt::Key_F7);
    EXPECT_EQ(count(QStringLiteral("kv_bentlevok"), QStringLiteral("bent_uid = ?"), {id}), 1);
    // Removes all three reasons at once, so that the next F7 has nothing against it.
    exec(QStringLiteral("DELETE FROM kv_kiadott_termekek; DELETE FROM kv_bufe_temp"));
    exec(QStringLiteral("UPDATE kv_users SET u_egyenleg = 0 WHERE u_id = ?"), {id});
    desk->ShowClient(id);
    key(Qt::Key_F7);
    EXPECT_EQ(count(QStringLiteral("kv_bentlevok"), QStringLiteral("bent_uid = ?"), {id}), 0);
    // Leaving must both remove him from those inside and record one step with direction 1.
    EXPECT_EQ(count(QStringLiteral("kv_kibe_lepesek"), QStringLiteral("kb_user = ? AND kb_irany = 1"), {id}),
              1);
    EXPECT_TRUE(desk->sb_azonmuv[1]->isEnabled());
    EXPECT_FALSE(desk->sb_azonmuv[7]->isEnabled());
    EXPECT_EQ(memo(7), F_Main->GetLngText(QStringLiteral("am_ninclub")));
    EXPECT_EQ(desk->e_aok_egyenleg->palette().color(QPalette::Text), QColor(0, 128, 0));
}

TEST_F(DeskTest, ShowingTheDeskWidensTheMessagesFillsTheKeysAndFocusesBySetting) {
    // With -1 in both settings the focus goes to the locker key edit and the first occasions
    // button is checked.
    F_Main->IdentifyMode = -1;
    F_Main->DefaultOccasions = -1;
    // Starts from another screen, so that showing the desk has something to hide and to widen.
    F_Main->ShowFrames(FR_users, FR_usersbutt);
    kvtest::processEvents();
    showDesk();
    EXPECT_FALSE(FR_usersbutt->isVisible());
    EXPECT_FALSE(F_Main->gb_modulok->isVisible());
    EXPECT_FALSE(F_Main->gb_egyebmodulok->isVisible());
    // The desk takes 330 pixels more for the messages: 855 against 525 for the box, 840 against
    // 510 for the grid and 730 against 400 for its text column. The end of the test checks the
    // smaller numbers after leaving.
    EXPECT_EQ(F_Main->gb_uzenetek->width(), 855);
    EXPECT_EQ(F_Main->dg_msg->width(), 840);
    EXPECT_EQ(F_Main->dg_msg->columnWidth(1), 730);
    EXPECT_EQ(desk->size(), QSize(1016, 655));
    EXPECT_EQ(desk->x(), 0);
    EXPECT_EQ(QApplication::focusWidget(), desk->e_azon_kulcs);
    EXPECT_TRUE(desk->rb_alk1->isChecked());
    // The slots count from 0 and the desk's buttons from 1, so F1 sits in slot 0. All twelve keys
    // must point at the desk's own buttons.
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(F_Main->FKeySlots[n - 1].button, desk->sb_azonmuv[n]) << n;

    // The settings are read when the desk is shown, so it is shown again. Mode 2 focuses the bar
    // code edit and a default of 3 checks the fourth button, since the first one now has to let
    // go.
    F_Main->IdentifyMode = 2;
    F_Main->DefaultOccasions = 3;
    showDesk();
    EXPECT_EQ(QApplication::focusWidget(), desk->e_azon_vonalkod);
    EXPECT_TRUE(desk->rb_alk4->isChecked());
    EXPECT_FALSE(desk->rb_alk1->isChecked());

    F_Main->ShowFrames(FR_users, FR_usersbutt);
    kvtest::processEvents();
    EXPECT_TRUE(F_Main->gb_modulok->isVisible());
    EXPECT_EQ(F_Main->gb_uzenetek->width(), 525);
    EXPECT_EQ(F_Main->dg_msg->width(), 510);
    EXPECT_EQ(F_Main->dg_msg->columnWidth(1), 400);
}

// ---- Boxes and the photo
// -----------------------------------------------------------------------------------

TEST_F(DeskTest, NotesPopUpOncePerClientAndTheBirthdayOnEveryLoad) {
    // Notes that carry this marker pop up. The group's and the first client's notes have it, the
    // second client's note does not.
    F_Main->PopupMarker = QStringLiteral("!!");
    F_Main->CheckBirthday = true;
    // The clock stands on 15 March 2024, so a client born on 19900315 has his birthday whenever
    // the test runs. It is released at the end, or later tests would live on that day.
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    const int group = addGroup(QStringLiteral("VIP"), QStringLiteral("!! Hűtőben a pezsgő"));
    const int id = addClient(QStringLiteral("Szülinapos"), QStringLiteral("Szilvia"),
                             {{QStringLiteral("u_szuletett"), QStringLiteral("19900315")},
                              {QStringLiteral("u_megjegyzes"), QStringLiteral("!! Kulcsot nem kaphat")}});
    const int plain = addClient(QStringLiteral("Sima"), QStringLiteral("Simon"),
                                {{QStringLiteral("u_megjegyzes"), QStringLiteral("semmi különös")}});
    join(id, group);
    showDesk();
    desk->ShowClient(id);
    const QString birthday = F_Main->GetLngText(QStringLiteral("info")) + QLatin1Char('|') +
                             F_Main->GetLngText(QStringLiteral("szulinap"));
    // The order counts: the group's note, the client's own note, then the birthday.
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("Info|!! Hűtőben a pezsgő"),
                                  QStringLiteral("Info|!! Kulcsot nem kaphat"), birthday}));
    boxes.clear();
    // Loading the same client twice in a row must not repeat the notes, but the birthday box comes
    // again.
    desk->ShowClient(id); // the same client again (after his entry)
    EXPECT_EQ(boxes, QStringList{birthday});
    boxes.clear();
    desk->ShowClient(plain);
    EXPECT_TRUE(boxes.isEmpty());
    F_Main->PopupMarker.clear();
    // Another client was shown in between, so the notes would be due again. With the marker
    // cleared, the birthday alone is left.
    desk->ShowClient(id);
    EXPECT_EQ(boxes, QStringList{birthday});
    Clock::release();
}

TEST_F(DeskTest, ALanguageChangeRewritesTheMemosAndTheBirthDateShowsAsADate) {
    const int id = addClient(QStringLiteral("Kovács"), QStringLiteral("Dóra"),
                             {{QStringLiteral("u_szuletett"), QStringLiteral("19820412")},
                              {QStringLiteral("u_egyenleg"), QStringLiteral("-2500")}});
    passFor(id);
    showDesk();
    desk->ShowClient(id);
    // Stored as 19820412 and shown with dots and spaces. The save that follows must turn the shown
    // form back into the eight digits.
    EXPECT_EQ(desk->e_aok_uszul->text(), QStringLiteral("1982. 04. 12."));
    // The shown date is stored as it was when the quick form saves the client.
    desk->sb_azonmuv[14]->click();
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("user_updok")));
    EXPECT_EQ(value(QStringLiteral("SELECT u_szuletett FROM kv_users WHERE u_id = ?"), {id}),
              QStringLiteral("19820412"));

    // Takes the seven memos as one list, so that whole languages can be compared at once.
    auto memos = [this] {
        QStringList m;
        for (int i = 1; i <= 7; ++i)
            m << memo(i);
        return m;
    };
    // Every memo shows its text whole: it wraps, and nothing stands behind a scroll bar.
    auto whole = [this](const char* language) {
        // A scroll bar whose maximum is 0 has nothing to scroll, which means that the text fits
        // into the memo. The check is made per language because the lengths differ.
        for (int i = 1; i <= 7; ++i)
            EXPECT_EQ(desk->m_indok[i]->verticalScrollBar()->maximum(), 0)
                << language << " m_indok" << i << ": " << memo(i).toStdString();
    };
    const QStringList hungarian = memos();
    // Were the memos empty, the comparisons between languages would prove nothing, so the test
    // stops here.
    ASSERT_FALSE(hungarian.join(QString()).isEmpty());
    whole("HU");
    // Kept so that the language can be put back at the end, both for the last comparison and for
    // the tests that follow.
    const int hu = F_Main->cb_lng->currentIndex();
    const int en = F_Main->cb_lng->findText(QStringLiteral("English"));
    ASSERT_GE(en, 0);
    F_Main->cb_lng->setCurrentIndex(en);
    kvtest::processEvents();
    const QStringList english = memos();
    EXPECT_NE(english, hungarian);
    whole("EN");
    // The language change must have rewritten the memos completely: loading the client afresh in
    // English may not alter a word.
    desk->ShowClient(id); // what loading the client again in English writes
    EXPECT_EQ(memos(), english);
    F_Main->cb_lng->setCurrentIndex(hu);
    kvtest::processEvents();
    EXPECT_EQ(memos(), hungarian);
}

TEST_F(DeskTest, ThePhotoTakenFlagKeepsTheNewPhotoAndTheFormSavesIt) {
    QTemporaryDir pics;
    // Photos go to a folder that is removed with the test. The setting ends in a slash here.
    F_Main->PictureDir = pics.path() + QLatin1Char('/');
    const int id = addClient(QStringLiteral("Fotós"), QStringLiteral("Flóra"));
    F_Main->CurrentClientId = id;
    showDesk();
    key(Qt::Key_F9);
    EXPECT_EQ(F_Main->ContentFrame, FR_fenykep);
    // The photo screen puts its picture straight into the image named here, so it has to be the
    // desk's own.
    EXPECT_EQ(FR_fenykep->TargetImage, desk->i_aok);
    // The photo screen hands a picture back.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    desk->i_aok->setPixmap(QPixmap::fromImage(picture));
    // The tag marks the picture as newly taken; without it the desk would have no reason to keep
    // it and nothing new to save.
    desk->i_aok->setProperty("tag", 1);
    desk->ShowClient(0); // an unknown client does not clear the desk while the flag stands
    EXPECT_EQ(desk->e_aok_uvezeteknev->text(), QStringLiteral("Fotós"));
    // The load of client 0 came in between, so the id is set again before saving; otherwise the
    // form might not be saved for this client.
    F_Main->CurrentClientId = id;
    desk->ReturnAndSave();
    kvtest::processEvents();
    EXPECT_EQ(F_Main->ContentFrame, desk);
    // The file is named after the client's id, and the same path must be stored in his row.
    const QString path = QDir(pics.path()).filePath(QString::number(id) + QStringLiteral(".jpg"));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(value(QStringLiteral("SELECT u_fenykep FROM kv_users WHERE u_id = ?"), {id}), path);
    // Both marks are off after the save, so the same photo is not taken for a new one at the next
    // load.
    EXPECT_EQ(desk->i_aok->property("tag").toInt(), 0);
    EXPECT_FALSE(desk->PhotoTaken);
}

// ---- Quick client form -----------------------------------------------------------------------------------

TEST(QuickClient, TheBirthYearMustBeMoreThan4AndLessThan151YearsBack) {
    // The day is passed in, so the limits do not move with the calendar. Just the years are
    // subtracted: 20191231 gives 2024 - 2019 = 5 and passes, although the child is not yet 5,
    // while 20200101 gives 4 and is refused. At the other end 1874 gives 150 and passes, 1873
    // gives 151 and does not.
    const QDate today(2024, 6, 1);
    struct Case {
        const char* birth;
        const char* key;
    } cases[] = {{"20200101", "err_eletko"}, {"20191231", ""},           {"", ""},
                 {"18740101", ""},           {"18730101", "err_eletko"}, {"2020.01.01", "err_eletko"}};
    for (const Case& c : cases) {
        QuickClientForm f;
        f.vezeteknev = QStringLiteral("a");
        f.keresztnev = QStringLiteral("b");
        f.szuletett = QString::fromLatin1(c.birth);
        EXPECT_EQ(ValidateQuickClient(f, today).messageKey, QString::fromLatin1(c.key)) << c.birth;
    }
    // Two spaces do not count as a surname.
    QuickClientForm noName;
    noName.vezeteknev = QStringLiteral("  ");
    noName.keresztnev = QStringLiteral("x");
    EXPECT_EQ(ValidateQuickClient(noName, today).messageKey, QStringLiteral("err_nev"));
}

TEST_F(DeskTest, TheQuickFormRecordsANewClientAndCorrectsTheShownOne) {
    // The new client must be stored with this club; it is the 3 near the end of the expected row.
    F_Main->ClubId = 3;
    showDesk();
    // Leaves the form ready for a new client, with the focus in the surname.
    desk->sb_newuser->click();
    EXPECT_EQ(QApplication::focusWidget(), desk->e_aok_uvezeteknev);
    // The names are typed in small letters and must be stored with a capital, accented letters
    // included: éva becomes Éva.
    type(desk->e_aok_uvezeteknev, QStringLiteral("nagy"));
    type(desk->e_aok_ukeresztnev, QStringLiteral("éva"));
    type(desk->e_aok_uszul, QStringLiteral("1990a0512")); // letters are dropped while typing
    EXPECT_EQ(desk->e_aok_uszul->text(), QStringLiteral("19900512"));
    desk->rb_no->setChecked(true);
    desk->sb_azonmuv[14]->click();
    const int id = F_Main->CurrentClientId;
    ASSERT_GT(id, 0);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("user_insok")));
    // The typed form had no bar code, so one is made from the new id: six zeros and the number.
    EXPECT_EQ(desk->e_aok_uvonalkod->text(), QStringLiteral("000000") + QString::number(id));
    EXPECT_EQ(desk->e_aok_id->text(), QString::number(id));
    // The row is read as one string. Its last part is a comparison made by the database: 1 means
    // that the stored MD5 matches the id followed by the two names.
    EXPECT_EQ(
        value(QStringLiteral("SELECT CONCAT_WS('|', u_vezeteknev, u_keresztnev, u_vonalkod, u_kategoria, "
                             "u_foglalhat, u_nem, u_szuletett, kv_klubid, u_md5_azon = MD5(CONCAT(u_id, "
                             "u_vezeteknev, u_keresztnev))) FROM kv_users WHERE u_id = ?"),
              {id}),
        QStringLiteral("Nagy|Éva|000000%1|1|1|1|19900512|3|1").arg(id));

    // The shown client corrected: the serial number is written, the photo path kept.
    exec(QStringLiteral("UPDATE kv_users SET u_fenykep = '/old.jpg' WHERE u_id = ?"), {id});
    desk->ShowClient(id);
    type(desk->e_aok_usorszam, QStringLiteral("12"));
    type(desk->e_aok_varos, QStringLiteral("Győr"));
    desk->sb_azonmuv[14]->click();
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("user_updok")));
    EXPECT_EQ(value(QStringLiteral(
                        "SELECT CONCAT_WS('|', u_sorszam, u_varos, u_fenykep) FROM kv_users WHERE u_id = ?"),
                    {id}),
              QStringLiteral("12|Győr|/old.jpg"));

    // A refused form writes nothing.
    type(desk->e_aok_uszul, QStringLiteral("2023"));
    // The town is changed together with the bad birth date. Győr still in the database then shows
    // that the refusal stopped the whole form, not just the date.
    type(desk->e_aok_varos, QStringLiteral("Pécs"));
    desk->sb_azonmuv[14]->click();
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("err_eletko")));
    EXPECT_EQ(value(QStringLiteral("SELECT u_varos FROM kv_users WHERE u_id = ?"), {id}),
              QStringLiteral("Győr"));
}

TEST_F(DeskTest, TheQuickInsertIsWholeAtEveryKillPoint) {
    QTemporaryDir pics;
    // The service and the kill points use the same connection, so the interruption hits the very
    // statements that the save runs.
    auto conn = kvtest::OpenRoot();
    DeskService svc(*conn);
    QuickClientForm form;
    form.vezeteknev = QStringLiteral("egész");
    form.keresztnev = QStringLiteral("elemér");
    // This card id marks the test's client: the id is not known before the insert, and after a
    // failed run there may be no row at all.
    form.tgsid = QStringLiteral("KILL-1");
    form.photo = QImage(32, 24, QImage::Format_RGB32);
    form.photo.fill(Qt::blue);
    // Declared outside the lambdas because the run fills it and the check afterwards reads its
    // photo path and error.
    QuickClientResult result;
    // Takes three steps: one removes the client of the run before, one does the save, one checks
    // what is left. The rule is all or nothing: a run that reports success leaves one complete row
    // and its photo file, a failed one leaves no row and gives an error text.
    kvtest::ForEachKillPoint(
        *conn, [] { exec(QStringLiteral("DELETE FROM kv_users WHERE u_tgsid = 'KILL-1'")); },
        [&](QString& error) {
            result = svc.SaveQuickClient(form, 0, 1, pics.path(), QDate(2024, 1, 1));
            error = result.error;
            return result.ok;
        },
        [&](const kvtest::KillRun& run) {
            const int rows = count(QStringLiteral("kv_users"), QStringLiteral("u_tgsid = 'KILL-1'"));
            // Three comparisons, each 1 when it holds: the bar code made from the id, an MD5 that
            // is not empty, and the photo path made from folder and id. A half-finished insert
            // would show a 0 or nothing here.
            const QString stored = value(
                QStringLiteral("SELECT CONCAT(u_vonalkod = CONCAT('000000', u_id), '|', u_md5_azon <> '', "
                               "'|', u_fenykep = CONCAT(?, '/', u_id, '.jpg')) FROM kv_users WHERE "
                               "u_tgsid = 'KILL-1'"),
                {pics.path()});
            if (run.ok) {
                EXPECT_EQ(rows, 1) << run.describe().toStdString();
                EXPECT_EQ(stored, QStringLiteral("1|1|1")) << run.describe().toStdString();
                EXPECT_TRUE(QFileInfo::exists(result.photoPath)) << run.describe().toStdString();
            } else {
                EXPECT_EQ(rows, 0) << run.describe().toStdString();
                EXPECT_FALSE(result.error.isEmpty()) << run.describe().toStdString();
            }
        });

    // A photo that cannot be written stores no client.
    exec(QStringLiteral("DELETE FROM kv_users WHERE u_tgsid = 'KILL-1'"));
    // An ordinary file stands where a folder would be needed, so the path below it cannot be
    // created and writing the photo must fail.
    QTemporaryFile blocker;
    ASSERT_TRUE(blocker.open());
    const QuickClientResult refused =
        svc.SaveQuickClient(form, 0, 1, blocker.fileName() + QStringLiteral("/pics"), QDate(2024, 1, 1));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_EQ(count(QStringLiteral("kv_users"), QStringLiteral("u_tgsid = 'KILL-1'")), 0);
}

// ---- Entry and jumps
// ---------------------------------------------------------------------------------------

TEST_F(DeskTest, F1EntersOnTheSelectedPassAfterItsChecksAndTheSignature) {
    const QString today = Clock::today().toString(QStringLiteral("yyyyMMdd"));
    const int plain = addClient(QStringLiteral("Aláírás"), QStringLiteral("Nélkül"));
    const int plainPass = passFor(plain);
    // A pass that is sold but starts tomorrow, next to one that is valid today, both for the same
    // client.
    Pass later;
    later.owner = plain;
    later.templateId = addTemplate();
    later.from = Clock::today().addDays(1).toString(QStringLiteral("yyyyMMdd"));
    const int laterPass = addPass(later);
    const int signer = addClient(QStringLiteral("Aláíró"), QStringLiteral("Anikó"));
    passFor(signer);
    // The last argument makes this a group whose members sign at entry.
    join(signer, addGroup(QStringLiteral("Aláírós"), QString(), 1));
    // Counts the steps with direction 0, the entries; a refused or abandoned attempt must leave
    // the number as it was.
    auto entries = [](int client) {
        return count(QStringLiteral("kv_kibe_lepesek"), QStringLiteral("kb_user = ? AND kb_irany = 0"),
                     {client});
    };

    F_Main->CurrentClientId = plain;
    showDesk();
    // Both passes must be on the desk, the one starting tomorrow too, or it could not be selected
    // and refused.
    ASSERT_EQ(desk->Passes.size(), 2u);
    // A pass that starts tomorrow is refused with its reason; the started one lets him in.
    selectPass(laterPass);
    key(Qt::Key_F1);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("er_megn")));
    EXPECT_EQ(entries(plain), 0);
    selectPass(plainPass);
    // Empties the line so that the refusal just checked does not stand there during the successful
    // entry.
    env->resetMessageLine();
    key(Qt::Key_F1);
    EXPECT_EQ(entries(plain), 1);
    EXPECT_EQ(F_Main->CurrentClientId, plain);
    EXPECT_FALSE(desk->sb_azonmuv[1]->isEnabled()); // reloaded: he is inside now
    EXPECT_TRUE(desk->sb_azonmuv[2]->isEnabled());
    // This client is in no group that asks for a signature, so the form must not have come up.
    EXPECT_FALSE(f_alairas->isVisible());

    // His group asks for a signature: quitting the form enters nobody, signing enters him.
    desk->ShowClient(signer);
    key(Qt::Key_F1);
    // F1 has stopped at the signature form. The entry is written after the signature, which is why
    // Escape can still leave no step behind.
    ASSERT_TRUE(f_alairas->isVisible());
    QTest::keyClick(f_alairas, Qt::Key_Escape);
    kvtest::processEvents();
    EXPECT_FALSE(f_alairas->isVisible());
    EXPECT_EQ(entries(signer), 0);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("emss")));
    key(Qt::Key_F1);
    ASSERT_TRUE(f_alairas->isVisible());
    // A stroke from press to release, so that there is something drawn when Return accepts the
    // form.
    f_alairas->pb_alairasMouseDown(QPoint(10, 10));
    f_alairas->pb_alairasMouseMove(QPoint(60, 40));
    f_alairas->pb_alairasMouseUp(QPoint(60, 40));
    QTest::keyClick(f_alairas, Qt::Key_Return);
    kvtest::processEvents();
    EXPECT_EQ(entries(signer), 1);
    // The signature must belong to this entry: the join goes from the signature's ala_belepid to
    // the step's kb_id and must find one pair for today.
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM kv_alairasok JOIN kv_kibe_lepesek ON ala_belepid = kb_id "
                             "WHERE kb_user = ? AND kb_datum = ?"),
              {signer, today}),
        QStringLiteral("1"));
}

TEST_F(DeskTest, EveryJumpShowsItsPairAndCarriesTheClient) {
    const int id = addClient(QStringLiteral("Ugró"), QStringLiteral("Ugo"));
    exec(QStringLiteral("INSERT INTO kv_bentlevok (bent_uid) VALUES (?)"), {id});
    // The debts screen books on the workstation's register, which is open.
    exec(QStringLiteral("INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES (901, 'Recepció', 1)"));
    exec(QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_login) "
                        "VALUES (NOW(), 1, 901, 1, 'x')"));
    // The workstation must stand on the register opened above, or the debts screen would have no
    // open register to book on.
    F_Main->RegisterId = 901;
    // Three kinds of pass for one client, because the target of F5 depends on the pass selected at
    // that moment.
    const int classPass = passFor(id, GroupClassPass);
    const int roomPass = passFor(id, IndividualRoomPass);
    const int plainPass = passFor(id);
    struct Jump {
        const char* name;
        std::function<void()> press;
        const char* content;
        const char* buttons;
        std::function<bool()> carried; // how the target got the client
    };
    // Builds a check that runs later, after the jump. It looks up what the frame received and
    // compares id, name and operation; with no hand-over the default value fails the comparison.
    // The name is the surname followed by the first name.
    auto handed = [&](const char* frame, const char* operation = "") {
        return [this, frame, operation, id] {
            const DeskHandOver h = handedTo.value(QString::fromLatin1(frame));
            return h.clientId == id && h.clientName == QStringLiteral("Ugró Ugo") &&
                   h.operation == QString::fromLatin1(operation);
        };
    };
    // These frames get a recording receiver, so their hand-over lands in handedTo. The other
    // targets in the table are built screens, whose own edits or queries are looked at instead.
    for (const char* f : {"FR_oltozokulcs", "FR_berletkezeles", "FR_bufe", "FR_csopfoglal", "FR_orafoglalas",
                          "FR_FoglalasValaszt", "FR_fogyasztas", "FR_bekilista", "FR_bentlevok", "FR_kiadott",
                          "FR_bufelista"})
        receive(QString::fromLatin1(f));
    // A button's accelerator clicks it after its pressed look has shown.
    auto alt = [](Qt::Key k) {
        return [k] {
            QTest::keyClick(F_Main, k, Qt::AltModifier);
            QTest::qWait(200);
        };
    };
    auto fkey = [](Qt::Key k) { return [k] { key(k); }; };
    const Jump jumps[] = {
        {"F2 keys", fkey(Qt::Key_F2), "FR_oltozokulcs", "FR_oltozokulcsbutt", handed("FR_oltozokulcs")},
        {"F3 pass sale", fkey(Qt::Key_F3), "FR_berletkezeles", "FR_berletkezelesbutt",
         [&] {
             // The sale must be started as NewSale, and the frame must know that it was opened
             // from the reception.
             return handed("FR_berletkezeles", "NewSale")() &&
                    static_cast<TFrameBase*>(FindForm(QStringLiteral("FR_berletkezeles")))->FromReception;
         }},
        {"F4 buffet", fkey(Qt::Key_F4), "FR_bufe", "FR_bufebutt",
         [&] {
             return handed("FR_bufe")() &&
                    static_cast<TFrameBase*>(FindForm(QStringLiteral("FR_bufe")))->FromReception;
         }},
        {"F5 bookings, group-class pass",
         [&] {
             // The pass is selected right before the key: a class pass leads to the group
             // bookings, a room pass to the room bookings and the plain one to the screen that
             // asks which.
             selectPass(classPass);
             key(Qt::Key_F5);
         },
         "FR_csopfoglal", "FR_csopfoglal_butt", handed("FR_csopfoglal")},
        {"F5 bookings, room pass",
         [&] {
             selectPass(roomPass);
             key(Qt::Key_F5);
         },
         "FR_orafoglalas", "FR_foglalas_butt", handed("FR_orafoglalas")},
        {"F5 bookings, other pass",
         [&] {
             selectPass(plainPass);
             key(Qt::Key_F5);
         },
         "FR_FoglalasValaszt", "FR_FoglalasValaszt_butt", handed("FR_FoglalasValaszt")},
        {"F6 debts", fkey(Qt::Key_F6), "FR_tartozasok", "FR_tartozasokbutt",
         [&] {
             // This screen records no hand-over, so its client edit and its own flag show whether
             // the client arrived.
             return FR_tartozasok->e_tartozas_uid->text() == QString::number(id) &&
                    FR_tartozasok->FromReception;
         }},
        {"F8 consumption", fkey(Qt::Key_F8), "FR_fogyasztas", "FR_fogyasztas_butt", handed("FR_fogyasztas")},
        {"F10 entries", fkey(Qt::Key_F10), "FR_bekilista", "FR_beki_butt", handed("FR_bekilista")},
        {"F11 inside", fkey(Qt::Key_F11), "FR_bentlevok", "FR_bent_butt", handed("FR_bentlevok")},
        {"F12 lent items", fkey(Qt::Key_F12), "FR_kiadott", "FR_kiadott_but", handed("FR_kiadott")},
        {"Alt+N card", alt(Qt::Key_N), "FR_usrprint", "FR_usrprint_butt",
         [&] { return FR_usrprint->e_magnet_uid->text() == QString::number(id); }},
        {"Alt+T client register", alt(Qt::Key_T), "FR_users", "FR_usersbutt",
         [&] { return FR_users->usrQ->toInt(QStringLiteral("u_id")) == id; }},
        {"Alt+K cash desk", alt(Qt::Key_K), "FR_penztar", "FR_penztarbutt",
         [&] {
             return FR_penztar->e_penztar_uid->text() == QString::number(id) &&
                    FR_penztar->e_penztar_uname->text() == QStringLiteral("Ugró Ugo");
         }},
        {"Alt+G room booking", alt(Qt::Key_G), "FR_orafoglalas", "FR_foglalas_butt",
         handed("FR_orafoglalas")},
        {"Alt+I buffet list", alt(Qt::Key_I), "FR_bufelista", "FR_bufelista_butt", handed("FR_bufelista")},
        {"Alt+V controllers", alt(Qt::Key_V), "FR_vezstat", "FR_vezstatbutt", [] { return true; }},
    };
    // The client list must be open before the jump to the register, which looks for the client's
    // row in it.
    FR_users->OpenLists();
    for (const Jump& j : jumps) {
        SCOPED_TRACE(j.name);
        // Two jumps lead to FR_orafoglalas. Without the clearing, the hand-over of the first would
        // satisfy the check of the second.
        handedTo.clear();
        // The jump before may have left another screen and another client, so both are set again.
        // The assertion stops the test if the desk does not hold him, since a jump could then
        // carry nobody.
        F_Main->CurrentClientId = id;
        showDesk();
        ASSERT_EQ(F_Main->CurrentClientId, id);
        j.press();
        kvtest::processEvents();
        EXPECT_EQ(F_Main->ContentFrame, FindForm(QString::fromLatin1(j.content)))
            << (F_Main->ContentFrame ? F_Main->ContentFrame->objectName().toStdString() : std::string());
        EXPECT_EQ(F_Main->ButtonFrame, FindForm(QString::fromLatin1(j.buttons)));
        EXPECT_TRUE(j.carried());
    }
    // The register and its opening were inserted directly and are deleted again, so that later
    // tests do not find an open register 901.
    exec(QStringLiteral(
        "DELETE FROM kv_pzaras WHERE pz_penztar = 901; DELETE FROM kv_penztarak WHERE pz_id = 901"));
}

// Without a receiver of their own the built pass screen and sales list take the desk's client
// themselves: F3 starts a sale for him, a money row opens its pass or its sale.
TEST_F(DeskTest, TheBuiltPassScreenAndSalesListTakeTheDesksClient) {
    const int id = addClient(QStringLiteral("Vevő"), QStringLiteral("Vilma"));
    const int pass = passFor(id);
    exec(QStringLiteral("INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES (903, 'Recepció', 1)"));
    exec(QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_login) "
                        "VALUES (NOW(), 1, 903, 1, 'x')"));
    F_Main->RegisterId = 903;
    // The new row's id is returned and serves below as the source of the money row and as the row
    // that the sales list must stand on.
    const int sale = exec(QStringLiteral("INSERT INTO kv_bufehead (bh_user, bh_date, bh_summa, kv_klubid) "
                                         "VALUES (?, NOW(), 700, 1)"),
                          {id});
    row(id, 0, Clock::today().toString(QStringLiteral("yyyyMMdd")), QStringLiteral("080000"), pass);
    // Two money rows of 700: type 1 comes from a pass and type 7 from a sale, with the source's id
    // in pi_okid.
    for (const auto& [type, source] : {std::pair{1, pass}, std::pair{7, sale}})
        exec(QStringLiteral(
                 "INSERT INTO kv_penz_info (pi_uid, pi_cash, pi_type, pi_okid) VALUES (?, 700, ?, ?)"),
             {id, type, source});
    // A receiver left from elsewhere would take the hand-over and the built screens would stay
    // empty, so the test makes sure that there is none.
    ASSERT_FALSE(FindDeskReceiver(QStringLiteral("FR_berletkezeles")));
    ASSERT_FALSE(FindDeskReceiver(QStringLiteral("FR_bufelista")));

    F_Main->CurrentClientId = id;
    showDesk();
    key(Qt::Key_F3);
    kvtest::processEvents();
    ASSERT_EQ(F_Main->ContentFrame, FR_berletkezeles);
    EXPECT_EQ(FR_berletkezeles->e_berlet_uid->text(), QString::number(id));
    EXPECT_EQ(FR_berletkezeles->e_berlet_uname->text(), QStringLiteral("Vevő Vilma"));
    EXPECT_TRUE(FR_berletkezeles->FromReception);

    // Shows the desk again, since the jump before has left it, puts the money list on the row of
    // this type and presses Alt+P. A failed assertion in here ends just the lambda, and the test
    // goes on after it.
    auto source = [&](int type) {
        showDesk();
        ASSERT_TRUE(desk->penzinfoQ->locate(QStringLiteral("pi_type"), type));
        QTest::keyClick(F_Main, Qt::Key_P, Qt::AltModifier);
        QTest::qWait(200);
        kvtest::processEvents();
    };
    source(1);
    ASSERT_EQ(F_Main->ContentFrame, FR_berletkezeles);
    EXPECT_EQ(FR_berletkezeles->ClientFilter, id);
    // The pass list may not be ready when the frame appears, so the check waits up to 3 seconds
    // for it to open and stand on the pass.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return FR_berletkezeles->berletQ->isOpen() &&
                   FR_berletkezeles->berletQ->toInt(QStringLiteral("b_id")) == pass;
        },
        3000));
    // F3 had set this flag on the same frame. Opening a pass from a money row must take it off
    // again.
    EXPECT_FALSE(FR_berletkezeles->FromReception);
    source(7);
    ASSERT_EQ(F_Main->ContentFrame, FR_bufelista);
    ASSERT_TRUE(FR_bufelista->blQ->isOpen());
    EXPECT_EQ(FR_bufelista->blQ->toInt(QStringLiteral("bh_id")), sale);
    exec(QStringLiteral("DELETE FROM kv_bufehead WHERE bh_id = ?"), {sale});
    exec(QStringLiteral(
        "DELETE FROM kv_pzaras WHERE pz_penztar = 903; DELETE FROM kv_penztarak WHERE pz_id = 903"));
}

TEST_F(DeskTest, AMoneyRowOpensItsOwnSourceAndTheInvoiceTakesOnlyPassesNotInvoiced) {
    const int id = addClient(QStringLiteral("Fizető"), QStringLiteral("Ferenc"));
    const int passA = passFor(id);
    const int passB = passFor(id);
    // Pass B counts as invoiced as soon as it carries an invoice number, and that must keep it out
    // of the invoice at the end.
    exec(QStringLiteral("UPDATE kv_berletek SET b_szamla = 5 WHERE b_id = ?"), {passB});
    exec(QStringLiteral("INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES (902, 'Recepció', 1)"));
    const int opening =
        exec(QStringLiteral("INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, "
                            "pz_login) VALUES (NOW(), 1, 902, 1, 'x')"));
    F_Main->RegisterId = 902;
    // Writes a pay-in of 500 on the open register. Two calls make rows that differ in nothing but
    // their id, which is what makes the choice between them worth testing.
    auto payIn = [&] {
        return exec(QStringLiteral("INSERT INTO kv_ptetel (pt_uid, pt_cash, pt_type, pt_penztar, kv_klubid, "
                                   "pt_nyitasid) VALUES (?, 500, 4, 902, 1, ?)"),
                    {id, opening});
    };
    // An earlier pay-in of the same amount, before his visit, then the one of this visit.
    payIn();
    // The order of the inserts matters: this entry stands between the two pay-ins, so the first
    // belongs to the time before the visit and the second to the visit.
    row(id, 0, Clock::today().toString(QStringLiteral("yyyyMMdd")), QStringLiteral("080000"), passA);
    const int visitItem = payIn();
    // Three money rows of 1000 each, two from passes and one from a sale with the number 77. No
    // such sale is inserted: the recording receiver just notes the number.
    for (const auto& [type, source] : {std::pair{1, passA}, std::pair{9, passB}, std::pair{7, 77}})
        exec(QStringLiteral(
                 "INSERT INTO kv_penz_info (pi_uid, pi_cash, pi_type, pi_okid) VALUES (?, 1000, ?, ?)"),
             {id, type, source});
    receive(QStringLiteral("FR_berletkezeles"));
    receive(QStringLiteral("FR_bufelista"));
    receive(QStringLiteral("FR_szla"));
    F_Main->CurrentClientId = id;
    showDesk();
    // The three rows and the pay-in of this visit make 4, and 3 x 1000 + 500 makes 3500. Had the
    // earlier pay-in been counted, it would be 5 rows and 4000.
    ASSERT_EQ(desk->penzinfoQ->recordCount(), 4);
    EXPECT_EQ(desk->kv_sum->text(), QString::fromUtf8("3\u00a0500")); // grouped by a no-break space
    auto source = [&](int type) {
        showDesk();
        ASSERT_TRUE(desk->penzinfoQ->locate(QStringLiteral("pi_type"), type));
        QTest::keyClick(F_Main, Qt::Key_P, Qt::AltModifier);
        QTest::qWait(200);
    };

    source(1);
    EXPECT_EQ(handedTo.value(QStringLiteral("FR_berletkezeles")).operation, QStringLiteral("OpenFor"));
    // The row must hand over its own pass, with OpenFor and not with the NewSale that F3 uses.
    EXPECT_EQ(handedTo.value(QStringLiteral("FR_berletkezeles")).sourceId, passA);
    EXPECT_FALSE(static_cast<TFrameBase*>(FindForm(QStringLiteral("FR_berletkezeles")))->FromReception);
    source(7);
    EXPECT_EQ(handedTo.value(QStringLiteral("FR_bufelista")).operation, QStringLiteral("ShowSale"));
    EXPECT_EQ(handedTo.value(QStringLiteral("FR_bufelista")).sourceId, 77);
    EXPECT_EQ(F_Main->ContentFrame, FindForm(QStringLiteral("FR_bufelista")));
    source(4);
    EXPECT_EQ(F_Main->ContentFrame, FR_penztar);
    // Both pay-ins have the same client, amount and type, so the cash desk has to be placed by the
    // id of the one made during the visit.
    EXPECT_EQ(FR_penztar->ptQ->toInt(QStringLiteral("pt_id")), visitItem);

    // A simplified invoice paid otherwise than in cash, with the one pass not invoiced yet.
    showDesk();
    // The answers are used in the order of the questions: yes to the simplified invoice, no to
    // paying in cash. They lead to type 2 and payment mode 2 in the hand-over.
    answers = {true, false};
    QTest::keyClick(F_Main, Qt::Key_S, Qt::AltModifier);
    QTest::qWait(200);
    EXPECT_EQ(questions, (QStringList{text("epszla"), text("kpfiz")}));
    const DeskHandOver invoice = handedTo.value(QStringLiteral("FR_szla"));
    EXPECT_EQ(invoice.operation, QStringLiteral("Invoice"));
    EXPECT_EQ(invoice.clientId, id);
    EXPECT_EQ(invoice.type, 2);
    EXPECT_EQ(invoice.paymentMode, 2);
    EXPECT_TRUE(invoice.focusFund);
    // Both passes are on the money list, but B has its invoice number already, so A is the sole
    // item.
    EXPECT_EQ(invoice.items, QList<int>{passA});
    EXPECT_EQ(F_Main->ContentFrame, FindForm(QStringLiteral("FR_szla")));
    // Removes the pay-ins, the opening and the register, so that no open register 902 is left for
    // later tests.
    exec(QStringLiteral(
        "DELETE FROM kv_ptetel WHERE pt_penztar = 902; DELETE FROM kv_pzaras WHERE pz_penztar = 902; "
        "DELETE FROM kv_penztarak WHERE pz_id = 902"));
}
