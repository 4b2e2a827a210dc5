// Frame switching, the function-key table and the key preview of the main form, driven with key
// events sent to the window as an operator's keyboard sends them.

#include "forms.h"
#include "login.h"
#include "main.h"
#include "mainformenv.h"
#include "testframes.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using kvtest::KeyButtons;
using kvtest::processEvents;
using kvtest::RecordingFrame;

namespace {

class FrameKeysTest : public kvtest::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        content = std::make_unique<RecordingFrame>(QStringLiteral("FR_keytest"), &frameLog);
        buttons = std::make_unique<KeyButtons>(QStringLiteral("FR_keytestbutt"), &fired,
                                               QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        content->setParent(F_Main);
        buttons->setParent(F_Main);
        F_Main->EnableModuleButtons();
        F_Main->sb_sESC->setEnabled(true);
        // The selling screens open on a closed register only for "root"; others get the opening screen.
        F_Main->SetLoginName(QStringLiteral("root"));
        showTestPair();
    }
    void TearDown() override {
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        processEvents();
        F_Main->DisableModuleButtons();
        F_Main->SetLoginName(QString());
        env->logout();
    }
    void showTestPair() {
        F_Main->EnableModuleButtons();
        F_Main->ShowFrames(content.get(), buttons.get());
        processEvents();
        fired.clear();
        frameLog.clear();
    }
    QString contentName() const {
        return F_Main->ContentFrame ? F_Main->ContentFrame->objectName() : QString();
    }
    QString buttonName() const { return F_Main->ButtonFrame ? F_Main->ButtonFrame->objectName() : QString(); }
    void release(Qt::Key key, Qt::KeyboardModifiers mods, QWidget* to = nullptr) {
        QTest::keyRelease(to ? to : F_Main, key, mods);
        processEvents();
    }

    QStringList fired, frameLog;
    std::unique_ptr<RecordingFrame> content;
    std::unique_ptr<KeyButtons> buttons;
};

// One row of the key table: the key with its modifiers, and what the operator then sees: the content
// frame shown ("" when the test screen stays) and the key of the button frame that fired (0 none).
struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* content;
    int slot;
};

TEST_F(FrameKeysTest, KeyTablePressesModuleButtonsOrFiresTheSlotOfTheVisibleButtonFrame) {
    const Qt::KeyboardModifiers N = Qt::NoModifier, S = Qt::ShiftModifier, C = Qt::ControlModifier,
                                A = Qt::AltModifier;
    const KeyCase cases[] = {
        {Qt::Key_F1, N, "", 1},
        {Qt::Key_F1, S, "FR_azon_ugyfelek", 0},
        {Qt::Key_F1, C, "FR_pzaras", 0},
        {Qt::Key_F1, S | C, "FR_azon_ugyfelek", 0},
        // Without the administration rule (nobody logged in) the three modifiers act as Shift.
        {Qt::Key_F1, S | C | A, "FR_azon_ugyfelek", 0},
        {Qt::Key_F2, N, "", 2},
        {Qt::Key_F2, S, "FR_users", 0},
        {Qt::Key_F2, C, "FR_statisztika", 0},
        {Qt::Key_F2, A, "", 2},
        {Qt::Key_F3, S, "FR_berletkezeles", 0},
        {Qt::Key_F3, C, "FR_beallitasok", 0},
        {Qt::Key_F4, S, "FR_bufe", 0},
        {Qt::Key_F4, C, "FR_jogosultsag", 0},
        {Qt::Key_F5, S, "FR_FoglalasValaszt", 0},
        {Qt::Key_F5, C, "FR_kedvezmenyek", 0},
        {Qt::Key_F6, S, "FR_penztar", 0},
        {Qt::Key_F6, C, "FR_Irattar", 0},
        {Qt::Key_F6, S | C, "FR_penztar", 0},
        {Qt::Key_F7, S, "FR_raktar", 0},
        // Ctrl+F7 presses the CRM button and never fires slot F7.
        {Qt::Key_F7, C, "FR_CRM", 0},
        {Qt::Key_F7, N, "", 7},
        {Qt::Key_F8, N, "", 8},
        {Qt::Key_F8, S, "FR_termekek", 0},
        {Qt::Key_F8, C, "", 8},
        {Qt::Key_F8, A, "", 8},
        {Qt::Key_F9, S, "FR_bevtelezes", 0},
        {Qt::Key_F9, C, "", 9},
        {Qt::Key_F10, N, "", 10},
        {Qt::Key_F10, A, "FR_standolas", 0},
        {Qt::Key_F10, S, "", 10},
        {Qt::Key_F10, C, "", 10},
        {Qt::Key_F11, S, "FR_termekmozgas", 0},
        {Qt::Key_F11, N, "", 11},
        {Qt::Key_F12, S, "FR_orarendmuv", 0},
        {Qt::Key_F12, C, "", 12},
        {Qt::Key_Escape, N, "", 0},
        {Qt::Key_Escape, S | C, "", 0},
        {Qt::Key_Escape, S | A, "", 0},
        {Qt::Key_Escape, S, "FR_login", 0},
        {Qt::Key_A, S, "", 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("key %1 modifiers %2")
                         .arg(QKeySequence(c.key).toString())
                         .arg(int(c.mods))
                         .toStdString());
        showTestPair();
        release(c.key, c.mods);
        const QString expectedContent =
            *c.content ? QString::fromLatin1(c.content) : QStringLiteral("FR_keytest");
        EXPECT_EQ(contentName(), expectedContent);
        EXPECT_EQ(fired, c.slot ? QStringList{QStringLiteral("F%1").arg(c.slot)} : QStringList());
    }
}

