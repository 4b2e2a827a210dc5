// The program update driven from its screen: packages from a web server (directly, through a proxy,
// over TLS) and from a folder, the checksum and the archive checks, failed transfers, a run going on,
// the settings the screen writes and the sessions it lists.

#include "updatefixture.h"

#include "fakesmtpserver.h"
#include "inifile.h"
#include "updaterun.h"
#include "webserver.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>

using kvtest::WebServer;

namespace {

using Rows = QList<std::pair<int, QString>>;

// Builds the message rows that a successful run leaves, in order, since the list is compared
// position by position. A run from the server starts with two equal rows, one for each fetched
// file (checksum, then archive). A folder run has only the last two.
Rows accepted(bool downloaded) {
    Rows r;
    if (downloaded)
        r << std::pair{1, F_Main->MessageText(QStringLiteral("i_dlend"))}
          << std::pair{1, F_Main->MessageText(QStringLiteral("i_dlend"))};
    r << std::pair{1, F_Main->MessageText(QStringLiteral("i_downok"))}
      << std::pair{1, F_Main->MessageText(QStringLiteral("frissites"))};
    return r;
}

TEST_F(UpdateTest, SettingsAreFilledAtStartAndWrittenByTheirEdits) {
    TFR_frissites* s = FR_frissites;
    F_Main->UpdateHost = QStringLiteral("upd.example");
    F_Main->UpdateFolder = QStringLiteral("/srv/updates");
    F_Main->UpdateAuto = true;
    F_Main->ProxyHost = QStringLiteral("proxy.example");
    // Emptied before the fill, so that an empty edit afterwards proves the fill did not touch it.
    s->e_proxy->clear();
    // The fill runs with Ready down and the typing further on runs with it up. The ini key IUPD
    // must still be empty after the first and hold the typed text after the second, so Ready has
    // to be set back before the loop.
    F_Main->Ready = false;
    emit F_Main->FillFramesFromSettings();
    F_Main->Ready = true;
    EXPECT_EQ(s->e_inet_host->text(), QStringLiteral("upd.example"));
    EXPECT_EQ(s->e_localupdate->text(), QStringLiteral("/srv/updates"));
    EXPECT_TRUE(s->cb_inetcheck->isChecked());
    // The proxy edits are not filled; the proxy read at start-up stays in force.
    EXPECT_TRUE(s->e_proxy->text().isEmpty());
    EXPECT_EQ(F_Main->ProxyHost, QStringLiteral("proxy.example"));
    // Filling wrote nothing.
    EXPECT_TRUE(IniReadString(QStringLiteral("Settings"), QStringLiteral("IUPD"), F_Main->IniFile).isEmpty());

    // One edit with the two places its text must reach: the ini key under Settings and the main
    // window's member. The member is held by pointer, so the loop reads its value after the
    // typing.
    struct Case {
        QLineEdit* edit;
        const char* key;
        QString* member;
    };
    for (const Case& c :
         {Case{s->e_inet_host, "IUPD", &F_Main->UpdateHost},
          Case{s->e_localupdate, "UPD", &F_Main->UpdateFolder}, Case{s->e_proxy, "PROXY", &F_Main->ProxyHost},
          Case{s->e_proxyport, "PROXYPORT", &F_Main->ProxyPort}}) {
        SCOPED_TRACE(c.key);
        // The first two edits still hold the text from the fill, which must not mix with what is
        // typed.
        c.edit->clear();
        typeInto(c.edit, QStringLiteral("h2.lan:81"));
        EXPECT_EQ(*c.member, QStringLiteral("h2.lan:81"));
        EXPECT_EQ(IniReadString(QStringLiteral("Settings"), QString::fromLatin1(c.key), F_Main->IniFile),
                  QStringLiteral("h2.lan:81"));
    }
    // The click goes near the left edge, on the box itself, because the middle of a wide check box
    // can lie beyond its label, where a click does nothing. The fill ticked the box, so this one
    // click unticks it and "nem" is written.
    QTest::mouseClick(s->cb_inetcheck, Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, s->cb_inetcheck->height() / 2));
    EXPECT_FALSE(F_Main->UpdateAuto);
    EXPECT_EQ(IniReadString(QStringLiteral("Settings"), QStringLiteral("IAUTOUPDATE"), F_Main->IniFile),
              QStringLiteral("nem"));
}

