// Locker keys and lendable items: the lending screen, the catalogue and the lent-items list driven by
// keys, their units of work cut at every point, and two desks lending one key at once.

#include "bufe.h"
#include "dbgrid.h"
#include "fixture.h"
#include "kiadhatok.h"
#include "kiadott.h"
#include "killhelper.h"
#include "lendables.h"
#include "oltozokulcs.h"
#include "quicklocate.h"
#include "termekek.h"
#include "users.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <atomic>
#include <thread>

namespace {

// The same numbers stand as literals in several SQL texts here, including the product insert in
// SetUp, so a change has to be made in both places.
constexpr int MenKey = 60, WomenKey = 61, Towel = 62;

// The tests mix two routes to the same tables: the screens, driven by keys, and the lending
// service on a connection of its own, which plays another desk. The helpers read the result back
// from the database, so a screen that merely shows the right thing does not pass.
class LockerTest : public ReceptionTest {
protected:
    void SetUp() override {
        ReceptionTest::SetUp();
        // The seed is run once per test process and its rows are kept for later tests. The flag is
        // set last, so a failed opening of the file leaves it unset and the next test tries again.
        static bool seeded = false;
        if (!seeded) {
            QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/06_reception_lockers.sql"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            // The seed goes in after the main form exists, so the texts are loaded again before
            // the tests compare messages with them.
            F_Main->LoadMessageTexts(F_Main->LanguageCode);
            seeded = true;
        }
        kvtest::MainFormEnv::sql(QStringLiteral(
            "DELETE FROM kv_kiadott_termekek; DELETE FROM kv_kiadott_log; DELETE FROM kv_kiadhato;"));
        // The screens work for the club of the main form; addItem and lend use the same club 1
        // unless told otherwise.
        F_Main->ClubId = 1;
        // The category decides what can be lent: 3 and 4 are offered by the catalogue's picker,
        // while the juice in category 2 is there to prove that it is left out.
        exec("INSERT INTO kv_cikk (c_id, c_name, c_kategoria) VALUES (60, 'Férfi öltözőkulcs', 3), "
             "(61, 'Női öltözőkulcs', 3), (62, 'Törölköző', 4), (63, 'Narancslé', 2)");
        // exec gives back the id of the new row. u_nem is 0 for the man and 1 for the woman, the
        // same numbers that ka_nem uses for the items.
        man = exec("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_nem) VALUES ('Kovács', 'Péter', 0)");
        woman = exec("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_nem) VALUES ('Szabó', 'Éva', 1)");
        // The products were written behind the screens' backs, so the product lists have to be
        // read again before a picker can offer them.
        FR_termekek->RefreshLists();
        // The screens' edits keep what an earlier test left in them, as they do between two uses.
        for (QLineEdit* e :
             {FR_kiadhatok->e_kia_klubid, FR_kiadhatok->e_kia_klubname, FR_kiadott->e_kiadott_cid,
              FR_kiadott->e_kiadott_cname, FR_kiadott->e_kiadott_uid})
            e->clear();
        // Comes last, so messages caused by the preparation are not taken for those of the test.
        env->resetMessageLine();
    }