TEST_F(FrameKeysTest, ModuleButtonsShowTheirScreensWhenClicked) {
    const std::pair<QPushButton*, const char*> pairs[] = {
        {F_Main->sb_sF2, "FR_usersbutt"},        {F_Main->sb_sF3, "FR_berletkezelesbutt"},
        {F_Main->sb_sF4, "FR_bufebutt"},         {F_Main->sb_sF5, "FR_FoglalasValaszt_butt"},
        {F_Main->sb_sF6, "FR_penztarbutt"},      {F_Main->sb_sF7, "FR_raktar_butt"},
        {F_Main->sb_sF8, "FR_termekekbutt"},     {F_Main->sb_sF9, "FR_bevetelezes_butt"},
        {F_Main->sb_sF10, "FR_standolas_butt"},  {F_Main->sb_sF11, "FR_termekmozgas_butt"},
        {F_Main->sb_sF12, "FR_orarendmuv_butt"}, {F_Main->sb_cF1, "FR_pzaras_butt"},
        {F_Main->sb_cF2, "FR_statisztikabutt"},  {F_Main->sb_cF3, "FR_beallitasokbutt"},
        {F_Main->sb_cF4, "FR_jogosultsagbutt"},  {F_Main->sb_cF5, "FR_kedvezmenyekbutt"},
        {F_Main->sb_cF6, "FR_Irattar_Butt"},     {F_Main->sb_cF7, "FR_CRM_Butt"},
    };
    for (const auto& [button, buttonFrame] : pairs) {
        SCOPED_TRACE(button->objectName().toStdString());
        showTestPair();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
        EXPECT_EQ(buttonName(), QString::fromLatin1(buttonFrame));
        EXPECT_TRUE(F_Main->ButtonFrame->isVisible());
        EXPECT_FALSE(content->isVisible());
        // The frames stand at their places of the main form.
        EXPECT_EQ(F_Main->ContentFrame->pos(), QPoint(170, 65));
        EXPECT_EQ(F_Main->ButtonFrame->pos(), QPoint(847, 273));
    }
    // A screen opened from the reception desk forgets it when its module button opens it.
    auto passes = qobject_cast<TFrameBase*>(FindForm(QStringLiteral("FR_berletkezeles")));
    ASSERT_NE(passes, nullptr);
    passes->FromReception = true;
    QTest::mouseClick(F_Main->sb_sF3, Qt::LeftButton);
    EXPECT_FALSE(passes->FromReception);
}

