#pragma once

// The timetables' screens driven as an operator drives them: the main form of the program on the test
// database with an operator logged in at club 3, the texts of these screens loaded, the lists loaded as
// the login loads them, keys to the window and to the focused control, clicks on grid cells, and the
// answers to the questions.

#include "fixture.h"

#include "azonugyfelek.h"
#include "clock.h"
#include "dialogs.h"
#include "forms.h"
#include "klubok.h"
#include "login.h"
#include "main.h"
#include "mainformenv.h"
#include "orarend.h"
#include "orarendmuv.h"
#include "oratipusok.h"
#include "quicklocate.h"
#include "termek.h"
#include "timetablegridview.h"
#include "vezbeall.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

class TimetableScreenTest : public kvtest::MainFormTest, public TimetableRows {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        static bool seeded = false;
        if (!seeded) {
            // The core's fixture loads only the core's texts again: these screens' texts and the weekdays'.
            const QDir seeds(kvtest::SourceDir() + QStringLiteral("/db/seed"));
            for (const QString& name : seeds.entryList(
                     {QStringLiteral("08_bookings*.sql"), QStringLiteral("06_reception_entry.sql")},
                     QDir::Files, QDir::Name)) {
                QFile f(seeds.filePath(name));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            }
            seeded = true;
        }
        clean();
        exec(QStringLiteral("DELETE FROM kv_users WHERE u_vezeteknev IN ('Lendület', 'Kiss')"));
        exec(QStringLiteral("DELETE FROM kv_vezerlo"));
        env->loginAsOperator();
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        F_Main->ClubId = 3;
        F_Main->ClubName = QStringLiteral("Belváros");
        F_Main->EnableModuleButtons();
        F_Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(F_Main));
    }
    void TearDown() override {
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        kvtest::processEvents();
        for (DataSet* q : {FR_Termek->termekQ, FR_oratipusok->oratipQ, FR_orarendmuv->orQ})
            q->close();
        F_Main->DisableModuleButtons();
        env->logout();
        Clock::release();
    }

    // What the login loads for these screens and their pickers.
    static void loadLists() {
        FR_Termek->LoadRooms();
        FR_oratipusok->LoadClassTypes();
        FR_orarendmuv->LoadTimetables();
        FR_vezbeall->LoadControllers();
        FR_klubok->LoadClubs();
        FR_azon_ugyfelek->OpenClientLists();
    }
    // The timetables by the module key (Shift+F12).
    void showTimetables() {
        loadLists();
        key(Qt::Key_F12, Qt::ShiftModifier);
        env->resetMessageLine();
    }

    // The operator's hands: keys to the window (function keys act on their release), keys typed into
    // the focused control, text typed into an edit after emptying it.
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyRelease(F_Main, k, modifiers);
        kvtest::processEvents();
    }
    static void keys(QWidget* w, const QString& text) {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        kvtest::processEvents();
    }
    static void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->clear();
        keys(edit, text);
    }
    // Enter in the quick-locate pop-up that a key opened.
    static void choose() {
        ASSERT_TRUE(FR_QuickLocate->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        kvtest::processEvents();
    }
    // Moves a list's grid to the row whose key holds the id, as a click on the row does.
    static void pick(DbGrid* grid, const QString& keyField, int id) {
        DataSet* q = grid->dataSet();
        const int r = q->find(keyField, id);
        ASSERT_GE(r, 0) << id;
        const QModelIndex idx = grid->model()->index(r, 0);
        grid->scrollTo(idx);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(idx).center());
        kvtest::processEvents();
    }
    // A click on a cell of the timetable grid (rows 1 .. n, columns 1 .. 7).
    static void click(TimetableGridView* view, int row, int column) {
        const QModelIndex idx = view->model()->index(row - 1, column - 1);
        view->scrollTo(idx);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(idx).center());
        kvtest::processEvents();
    }

    // Every question answered alike; the questions asked are kept.
    struct Answers {
        explicit Answers(bool yes)
            : handler([this, yes](const Dialogs::Request& r) {
                  asked << r.text;
                  return yes;
              }) {}
        QStringList asked;
        Dialogs::ScopedHandler handler;
    };

    QString text(const char* key) const { return F_Main->GetLngText(QString::fromLatin1(key)); }
    QString delref(const char* table) const {
        return QStringLiteral("%1 (%2)").arg(text("delref"), QString::fromLatin1(table));
    }
    std::pair<int, QString> lastMessage() const {
        const auto m = env->messages();
        return m.isEmpty() ? std::make_pair(-1, QString()) : m.last();
    }
    QStringList messageTexts() const {
        QStringList t;
        for (const auto& m : env->messages())
            t << m.second;
        return t;
    }
};