    // gender is 0 for men, 1 for women and 2 for an item that suits anyone. The lent flag is left
    // to the default of the column, which the tests count on to mean free.
    static void addItem(int product, const QString& serial, int gender, int club = 1) {
        exec("INSERT INTO kv_kiadhato (ka_cid, ka_gyariszam, ka_nem, kv_klubid) VALUES (?, ?, ?, ?)",
             {product, serial, gender, club});
    }
    // Lent through the service on a desk of its own (club 1 unless told).
    static LendingService::Outcome lend(int product, const QString& serial, int client, int club = 1) {
        // A new connection for each call keeps this apart from the one the screens use, so its
        // effect reaches them through the database alone.
        auto db = kvtest::OpenRoot();
        DeskInfo desk;
        desk.clubId = club;
        return LendingService(*db).IssueItem(desk, product, client, serial);
    }
    // The item as "flag|holder|log rows of it" (holder 0 when none).
    static QString item(int product, const QString& serial) {
        // An item lent once reads 1, the holder's id and 1; after it is taken back it reads 0|0|2,
        // since the return adds a log row and removes none. A dash in front means that the item is
        // not in the catalogue.
        return value(
            "SELECT CONCAT(IFNULL((SELECT ka_kiadva FROM kv_kiadhato WHERE ka_cid = ? AND ka_gyariszam "
            "= ?), '-'), '|', IFNULL((SELECT kit_uid FROM kv_kiadott_termekek WHERE kit_cikk = ? AND "
            "kit_gyariszam = ?), 0), '|', (SELECT COUNT(*) FROM kv_kiadott_log WHERE kialog_cid = ? AND "
            "kialog_gyariszam = ?))",
            {product, serial, product, serial, product, serial});
    }
    // Keeps the order of the rows, so a comparison checks the sorting as well as the contents.
    static QStringList column(DataSet* q, const char* field) {
        QStringList out;
        for (int r = 0; r < q->recordCount(); ++r)
            out << q->valueAt(r, QString::fromLatin1(field)).toString();
        return out;
    }
    // Keys typed into a pick field, the first opening the pop-up, the rest into its search edit.
    static void pick(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        for (int i = 0; i < text.size(); ++i) {
            // The first key makes the pop-up take the focus, so the target is looked up again for
            // each later key. Sending them all to the field would miss the search edit.
            QWidget* target = i == 0 ? static_cast<QWidget*>(edit) : QApplication::focusWidget();
            QTest::keyClick(target, text[i].toLatin1());
            kvtest::processEvents();
        }
        // A failure here leaves just this helper; the test that called it goes on and fails at its
        // next check.
        ASSERT_TRUE(FR_QuickLocate->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        kvtest::processEvents();
    }
    void answer(bool yes) {
        // The old handler is destroyed before the new one is built. With a plain assignment its
        // destructor would run after the new handler had been installed.
        m_answer.reset();
        m_answer = std::make_unique<Dialogs::ScopedHandler>([yes](const Dialogs::Request&) { return yes; });
    }
    QWidget* desk() const { return FindForm(QStringLiteral("FR_azon_ugyfelek")); }

    int man = 0, woman = 0;
    // Holds the answer until the next call of answer() or the end of the test.
    std::unique_ptr<Dialogs::ScopedHandler> m_answer;
};

// ---- The lending screen ---------------------------------------------------------------------------------

TEST_F(LockerTest, AWomansFreeItemsAreHersAndAnyonesOfTheClubByLockerNumber) {
    // The serials go in out of order and must come back by number: as text, 10 and 11 would stand
    // before 2. Key 7 is missing because it is lent, 12 because it belongs to club 2. The towel
    // shows up for both clients.
    for (const char* s : {"10", "2", "11", "1", "9", "3", "4", "5", "6", "7", "8"})
        addItem(WomenKey, QString::fromLatin1(s), 1);
    addItem(WomenKey, QStringLiteral("12"), 1, 2); // another club's
    addItem(MenKey, QStringLiteral("3"), 0);
    addItem(Towel, QStringLiteral("20"), 2);
    ASSERT_EQ(lend(WomenKey, QStringLiteral("7"), man), LendingService::Outcome::Done);

    FR_oltozokulcs->OpenFor(woman);
    kvtest::processEvents();
    EXPECT_EQ(F_Main->ContentFrame, FR_oltozokulcs);
    EXPECT_EQ(FR_oltozokulcs->e_kint_uname->text(), QStringLiteral("Szabó Éva"));
    EXPECT_EQ(column(FR_oltozokulcs->sorozatszamokQ, "ka_gyariszam"),
              QStringList({"1", "2", "3", "4", "5", "6", "8", "9", "10", "11", "20"}));
    FR_oltozokulcs->OpenFor(man);
    EXPECT_EQ(column(FR_oltozokulcs->sorozatszamokQ, "ka_gyariszam"), QStringList({"3", "20"}));
}

// One long run at the lending screen in which each step starts from what the last one left, so
// steps cannot be moved or dropped without changing the expected log counts.
TEST_F(LockerTest, IssuingAndTakingBackKeysFromTheLendingScreen) {
    TFR_oltozokulcs* s = FR_oltozokulcs;
    for (const char* serial : {"9", "10", "11", "12"})
        addItem(WomenKey, QString::fromLatin1(serial), 1);
    addItem(Towel, QStringLiteral("20"), 2);
    FR_oltozokulcs->RefreshList();

    // What is missing is named, and nothing is written.
    s->OpenFor(woman);
    kvtest::processEvents();
    // The checks run in the order client, product, serial, and the first gap is the one named. A
    // client of 0 counts as missing just like an empty field.
    const struct {
        const char* client;
        const char* product;
        const char* serial;
        const char* message;
    } missing[] = {{"0", "61", "12", "e_kintuf"},
                   {"", "61", "12", "e_kintuf"},
                   {"5", "", "12", "e_kintc"},
                   {"5", "61", "", "e_kints"}};
    for (const auto& m : missing) {
        s->e_kint_uid->setText(QString::fromLatin1(m.client));
        s->e_kint_cid->setText(QString::fromLatin1(m.product));
        s->e_kint_serial->setText(QString::fromLatin1(m.serial));
        // F5 issues and F6 takes back; both go through the same checks, so each gap is tried with
        // both keys.
        key(Qt::Key_F5);
        // The first number of a message is 0 for a refusal and 1 for something done, here and in
        // the catalogue test.
        EXPECT_EQ(lastMessage(), std::make_pair(0, text(m.message))) << m.message;
        key(Qt::Key_F6);
        EXPECT_EQ(lastMessage(), std::make_pair(0, text(m.message))) << m.message;
    }
    EXPECT_EQ(count("kv_kiadott_termekek") + count("kv_kiadott_log"), 0);

    // Key 12 picked from her free list and issued: the desk comes back and she cannot leave.
    s->OpenFor(woman);
    kvtest::processEvents();
    // Picking the serial also fills in the product's id and name, so one field is enough to choose
    // the item.
    pick(s->e_kint_serial, QStringLiteral("12"));
    EXPECT_EQ(s->e_kint_cid->text(), QStringLiteral("61"));
    EXPECT_EQ(s->e_kint_cname->text(), QStringLiteral("Női öltözőkulcs"));
    EXPECT_EQ(s->e_kint_serial->text(), QStringLiteral("12"));
    key(Qt::Key_F5);
    EXPECT_EQ(F_Main->ContentFrame, desk());
    EXPECT_EQ(item(WomenKey, QStringLiteral("12")), QStringLiteral("1|%1|1").arg(woman));
    // kialog_dir is 1 for lending and 0 for taking back; the club in the log is that of the desk.
    EXPECT_EQ(value("SELECT CONCAT(kialog_uid, '|', kialog_dir, '|', kv_klubid) FROM kv_kiadott_log"),
              QStringLiteral("%1|1|1").arg(woman));
    EXPECT_TRUE(s->ClientHasItems(woman));
    EXPECT_FALSE(s->ClientHasItems(man));

    // The same key again: nothing happens, no message.
    s->OpenFor(woman);
    kvtest::processEvents();
    // The line is emptied first, so finding it empty after F5 shows that the key press itself said
    // nothing.
    env->resetMessageLine();
    // Typed in directly, because a key already lent is no longer in the free list to be picked
    // from.
    s->e_kint_cid->setText(QStringLiteral("61"));
    s->e_kint_serial->setText(QStringLiteral("12"));
    key(Qt::Key_F5);
    EXPECT_EQ(F_Main->ContentFrame, s);
    EXPECT_TRUE(env->messages().isEmpty());
    // The log count is still 1: lending a key again to its own holder adds no second row.
    EXPECT_EQ(item(WomenKey, QStringLiteral("12")), QStringLiteral("1|%1|1").arg(woman));

    // The towel picked by him while another desk lends it to her: refused, hers stays hers.
    s->OpenFor(man);
    kvtest::processEvents();
    // The pick has to come before the other desk's lending. The towel is then still on the screen
    // as free, and the refusal has to come from the state of the database at F5.
    pick(s->e_kint_serial, QStringLiteral("20"));
    ASSERT_EQ(lend(Towel, QStringLiteral("20"), woman), LendingService::Outcome::Done);
    key(Qt::Key_F5);
    EXPECT_EQ(F_Main->ContentFrame, s);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_kintout")));
    EXPECT_EQ(item(Towel, QStringLiteral("20")), QStringLiteral("1|%1|1").arg(woman));
    // A key she holds cannot be taken back from him.
    s->e_kint_cid->setText(QStringLiteral("61"));
    s->e_kint_serial->setText(QStringLiteral("12"));
    key(Qt::Key_F6);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_kintnh")));
    EXPECT_EQ(item(WomenKey, QStringLiteral("12")), QStringLiteral("1|%1|1").arg(woman));

    // Two items out: taking back one stays with the other filled in, the last goes back to the desk.
    s->OpenFor(woman);
    kvtest::processEvents();
    EXPECT_EQ(column(s->kintQ, "kit_gyariszam"), QStringList({"12", "20"}));
    // Opening the screen for someone who holds items fills in the first of them, so F6 works
    // without a pick.
    EXPECT_EQ(s->e_kint_serial->text(), QStringLiteral("12"));
    key(Qt::Key_F6);
    // With the towel still out the screen stays and moves on to it; after the second F6 nothing is
    // left and the desk comes back.
    EXPECT_EQ(F_Main->ContentFrame, s);
    EXPECT_EQ(item(WomenKey, QStringLiteral("12")), QStringLiteral("0|0|2"));
    EXPECT_EQ(s->e_kint_cid->text(), QString::number(Towel));
    EXPECT_EQ(s->e_kint_serial->text(), QStringLiteral("20"));
    key(Qt::Key_F6);
    EXPECT_EQ(F_Main->ContentFrame, desk());
    EXPECT_EQ(item(Towel, QStringLiteral("20")), QStringLiteral("0|0|2"));
    EXPECT_FALSE(s->ClientHasItems(woman));
    // In the order written: key 12 out, towel out, key 12 back, towel back. The refused tries in
    // between left no rows.
    EXPECT_EQ(value("SELECT GROUP_CONCAT(kialog_dir ORDER BY kialog_id) FROM kv_kiadott_log"),
              QStringLiteral("1,1,0,0"));
    // F9 goes back to the desk too.
    s->OpenFor(man);
    kvtest::processEvents();
    key(Qt::Key_F9);
    EXPECT_EQ(F_Main->ContentFrame, desk());
}

// The buffet's and the desk's locker-key field: whoever the lending screen shows, a key finds its holder.
TEST_F(LockerTest, TheLockerKeyFieldFindsTheHolderOfAKeyOut) {
    // The serials all begin with 1, so the first key leaves more than one candidate and the second
    // one decides.
    for (const char* serial : {"1", "11", "17"})
        addItem(WomenKey, QString::fromLatin1(serial), 1);
    addItem(MenKey, QStringLiteral("17"), 0);
    ASSERT_EQ(lend(WomenKey, QStringLiteral("11"), woman), LendingService::Outcome::Done);
    ASSERT_EQ(lend(MenKey, QStringLiteral("17"), man), LendingService::Outcome::Done);
    ASSERT_EQ(lend(WomenKey, QStringLiteral("1"), woman, 2),
              LendingService::Outcome::Done); // not this club's
    FR_oltozokulcs->RefreshList();
    FR_oltozokulcs->OpenFor(man); // the list narrowed to him
    kvtest::processEvents();
    // Makes sure that the list really is narrowed to his one key; otherwise the widening checked
    // below would prove nothing.
    ASSERT_EQ(FR_oltozokulcs->kintQ->recordCount(), 1);

    QLineEdit keyEdit(F_Main), uidEdit(F_Main);
    keyEdit.show();
    keyEdit.setFocus();
    // The event is built by hand because the picker is called directly, without a form's key
    // handler in between. The true it returns means that the key was taken.
    QKeyEvent first(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    ASSERT_TRUE(TFR_oltozokulcs::LockerKeyPicker(&keyEdit, &uidEdit, &first));
    kvtest::processEvents();
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    EXPECT_EQ(FR_QuickLocate->QuickDataSet(), FR_oltozokulcs->kintQ);
    // Both keys out at club 1 are listed although the list was narrowed to the man; key 1, lent at
    // club 2, is left out.
    EXPECT_EQ(column(FR_oltozokulcs->kintQ, "kit_gyariszam"), QStringList({"11", "17"}));
    QTest::keyClick(QApplication::focusWidget(), '1');
    kvtest::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    kvtest::processEvents();
    // The holder's id goes into the second edit and the serial into the first.
    EXPECT_EQ(uidEdit.text(), QString::number(woman));
    EXPECT_EQ(keyEdit.text(), QStringLiteral("11"));

    // The buffet's own key field, typed into as the operator does, with the list narrowed again: the
    // lending screen's picker with its columns, the holder into the buffet's client.
    FR_oltozokulcs->OpenFor(man);
    kvtest::processEvents();
    QLineEdit* buffetKey = FR_bufe->e_bufe_kulcs;
    buffetKey->clear();
    buffetKey->setFocus();
    QTest::keyClick(buffetKey, '1');
    kvtest::processEvents();
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    QStringList fields;
    // Writes each column as name and width, with a minus after a hidden one. The holder's id is
    // hidden: it is there to be copied, not shown.
    for (const QL_fileds& f : FR_QuickLocate->QuickFields)
        fields << f.field + QLatin1Char(':') + QString::number(f.width) + (f.visible ? "" : "-");
    EXPECT_EQ(fields, QStringList({"kit_gyariszam:90", "c_name:180", "name:180", "kit_uid:30-"}));
    QTest::keyClick(QApplication::focusWidget(), '1');
    kvtest::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    kvtest::processEvents();
    EXPECT_EQ(FR_bufe->e_bufe_uid->text(), QString::number(woman));
    EXPECT_EQ(buffetKey->text(), QStringLiteral("11"));
    // The buffet form is shared with later tests, so the client picked here must not stay in it.
    FR_bufe->ClearSaleForm();
}

// ---- The catalogue --------------------------------------------------------------------------------------

TEST_F(LockerTest, TheCatalogueSavesOneItemPerProductAndSerialAndGuardsLentProducts) {
    TFR_kiadhatok* s = FR_kiadhatok;
    s->RefreshList();
    show("FR_kiadhatok", "FR_kiadhatok_butt");
    key(Qt::Key_F4);
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_kiacid")));
    // The product picker lists the lendable categories only: "N" finds the women's key, not the juice.
    pick(s->e_kia_cname, QStringLiteral("N"));
    EXPECT_EQ(s->e_kia_cid->text(), QString::number(WomenKey));
    pick(s->e_kia_cname, QStringLiteral("T"));
    EXPECT_EQ(s->e_kia_cid->text(), QString::number(Towel));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("e_kiserial")));
    type(s->e_kia_serial, QStringLiteral("T1"));
    // This button stores 2, an item for anyone; rb_kia_no below stores 1.
    s->rb_nonem->click();
    type(s->e_proxy, QStringLiteral("AB12"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(0, text("klb_nerr")));
    s->e_kia_klubid->setText(QStringLiteral("1"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("kia_save")));
    // Reads the gender, the lent flag, the club and the proxy: 2|0|1|AB12 after the insert,
    // 1|0|2|CD34 after the update.
    const QString row = QStringLiteral("SELECT CONCAT(ka_nem, '|', ka_kiadva, '|', kv_klubid, '|', ka_proxy) "
                                       "FROM kv_kiadhato WHERE ka_cid = 62 AND ka_gyariszam = 'T1'");
    EXPECT_EQ(value(row), QStringLiteral("2|0|1|AB12"));
    EXPECT_EQ(s->kiadQ->str(QStringLiteral("ka_gyariszam")), QStringLiteral("T1"));
    // The same product and serial again updates it and inserts nothing.
    s->rb_kia_no->click();
    // Product and serial stay as they are and together identify the item, so everything else may
    // change, the club too.
    type(s->e_proxy, QStringLiteral("CD34"));
    s->e_kia_klubid->setText(QStringLiteral("2"));
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("kia_upd")));
    EXPECT_EQ(value(row), QStringLiteral("1|0|2|CD34"));
    EXPECT_EQ(count("kv_kiadhato"), 1);

