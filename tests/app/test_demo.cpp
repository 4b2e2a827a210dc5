#include "corecontext.h"
#include "dataset.h"
#include "dbconnection.h"
#include "demo.h"
#include "stockservice.h"
#include "testdb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The demo club as scripts/run builds it: the demo's SQL files, then every step of the demo builder,
// each of which must succeed on what the earlier ones left.
TEST(Demo, EveryStepBooksOnTheDemoClub) {
    kvtest::TestDb& db = kvtest::TestDb::get();
    QString out;
    ASSERT_TRUE(db.runScript(kvtest::SqlFilesOf(kvtest::SourceDir() + QStringLiteral("/db/demo")), &out))
        << out.toStdString();
    auto root = kvtest::OpenRoot();
    QTemporaryDir home;
    DemoContext context{*root, {}, home.path() + QLatin1Char('/'), kvtest::SourceDir()};
    context.desk.login = QStringLiteral("anna");
    context.desk.clubId = 1;
    context.desk.registerId = 1;
    context.desk.storeId = 1;
    context.desk.workstation = QStringLiteral("RECEPCIO1");
    QString error;
    ASSERT_TRUE(RunDemoSteps(context, error)) << error.toStdString();

    // The buffet's opening stock is what its goods receipt moved: a recalculation of both stores
    // keeps every row.
    const Sql stockRows(
        QStringLiteral("SELECT rm_rakt, rm_cikk, rm_menny FROM kv_raktmenny ORDER BY rm_rakt, rm_cikk"));
    DataSet before(root.get());
    ASSERT_TRUE(before.open(stockRows));
    EXPECT_GT(before.recordCount(), 0);
    StockService stock(*root);
    for (int store : {1, 2})
        EXPECT_TRUE(stock.RecalculateStock(store).ok) << store;
    DataSet after(root.get());
    ASSERT_TRUE(after.open(stockRows));
    ASSERT_EQ(after.recordCount(), before.recordCount());
    for (int r = 0; r < before.recordCount(); ++r)
        EXPECT_EQ(after.valueAt(r, 2).toString(), before.valueAt(r, 2).toString())
            << before.valueAt(r, 0).toInt() << "/" << before.valueAt(r, 1).toInt();
}
