// The signature form as the reception desk uses it: a client signs with the pointer, the keys keep or
// clear the strokes and hand control back, and the signature is stored for the entry.

#include "screenfixture.h"

#include "alairas.h"

#include <QMouseEvent>

namespace {

class SignatureFormTest : public ClientScreenTest {
protected:
    void SetUp() override {
        ClientScreenTest::SetUp();
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tr_alairas_fail"));
        exec(QStringLiteral("DELETE FROM kv_alairasok"));
        f_alairas->SetContinuation([this] { ++continued; });
    }
    void TearDown() override {
        f_alairas->SetContinuation({});
        f_alairas->hide();
        F_Main->DB->setReadOnly(false);
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tr_alairas_fail"));
        ClientScreenTest::TearDown();
    }

    void show() {
        f_alairas->ShowForSignature();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f_alairas));
        kvtest::processEvents();
        ASSERT_TRUE(f_alairas->Strokes.isEmpty());
    }
    // The pointer on the surface: a press, moves with the button held, a release.
    static void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QWidget* pad = f_alairas->pb_alairas;
        QMouseEvent e(type, at, pad->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(pad, &e);
    }
    static void stroke(const QList<QPoint>& points) {
        mouse(QEvent::MouseButtonPress, points.first(), Qt::LeftButton);
        for (qsizetype i = 1; i + 1 < points.size(); ++i)
            mouse(QEvent::MouseMove, points[i], Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, points.last(), Qt::NoButton);
    }
    static void press(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(f_alairas, k, mods);
        kvtest::processEvents();
    }
    int rows() { return value(QStringLiteral("SELECT count(*) FROM kv_alairasok")).toInt(); }

    int continued = 0;
};

TEST_F(SignatureFormTest, EveryKeyKeepsOrClearsTheStrokesAndHandsBackAsItShould) {
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool kept;
        bool hidden; // and the entry continues
    };
    const Case cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, true, true},
        {"Space", Qt::Key_Space, Qt::NoModifier, false, false},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, false, true},
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, false, false},
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, false, true},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        continued = 0;
        show();
        stroke({{40, 50}, {60, 55}, {90, 70}});
        ASSERT_TRUE(f_alairas->HasSignature());
        ASSERT_EQ(f_alairas->Strokes.size(), 1);
        EXPECT_EQ(f_alairas->Strokes.first(), (SignatureStroke{{40, 50}, {60, 55}, {90, 70}}));
        EXPECT_FALSE(f_alairas->PenDown);
        press(c.key, c.mods);
        EXPECT_EQ(f_alairas->HasSignature(), c.kept);
        EXPECT_EQ(f_alairas->isVisible(), !c.hidden);
        EXPECT_EQ(continued, c.hidden ? 1 : 0);
        f_alairas->hide();
    }
    // Without a continuation (no reception yet) the keys still close the form.
    f_alairas->SetContinuation({});
    show();
    press(Qt::Key_Return);
    EXPECT_FALSE(f_alairas->isVisible());
}

TEST_F(SignatureFormTest, TheSignatureIsStoredForTheEntryAndAReadOnlyDatabaseRefusesIt) {
    show();
    // A single click is a signature.
    stroke({{300, 200}, {300, 200}});
    ASSERT_TRUE(f_alairas->HasSignature());
    press(Qt::Key_Return);
    ASSERT_EQ(continued, 1);

    // Entry 0 is no entry.
    EXPECT_TRUE(f_alairas->SaveSignature(0));
    EXPECT_EQ(rows(), 0);

    // A read-only database: nothing written, the operator told, the strokes kept for another try.
    F_Main->DB->setReadOnly(true);
    EXPECT_FALSE(f_alairas->SaveSignature(11));
    F_Main->DB->setReadOnly(false);
    EXPECT_EQ(lastMessage(), std::make_pair(3, text("ala_ro")));
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(f_alairas->HasSignature());

    // A refusal of the database is shown with its text.
    exec(QStringLiteral("CREATE TRIGGER tr_alairas_fail BEFORE INSERT ON kv_alairasok FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'signature refused'"));
    EXPECT_FALSE(f_alairas->SaveSignature(11));
    EXPECT_EQ(lastMessage().first, 3);
    EXPECT_TRUE(lastMessage().second.contains(QLatin1String("signature refused")));
    exec(QStringLiteral("DROP TRIGGER tr_alairas_fail"));
    EXPECT_TRUE(f_alairas->HasSignature());

    ASSERT_TRUE(f_alairas->SaveSignature(11));
    EXPECT_FALSE(f_alairas->HasSignature()); // stored, then let go
    const QVariantMap r =
        row(QStringLiteral("SELECT ala_belepid, ala_width, ala_height, LENGTH(ala_alairas) AS n "
                           "FROM kv_alairasok"));
    EXPECT_EQ(r.value("ala_belepid").toInt(), 11);
    EXPECT_EQ(r.value("ala_width").toInt(), F_Main->SignatureSize);
    EXPECT_EQ(r.value("ala_height").toInt(), F_Main->SignatureSize); // one dot: a square
    EXPECT_GT(r.value("n").toInt(), 62);

    // Showing the form again starts a new signature.
    show();
    stroke({{10, 10}, {20, 20}});
    f_alairas->hide();
    show();
    EXPECT_FALSE(f_alairas->HasSignature());
}

} // namespace