    // Deleting: refused by product while one of its items is out, then because one was ever lent.
    addItem(WomenKey, QStringLiteral("1"), 1);
    addItem(WomenKey, QStringLiteral("2"), 1);
    addItem(MenKey, QStringLiteral("1"), 0);
    ASSERT_EQ(lend(WomenKey, QStringLiteral("1"), woman), LendingService::Outcome::Done);
    s->RefreshList();
    // Moves the list to the row of the given product and serial, which fills the edits that F8
    // works from. The product has to be compared too, because serial 1 exists for both keys.
    auto choose = [&](int product, const char* serial) {
        for (int r = 0; r < s->kiadQ->recordCount(); ++r)
            if (s->kiadQ->valueAt(r, QStringLiteral("ka_cid")).toInt() == product &&
                s->kiadQ->valueAt(r, QStringLiteral("ka_gyariszam")).toString() == QLatin1String(serial))
                s->kiadQ->moveTo(r);
        kvtest::processEvents();
        ASSERT_EQ(s->e_kia_serial->text(), QString::fromLatin1(serial));
    };
    // The guard alone names its table too, and lets a product never lent go.
    EXPECT_TRUE(s->ItemInUse(WomenKey));
    EXPECT_EQ(lastMessage(), std::make_pair(0, delref("kv_kiadott_termekek")));
    EXPECT_FALSE(s->ItemInUse(MenKey));
    answer(true);
    // Key 2 was never lent; it is refused because key 1 of the same product is out.
    choose(WomenKey, "2");
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(0, delref("kv_kiadott_termekek")));
    {
        auto db = kvtest::OpenRoot();
        // Taken back by the service, not the screen, so the row chosen in the list stays and the
        // same F8 can be tried again.
        ASSERT_EQ(LendingService(*db).TakeBackItem(DeskInfo(), WomenKey, woman, QStringLiteral("1")),
                  LendingService::Outcome::Done);
    }
    key(Qt::Key_F8);
    // Nobody holds an item of this product now, but the log remembers the lending, and that is
    // enough to keep it.
    EXPECT_EQ(lastMessage(), std::make_pair(0, delref("kv_kiadott_log")));
    EXPECT_EQ(count("kv_kiadhato", "ka_cid = 61"), 2);
    // No on the question keeps it; a product never lent goes.
    choose(MenKey, "1");
    answer(false);
    key(Qt::Key_F8);
    EXPECT_EQ(count("kv_kiadhato", "ka_cid = 60"), 1);
    answer(true);
    key(Qt::Key_F8);
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("kia_del")));
    EXPECT_EQ(count("kv_kiadhato", "ka_cid = 60"), 0);
    // The two women's keys and the towel T1 are left.
    EXPECT_EQ(s->kiadQ->recordCount(), 3);
}

