/*
 * Checks DataSet, its filter language and its table model against a real table of five people. The
 * table is made anew before each test, so a test may add or delete rows, and an open data set
 * ordered by id is ready for it. The tests set filters, move the cursor or change the table behind
 * the data set, and compare the ids and values that come out. The ids run from 1 to 5, so with no
 * filter and no changed rows position n holds id n + 1.
 */
#include "dataset.h"
#include "testdb.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
class DataSetTest : public ::testing::Test {
protected:
    // No test drops the table at its end, so it is dropped here first. A failed ASSERT in SetUp
    // makes gtest skip the test body, so no test runs on a half-filled table.
    void SetUp() override {
        conn = kvtest::OpenRoot();
        QString err;
        ASSERT_TRUE(conn->run(Sql("DROP TABLE IF EXISTS t_people"), nullptr, &err)) << err.toStdString();
        ASSERT_TRUE(
            conn->run(Sql("CREATE TABLE t_people (id INT PRIMARY KEY, name VARCHAR(40), born DATE NULL, "
                          "balance DECIMAL(15,4), visits INT NULL)"),
                      nullptr, &err))
            << err.toStdString();
        // The values are there for the edge cases: Ádám and adam differ in accent and case, O'Neil
        // contains a quote, Ödön has no date of birth, and the null visits of row 2 stand against
        // the 0 of row 4.
        const QVariantList rows[] = {
            {1, QStringLiteral("Ádám"), QDate(1990, 5, 1), QStringLiteral("-1500.5"), 3},
            {2, QStringLiteral("Éva"), QDate(1985, 12, 31), QStringLiteral("0"), QVariant()},
            {3, QStringLiteral("Ödön"), QVariant(), QStringLiteral("250"), 10},
            {4, QStringLiteral("O'Neil"), QDate(2001, 1, 1), QStringLiteral("99.9999"), 0},
            {5, QStringLiteral("adam"), QDate(1990, 5, 2), QStringLiteral("12"), 7},
        };
        for (const QVariantList& r : rows)
            ASSERT_TRUE(conn->run(Sql("INSERT INTO t_people VALUES (?,?,?,?,?)", r), nullptr, &err))
                << err.toStdString();
        ds = std::make_unique<DataSet>(conn.get());
        ASSERT_TRUE(ds->open(Sql("SELECT * FROM t_people ORDER BY id"), &err)) << err.toStdString();
    }
    // Positions count only the rows that pass the filter, so the ids come out in the order a list
    // would show them.
    QList<int> visibleIds() const {
        QList<int> ids;
        for (int r = 0; r < ds->recordCount(); ++r)
            ids << ds->valueAt(r, QStringLiteral("id")).toInt();
        return ids;
    }
    // Declared before ds, which is built on a plain pointer to it: members are destroyed in
    // reverse order, so the data set goes first.
    std::unique_ptr<DbConnection> conn;
    std::unique_ptr<DataSet> ds;
};
} // namespace

TEST_F(DataSetTest, FilterTextsSelectTheRightRows) {
    // A star at the end of a text makes it a prefix, and a quote inside a text is doubled. Numbers
    // compare by value: 99.9999 and 250 pass >= 99.9999, while 12 does not. A date may be written
    // 1990-05-01, 1985. 12. 31. or 19900501. "visits = null" means the same as "is null".
    struct Case {
        const char* filter;
        bool caseInsensitive;
        QList<int> ids;
    } cases[] = {
        {"", false, {1, 2, 3, 4, 5}},
        {" id = 3", false, {3}},
        {"id >= 2 and id < 4", false, {2, 3}},
        {"not (id = 1 or id = 5)", false, {2, 3, 4}},
        {"name = 'O''Neil'", false, {4}},
        {" (name='Á*') ", false, {1}},
        {"name = 'a*'", true, {5}}, // the prefix ignores case when asked; Á is not a
        {"name <> 'Ö*'", false, {1, 2, 4, 5}},
        {"name = 'ádám'", true, {1}},
        {"name = 'ádám'", false, {}},
        {"balance < 0", false, {1}},
        {"balance >= 99.9999", false, {3, 4}},
        {"born > '1990-05-01'", false, {4, 5}},
        {"born = '1985. 12. 31.'", false, {2}},
        {"born <= 19900501", false, {1, 2}},
        {"born is null", false, {3}},
        {"visits is not null and visits > 5", false, {3, 5}},
        {"visits = null", false, {2}},
        {"visits <> 3", false, {3, 4, 5}}, // a null never equals or differs
        {"[name] = 'Éva' OR ID = 1", false, {1, 2}},
    };
    for (const Case& c : cases) {
        // The setting belongs to the data set and outlasts a filter, so it is set for each case,
        // false as well as true.
        ds->setFilterCaseInsensitive(c.caseInsensitive);
        QString err;
        ASSERT_TRUE(ds->setFilter(QString::fromUtf8(c.filter), &err))
            << c.filter << ": " << err.toStdString();
        EXPECT_EQ(visibleIds(), c.ids) << c.filter;
    }
}

