// The clubs screen, reached by F9 of the settings: clubs saved and changed through its keys, a club
// kept while entries or exits were booked in it (also one that another desk is booking at that very
// moment), deleted at once otherwise, and the seller block of the invoices filled from it.

#include "dataset.h"
#include "dbgrid.h"
#include "klubok.h"
#include "otherdesk.h"
#include "settingsfixture.h"
#include "sqlhelpers.h"
#include "transaction.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <unistd.h>

namespace {

// The tests work on clubs whose names start with a prefix of this process, so they can be told
// from other rows of kv_klubid and removed at the end. Clubs are made through the screen's keys or
// by SQL, and the results are read from the message line, the edits and the tables.
class ClubsTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        fkey(Qt::Key_F9);
        ASSERT_EQ(F_Main->ContentFrame, FR_klubok);
        ASSERT_EQ(F_Main->ButtonFrame, FR_klubok_butt);
        env->resetMessageLine();
        // Records the text of every dialog that comes up during the test, which lets a test state
        // that a key asked nothing.
        m_questions = std::make_unique<Dialogs::ScopedHandler>([this](const Dialogs::Request& r) {
            questions << r.text;
            return true;
        });
    }
    void TearDown() override {
        m_questions.reset();
        // The bookings go before the clubs, because they are found through the clubs' names; with
        // the clubs deleted first the inner select would be empty and the bookings would stay. One
        // arg call fills all three places of %1, and the doubled percent sign matches just as a
        // single one does in LIKE.
        kvtest::MainFormEnv::sql(
            QStringLiteral("DELETE FROM kv_kibe_lepesek WHERE kv_klubid IN (SELECT ki_id FROM "
                           "kv_klubid WHERE ki_name LIKE '%1%%');"
                           "DELETE FROM kv_penztarak WHERE pz_name LIKE '%1%%';"
                           "DELETE FROM kv_klubid WHERE ki_name LIKE '%1%%';")
                .arg(prefix()));
        SettingsTest::TearDown();
    }

    // The names of this test's clubs begin with it.
    static QString prefix() { return QStringLiteral("Tklub%1 ").arg(getpid()); }
    // Returns 0 when no club has the name and also when the select fails, so callers check for an
    // id above 0 before they use it.
    static int clubId(const QString& name) {
        DataSet ds(F_Main->DB);
        QString error;
        SqlSelect(&ds, Sql("select ki_id from kv_klubid where ki_name = ?", {name}), error);
        return ds.isOpen() && !ds.isEmpty() ? ds.toInt(QStringLiteral("ki_id")) : 0;
    }
    // A club made by the screen's keys: F4, the edits, F2.
    int newClub(const QString& name) {
        fkey(Qt::Key_F4);
        type(FR_klubok->e_beall_klubname, name);
        fkey(Qt::Key_F2);
        // The id is looked up by name, so a save that was refused shows as 0 here.
        return clubId(name);
    }
    static void exitIn(int club) {
        // Written straight into the table: only the row's club id matters to the clubs screen, not
        // how the booking was made.
        kvtest::MainFormEnv::sql(
            QStringLiteral("INSERT INTO kv_kibe_lepesek (kb_user, kb_irany, kb_datum, "
                           "kb_idopont, kv_klubid) VALUES (0, 1, '20240315', '101500', %1)")
                .arg(club));
    }
    // The last n messages as "level|text", oldest first. With five messages and n = 1 the loop
    // starts at 4; with fewer than n it starts at 0 and returns them all.
    QStringList lastMessages(int n) const {
        QStringList out;
        const auto m = env->messages();
        for (int i = qMax(0, int(m.size()) - n); i < m.size(); ++i)
            out << QStringLiteral("%1|%2").arg(m[i].first).arg(m[i].second);
        return out;
    }
    // Expected messages are taken from the loaded language texts, so the tests depend on the keys
    // and not on the wording.
    static QString text(const char* key) { return F_Main->GetLngText(QLatin1String(key)); }

    QStringList questions;

