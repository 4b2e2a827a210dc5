/*
 * Saves, copies, deletes and pays into client groups through ClientGroupService, and reads the
 * stored columns back by SQL, so that the database row is checked and not just the answer. A
 * GroupForm carries the typed texts: with its id unset SaveGroup inserts, with the id of a saved
 * group it updates, and the id in the result leads the later reads. The balance needs care: the
 * form also holds the amount it was showing, and a save books the difference between typed and
 * shown. The delete test puts one reference at a time into the tables of GroupRefTables.
 */
#include "clientgroups.h"
#include "fixture.h"

namespace {
class GroupsTest : public ClientsTest {
protected:
    void SetUp() override {
        ClientsTest::SetUp();
        groups = std::make_unique<ClientGroupService>(*conn);
    }
    // Fields are texts as an operator would type them, the balance with a space between the
    // thousands. The category is read at the moment of the call, so a test that wants one has to
    // set it before calling.
    GroupForm form(const QString& name) {
        GroupForm f;
        f.csoport = name;
        f.megjegyzes = QStringLiteral("Hétfő és szerda, 7:00");
        f.arkategoria = QString::number(category);
        f.belepeslimit = QStringLiteral("12");
        f.kontakt = QStringLiteral("0");
        f.egyenleg = QStringLiteral("25 000");
        f.alair = true;
        f.cegkod = false;
        return f;
    }
    // A placeholder cannot stand for a column name, so the column is put into the SQL text; pass
    // literals from the tests and nothing else. The id is bound.
    QVariant groupValue(int id, const char* col) {
        return value(
            QStringLiteral("SELECT %1 FROM kv_ucsoportok WHERE ucs_id = ?").arg(QString::fromLatin1(col)),
            {id});
    }
    Money groupBalance(int id) { return Money::fromVariant(groupValue(id, "ucs_egyenleg")); }

    std::unique_ptr<ClientGroupService> groups;
    int category = 0;
};
} // namespace

