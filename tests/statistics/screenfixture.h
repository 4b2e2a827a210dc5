#pragma once

// The statistics screens driven as an operator drives them: the main form on the test database, an
// operator logged in at a workstation of club A with its register, the lists loaded as the login loads
// them, keys sent to the window, the program's clock fixed, and the workstation's settings put back
// after each test.

#include "clock.h"
#include "fixture.h"
#include "klubok.h"
#include "login.h"
#include "main.h"
#include "mainformenv.h"
#include "penztarak.h"
#include "quicklocate.h"
#include "users.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QTest>

class DailyStatScreenTest : public kvtest::MainFormTest {
protected:
    static constexpr int ClubA = 21, ClubB = 9;

    void SetUp() override {
        MainFormTest::SetUp();
        static bool seeded = false;
        if (!seeded) {
            // The core's fixture loads only the core's texts: the weekdays' and the statistics' too.
            for (const char* seed : {"06_reception_entry.sql", "11_statistics_daily.sql"}) {
                QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/") + QLatin1String(seed));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            }
            seeded = true;
        }
        StatRows::clean();
        StatRows::addClub(ClubA, QStringLiteral("Központ"));
        StatRows::addClub(ClubB, QStringLiteral("Fiók"));
        regA = StatRows::addRegister(ClubA, QStringLiteral("Recepció"));
        regB = StatRows::addRegister(ClubB, QStringLiteral("Fiók pénztár"));
        saved = *static_cast<WorkstationSettings*>(F_Main);
        env->loginAsOperator();
        F_Main->LanguageCode = QStringLiteral("HU");
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        F_Main->ClubId = ClubA;
        F_Main->ClubName = QStringLiteral("Központ");
        F_Main->RegisterId = regA;
        F_Main->RegisterName = QStringLiteral("Recepció");
        F_Main->EnableModuleButtons();
        F_Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(F_Main));
        // What the login loads for these screens.
        FR_klubok->LoadClubs();
        FR_penztarak->OpenRegisters();
        FR_users->OpenLists();
        Clock::setFixed(QDateTime(QDate(2024, 3, 20), QTime(10, 17, 30)));
    }
    void TearDown() override {
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        kvtest::processEvents();
        FR_penztarak->penztarakQ->close();
        FR_klubok->klubQ->close();
        FR_users->usrQ->close();
        F_Main->DisableModuleButtons();
        *static_cast<WorkstationSettings*>(F_Main) = saved;
        env->logout();
        Clock::release();
        StatRows::clean();
    }

    static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyRelease(F_Main, k, mods);
        kvtest::processEvents();
    }
    // A key in a pick field's name edit opens the pop-up; the row of that key is chosen with Enter.
    static void pick(QLineEdit* nameEdit, DataSet* list, const QString& keyField, int id) {
        nameEdit->setFocus();
        QTest::keyClick(nameEdit, Qt::Key_A);
        kvtest::processEvents();
        ASSERT_TRUE(FR_QuickLocate->isVisible());
        F_Main->LocateInt(list, keyField, id);
        FR_QuickLocate->CloseWith(13);
        kvtest::processEvents();
    }
    // A click on a box's or a radio button's mark, as an operator clicks it.
    static void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(7, button->height() / 2));
        kvtest::processEvents();
    }
    static void clearPick(QLineEdit* nameEdit) {
        nameEdit->setFocus();
        QTest::keyClick(nameEdit, Qt::Key_Delete);
        kvtest::processEvents();
    }
    QString text(const char* key) const { return F_Main->GetLngText(QString::fromLatin1(key)); }
    bool sawMessage(int type, const QString& text) const {
        for (const auto& m : env->messages())
            if (m.first == type && m.second.contains(text))
                return true;
        return false;
    }
    // A number as the fields show it, the blanks of the grouping plain.
    static QString plain(const QString& text) {
        QString s = text;
        s.replace(QChar(0x00A0), QLatin1Char(' '));
        s.replace(QChar(0x202F), QLatin1Char(' '));
        return s;
    }

    int regA = 0, regB = 0;
    WorkstationSettings saved;
};
