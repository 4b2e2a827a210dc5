#pragma once

// The product, product group, icon and store screens driven as an operator drives them: the client
// screens' fixture (the main form on the test database, an operator logged in, keys to the window),
// the buffet's texts and tables, and an icon folder of real bitmaps in a temporary folder.

#include "../clients/screenfixture.h"
#include "qtprint.h"

#include "iconlist.h"
#include "inaktivtermekek.h"
#include "printcikk.h"
#include "raktar.h"
#include "termekcsop.h"
#include "termekek.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

class BuffetScreenTest : public ClientScreenTest {
protected:
    void SetUp() override {
        ClientScreenTest::SetUp();
        static bool seeded = false;
        if (!seeded) {
            QFile f(kvtest::SourceDir() + QStringLiteral("/db/seed/07_buffet_products.sql"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            seeded = true;
        }
        kvtest::MainFormEnv::sql(
            QStringLiteral("DELETE FROM kv_bufe; DELETE FROM kv_raktmenny; DELETE FROM kv_cikkarak; DELETE "
                           "FROM kv_bevetelezes;"
                           "DELETE FROM kv_bevet_head; DELETE FROM kv_tm_tetel; DELETE FROM kv_tm_head; "
                           "DELETE FROM kv_stand;"
                           "DELETE FROM kv_cikk_vonalkod; DELETE FROM kv_cikk_mozg_rakt; DELETE FROM kv_cikk;"
                           "DELETE FROM kv_cikkcsop; DELETE FROM kv_raktarak; DELETE FROM kv_berletmintak;"
                           "DELETE FROM kv_machine_type;"));
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        ASSERT_TRUE(icons.isValid());
        iconDir = icons.path() + QLatin1Char('/');
        F_Main->IconDir = iconDir;
        FR_IconList->ClearGroups();
        for (DataSet* q : lists())
            q->setFilter(QString());
    }
    void TearDown() override {
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        kvtest::processEvents();
        for (DataSet* q : lists())
            q->close();
        ClientScreenTest::TearDown();
    }

    static QList<DataSet*> lists() {
        return {FR_termekek->cikkQ, FR_termekek->cikkatQ,  FR_termekek->afaQ,      FR_termekek->ckakQ,
                FR_termekek->raktQ, FR_termekek->voncodeQ, FR_termekcsop->cikkcsQ, FR_raktar->raktQ,
                FR_raktar->raktlQ,  FR_raktar->raktsQ};
    }

    // What the login loads for these screens.
    void loadLists() {
        FR_termekek->RefreshLists();
        FR_termekcsop->RefreshList();
        FR_raktar->OpenStores();
        FR_raktar->OpenStockList();
    }
    void show(QWidget* content, QWidget* buttons) {
        loadLists();
        F_Main->ShowFrames(content, buttons);
        kvtest::processEvents();
        env->resetMessageLine();
    }

    // A small bitmap of the icon folder ("italok/kola.bmp").
    void addIcon(const QString& relative, QColor color = Qt::red) {
        const QString path = iconDir + relative;
        QDir().mkpath(QFileInfo(path).path());
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(path, "BMP")) << path.toStdString();
    }

    int addGroup(const QString& name, const QString& icon = QStringLiteral("italok\\kola.bmp")) {
        return exec(
            QStringLiteral(
                "INSERT INTO kv_cikkcsop (ccs_name, ccs_button, ccs_ikon, ccs_bufe) VALUES (?, ?, ?, 1)"),
            {name, name, icon});
    }
    int addProduct(const QString& name, int group, const QString& code = QString()) {
        return exec(
            QStringLiteral("INSERT INTO kv_cikk (c_name, c_csid, c_kategoria, c_afa, c_button, c_vonalkod) "
                           "VALUES (?, ?, 2, 1, ?, ?)"),
            {name, group, name, code.isNull() ? QStringLiteral("") : code});
    }
    int addStore(const QString& name) {
        return exec(QStringLiteral("INSERT INTO kv_raktarak (rakt_name, kv_klubid) VALUES (?, 1)"), {name});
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

    QTemporaryDir icons;
    QString iconDir;
};
