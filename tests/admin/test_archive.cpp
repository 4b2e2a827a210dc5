// The document archive driven as its users drive it: "Új" with the file dialog, the keys F1-F4 and the
// double click; files handed to the desktop (a recorder here) and programs never started.

#include "adminfixture.h"

#include "dbgrid.h"
#include "irattar.h"
#include "opener.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>

namespace {

using Rows = QList<std::pair<int, QString>>;

// Each test starts with kv_irattar empty, the archive screen on view and the desktop opener
// replaced by a recorder, so handing over a document only adds its path to m_opened. The helpers
// drive the screen by keys and clicks and read the outcome from the table, from the edits or from
// that list.
class ArchiveTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        // Emptied before Ctrl+F6 shows the screen, so the list that it loads is empty too.
        exec(QStringLiteral("DELETE FROM kv_irattar"));
        // The call returns the opener that was set before; it is kept in m_opener for TearDown.
        // The recorder captures this fixture, so it must not stay set after the test.
        m_opener = SetDocumentOpener([this](const QUrl& url) {
            m_opened << url.toLocalFile();
            return true;
        });
        key(Qt::Key_F6, Qt::ControlModifier);
        ASSERT_EQ(F_Main->ContentFrame, FR_Irattar);
        ASSERT_EQ(F_Main->ButtonFrame, FR_Irattar_Butt);
        env->resetMessageLine();
    }
    // The earlier opener goes back first, while the fixture that the recorder points to still
    // exists.
    void TearDown() override {
        SetDocumentOpener(m_opener);
        AdminTest::TearDown();
    }

    // A file of the test's folder with that name and content.
    QString file(const QString& name, const QByteArray& content = "document",
                 QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
        const QString path = dir.filePath(name);
        QFile f(path);
        // A short write fails the test as well as a failed open, since the number of bytes written
        // must equal the content's size.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
        f.close();
        // Set explicitly after the writing, so the execute bit is there only when the caller asked
        // for it.
        f.setPermissions(permissions);
        return path;
    }
    // "Új", the dialog answered with the file (cancelled with an empty path).
    void newEntry(const QString& path) {
        // The handler must stand before the click below, because the click is what brings up the
        // dialog, and it ends with this function.
        Dialogs::ScopedHandler dialog([path](const Dialogs::Request& r) {
            auto od = qobject_cast<QFileDialog*>(r.dialog);
            EXPECT_NE(od, nullptr);
            if (!od)
                return false;
            EXPECT_EQ(od->objectName(), QStringLiteral("od_irattar"));
            // selectFile and accept work on Qt's own dialog widget, so the native one has to be
            // off.
            EXPECT_TRUE(od->testOption(QFileDialog::DontUseNativeDialog));
            if (path.isEmpty()) {
                od->reject();
            } else {
                od->selectFile(path);
                // QFileDialog declares accept as protected while QDialog has it public; the call
                // is virtual, so the file dialog's own accept still runs.
                static_cast<QDialog*>(od)->accept();
            }
            return true;
        });
        QTest::mouseClick(FR_Irattar->btn_irattar_tall, Qt::LeftButton);
        kvtest::processEvents();
    }
    // One "description|path" string for each row, oldest id first.
    QStringList entries() const {
        return rows(
            QStringLiteral("select concat(it_megnevezes, '|', it_utvonal) from kv_irattar order by it_id"));
    }
    // The edits as "id|path|description"; the id part is 0 while a new entry is being prepared.
    static QString fields() {
        const TFR_Irattar* s = FR_Irattar;
        return s->e_irattar_id->text() + QLatin1Char('|') + s->kv_irattar_utvonal->text() + QLatin1Char('|') +
               s->e_irattar_megnevezes->text();
    }

    // The files handed to the desktop, by their paths.
    QStringList opened() const { return m_opened; }
    void forgetOpened() { m_opened.clear(); }

    QTemporaryDir dir;

private:
    DocumentOpener m_opener;
    QStringList m_opened;
};

TEST_F(ArchiveTest, AnEntryIsAddedOnlyAfterNewWithADescriptionAndKeepsAnOddPathExactly) {
    // Accents, a backslash, blanks and apostrophes in one name: a path pasted unescaped into SQL
    // would fail or come back changed.
    const QString odd = file(QStringLiteral("ár\\jegyzék 'ősz'.txt"));
    newEntry(odd);
    // The dialog's answer leaves id 0, the full path and the bare file name as the proposed
    // description.
    EXPECT_EQ(fields(), QStringLiteral("0|%1|ár\\jegyzék 'ősz'.txt").arg(odd));
    key(Qt::Key_F1);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("ár\\jegyzék 'ősz'.txt|") + odd});
    // Once stored, the entry shows its own id in place of the 0 of a new one.
    EXPECT_NE(FR_Irattar->e_irattar_id->text(), QStringLiteral("0"));
    EXPECT_EQ(FR_Irattar->kv_irattar_utvonal->text(), odd);
    // The entry on view: F1 again adds nothing.
    key(Qt::Key_F1);
    EXPECT_EQ(entries().size(), 1);

    // Shown again it is read back as stored, and opened with exactly that path.
    key(Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(FR_Irattar->kv_irattar_utvonal->text(), odd);
    key(Qt::Key_F4);
    EXPECT_EQ(opened(), QStringList{odd});
    // Nothing was said since SetUp cleared the messages: adding, the repeated F1 and a successful
    // opening are all silent.
    EXPECT_TRUE(messages().isEmpty());

    // Without a description, or with the dialog cancelled, nothing is added.
    newEntry(file(QStringLiteral("b.pdf")));
    // The dialog had proposed b.pdf as the description, so it has to be cleared to get a path
    // without one.
    FR_Irattar->e_irattar_megnevezes->clear();
    key(Qt::Key_F1);
    newEntry(QString());
    // Cancelling also clears the path left from b.pdf, so the next F1 has nothing to add.
    EXPECT_EQ(fields(), QStringLiteral("0||"));
    key(Qt::Key_F1);
    EXPECT_EQ(entries().size(), 1);
}