// ---- The lent-items list --------------------------------------------------------------------------------

TEST_F(LockerTest, TheLentItemsListNarrowsToTheCurrentClientAndHandsHimToTheDesk) {
    addItem(WomenKey, QStringLiteral("5"), 1);
    addItem(MenKey, QStringLiteral("8"), 0, 2);
    ASSERT_EQ(lend(WomenKey, QStringLiteral("5"), woman), LendingService::Outcome::Done);
    ASSERT_EQ(lend(MenKey, QStringLiteral("8"), man, 2), LendingService::Outcome::Done);
    TFR_kiadott* s = FR_kiadott;
    // Every club's items with client 0 and product 0.
    ASSERT_TRUE(s->Filter(0, 0));
    EXPECT_EQ(s->kiatQ->recordCount(), 2);
    ASSERT_TRUE(s->Filter(0, MenKey));
    EXPECT_EQ(column(s->kiatQ, "nev"), QStringList({"Kovács Péter"}));

    // Set before the screen opens, because the screen takes its client from the main form at that
    // moment.
    F_Main->CurrentClientId = man;
    show("FR_kiadott", "FR_kiadott_but");
    EXPECT_EQ(s->e_kiadott_uname->text(), QStringLiteral("Kovács Péter"));
    EXPECT_EQ(column(s->kiatQ, "kit_gyariszam"), QStringList({"8"}));
    // Cleared so that the id found after F9 can have come just from the row in the list.
    F_Main->CurrentClientId = 0;
    s->e_kiadott_uid->setText(QStringLiteral("0"));
    // With the client at 0 the product narrows alone, and the woman's row is the one F9 works on.
    s->e_kiadott_cid->setText(QString::number(WomenKey));
    ASSERT_EQ(column(s->kiatQ, "kit_uid"), QStringList({QString::number(woman)}));
    key(Qt::Key_F9);
    EXPECT_EQ(F_Main->CurrentClientId, woman);
    EXPECT_EQ(F_Main->ContentFrame, desk());
}