private:
    std::unique_ptr<Dialogs::ScopedHandler> m_questions;
};

TEST_F(ClubsTest, F2SavesANewClubWithItsCompanyAndChangesOneItKeeps) {
    const QString name = prefix() + QStringLiteral("Pest");
    fkey(Qt::Key_F4);
    // Id 0 marks a club that is not stored yet; F2 inserts on it and updates on any other id.
    EXPECT_EQ(FR_klubok->e_beall_klub->text(), QStringLiteral("0"));
    EXPECT_TRUE(FR_klubok->e_beall_klubname->hasFocus());
    // Entering the id edit passes the focus on to the name.
    FR_klubok->e_beall_klub->setFocus();
    EXPECT_TRUE(FR_klubok->e_beall_klubname->hasFocus());

    // No name: nothing is inserted.
    const int before = FR_klubok->klubQ->recordCount();
    fkey(Qt::Key_F2);
    EXPECT_EQ(lastMessages(1), QStringList{QStringLiteral("0|") + text("klb_nerr")});
    // Read again from the server, so the count would show a row that was inserted without the list
    // knowing it.
    FR_klubok->klubQ->refresh();
    EXPECT_EQ(FR_klubok->klubQ->recordCount(), before);

    // One table drives both the typing and the check, so each edit is tied to the column it must
    // end up in. The company name has an apostrophe to show that values are stored exactly.
    struct Field {
        QLineEdit* edit;
        const char* column;
        QString value;
    } const fields[] = {
        {FR_klubok->e_beall_klubname, "ki_name", name},
        {FR_klubok->e_cim, "ki_cim", QStringLiteral("1111 Budapest, Próba u. 1.")},
        {FR_klubok->e_klub_cegnev, "ki_cegnev", QStringLiteral("Próba's Kft.")},
        {FR_klubok->e_klub_adoszam, "ki_adoszam", QStringLiteral("11111111-2-41")},
        {FR_klubok->e_klub_szamlaszam, "ki_szamlaszam", QStringLiteral("11111111-22222222")},
        {FR_klubok->e_klub_email, "ki_email", QStringLiteral("pest@proba.example")},
    };
    for (const Field& f : fields)
        type(f.edit, f.value);
    fkey(Qt::Key_F2);
    const int id = clubId(name);
    ASSERT_GT(id, 0);
    EXPECT_EQ(lastMessages(1), QStringList{QStringLiteral("1|") + text("klb_sav")});
    // The list stands on the new club and the edits show it.
    EXPECT_EQ(FR_klubok->klubQ->toInt(QStringLiteral("ki_id")), id);
    EXPECT_EQ(FR_klubok->e_beall_klub->text(), QString::number(id));
    for (const Field& f : fields) {
        SCOPED_TRACE(f.column);
        DataSet ds(F_Main->DB);
        // A placeholder can stand for a value but not for a column name, so the column is put in
        // as text and only the id is bound.
        ASSERT_TRUE(ds.open(
            Sql(QStringLiteral("select %1 as v from kv_klubid where ki_id = ?").arg(QLatin1String(f.column)),
                {id})));
        EXPECT_EQ(ds.str(QStringLiteral("v")), f.value);
        EXPECT_EQ(f.edit->text(), f.value);
    }

    // A club that exists may be saved with an empty name.
    type(FR_klubok->e_beall_klubname, QString());
    type(FR_klubok->e_cim, QStringLiteral("1111 Budapest, Új u. 2."));
    // The id edit still holds the saved club, so this F2 takes the update path and reports klb_upd
    // instead of klb_sav.
    fkey(Qt::Key_F2);
    EXPECT_EQ(lastMessages(1), QStringList{QStringLiteral("1|") + text("klb_upd")});
    DataSet ds(F_Main->DB);
    ASSERT_TRUE(ds.open(Sql("select ki_name, ki_cim from kv_klubid where ki_id = ?", {id})));
    EXPECT_EQ(ds.str(QStringLiteral("ki_name")), QString());
    EXPECT_EQ(ds.str(QStringLiteral("ki_cim")), QStringLiteral("1111 Budapest, Új u. 2."));
    // TearDown finds the clubs by their name, so the emptied name is put back; otherwise this row
    // would stay in the database.
    kvtest::MainFormEnv::sql(
        QStringLiteral("UPDATE kv_klubid SET ki_name = '%1' WHERE ki_id = %2").arg(name).arg(id));

    // Every club picker lists the new club: klubQ is theirs.
    EXPECT_TRUE(FR_klubok->klubQ->locate(QStringLiteral("ki_id"), id));
}