TEST_F(UpdateTest, AGoodPackageFromTheServerIsCheckedUnpackedAndMovedIn) {
    QTemporaryDir site;
    publish(site.path(), goodEntries());
    WebServer server(site.path());
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    FR_frissites->e_inet_host->setText(server.address());
    // Two files stand there before the run: db.sql is also in the package and must be replaced,
    // kept.txt is not and must survive.
    ASSERT_TRUE(WriteBytes(inUpdate("db.sql"), "old upgrade\n"));
    ASSERT_TRUE(WriteBytes(inUpdate("kept.txt"), "kept"));

    EXPECT_EQ(run(Qt::Key_F2), accepted(true));
    const QMap<QString, QByteArray> after = snapshot(updateDir);
    // A QMap gives its keys sorted, so the expected names are in that order. The exact list also
    // shows that update.zip and update.md5 are gone after the run.
    EXPECT_EQ(after.keys(),
              (QStringList{"db.sql", "kept.txt", "lng/", "lng/kv_lng_text.csv", "version.log"}));
    EXPECT_EQ(after.value(QStringLiteral("db.sql")),
              QByteArray("3.14:update kv_version set ver_num = '3.14'\n"));
    EXPECT_EQ(after.value(QStringLiteral("version.log")), QByteArray("3.14 - new screens\n"));
    const QString log = server.log();
    // The checksum must be asked for before the archive. An absent request gives index -1, which
    // would also count as "less than", so the check after this one requires the checksum request
    // to be there at all.
    EXPECT_LT(log.indexOf(QStringLiteral("\"GET /update.md5 ")),
              log.indexOf(QStringLiteral("\"GET /update.zip ")));
    EXPECT_GE(log.indexOf(QStringLiteral("\"GET /update.md5 ")), 0);
    const QString workstationLog = env->readLog();
    for (const char* line : {"PRG ; PRGInfo;HTTP Connected", "PRGInfo;Files Downloaded",
                             "PRGInfo;Download OK, checking MD5 summary", "PRGInfo;HTTP Disconnect"})
        EXPECT_TRUE(workstationLog.contains(QString::fromLatin1(line))) << line;
    // The size label and the bar are back at their idle state once the run has ended.
    EXPECT_EQ(FR_frissites->l_size->text(), QStringLiteral("(0 / 0 KByte)"));
    EXPECT_EQ(FR_frissites->pb_inetupdate->value(), 0);
    EXPECT_FALSE(FR_frissites->property("updateThreadRunning").toBool());

    // The next login applies what the package brought.
    env->loginAsRoot();
    // Handling the version log removes the file, so its absence shows that the step went through.
    F_Main->InstallVersionLog();
    EXPECT_FALSE(QFileInfo::exists(inUpdate("version.log")));
}

