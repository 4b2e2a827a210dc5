/*
 * Checks a ClientList on the test database: its bar of surname initials, filtering by a bar letter
 * or by a typed key, finding one client, and loading the list with its categories and group
 * memberships. Each test writes its rows first and builds the bar or opens the lists afterwards,
 * so a bar built earlier has to be built again to show new clients. The list keeps one current
 * letter and one set of rows behind usrQ(), so within a test each check depends on the filter
 * calls before it.
 */
#include "clientgroups.h"
#include "clientlist.h"
#include "fixture.h"

namespace {
class ClientListTest : public ClientsTest {
protected:
    void SetUp() override {
        // The base has to run first, because the list is built on the connection that conn points
        // to.
        ClientsTest::SetUp();
        list = std::make_unique<ClientList>(*conn);
    }
    QStringList letters() {
        QStringList out;
        for (QChar c : list->letters())
            out << (c.isNull() ? QStringLiteral("<none>") : QString(c));
        return out;
    }
    // Reads the surnames of the rows now in the list, by row index and in list order; an empty
    // list gives an empty result.
    QStringList surnames() {
        QStringList out;
        DataSet* q = list->usrQ();
        for (int i = 0; i < q->recordCount(); ++i)
            out << q->valueAt(i, QStringLiteral("u_vezeteknev")).toString();
        return out;
    }
    std::unique_ptr<ClientList> list;
};
} // namespace

TEST_F(ClientListTest, LetterBarWithFewInitials) {
    // With no clients the bar still builds and holds just '*', and filtering by it succeeds with
    // zero rows: an empty list is no failure.
    ASSERT_TRUE(list->BuildLetterBar());
    EXPECT_EQ(letters(), QStringList{QStringLiteral("*")});
    EXPECT_EQ(list->currentLetter(), QLatin1Char('*'));
    EXPECT_TRUE(list->FilterByLetter(list->currentLetter(), true));
    EXPECT_EQ(list->recordCount(), 0);

    addClient(QStringLiteral("Kovács"));
    addClient(QStringLiteral("kiss"));
    // Kovács and kiss share one button, so case does not split a letter. With K as the one initial
    // the bar still starts on '*', while the tests below, with several initials, start on the
    // first of them.
    ASSERT_TRUE(list->BuildLetterBar());
    EXPECT_EQ(letters(), (QStringList{QStringLiteral("*"), QStringLiteral("K")}));
    EXPECT_EQ(list->currentLetter(), QLatin1Char('*'));
    EXPECT_TRUE(list->FilterByLetter(list->currentLetter(), true));
    EXPECT_EQ(list->recordCount(), 2);
}