// ---- Units of work --------------------------------------------------------------------------------------

// Two desks lending the same keys to two clients at once: each key goes to one of them.
TEST_F(LockerTest, TwoDesksLendingOneKeyToTwoClientsAtOnceOneWins) {
    constexpr int keys = 30;
    // The items suit anyone, so neither client can be refused for another reason than losing the
    // race.
    for (int k = 1; k <= keys; ++k)
        addItem(WomenKey, QString::number(k), 2);
    // Counted from both threads at once, hence atomic; the checks wait until both are joined.
    std::atomic<int> done{0}, refused{0}, other{0};
    auto deskRun = [&](int client) {
        // Each thread has its own connection and service, so the two meet in the database alone,
        // as two desks do.
        auto db = kvtest::OpenRoot();
        LendingService svc(*db);
        DeskInfo d;
        d.clubId = 1;
        for (int k = 1; k <= keys; ++k) {
            switch (svc.IssueItem(d, WomenKey, client, QString::number(k))) {
            case LendingService::Outcome::Done:
                ++done;
                break;
            case LendingService::Outcome::OutWithOther:
                ++refused;
                break;
            // Collects any other outcome, an error included. Expecting 0 here means that a
            // collision has to end as a proper refusal.
            default:
                ++other;
            }
        }
    };
    std::thread one(deskRun, man), two(deskRun, woman);
    one.join();
    two.join();
    // Sixty calls in all: each key gives one success and one refusal, which makes 30 of each.
    EXPECT_EQ(done, keys);
    EXPECT_EQ(refused, keys);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(count("kv_kiadott_termekek"), keys);
    EXPECT_EQ(count("kv_kiadott_log"), keys);
    EXPECT_EQ(count("kv_kiadhato", "ka_kiadva = 1"), keys);
    // Every log row names the one holder of its key.
    EXPECT_EQ(count("kv_kiadott_log l JOIN kv_kiadott_termekek t ON t.kit_cikk = l.kialog_cid AND "
                    "t.kit_gyariszam = l.kialog_gyariszam AND t.kit_uid = l.kialog_uid"),
              keys);
}

