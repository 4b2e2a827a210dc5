/*
 * Tests the helpers that handle Qt widgets as controls known by object name and class name, and
 * the link between a DbGrid and its DataSet. The first three tests each build a Screen, a small
 * widget tree, and run the helpers on it: paths and searches, texts and captions, then selection,
 * memo lines and positions. The last one needs the database server and moves the current row from
 * either side, checking that the other follows.
 */
#include "dataset.h"
#include "dbgrid.h"
#include "myutil.h"
#include "testdb.h"

#include <QSignalSpy>
#include <QTest>

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace {
// The class name is given apart from the Qt type because one type serves several classes: QFrame
// stands for both TFrame and TPanel here. The parent owns the new widget; with a null parent
// something else must adopt it, as addTab does with ts_first.
template <class W> W* make(QWidget* parent, const char* name, const char* cls) {
    W* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    SetControlClass(w, cls);
    return w;
}

// A small screen: F_Main > FR_users > p_users > (e_uid, l_name, st_info, dbg_users, gb_x > cb_y)
struct Screen {
    // Owns the widgets below through Qt's parent links, so the pointers must not be deleted and
    // are valid as long as the Screen is.
    QWidget main;
    QFrame* frame;
    QFrame* panel;
    QLineEdit* edit;
    QLabel* label;
    QLabel* staticText;
    QTableView* grid;
    QGroupBox* group;
    QComboBox* combo;
    QTabWidget* tabs;
    QWidget* sheet;
    // No rows are needed: the tests read and set just the column titles.
    QStandardItemModel model{0, 3};
    Screen() {
        main.setObjectName(QStringLiteral("F_Main"));
        SetControlClass(&main, "TF_Main");
        frame = make<QFrame>(&main, "FR_users", "TFrame");
        panel = make<QFrame>(frame, "p_users", "TPanel");
        // Qt's own inner widgets (unnamed or "qt_...") stand between a control and its named parents.
        QWidget* inner = new QWidget(panel);
        inner->setObjectName(QStringLiteral("qt_scrollarea_viewport"));
        edit = make<QLineEdit>(inner, "e_uid", "TEdit");
        label = make<QLabel>(panel, "l_name", "TLabel");
        staticText = make<QLabel>(panel, "st_info", "TStaticText");
        grid = make<QTableView>(panel, "dbg_users", "TDBGrid");
        grid->setModel(&model);
        model.setHorizontalHeaderLabels(
            {QStringLiteral("Id"), QStringLiteral("Név"), QStringLiteral("Kártya")});
        group = make<QGroupBox>(panel, "gb_x", "TGroupBox");
        combo = make<QComboBox>(group, "cb_y", "TComboBox");
        tabs = make<QTabWidget>(frame, "pc_tabs", "TPageControl");
        sheet = make<QWidget>(nullptr, "ts_first", "TTabSheet");
        tabs->addTab(sheet, QStringLiteral("First"));
    }
};
} // namespace