TEST_F(ClubsTest, F8DeletesAtOnceUnlessEntriesOrExitsWereBookedInTheClub) {
    const int used = newClub(prefix() + QStringLiteral("Belépős"));
    const int free = newClub(prefix() + QStringLiteral("Üres"));
    ASSERT_GT(used, 0);
    ASSERT_GT(free, 0);
    // One booked exit is enough to keep the club.
    exitIn(used);
    // Other tables that hold its id do not keep a club.
    kvtest::MainFormEnv::sql(
        QStringLiteral("INSERT INTO kv_penztarak (pz_name, kv_klubid) VALUES ('%1pénztár', %2)")
            .arg(prefix())
            .arg(free));
    struct Case {
        int id;
        bool stays;
        // A refusal has level 0 and names the table that holds the club, after the delref text; a
        // deletion has level 1.
        QString message;
    } const cases[] = {
        {used, true, QStringLiteral("0|") + text("delref") + QStringLiteral(" (kv_kibe_lepesek)")},
        {free, false, QStringLiteral("1|") + text("klb_del")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(FR_klubok->klubQ->locate(QStringLiteral("ki_id"), c.id));
        // Locate moves the list only as far as the row; this call brings that club into the edits,
        // and the id is checked before F8 is pressed.
        FR_klubok->ShowClub();
        EXPECT_EQ(FR_klubok->e_beall_klub->text(), QString::number(c.id));
        env->resetMessageLine();
        fkey(Qt::Key_F8);
        EXPECT_EQ(lastMessages(1), QStringList{c.message});
        DataSet ds(F_Main->DB);
        ASSERT_TRUE(ds.open(Sql("select count(*) as n from kv_klubid where ki_id = ?", {c.id})));
        EXPECT_EQ(ds.toInt(QStringLiteral("n")), c.stays ? 1 : 0);
        // ClubInUse must agree with what F8 did, and it stays false for the free club although a
        // row of kv_penztarak still has its id.
        EXPECT_EQ(FR_klubok->ClubInUse(c.id), c.stays);
    }
    EXPECT_TRUE(questions.isEmpty()); // F8 asks nothing
    // A new club's id 0 deletes nothing.
    fkey(Qt::Key_F4);
    // F4 has put the id edit back to 0; the messages are cleared so that any word from F8 would be
    // seen.
    env->resetMessageLine();
    fkey(Qt::Key_F8);
    EXPECT_TRUE(env->messages().isEmpty());
}

TEST_F(ClubsTest, AnEntryBookedAtAnotherDeskWhileTheClubIsDeletedKeepsTheClub) {
    const int club = newClub(prefix() + QStringLiteral("Verseny"));
    ASSERT_GT(club, 0);
    ASSERT_TRUE(FR_klubok->klubQ->locate(QStringLiteral("ki_id"), club));
    FR_klubok->ShowClub();
    // Set by the other desk's work and polled by the test while both run, hence atomic.
    std::atomic<bool> inserted{false};
    QString otherError;
    // The other desk books an entry in the club and commits a moment later.
    kvtest::OtherDesk other([&](DbConnection& db) {
        RunInTransaction(
            db,
            [&](Transaction&) {
                // The data set uses the other desk's own connection; on F_Main->DB the insert
                // would belong to the same session as the delete and nothing would compete.
                DataSet ds(&db);
                QString e;
                if (!SqlExec(&ds,
                             Sql("insert into kv_kibe_lepesek (kb_user, kb_irany, kb_datum, kb_idopont, "
                                 "kv_klubid) values (0, 0, '20240315', '101500', ?)",
                                 {club}),
                             e)) {
                    // The error is kept and false returned, so a failed insert ends the unit
                    // without a commit and is reported by the check on otherError.
                    otherError = e;
                    return false;
                }
                // Raised after the insert but before the commit, so F8 is pressed while the
                // booking exists and other sessions cannot yet count on it.
                inserted = true;
                // Keeps the transaction open for a second and a half, long enough for F8 to meet
                // it uncommitted.
                QThread::msleep(1500);
                return true;
            },
            otherError);
    });
    // F8 pressed before the insert would find a free club and delete it, so the test waits for the
    // flag, at most ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inserted.load(); }, 10000));
    env->resetMessageLine();
    QElapsedTimer waited;
    waited.start();
    fkey(Qt::Key_F8);
    // The other desk has to be done before otherError is read, since its work writes that string.
    ASSERT_TRUE(other.finish(10000));
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    // The delete waited for the other desk's unit and counted its entry.
    EXPECT_GT(waited.elapsed(), 500);
    // The refusal names the booking table, which shows that the entry committed by the other desk
    // was counted.
    EXPECT_EQ(lastMessages(1),
              QStringList{QStringLiteral("0|") + text("delref") + QStringLiteral(" (kv_kibe_lepesek)")});
    EXPECT_GT(clubId(prefix() + QStringLiteral("Verseny")), 0);
}

TEST_F(ClubsTest, TheSellerBlockComesFromTheWorkstationsClubOrStaysEmpty) {
    const QString name = prefix() + QStringLiteral("Számlázó");
    kvtest::MainFormEnv::sql(
        QStringLiteral("INSERT INTO kv_klubid (ki_name, ki_cim, ki_cegnev, ki_adoszam, ki_szamlaszam) VALUES "
                       "('%1', 'Cím 1', 'Cég Kft.', '123-4', '1111-2222')")
            .arg(name));
    const int club = clubId(name);
    ASSERT_GT(club, 0);
    DataSet last(F_Main->DB);
    // One above the highest id is sure to have no row: if the highest is 41, the case uses 42.
    ASSERT_TRUE(last.open(Sql("select max(ki_id) + 1 as missing from kv_klubid")));
    const int missing = last.toInt(QStringLiteral("missing"));
    QLineEdit company, address, tax, account;
    const int clubBefore = F_Main->ClubId;
    // The workstation's club is put back however the test ends, also when an ASSERT returns early.
    auto restore = qScopeGuard([&] { F_Main->ClubId = clubBefore; });
    struct Case {
        const char* name;
        int club;
        bool withAddress;
        QStringList expected; // company, address, tax number, account
    } const cases[] = {
        {"the workstation's club", club, true, {"Cég Kft.", "Cím 1", "123-4", "1111-2222"}},
        {"without an address edit", club, false, {"Cég Kft.", "régi", "123-4", "1111-2222"}},
        {"a club without a row", missing, true, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every edit starts with an old text, so an edit that was cleared can be told from one
        // that was never touched.
        for (QLineEdit* e : {&company, &address, &tax, &account})
            e->setText(QStringLiteral("régi"));
        F_Main->ClubId = c.club;
        // A null address edit is allowed and skipped: in the second case the separate address edit
        // keeps "régi" while the other three are filled. A club without a row empties all four, so
        // no seller data of an earlier club is left.
        FR_klubok->FillSellerData(
            SellerControls{&company, c.withAddress ? &address : nullptr, &tax, &account});
        EXPECT_EQ((QStringList{company.text(), address.text(), tax.text(), account.text()}), c.expected);
    }
    // A missing club is not reported either; the empty block is the only sign of it.
    EXPECT_TRUE(env->messages().isEmpty());
}

} // namespace
