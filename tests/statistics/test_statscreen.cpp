// The statistics screen: its tree, its filter panels and their look-ups, a run with its placeholders,
// a run that fails, and its keys and layout.

#include "statfixture.h"

#include "azonugyfelek.h"
#include "dbgrid.h"
#include "forms.h"
#include "jogosultsag.h"

#include <QPushButton>

#include <QProcess>

namespace {

// The query must stay on one line, as it is the value of one key. extra follows on its own line
// and brings its own section headers. Both texts go in with one arg() call, so a percent marker
// inside the query isn't filled by extra.
QString listDefinition(const QString& query, const QString& extra = QString()) {
    return QStringLiteral("[Settings]\nTitle=Teszt\nGraph=0\n[Query]\nQuery=%1\n%2").arg(query, extra);
}

} // namespace

// Each definition selects its own path as nev, so the row in the grid tells which file ran. The
// words stat_marker in the query let the counter tell these runs from the screen's other
// statements.
TEST_F(StatScreenTest, TheTreeShowsTheLanguagesFolderAndAClickLoadsADefinitionOnce) {
    // The language's folder is "hu" although the code is "HU"; hidden entries stay out of the tree.
    for (const char* path : {"stat/a.ini", "b.ini", "x/y/c.ini", ".rejtett.ini", ".git/d.ini"})
        define(QString::fromLatin1(path),
               listDefinition(QStringLiteral("select '%1' as nev from dual where 'stat_marker' <> ''")
                                  .arg(QString::fromLatin1(path))),
               QStringLiteral("hu"));
    showStatScreen();
    QStringList top;
    for (int i = 0; i < FR_statisztika->tv_stat->topLevelItemCount(); ++i)
        top << FR_statisztika->tv_stat->topLevelItem(i)->text(0);
    // Sorted because the order of the entries isn't what is checked here, just which ones are
    // there.
    top.sort();
    EXPECT_EQ(top, QStringList({QStringLiteral("b.ini"), QStringLiteral("stat"), QStringLiteral("x")}));
    ASSERT_TRUE(node({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("c.ini")}));

    StatementCounter runs(QStringLiteral("stat_marker"));
    // A folder loads nothing.
    click({QStringLiteral("stat")});
    EXPECT_FALSE(FR_statisztika->Definition.isLoaded());
    EXPECT_EQ(runs.count, 0);

    // The order of the entries matters, since the counts add up. The second click repeats the
    // first and leaves the count at 1; a.ini comes back after b.ini and is run again, which makes
    // 3.
    const struct {
        QStringList node;
        // The loaded name leaves out the top folder and joins the rest with backslashes:
        // stat/a.ini becomes a.ini, x/y/c.ini becomes y\c.ini, and b.ini, which has no folder,
        // stays as it is.
        const char* name;
        const char* shown;
        int runs; // statements run so far
    } clicks[] = {
        {{"stat", "a.ini"}, "a.ini", "stat/a.ini", 1},
        {{"stat", "a.ini"}, "a.ini", "stat/a.ini", 1}, // the same node again: not run again
        {{"b.ini"}, "b.ini", "b.ini", 2},
        {{"stat", "a.ini"}, "a.ini", "stat/a.ini", 3}, // another one in between: run again
        {{"x", "y", "c.ini"}, "y\\c.ini", "x/y/c.ini", 4},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        click(c.node);
        EXPECT_EQ(FR_statisztika->DefinitionName, QString::fromLatin1(c.name));
        EXPECT_EQ(runs.count, c.runs);
        ASSERT_EQ(rows(), 1);
        EXPECT_EQ(FR_statisztika->statQ->str(QStringLiteral("nev")), QString::fromLatin1(c.shown));
        EXPECT_EQ(FR_statisztika->l_stattitle->text(), QStringLiteral("( Teszt )"));
    }
    // A file deleted since the tree was built is ignored.
    ASSERT_TRUE(QFile::remove(F_Main->ListDir + QStringLiteral("hu/b.ini")));
    // The tree still has the node although the file is gone. The click must change nothing: the
    // definition loaded before stays, and no statement runs.
    click({QStringLiteral("b.ini")});
    EXPECT_EQ(FR_statisztika->DefinitionName, QStringLiteral("y\\c.ini"));
    EXPECT_EQ(runs.count, 4);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(StatScreenTest, DefinitionsUnpackedFromListZipAtLoginShowInTheTree) {
    // This file is there before the update but not in its archive. It must be gone from the tree
    // afterwards, which shows that the update replaces the folder's content and doesn't merge into
    // it.
    define(QStringLiteral("regi.ini"), listDefinition(QStringLiteral("select 1")));
    // An update's list.zip, as the update package brings it.
    const QString update = F_Main->UpdateDir();
    QDir().mkpath(update);
    QTemporaryDir content;
    QDir().mkpath(content.filePath(QStringLiteral("HU/Pénztár")));
    QFile f(content.filePath(QStringLiteral("HU/Pénztár/Új lista.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(listDefinition(QStringLiteral("select 'frissítve' as allapot")).toUtf8());
    // Closed before the archive is made, so that the text is on the disk when the other process
    // reads it.
    f.close();
    QProcess zip;
    // The script packs the current folder, so this makes the entries begin with HU/ and not with
    // the temporary folder's path.
    zip.setWorkingDirectory(content.path());
    // make_archive adds the extension itself: the base name list becomes list.zip in the update
    // folder.
    zip.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-c"),
               QStringLiteral("import shutil,sys; shutil.make_archive(sys.argv[1], 'zip', '.')"),
               update + QStringLiteral("list")});
    ASSERT_TRUE(zip.waitForFinished(30000));
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();

    // Unpacked before the screen is shown, so that the tree is built from the new files.
    F_Main->UnpackListUpdate();
    showStatScreen();
    EXPECT_FALSE(node({QStringLiteral("regi.ini")}));
    click({QStringLiteral("Pénztár"), QStringLiteral("Új lista.ini")});
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(FR_statisztika->statQ->str(QStringLiteral("allapot")), QStringLiteral("frissítve"));
    EXPECT_EQ(FR_statisztika->DefinitionName, QStringLiteral("Új lista.ini"));
}

TEST_F(StatScreenTest, FilterEntriesShowTheirPanelsAtTheirWidths) {
    TFR_statisztika* s = FR_statisztika;
    // filter_num says how many entries count, and one entry may name several panels separated by
    // spaces. In the third case filter_num is 0, so its two entries show nothing.
    const struct {
        const char* filter;
        QList<KvPanel*> panels;
    } cases[] = {
        {"filter_num=2\nfilter1_typ=date\nfilter2_typ=klub", {s->p_stat_date, s->p_klub}},
        {"filter_num=1\nfilter1_typ=date klub", {s->p_stat_date, s->p_klub}},
        {"filter_num=0\nfilter1_typ=date\nfilter2_typ=klub", {}},
        {"filter_num=3\nfilter1_typ=arkat\nfilter2_typ=ucsop login\nfilter3_typ=onedt",
         {s->p_arkat, s->p_ugyfcsop, s->p_felhasznalo, s->p_onedate}},
        {"filter_num=1\nfilter1_typ=penztar rakt klub cikk tanar",
         {s->p_penztar, s->psf_raktar, s->p_klub, s->p_cikk, s->p_tanar}},
    };
    // These are the ten panels that the cases use. Each case checks them all, so a panel left
    // visible by the case before is noticed, and a hidden panel must keep its width too.
    const QMap<KvPanel*, int> widths = {{s->p_arkat, 249},   {s->p_ugyfcsop, 249}, {s->p_felhasznalo, 249},
                                        {s->p_penztar, 227}, {s->psf_raktar, 227}, {s->p_klub, 227},
                                        {s->p_cikk, 227},    {s->p_tanar, 227},    {s->p_stat_date, 184},
                                        {s->p_onedate, 168}};
    showStatScreen();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        // A new file name for each case makes sure that the click loads it, as a second click on
        // the loaded node runs nothing.
        run(QStringLiteral("f%1.ini").arg(++n),
            listDefinition(QStringLiteral("select 1 as egy"),
                           QStringLiteral("[Filter]\n") + QString::fromLatin1(c.filter)));
        ASSERT_EQ(rows(), 1);
        EXPECT_EQ(s->p_stat_filter->isVisible(), !c.panels.isEmpty());
        EXPECT_EQ(s->FilterPresent, !c.panels.isEmpty());
        for (auto it = widths.begin(); it != widths.end(); ++it) {
            EXPECT_EQ(it.key()->isVisible(), c.panels.contains(it.key()))
                << it.key()->objectName().toStdString();
            EXPECT_EQ(it.key()->width(), it.value());
        }
        // The panels stand in the bar without covering each other, and the grid below the bar.
        for (KvPanel* a : c.panels) {
            // Lying inside the bar is checked as well as not overlapping, because a panel pushed
            // beyond the bar's edge would cover no other panel and yet be cut off.
            EXPECT_TRUE(s->p_stat_filter->rect().contains(a->geometry())) << a->objectName().toStdString();
            for (KvPanel* b : c.panels)
                if (a != b) {
                    EXPECT_FALSE(a->geometry().intersects(b->geometry()));
                }
        }
        EXPECT_GE(s->dbg_stat->y(), c.panels.isEmpty() ? 0 : s->p_stat_filter->geometry().bottom());
    }
}

TEST_F(StatScreenTest, ALookUpRerunsTheStatisticWithTheChosenValue) {
    // After C++ and SQL escaping, the first login is o'brien with a backslash at its end. A quote
    // or such a backslash would end or spoil the SQL text if it went in unescaped, and the second
    // login looks like a placeholder. Row 4 differs from row 1 just by the missing backslash.
    kvtest::MainFormEnv::sql(
        QStringLiteral("INSERT INTO stat_minta (id, klub, login) VALUES (1, 1, 'o''brien\\\\'), (2, 2, "
                       "'!!klub'), (3, 2, 'anna'),"
                       " (4, 3, 'o''brien');"
                       "INSERT INTO kv_quicklogin (ql_name) VALUES ('o''brien\\\\'), ('!!klub'), ('anna');"));
    // The login loads the logins' list, over which the login panel looks up.
    FR_jogosultsag->LoadLogins();
    TFR_statisztika* s = FR_statisztika;
    showStatScreen();
    run(QStringLiteral("klub.ini"),
        listDefinition(
            QStringLiteral("select id, login from stat_minta where klub = !!klub or login = '!!login' "
                           "order by id"),
            QStringLiteral("[Filter]\nfilter_num=1\nfilter1_typ=klub login\n")));
    EXPECT_EQ(rows(), 0); // no club, no login chosen

    // A key in a name edit opens the pop-up over its list (the clubs' klubQ, the logins); Enter takes the
    // row the operator moved to.
    auto choose = [](QLineEdit* name, Qt::Key key, DataSet* list, const char* field, const QVariant& value) {
        // The edit needs the focus before the key is sent. An ASSERT that fails in here leaves
        // just this lambda, and the test goes on with the checks after the call.
        name->setFocus();
        QTest::keyClick(name, key);
        kvtest::processEvents();
        ASSERT_TRUE(FR_QuickLocate->isVisible());
        DataSet* shown = FR_QuickLocate->QuickDataSet();
        // A null list means that the caller doesn't check which data set is shown, as with the
        // logins.
        if (list) {
            ASSERT_EQ(shown, list);
        }
        ASSERT_TRUE(shown->locate(QString::fromLatin1(field), value));
        // Return goes to whatever has the focus after the pop-up opened, as a real key press
        // would, and not to the name edit by force.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        kvtest::processEvents();
    };
    // Read from the result itself and not from the grid's cells. The query sorts by id, so the
    // lists can be compared in order.
    auto ids = [s] {
        QList<int> list;
        for (int r = 0; r < rows(); ++r)
            list << s->statQ->valueAt(r, QStringLiteral("id")).toInt();
        return list;
    };
    choose(s->e_klubname, Qt::Key_K, FR_klubok->klubQ, "ki_id", 2);
    EXPECT_EQ(s->e_klubid->text(), QStringLiteral("2"));
    EXPECT_EQ(s->e_klubname->text(), QStringLiteral("Kertváros"));
    // Rows 2 and 3 belong to club 2. No login is chosen yet, and no row has an empty one, so the
    // second half of the condition adds nothing.
    EXPECT_EQ(ids(), QList<int>({2, 3}));

    // Logins are matched exactly, whatever their names hold.
    choose(s->e_felhaszn_name, Qt::Key_O, nullptr, "ql_name", QStringLiteral("o'brien\\"));
    EXPECT_EQ(s->e_felhaszn_name->text(), QStringLiteral("o'brien\\"));
    // Club 2 still gives rows 2 and 3, and the login adds row 1. Row 4, o'brien without the
    // backslash, must stay out.
    EXPECT_EQ(ids(), QList<int>({1, 2, 3}));
    choose(s->e_felhaszn_name, Qt::Key_Down, nullptr, "ql_name", QStringLiteral("!!klub"));
    EXPECT_EQ(s->e_felhaszn_name->text(), QStringLiteral("!!klub"));
    EXPECT_EQ(ids(), QList<int>({2, 3}));

    // Delete empties the club and sets its id to 0: the statistic runs again without it.
    s->e_klubname->setFocus();
    // Unlike the keys before, Delete isn't followed by a choice: the edit clears itself and the
    // statistic runs at once.
    QTest::keyClick(s->e_klubname, Qt::Key_Delete);
    kvtest::processEvents();
    EXPECT_EQ(s->e_klubid->text(), QStringLiteral("0"));
    // With club 0 only the login can match, so row 2 shows that the chosen text !!klub was taken
    // literally. Had it been filled in a second time it would have become 0, and no row would
    // match.
    EXPECT_EQ(ids(), QList<int>({2}));
}

TEST_F(StatScreenTest, WithoutFilterEntriesTheQueryRunsAsWrittenWhilePreparationAndSummaryAreFilled) {
    TFR_statisztika* s = FR_statisztika;
    showStatScreen();
    {
        // A change of the club's id runs the statistic again, so its signals are blocked while the
        // value is set in advance. The block ends with these braces, and later changes act as
        // usual.
        const QSignalBlocker quiet(s->e_klubid);
        s->e_klubid->setText(QStringLiteral("3")); // the panel is hidden: its value still counts
    }
    s->dt_stat_tol->setDate(QDate(2024, 3, 1));
    // The first entry holds two statements, and its drop lets the definition run again on the same
    // connection. The second entry needs the table made by the first, so their order counts.
    // Temporary tables belong to one connection, so the query and the summary must use the same
    // one as the preparation.
    const QString temps = QStringLiteral(
        "[Temp]\ntemp_num=2\ntemp1=drop temporary table if exists stat_elo; create temporary table stat_elo "
        "(klub int, tol int)\ntemp2=insert into stat_elo values (!!klub, !!tol)\n");
    const QString summary = QStringLiteral("[Summary]\nSummary=select klub, tol from stat_elo\n");
    run(QStringLiteral("nincs szuro.ini"),
        listDefinition(QStringLiteral("select '!!klub' as k, klub from stat_elo"), temps + summary));
    ASSERT_EQ(rows(), 1);
    // The query keeps its placeholder as plain text, while the 3 in the next check comes from the
    // table, which the preparation filled with the hidden panel's club.
    EXPECT_EQ(s->statQ->str(QStringLiteral("k")), QStringLiteral("!!klub"));
    EXPECT_EQ(s->statQ->toInt(QStringLiteral("klub")), 3);
    ASSERT_TRUE(s->sumQ->isOpen());
    // Dates are filled in as numbers of year, month and day: 1 March 2024 gives 20240301.
    EXPECT_EQ(s->sumQ->toInt(QStringLiteral("tol")), 20240301);
    EXPECT_FALSE(s->p_stat_filter->isVisible());

    // With a filter entry the query is filled as well.
    run(QStringLiteral("szurovel.ini"),
        listDefinition(QStringLiteral("select '!!klub' as k, klub from stat_elo"),
                       temps + summary + QStringLiteral("[Filter]\nfilter_num=1\nfilter1_typ=date\n")));
    ASSERT_EQ(rows(), 1);
    // The placeholder stands between quotes in the query and is replaced there too.
    EXPECT_EQ(s->statQ->str(QStringLiteral("k")), QStringLiteral("3"));

    // A placeholder glued to a word is refused, naming the file and the key; nothing runs.
    run(QStringLiteral("ragadt.ini"),
        listDefinition(QStringLiteral("select * from stat_minta!!klub"),
                       QStringLiteral("[Filter]\nfilter_num=1\nfilter1_typ=klub\n")));
    // The result of the run before must not stay open, or its rows would pass for those of the
    // refused definition.
    EXPECT_FALSE(s->statQ->isOpen());
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().last(),
              std::make_pair(0, line("stat_glued", QStringLiteral(" (ragadt.ini, Query: !!klub)"))));
}

