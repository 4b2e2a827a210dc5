// The private database server of the tests and the demo (scripts/db-server): started again on the
// same data folder it keeps its socket path, so a connection made before it stopped comes back by
// itself.

#include "dataset.h"
#include "dbconnection.h"
#include "testdb.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Runs the script; its output, or "" when it failed ("socket" fails while the server is down).
QString dbServer(const QString& command, const QString& folder) {
    QProcess p;
    p.start(kvtest::SourceDir() + QStringLiteral("/scripts/db-server"), {command, folder});
    EXPECT_TRUE(p.waitForFinished(120000));
    if (p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool answers(DbConnection& c) {
    DataSet q(&c);
    return q.open(Sql(QStringLiteral("select ? as one"), {1})) && q.toInt(QStringLiteral("one")) == 1;
}
} // namespace

TEST(DbServerScript, ARestartKeepsTheSocketAndAConnectionComesBack) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString data = folder.filePath(QStringLiteral("db"));
    const QString socket = dbServer(QStringLiteral("start"), data);
    ASSERT_FALSE(socket.isEmpty());
    struct Stop {
        QString data, socket;
        ~Stop() {
            dbServer(QStringLiteral("stop"), data);
            QDir(QFileInfo(socket).path()).removeRecursively(); // the socket's folder stays for a restart
        }
    } stop{data, socket};

    DbParams params;
    params.socket = socket;
    params.user = QStringLiteral("root");
    DbConnection c;
    QString error;
    ASSERT_TRUE(c.open(params, &error)) << error.toStdString();
    ASSERT_TRUE(answers(c));

    dbServer(QStringLiteral("stop"), data);
    EXPECT_TRUE(dbServer(QStringLiteral("socket"), data).isEmpty());
    EXPECT_FALSE(answers(c));

    EXPECT_EQ(dbServer(QStringLiteral("start"), data), socket);
    // The connection's own parameters reach the server again.
    EXPECT_TRUE(c.isOpen() || c.reconnect(&error)) << error.toStdString();
    EXPECT_TRUE(answers(c));
}