TEST_F(UpdateTest, TheChecksumDecidesAFolderUpdate) {
    struct Case {
        const char* name;
        // The checksum file from the archive's digest; null: no checksum file at all.
        std::function<QByteArray(const QByteArray& digest)> md5;
        bool accepted;
    };
    // The archive is the same in every case and only the checksum file varies. The accepted forms
    // share 32 lower-case digits followed by a space and an asterisk, with a byte-order mark or a
    // backslash allowed in front. The name after the asterisk does not decide: the escaped case
    // names another file than update.zip and still passes.
    const Case cases[] = {
        {"binary form", [](const QByteArray& d) { return d + " *update.zip\n"; }, true},
        {"byte-order mark", [](const QByteArray& d) { return "\xEF\xBB\xBF" + d + " *update.zip\r\n"; },
         true},
        {"backslash of an escaped name", [](const QByteArray& d) { return "\\" + d + " *upd\\\\ate.zip\n"; },
         true},
        {"another digest", [](const QByteArray&) { return QByteArray(32, 'a') + " *update.zip\n"; }, false},
        {"upper-case digits", [](const QByteArray& d) { return d.toUpper() + " *update.zip\n"; }, false},
        {"text-mode form", [](const QByteArray& d) { return d + "  update.zip\n"; }, false},
        {"digest alone", [](const QByteArray& d) { return d; }, false},
        {"empty file", [](const QByteArray&) { return QByteArray(); }, false},
        {"no checksum file", nullptr, false},
    };
    const QString zip = source.filePath(QStringLiteral("update.zip"));
    ASSERT_TRUE(MakeZip(zip, goodEntries()));
    const QByteArray digest = Md5Hex(zip);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(updateDir).removeRecursively();
        // Besides giving the run something to preserve, this write creates the update folder again
        // after its removal.
        ASSERT_TRUE(WriteBytes(inUpdate("kept.txt"), "kept"));
        const QMap<QString, QByteArray> before = snapshot(updateDir);
        // Removed each time, so that the case without a checksum file does not find the one left
        // by the case before it.
        QFile::remove(source.filePath(QStringLiteral("update.md5")));
        if (c.md5)
            ASSERT_TRUE(WriteBytes(source.filePath(QStringLiteral("update.md5")), c.md5(digest)));

        const Rows said = run(Qt::Key_F3);
        if (c.accepted) {
            EXPECT_EQ(said, accepted(false));
            EXPECT_TRUE(QFileInfo::exists(inUpdate("version.log")));
        } else {
            EXPECT_EQ(said, (Rows{{0, text("i_downerr")}}));
            EXPECT_EQ(snapshot(updateDir), before); // both package files deleted, nothing unpacked
        }
        EXPECT_FALSE(QFileInfo::exists(inUpdate("update.zip")));
        EXPECT_FALSE(QFileInfo::exists(inUpdate("update.md5")));
        EXPECT_TRUE(QFileInfo::exists(zip)); // the source stays
    }
}

