// The member-list import screen driven as an operator: opened from the group screen with its group,
// F2 through the file dialog, the sheet's F, N and Delete keys, F10, and the files it cannot read.

#include "screenfixture.h"

#include "ucsopimport.h"
#include "xlsfile.h"

#include <QFileDialog>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Each test builds a group in the database, writes a file into the fixture's temporary directory,
// and answers the file dialog with that path while F2 is pressed. It then compares the screen's
// grids, counters and messages, and afterwards the stored rows, with what the file should have
// produced. The import screen is reached through one shared pointer, so SetUp empties its rows and
// group id before each test. The group id has to be in the screen before a file is read, either
// through the group screen's button or by setting the field directly.
class ImportScreenTest : public ClientScreenTest {
protected:
    void SetUp() override {
        ClientScreenTest::SetUp();
        exec(QStringLiteral("DELETE FROM kv_nevek"));
        FR_ucsopimport->Rows.clear();
        FR_ucsopimport->e_uicsid->clear();
    }

    // Answers the file dialog with a file (or cancels it with an empty path).
    static Dialogs::Handler choose(const QString& path) {
        // The path is captured by value because the handler runs later, after the argument of
        // choose may be gone.
        return [path](const Dialogs::Request& r) {
            auto dialog = qobject_cast<QFileDialog*>(r.dialog);
            // EXPECT with an explicit return, because the ASSERT macros need a function returning
            // void and this lambda returns bool.
            EXPECT_NE(dialog, nullptr) << r.text.toStdString();
            if (!dialog)
                return false;
            EXPECT_TRUE(dialog->nameFilters().join(QLatin1Char(';')).contains(QLatin1String("*.xls")));
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(path);
                // QFileDialog::accept is protected while QDialog::accept is public. The cast only
                // gets past the access check; the call is virtual and still runs the file dialog's
                // own accept.
                static_cast<QDialog*>(dialog)->accept();
            }
            return true;
        };
    }
    // A cell without an item reads as an empty string, so callers cannot tell a missing item from
    // an empty text.
    static QString cell(QTableWidget* g, int row, int column) {
        const QTableWidgetItem* i = g->item(row, column);
        return i ? i->text() : QString();
    }
    static QStringList column(QTableWidget* g, int c) {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << cell(g, r, c);
        return out;
    }
    // The order is new / to delete / to modify: "3/1/1" means three new members, one to delete and
    // one to modify.
    static QString counters() {
        TFR_ucsopimport* s = FR_ucsopimport;
        return s->l_ucsi_ujdb->text() + QLatin1Char('/') + s->l_ucsi_toroldb->text() + QLatin1Char('/') +
               s->l_ucsi_moddb->text();
    }
    static QVariantMap client(int id) {
        return row(QStringLiteral("SELECT * FROM kv_users WHERE u_id = ?"), {id});
    }

    QTemporaryDir dir;
};

