#include "corecontext.h"
#include "dataset.h"
#include "dbgrid.h"
#include "gridfilter.h"
#include "myutil.h"
#include "testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A main form with one list screen whose grid the filter panel is opened for.
class GridFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Core().lngText = [](const QString& key) { return QStringLiteral("<%1>").arg(key); };
        Core().showMessage = [this](const QString& text, int type) { messages << qMakePair(text, type); };

        conn = kvtest::OpenRoot();
        QString err;
        ASSERT_TRUE(conn->run(Sql("DROP TABLE IF EXISTS t_gf"), nullptr, &err)) << err.toStdString();
        ASSERT_TRUE(conn->run(Sql("CREATE TABLE t_gf (id INT PRIMARY KEY, name VARCHAR(40), "
                                  "amount DECIMAL(15,4) NULL, born DATE NULL)"),
                              nullptr, &err))
            << err.toStdString();
        const QVariantList rows[] = {
            {1, QStringLiteral("Kovács Anna"), QStringLiteral("100"), QDate(1990, 5, 1)},
            {2, QStringLiteral("Kiss Béla"), QStringLiteral("150.5"), QDate(1985, 12, 31)},
            {3, QStringLiteral("O'Neil"), QStringLiteral("200"), QDate(2001, 1, 1)},
            {4, QStringLiteral("kovács péter"), QStringLiteral("250"), QDate(1990, 5, 20)},
            {5, QStringLiteral("Ödön"), QStringLiteral("99"), QVariant()},
        };
        for (const QVariantList& r : rows)
            ASSERT_TRUE(conn->run(Sql("INSERT INTO t_gf VALUES (?,?,?,?)", r), nullptr, &err))
                << err.toStdString();
        ds = std::make_unique<DataSet>(conn.get());
        ASSERT_TRUE(ds->open(Sql("SELECT id, name, amount, born FROM t_gf ORDER BY id"), &err))
            << err.toStdString();

        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("F_Main"));
        SetControlClass(form.get(), "TF_Main");
        form->resize(1016, 695);
        screen = new QFrame(form.get());
        screen->setObjectName(QStringLiteral("FR_list"));
        screen->setGeometry(170, 65, 848, 630);
        grid = new DbGrid(screen, QStringLiteral("dbg_list"));
        grid->setGeometry(10, 300, 600, 300);
        grid->setDataSet(ds.get());
        grid->setColumns({{QStringLiteral("id"), QStringLiteral("Azon.")},
                          {QStringLiteral("name"), QStringLiteral("Név")},
                          {QStringLiteral("amount"), QStringLiteral("Összeg")},
                          {QStringLiteral("born"), QStringLiteral("Született")},
                          {QStringLiteral("computed"), QStringLiteral("Egyéb")}}); // no such field
        FR_filter = new TFR_filter(form.get()); // as the main form creates it at start-up
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        grid->setFocus();
    }

    void TearDown() override {
        form.reset();
        ds.reset();
        Core().lngText = nullptr;
        Core().showMessage = nullptr;
    }

    // The operator types into the widget that has the focus.
    static void type(const QString& text) {
        for (QChar c : text) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        }
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, key, mods);
    }
    // Clicks into an edit, selects what it holds and types over it.
    static void fill(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        type(text);
    }
    const KV_FF& row(int i) const { return FR_filter->FilterRows()[i]; }
    QList<int> visibleIds() const {
        QList<int> ids;
        for (int r = 0; r < ds->recordCount(); ++r)
            ids << ds->valueAt(r, QStringLiteral("id")).toInt();
        return ids;
    }

    std::unique_ptr<DbConnection> conn;
    std::unique_ptr<DataSet> ds;
    std::unique_ptr<QWidget> form;
    QFrame* screen = nullptr;
    DbGrid* grid = nullptr;
    QList<QPair<QString, int>> messages;
};

enum Col { Id = 0, Name = 1, Amount = 2, Born = 3 };
} // namespace