TEST_F(DataSetTest, AFilterThatCannotBeReadChangesNothing) {
    // A working filter comes first, so that the loop can show that a refused text leaves both the
    // old filter text and its rows 4 and 5 in force.
    ASSERT_TRUE(ds->setFilter(QStringLiteral("id > 3")));
    // Some of these look complete: "1 = 2" has no field on its left, "id = 1 id = 2" lacks the
    // word between its conditions, and null has no order, so "name > null" is refused although
    // "visits = null" is allowed.
    const char* bad[] = {"id >",   "name = 'open", "nosuchfield = 1", "id = 1 and", "(id = 1",
                         "id ! 3", "1 = 2",        "id = 1 id = 2",   "name > null"};
    for (const char* b : bad) {
        QString err;
        EXPECT_FALSE(ds->setFilter(QString::fromUtf8(b), &err)) << b;
        EXPECT_FALSE(err.isEmpty()) << b;
        EXPECT_EQ(ds->filter(), QStringLiteral("id > 3"));
        EXPECT_EQ(visibleIds(), (QList<int>{4, 5})) << b;
    }
    // Switching the filter off keeps its text, so switching it on again brings back the same 2
    // rows without a new setFilter.
    ds->setFiltered(false);
    EXPECT_EQ(ds->recordCount(), 5);
    ds->setFiltered(true);
    EXPECT_EQ(ds->recordCount(), 2);
}

TEST_F(DataSetTest, CursorLocateAndAfterScroll) {
    QSignalSpy scrolled(ds.get(), &DataSet::afterScroll);
    EXPECT_EQ(ds->recNo(), 0);
    EXPECT_EQ(ds->toInt(QStringLiteral("ID")), 1); // field names ignore case
    ds->next();
    ds->next();
    EXPECT_EQ(ds->str(QStringLiteral("name")), QStringLiteral("Ödön"));
    EXPECT_TRUE(ds->isNull(QStringLiteral("born")));
    EXPECT_EQ(ds->money(QStringLiteral("balance")), Money::fromInt(250));
    // One signal for each of the two moves; reading fields sends none.
    EXPECT_EQ(scrolled.count(), 2);

    EXPECT_TRUE(ds->locate(QStringLiteral("name"), QStringLiteral("Éva")));
    EXPECT_EQ(ds->toInt(QStringLiteral("id")), 2);
    EXPECT_FALSE(ds->locate(QStringLiteral("name"), QStringLiteral("éva"))); // exact and case-sensitive
    EXPECT_EQ(ds->toInt(QStringLiteral("id")), 2);                           // stays where it was
    // With both flags éV finds Éva: accented letters are matched without regard to case, and a
    // part of the value is enough.
    EXPECT_TRUE(ds->locate(QStringLiteral("name"), QStringLiteral("éV"),
                           DataSet::CaseInsensitive | DataSet::Partial));
    EXPECT_TRUE(ds->locate(QStringLiteral("id"), 4));
    EXPECT_EQ(ds->str(QStringLiteral("name")), QStringLiteral("O'Neil"));

    // While the signal is off the cursor still moves, as eof() shows, but the count stays the
    // same.
    ds->setAfterScrollEnabled(false);
    const int before = scrolled.count();
    ds->first();
    ds->last();
    // eof() is true on the last row itself, not only after a move past it.
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(scrolled.count(), before);
    ds->setAfterScrollEnabled(true);

    // Moving past the ends leaves the cursor on the last or first row.
    ds->next();
    EXPECT_EQ(ds->toInt(QStringLiteral("id")), 5);
    ds->first();
    ds->prior();
    EXPECT_TRUE(ds->bof());
    EXPECT_EQ(ds->toInt(QStringLiteral("id")), 1);
}

