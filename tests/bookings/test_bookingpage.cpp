// The booking page: each room's file read back as a browser reads it (tests/support/htmltable.py) for
// the rooms, slots and bookings that shape it, a name that is markup kept as text, accented names in
// code page 1250; the upload read from the FTP server's own log, by F12 of the booking list (reached from
// the group booking) and by the main timer's tick, with a refused login, a server that stores nothing,
// no server and one that never answers; and rooms whose bookings or files fail are neither published
// nor uploaded.

#include "screenfixture.h"

#include "bookingpage.h"
#include "csopfoglal.h"
#include "fakesmtpserver.h"
#include "filesizelimit.h"
#include "foglalaslista.h"
#include "ftpserverprocess.h"
#include "ftpupload.h"
#include "pagereader.h"
#include "textcodec.h"
#include "wholefile.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

// A page as a browser reads it: its leading text and the texts of its table's rows, each row its cells'
// texts joined by blanks ("09:00-10:00 szabad foglalt"); every cell's class must be its text.
struct ReadPage {
    QString lead;
    QStringList rows;
    QString error;
};

ReadPage readPage(const QString& path) {
    ReadPage r;
    const QJsonObject o = ReadHtmlPage(path, QStringLiteral("cp1250"), &r.error);
    r.lead = o.value(QStringLiteral("lead")).toString();
    for (const QJsonValue& row : o.value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue& c : row.toArray()) {
            const QString cls = c.toArray().at(0).toString(), text = c.toArray().at(1).toString();
            if (cls != QLatin1String("ido") && cls != QLatin1String("ido_fejlec") &&
                cls != QLatin1String("terem_fejlec") && cls != text)
                r.error += QStringLiteral("cell of class %1 reads %2; ").arg(cls, text);
            cells << text;
        }
        r.rows << cells.join(QLatin1Char(' '));
    }
    return r;
}

class BookingPageTest : public TimetableScreenTest {
protected:
    void SetUp() override {
        TimetableScreenTest::SetUp();
        // Monday 2 March 2026.
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        saved = {F_Main->ExeDir, F_Main->FtpHost, F_Main->FtpUser, F_Main->FtpPassword};
        savedInterval = F_Main->FtpInterval;
        F_Main->ExeDir = home.path() + QLatin1Char('/');
        client =
            exec(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev) VALUES ('Kiss', 'Anna')"));
        env->resetMessageLine();
    }
    void TearDown() override {
        F_Main->ExeDir = saved.at(0);
        F_Main->FtpHost = saved.at(1);
        F_Main->FtpUser = saved.at(2);
        F_Main->FtpPassword = saved.at(3);
        F_Main->FtpInterval = savedInterval;
        FR_foglalaslista->foglistQ->close();
        TimetableScreenTest::TearDown();
    }

    // An individually booked room (terem_orarendben 0) of sub-rooms, or a room of group classes.
    static int court(const QString& name, int subRooms, const char* opens = "080000",
                     const char* closes = "100000", int slot = 60, int inTimetable = 0) {
        return addRoom(name, subRooms, QString::fromLatin1(opens), QString::fromLatin1(closes), slot, 1,
                       inTimetable);
    }
    int roomBooking(int room, int subRoom, const char* from, const char* to, int state = 1,
                    const char* day = "20260302") {
        return exec(QStringLiteral(
                        "INSERT INTO kv_foglalas (f_user, f_date, f_terem, f_szoba, f_nap, f_tol, f_ig, f_ok)"
                        " VALUES (?, ?, ?, ?, 1, ?, ?, ?)"),
                    {client, QString::fromLatin1(day), room, subRoom, QString::fromLatin1(from),
                     QString::fromLatin1(to), state});
    }
    QString pagePath(int k) const { return QDir(home.path()).filePath(BookingPageFileName(k)); }
    void useServer(const kvtest::FtpServer& server, const char* user = kvtest::FtpServer::User,
                   const char* password = kvtest::FtpServer::Password) {
        F_Main->FtpHost = server.address();
        F_Main->FtpUser = QString::fromLatin1(user);
        F_Main->FtpPassword = QString::fromLatin1(password);
    }
    // The booking list with its keys as the group booking's F1 opens it.
    void showBookingList() {
        FR_users->OpenLists();
        loadLists();
        F_Main->ShowFrames(FR_csopfoglal, FR_csopfoglal_butt);
        kvtest::processEvents();
        key(Qt::Key_F1);
        ASSERT_EQ(F_Main->ButtonFrame, FR_foglist_butt);
        env->resetMessageLine();
    }