TEST_F(ArchiveTest, DeleteTakesTheGridsRowAndRenameTheIdsRow) {
    exec(QStringLiteral("INSERT INTO kv_irattar (it_utvonal, it_megnevezes) VALUES ('  /srv/a.pdf', 'A'), "
                        "('/srv/b.pdf', 'B'), ('/srv/c.pdf', 'C')"));
    key(Qt::Key_F6, Qt::ControlModifier);
    EXPECT_TRUE(fields().endsWith(QStringLiteral("|/srv/a.pdf|A"))); // leading blanks dropped
    DataSet* q = FR_Irattar->iratokQ;
    // Moving the grid to B brings its id into the edits, so F3 renames B and leaves the rows
    // around it alone.
    ASSERT_TRUE(q->locate(QStringLiteral("it_megnevezes"), QStringLiteral("B")));
    FR_Irattar->e_irattar_megnevezes->setText(QStringLiteral("B2"));
    key(Qt::Key_F3);
    // The blanks before /srv/a.pdf are still in the table: they are dropped on the screen only.
    EXPECT_EQ(entries(), (QStringList{"A|  /srv/a.pdf", "B2|/srv/b.pdf", "C|/srv/c.pdf"}));

    // The id box prepared for a new entry; F2 still deletes the grid's row, at once.
    ASSERT_TRUE(q->locate(QStringLiteral("it_megnevezes"), QStringLiteral("C")));
    // The cancelled dialog sets the id box to 0 while the grid stays on C, which separates the two
    // rows that a delete could mean.
    newEntry(QString());
    key(Qt::Key_F2);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(entries(), (QStringList{"A|  /srv/a.pdf", "B2|/srv/b.pdf"}));
}

TEST_F(ArchiveTest, OnlyDocumentsAreHandedToTheDesktop) {
    // The script and the launcher would create this file if they ran, so its absence after each
    // case shows that nothing was started.
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // The bytes of a real executable, for the case of a program without any extension.
    QFile elf(QStringLiteral("/bin/true"));
    ASSERT_TRUE(elf.open(QIODevice::ReadOnly));
    struct Case {
        const char* name;
        QString path;
        bool opens;
    };
    // Neither the name nor the execute bit decides alone: doc.txt opens although it is executable,
    // while list.pdf is refused because it is an executable script.
    const Case cases[] = {
        {"a document", file(QStringLiteral("terv.pdf"), "%PDF-1.4\n"), true},
        {"a document with its execute bit, as a share gives it",
         file(QStringLiteral("doc.txt"), "text", runnable), true},
        {"a missing file", dir.filePath(QStringLiteral("gone.pdf")), false},
        {"a script", file(QStringLiteral("run.sh"), "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n", runnable),
         false},
        {"a script named as a document", file(QStringLiteral("list.pdf"), "#!/bin/sh\ntouch x\n", runnable),
         false},
        {"a program", file(QStringLiteral("tool"), elf.readAll(), runnable), false},
        {"a desktop launcher",
         file(QStringLiteral("start.desktop"),
              "[Desktop Entry]\nType=Application\nExec=touch " + marker.toUtf8() + "\n"),
         false},
        {"a folder", dir.path(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM kv_irattar"));
        // The path goes into the statement as text, so each apostrophe in it is doubled.
        exec(QStringLiteral("INSERT INTO kv_irattar (it_utvonal, it_megnevezes) VALUES ('%1', 'x')")
                 .arg(QString(c.path).replace(QLatin1Char('\''), QStringLiteral("''"))));
        // Shown again, the screen lists the one row just inserted, which is then row 0 of the
        // grid.
        key(Qt::Key_F6, Qt::ControlModifier);
        forgetOpened();
        env->resetMessageLine();
        // The double click goes the way of F4.
        DbGrid* grid = FR_Irattar->dbg_irattar_list;
        // visualRect gives viewport coordinates, which is why the clicks go to the viewport and
        // not to the grid.
        const QPoint cell = grid->visualRect(grid->model()->index(0, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        kvtest::processEvents();
        EXPECT_EQ(opened(), c.opens ? QStringList{c.path} : QStringList());
        // A refused path gives one message of level 0, the fopenerr text, a blank and the path; a
        // document that opens gives none.
        EXPECT_EQ(messages(), c.opens ? Rows() : (Rows{{0, text("fopenerr") + QLatin1Char(' ') + c.path}}));
        EXPECT_FALSE(QFileInfo::exists(marker));
    }

    // A key whose button the rights took: the double click does nothing either.
    forgetOpened();
    // The row holds terv.pdf, which opened above, so if nothing opens now the disabled button is
    // the reason.
    exec(QStringLiteral("DELETE FROM kv_irattar; INSERT INTO kv_irattar (it_utvonal, it_megnevezes) VALUES "
                        "('%1', 'x')")
             .arg(cases[0].path));
    key(Qt::Key_F6, Qt::ControlModifier);
    SetRightsDisabled(FR_Irattar_Butt->sb_irattar_4, true);
    emit FR_Irattar->dbg_irattar_list->rowActivated();
    SetRightsDisabled(FR_Irattar_Butt->sb_irattar_4, false);
    EXPECT_TRUE(opened().isEmpty());
    // The same signal opens the document once the button is given back.
    emit FR_Irattar->dbg_irattar_list->rowActivated();
    EXPECT_EQ(opened(), QStringList{cases[0].path});
}

} // namespace