TEST_F(DataSetTest, RefreshKeepsTheCurrentRow) {
    // refresh() needs the key field to find the current row again.
    ds->setKeyField(QStringLiteral("id"));
    ASSERT_TRUE(ds->locate(QStringLiteral("id"), 4));
    QString err;
    // Rows before it disappear and appear: the cursor follows the key, not the position.
    ASSERT_TRUE(conn->run(Sql("DELETE FROM t_people WHERE id IN (1,2)"), nullptr, &err));
    ASSERT_TRUE(conn->run(Sql("INSERT INTO t_people (id, name) VALUES (0, 'Zero')"), nullptr, &err));
    ASSERT_TRUE(ds->refresh(&err)) << err.toStdString();
    EXPECT_EQ(ds->toInt(QStringLiteral("id")), 4);
    EXPECT_EQ(ds->recordCount(), 4);
    // When the row is gone, the cursor stays at about the same place.
    ASSERT_TRUE(conn->run(Sql("DELETE FROM t_people WHERE id = 4"), nullptr, &err));
    ASSERT_TRUE(ds->refresh(&err));
    // The rows are now 0, 3 and 5. Id 4 was at position 2, the third row, and the cursor stays at
    // that position, which now holds id 5.
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_EQ(ds->toInt(QStringLiteral("id")), 5);
}

TEST_F(DataSetTest, ModelShowsTheFilteredRowsWithTheirFormats) {
    DataSetModel model(ds.get());
    model.setColumns({{QStringLiteral("name"), QStringLiteral("Név")},
                      {QStringLiteral("born"), QStringLiteral("Született")},
                      {QStringLiteral("balance"), QStringLiteral("Egyenleg"), 80, true, 2}});
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Név"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("1990. 05. 01."));
    // Amounts as every list and field of the program shows them: thousands grouped, the decimal comma,
    // right-aligned.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(),
              QStringLiteral("-1") + QChar(0xA0) + QStringLiteral("500,50"));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    // A null date shows as an empty text.
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QString());
    ASSERT_TRUE(ds->setFilter(QStringLiteral("balance > 50")));
    // Ids 3 and 4 pass, with 250 and 99.9999. The model takes its rows from the data set, so row 1
    // is now O'Neil without a call to the model.
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("O'Neil"));
    EXPECT_TRUE(model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Name")));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    ds->close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DataSetTest, DeepNestingIsAParseErrorAndLongChainsWork) {
    // Puts depth copies of open before the condition and of close after it: depth 2 with brackets
    // gives ((id = 3)).
    auto nested = [](int depth, const QString& open, const QString& close) {
        return open.repeated(depth) + QStringLiteral("id = 3") + close.repeated(depth);
    };
    ASSERT_TRUE(ds->setFilter(QStringLiteral("id > 3")));
    // Thousands of brackets or nots: refused with a clear error instead of running out of stack.
    for (const QString& text : {nested(5000, QStringLiteral("("), QStringLiteral(")")),
                                nested(65, QStringLiteral("("), QStringLiteral(")")),
                                nested(5001, QStringLiteral("not "), QString())}) {
        QString err;
        EXPECT_FALSE(ds->setFilter(text, &err)) << text.left(20).toStdString();
        EXPECT_TRUE(err.contains(QLatin1String("nested more than 64 deep"))) << err.toStdString();
        EXPECT_EQ(visibleIds(), (QList<int>{4, 5}));
    }
    // Up to the limit the filter works.
    ASSERT_TRUE(ds->setFilter(nested(64, QStringLiteral("("), QStringLiteral(")"))));
    EXPECT_EQ(visibleIds(), QList<int>{3});
    // An even number of nots cancels out, so 64 of them select the same row as the plain
    // condition. Nots count towards the same limit as brackets.
    ASSERT_TRUE(ds->setFilter(nested(32, QStringLiteral("not not "), QString()))); // 64 nots
    EXPECT_EQ(visibleIds(), QList<int>{3});

    // Chains of any length are no nesting.
    QStringList terms(100000, QStringLiteral("id = 2"));
    // Only the last term differs, so id 5 in the result proves that the chain was read to its end.
    terms.last() = QStringLiteral("id = 5");
    ASSERT_TRUE(ds->setFilter(terms.join(QStringLiteral(" or "))));
    EXPECT_EQ(visibleIds(), (QList<int>{2, 5}));
    QStringList ands(100000, QStringLiteral("id > 1"));
    // The bracket at the end of the chain is just one level deep: of the ids above 1 it keeps 2
    // and 4.
    ands.last() = QStringLiteral("(id < 3 or id = 4)");
    ASSERT_TRUE(ds->setFilter(ands.join(QStringLiteral(" and "))));
    EXPECT_EQ(visibleIds(), (QList<int>{2, 4}));
}

