#pragma once

// The pricing screens driven as an operator drives them: the buffet screens' fixture (the main form on
// the test database, an operator logged in, keys to the window, the buffet's texts and tables), the
// pricing texts and tables, and the pick lists of other screens loaded as the login loads them.

#include "../buffet/screenfixture.h"

#include "arkepzes.h"
#include "berletkezeles.h"
#include "berletmintak.h"
#include "kedvezmenyek.h"
#include "listgkedv.h"
#include "pontkiosztas.h"

class PricingScreenTest : public BuffetScreenTest {
protected:
    void SetUp() override {
        BuffetScreenTest::SetUp();
        static bool seeded = false;
        if (!seeded) {
            QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/05_passes_pricing.sql"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            seeded = true;
        }
        kvtest::MainFormEnv::sql(QStringLiteral("DELETE FROM kv_globalkedv; DELETE FROM kv_bm_arkat;"
                                                "DELETE FROM kv_berletek; DELETE FROM kv_pontcsoportok;"));
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        // The desk's register 1 open: the pass screen sells only on an open register.
        kvtest::MainFormEnv::sql(QStringLiteral(
            "DELETE FROM kv_ptetel; DELETE FROM kv_pzaras; DELETE FROM kv_penztarak; INSERT INTO "
            "kv_penztarak (pz_id, pz_name,"
            " kv_klubid) VALUES (1, 'Recepció', 2), (2, 'Büfé', 2); INSERT INTO kv_pzaras (pz_date,"
            " pz_nyitas, pz_penztar, kv_klubid, pz_login) VALUES (NOW(), 1, 1, 2, 'anna')"));
        F_Main->RegisterId = 1;
        F_Main->RegisterName = QStringLiteral("Recepció");
    }
    void TearDown() override {
        FR_listgkedv->hide();
        for (DataSet* q :
             {FR_arkepzes->arkatQ, FR_kedvezmenyek->ikedvQ, FR_berletmintak->bmQ, FR_berletmintak->bmarakQ,
              FR_berletmintak->bmtQ, FR_listgkedv->lgkQ, FR_PontKiosztas->csoportokQ})
            q->close();
        F_Main->RegisterId = 0;
        F_Main->RegisterName.clear();
        BuffetScreenTest::TearDown();
    }

    // What the login loads for these screens and their pick lists.
    void loadLists() {
        BuffetScreenTest::loadLists();
        FR_users->OpenLists();
        FR_ugyfelcsop->OpenList();
        FR_PontKiosztas->LoadPointGroups();
        FR_arkepzes->LoadPriceCategories();
        FR_kedvezmenyek->LoadDiscounts();
        FR_berletmintak->OpenList();
        FR_berletmintak->OpenPrices();
    }
    void show(QWidget* content, QWidget* buttons) {
        loadLists();
        F_Main->ShowFrames(content, buttons);
        kvtest::processEvents();
        env->resetMessageLine();
    }

    // A key in a name edit opens the pop-up over its list; Enter takes the row the typed text found.
    static void pickByName(QLineEdit* nameEdit, const QString& typed) {
        nameEdit->setFocus();
        keys(nameEdit, typed);
        ASSERT_TRUE(FR_QuickLocate->isVisible()) << nameEdit->objectName().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        kvtest::processEvents();
    }
    // The operator's answer to every question: the question texts asked are kept.
    struct Answers {
        explicit Answers(bool yes)
            : handler([this, yes](const Dialogs::Request& r) {
                  asked << r.text;
                  return yes;
              }) {}
        QStringList asked;
        Dialogs::ScopedHandler handler;
    };

    int addCategory(const QString& name, int priority = 1, bool isDefault = false) {
        return exec(
            QStringLiteral("INSERT INTO kv_arkategoriak (ak_nev, ak_priority, ak_default) VALUES (?, ?, ?)"),
            {name, priority, isDefault ? 1 : 0});
    }
};
