// The mail client against a real mail server on loopback (aiosmtpd): what the server receives with
// and without an account, over STARTTLS and over TLS from the connect, which TLS it gets for every
// protocol choice of the settings, and how every failure ends: refused, silent, nobody there, an
// untrusted or mismatched certificate. Addresses that would add headers or recipients are refused
// before anything connects.

#include "fakesmtpserver.h"
#include "mailer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <gtest/gtest.h>

using kvtest::FakeSmtpServer;

namespace {

// Settings that reach the given server in plain text and without a login; the tests add TLS, an
// account or shorter bounds. The port is asked from the running server, so it has to be started
// first.
MailServer serverAt(const FakeSmtpServer& s, const QString& host = QStringLiteral("127.0.0.1")) {
    MailServer m;
    m.host = host;
    m.port = s.port();
    return m;
}

// A message with accented letters in both subject and body, so every delivery also exercises the
// encoding. The recipient text is passed on as it is, which lets tests hand in lists and malformed
// addresses.
MailMessage message(const QString& to = QStringLiteral("anna@example.hu")) {
    MailMessage m;
    m.from = QStringLiteral("info@demo-klub.example");
    m.to = to;
    m.subject = QStringLiteral("Web-azonosító");
    m.body = QStringLiteral("Árvíztűrő tükörfúrógép\nWeb-azonosító: 0cc175b9c0f1b6a831c399e269772661");
    return m;
}

// A value that is missing or is no array gives an empty list.
QStringList strings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& x : v.toArray())
        out << x.toString();
    return out;
}

} // namespace