TEST_F(FrameKeysTest, DisabledButtonsAndInactiveSlotsDoNothing) {
    // A module button disabled by the rights blocks its key.
    F_Main->sb_sF2->setEnabled(false);
    release(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(contentName(), QStringLiteral("FR_keytest"));
    F_Main->sb_sESC->setEnabled(false);
    release(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(contentName(), QStringLiteral("FR_keytest"));
    F_Main->sb_sESC->setEnabled(true);

    // A disabled button of the button frame blocks its key and its click.
    buttons->buttons[3]->setEnabled(false);
    release(Qt::Key_F4, Qt::NoModifier);
    EXPECT_TRUE(fired.isEmpty());
    buttons->KeyHandler(4)(buttons->buttons[3]);
    EXPECT_TRUE(fired.isEmpty());
    buttons->buttons[3]->setEnabled(true);
    release(Qt::Key_F4, Qt::NoModifier);
    EXPECT_EQ(fired, QStringList{QStringLiteral("F4")});

    // A frame without F4 leaves F4 inactive even though the frame before registered it.
    QStringList otherFired;
    KeyButtons other(QStringLiteral("FR_keytest2butt"), &otherFired, {2});
    other.setParent(F_Main);
    fired.clear();
    F_Main->ShowFrames(nullptr, &other);
    processEvents();
    release(Qt::Key_F4, Qt::NoModifier);
    release(Qt::Key_F2, Qt::NoModifier);
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_EQ(otherFired, QStringList{QStringLiteral("F2")});
    F_Main->ShowFrames(nullptr, buttons.get());
    processEvents();

    // The login's button frame holds its twelve buttons: F1, F2 and F4 with their captions, the other
    // nine blank; a click on a blank one does nothing.
    auto loginButtons = qobject_cast<TButtonFrameBase*>(FindForm(QStringLiteral("FR_loginbutt")));
    ASSERT_NE(loginButtons, nullptr);
    ASSERT_NE(loginButtons->group(), nullptr);
    const QList<QPushButton*> all = loginButtons->group()->findChildren<QPushButton*>();
    EXPECT_EQ(all.size(), 12);
    for (int n = 1; n <= 12; ++n) {
        QPushButton* b = loginButtons->KeyButton(n);
        ASSERT_NE(b, nullptr) << n;
        EXPECT_EQ(b->geometry(), QRect(5, 15 + 35 * (n - 1), 160, 35)) << n;
        EXPECT_EQ(b->text().isEmpty(), n != 1 && n != 2 && n != 4) << n;
        EXPECT_EQ(bool(loginButtons->KeyHandler(n)), n == 1 || n == 2 || n == 4) << n;
    }
    const QString before = F_Main->LoginName;
    QTest::mouseClick(loginButtons->KeyButton(3), Qt::LeftButton);
    EXPECT_EQ(F_Main->LoginName, before);

    // The log screen's button frame registers nothing: every function key does nothing there.
    fired.clear();
    F_Main->ShowFrames(FindForm(QStringLiteral("FR_log")), FindForm(QStringLiteral("FR_log_butt")));
    processEvents();
    for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
        release(Qt::Key(k), Qt::NoModifier);
    EXPECT_TRUE(fired.isEmpty());
}

TEST_F(FrameKeysTest, AKeyActsOncePerReleaseAndNotOnAutoRepeat) {
    // A release sent to a control that ignores it goes on to every parent up to the window: it acts
    // once.
    QLabel* label = new QLabel(content.get());
    label->setObjectName(QStringLiteral("l_keytest"));
    release(Qt::Key_F2, Qt::NoModifier, label);
    EXPECT_EQ(fired, QStringList{QStringLiteral("F2")});
    QLineEdit* edit = new QLineEdit(content.get());
    edit->setObjectName(QStringLiteral("e_keytest"));

    // The same event delivered again (a second filter, a parent) does not act again.
    fired.clear();
    QKeyEvent again(QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &again);
    QCoreApplication::sendEvent(F_Main, &again);
    EXPECT_EQ(fired, QStringList{QStringLiteral("F3")});

    // A held F2: the auto-repeated releases do nothing, the real release saves once.
    fired.clear();
    for (int i = 0; i < 5; ++i) {
        QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(edit, &repeat);
    }
    QKeyEvent last(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &last);
    EXPECT_EQ(fired, QStringList{QStringLiteral("F2")});

    // Two presses are two actions; the key still reaches the control (it is not swallowed).
    fired.clear();
    int seen = 0;
    struct Counter : QObject {
        int* n;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyRelease)
                ++*n;
            return false;
        }
    } counter;
    counter.n = &seen;
    edit->installEventFilter(&counter);
    release(Qt::Key_F2, Qt::NoModifier, edit);
    release(Qt::Key_F2, Qt::NoModifier, edit);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("F2"), QStringLiteral("F2")}));
    EXPECT_EQ(seen, 2);
    // Keys of other windows are not the main form's.
    QWidget other;
    QLineEdit otherEdit(&other);
    fired.clear();
    release(Qt::Key_F2, Qt::NoModifier, &otherEdit);
    EXPECT_TRUE(fired.isEmpty());
}

