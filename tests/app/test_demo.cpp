#include "corecontext.h"
#include "dbconnection.h"
#include "demo.h"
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
    EXPECT_TRUE(RunDemoSteps(context, error)) << error.toStdString();
}