TEST_F(GroupsTest, SaveInsertsUpdatesAndRefusesANamelessGroup) {
    category = addPriceCategory(QStringLiteral("Céges"), 2, 0, 0);
    GroupForm f = form(QString());
    GroupSaveResult r = groups->SaveGroup(f, 4);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messageKey, QStringLiteral("err_ucsnev"));
    // The refusal comes before anything is written: no row is left behind.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM kv_ucsoportok")).toInt(), 0);

    f = form(QStringLiteral("Reggeli jóga"));
    r = groups->SaveGroup(f, 4);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.inserted);
    EXPECT_EQ(r.messageKey, QStringLiteral("ucs_save"));
    const int id = r.id;
    EXPECT_EQ(groupValue(id, "ucs_csoport").toString(), QStringLiteral("Reggeli jóga"));
    EXPECT_EQ(groupValue(id, "ucs_megjegyzes").toString(), QStringLiteral("Hétfő és szerda, 7:00"));
    EXPECT_EQ(groupValue(id, "ucs_arkategoria").toInt(), category);
    EXPECT_EQ(groupValue(id, "ucs_belepeslimit").toInt(), 12);
    EXPECT_TRUE(groupValue(id, "ucs_uid").isNull()); // contact 0: none
    EXPECT_EQ(groupValue(id, "kv_klubid").toInt(), 4);
    EXPECT_EQ(groupBalance(id), M("25000"));
    EXPECT_EQ(groupValue(id, "ucs_alair").toInt(), 1);
    EXPECT_EQ(groupValue(id, "ucs_cegkod").toInt(), 0);

    DataSet ucsopQ(conn.get());
    ASSERT_TRUE(groups->OpenList(&ucsopQ));
    ASSERT_TRUE(ucsopQ.locate(QStringLiteral("ucs_id"), id));
    // The list makes the group's code from its id: group 7 would show as "B 7".
    EXPECT_EQ(ucsopQ.str(QStringLiteral("csopkod")), QStringLiteral("B %1").arg(id));
    EXPECT_EQ(ucsopQ.str(QStringLiteral("ak_nev")), QStringLiteral("Céges"));
    EXPECT_EQ(ucsopQ.str(QStringLiteral("uname")), QString());

    const int contact = addClient(QStringLiteral("Fehér"), QStringLiteral("Judit"));
    f.id = id;
    f.csoport = QStringLiteral("Reggeli jóga haladó");
    f.kontakt = QString::number(contact);
    // A limit that is not a number is stored as 0; it does not make the save fail.
    f.belepeslimit = QStringLiteral("sok");
    f.alair = false;
    f.cegkod = true;
    // Shown and typed are equal, so this save books no change to the balance.
    f.shownEgyenleg = M("25000");
    f.egyenleg = QStringLiteral("25000");
    r = groups->SaveGroup(f, 9);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.messageKey, QStringLiteral("ucs_upd"));
    EXPECT_EQ(groupValue(id, "ucs_csoport").toString(), QStringLiteral("Reggeli jóga haladó"));
    EXPECT_EQ(groupValue(id, "ucs_uid").toInt(), contact);
    EXPECT_EQ(groupValue(id, "ucs_belepeslimit").toInt(), 0);
    EXPECT_EQ(groupValue(id, "kv_klubid").toInt(), 4); // the club stays the creator's
    EXPECT_EQ(groupValue(id, "ucs_cegkod").toInt(), 1);
    EXPECT_EQ(groups->GetGroupName(id), QStringLiteral("Reggeli jóga haladó"));
    EXPECT_EQ(groups->GetGroupName(0), QString());
    ASSERT_TRUE(groups->OpenList(&ucsopQ));
    ASSERT_TRUE(ucsopQ.locate(QStringLiteral("ucs_id"), id));
    EXPECT_EQ(ucsopQ.str(QStringLiteral("uname")), QStringLiteral("Fehér Judit"));
}

TEST_F(GroupsTest, SavingKeepsPayInsAndACopyStartsWithoutMoney) {
    GroupForm f = form(QStringLiteral("Cégünk SE"));
    GroupSaveResult r = groups->SaveGroup(f, 1);
    ASSERT_TRUE(r.ok);
    const int id = r.id;
    const int member = addClient(QStringLiteral("Bíró"));
    join(member, id);

    // Shown 25 000; a pay-in of 10 000 arrives at the group-balance screen meanwhile.
    {
        // The pay-in goes through a connection and a service of its own, as from another desk, so
        // the form below is out of date when it is saved.
        auto other = kvtest::OpenRoot();
        ClientGroupService desk(*other);
        ASSERT_TRUE(desk.AddToGroupBalance(id, M("10000")));
    }
    f.id = id;
    f.shownEgyenleg = M("25000");
    // The same amount written with a decimal comma: 25 000,00 less the shown 25 000 is 0, and the
    // 35 000 in the database stays.
    f.egyenleg = QStringLiteral("25 000,00");
    ASSERT_TRUE(groups->SaveGroup(f, 1).ok);
    EXPECT_EQ(groupBalance(id), M("35000"));
    // Shown is still 25 000, so the save books 24 000 - 25 000 = -1 000, and 35 000 becomes 34
    // 000. Writing the typed amount itself would lose the pay-in.
    f.egyenleg = QStringLiteral("24000");
    ASSERT_TRUE(groups->SaveGroup(f, 1).ok);
    EXPECT_EQ(groupBalance(id), M("34000"));

    // The form still has the original's id and a typed balance of 24 000; the copy takes neither.
    r = groups->CopyGroup(f, 1);
    ASSERT_TRUE(r.ok);
    EXPECT_NE(r.id, id);
    EXPECT_EQ(r.messageKey, QStringLiteral("ucs_save"));
    EXPECT_EQ(groupBalance(r.id), Money());
    EXPECT_EQ(groupValue(r.id, "ucs_csoport").toString(), QStringLiteral("Cégünk SE"));
    EXPECT_EQ(groupValue(r.id, "ucs_belepeslimit").toInt(), 12);
    EXPECT_EQ(groupValue(r.id, "ucs_alair").toInt(), 1);
    EXPECT_TRUE(groups->GroupMembers(r.id).isEmpty());
    EXPECT_EQ(groups->GroupMembers(id), QList<int>{member});
    EXPECT_EQ(groups->ClientGroups(member), QList<int>{id});
    EXPECT_EQ(groupBalance(id), M("34000"));
}

