#pragma once

// The settings screen and the clubs screen driven as an operator drives them, on the main form and the
// test database: the operator logged in as root, the screen shown by Ctrl+F3, keys and clicks sent to
// its controls, every box answered through the dialogs seam. The workstation's ini file is put back as
// it was, and read again, when each test ends.

#include "beallitasok.h"
#include "dialogs.h"
#include "forms.h"
#include "main.h"
#include "mainformenv.h"
#include "printusers.h"
#include "testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

class SettingsTest : public kvtest::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        static bool seeded = false;
        if (!seeded) {
            // The core's fixture loads only the core's texts again: these screens' texts too.
            for (const char* seed :
                 {"12_admin_settings.sql", "06_reception_lockers.sql", "08_bookings_states.sql"}) {
                QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/") + QLatin1String(seed));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            }
            seeded = true;
        }
        env->loginAsRoot();
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        QFile ini(F_Main->IniFile);
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        m_ini = ini.readAll();
        m_boxes = std::make_unique<Dialogs::ScopedHandler>([this](const Dialogs::Request& r) {
            if (r.dialog && onModal)
                onModal(r.dialog);
            else if (r.dialog)
                r.dialog->reject();
            return true;
        });
        F_Main->EnableModuleButtons();
        F_Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(F_Main));
        // Ctrl+F3, as the operator opens the settings.
        QTest::keyRelease(F_Main, Qt::Key_F3, Qt::ControlModifier);
        kvtest::processEvents();
        ASSERT_EQ(F_Main->ContentFrame, FR_beallitasok);
        env->resetMessageLine();
    }

    void TearDown() override {
        m_boxes.reset();
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_login")), FindForm(QStringLiteral("FR_loginbutt")));
        kvtest::processEvents();
        F_Main->DisableModuleButtons();
        // The file as it was, read again, and the screen and the label sheet filled from it.
        QFile ini(F_Main->IniFile);
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write(m_ini);
        ini.close();
        reread();
        env->logout();
    }

    // Reads the ini file again as start-up does, and fills the screen while Ready is off.
    void reread() {
        qputenv("KELVORAT_HOME", env->home().toUtf8());
        qputenv("KELVORAT_WORKSTATION", "TESTWS");
        F_Main->ReadSettings();
        qunsetenv("KELVORAT_HOME");
        qunsetenv("KELVORAT_WORKSTATION");
        F_Main->Ready = false;
        FR_beallitasok->FillFromSettings();
        F_printusers->ApplySettings();
        F_Main->Ready = true;
    }

    // The value of a key as the file's line holds it (read here, not by the program's reader); a null
    // text when the file has no such line.
    static QString fileValue(const QString& section, const QString& key) {
        QFile f(F_Main->IniFile);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        QString current;
        for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                current = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
            } else if (current.compare(section, Qt::CaseInsensitive) == 0 &&
                       line.contains(QLatin1Char('=')) &&
                       line.section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) ==
                           0) {
                return line.section(QLatin1Char('='), 1);
            }
        }
        return QString();
    }

    template <class W> static W* ctl(const char* name) {
        W* w = FR_beallitasok->findChild<W*>(QString::fromLatin1(name));
        if (!w)
            ADD_FAILURE() << "no control " << name;
        return w;
    }

    // The operator scrolls to the control and clicks it.
    static void click(QWidget* w) {
        FR_beallitasok->sb_beallitasok->ensureWidgetVisible(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
        kvtest::processEvents();
    }
    // Each character as a key of its own (accented letters too).
    static void keys(QWidget* w, const QString& text) {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
    // Types over the text of an edit (an empty text deletes it).
    static void type(QLineEdit* e, const QString& text) {
        if (FR_beallitasok->isAncestorOf(e))
            FR_beallitasok->sb_beallitasok->ensureWidgetVisible(e);
        e->setFocus();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            keys(e, text);
        kvtest::processEvents();
    }
    // Chooses an entry of a list by the keyboard: the first one, then down to the one wanted.
    static void choose(QComboBox* list, int index) {
        FR_beallitasok->sb_beallitasok->ensureWidgetVisible(list);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        kvtest::processEvents();
    }
    static void key(QWidget* w, Qt::Key k) {
        w->setFocus();
        QTest::keyClick(w, k);
        kvtest::processEvents();
    }
    // A function key of the button frame shown, as the operator presses it on the main form.
    static void fkey(Qt::Key k) {
        QTest::keyRelease(F_Main, k);
        kvtest::processEvents();
    }

    std::function<void(QDialog*)> onModal;

private:
    QByteArray m_ini;
    std::unique_ptr<Dialogs::ScopedHandler> m_boxes;
};