TEST_F(ImportScreenTest, AGroupsListIsReadMatchedEditedAndWrittenWithF10) {
    const int group = exec(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport) VALUES ('Úszók')"));
    // Adds a client, stores the birth date as eight digits without separators, and joins the
    // client to the group. Returns the client's id.
    auto member = [&](const char* s, const char* g, const char* born) {
        const int id = addClient(QString::fromUtf8(s), QString::fromUtf8(g));
        exec(QStringLiteral("UPDATE kv_users SET u_szuletett = ? WHERE u_id = ?"),
             {QString::fromLatin1(born), id});
        exec(QStringLiteral("INSERT INTO kv_ucsusers (uu_userid, uu_ucsop) VALUES (?, ?)"), {id, group});
        return id;
    };
    const int kovacs = member("Kovács", "Péter", "19900101");
    const int szabo = member("Szabó", "Anna", "19850505");
    const int toth = member("Tóth", "Ádám", "19700707");
    const int gone = member("Régi", "Tag", "19600606");
    // The membership row stays, so this client still counts in kv_ucsusers although the screen
    // does not list it.
    exec(QStringLiteral("UPDATE kv_users SET u_inaktiv = 1 WHERE u_id = ?"), {gone});

    const QString path = dir.filePath(QStringLiteral("uszok.xls"));
    // Each cell is row, column, value and an optional type. The rows cover different cases: a
    // title row, a changed birth date with a new code, surname and given name swapped, a missing
    // sex, and a date given as text. Tóth is left out on purpose, which makes him the one to
    // delete.
    kvtest::WriteXls(path, {{QStringLiteral("Tagok"),
                             {{0, 0, "Vezetéknév"},
                              {0, 1, "Keresztnév"},
                              {0, 2, "Született"},
                              {0, 3, "Nem"},
                              {0, 5, "Kód"},
                              {1, 0, "Kovács"},
                              {1, 1, "Péter"},
                              {1, 2, "1990.01.02"},
                              {1, 3, "f"},
                              {1, 5, "K-1"},
                              {2, 0, "Anna"},
                              {2, 1, "Szabó"},
                              {2, 2, "1985-05-05", "date"},
                              {2, 3, "n"},
                              {3, 0, "Fekete"},
                              {3, 1, "Zoltán"},
                              {3, 2, "1995-05-05", "date"},
                              {4, 0, "Szűcs"},
                              {4, 1, "Ildikó"},
                              {4, 2, "1988.09.12"},
                              {4, 3, "N"}}}});

    // The group screen's F3 button opens the import with its current group.
    showClientScreen();
    F_Main->ShowFrames(FR_ugyfelcsop, FR_ugyfelcsopbutt);
    kvtest::processEvents();
    // The import takes the group from the current record of this dataset, so it is positioned
    // before the button is clicked.
    F_Main->LocateInt(FR_ugyfelcsop->ucsopQ, QStringLiteral("ucs_id"), group);
    QTest::mouseClick(FR_ugyfelcsopbutt->sb_ucsop3, Qt::LeftButton);
    kvtest::processEvents();
    ASSERT_EQ(F_Main->ContentFrame, FR_ucsopimport);
    TFR_ucsopimport* s = FR_ucsopimport;
    EXPECT_EQ(s->e_uicsid->text(), QString::number(group));
    EXPECT_EQ(s->e_uicsname->text(), QStringLiteral("Úszók"));
    EXPECT_EQ(s->ucstaglistaQ->recordCount(), 3); // the inactive member is not listed

    // Without rows the operations do nothing.
    key(Qt::Key_F10);
    EXPECT_TRUE(env->messages().isEmpty());

    {
        // The handler lives only for this block, so the cancelling answer is gone before the
        // second F2.
        Dialogs::ScopedHandler cancel(choose(QString()));
        key(Qt::Key_F2);
    }
    EXPECT_TRUE(s->Rows.isEmpty());
    {
        Dialogs::ScopedHandler pick(choose(path));
        key(Qt::Key_F2);
    }
    ASSERT_EQ(s->Rows.size(), 5);
    EXPECT_EQ(column(s->sg_excel, 0), (QStringList{"Vezetéknév", "Kovács", "Anna", "Fekete", "Szűcs"}));
    // The title "Nem" and Fekete's empty cell both come out as "n"; only an "f" gives "f".
    EXPECT_EQ(column(s->sg_excel, 3), (QStringList{"n", "f", "n", "n", "n"}));
    // Column 4 holds the id of the matched client and is empty for a new one. Szabó is found
    // although the sheet has the two names the other way round.
    EXPECT_EQ(column(s->sg_excel, 4),
              (QStringList{"", QString::number(kovacs), QString::number(szabo), "", ""}));
    // New are the title row, Fekete and Szűcs; Tóth is missing from the sheet; Kovács differs from
    // his stored data. Szabó is equal and counts nowhere.
    EXPECT_EQ(counters(), QStringLiteral("3/1/1"));
    EXPECT_EQ(column(s->sg_ujtagok, 0), (QStringList{"Vezetéknév", "Fekete", "Szűcs"}));
    EXPECT_EQ(s->sg_torlesre->rowCount(), 1);
    EXPECT_EQ(cell(s->sg_torlesre, 0, 0), QString::number(toth));
    EXPECT_EQ(cell(s->sg_torlesre, 0, 3), QStringLiteral("1970.07.07."));
    EXPECT_EQ(cell(s->sg_modositani, 0, 0), QString::number(kovacs));
    // This is the sheet's date, not the stored 19900101. Dates from the sheet are shown with
    // spaces, those of the delete list without.
    EXPECT_EQ(cell(s->sg_modositani, 0, 3), QStringLiteral("1990. 01. 02."));

    // The title row goes with Delete; Fekete is a man: F.
    s->sg_excel->setFocus();
    s->sg_excel->setCurrentCell(0, 0);
    QTest::keyClick(s->sg_excel, Qt::Key_Delete);
    EXPECT_EQ(s->Rows.size(), 4);
    EXPECT_EQ(counters(), QStringLiteral("2/1/1"));
    // With the title row gone the later rows moved up by one, so Fekete is now row 2.
    s->sg_excel->setCurrentCell(2, 0);
    QTest::keyClick(s->sg_excel, Qt::Key_F);
    EXPECT_EQ(cell(s->sg_excel, 2, 3), QStringLiteral("f"));
    EXPECT_EQ(s->Rows[2].sex, 1);

    // On a read-only database nothing can be written, and the screen says so.
    F_Main->DB->setReadOnly(true);
    key(Qt::Key_F10);
    // Switched back before the checks, so a failing one cannot leave the database read-only for
    // the rest of the test.
    F_Main->DB->setReadOnly(false);
    EXPECT_EQ(env->messages(), (QList<std::pair<int, QString>>{{0, text("db_rosave")}}));
    EXPECT_EQ(counters(), QStringLiteral("2/1/1"));
    // The three listed members and the inactive one: the refused F10 added nobody.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_ucsusers WHERE uu_ucsop = ?"), {group}), "4");
    // Drops the read-only message, so that the next list holds only what the second F10 reports.
    env->resetMessageLine();

    key(Qt::Key_F10);
    QList<std::pair<int, QString>> messages = env->messages();
    EXPECT_EQ(messages, (QList<std::pair<int, QString>>{
                            {1, text("ui_ins")}, {1, text("ui_mod")}, {1, text("ui_del")}}));
    EXPECT_EQ(counters(), QStringLiteral("0/0/0"));

    const int fekete =
        value(QStringLiteral("SELECT u_id FROM kv_users WHERE u_vezeteknev = 'Fekete'")).toInt();
    const int szucs = value(QStringLiteral("SELECT u_id FROM kv_users WHERE u_vezeteknev = 'Szűcs'")).toInt();
    // A client that was not inserted gives an empty value, which toInt turns into 0.
    ASSERT_GT(fekete, 0);
    ASSERT_GT(szucs, 0);
    // The stored code runs opposite to the screen's: "f" is sex 1 in Rows but 0 in u_nem, and "n"
    // is stored as 1.
    EXPECT_EQ(client(fekete).value("u_nem").toInt(), 0);
    EXPECT_EQ(client(fekete).value("u_szuletett").toString(), QStringLiteral("19950505"));
    EXPECT_EQ(client(fekete).value("u_kategoria").toInt(), 11);
    EXPECT_EQ(client(fekete).value("kv_klubid").toInt(), 3);
    EXPECT_EQ(client(szucs).value("u_nem").toInt(), 1);
    // Four rows before plus the two new members. Deleting Tóth does not lower the count.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_ucsusers WHERE uu_ucsop = ?"), {group}), "6");
    // SetUp emptied kv_nevek, so this one row comes from the import.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_nevek WHERE nev = 'Zoltán'")), "1");
    EXPECT_EQ(client(kovacs).value("u_szuletett").toString(), QStringLiteral("19900102"));
    EXPECT_EQ(client(kovacs).value("u_rendszam").toString(), QStringLiteral("K-1"));
    // A member to delete keeps the client record; the names only get the prefixes "X " and "Y ".
    EXPECT_EQ(client(toth).value("u_vezeteknev").toString(), QStringLiteral("X Tóth"));
    EXPECT_EQ(client(toth).value("u_keresztnev").toString(), QStringLiteral("Y Ádám"));
    // The swapped names in the sheet served for matching only and did not overwrite the stored
    // ones.
    EXPECT_EQ(client(szabo).value("u_keresztnev").toString(), QStringLiteral("Anna"));
}

