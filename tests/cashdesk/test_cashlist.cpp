// The cash register list and the choices of its keys, apart from the screen: the filters (days as a
// range of booking times, register, client, club), the columns computed in the language, the storno
// command's answer for every type, and the documents that F3 puts on an invoice.

#include "cashfixture.h"
#include "cashlist.h"

namespace {

// Checks the register list by booking real items and reading them back, and checks the choices of
// its keys as plain function calls. For the list, bookAt pins the server clock around one booking,
// and ids runs a filter's SQL and returns the item ids in result order, so one expected list
// proves both which rows match and how they are sorted. The column test instead puts
// SetCashListFields on a DataSet before opening it, with a counting lookup in place of the
// language texts. The storno and invoice tests need no database and use no fixture.
class CashListTest : public CashBookTest {
protected:
    // Books at a fixed server time.
    int bookAt(const char* when, const std::function<int()>& booking) {
        // The timestamp variable belongs to the MySQL session, so it fixes NOW() only for
        // statements sent over this connection; the booking has to go through the same one.
        exec(QStringLiteral("SET timestamp = UNIX_TIMESTAMP(?)"), {QString::fromLatin1(when)});
        const int id = booking();
        // Back to the running clock before the result is checked, so a refused booking does not
        // leave later statements at the fixed time.
        exec(QStringLiteral("SET timestamp = DEFAULT"));
        EXPECT_NE(id, 0) << book->lastError().toStdString();
        return id;
    }
    QList<int> ids(const CashListFilter& f) {
        DataSet list(conn.get());
        EXPECT_TRUE(list.open(CashListSql(f)));
        QList<int> out;
        for (int r = 0; r < list.recordCount(); ++r)
            out << list.valueAt(r, QStringLiteral("pt_id")).toInt();
        return out;
    }
};

TEST_F(CashListTest, FiltersTakeWholeDaysRegistersClientsAndClubsNewestFirst) {
    openRegister(2);
    // The first four items sit on the edges of days: a and b are the first and last second of 1
    // March, c the first second after it, d the last second before it. A range that cut off the
    // last second or took in the next midnight would change the lists below.
    const int a =
        bookAt("2024-03-01 00:00:00", [&] { return book->AddManualCash(1, client, M("1"), "a", 0); });
    const int b =
        bookAt("2024-03-01 23:59:59", [&] { return book->AddManualCash(1, client2, M("2"), "b", 0); });
    const int c =
        bookAt("2024-03-02 00:00:00", [&] { return book->AddManualCash(1, client, M("3"), "c", 0); });
    const int d =
        bookAt("2024-02-29 23:59:59", [&] { return book->AddManualCash(1, client, M("4"), "d", 0); });
    const int e =
        bookAt("2024-03-01 12:00:00", [&] { return book->AddManualCash(2, client, M("5"), "e", 0); });
    // Changes the desk's club for f alone, which gives the club filter one item to find.
    desk.clubId = 2;
    book->setDesk(desk);
    const int f =
        bookAt("2024-03-01 13:00:00", [&] { return book->AddManualCash(1, client, M("6"), "f", 0); });

    CashListFilter day;
    day.from = day.to = QDate(2024, 3, 1);
    day.registerId = 1;
    // The order is by booking time, not by id: f was booked last, but its 13:00 places it between
    // b at 23:59:59 and a at midnight.
    EXPECT_EQ(ids(day), (QList<int>{b, f, a}));
    CashListFilter two = day;
    two.to = QDate(2024, 3, 2);
    EXPECT_EQ(ids(two), (QList<int>{c, b, f, a}));
    CashListFilter client1 = two;
    client1.clientId = client;
    EXPECT_EQ(ids(client1), (QList<int>{c, f, a}));
    CashListFilter club = day;
    club.clubId = 2;
    EXPECT_EQ(ids(club), (QList<int>{f}));
    // With byDay off the dates no longer count, so d of 29 February joins the list; e stays out
    // because it is on register 2.
    CashListFilter allDays;
    allDays.byDay = false;
    allDays.registerId = 1;
    EXPECT_EQ(ids(allDays), (QList<int>{c, b, f, a, d}));
    // A filter without a register, client or club restricts nothing, so all six bookings come
    // back.
    CashListFilter everything;
    everything.byDay = false;
    EXPECT_EQ(ids(everything).size(), 6);
    CashListFilter otherRegister = day;
    otherRegister.registerId = 2;
    EXPECT_EQ(ids(otherRegister), (QList<int>{e}));
}

TEST_F(CashListTest, ComputedColumnsAreInTheLanguageAndNameTheClientOrTheGroup) {
    const int in = book->AddManualCash(1, client, M("5000"), QStringLiteral("x"), 0);
    const int out = book->AddManualCash(1, client2, M("-300"), QStringLiteral("y"), 0);
    const int grp = book->AddGroupPassCard(1, group, M("9000"), QStringLiteral("-"), 41);
    const int nobody = book->AddReceiptCash(1, 0, M("-100"), QStringLiteral("-"), 7);
    // Reversing the first entry gives the list all three states: in becomes the reversed item, the
    // new one is the reversing item, and the others stay normal.
    const int reversal = book->StornoManualEntry(in, 1);
    ASSERT_NE(reversal, 0);

    // Only types 3 and 9 have a name here. The receipt item and the reversal find none, and
    // value() then returns an empty string, which is why their ptyp_name is expected to be empty.
    QMap<QString, QString> texts = {{"bevetel", "BE"},          {"kiadas", "KI"},   {"storno", "ST"},
                                    {"stornozott", "STD"},      {"normal", "NORM"}, {"ptyp_3", "kézi"},
                                    {"ptyp_9", "bérlet kártya"}};
    // Counts how often the language is asked. The five rows carry four different types, since in
    // and out share type 3, so type names may cost four lookups, not five.
    int lookups = 0;
    DataSet list(conn.get());
    SetCashListFields(&list, [&](const QString& key) {
        ++lookups;
        return texts.value(key);
    });
    CashListFilter all;
    all.byDay = false;
    ASSERT_TRUE(list.open(CashListSql(all)));
    ASSERT_EQ(list.recordCount(), 5);
    // Moves the list to the item first, since str reads the current row. The checks in here are
    // EXPECT because the lambda returns a value, which ASSERT does not allow.
    auto at = [&](int id) {
        EXPECT_TRUE(list.locate(QStringLiteral("pt_id"), id));
        QStringList r;
        for (const char* f : {"irany", "allapot", "ptyp_name", "name", "type"})
            r << list.str(QString::fromLatin1(f));
        return r;
    };
    EXPECT_EQ(at(in), (QStringList{"BE", "STD", "kézi", "Kiss Anna", "2"}));
    EXPECT_EQ(at(out), (QStringList{"KI", "NORM", "kézi", "Nagy Béla", "2"}));
    EXPECT_EQ(at(grp), (QStringList{"BE", "NORM", "bérlet kártya", "Cég Kft.", "1"}));
    EXPECT_EQ(at(nobody), (QStringList{"KI", "NORM", "", "", "2"}));
    EXPECT_EQ(at(reversal), (QStringList{"KI", "ST", "", "Kiss Anna", "2"}));
    // The five state texts once, each type's name once per load.
    EXPECT_EQ(lookups, 5 + 4);
    // The grid filter works on the computed columns as on any other.
    ASSERT_TRUE(list.setFilter(QStringLiteral("allapot = 'NORM'")));
    // The three are out, grp and nobody; in is STD and the reversal is ST.
    EXPECT_EQ(list.recordCount(), 3);
}

TEST(CashStorno, EveryTypeHasItsAnswerAndLinkedItemsAreRefused) {
    for (int type = 1; type <= 27; ++type) {
        SCOPED_TRACE(type);
        // Either flag alone is enough for a refusal, and it outranks the type: even type 3,
        // otherwise reversible by hand, is refused.
        for (auto [storno, reversed] : {std::pair{true, false}, std::pair{false, true}}) {
            const StornoChoice refused = ChooseStorno(type, storno, reversed);
            EXPECT_EQ(refused.action, StornoAction::Refused);
            EXPECT_EQ(refused.messageKey, QStringLiteral("er_pzs"));
        }
        const StornoChoice c = ChooseStorno(type, false, false);
        switch (type) {
        case 3:
            EXPECT_EQ(c.action, StornoAction::ManualEntry);
            break;
        case 4:
        case 5:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 21:
        case 22:
        case 23:
        case 24:
        case 27:
            EXPECT_EQ(c.action, StornoAction::Balance);
            EXPECT_EQ(c.messageKey, QStringLiteral("ugyfens"));
            break;
        case 6:
        case 11:
            EXPECT_EQ(c.action, StornoAction::Document);
            EXPECT_EQ(c.document, CashDocument::Receipt);
            EXPECT_EQ(c.messageKey, QStringLiteral("psredir_be"));
            break;
        case 2:
        case 7:
        case 8:
        case 19:
        case 20:
        case 26:
            EXPECT_EQ(c.action, StornoAction::Document);
            EXPECT_EQ(c.document, CashDocument::Buffet);
            EXPECT_EQ(c.messageKey, QStringLiteral("psredir_bu"));
            break;
        // What remains of 1 to 27 is 1, 9, 10, 17, 18 and 25, the types that lead to a pass.
        default:
            EXPECT_EQ(c.action, StornoAction::Document);
            EXPECT_EQ(c.document, CashDocument::Pass);
            EXPECT_EQ(c.messageKey, QStringLiteral("psredir_br"));
        }
    }
    // The numbers just outside the range must give no action rather than fall into the pass group.
    EXPECT_EQ(ChooseStorno(0, false, false).action, StornoAction::None);
    EXPECT_EQ(ChooseStorno(28, false, false).action, StornoAction::None);
}

TEST(CashInvoice, EachPassAndEachSaleOnceAndNoOtherDocument) {
    // Two items of one pass (a mixed payment), two of one sale, and items whose document id is no
    // sale: a manual entry, a balance pay-in, a goods receipt, a group pay-in.
    const auto d = ChooseInvoiceDocuments({{1, 10},
                                           {3, 20},
                                           {9, 10},
                                           {2, 20},
                                           {7, 20},
                                           {4, 30},
                                           {6, 30},
                                           {14, 30},
                                           {25, 11},
                                           {26, 21},
                                           {11, 20}});
    using D = CashDocument;
    // Documents keep the order of their first item, and a repeat is dropped: pass 10 comes from
    // types 1 and 9, sale 20 from types 2 and 7. The id alone does not decide, as types 3 and 11
    // also carry 20 and add nothing.
    EXPECT_EQ(d, (QList<std::pair<D, int>>{{D::Pass, 10}, {D::Buffet, 20}, {D::Pass, 11}, {D::Buffet, 21}}));
    EXPECT_TRUE(ChooseInvoiceDocuments({}).isEmpty());
}

TEST_F(CashListTest, ASalesLinesAreReadForTheInvoice) {
    exec(QStringLiteral("DELETE FROM kv_bufe"));
    exec(QStringLiteral(
        "INSERT INTO kv_bufe (b_head, b_cikk, b_menny) VALUES (5, 101, 2), (5, 102, 1), (6, 103, 3)"));
    QList<SaleLine> lines;
    QString err;
    ASSERT_TRUE(ReadSaleLines(*conn, 5, &lines, &err));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].productId, 101);
    EXPECT_EQ(lines[0].quantity, 2);
    EXPECT_EQ(lines[1].productId, 102);
    // lines still holds the two rows of sale 5, so an empty result shows that the read clears the
    // list instead of appending to it.
    ASSERT_TRUE(ReadSaleLines(*conn, 7, &lines, &err));
    EXPECT_TRUE(lines.isEmpty());
}

} // namespace
