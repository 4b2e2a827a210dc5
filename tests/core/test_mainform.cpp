// The start-up of the main form, the system messages it reacts to, exceptions, and the shutdown.

#include "application.h"
#include "dbconnection.h"
#include "dialogs.h"
#include "forms.h"
#include "login.h"
#include "main.h"
#include "mainformenv.h"
#include "myutil.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>
#include <stdexcept>

using kvtest::processEvents;

namespace {

using Rows = QList<std::pair<int, QString>>;

class MainFormStartTest : public kvtest::MainFormTest {};

TEST_F(MainFormStartTest, StartUpEndsOnTheLoginFrameWithTheStartMessages) {
    EXPECT_TRUE(F_Main->Ready);
    EXPECT_TRUE(F_Main->isVisible());
    EXPECT_EQ(F_Main->windowTitle(), QStringLiteral("Kelvorat"));
    EXPECT_EQ(AllForms().size(), 178);
    EXPECT_EQ(AllForms().first(), F_Main);
    // Every frame stands on the main form; the print forms and dialogs are forms of their own.
    for (QWidget* w : AllForms()) {
        if (w->objectName().startsWith(QLatin1String("FR_"))) {
            EXPECT_EQ(w->parentWidget(), F_Main) << w->objectName().toStdString();
        } else if (w != F_Main) {
            EXPECT_EQ(w->parentWidget(), nullptr) << w->objectName().toStdString();
        }
    }
    EXPECT_EQ(FindForm(QStringLiteral("FR_users"))->property("controlClass").toString(),
              QStringLiteral("TFR_users"));
    EXPECT_EQ(FindForm(QStringLiteral("VegyesFizDlg"))->property("controlClass").toString(),
              QStringLiteral("TVegyesFizDlg"));

    // The pre-login connection was opened, read the lists and the version, and is closed again.
    EXPECT_TRUE(F_Main->DbOpen);
    EXPECT_EQ(F_Main->LoginName, env->preLoginUser());
    EXPECT_FALSE(F_Main->DB->isOpen());
    EXPECT_EQ(F_Main->DbVersion, QStringLiteral("1.1"));
    EXPECT_EQ(F_Main->ProgramVersion,
              GetFileVersionStr().isEmpty() ? QStringLiteral("4.0") : GetFileVersionStr());

    // The login frame, filled from the settings, with the focus on the user name.
    EXPECT_EQ(F_Main->ContentFrame, FR_login);
    EXPECT_EQ(F_Main->ButtonFrame, FR_loginbutt);
    EXPECT_TRUE(FR_login->isVisible());
    EXPECT_EQ(FR_login->l_munkaall->text(), QStringLiteral("TESTWS"));
    EXPECT_EQ(FR_login->cb_logindb->count(), 1);
    EXPECT_EQ(FR_login->cb_logindb->currentText(), QStringLiteral("Teszt"));
    EXPECT_EQ(FR_login->l_prgver->text(), F_Main->ProgramVersion);
    EXPECT_EQ(FR_login->l_dbver->text(), QStringLiteral("1.1"));
    EXPECT_EQ(F_Main->cb_lng->count(), 2);
    EXPECT_EQ(F_Main->cb_lng->itemText(0), QStringLiteral("Magyar"));
    EXPECT_EQ(F_Main->cb_lng->itemText(1), QStringLiteral("English"));
    EXPECT_EQ(F_Main->CurrentClientId, 0);
    EXPECT_EQ(F_Main->CurrentClientIdText, QStringLiteral("0"));
    EXPECT_EQ(F_Main->l_felhasznalo->text(), QStringLiteral("-"));
    EXPECT_EQ(F_Main->l_visualfelhaszn->text(), QStringLiteral("-"));
    EXPECT_EQ(F_Main->dg_msg->palette().color(QPalette::Base), QColor(0, 255, 0));

    // The image lists that lists draw their tick and group columns with: no and yes, one client and a
    // group, each a picture of its own.
    ASSERT_EQ(F_Main->il_yn.images.size(), 2);
    ASSERT_EQ(F_Main->il_group.images.size(), 2);
    for (const QPixmap& p : F_Main->il_yn.images)
        EXPECT_EQ(p.size(), QSize(16, 16));
    for (const QPixmap& p : F_Main->il_group.images)
        EXPECT_EQ(p.size(), QSize(22, 22));
    EXPECT_NE(F_Main->il_yn.images[0].toImage(), F_Main->il_yn.images[1].toImage());
    EXPECT_NE(F_Main->il_group.images[0].toImage(), F_Main->il_group.images[1].toImage());

    // The module buttons stay disabled until a login enables them; the logout button does not.
    for (QPushButton* b : F_Main->ModuleButtons())
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(F_Main->sb_sESC->isEnabled());
    EXPECT_EQ(F_Main->ModuleButtons().size(), 19);

    // The start messages in the current language, and the stages in the log in order.
    EXPECT_EQ(env->startMessages(), (Rows{{1, QStringLiteral("A Kelvorat elindult.")},
                                          {1, QStringLiteral("Kérem, jelentkezzen be!")}}));
    const QString log = env->startLog();
    const int create = log.indexOf(QStringLiteral("PRG ; PRGInfo;FormCreate"));
    const int dbok = log.indexOf(QStringLiteral("PRG ; PRGInfo;DBOK"));
    const int show = log.indexOf(QStringLiteral("PRG ; PRGInfo;FormShow"));
    const int after = log.indexOf(QStringLiteral("PRG ; PRGInfo;FormAfterShow"));
    EXPECT_GE(create, 0);
    EXPECT_GT(dbok, create);
    EXPECT_GT(show, dbok);
    EXPECT_GT(after, show);
    EXPECT_TRUE(log.contains(QStringLiteral(" ; Info;A Kelvorat elindult.")));
}

TEST_F(MainFormStartTest, SystemMessagesOnlyWriteToTheMessageLine) {
    // A jump of the wall clock against the monotonic clock.
    F_Main->CheckClock(1'000'000, 50'000);
    env->resetMessageLine(); // the first look compares with the program's own start
    F_Main->CheckClock(1'003'000, 53'000);
    F_Main->CheckClock(1'006'500, 56'000);
    EXPECT_TRUE(env->messages().isEmpty());
    F_Main->CheckClock(1'009'000 + 3'600'000, 59'000);
    F_Main->CheckClock(1'012'000 + 3'600'000, 62'000);
    F_Main->CheckClock(1'015'000, 65'000); // set back again
    EXPECT_EQ(env->messages(), (Rows{{1, F_Main->GetLngText(QStringLiteral("tm_chg"))},
                                     {1, F_Main->GetLngText(QStringLiteral("tm_chg"))}}));

    // Volumes: a new one is an arrival, any that went is a removal.
    QStringList arrived, removed;
    TF_Main::DiffVolumes({"/", "/media/stick"}, {"/", "/media/card", "/media/disk"}, &arrived, &removed);
    arrived.sort();
    EXPECT_EQ(arrived, (QStringList{"/media/card", "/media/disk"}));
    EXPECT_EQ(removed, QStringList{QStringLiteral("/media/stick")});

    env->resetMessageLine();
    F_Main->OnDeviceChange(true);
    F_Main->OnDeviceChange(false);
    F_Main->OnDisplayChange();
    EXPECT_EQ(env->messages(), (Rows{{1, F_Main->GetLngText(QStringLiteral("usb_insert"))},
                                     {1, F_Main->GetLngText(QStringLiteral("usb_remove"))},
                                     {1, F_Main->GetLngText(QStringLiteral("dsp_chg"))}}));
    // No volume came or went since the last look.
    env->resetMessageLine();
    F_Main->CheckVolumes();
    F_Main->CheckVolumes();
    EXPECT_TRUE(env->messages().isEmpty());

    // The mouse wheel has no effect at the main form.
    QWheelEvent wheel(QPointF(500, 300), F_Main->mapToGlobal(QPointF(500, 300)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    EXPECT_TRUE(QCoreApplication::sendEvent(F_Main, &wheel));
    EXPECT_TRUE(wheel.isAccepted());
}

TEST_F(MainFormStartTest, AnEscapedExceptionIsShownAndLoggedAndTheProgramGoesOn) {
    QList<Dialogs::Request> shown;
    Dialogs::ScopedHandler record([&](const Dialogs::Request& r) {
        shown.append(r);
        return true;
    });
    EXPECT_FALSE(KvApplication::Deliver([]() -> bool { throw std::runtime_error("a screen failed"); }));
    EXPECT_FALSE(KvApplication::Deliver([]() -> bool { throw 42; }));
    EXPECT_TRUE(KvApplication::Deliver([] { return true; }));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].kind, Dialogs::Kind::Error);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Kelvorat"));
    EXPECT_EQ(shown[0].text, QStringLiteral("a screen failed"));
    EXPECT_TRUE(shown[1].text.isEmpty());
    EXPECT_TRUE(env->readLog().contains(QStringLiteral("PRG ; Exception;a screen failed")));
}

TEST_F(MainFormStartTest, ClosingIsRefusedWhileAnUpdateRunsAndOtherwiseEndsTheSession) {
    env->loginAsOperator();
    F_Main->EnableModuleButtons();
    F_Main->kv_timer->start();
    // A lost-connection handler as the session attaches one.
    QObject::connect(F_Main->DB, &DbConnection::connectionLost, F_Main, [] { F_Main->db_reconn->start(); });
    QWidget* update = FindForm(QStringLiteral("FR_frissites"));
    ASSERT_NE(update, nullptr);

    update->setProperty("updateThreadRunning", true);
    EXPECT_FALSE(F_Main->close());
    EXPECT_TRUE(F_Main->isVisible());
    EXPECT_EQ(env->messages(), (Rows{{0, F_Main->GetLngText(QStringLiteral("stillupd"))}}));
    EXPECT_TRUE(F_Main->DB->isOpen());
    EXPECT_TRUE(F_Main->sb_sF2->isEnabled());

    update->setProperty("updateThreadRunning", false);
    EXPECT_TRUE(F_Main->close());
    EXPECT_FALSE(F_Main->isVisible());
    EXPECT_FALSE(F_Main->DB->isOpen());
    EXPECT_FALSE(F_Main->kv_timer->isActive());
    for (QPushButton* b : F_Main->ModuleButtons())
        EXPECT_FALSE(b->isEnabled());
    // The lost-connection handler is detached: a loss reported now starts no reconnection.
    F_Main->db_reconn->stop();
    emit F_Main->DB->connectionLost(QStringLiteral("gone"));
    EXPECT_FALSE(F_Main->db_reconn->isActive());

    F_Main->show();
    processEvents();
    env->logout();
}

} // namespace