    // The boxes shown, as "<caption>|<text>".
    struct Boxes {
        QStringList shown;
        Dialogs::ScopedHandler handler{[this](const Dialogs::Request& r) {
            shown << r.caption + QLatin1Char('|') + r.text;
            return false;
        }};
    };

    QTemporaryDir home;
    QStringList saved;
    int savedInterval = 0;
    int client = 0;
};

// What a room's table shows, for the rooms, slots and bookings that shape it.
TEST_F(BookingPageTest, EachRoomsTableShowsItsSlotsAgainstItsSubRooms) {
    struct Booking {
        int subRoom;
        const char* from;
        const char* to;
        int state;
    };
    struct Case {
        const char* name;
        int subRooms;
        const char* opens;
        const char* closes;
        int slot;
        QList<Booking> bookings;
        QStringList rows; // after the head row
    } const cases[] = {
        {"two sub-rooms, one valid booking of the second",
         2,
         "080000",
         "100000",
         60,
         {{2, "0900", "1000", 1}},
         {"08:00-09:00 szabad szabad", "09:00-10:00 szabad foglalt"}},
        {"a booking from 09:30 marks the slot after it",
         1,
         "090000",
         "120000",
         60,
         {{1, "0930", "1030", 1}},
         {"09:00-10:00 szabad", "10:00-11:00 foglalt", "11:00-12:00 szabad"}},
        {"pending, valid and temporarily valid mark their cells, not attended none",
         4,
         "080000",
         "090000",
         60,
         {{1, "0800", "0900", 0}, {2, "0800", "0900", 1}, {3, "0800", "0900", 2}, {4, "0800", "0900", 3}},
         {"08:00-09:00 foglalt foglalt foglalt szabad"}},
        {"90-minute slots from 08:45",
         1,
         "084500",
         "120000",
         90,
         {{1, "1015", "1145", 1}},
         {"08:45-10:15 szabad", "10:15-11:45 foglalt"}},
        {"the last slot ends at 24:00",
         1,
         "220000",
         "240000",
         60,
         {{1, "2300", "2400", 1}},
         {"22:00-23:00 szabad", "23:00-24:00 foglalt"}},
        {"a booking of another day marks nothing", 1, "080000", "090000", 60, {}, {"08:00-09:00 szabad"}},
        {"no sub-rooms: the head row alone", 0, "080000", "100000", 60, {}, {}},
    };
    DbConnection& db = *F_Main->DB;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clean();
        const int room = court(QStringLiteral("Pálya"), c.subRooms, c.opens, c.closes, c.slot);
        for (const Booking& b : c.bookings)
            roomBooking(room, b.subRoom, b.from, b.to, b.state);
        roomBooking(room, 1, "0800", "0900", 1, "20260303");
        const BookingPageRun run = BookingPageExport(db).Write(QStringLiteral("20260302"), 0, home.path());
        ASSERT_EQ(run.files.size(), 1);
        ASSERT_TRUE(run.files.at(0).written) << run.files.at(0).problem.toStdString();
        const ReadPage page = readPage(pagePath(0));
        ASSERT_TRUE(page.error.isEmpty()) << page.error.toStdString();
        EXPECT_EQ(page.lead, QStringLiteral("Pálya"));
        QStringList head{QStringLiteral("ido")};
        for (int s = 0; s < c.subRooms; ++s)
            head << QStringLiteral("fejlec");
        EXPECT_EQ(page.rows, QStringList{head.join(QLatin1Char(' '))} + c.rows);
    }
}