TEST_F(UpdateTest, AnArchiveThatReachesOutOrIsDamagedIsRefusedWithNothingMoved) {
    QTemporaryDir outside;
    // Where the first case would write if its link were followed: "out" points to the outside
    // folder, so out/escaped.txt would land here. The absolute path case names this same file
    // directly.
    const QString escape = outside.filePath(QStringLiteral("escaped.txt"));
    struct Case {
        const char* name;
        QList<ZipEntry> entries;
        bool truncate = false;
    };
    // Each archive except the truncated one begins with a harmless db.sql. If entries were moved
    // in one by one, that file would replace the old one before the bad entry was reached. The
    // truncated archive loses its second half, and with it the directory that a zip file keeps at
    // its end.
    const QList<Case> cases = {
        {"a link out, and a file through it",
         {{QStringLiteral("db.sql"), "1.0:select 1\n"},
          {QStringLiteral("out"), outside.path().toUtf8(), QStringLiteral("symlink")},
          {QStringLiteral("out/escaped.txt"), "written outside"}}},
        {"a link alone",
         {{QStringLiteral("db.sql"), "x\n"},
          {QStringLiteral("l"), "/etc/passwd", QStringLiteral("symlink")}}},
        {"a path with ..", {{QStringLiteral("db.sql"), "x\n"}, {QStringLiteral("../escaped.txt"), "up"}}},
        {"a path with ..\\",
         {{QStringLiteral("db.sql"), "x\n"}, {QStringLiteral("a\\..\\..\\escaped.txt"), "up"}}},
        {"an absolute path", {{QStringLiteral("db.sql"), "x\n"}, {escape, "absolute"}}},
        {"a truncated archive", goodEntries() << ZipEntry{QStringLiteral("big.bin"), QByteArray(200000, 'z')},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(updateDir).removeRecursively();
        ASSERT_TRUE(WriteBytes(inUpdate("db.sql"), "old"));
        const QMap<QString, QByteArray> before = snapshot(updateDir);
        const QString zip = source.filePath(QStringLiteral("update.zip"));
        QFile::remove(zip);
        ASSERT_TRUE(MakeZip(zip, c.entries, c.truncate));
        // The digest is taken from the archive as it finally stands, after any truncation, so the
        // checksum matches in every case and only the archive check can cause the refusal.
        ASSERT_TRUE(
            WriteBytes(source.filePath(QStringLiteral("update.md5")), Md5Hex(zip) + " *update.zip\n"));

        EXPECT_EQ(run(Qt::Key_F3), (Rows{{0, text("i_downerr")}}));
        EXPECT_EQ(snapshot(updateDir), before);
        EXPECT_FALSE(QFileInfo::exists(escape));
        // Both paths with ".." climb to the folder above the update folder: in a\..\..\escaped.txt
        // the first ".." cancels "a" and the second leaves the folder.
        EXPECT_FALSE(QFileInfo::exists(QDir(updateDir).filePath(QStringLiteral("../escaped.txt"))));
        EXPECT_TRUE(env->readLog().contains(QStringLiteral("The update package is refused")));
    }
}

TEST_F(UpdateTest, AFailedTransferSaysSoAndKeepsWhatItFetched) {
    QTemporaryDir site;
    publish(site.path(), goodEntries());
    // Read now so that it can be compared later with the copy that the failed run leaves behind.
    const QByteArray checksum = [&] {
        QFile f(site.filePath(QStringLiteral("update.md5")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // With the archive gone, this server can deliver the checksum but answers the second request
    // with an error, so a run breaks off halfway.
    QFile::remove(site.filePath(QStringLiteral("update.zip")));
    QTemporaryDir empty;
    WebServer withChecksum(site.path());
    WebServer nothing(empty.path());
    ASSERT_TRUE(withChecksum.isRunning() && nothing.isRunning());
    struct Case {
        const char* name;
        QString host;
        QByteArray md5Kept; // what update.md5 holds afterwards; empty: no file
    };
    // Only the second case gets as far as a finished file: the checksum arrives, the archive does
    // not, and update.md5 stays in the update folder with its content. In the others nothing is
    // fetched and no file may appear.
    const Case cases[] = {
        {"nothing on the server", nothing.address(), QByteArray()},
        {"no archive on the server", withChecksum.address(), checksum},
        {"a refused connection", QStringLiteral("127.0.0.1:%1").arg(kvtest::ClosedPort()), QByteArray()},
        {"no server named", QString(), QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(updateDir).removeRecursively();
        QDir().mkpath(updateDir);
        FR_frissites->e_inet_host->setText(c.host);
        // Only the last row is compared, whatever the transfer reported before it failed.
        EXPECT_EQ(run(Qt::Key_F2).constLast(), std::pair(0, text("i_cantd")));
        QFile md5(inUpdate("update.md5"));
        EXPECT_EQ(md5.open(QIODevice::ReadOnly) ? md5.readAll() : QByteArray(), c.md5Kept);
        EXPECT_FALSE(QFileInfo::exists(inUpdate("version.log")));
    }
}

TEST_F(UpdateTest, AProxyIsUsedOnlyWhenOneIsNamed) {
    QTemporaryDir site, proxySite;
    publish(site.path(), goodEntries());
    // The origin has to run before the proxy's folder is filled, because its address, port
    // included, becomes part of the path there.
    WebServer origin(site.path());
    ASSERT_TRUE(origin.isRunning());
    // The proxy serves what it is asked for by full address from its own folder.
    publish(QDir(proxySite.path()).filePath(QStringLiteral("http:/") + origin.address()), goodEntries());
    WebServer proxy(proxySite.path());
    ASSERT_TRUE(proxy.isRunning());
    FR_frissites->e_inet_host->setText(origin.address());

    FR_frissites->e_proxy->setText(QStringLiteral("127.0.0.1"));
    FR_frissites->e_proxyport->setText(QString::number(proxy.port()));
    EXPECT_EQ(run(Qt::Key_F2), accepted(true));
    EXPECT_TRUE(proxy.log().contains(QStringLiteral("\"GET http://%1/update.md5 ").arg(origin.address())));
    EXPECT_TRUE(proxy.log().contains(QStringLiteral("\"GET http://%1/update.zip ").arg(origin.address())));
    // An empty log at the origin proves that neither file was fetched around the proxy.
    EXPECT_TRUE(origin.log().isEmpty());

    // No proxy named: none is used, not even the environment's, whatever the port says.
    const QString proxyUrl = QStringLiteral("http://%1").arg(proxy.address());
    // The environment belongs to the whole test process, so the old value is put back after the
    // run. A null result means the variable was not set, and then it is removed again instead of
    // being set to an empty text.
    const QByteArray kept = qgetenv("http_proxy");
    qputenv("http_proxy", proxyUrl.toUtf8());
    FR_frissites->e_proxy->clear();
    // The proxy already has the requests of the first run in its log, so the second run is judged
    // by the log not growing. The port edit still holds the proxy's port during that run.
    const QString proxyLog = proxy.log();
    EXPECT_EQ(run(Qt::Key_F2), accepted(true));
    kept.isNull() ? qunsetenv("http_proxy") : qputenv("http_proxy", kept);
    EXPECT_EQ(proxy.log(), proxyLog);
    EXPECT_TRUE(origin.log().contains(QStringLiteral("\"GET /update.zip ")));
}

TEST_F(UpdateTest, OverTlsTheServersCertificateIsChecked) {
    QTemporaryDir site;
    publish(site.path(), goodEntries());
    WebServer server(site.path(), WebServer::Https);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // The scheme written in front of the address selects TLS; the other tests give the bare
    // address and get plain HTTP.
    FR_frissites->e_inet_host->setText(QStringLiteral("https://") + server.address());

    // Not trusted: nothing is fetched.
    EXPECT_EQ(run(Qt::Key_F2).constLast(), std::pair(0, text("i_cantd")));
    EXPECT_TRUE(env->readLog().contains(QStringLiteral("HTTP Disconnected automaticly")));
    EXPECT_FALSE(QFileInfo::exists(inUpdate("version.log")));

    // The web server's certificate is accepted once this file is named. The fixture clears CaFile
    // before each test, so the run above had no such file, and it is the only thing changed
    // between the two runs.
    FR_frissites->CaFile = kvtest::FakeSmtpServer::certificateFile();
    EXPECT_EQ(run(Qt::Key_F2), accepted(true));
    EXPECT_TRUE(QFileInfo::exists(inUpdate("version.log")));
}

TEST_F(UpdateTest, ARunGoingOnIgnoresF2AndKeepsTheProgramOpen) {
    // A server that takes the request and does not answer.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    FR_frissites->e_inet_host->setText(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    // The key is pressed directly because run() would wait for an end that cannot come while the
    // server stays silent.
    key(Qt::Key_F2);
    // A QPointer becomes null when its object is deleted, so the comparison further on shows that
    // the same run is still alive and was not replaced.
    const QPointer<UpdateRun> first = FR_frissites->RunningUpdate;
    ASSERT_FALSE(first.isNull());
    // The connection may have been taken while the key's events ran.
    for (int i = 0; i < 1000 && !silent.hasPendingConnections(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(silent.hasPendingConnections());
    // Taking the connection off the queue leaves it empty, so a second run's connection would show
    // up as a pending one.
    QTcpSocket* held = silent.nextPendingConnection();
    EXPECT_TRUE(FR_frissites->property("updateThreadRunning").toBool());

    for (Qt::Key k : {Qt::Key_F2, Qt::Key_F3})
        key(k);
    QTest::mouseClick(FR_frissites->SB_InetUpdate, Qt::LeftButton);
    // Leaves time for a wrongly started second run to connect before the queue is checked.
    QTest::qWait(300);
    EXPECT_FALSE(silent.hasPendingConnections());
    EXPECT_EQ(FR_frissites->RunningUpdate, first);

    env->resetMessageLine();
    EXPECT_FALSE(F_Main->close());
    EXPECT_TRUE(F_Main->isVisible());
    EXPECT_EQ(messages(), (Rows{{0, text("stillupd")}}));

    // The server goes away: the run ends, and the program may close again.
    held->abort();
    // Listening stops as well, so a new attempt to connect would be refused instead of being held
    // again.
    silent.close();
    EXPECT_TRUE(waitForRun());
    EXPECT_EQ(messages().constLast(), std::pair(0, text("i_cantd")));
    EXPECT_FALSE(FR_frissites->property("updateThreadRunning").toBool());
    // Asks whether the program may close without closing it.
    EXPECT_TRUE(F_Main->FormCloseQuery());
}

TEST_F(UpdateTest, ProgressShowsKilobytesOfTheTransfer) {
    TFR_frissites* s = FR_frissites;
    // The progress handlers are called directly, with no transfer behind them. They take bytes and
    // show units of 1024: 3 * 1024 * 1024 bytes give 3072.00, and 1536 bytes give 1.50.
    s->HTTPWorkBegin(3 * 1024 * 1024);
    EXPECT_EQ(s->l_size->text(), QStringLiteral("( 0.00 / 3072.00 KByte)"));
    s->HTTPWork(1536, 3 * 1024 * 1024);
    EXPECT_EQ(s->l_size->text(), QStringLiteral("( 1.50 / 3072.00 KByte)"));
    EXPECT_EQ(s->pb_inetupdate->maximum(), 3 * 1024 * 1024);
    EXPECT_EQ(s->pb_inetupdate->value(), 1536);
    // 5 << 31 is 10737418240 bytes, or 10485760 KByte, and 6 << 31 is 12884901888 bytes, or
    // 12582912 KByte. Both exceed the int range of the progress bar, so only the ratio of value to
    // maximum, 5/6, can be checked, with a small tolerance for rounding.
    s->CopyProgress(qint64(5) << 31, qint64(6) << 31); // beyond the bar's range: scaled
    EXPECT_EQ(s->l_size->text(), QStringLiteral("( 10485760.00 / 12582912.00 KByte)"));
    EXPECT_NEAR(double(s->pb_inetupdate->value()) / s->pb_inetupdate->maximum(), 5.0 / 6.0, 1e-6);
    s->HTTPWorkEnd();
    EXPECT_EQ(s->l_size->text(), QStringLiteral("(0 / 0 KByte)"));
    EXPECT_EQ(s->pb_inetupdate->maximum(), 100);
    // Only the end of a transfer writes to the message line; its beginning and progress do not.
    EXPECT_EQ(messages(), (Rows{{1, text("i_dlend")}}));
}

TEST_F(UpdateTest, SessionsAreListedWhollyOnlyForAnAccountWithProcess) {
    // Reads the user column of the list as it stands at each call, so it has to be called again
    // after every refresh.
    auto users = [] {
        QStringList out;
        DataSet* q = FR_frissites->connQ;
        for (int r = 0; r < q->recordCount(); ++r)
            out << q->valueAt(r, QStringLiteral("User")).toString();
        return out;
    };
    // Another desk at work as the operator.
    const std::unique_ptr<DbConnection> desk = kvtest::Open(env->operatorUser(), env->operatorPassword());
    // This connection is kept open to the end of the test, as it is the operator's session that
    // root must find in the list.
    ASSERT_NE(desk, nullptr);
    key(Qt::Key_F1);
    EXPECT_TRUE(users().contains(env->operatorUser()));
    EXPECT_TRUE(users().contains(QStringLiteral("root")));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(FR_frissites->dbg_conn->dataModel()->columnCount(), 3);

    env->loginAsOperator();
    env->resetMessageLine();
    QTest::mouseClick(FR_frissites->BB_kapcsolatok, Qt::LeftButton);
    // An empty list would satisfy both checks that follow, so it is ruled out first.
    EXPECT_FALSE(users().isEmpty());
    EXPECT_FALSE(users().contains(QStringLiteral("root")));
    // The operator's name occurs as often as there are rows, so every listed session is his own.
    EXPECT_EQ(users().count(env->operatorUser()), users().size());
    EXPECT_EQ(messages(), (Rows{{1, text("i_ownconn")}}));
}

TEST(UpdateDigest, OnlyTheBinaryFormOfLowerCaseDigitsCounts) {
    const QByteArray d = "0123456789abcdef0123456789abcdef";
    struct Case {
        // The content of a checksum file and the digest expected from it; an empty digest means
        // the content is not accepted.
        QByteArray text, digest;
    };
    // The fourth case shows that leading spaces are skipped and that the first line alone counts:
    // the digest of the second, all "f", is ignored. Among the refused ones, two lack the
    // asterisk, one has 31 digits instead of 32, and one has the right length but starts with "g",
    // which is no hexadecimal digit.
    const Case cases[] = {
        {d + " *x", d},
        {"\xEF\xBB\xBF" + d + " *x", d},
        {"\\" + d + " *a\\\\b", d},
        {"  " + d + " *x\n" + QByteArray(32, 'f') + " *y", d},
        {d + "  x", ""},
        {d + " x", ""},
        {d.left(31) + " *x", ""},
        {d.toUpper() + " *x", ""},
        {"g" + d.mid(1) + " *x", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateRun::Digest(c.text), c.digest) << c.text.toStdString();
}

} // namespace