TEST_F(ImportScreenTest, AListOfFormulasImportsAsItsStoredResultsAndNamesTheRowsWithoutOne) {
    const int group = exec(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport) VALUES ('Képletek')"));
    showClientScreen();
    // Set before the screen is shown, in place of the group screen's button.
    FR_ucsopimport->e_uicsid->setText(QString::number(group));
    F_Main->ShowFrames(FR_ucsopimport, FR_ucsopimport_butt);
    kvtest::processEvents();
    const QString path = dir.filePath(QStringLiteral("kepletek.xls"));
    const QJsonObject bad{{QStringLiteral("error"), 15}}; // #VALUE!
    // A formula cell carries the formula text and, as its last value, the stored result. The
    // import is expected to show that result, whether it is a text, a date or an error.
    kvtest::WriteXls(path, {{QStringLiteral("Tagok"),
                             {{0, 0, "PROPER(\"kiss\")", "formula", QStringLiteral("Kiss")},
                              {0, 1, "PROPER(\"ilona\")", "formula", QStringLiteral("Ilona")},
                              {0, 2, "DATE(1990,1,2)", "formula-date", QStringLiteral("1990-01-02")},
                              {0, 3, "n"},
                              {1, 0, "PROPER(1)", "formula", bad},
                              {1, 1, "PROPER(\"jenő\")", "formula", QString::fromUtf8("Jenő")},
                              {1, 3, "f"}}}});
    env->resetMessageLine();
    {
        Dialogs::ScopedHandler pick(choose(path));
        key(Qt::Key_F2);
    }
    TFR_ucsopimport* s = FR_ucsopimport;
    ASSERT_EQ(s->Rows.size(), 2);
    // The row whose surname formula holds an error is kept with an empty surname, and its given
    // name is still read.
    EXPECT_EQ(column(s->sg_excel, 0), (QStringList{"Kiss", ""}));
    EXPECT_EQ(column(s->sg_excel, 1), (QStringList{"Ilona", QString::fromUtf8("Jenő")}));
    EXPECT_EQ(cell(s->sg_excel, 0, 2), QStringLiteral("1990. 01. 02."));
    const auto m = lastMessage();
    EXPECT_EQ(m.first, 0);
    // The message names the row counted from 1, so row index 1 of the sheet appears as 2.
    EXPECT_EQ(m.second, text("uci_noval") + QStringLiteral(" 2"));
    key(Qt::Key_F5);
    // F5 inserts the new members; the date computed by the formula is stored in the eight-digit
    // form.
    EXPECT_EQ(value(QStringLiteral("SELECT u_szuletett FROM kv_users WHERE u_vezeteknev = 'Kiss'")),
              QStringLiteral("19900102"));
}