// One unit of work to be cut at each kill point. The setup runs again for every cut, so it has to
// restore the before state whatever the last run left.
struct UnitCase {
    const char* name;
    std::function<void()> setup;
    std::function<bool(QString& error)> operation;
    QString state; // a select of one text column
    // What the select gives when nothing was done, and below it what it gives when the unit was
    // done once; anything else is half a unit or a doubled one.
    QString before;
    QString after;
};

// Each unit is repeated with the connection cut at a different point. It has to end done and its
// rows have to show it done exactly once, neither half written nor written twice.
TEST_F(LockerTest, EveryLendingAndCatalogueUnitIsDoneWhollyOnceAtEveryKillPoint) {
    auto db = kvtest::OpenRoot();
    LendingService svc(*db);
    DeskInfo d;
    d.clubId = 1;
    const int w = woman;
    // Clears the holder and the log of one women's key and writes the item anew with the given
    // flag, 0 for free and 1 for out. REPLACE works whether or not the row is still there.
    auto reset = [](const char* s, int flag) {
        const QString serial = QString::fromLatin1(s);
        exec("DELETE FROM kv_kiadott_termekek WHERE kit_cikk = 61 AND kit_gyariszam = ?", {serial});
        exec("DELETE FROM kv_kiadott_log WHERE kialog_cid = 61 AND kialog_gyariszam = ?", {serial});
        exec("REPLACE INTO kv_kiadhato (ka_cid, ka_gyariszam, ka_nem, ka_kiadva, kv_klubid) VALUES (61, ?, "
             "1, ?, 1)",
             {serial, flag});
    };
    auto expect = [&](LendingService::Outcome wanted) {
        // The outcome wanted is copied, because the parameter is gone by the time the inner
        // function runs. The service call is its argument and so is finished before the error is
        // read.
        return [&svc, wanted](LendingService::Outcome o, QString& error) {
            error = svc.error();
            return o == wanted;
        };
    };
    // Gives lent flag, holder rows and log rows, such as 1|1|1 for a key issued once. A second log
    // row from a repeated unit would show as 1|1|2. MAX makes the select return a row even if the
    // item is missing.
    const QString itemState = QStringLiteral(
        "SELECT CONCAT(IFNULL(MAX(ka_kiadva), '-'), '|', (SELECT COUNT(*) FROM kv_kiadott_termekek WHERE "
        "kit_cikk "
        "= 61 AND kit_gyariszam = '%1'), '|', (SELECT COUNT(*) FROM kv_kiadott_log WHERE kialog_cid = 61 AND "
        "kialog_gyariszam = '%1')) FROM kv_kiadhato WHERE ka_cid = 61 AND ka_gyariszam = '%1'");
    const UnitCase cases[] = {
        {"issuing a key", [&] { reset("12", 0); },
         [&](QString& e) {
             return expect(LendingService::Outcome::Done)(svc.IssueItem(d, WomenKey, w, QStringLiteral("12")),
                                                          e);
         },
         itemState.arg(12), "0|0|0", "1|1|1"},
        {"taking a key back",
         [&] {
             // Starts from a key that is out with a holder but without a log row, so the one log
             // row expected afterwards is that of the return.
             reset("13", 1);
             exec("INSERT INTO kv_kiadott_termekek (kit_cikk, kit_gyariszam, kit_uid, kv_klubid) VALUES (61, "
                  "'13', "
                  "?, 1)",
                  {w});
         },
         [&](QString& e) {
             return expect(LendingService::Outcome::Done)(
                 svc.TakeBackItem(d, WomenKey, w, QStringLiteral("13")), e);
         },
         itemState.arg(13), "1|1|0", "0|0|1"},
        {"saving a new catalogue item",
         [] { exec("DELETE FROM kv_kiadhato WHERE ka_cid = 62 AND ka_gyariszam = 'T5'"); },
         [&](QString& e) {
             // The state counts the rows of every towel, so this case has to run before the next
             // one, which leaves T6 in the table.
             return expect(LendingService::Outcome::Inserted)(
                 svc.SaveItem(Towel, QStringLiteral("T5"), 2, 1, QStringLiteral("P5")), e);
         },
         "SELECT CONCAT(COUNT(*), '|', IFNULL(MAX(ka_proxy), '-')) FROM kv_kiadhato WHERE ka_cid = 62", "0|-",
         "1|P5"},
        {"updating a catalogue item",
         [] {
             // Puts the old values back before each cut, since a finished run has changed them.
             // 01A becomes 12B: gender, club and proxy change together or not at all.
             exec("REPLACE INTO kv_kiadhato (ka_cid, ka_gyariszam, ka_nem, kv_klubid, ka_proxy) VALUES (62, "
                  "'T6', 0, "
                  "1, 'A')");
         },
         [&](QString& e) {
             return expect(LendingService::Outcome::Updated)(
                 svc.SaveItem(Towel, QStringLiteral("T6"), 1, 2, QStringLiteral("B")), e);
         },
         "SELECT CONCAT(ka_nem, kv_klubid, ka_proxy) FROM kv_kiadhato WHERE ka_cid = 62 AND ka_gyariszam = "
         "'T6'",
         "01A", "12B"},
        {"deleting a catalogue item",
         [] { exec("INSERT IGNORE INTO kv_kiadhato (ka_cid, ka_gyariszam) VALUES (60, '40')"); },
         [&](QString& e) {
             // The setup inserts the item if the last run deleted it and leaves it alone if it is
             // still there, so the count starts from 1 each time.
             return expect(LendingService::Outcome::Done)(svc.DeleteItem(MenKey, QStringLiteral("40")), e);
         },
         "SELECT COUNT(*) FROM kv_kiadhato WHERE ka_cid = 60", "1", "0"},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<kvtest::KillRun> runs =
            kvtest::ForEachKillPoint(*db, c.setup, c.operation, [&](const kvtest::KillRun& run) {
                const std::string where = run.describe().toStdString();
                // A run that reports failure is held to the before state, so this line still tells
                // a clean failure from a half-written unit when the next check fails.
                EXPECT_EQ(value(c.state), run.ok ? c.after : c.before)
                    << where << " " << run.error.toStdString();
                EXPECT_TRUE(run.ok) << where << " " << run.error.toStdString();
            });
        // Guards against an empty loop: with no kill points found, the checks above would not have
        // run and the case would pass for nothing.
        EXPECT_GE(runs.size(), 5);
    }
}

} // namespace