TEST(Controls, ParentPathsSkipQtsInnerWidgets) {
    Screen s;
    // A path runs from the outermost parent inwards and leaves out the control itself, so the main
    // form has an empty one.
    EXPECT_EQ(ParentPath(s.edit), QStringLiteral("F_Main;FR_users;p_users"));
    EXPECT_EQ(ParentPath(s.frame), QStringLiteral("F_Main"));
    EXPECT_EQ(ParentPath(&s.main), QString());
    EXPECT_EQ(ParentPath(s.combo), QStringLiteral("F_Main;FR_users;p_users;gb_x"));
    // The tab sheet sits in the tab widget's inner stack, which the path skips.
    EXPECT_EQ(ParentPath(s.sheet), QStringLiteral("F_Main;FR_users;pc_tabs"));

    QList<QWidget*> all;
    // The order is depth first, each control before its children and siblings as they were
    // created: cb_y follows gb_x and comes before pc_tabs. Inner widgets are left out of the list
    // but still searched, or e_uid would be missing.
    CollectChildControls(s.frame, all);
    QStringList names;
    for (QWidget* w : all)
        names << w->objectName();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("p_users"), QStringLiteral("e_uid"), QStringLiteral("l_name"),
                           QStringLiteral("st_info"), QStringLiteral("dbg_users"), QStringLiteral("gb_x"),
                           QStringLiteral("cb_y"), QStringLiteral("pc_tabs"), QStringLiteral("ts_first")}));

    // This search goes down the whole tree: cb_y lies four levels below the main form.
    EXPECT_EQ(FindChildWinControl(&s.main, QStringLiteral("cb_y")), s.combo);
    EXPECT_EQ(FindChildWinControl(&s.main, QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(FindChildControl(s.panel, QStringLiteral("l_name")), s.label);
    EXPECT_EQ(FindChildControl(s.frame, QStringLiteral("l_name")), nullptr); // not recursive
}

TEST(Controls, TextsAndCaptionsGoByClassName) {
    Screen s;
    struct Case {
        QWidget* control;
        const char* text;    // what GetControlText gives after SetControlText("T")
        const char* caption; // what GetControlCaption gives after SetControlCaption("C")
    } cases[] = {
        {s.edit, "T", ""},  {s.label, "", "C"}, {s.staticText, "", "C"},
        {s.group, "", "C"}, {s.combo, "", ""},  {s.panel, "", "C"},
    };
    // Both setters run on each control, so the table also shows which of the two a class ignores.
    // A combo box takes neither. The panel is a plain QFrame, which has no caption in Qt, so the
    // helpers must keep its "C" themselves.
    for (const Case& c : cases) {
        SetControlText(c.control, QStringLiteral("T"));
        SetControlCaption(c.control, QStringLiteral("C"));
        // The start value shows that a getter writes an empty string for a class it does not
        // serve, instead of leaving the variable alone.
        QString text = QStringLiteral("unset"), caption = QStringLiteral("unset");
        GetControlText(c.control, text);
        GetControlCaption(c.control, caption);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.control->objectName().toStdString();
        EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.control->objectName().toStdString();
    }
    EXPECT_EQ(s.label->text(), QStringLiteral("C"));
    EXPECT_EQ(s.group->title(), QStringLiteral("C"));

    // A grid's text is its column titles; setting takes one per column.
    QString titles;
    GetControlText(s.grid, titles);
    EXPECT_EQ(titles, QStringLiteral("Id;Név;Kártya"));
    SetControlText(s.grid, QStringLiteral("Azonosító;Name;Card"));
    GetControlText(s.grid, titles);
    EXPECT_EQ(titles, QStringLiteral("Azonosító;Name;Card"));
    // A tab sheet's caption can be set but is not read.
    SetControlCaption(s.sheet, QStringLiteral("Első"));
    // The caption lands on the tab of the widget that holds the sheet, not on the sheet itself.
    EXPECT_EQ(s.tabs->tabText(0), QStringLiteral("Első"));
    QString sheetCaption = QStringLiteral("unset");
    GetControlCaption(s.sheet, sheetCaption);
    EXPECT_EQ(sheetCaption, QString());
    // A null control changes nothing.
    QString untouched = QStringLiteral("keep");
    GetControlText(nullptr, untouched);
    EXPECT_EQ(untouched, QStringLiteral("keep"));
}

TEST(Controls, ComboMemoAndPositions) {
    Screen s;
    s.combo->addItems({QStringLiteral("alma"), QStringLiteral("Körte"), QStringLiteral("körte")});
    // The match is case-sensitive: "körte" selects index 2 and passes over "Körte" at index 1.
    SelectComboItem(s.combo, QStringLiteral("körte"));
    EXPECT_EQ(s.combo->currentIndex(), 2);
    // A text that is not in the list clears the selection instead of keeping the old one.
    SelectComboItem(s.combo, QStringLiteral("szilva"));
    EXPECT_EQ(s.combo->currentIndex(), -1);

    QPlainTextEdit memo;
    // The limit is compared with the lines already there, before the new one goes in. The third
    // line finds two, which is not over 2, so the memo can reach three lines.
    for (int i = 1; i <= 3; ++i)
        MemoAddLineTop(&memo, QStringLiteral("line %1").arg(i), 2);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("line 3\nline 2\nline 1"));
    MemoAddLineTop(&memo, QStringLiteral("line 4"), 2); // over the limit: cleared first
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("line 4"));

    s.frame->move(170, 65);
    s.panel->move(5, 10);
    s.label->move(3, 4);
    // The offsets add up through the parents: 170 + 5 + 3 = 178 across and 65 + 10 + 4 = 79 down.
    EXPECT_EQ(ControlAbsLeft(s.label), 178);
    EXPECT_EQ(ControlAbsTop(s.label), 79);
}

TEST(Controls, AGridFollowsItsDataSetBothWays) {
    // The connection, the data set and the grid are declared in this order so that they are
    // destroyed in reverse, each before the one it uses.
    auto conn = kvtest::OpenRoot();
    DataSet ds(conn.get());
    // The rows are constants, so the test depends on no table or seed.
    ASSERT_TRUE(ds.open(Sql("SELECT 1 AS id, 'a' AS name UNION ALL SELECT 2, 'b' UNION ALL SELECT 3, 'c'")));
    DbGrid grid(nullptr, QStringLiteral("dbg_test"));
    grid.setDataSet(&ds);
    grid.setColumns({{QStringLiteral("id"), QStringLiteral("Az."), 40, false},
                     {QStringLiteral("name"), QStringLiteral("Név")}});
    grid.resize(300, 200);
    grid.show();
    EXPECT_EQ(ControlClassName(&grid), QStringLiteral("TDBGrid"));
    // The id column is hidden by the false in its definition, yet its title is still listed and
    // the data set can still be searched by it.
    EXPECT_TRUE(grid.isColumnHidden(0));
    QString titles;
    GetControlText(&grid, titles);
    EXPECT_EQ(titles, QStringLiteral("Az.;Név"));

    ds.locate(QStringLiteral("id"), 3);
    // Grid rows count from 0, so id 3 is row 2.
    EXPECT_EQ(grid.currentIndex().row(), 2);
    // The operator moves up with the arrow key: the data set follows.
    grid.setFocus();
    // From row 2 the key leads to row 1, which holds id 2.
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(ds.toInt(QStringLiteral("id")), 2);
    // The spy must exist before the key is pressed, as it records only what is emitted after it
    // connects.
    QSignalSpy activated(&grid, &DbGrid::rowActivated);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(activated.count(), 1);
    // A filter shrinks the grid and keeps the row when it still passes.
    ASSERT_TRUE(ds.setFilter(QStringLiteral("id >= 2")));
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(ds.toInt(QStringLiteral("id")), 2);
    // The filter drops id 1, so id 2 moves from row 1 to row 0. The current record is kept, not
    // the row number.
    EXPECT_EQ(grid.currentIndex().row(), 0);
}