TEST_F(ImportScreenTest, AFileTheReaderCannotReadIsReportedAndLeavesNoRows) {
    const int group = exec(QStringLiteral("INSERT INTO kv_ucsoportok (ucs_csoport) VALUES ('Torna')"));
    showClientScreen();
    FR_ucsopimport->e_uicsid->setText(QString::number(group));
    F_Main->ShowFrames(FR_ucsopimport, FR_ucsopimport_butt);
    kvtest::processEvents();
    const QString path = dir.filePath(QStringLiteral("tagok.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain text under an .xls name: the file passes the dialog's filter, but its content is not a
    // workbook.
    f.write("Kovács;Péter;1990.01.01\n");
    // Closing flushes the buffered text, so the import finds it on disk.
    f.close();
    env->resetMessageLine();
    {
        Dialogs::ScopedHandler pick(choose(path));
        key(Qt::Key_F2);
    }
    const auto m = lastMessage();
    EXPECT_EQ(m.first, 3);
    EXPECT_TRUE(m.second.contains(QLatin1String("tagok.xls"))) << m.second.toStdString();
    EXPECT_TRUE(FR_ucsopimport->Rows.isEmpty());
    // The emptied grid keeps one blank row, so rowCount is 1 while Rows is empty.
    EXPECT_EQ(FR_ucsopimport->sg_excel->rowCount(), 1);
    EXPECT_EQ(cell(FR_ucsopimport->sg_excel, 0, 0), QString());
    key(Qt::Key_F5);
    // The test adds no client itself, so any row here would come from F5 after the failed read.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM kv_users")), "0");
}

} // namespace