TEST(Mailer, WithoutAnAccountNothingAuthenticatesAndEveryRecipientGetsTheTextIntact) {
    FakeSmtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // Blanks around an address and empty entries between commas are dropped: the text holds three
    // commas but yields two recipients.
    const MailResult r =
        SendMailMessage(serverAt(server), message(QStringLiteral(" anna@example.hu,, bela@example.hu ,")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto got = server.messages();
    ASSERT_EQ(got.size(), 1);
    const QJsonObject m = got.first();
    EXPECT_EQ(m.value("mail_from").toString(), QStringLiteral("info@demo-klub.example"));
    // The envelope recipients decide who gets the message, while the To header is what the reader
    // sees. Both are checked, because they are sent separately and could differ.
    EXPECT_EQ(strings(m.value("rcpt_tos")), QStringList({"anna@example.hu", "bela@example.hu"}));
    EXPECT_EQ(m.value("to").toString(), QStringLiteral("anna@example.hu, bela@example.hu"));
    EXPECT_EQ(m.value("auth_mechanism").toString(), QString());
    EXPECT_FALSE(m.value("tls").toBool());
    EXPECT_EQ(m.value("subject").toString(), QStringLiteral("Web-azonosító"));
    EXPECT_EQ(m.value("content_type").toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(m.value("charset").toString(), QStringLiteral("utf-8"));
    // The single line feed of the body arrives as CR LF, the line end of SMTP, and the last line
    // is ended the same way.
    EXPECT_EQ(m.value("body").toString().toStdString(),
              "Árvíztűrő tükörfúrógép\r\nWeb-azonosító: 0cc175b9c0f1b6a831c399e269772661\r\n");
}

TEST(Mailer, AuthLoginOverStartTlsAndOverTlsFromTheConnect) {
    struct Case {
        const char* name;
        bool starttls, tls;
    };
    for (const Case c : {Case{"STARTTLS offered", true, false}, Case{"TLS from the connect", false, true}}) {
        SCOPED_TRACE(c.name);
        FakeSmtpServer::Options o;
        o.starttls = c.starttls;
        o.tls = c.tls;
        o.user = QStringLiteral("recepcio@demo-klub.example");
        // The colon and the accented letter have to reach the server unchanged; the server reports
        // the password it decoded, and it is compared below.
        o.password = QStringLiteral("tit0k:jelszó");
        FakeSmtpServer server(o);
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        // The name is checked against the certificate, so the host given here must be one that it
        // covers.
        MailServer s = serverAt(server, QStringLiteral("localhost"));
        // Stays false in the STARTTLS case: the client has to move to TLS by itself when the
        // server offers it, and the "tls" check below fails if the login went over a plain
        // connection.
        s.ssl = c.tls;
        s.user = o.user;
        s.password = o.password;
        // The system does not trust the test certificate, so without this file the sending would
        // end in a certificate failure.
        s.caFile = FakeSmtpServer::certificateFile();
        const MailResult r = SendMailMessage(s, message());
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const auto got = server.messages();
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got.first().value("auth_mechanism").toString(), QStringLiteral("LOGIN"));
        EXPECT_EQ(got.first().value("auth_login").toString(), o.user);
        EXPECT_EQ(got.first().value("auth_password").toString(), o.password);
        EXPECT_TRUE(got.first().value("tls").toBool());
        // The first line of the body is 9 + 1 + 12 = 22 characters, counted as QChars and not as
        // UTF-8 bytes.
        EXPECT_EQ(got.first().value("body").toString().left(22), QStringLiteral("Árvíztűrő tükörfúrógép"));
    }
}

TEST(Mailer, WithALoginNameTheLoginIsTriedWhateverTheServerAnnounces) {
    struct Case {
        const char* name;
        // "account" tells whether the server knows the login; the client sends one in both cases.
        // "hideAuth" makes the server accept a login without announcing it.
        bool account, hideAuth, delivered;
    };
    const Case cases[] = {
        {"a server that offers no login at all", false, false, false},
        {"a server that takes a login it does not announce", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSmtpServer::Options o;
        if (c.account) {
            o.user = QStringLiteral("recepcio");
            o.password = QStringLiteral("jo-jelszo");
        }
        o.hideAuth = c.hideAuth;
        FakeSmtpServer server(o);
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        MailServer s = serverAt(server);
        // Set even when the server has no account. The sending then has to fail, and must not fall
        // back to delivering without a login.
        s.user = QStringLiteral("recepcio");
        s.password = QStringLiteral("jo-jelszo");
        const MailResult r = SendMailMessage(s, message());
        EXPECT_EQ(r.ok, c.delivered) << r.error.toStdString();
        const auto got = server.messages();
        // Stops the test on a wrong count, so first() below is not called on an empty list.
        ASSERT_EQ(got.size(), c.delivered ? 1 : 0);
        if (c.delivered) {
            EXPECT_EQ(got.first().value("auth_mechanism").toString(), QStringLiteral("LOGIN"));
        }
    }
}

TEST(Mailer, AServerFallingSilentAfterTheMessageHoldsTheWholeSendingNoLongerThanItsBound) {
    // The default bound for a whole sending is 30 seconds; the cases below shorten it to keep the
    // test quick.
    EXPECT_EQ(MailServer().totalTimeoutMs, 30000);
    struct Case {
        const char* name;
        bool silentAfterData, silentAtQuit, ok;
    };
    const Case cases[] = {
        {"no answer to the end of the message", true, false, false}, // taken or not: unknown
        {"no answer to QUIT", false, true, true},                    // the message was taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSmtpServer::Options o;
        o.silentAfterData = c.silentAfterData;
        o.silentAtQuit = c.silentAtQuit;
        FakeSmtpServer server(o);
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        MailServer s = serverAt(server);
        // Both cases wait for an answer that does not come, so each lasts about these two seconds;
        // the limit below leaves half a second to spare.
        s.totalTimeoutMs = 2000;
        QElapsedTimer t;
        t.start();
        const MailResult r = SendMailMessage(s, message());
        EXPECT_LT(t.elapsed(), 2500) << r.error.toStdString();
        EXPECT_EQ(r.ok, c.ok) << r.error.toStdString();
        // The server holds the message in both cases, even where the client reports failure. A
        // failed result therefore does not prove that nothing was delivered, and sending again may
        // deliver twice.
        EXPECT_EQ(server.messages().size(), 1);
    }
}

TEST(Mailer, EveryProtocolChoiceMeansTls12OrNewer) {
    FakeSmtpServer::Options modern;
    modern.tls = true;
    FakeSmtpServer server(modern);
    // Copied from the modern options, so the two servers differ just in the protocol versions they
    // offer.
    FakeSmtpServer::Options old = modern;
    old.oldTlsOnly = true;
    FakeSmtpServer oldServer(old);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    ASSERT_TRUE(oldServer.isRunning()) << oldServer.error().toStdString();
    // The setting may neither lower the protocol nor block a delivery, so each value has to pass
    // with the modern server and fail with the old one.
    for (int version : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(version);
        MailServer s = serverAt(server);
        s.ssl = true;
        s.sslVersion = version;
        s.caFile = FakeSmtpServer::certificateFile();
        const MailResult r = SendMailMessage(s, message());
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // One server serves all the rounds, so its last message is the one just sent; the
        // assertion above makes sure that there is one.
        const QString tls = server.messages().last().value("tls_version").toString();
        EXPECT_TRUE(tls == QLatin1String("TLSv1.2") || tls == QLatin1String("TLSv1.3")) << tls.toStdString();
        // A server that offers nothing newer than TLS 1.1 is refused, whatever the choice.
        s.port = oldServer.port();
        // The port is the one setting changed since the delivery above, so host, trust and
        // protocol choice are the same and the server makes the difference.
        EXPECT_FALSE(SendMailMessage(s, message()).ok);
    }
    EXPECT_TRUE(oldServer.messages().isEmpty());
}

TEST(Mailer, TheCertificateIsCheckedOnEveryTlsRoad) {
    struct Case {
        const char* name;
        bool starttls, tls;
        // "serverHost" is where the server listens and "host" is what the client connects to and
        // expects in the certificate.
        QString serverHost, host;
        bool trustTestCertificate;
    };
    const Case cases[] = {
        {"TLS, the system's trust only", false, true, "127.0.0.1", "127.0.0.1", false},
        {"STARTTLS, the system's trust only", true, false, "127.0.0.1", "127.0.0.1", false},
        {"TLS, a host the certificate does not name", false, true, "127.0.0.2", "127.0.0.2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSmtpServer::Options o;
        o.starttls = c.starttls;
        o.tls = c.tls;
        o.host = c.serverHost;
        FakeSmtpServer server(o);
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        MailServer s = serverAt(server, c.host);
        // With STARTTLS this is false and the connection begins in plain text. A certificate that
        // fails the check must end the sending there, not let it go on unencrypted.
        s.ssl = c.tls;
        if (c.trustTestCertificate)
            s.caFile = FakeSmtpServer::certificateFile();
        const MailResult r = SendMailMessage(s, message());
        EXPECT_FALSE(r.ok);
        // The kind of failure matters as well: a sending that failed for another reason, such as
        // an unreachable server, would not show that the certificate was checked.
        EXPECT_EQ(r.failure, MailFailure::Certificate) << r.error.toStdString();
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST(Mailer, FailuresEndInBoundedTimeAndDeliverNothing) {
    struct Case {
        const char* name;
        FakeSmtpServer::Options options;
        bool useServer;
        QString host;
        qint64 atMostMs;
    };
    FakeSmtpServer::Options refusing;
    refusing.user = QStringLiteral("recepcio");
    refusing.password = QStringLiteral("jo");
    refusing.refuseAuth = true;
    FakeSmtpServer::Options silent;
    silent.silent = true;
    // The time limits follow from how each case ends. A closed port is refused at once, so 500 ms
    // is enough; the others may have to wait for a timeout and get the two seconds set below plus
    // a margin.
    const Case cases[] = {
        {"AUTH refused", refusing, true, "127.0.0.1", 3000},
        {"a server that accepts and falls silent", silent, true, "127.0.0.1", 3500},
        {"nobody listening", {}, false, "127.0.0.1", 500},
        {"an address nothing answers", {}, false, "10.255.255.1", 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty in the cases without a server. It lives for one round of the loop, so each case
        // has a server of its own with its counters at zero.
        std::unique_ptr<FakeSmtpServer> server;
        MailServer s;
        s.host = c.host;
        // On loopback this is a port where nobody listens; a case with a server replaces it with
        // the real one. The unreachable address takes the ordinary SMTP port.
        s.port = c.host == QLatin1String("127.0.0.1") ? kvtest::ClosedPort() : 25;
        if (c.useServer) {
            server = std::make_unique<FakeSmtpServer>(c.options);
            ASSERT_TRUE(server->isRunning()) << server->error().toStdString();
            s.port = server->port();
        }
        s.user = QStringLiteral("recepcio");
        s.password = QStringLiteral("jo");
        s.totalTimeoutMs = 2000;
        QElapsedTimer t;
        t.start();
        const MailResult r = SendMailMessage(s, message());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.failure, MailFailure::None);
        EXPECT_LT(t.elapsed(), c.atMostMs) << r.error.toStdString();
        if (server) {
            EXPECT_TRUE(server->messages().isEmpty());
            // Exactly one connection: a refused login or a silent server must not make the client
            // try again.
            EXPECT_EQ(server->connections(), 1);
        }
        EXPECT_FALSE(r.error.contains(QStringLiteral("jo ")));
    }
}

// The greeting comes after 1.6 seconds, later than the connect bound of one second. The message is
// still delivered, because that bound ends once the connection stands and the wait for the
// greeting falls under the total bound.
TEST(Mailer, TheConnectBoundCoversReachingTheServerNotItsGreeting) {
    FakeSmtpServer::Options o;
    o.slowGreeting = 1.6;
    FakeSmtpServer server(o);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    MailServer s = serverAt(server);
    // Guards the premise of the test: with a default above 1600 ms the delivery below would prove
    // nothing.
    ASSERT_EQ(s.connectTimeoutMs, 1000);
    const MailResult r = SendMailMessage(s, message());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(server.messages().size(), 1);
}

TEST(Mailer, NoTextAddsAHeaderOrARecipient) {
    FakeSmtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // A subject with a line break stays one header.
    MailMessage m = message();
    // The break becomes one space, so the would-be header line stays part of the subject text. The
    // checks below look at the result from three sides: the subject, the header names and the
    // envelope recipients.
    m.subject = QStringLiteral("Hello\r\nBcc: spy@example.hu");
    ASSERT_TRUE(SendMailMessage(serverAt(server), m).ok);
    const QJsonObject got = server.messages().last();
    EXPECT_EQ(got.value("subject").toString(), QStringLiteral("Hello Bcc: spy@example.hu"));
    EXPECT_FALSE(strings(got.value("header_names")).contains(QStringLiteral("Bcc"), Qt::CaseInsensitive));
    EXPECT_EQ(strings(got.value("rcpt_tos")), QStringList({"anna@example.hu"}));
    // A long subject in accented letters comes back whole.
    m.subject = QString(40, QChar(0x0150)) + QStringLiteral(" – ") + QString(30, QLatin1Char('x'));
    // The subject is 40 + 3 + 30 = 73 characters but 80 + 5 + 30 = 115 bytes in UTF-8. An encoded
    // word in a header may be 75 characters long at most, so the subject has to be split over
    // several and joined again without breaking a letter.
    ASSERT_TRUE(SendMailMessage(serverAt(server), m).ok);
    EXPECT_EQ(server.messages().last().value("subject").toString(), m.subject);

    // Addresses with a line break or angle brackets: refused before anything connects.
    const int before = server.connections();
    // Each text is tried as recipient and as sender, since both end up in SMTP commands and in
    // headers.
    for (const QString& bad : {QStringLiteral("anna@example.hu\r\nRCPT TO:<spy@example.hu>"),
                               QStringLiteral("anna@example.hu>, <spy@example.hu"),
                               QStringLiteral("anna@example.hu\nBcc: spy@example.hu")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(SendMailMessage(serverAt(server), message(bad)).ok);
        MailMessage fromBad = message();
        fromBad.from = bad;
        EXPECT_FALSE(SendMailMessage(serverAt(server), fromBad).ok);
    }
    // Connections are counted and not just messages: a server that turned the addresses down would
    // also leave the message count unchanged, and the refusal has to come before that.
    EXPECT_EQ(server.connections(), before);
    // The two messages are the two good subjects sent above.
    EXPECT_EQ(server.messages().size(), 2);
}