TEST_F(StatScreenTest, AFailedRunShowsTheDatabasesTextAndLeavesNothingToPrintOrExport) {
    // The queries below ask for club 1 by a fixed number, so they give three rows whatever club is
    // chosen. The choice affects just the subquery that is meant to fail.
    kvtest::MainFormEnv::sql(QStringLiteral("INSERT INTO stat_minta (id, klub, x, y) VALUES (1, 1, 1, 5), "
                                            "(2, 1, 2, 7), (3, 1, 3, 6), (4, 2, 1, 1)"));
    TFR_statisztika* s = FR_statisztika;
    showStatScreen();
    const QString filter = QStringLiteral("[Filter]\nfilter_num=1\nfilter1_typ=klub\n");
    // Club 2 makes the failing statement fail: its subquery gives two rows.
    const QString failing = QStringLiteral("set @stat_check = (select 1 union select !!klub)");
    // The same subquery is put into three stages of a run. For club 1 the union of 1 and 1 drops
    // the duplicate and leaves one row, which is allowed as a value; for club 2 the rows 1 and 2
    // remain, and the database refuses them.
    const struct {
        const char* name;
        QString definition;
    } cases[] = {
        {"preparatory statement",
         listDefinition(QStringLiteral("select id from stat_minta where klub = 1"),
                        filter + QStringLiteral("[Temp]\ntemp_num=1\ntemp1=") + failing)},
        {"query",
         listDefinition(QStringLiteral("select id from stat_minta where klub = 1 and (select 1 union "
                                       "select !!klub) = 1"),
                        filter)},
        {"summary", listDefinition(QStringLiteral("select id from stat_minta where klub = 1"),
                                   filter + QStringLiteral("[Summary]\nSummary=select (select 1 union select "
                                                           "!!klub) as s\nsum_col=1\nsum_field1=s\n"))},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const QSignalBlocker quiet(s->e_klubid);
            s->e_klubid->setText(QStringLiteral("1"));
        }
        run(QStringLiteral("hibas%1.ini").arg(++n), c.definition);
        // A good run comes first, so that there are rows which the failed run then has to clear
        // away.
        ASSERT_EQ(rows(), 3);
        env->resetMessageLine();
        // Club 2 chosen: the database's text, an empty grid.
        s->e_klubid->setText(QStringLiteral("2"));
        // The signals aren't blocked this time, so setting the text has itself started the run
        // that fails.
        kvtest::processEvents();
        ASSERT_FALSE(messages().isEmpty());
        // The database's own text comes with 3, while the program's refusals elsewhere in these
        // tests come with 0.
        EXPECT_EQ(messages().last().first, 3);
        EXPECT_TRUE(messages().last().second.contains(QStringLiteral("more than 1 row"), Qt::CaseInsensitive))
            << messages().last().second.toStdString();
        // This holds for the summary case as well, where the query itself had succeeded: a run
        // that fails at a later stage must not leave the earlier stage's result open.
        EXPECT_FALSE(s->statQ->isOpen());
        EXPECT_FALSE(s->sumQ->isOpen());
        EXPECT_EQ(s->dbg_stat->model()->rowCount(), 0);
        // F7 and F9 have nothing to use.
        Previews previews;
        env->resetMessageLine();
        key(Qt::Key_F7);
        key(Qt::Key_F9);
        EXPECT_TRUE(previews.documents.empty());
        EXPECT_TRUE(messages().isEmpty());
        // Not even the folder is made, so the export stops before it touches the disk.
        EXPECT_FALSE(QFileInfo::exists(F_Main->ExeDir + QStringLiteral("stat")));
        EXPECT_TRUE(opened.urls.isEmpty());
    }

    // A chart whose second series fails: no series are kept, the chart is black, F6 prints nothing.
    {
        const QSignalBlocker quiet(s->e_klubid);
        s->e_klubid->setText(QStringLiteral("1"));
    }
    run(QStringLiteral("grafikon.ini"),
        QStringLiteral(
            "[Settings]\nGraph=1\n[Graph]\nGarph_num=2\nGraph1=select x, y from stat_minta where klub = 1\n"
            "Graph2=select x, y + (select 1 union select !!klub) as y from stat_minta where klub = 1\n") +
            filter);
    // For club 1 the subquery gives 1, so the second series is the first one raised by 1 and both
    // are kept.
    ASSERT_EQ(F_Main->ChartSeries.count(), 2);
    s->e_klubid->setText(QStringLiteral("2"));
    kvtest::processEvents();
    EXPECT_EQ(messages().last().first, 3);
    EXPECT_TRUE(F_Main->ChartSeries.isEmpty());
    const QImage chart = s->I_graf->pixmap().toImage();
    ASSERT_FALSE(chart.isNull());
    EXPECT_EQ(chart.size(), s->I_graf->size());
    // Every seventh pixel in both directions is looked at, which is enough to notice a background
    // of another colour. ASSERT stops at the first wrong pixel and spares a message for each one.
    for (int y = 0; y < chart.height(); y += 7)
        for (int x = 0; x < chart.width(); x += 7)
            ASSERT_EQ(chart.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
    Previews previews;
    key(Qt::Key_F6);
    EXPECT_TRUE(previews.documents.empty());
}