TEST_F(ClientListTest, AccentedInitialsAreReachedByTheirPlainLetter) {
    // Twelve active names under four plain letters: two for A, two for E, four for O and four for
    // U.
    for (const char* s :
         {"Olár", "Ördög", "Őri", "Óvári", "Ujj", "Ürge", "Űrhajós", "Úri", "Ábel", "Antal", "Éder", "Égető"})
        addClient(QString::fromUtf8(s));
    const int gone = addClient(QStringLiteral("Zágon"));
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_inaktiv = 1 WHERE u_id = ?"), {gone}));

    ASSERT_TRUE(list->BuildLetterBar());
    EXPECT_EQ(letters(), (QStringList{"*", "A", "E", "O", "U"})); // one button per plain letter, none for Z
    EXPECT_EQ(list->currentLetter(), QLatin1Char('A'));

    struct Case {
        int key;
        QStringList expected;
    };
    const Case cases[] = {
        {'O', {"Olár", "Óvári", "Ördög", "Őri"}},
        {'U', {"Ujj", "Úri", "Ürge", "Űrhajós"}},
        {0x00D6, {"Olár", "Óvári", "Ördög", "Őri"}}, // typed Ö
        {0x0171, {"Ujj", "Úri", "Ürge", "Űrhajós"}}, // typed ű
        {222, {"Ábel", "Antal"}},                    // the Á key of a Hungarian keyboard
        {186, {"Éder", "Égető"}},                    // the É key
        {'*',
         {"Ábel", "Antal", "Éder", "Égető", "Olár", "Óvári", "Ördög", "Őri", "Ujj", "Úri", "Ürge",
          "Űrhajós"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Forced, so the rows are read for each key whatever letter the case before it left.
        EXPECT_TRUE(list->FilterByInitial(c.key, true));
        QStringList got = surnames();
        // The expected names are all different, so equal sizes plus every name found mean the same
        // set. The order of the rows is not checked.
        EXPECT_EQ(got.size(), c.expected.size());
        for (const QString& s : c.expected)
            EXPECT_TRUE(got.contains(s)) << s.toStdString();
    }

    // A letter that is not on the bar leaves the list as it is; the current letter is read again only
    // when forced.
    EXPECT_TRUE(list->FilterByInitial('O', false));
    EXPECT_FALSE(list->FilterByInitial('Z', false));
    EXPECT_FALSE(list->FilterByInitial('Z', true));
    EXPECT_EQ(list->currentLetter(), QLatin1Char('O'));
    EXPECT_EQ(list->recordCount(), 4);
    // False here means that nothing had to be done: O is already current and the call is not
    // forced.
    EXPECT_FALSE(list->FilterByInitial('O', false));
    EXPECT_TRUE(list->FilterByInitial('O', true));
    EXPECT_TRUE(list->FilterByInitial(0, false)); // no letter: all active clients
    // Twelve and not thirteen, since Zágon is inactive.
    EXPECT_EQ(list->recordCount(), 12);
}

TEST_F(ClientListTest, ClientsWithoutSurnameAndLocatingAClient) {
    const int nameless = addClient(QString(), QStringLiteral("Névtelen"));
    addClient(QStringLiteral("Bartók"));
    const int ori = addClient(QStringLiteral("Őri"), QStringLiteral("Pál"));
    ASSERT_TRUE(list->BuildLetterBar());
    ASSERT_EQ(letters(), (QStringList{"*", "<none>", "B", "O"}));
    EXPECT_TRUE(list->currentLetter().isNull()); // the nameless initial sorts first: all clients
    EXPECT_TRUE(list->FilterByLetter(list->currentLetter(), true));
    EXPECT_EQ(list->recordCount(), 3);

    // Starts from B, where neither client looked for below is listed, so LocateClient has to
    // change the letter as well as find the row.
    ASSERT_TRUE(list->FilterByInitial('B', true));
    ASSERT_TRUE(list->LocateClient(ori));
    EXPECT_EQ(list->currentLetter(), QLatin1Char('O'));
    EXPECT_EQ(list->usrQ()->toInt(QStringLiteral("u_id")), ori);
    EXPECT_EQ(list->usrQ()->str(QStringLiteral("name")), QStringLiteral("Őri Pál"));
    ASSERT_TRUE(list->LocateClient(nameless));
    EXPECT_TRUE(list->currentLetter().isNull());
    EXPECT_EQ(list->usrQ()->toInt(QStringLiteral("u_id")), nameless);
    // An id that no client has is reported as false.
    EXPECT_FALSE(list->LocateClient(999999));
}

TEST_F(ClientListTest, OpenListsLoadsTheListCategoriesAndMemberships) {
    const int a = addClient(QStringLiteral("Antal"), QStringLiteral("Gábor"));
    // Gives the bar a second initial. The lists then open on A and hold one of the two clients,
    // which shows that the opening letter really filters.
    const int b = addClient(QStringLiteral("Bodnár"));
    // The parts are stored separately and joined by the query: 1111, Fő utca and 1 become "1111 Fő
    // utca 1", and 19900102 becomes "1990.01.02.".
    exec(Sql(
        QStringLiteral("UPDATE kv_users SET u_irsz = '1111', u_ut = 'Fő utca', u_hsz = '1', u_szuletett = "
                       "'19900102', u_foglalhat = 1 WHERE u_id = ?"),
        {a}));
    const int g = addGroup(QStringLiteral("Úszás"));
    join(a, g);
    ASSERT_TRUE(list->OpenLists()) << list->lastError().toStdString();
    EXPECT_EQ(list->currentLetter(), QLatin1Char('A'));
    ASSERT_EQ(list->recordCount(), 1);
    DataSet* q = list->usrQ();
    EXPECT_EQ(q->toInt(QStringLiteral("u_id")), a);
    EXPECT_EQ(q->toInt(QStringLiteral("id")), a);
    EXPECT_EQ(q->str(QStringLiteral("name")), QStringLiteral("Antal Gábor"));
    EXPECT_EQ(q->str(QStringLiteral("cim")), QStringLiteral("1111 Fő utca 1"));
    EXPECT_EQ(q->str(QStringLiteral("szul")), QStringLiteral("1990.01.02."));
    EXPECT_EQ(q->str(QStringLiteral("uk_chrcode")), QStringLiteral("U"));
    // These fields need only be present in the result; their values are not compared.
    for (const char* f : {"u_sorszam", "u_vonalkod", "u_tgsid", "u_vezeteknev", "u_keresztnev", "u_inaktiv"})
        EXPECT_TRUE(q->hasField(QString::fromLatin1(f))) << f;

    ASSERT_TRUE(list->ukatQ()->locate(QStringLiteral("uk_id"), 11));
    EXPECT_EQ(list->ukatQ()->str(QStringLiteral("uk_name")), QStringLiteral("Csoporttag"));
    // One membership was written, so one row: Bodnár, who is in no group, adds none.
    EXPECT_EQ(list->uuQ()->recordCount(), 1);
    EXPECT_EQ(list->uuQ()->str(QStringLiteral("ucs_csoport")), QStringLiteral("Úszás"));
    EXPECT_EQ(list->uuQ()->str(QStringLiteral("name")), QStringLiteral("Antal Gábor"));

    // The view of clients with their groups.
    DataSet v(conn.get());
    // Read straight from the database and not through the list, so the view is checked on its own:
    // for this group it must give its one member.
    ASSERT_TRUE(v.open(Sql(QStringLiteral("SELECT * FROM KW_ucsopugyf WHERE ucs_id = ?"), {g})));
    ASSERT_EQ(v.recordCount(), 1);
    EXPECT_EQ(v.toInt(QStringLiteral("u_id")), a);
    EXPECT_EQ(v.str(QStringLiteral("ucs_csoport")), QStringLiteral("Úszás"));
    EXPECT_EQ(v.str(QStringLiteral("cim")), QStringLiteral("1111 Fő utca 1"));
    (void)b;
}
