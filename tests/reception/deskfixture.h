#pragma once

// The reception desk on the main form: clients, groups, passes and the rows that decide its buttons
// written as plain rows (the entry road's fixture), the desk shown without a button frame, the workstation
// settings it reads put back after each test, and every box it queues answered and recorded ("title|text").

#include "azonugyfelek.h"
#include "entryfixture.h"
#include "msgbox.h"
#include "quicklocate.h"
#include "ugyfelcsop.h"
#include "users.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVariantMap>

class DeskTest : public EntryTest {
protected:
    void SetUp() override {
        kvtest::MainFormEnv::get();
        clean();
        EntryTest::SetUp();
        // The main form's environment keeps only the core's texts: the clients' and the desk's again.
        for (const char* seed : {"03_clients.sql", "06_reception_desk.sql", "06_reception_entry.sql"}) {
            QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/") + QLatin1String(seed));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
        }
        saved = *static_cast<WorkstationSettings*>(F_Main);
        // The desk's texts in Hungarian, as the club reads them.
        F_Main->LanguageCode = QStringLiteral("HU");
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        F_Main->CurrentClientId = 0;
        desk = FR_azon_ugyfelek;
        desk->LastClientShown = 0;
        desk->PhotoTaken = false;
        desk->GroupId = 0;
        desk->CategoryCode.clear();
        desk->QuickCategory.clear();
        boxes.clear();
        handler = std::make_unique<Dialogs::ScopedHandler>([this](const Dialogs::Request& r) {
            for (int presses = 0; r.dialog == f_msg && f_msg->isVisible() && presses < 10; ++presses) {
                boxes << f_msg->windowTitle() + QLatin1Char('|') + f_msg->m_msg->toPlainText();
                f_msg->bb_ok->click();
            }
            if (r.kind == Dialogs::Kind::Question)
                questions << r.text;
            return answers.isEmpty() ? false : answers.takeFirst();
        });
    }
    void TearDown() override {
        handler.reset();
        *static_cast<WorkstationSettings*>(F_Main) = saved;
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        // The screens' own receivers come back.
        for (auto it = replaced.begin(); it != replaced.end(); ++it)
            RegisterDeskReceiver(it.key(), it.value());
        replaced.clear();
        F_Main->CurrentClientId = 0;
        EntryTest::TearDown();
        clean();
    }
    static void clean() {
        kvtest::MainFormEnv::sql(QStringLiteral(
            "DELETE FROM kv_ucsusers; DELETE FROM kv_ucsoportok; DELETE FROM kv_bentlevok; "
            "DELETE FROM kv_kiadott_termekek; DELETE FROM kv_bufe_temp; DELETE FROM kv_arkategoriak; "
            "DELETE FROM kv_penz_info; DELETE FROM kv_kibe_lepesek; DELETE FROM kv_user_berlet;"));
    }

    // A client as a plain row; <extra> holds further columns and their values.
    static int addClient(const QString& surname, const QString& given, const QVariantMap& extra = {}) {
        QString cols = QStringLiteral("u_vezeteknev, u_keresztnev");
        QString marks = QStringLiteral("?, ?");
        QVariantList values{surname, given};
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            cols += QStringLiteral(", ") + it.key();
            marks += QStringLiteral(", ?");
            values << it.value();
        }
        const int id = exec(QStringLiteral("INSERT INTO kv_users (%1) VALUES (%2)").arg(cols, marks), values);
        return extra.contains(QStringLiteral("u_id")) ? extra.value(QStringLiteral("u_id")).toInt() : id;
    }
    // A usable pass of the client on a template of the type; its id.
    static int passFor(int clientId, int type = 0) {
        Template t;
        t.type = type;
        Pass p;
        p.owner = clientId;
        p.templateId = addTemplate(t);
        return addPass(p);
    }
    // Selects the pass's row in the desk's pass grid.
    void selectPass(int passId) {
        for (int r = 0; r < int(desk->Passes.size()); ++r)
            if (desk->Passes[size_t(r)].passId == passId)
                desk->belepQ->moveTo(r);
        kvtest::processEvents();
    }
    static int addGroup(const QString& name, const QString& note = QString(), int signature = 0) {
        return exec(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport, ucs_megjegyzes, ucs_alair) "
                                   "VALUES (?, ?, ?)"),
                    {name, note.isNull() ? QStringLiteral("") : note, signature});
    }
    static void join(int client, int group) {
        exec(QStringLiteral("INSERT INTO kv_ucsusers (uu_userid, uu_ucsop) VALUES (?, ?)"), {client, group});
    }

    void showDesk() {
        F_Main->ShowFrames(desk, nullptr);
        kvtest::processEvents();
    }
    // Types into an identification edit and presses Enter there.
    void enter(QLineEdit* edit, const QString& typed) {
        edit->setFocus();
        type(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        kvtest::processEvents();
    }
    // Takes the quick-locate pop-up's current row, as Enter in it does.
    static void pickInPopup() {
        kvtest::processEvents();
        FR_QuickLocate->CloseWith(13);
        kvtest::processEvents();
    }
    QString memo(int n) const { return desk->m_indok[n]->toPlainText(); }
    // Records the hand-over of a jump target.
    void receive(const QString& frame) {
        const DeskReceiver before =
            RegisterDeskReceiver(frame, [this, frame](const DeskHandOver& h) { handedTo[frame] = h; });
        if (!replaced.contains(frame))
            replaced.insert(frame, before);
    }

    TFR_azon_ugyfelek* desk = nullptr;
    WorkstationSettings saved;
    QStringList boxes;
    QStringList questions;
    QList<bool> answers;
    QHash<QString, DeskReceiver> replaced; // the receivers the test's own replaced
    QHash<QString, DeskHandOver> handedTo;
    std::unique_ptr<Dialogs::ScopedHandler> handler;
};