// The file of the Part's first room, byte for byte: one line, no line end; a name that is markup shows as
// its text; accented names in code page 1250.
TEST_F(BookingPageTest, TheFileIsOneLineInCodePage1250WithTheNameAsText) {
    const int squash = court(QStringLiteral("Squash"), 2);
    roomBooking(squash, 2, "0900", "1000");
    const int markup = court(QStringLiteral("<b>A&B</b> \"1\"'s"), 1);
    const int accented = court(QStringLiteral("Őszi ütő-pálya, Árvíztűrő"), 1);
    const BookingPageRun run =
        BookingPageExport(*F_Main->DB).Write(QStringLiteral("20260302"), 0, home.path());
    ASSERT_EQ(run.files.size(), 3);
    EXPECT_EQ(run.files.at(0).roomId, squash);
    EXPECT_EQ(run.files.at(1).roomId, markup);
    EXPECT_EQ(run.files.at(2).roomId, accented);

    QFile f(pagePath(0));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              QByteArray("Squash<table class = 'foglalasok_tabla'><tr><td class = 'ido_fejlec'>ido</td>"
                         "<td class = 'terem_fejlec'>fejlec</td><td class = 'terem_fejlec'>fejlec</td></tr>"
                         "<tr><td class = 'ido'>08:00-09:00</td><td class = 'szabad'>szabad</td>"
                         "<td class = 'szabad'>szabad</td></tr><tr><td class = 'ido'>09:00-10:00</td>"
                         "<td class = 'szabad'>szabad</td><td class = 'foglalt'>foglalt</td></tr></table>"));
    const ReadPage named = readPage(pagePath(1));
    EXPECT_EQ(named.lead, QStringLiteral("<b>A&B</b> \"1\"'s"));
    EXPECT_EQ(named.rows.size(), 3) << "the name opens no element of its own";

    QFile a(pagePath(2));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    EXPECT_TRUE(bytes.startsWith(EncodeCp1250(QStringLiteral("Őszi ütő-pálya, Árvíztűrő"))));
    EXPECT_FALSE(bytes.contains("\xC5\x90")) << "not UTF-8";
    EXPECT_EQ(readPage(pagePath(2)).lead, QStringLiteral("Őszi ütő-pálya, Árvíztűrő"));
}

// F12 of the booking list, reached from the group booking: every individually booked room of every club
// by id, on one connection, logged in once, ASCII once, a STOR a file in order; the server holds the
// files as written. A room of group classes is left out.
TEST_F(BookingPageTest, F12UploadsEveryIndividualRoomsPageOnOneConnection) {
    kvtest::FtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    useServer(server);
    const int first = court(QStringLiteral("Squash 1"), 2);
    addRoom(QStringLiteral("Nagyterem"), 20, QStringLiteral("080000"), QStringLiteral("120000"), 30, 1, 1);
    const int second = court(QStringLiteral("Squash 2"), 1, "070000", "090000");
    exec(QStringLiteral("UPDATE kv_termek SET kv_klubid = 7 WHERE terem_id = ?"), {second});
    roomBooking(second, 1, "0800", "0900");
    showBookingList();
    Boxes boxes;
    key(Qt::Key_F12);

    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(server.sessions(), 1);
    EXPECT_EQ(server.commands().count(QStringLiteral("USER")), 1);
    EXPECT_EQ(server.commands().count(QStringLiteral("TYPE")), 1);
    EXPECT_TRUE(server.log().contains(QStringLiteral("1 TYPE A")));
    QStringList stored;
    for (const QString& l : server.log())
        if (l.startsWith(QStringLiteral("1 STOR ")))
            stored << l.mid(7);
    EXPECT_EQ(stored, (QStringList{QStringLiteral("foglalasok0.html"), QStringLiteral("foglalasok1.html")}));
    EXPECT_EQ(server.commands().count(QStringLiteral("PASV")), 2);
    for (int k = 0; k < 2; ++k) {
        QFile f(pagePath(k));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(server.file(BookingPageFileName(k)), f.readAll()) << k;
    }
    EXPECT_TRUE(server.file(QStringLiteral("foglalasok2.html")).isEmpty());
    EXPECT_TRUE(server.file(BookingPageFileName(0)).startsWith("Squash 1<table"));
    EXPECT_EQ(readPage(QDir(server.root()).filePath(BookingPageFileName(1))).rows.value(2),
              QStringLiteral("08:00-09:00 foglalt"));
    EXPECT_EQ(readPage(pagePath(0)).lead, QStringLiteral("Squash 1")) << first;
}

// With the room filter on a room of group classes F12 exports that room alone, for the list's first day:
// its class bookings (sub-room 0) mark no cell.
TEST_F(BookingPageTest, F12WithARoomOfGroupClassesExportsThatRoomAlone) {
    kvtest::FtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    useServer(server);
    court(QStringLiteral("Squash"), 2);
    const int hall = court(QStringLiteral("Nagyterem"), 3, "080000", "100000", 60, 1);
    roomBooking(hall, 0, "0800", "0900", 1, "20260303");
    showBookingList();
    FR_foglalaslista->e_fogl_teremid->setText(QString::number(hall));
    FR_foglalaslista->dt_fog_tol->setDate(QDate(2026, 3, 3));
    Boxes boxes;
    key(Qt::Key_F12);
    EXPECT_TRUE(boxes.shown.isEmpty());
    const ReadPage page = readPage(QDir(server.root()).filePath(BookingPageFileName(0)));
    EXPECT_EQ(page.lead, QStringLiteral("Nagyterem"));
    EXPECT_EQ(page.rows, (QStringList{QStringLiteral("ido fejlec fejlec fejlec"),
                                      QStringLiteral("08:00-09:00 szabad szabad szabad"),
                                      QStringLiteral("09:00-10:00 szabad szabad szabad")}));
    EXPECT_TRUE(server.file(BookingPageFileName(1)).isEmpty());
}