TEST_F(StatScreenTest, KeysButtonsAndTheMouseLayout) {
    TFR_statisztika* s = FR_statisztika;
    showStatScreen();
    // F10 and F11 act on a click only; F2 and F12 also by their keys.
    const struct {
        Qt::Key key;
        QPushButton* button;
        const char* content;
        bool byKey;
    } pairs[] = {
        {Qt::Key_F2, FR_statisztikabutt->sb_stat_2, "FR_OraadokStat", true},
        {Qt::Key_F10, FR_statisztikabutt->sb_stat_10, "FR_napistat", false},
        {Qt::Key_F11, FR_statisztikabutt->sb_stat_11, "FR_email", false},
        {Qt::Key_F12, FR_statisztikabutt->sb_stat_12, "FR_Media", true},
    };
    // The screen is brought back before the key and again before the click, because F2 and F12
    // replace it with other content. Without that the button would be clicked on a screen no
    // longer shown.
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.content);
        showStatScreen();
        key(p.key);
        // The comparison with byKey checks both ways: for F2 and F12 the content must have changed
        // to this form, for F10 and F11 it must not have.
        EXPECT_EQ(F_Main->ContentFrame == FindForm(QString::fromLatin1(p.content)), p.byKey);
        showStatScreen();
        QTest::mouseClick(p.button, Qt::LeftButton);
        kvtest::processEvents();
        EXPECT_EQ(F_Main->ContentFrame, FindForm(QString::fromLatin1(p.content)));
    }

    showStatScreen();
    run(QStringLiteral("lista.ini"), listDefinition(QStringLiteral("select 1 as egy")));
    ASSERT_EQ(rows(), 1);
    // The mouse over the grid narrows the tree; over the tree it is wide again.
    EXPECT_EQ(s->tv_stat->width(), 300);
    // The tree and the grid share 676 pixels: 300 + 376 with the wide tree, 30 + 646 with the
    // narrow one, and the whole 676 for the grid when the tree is hidden.
    EXPECT_EQ(s->dbg_stat->width(), 376);
    // The move is sent to the viewport, since that is the child widget that receives the mouse in
    // a scrolling view.
    QTest::mouseMove(s->dbg_stat->viewport(), QPoint(50, 50));
    kvtest::processEvents();
    EXPECT_EQ(s->tv_stat->width(), 30);
    EXPECT_EQ(s->dbg_stat->width(), 646);
    QTest::mouseMove(s->tv_stat->viewport(), QPoint(10, 50));
    kvtest::processEvents();
    EXPECT_EQ(s->tv_stat->width(), 300);
    EXPECT_EQ(s->dbg_stat->width(), 376);
    // F3 hides the tree and shows it again.
    key(Qt::Key_F3);
    EXPECT_FALSE(s->tv_stat->isVisible());
    EXPECT_EQ(s->dbg_stat->width(), 676);
    key(Qt::Key_F3);
    EXPECT_TRUE(s->tv_stat->isVisible());
    // The tree comes back at its wide width, not at the narrow one it has while the mouse is over
    // the grid.
    EXPECT_EQ(s->tv_stat->width(), 300);

    // F1 opens the grid filter over the statistic's grid.
    key(Qt::Key_F1);
    EXPECT_TRUE(FR_filter->isVisible());
    // The filter form is shared, so it matters which grid it has taken, not just that it is open.
    EXPECT_EQ(FR_filter->CurrentGrid(), s->dbg_stat);
    key(Qt::Key_F1);
    EXPECT_FALSE(FR_filter->isVisible());
}
