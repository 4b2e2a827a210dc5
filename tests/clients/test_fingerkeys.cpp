// The client screen's fingerprint keys against the fake fingerprint server, with the finger on the
// simulated reader chosen by the test: F6 enrols a new finger and stores its id only when the server
// stored it, moves a finger the server knows to this client but never an operator's, refuses an
// unsaved client without asking anybody; F11 clears the id only when the server removed the finger.

#include "cardsfixture.h"

#include "fingeronfake.h"

using kvtest::CardsScreenTest;

class FingerKeysTest : public CardsScreenTest {
protected:
    void SetUp() override {
        CardsScreenTest::SetUp();
        reader = std::make_unique<kvtest::FingerOnFakeServer>(server);
        kit = reader->kit;
        ASSERT_NE(kit, nullptr);
        kvtest::MainFormEnv::sql(QStringLiteral("UPDATE kv_fingerseq SET fs_last = 0;"
                                                "DELETE FROM kv_quicklogin WHERE ql_name = 'ujjas_kezelo';"));
    }
    void TearDown() override {
        reader.reset();
        kvtest::MainFormEnv::sql(QStringLiteral("DELETE FROM kv_quicklogin WHERE ql_name = 'ujjas_kezelo';"));
        CardsScreenTest::TearDown();
    }
    // The client on the form, as the list shows him.
    void onForm(int clientId) {
        FR_users->LocateClient(clientId);
        ASSERT_TRUE(formShows(clientId));
        env->resetMessageLine();
    }
    QVariant finger(int clientId) {
        const QVariantMap r = row(QStringLiteral("SELECT u_finger FROM kv_users WHERE u_id = ?"), {clientId});
        return r.value(QStringLiteral("u_finger"));
    }
    bool shown(int type, const char* key) const {
        return env->messages().contains(std::make_pair(type, text(key)));
    }

    FakeFingerServer server;
    std::unique_ptr<kvtest::FingerOnFakeServer> reader;
    SimulatedFingerprintKit* kit = nullptr;
};

TEST_F(FingerKeysTest, F6StoresTheNewIdOnlyWhenTheServerStoredTheFinger) {
    const int anna = addClient(QStringLiteral("Kovács"), QStringLiteral("Anna"));
    const int bela = addClient(QStringLiteral("Szabó"), QStringLiteral("Béla"));
    showClientScreen();
    onForm(anna);
    kit->setFinger(QStringLiteral("anna"));
    key(Qt::Key_F6);
    ASSERT_EQ(server.records().size(), 1);
    const FakeFingerServer::Record r = server.records()[0];
    EXPECT_EQ(r.fkAlpha, QStringLiteral("Kovács_Anna"));
    EXPECT_GE(r.fkNumeric, 11);
    EXPECT_EQ(finger(anna).toInt(), r.fkNumeric);
    EXPECT_TRUE(shown(1, "finger_ok"));

    // A cancelled enrolment and a server that is down store nothing.
    onForm(bela);
    kit->setFinger(QString());
    kit->queueFinger(QStringLiteral("bela")); // identified as nobody's
    kit->queueError(513);                     // then the enrolment is cancelled
    key(Qt::Key_F6);
    EXPECT_TRUE(finger(bela).isNull());
    server.setDown(true);
    kit->setFinger(QStringLiteral("bela"));
    key(Qt::Key_F6);
    server.setDown(false);
    EXPECT_TRUE(finger(bela).isNull());
    EXPECT_EQ(server.records().size(), 1);

    // The next enrolment takes an id that no earlier attempt was given.
    key(Qt::Key_F6);
    ASSERT_EQ(server.records().size(), 2);
    EXPECT_GT(finger(bela).toInt(), r.fkNumeric + 2);
}

TEST_F(FingerKeysTest, F6MovesAKnownFingerButNeverAnOperators) {
    const int holder = addClient(QStringLiteral("Régi"), QStringLiteral("Gazda"));
    const int taker = addClient(QStringLiteral("Új"), QStringLiteral("Gazda"));
    exec(QStringLiteral("UPDATE kv_users SET u_finger = 7001 WHERE u_id = ?"), {holder});
    server.addRecord(QStringLiteral("kata"), 7001, QStringLiteral("Régi_Gazda"), 0);
    exec(QStringLiteral("INSERT INTO kv_quicklogin (ql_name, ql_fingerid) VALUES ('ujjas_kezelo', 7002)"));
    server.addRecord(QStringLiteral("kezelo"), 7002, QStringLiteral("kezelo"), 0);
    showClientScreen();
    onForm(taker);

    kit->setFinger(QStringLiteral("kezelo"));
    key(Qt::Key_F6);
    EXPECT_TRUE(shown(0, "fr_oper"));
    EXPECT_TRUE(finger(taker).isNull());

    kit->setFinger(QStringLiteral("kata"));
    key(Qt::Key_F6);
    EXPECT_TRUE(shown(1, "fr_exists"));
    EXPECT_TRUE(finger(holder).isNull());
    EXPECT_EQ(finger(taker).toInt(), 7001);
    EXPECT_EQ(server.records().size(), 2); // nothing enrolled again
}

TEST_F(FingerKeysTest, F6OnAnUnsavedFormAsksNobody) {
    addClient(QStringLiteral("Mentett"), QStringLiteral("Márta"));
    showClientScreen();
    key(Qt::Key_F4);
    kit->setFinger(QStringLiteral("marta"));
    kit->clearCalls();
    server.clearLog();
    env->resetMessageLine();
    key(Qt::Key_F6);
    EXPECT_TRUE(shown(0, "fr_nosave"));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(kit->calls().contains(QStringLiteral("Capture")));
    EXPECT_TRUE(server.records().isEmpty());
}

TEST_F(FingerKeysTest, F11ClearsTheIdOnlyWhenTheServerRemovedTheFinger) {
    const int id = addClient(QStringLiteral("Törlő"), QStringLiteral("Tamás"));
    exec(QStringLiteral("UPDATE kv_users SET u_finger = 7005 WHERE u_id = ?"), {id});
    server.addRecord(QStringLiteral("tamas"), 7005, QStringLiteral("Törlő_Tamás"), 0);
    showClientScreen();
    onForm(id);

    server.setDown(true);
    key(Qt::Key_F11);
    server.setDown(false);
    EXPECT_EQ(finger(id).toInt(), 7005);
    EXPECT_EQ(server.records().size(), 1);

    key(Qt::Key_F11);
    EXPECT_TRUE(server.records().isEmpty());
    EXPECT_TRUE(finger(id).isNull());
    env->resetMessageLine();
    key(Qt::Key_F11);
    EXPECT_TRUE(shown(0, "ifr_user"));
}