// The main timer exports today's pages of every room at every IDO-th tick after the first.
TEST_F(BookingPageTest, TheMainTimerUploadsAtEveryIntervalsTick) {
    kvtest::FtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    useServer(server);
    const int room = court(QStringLiteral("Squash"), 1);
    roomBooking(room, 1, "0900", "1000");
    F_Main->FtpInterval = 5;
    F_Main->TimerMinuteCount = 0;
    Boxes boxes;
    for (int tick = 0; tick < 5; ++tick)
        F_Main->kv_timerTimer();
    EXPECT_EQ(server.sessions(), 0) << "ticks 0 to 4";
    F_Main->kv_timerTimer();
    EXPECT_EQ(server.sessions(), 1) << "tick 5";
    EXPECT_EQ(server.commands(),
              (QStringList{QStringLiteral("USER"), QStringLiteral("PASS"), QStringLiteral("PWD"),
                           QStringLiteral("PASV"), QStringLiteral("TYPE"), QStringLiteral("STOR"),
                           QStringLiteral("QUIT")}));
    EXPECT_EQ(readPage(QDir(server.root()).filePath(BookingPageFileName(0))).rows.value(2),
              QStringLiteral("09:00-10:00 foglalt"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    F_Main->FtpInterval = 0;
    F_Main->kv_timerTimer();
    EXPECT_EQ(server.sessions(), 1);
}

// A refused login: one box with libcurl's code, nothing stored; a server that stores nothing: a box a
// file and the next file still goes; no server: one box. The reason is in the workstation's log.
TEST_F(BookingPageTest, FailedUploadsShowABoxWithLibcurlsCode) {
    kvtest::FtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    court(QStringLiteral("Squash 1"), 1);
    court(QStringLiteral("Squash 2"), 1);
    struct Case {
        const char* name;
        QString host;
        const char* user;
        const char* password;
        QStringList boxes;
        int stors;
    } const cases[] = {
        {"a refused login",
         server.address(),
         kvtest::FtpServer::User,
         "rossz",
         {QStringLiteral("Error!|InternetConnect error code: 67")},
         0},
        {"a read-only account",
         server.address(),
         kvtest::FtpServer::ReadOnlyUser,
         kvtest::FtpServer::ReadOnlyPassword,
         {QStringLiteral("Error!|FtpPutFile error code: 25"),
          QStringLiteral("Error!|FtpPutFile error code: 25")},
         2},
        {"no server",
         QStringLiteral("127.0.0.1:%1").arg(kvtest::ClosedPort()),
         kvtest::FtpServer::User,
         kvtest::FtpServer::Password,
         {QStringLiteral("Error!|InternetConnect error code: 7")},
         0},
        {"no server set",
         QString(),
         kvtest::FtpServer::User,
         kvtest::FtpServer::Password,
         {QStringLiteral("Error!|InternetConnect error code: 3")},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearLog();
        env->resetMessageLine();
        F_Main->FtpHost = c.host;
        F_Main->FtpUser = QString::fromLatin1(c.user);
        F_Main->FtpPassword = QString::fromLatin1(c.password);
        Boxes boxes;
        FR_foglalaslista->ExportBookingTablesFtp(QStringLiteral("20260302"), 0);
        EXPECT_EQ(boxes.shown, c.boxes);
        EXPECT_EQ(server.commands().count(QStringLiteral("STOR")), c.stors);
        EXPECT_TRUE(server.file(BookingPageFileName(0)).isEmpty());
        const QString log = env->readLog();
        for (const QString& b : c.boxes)
            EXPECT_TRUE(log.contains(b.section(QLatin1Char('|'), 1) + QLatin1String(" - ")))
                << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String(kvtest::FtpServer::ReadOnlyPassword)));
    }
}

// A server that accepts the connection and never answers holds the upload no longer than its time-out.
TEST_F(BookingPageTest, AServerThatNeverAnswersEndsInATimeOut) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    FtpUpload::Settings s;
    s.server = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    s.user = QStringLiteral("a");
    s.password = QStringLiteral("b");
    s.connectTimeoutSeconds = 1;
    FtpUpload upload(s);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(upload.Connect(), 28) << upload.errorText().toStdString();
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(FtpUpload::Settings().connectTimeoutSeconds, 10);
    EXPECT_EQ(FtpUpload::Settings().transferTimeoutSeconds, 60);
}