TEST_F(DataSetTest, DeferredColumnsAreReadForTheRowsThatAreShown) {
    // The statement reads the key and the name; born and balance come in blocks, on a connection of
    // their own, the way a long list fills its grid as it scrolls.
    auto other = kvtest::OpenRoot();
    // Records the keys of each block that is read, so its size is the number of reads. The
    // function below refers to it and to other, so both are declared before list and outlive it.
    QList<QVariantList> asked;
    DataSet list(conn.get());
    list.setKeyField(QStringLiteral("id"));
    // The function gets the keys of a block and has to give one row for each key, in the order of
    // the keys, with the values in the order of the column names. It also gives one type per
    // column, and returns false when the read fails.
    list.setDeferredColumns(
        {QStringLiteral("born"), QStringLiteral("balance")},
        [&](const QVariantList& keys, std::vector<DataSet::Row>* rows, std::vector<QMetaType>* types) {
            asked << keys;
            DataSet q(other.get());
            Sql sql(QStringLiteral("select id, born, balance from t_people where id in ("));
            // The first key adds "?" and the later ones ",?", so five keys give (?,?,?,?,?) with
            // their values bound in the same order.
            for (int i = 0; i < keys.size(); ++i)
                sql.append(Sql(i ? QStringLiteral(",?") : QStringLiteral("?"), {keys[i]}));
            sql.append(Sql(QStringLiteral(")")));
            if (!q.open(sql))
                return false;
            // The statement has no order and leaves out deleted rows, so each key is looked up in
            // the result. A key that is not found still adds an empty row; without it the later
            // rows would move to the wrong keys.
            for (const QVariant& k : keys) {
                DataSet::Row row;
                const int at = q.find(QStringLiteral("id"), k);
                if (at >= 0)
                    row = {q.valueAt(at, 1), q.valueAt(at, 2)};
                rows->push_back(row);
            }
            *types = {q.fieldType(1), q.fieldType(2)};
            return true;
        });
    ASSERT_TRUE(list.open(Sql("SELECT id, name FROM t_people ORDER BY id")));
    // The deferred columns follow those of the statement, and their names are known before any of
    // their values is read.
    EXPECT_EQ(list.fieldNames(), (QStringList{"id", "name", "born", "balance"}));
    EXPECT_EQ(list.recordCount(), 5);
    EXPECT_TRUE(asked.isEmpty()); // nothing read until something is wanted
    EXPECT_EQ(list.valueAt(1, QStringLiteral("name")).toString(), QStringLiteral("Éva"));
    EXPECT_TRUE(asked.isEmpty());

    // A row a grid shows: its block is read once, with one statement.
    EXPECT_EQ(list.valueAt(2, QStringLiteral("balance")).toString(), QStringLiteral("250.0000"));
    ASSERT_EQ(asked.size(), 1);
    // Only row 2 was wanted, but the whole block of five keys is asked for, so the reads that
    // follow need no further statement.
    EXPECT_EQ(asked[0], (QVariantList{1, 2, 3, 4, 5}));
    EXPECT_EQ(list.valueAt(0, QStringLiteral("born")).toDate(), QDate(1990, 5, 1));
    EXPECT_EQ(list.fieldType(list.fieldIndex(QStringLiteral("born"))).id(), QMetaType::QDate);
    EXPECT_EQ(asked.size(), 1);

    // Read again, a client deleted meanwhile keeps his columns empty; a find on a deferred column
    // reads every row first, and so does a filter on one.
    ASSERT_TRUE(other->run(Sql("DELETE FROM t_people WHERE id = 4")));
    // The refresh sees ids 1, 2, 3 and 5. The changes after it are not in the list: id 4 is back
    // in the table but not among the keys, and id 5 is still a key although its row is gone.
    asked.clear();
    ASSERT_TRUE(list.refresh());
    ASSERT_TRUE(other->run(Sql("INSERT INTO t_people VALUES (4, 'O''Neil', '2001-01-01', 99.9999, 0)")));
    ASSERT_TRUE(other->run(Sql("DELETE FROM t_people WHERE id = 5")));
    // The column holds 250.0000, so the text 250 matches it only as a part.
    EXPECT_TRUE(list.locate(QStringLiteral("balance"), QStringLiteral("250"), DataSet::Partial));
    EXPECT_EQ(list.toInt(QStringLiteral("id")), 3);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(list.valueAt(3, QStringLiteral("born")).isNull()); // id 5, gone when its block was read
    // The balances are -1500.5, 0, 250 and null. The null of id 5 passes no comparison, so two
    // rows are left.
    ASSERT_TRUE(list.setFilter(QStringLiteral("balance < 100")));
    EXPECT_EQ(list.recordCount(), 2); // ids 1 and 2; id 5 has no balance any more
}
