#pragma once

// The statistics screen driven as an operator drives it: the client screens' fixture (the main form on
// the test database, an operator logged in, keys to the window), the statistics' texts, a home folder
// of the test's own whose list folder holds the definitions the test writes, a small table of sample
// rows (stat_minta), and every print preview kept as a laid-out document.

#include "../clients/screenfixture.h"

#include "controls.h"
#include "dbconnection.h"
#include "grafprint.h"
#include "gridfilter.h"
#include "klubok.h"
#include "preview.h"
#include "quicklocate.h"
#include "rep.h"
#include "statisztika.h"
#include "urlrecorder.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>
#include <functional>

class StatScreenTest : public ClientScreenTest {
protected:
    void SetUp() override {
        ClientScreenTest::SetUp();
        static bool seeded = false;
        if (!seeded) {
            const QDir seeds(kvtest::SourceDir() + QStringLiteral("/db/seed"));
            for (const QString& name : seeds.entryList({QStringLiteral("11_statistics*.sql")}, QDir::Files)) {
                QFile f(seeds.filePath(name));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                kvtest::MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            }
            kvtest::MainFormEnv::sql(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS stat_minta (id INT PRIMARY KEY, klub INT NOT NULL DEFAULT 0, nap "
                "CHAR(8) NOT NULL DEFAULT '', login VARCHAR(40) NOT NULL DEFAULT '', nev VARCHAR(60) NOT "
                "NULL "
                "DEFAULT '', osszeg DECIMAL(15,4) NOT NULL DEFAULT 0, x INT NOT NULL DEFAULT 0, y BIGINT NOT "
                "NULL "
                "DEFAULT 0, kep MEDIUMBLOB NULL)"));
            seeded = true;
        }
        kvtest::MainFormEnv::sql(
            QStringLiteral("DELETE FROM stat_minta; DELETE FROM kv_quicklogin; DELETE FROM kv_klubid;"
                           "INSERT INTO kv_klubid (ki_id, ki_name) VALUES (1, 'Belváros'), (2, 'Kertváros'), "
                           "(3, 'Óbuda');"));
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        ASSERT_TRUE(home.isValid());
        saved = {F_Main->ListDir, F_Main->ExeDir, F_Main->LanguageCode, F_Main->WorkstationName};
        F_Main->ExeDir = home.path() + QLatin1Char('/');
        F_Main->ListDir = F_Main->ExeDir + QStringLiteral("list/");
        F_Main->LanguageCode = QStringLiteral("HU");
        F_Main->WorkstationName = QStringLiteral("TESTWS");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        FR_klubok->LoadClubs();
        resetScreen();
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        if (FR_QuickLocate->isVisible())
            FR_QuickLocate->CloseWith(27);
        if (FR_filter->isVisible())
            FR_filter->sp_filter_closeClick();
        F_Main->DB->setStatementHook({});
        resetScreen();
        F_Main->ListDir = saved[0];
        F_Main->ExeDir = saved[1];
        F_Main->LanguageCode = saved[2];
        F_Main->WorkstationName = saved[3];
        F_Main->DisableModuleButtons();
        ClientScreenTest::TearDown();
    }

    // Forgets the loaded statistic and the filter values, as a fresh start of the program.
    static void resetScreen() {
        TFR_statisztika* s = FR_statisztika;
        s->Definition = StatDefinition();
        s->LastOpened.clear();
        s->DefinitionName.clear();
        s->statQ->close();
        s->sumQ->close();
        s->dbg_stat->setColumns({});
        F_Main->ChartSeries.clear();
        for (QLineEdit* id : {s->e_tanar_id, s->e_felhaszn, s->e_stat_arkatid, s->e_raktid, s->e_s_ucsop,
                              s->e_scikk, s->e_penztar, s->e_klubid}) {
            const QSignalBlocker quiet(id);
            id->setText(QStringLiteral("0"));
        }
        for (QLineEdit* name : {s->e_tanar_name, s->e_felhaszn_name, s->e_stat_arkatname, s->e_raktname,
                                s->e_s_ucsopname, s->e_scikkname, s->e_penztar_name, s->e_klubname})
            name->clear();
        s->SetTreeWidth(300);
    }