// A room whose bookings cannot be read is not published as free, and a file that cannot be written is not
// uploaded as today's: both named on the message line, the other rooms' files uploaded.
TEST_F(BookingPageTest, ARoomNotReadOrNotWrittenIsNeitherPublishedNorUploaded) {
    kvtest::FtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    useServer(server);
    court(QStringLiteral("Squash 1"), 1);
    court(QStringLiteral("Squash 2"), 1);
    court(QStringLiteral("Squash 3"), 1);
    // Yesterday's page of the second room is still in the home folder.
    ASSERT_TRUE(WriteFileWhole(pagePath(1), "tegnapi"));
    // The second room's bookings cannot be read: the table is away while that read runs.
    int reads = 0;
    F_Main->DB->setStatementHook([&](DbConnection::HookPoint point, const Sql& sql) {
        if (point != DbConnection::HookPoint::Statement ||
            !sql.text().contains(QLatin1String("from kv_foglalas")))
            return false;
        ++reads;
        if (reads == 2)
            exec(QStringLiteral("RENAME TABLE kv_foglalas TO kv_foglalas_away"));
        if (reads == 3)
            exec(QStringLiteral("RENAME TABLE kv_foglalas_away TO kv_foglalas"));
        return false;
    });
    auto restore = qScopeGuard([] {
        F_Main->DB->setStatementHook({});
        if (TimetableRows::value(QStringLiteral("SHOW TABLES LIKE 'kv_foglalas_away'")).size())
            exec(QStringLiteral("RENAME TABLE kv_foglalas_away TO kv_foglalas"));
    });
    Boxes boxes;
    FR_foglalaslista->ExportBookingTablesFtp(QStringLiteral("20260302"), 0);
    restore.dismiss();
    F_Main->DB->setStatementHook({});
    EXPECT_EQ(reads, 3);
    EXPECT_TRUE(boxes.shown.isEmpty());
    QStringList stored;
    for (const QString& l : server.log())
        if (l.contains(QLatin1String(" STOR ")))
            stored << l.section(QLatin1Char(' '), 2);
    EXPECT_EQ(stored, (QStringList{QStringLiteral("foglalasok0.html"), QStringLiteral("foglalasok2.html")}));
    QFile old(pagePath(1));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("tegnapi"));
    const auto messages = env->messages();
    const QString unread = text("fpage_nread") + QStringLiteral(" Squash 2");
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [&](const auto& m) { return m.first == 0 && m.second == unread; }));
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const auto& m) { return m.first == 3; }));

    // A full disk: no file is written whole, none is uploaded, each is named.
    server.clearLog();
    env->resetMessageLine();
    {
        kvtest::FileSizeLimit full(4);
        FR_foglalaslista->ExportBookingTablesFtp(QStringLiteral("20260302"), 0);
    }
    EXPECT_EQ(server.sessions(), 0) << server.log().join(QLatin1Char('\n')).toStdString();
    int named = 0;
    for (const auto& m : env->messages())
        named += m.first == 0 && m.second.startsWith(text("fpage_nwrite") + QStringLiteral(" foglalasok"));
    EXPECT_EQ(named, 3);
    EXPECT_TRUE(server.file(BookingPageFileName(0)).startsWith("Squash 1")) << "the earlier upload stays";
}

} // namespace

namespace {

// The server setting: a plain host means port 21, a port after a colon is taken when it is one.
TEST(FtpServerSetting, AHostMayEndInItsPort) {
    struct Case {
        const char* setting;
        bool ok;
        const char* host;
        int port;
    } const cases[] = {
        {"ftp.klub.hu", true, "ftp.klub.hu", 21}, {" ftp.klub.hu:2121 ", true, "ftp.klub.hu", 2121},
        {"10.0.0.5:21", true, "10.0.0.5", 21},    {"[::1]:2121", true, "[::1]", 2121},
        {"ftp.klub.hu:0", false, "", 0},          {"ftp.klub.hu:huszonegy", false, "", 0},
        {"ftp.klub.hu:65536", false, "", 0},      {"", false, "", 0}};
    for (const Case& c : cases) {
        QString host;
        int port = 0;
        EXPECT_EQ(ParseFtpServer(QString::fromLatin1(c.setting), &host, &port), c.ok) << c.setting;
        if (c.ok) {
            EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.setting;
            EXPECT_EQ(port, c.port) << c.setting;
        }
    }
}

} // namespace
