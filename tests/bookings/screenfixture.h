#pragma once

// The timetables' screens driven as an operator drives them: the client screens' fixture (the main form
// on the test database, an operator logged in at club 3, keys to the window, typing), the texts of these
// screens, the lists loaded as the login loads them, clicks on grid cells and the answers to questions.

#include "../clients/screenfixture.h"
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

class TimetableScreenTest : public ClientScreenTest, public TimetableRows {
protected:
    using ClientScreenTest::key;
    using TimetableRows::exec;
    using TimetableRows::value;

    void SetUp() override {
        ClientScreenTest::SetUp();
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
            F_Main->LoadMessageTexts(F_Main->LanguageCode);
        }
        clean();
        exec(QStringLiteral("DELETE FROM kv_vezerlo"));
        F_Main->ClubName = QStringLiteral("Belváros");
        F_Main->EnableModuleButtons();
    }
    void TearDown() override {
        for (DataSet* q : {FR_Termek->termekQ, FR_oratipusok->oratipQ, FR_orarendmuv->orQ})
            q->close();
        F_Main->DisableModuleButtons();
        ClientScreenTest::TearDown();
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
    // A key with modifiers to the window (function keys act on their release).
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers) {
        QTest::keyRelease(F_Main, k, modifiers);
        kvtest::processEvents();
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

    QStringList messageTexts() const {
        QStringList t;
        for (const auto& m : env->messages())
            t << m.second;
        return t;
    }
};