TEST_F(GridFilterTest, TermsForTextsNumbersAndDates) {
    FR_filter->ToggleForGrid(grid);
    ASSERT_TRUE(FR_filter->isVisible());
    struct Term {
        int col;
        const char* from;
        const char* to; // nullptr: as the from edit copied it
        bool exclude;
    };
    struct Case {
        QList<Term> terms;
        const char* filter;
        QList<int> ids;
    } cases[] = {
        {{{Name, "kiss béla", nullptr, false}}, " (name='kiss béla') ", {2}},
        {{{Name, "kov*", nullptr, false}}, " (name='kov*') ", {1, 4}},
        {{{Name, "O'Neil", nullptr, false}}, " (name='O''Neil') ", {3}},
        {{{Name, "kiss béla", nullptr, true}}, " not ((name='kiss béla')) ", {1, 3, 4, 5}},
        {{{Name, "k", "l", false}}, " ((name>='k') AND (name<='l')) ", {1, 2, 4}},
        {{{Amount, "100", "200", false}}, " ((amount>='100') AND (amount<='200')) ", {1, 2, 3}},
        {{{Amount, "100", "200", true}}, " not ((amount>='100') AND (amount<='200')) ", {4, 5}},
        {{{Amount, "150,5", "", false}}, " (amount>='150.5') ", {2, 3, 4}},
        {{{Amount, "200", "", true}}, " not (amount>='200') ", {1, 2, 5}},
        {{{Amount, "", "100", false}}, " (amount<='100') ", {1, 5}},
        {{{Amount, "", "100", true}}, " not (amount<='100') ", {2, 3, 4}},
        {{{Amount, "1 000", nullptr, false}}, " (amount='1000') ", {}},
        {{{Amount, "15*", nullptr, false}}, " (amount='15*') ", {2}},
        {{{Id, "3", nullptr, false}}, " (id='3') ", {3}},
        {{{Born, "1990.05.01", "1990.05.31", false}},
         " ((born>='1990-05-01') AND (born<='1990-05-31')) ",
         {1, 4}},
        {{{Born, "2001. 01. 01.", nullptr, false}}, " (born='2001-01-01') ", {3}},
        {{{Born, "19851231", nullptr, false}}, " (born='1985-12-31') ", {2}},
        {{{Born, "1990.5*", nullptr, false}}, " (born='1990-05*') ", {1, 4}},
        {{{Born, "", "1989-12-31", false}}, " (born<='1989-12-31') ", {2}},
        // Two filled rows combine with and.
        {{{Name, "k*", nullptr, false}, {Amount, "200", "", false}},
         " (name='k*')  and  (amount>='200') ",
         {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        FR_filter->sb_clearfilter->click();
        for (int i = 0; i < 4; ++i)
            if (row(i).exclude->isChecked())
                QTest::mouseClick(row(i).exclude, Qt::LeftButton); // a click applies at once
        QLineEdit* last = nullptr;
        for (const Term& t : c.terms) {
            if (t.exclude)
                QTest::mouseClick(row(t.col).exclude, Qt::LeftButton);
            fill(row(t.col).from, QString::fromUtf8(t.from));
            EXPECT_EQ(row(t.col).to->text(),
                      QString::fromUtf8(t.from)); // the from edit copies into the to edit
            last = row(t.col).from;
            if (t.to) {
                fill(row(t.col).to, QString::fromUtf8(t.to));
                last = row(t.col).to;
            }
        }
        last->setFocus();
        press(Qt::Key_Return);
        EXPECT_EQ(ds->filter(), QString::fromUtf8(c.filter));
        EXPECT_EQ(FR_filter->FilterText(), QString::fromUtf8(c.filter));
        EXPECT_TRUE(ds->filtered());
        EXPECT_TRUE(ds->filterCaseInsensitive());
        EXPECT_EQ(visibleIds(), c.ids);
        EXPECT_TRUE(FR_filter->IsFilteredBy(ds.get()));
        EXPECT_TRUE(messages.isEmpty());
    }
    // Every row keeps its term; the printed list reads the captions and the two edits.
    EXPECT_EQ(row(Name).term, QStringLiteral(" (name='k*') "));
    EXPECT_EQ(row(Amount).term, QStringLiteral(" (amount>='200') "));
    EXPECT_TRUE(row(Born).term.isEmpty());
    EXPECT_EQ(row(Amount).label->text(), QStringLiteral("Összeg :"));
    EXPECT_EQ(row(Amount).from->text(), QStringLiteral("200"));
    EXPECT_TRUE(row(Amount).to->text().isEmpty());
    EXPECT_EQ(row(Amount).exclude->text(), QStringLiteral("<kizar>"));

    // Applying with every field empty removes the filter.
    fill(row(Name).from, QString());
    fill(row(Amount).from, QString());
    press(Qt::Key_Return);
    EXPECT_FALSE(ds->filtered());
    EXPECT_TRUE(ds->filter().isEmpty());
    EXPECT_FALSE(FR_filter->IsFilteredBy(ds.get()));
    EXPECT_EQ(ds->recordCount(), 5);
}

TEST_F(GridFilterTest, AValueThatDoesNotFitItsColumnFiltersNothing) {
    FR_filter->ToggleForGrid(grid);
    struct Case {
        int col;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {Amount, "abc", nullptr, "<e_fnum> (Összeg: abc)"},
        {Amount, "100", "sok", "<e_fnum> (Összeg: sok)"},
        {Amount, "1*", "2*", "<e_fnum> (Összeg: 1*)"}, // a * only stands for an ending of one value
        {Id, "1,2,3", nullptr, "<e_fnum> (Azon.: 1,2,3)"},
        {Born, "1990.13.45", nullptr, "<e_fdate> (Született: 1990.13.45)"},
        {Born, "tegnap", nullptr, "<e_fdate> (Született: tegnap)"},
        {Born, "", "90.05.01", "<e_fdate> (Született: 90.05.01)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A good filter stands first: the bad value removes it rather than leave a half-built one.
        FR_filter->sb_clearfilter->click();
        fill(row(Name).from, QStringLiteral("k*"));
        press(Qt::Key_Return);
        ASSERT_EQ(visibleIds(), (QList<int>{1, 2, 4}));
        messages.clear();

        fill(row(c.col).from, QString::fromUtf8(c.from));
        if (c.to)
            fill(row(c.col).to, QString::fromUtf8(c.to));
        press(Qt::Key_Return);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].first, QString::fromUtf8(c.message));
        EXPECT_EQ(messages[0].second, 0);
        EXPECT_FALSE(ds->filtered());
        EXPECT_TRUE(ds->filter().isEmpty());
        EXPECT_EQ(ds->recordCount(), 5);
        EXPECT_FALSE(FR_filter->IsFilteredBy(ds.get()));
        EXPECT_TRUE(FR_filter->FilterText().isEmpty());
        // What the operator typed stays for mending.
        EXPECT_EQ(row(c.col).from->text(), QString::fromUtf8(c.from));
    }
}

TEST_F(GridFilterTest, ShowingHidingAndOtherGrids) {
    // Five columns: 25 * 5 + 120 high; the grid's Top leaves room, so the panel stands at 65.
    FR_filter->ToggleForGrid(grid);
    ASSERT_TRUE(FR_filter->isVisible());
    EXPECT_EQ(FR_filter->geometry(), QRect(170, 65, FR_filter->width(), 245));
    EXPECT_EQ(FR_filter->parentWidget(), form.get());
    // The search edit of the first column has the focus; the column without a field has no row.
    ASSERT_EQ(FR_filter->SearchRows().size(), 5);
    EXPECT_EQ(QApplication::focusWidget(), FR_filter->SearchRows()[0].edit);
    EXPECT_EQ(FR_filter->FilterRows()[4].from, nullptr);
    EXPECT_EQ(FR_filter->FilterRows()[4].label, nullptr);
    EXPECT_EQ(row(Born).from->geometry(), QRect(102, 54 + 25 * 3, 121, 21));
    EXPECT_EQ(row(Born).to->geometry(), QRect(226, 54 + 25 * 3, 121, 21));
    EXPECT_EQ(row(Born).exclude->geometry().topLeft(), QPoint(350, 58 + 25 * 3));
    EXPECT_EQ(FR_filter->SearchRows()[Born].edit->geometry().topLeft(), QPoint(108, 54 + 25 * 3));
    EXPECT_EQ(row(Born).from->property("Tag").toInt(), 3);

    // Search edits locate the first row that begins with the text, without regard to case.
    FR_filter->SearchRows()[Name].edit->setFocus();
    type(QStringLiteral("KOV"));
    EXPECT_EQ(ds->toInt(QStringLiteral("id")), 1);
    type(QStringLiteral("ÁCS P"));
    EXPECT_EQ(ds->toInt(QStringLiteral("id")), 4);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    FR_filter->sb_srcclear->click();
    EXPECT_TRUE(FR_filter->SearchRows()[Name].edit->text().isEmpty());
    EXPECT_EQ(ds->toInt(QStringLiteral("id")), 4); // emptying the edits does not move

    // Filter, then the same screen's search button hides the panel: rows and filter stay.
    fill(row(Name).from, QStringLiteral("k*"));
    press(Qt::Key_Return);
    FR_filter->ToggleForGrid(grid);
    EXPECT_FALSE(FR_filter->isVisible());
    EXPECT_TRUE(FR_filter->IsFilteredBy(ds.get()));
    FR_filter->ToggleForGrid(grid);
    EXPECT_EQ(row(Name).from->text(), QStringLiteral("k*"));
    EXPECT_EQ(ds->recordCount(), 3);

    // Esc in a filter edit gives the focus back to the grid and hides the panel.
    row(Amount).from->setFocus();
    press(Qt::Key_Escape);
    EXPECT_FALSE(FR_filter->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), grid);

    // Another grid, low on its screen with twelve columns: the panel stands at 712 less its height,
    // 420 high. Its data set loses its filter; the first grid keeps its own.
    DataSet ds2(conn.get());
    ASSERT_TRUE(ds2.open(Sql("SELECT 1 AS c1, 2 AS c2, 3 AS c3, 4 AS c4, 5 AS c5, 6 AS c6, 7 AS c7, 8 AS c8, "
                             "9 AS c9, 10 AS c10, 11 AS c11, 12 AS c12 UNION ALL "
                             "SELECT 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12")));
    ASSERT_TRUE(ds2.setFilter(QStringLiteral("c1 = 1")));
    ds2.setFiltered(true);
    DbGrid* grid2 = new DbGrid(screen, QStringLiteral("dbg_other"));
    grid2->setGeometry(10, 5, 600, 200);
    grid2->setDataSet(&ds2);
    grid2->show();
    FR_filter->ToggleForGrid(grid2);
    EXPECT_EQ(FR_filter->geometry(), QRect(170, 712 - 420, FR_filter->width(), 420));
    EXPECT_EQ(FR_filter->CurrentGrid(), grid2);
    EXPECT_EQ(FR_filter->FilterRows().size(), 12);
    EXPECT_FALSE(ds2.filtered());
    EXPECT_EQ(ds2.recordCount(), 2);
    EXPECT_TRUE(ds->filtered());
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_FALSE(FR_filter->IsFilteredBy(ds.get())); // the panel's rows are the other grid's now
    FR_filter->sp_filter_close->click();
    EXPECT_FALSE(FR_filter->isVisible());

    // Back to the first grid: its rows are built again and its filter goes.
    FR_filter->ToggleForGrid(grid);
    EXPECT_FALSE(ds->filtered());
    EXPECT_EQ(ds->recordCount(), 5);
    EXPECT_TRUE(row(Name).from->text().isEmpty());

    // An exclude box applies at once; clearing the filter keeps the box.
    fill(row(Name).from, QStringLiteral("ödön"));
    QTest::mouseClick(row(Name).exclude, Qt::LeftButton);
    EXPECT_EQ(visibleIds(), (QList<int>{1, 2, 3, 4}));
    FR_filter->sb_clearfilter->click();
    EXPECT_FALSE(ds->filtered());
    EXPECT_TRUE(row(Name).from->text().isEmpty());
    EXPECT_TRUE(row(Name).to->text().isEmpty());
    EXPECT_TRUE(row(Name).exclude->isChecked());

    // Forgetting the grid builds its rows again on the next showing; a null grid does nothing.
    FR_filter->ToggleForGrid(grid);
    FR_filter->ForgetGrid();
    FR_filter->ToggleForGrid(nullptr);
    EXPECT_FALSE(FR_filter->isVisible());
    FR_filter->ToggleForGrid(grid);
    EXPECT_FALSE(row(Name).exclude->isChecked());
    // Esc in the hint memo leaves as well.
    FR_filter->m_keres_info->setFocus();
    press(Qt::Key_Escape);
    EXPECT_FALSE(FR_filter->isVisible());
}