TEST_F(FrameKeysTest, AdministrationPairOnlyForARootOrMaintenanceOperator) {
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    struct Case {
        const char* who;
        bool dbOpenAtStart;
        const char* expected;
    };
    const Case cases[] = {
        {"root", true, "FR_admin"},
        {"operator", true, "FR_azon_ugyfelek"},
        {"maintenance", true, "FR_admin"},
        // A failed pre-login connection at start-up no longer opens the console for anybody.
        {"operator", false, "FR_azon_ugyfelek"},
        {"nobody", false, "FR_azon_ugyfelek"},
        {"root", false, "FR_admin"},
    };
    const bool dbOpen = F_Main->DbOpen;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.who) +
                     (c.dbOpenAtStart ? " after a good start" : " after a failed start"));
        const QString who = QString::fromLatin1(c.who);
        if (who == QLatin1String("root"))
            env->loginAsRoot();
        else if (who == QLatin1String("operator"))
            env->loginAsOperator();
        else if (who == QLatin1String("maintenance")) {
            env->loginAsOperator();
            F_Main->SetLoginName(F_Main->MaintenanceLogin);
        } else
            env->logout();
        F_Main->DbOpen = c.dbOpenAtStart;
        showTestPair();
        release(Qt::Key_F1, all);
        EXPECT_EQ(contentName(), QString::fromLatin1(c.expected));
        if (contentName() == QLatin1String("FR_admin")) {
            EXPECT_EQ(buttonName(), QStringLiteral("FR_adminbutt"));
        }
    }
    F_Main->DbOpen = dbOpen;
}

TEST_F(FrameKeysTest, APairShownAgainGetsHiddenThenShownAndTheReceptionDeskKeepsTheButtonFrame) {
    QStringList log;
    RecordingFrame a(QStringLiteral("FR_ordera"), &log);
    QStringList firedB;
    KeyButtons b(QStringLiteral("FR_orderbbutt"), &firedB, {1}, &log);
    a.setParent(F_Main);
    b.setParent(F_Main);
    F_Main->ShowFrames(&a, &b);
    processEvents();
    EXPECT_EQ(log, (QStringList{"FR_ordera:6025", "FR_orderbbutt:6025"}));
    EXPECT_EQ(frameLog, QStringList{QStringLiteral("FR_keytest:6026")});
    log.clear();
    F_Main->ShowFrames(&a, &b);
    processEvents();
    EXPECT_EQ(log,
              (QStringList{"FR_ordera:6026", "FR_orderbbutt:6026", "FR_ordera:6025", "FR_orderbbutt:6025"}));
    EXPECT_TRUE(a.isVisible());

    // The reception desk is shown alone, at the left edge, with the message line widened; it hides the
    // button frame before it, which stays set and is hidden again by the next pair.
    log.clear();
    QWidget* desk = FindForm(QStringLiteral("FR_azon_ugyfelek"));
    F_Main->ShowFrames(desk, nullptr);
    processEvents();
    EXPECT_EQ(log, (QStringList{"FR_ordera:6026", "FR_orderbbutt:6026"}));
    EXPECT_EQ(buttonName(), QStringLiteral("FR_orderbbutt"));
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(desk->pos(), QPoint(0, 65));
    EXPECT_EQ(F_Main->gb_uzenetek->geometry().left(), 0);
    EXPECT_EQ(F_Main->gb_uzenetek->width(), 855);
    EXPECT_EQ(F_Main->gb_felhasznalo->x(), F_Main->width() - F_Main->gb_felhasznalo->width() - 7);
    log.clear();
    F_Main->ShowFrames(&a, buttons.get());
    processEvents();
    EXPECT_EQ(log, (QStringList{"FR_orderbbutt:6026", "FR_ordera:6025"}));
    EXPECT_EQ(F_Main->gb_uzenetek->geometry(), QRect(170, 0, 525, 65));
    EXPECT_EQ(F_Main->gb_felhasznalo->x(), 696);
}

TEST_F(FrameKeysTest, FocusColoursComeFromTheSettingsCutToEightBits) {
    QLineEdit* edit = new QLineEdit(content.get());
    edit->setObjectName(QStringLiteral("e_colour"));
    SetControlClass(edit, "TEdit");
    const QString r = F_Main->FocusR, g = F_Main->FocusG, b = F_Main->FocusB;
    F_Main->FocusR = QStringLiteral("300");
    F_Main->FocusG = QStringLiteral("x");
    F_Main->FocusB = QStringLiteral("7");
    const QColor before = edit->palette().color(QPalette::Base);
    F_Main->ControlEnter(edit);
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(44, 255, 7));
    EXPECT_EQ(F_Main->SavedControlColor, before);
    F_Main->ControlExit(edit);
    EXPECT_EQ(edit->palette().color(QPalette::Base), before);
    // Classes without a focus colour are left alone.
    QPushButton* button = new QPushButton(content.get());
    SetControlClass(button, "TSpeedButton");
    const QPalette buttonPalette = button->palette();
    F_Main->ControlEnter(button);
    EXPECT_EQ(button->palette(), buttonPalette);
    F_Main->FocusR = r;
    F_Main->FocusG = g;
    F_Main->FocusB = b;
}

} // namespace