    // A definition file below the language's folder ("stat/a.ini").
    void define(const QString& relative, const QString& content,
                const QString& language = QStringLiteral("HU")) {
        const QString path = F_Main->ListDir + language + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content.toUtf8());
    }

    // The screen through its module button (Ctrl+F2), as an operator opens it.
    void showStatScreen() {
        F_Main->EnableModuleButtons();
        QTest::keyRelease(F_Main, Qt::Key_F2, Qt::ControlModifier);
        kvtest::processEvents();
        ASSERT_EQ(F_Main->ContentFrame, FR_statisztika);
        env->resetMessageLine();
    }

    // The tree's node of a path of captions; null when there is none.
    static QTreeWidgetItem* node(const QStringList& captions) {
        QTreeWidget* tree = FR_statisztika->tv_stat;
        QTreeWidgetItem* found = nullptr;
        for (const QString& caption : captions) {
            QTreeWidgetItem* next = nullptr;
            const int n = found ? found->childCount() : tree->topLevelItemCount();
            for (int i = 0; i < n && !next; ++i) {
                QTreeWidgetItem* item = found ? found->child(i) : tree->topLevelItem(i);
                if (item->text(0) == caption)
                    next = item;
            }
            if (!next)
                return nullptr;
            found = next;
        }
        return found;
    }
    // A click on a node of the tree (its folders opened first, as an operator opens them).
    static void click(const QStringList& captions) {
        QTreeWidget* tree = FR_statisztika->tv_stat;
        QTreeWidgetItem* item = node(captions);
        ASSERT_TRUE(item) << captions.join(QLatin1Char('/')).toStdString();
        // The mouse over the tree widens it first.
        QTest::mouseMove(tree->viewport(), QPoint(2, 2));
        kvtest::processEvents();
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(item);
        kvtest::processEvents();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        kvtest::processEvents();
    }
    // Writes a definition and runs it by a click on its node.
    void run(const QString& relative, const QString& content) {
        define(relative, content);
        FR_statisztika->BuildTree();
        click(relative.split(QLatin1Char('/')));
    }

    // Counts the statements of the main form's connection that hold the text.
    struct StatementCounter {
        explicit StatementCounter(const QString& marker) {
            F_Main->DB->setStatementHook([this, marker](DbConnection::HookPoint p, const Sql& sql) {
                if (p == DbConnection::HookPoint::Statement && sql.text().contains(marker))
                    ++count;
                return false;
            });
        }
        ~StatementCounter() { F_Main->DB->setStatementHook({}); }
        int count = 0;
    };

    // The previews that the keys open, laid out (and closed at once, as an operator closes them).
    struct Previews {
        Previews()
            : handler([this](const Dialogs::Request& r) {
                  if (auto* p = qobject_cast<rpt::PreviewDialog*>(r.dialog)) {
                      documents.push_back(p->document());
                      p->reject();
                  }
                  return false;
              }) {}
        std::vector<rpt::Document> documents;
        Dialogs::ScopedHandler handler;
    };

    // A signature as the signature form stores it: a 1-bit BMP picture of the size.
    static QByteArray signatureBmp(int width, int height) {
        QImage signature(width, height, QImage::Format_Mono);
        signature.fill(1);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(signature.save(&buffer, "BMP"));
        return bmp;
    }

    static int rows() { return FR_statisztika->statQ->isOpen() ? FR_statisztika->statQ->recordCount() : 0; }
    QList<std::pair<int, QString>> messages() const { return env->messages(); }
    // The text of a message key with a suffix, as the message line shows it.
    QString line(const char* key, const QString& suffix = QString()) const { return text(key) + suffix; }

    QTemporaryDir home;
    UrlRecorder opened;
    QStringList saved;
};