TEST_F(GroupsTest, GroupBalanceServices) {
    const int id = addGroup(QStringLiteral("Kosár"), 0, QStringLiteral("100"));
    EXPECT_EQ(groups->GetGroupBalance(id), M("100"));
    EXPECT_TRUE(groups->CanPayFromGroupBalance(id, M("100")));
    // The limit is inclusive: exactly 100 can be paid from 100, one hundredth more cannot.
    EXPECT_FALSE(groups->CanPayFromGroupBalance(id, M("100.01")));
    // An unknown group cannot pay even a price of zero, though its balance reads as zero below.
    EXPECT_FALSE(groups->CanPayFromGroupBalance(999999, Money()));
    EXPECT_FALSE(groups->CanPayFromGroupBalance(0, Money()));
    EXPECT_EQ(groups->GetGroupBalance(0), Money());
    EXPECT_EQ(groups->GetGroupBalance(999999), Money());
    // Group 0 means no group, and a booking on it succeeds; an unknown id, as at the end of this
    // test, fails.
    EXPECT_TRUE(groups->AddToGroupBalance(0, M("50")));
    // Fractions below a hundredth are kept: 100 - 40.125 = 59.875.
    ASSERT_TRUE(groups->AddToGroupBalance(id, M("-40.125")));
    EXPECT_EQ(groupBalance(id), M("59.875"));
    EXPECT_FALSE(groups->AddToGroupBalance(999999, M("1")));
}

TEST_F(GroupsTest, DeleteGuardCountsEachReferringTable) {
    const int id = addGroup(QStringLiteral("Törlendő"));
    const int client = addClient(QStringLiteral("Vass"));
    // One table at a time refers to the group, and the reference is removed at the end of the
    // pass. Otherwise a later pass could be answered with the name of an earlier table.
    for (const RefColumn& ref : GroupRefTables) {
        const QString table = ref.table;
        SCOPED_TRACE(table.toStdString());
        // A membership needs a client besides the group, so it is made with join; the other tables
        // get a row with the group column alone.
        if (table == QLatin1String("kv_ucsusers"))
            join(client, id);
        else
            exec(Sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, ref.column), {id}));
        QString refTable;
        EXPECT_TRUE(groups->IsReferenced(id, &refTable));
        EXPECT_EQ(refTable, table);
        const ClientService::DeleteResult r = groups->DeleteGroup(id);
        EXPECT_EQ(r.outcome, ClientService::DeleteOutcome::Referenced);
        EXPECT_EQ(r.refTable, table);
        if (table == QLatin1String("kv_ucsusers")) {
            // Taking the member out on the client screen frees the group.
            EXPECT_EQ(svc->ToggleGroup(client, id, 1), ClientService::ToggleOutcome::Removed);
        } else {
            exec(QStringLiteral("DELETE FROM %1").arg(table));
        }
    }
    // With the last reference gone, the same call that was refused in the loop deletes the group.
    const ClientService::DeleteResult r = groups->DeleteGroup(id);
    EXPECT_EQ(r.outcome, ClientService::DeleteOutcome::Deleted);
    EXPECT_EQ(r.messageKey, QStringLiteral("ucs_del"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM kv_ucsoportok WHERE ucs_id = ?"), {id}).toInt(), 0);
}
