#include "corecontext.h"
#include "dataset.h"
#include "dbgrid.h"
#include "gridfilter.h"
#include "myutil.h"
#include "quicklocate.h"
#include "testdb.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Host : QuickPopupHost {};

// A main form with one screen: a name edit and an id edit that pick a row, and a list grid, both
// wired to the quick-locate pop-up the way the screens do it.
class PopupTest : public ::testing::Test, public QObject {
protected:
    void SetUp() override {
        Core().lngText = [](const QString& key) { return QStringLiteral("<%1>").arg(key); };
        Core().showMessage = [this](const QString& text, int type) { messages << qMakePair(text, type); };

        conn = kvtest::OpenRoot();
        QString err;
        ASSERT_TRUE(conn->run(Sql("DROP TABLE IF EXISTS t_popup"), nullptr, &err)) << err.toStdString();
        ASSERT_TRUE(conn->run(Sql("CREATE TABLE t_popup (id INT PRIMARY KEY, name VARCHAR(60), cat INT)"),
                              nullptr, &err))
            << err.toStdString();
        QList<QVariantList> rows = {
            {1, QStringLiteral("Kovács Anna Mária"), 1},
            {2, QStringLiteral("Kiss Béla"), 1},
            {3, QStringLiteral("Ödön Péter"), 2},
            {4, QStringLiteral("Őri Zoltán"), 2},
            {5, QStringLiteral("Éles Ágnes"), 1},
            {6, QStringLiteral("123"), 3},
            {7, QStringLiteral("1299"), 3},
            {8, QStringLiteral("Ügyes Ülés"), 2},
        };
        for (int i = 1; i <= 20; ++i)
            rows << QVariantList{100 + i, QStringLiteral("Tag %1").arg(i, 2, 10, QLatin1Char('0')), 4};
        for (const QVariantList& r : rows)
            ASSERT_TRUE(conn->run(Sql("INSERT INTO t_popup VALUES (?,?,?)", r), nullptr, &err))
                << err.toStdString();
        ds = std::make_unique<DataSet>(conn.get());
        ds->setKeyField(QStringLiteral("id"));
        ASSERT_TRUE(ds->open(Sql("SELECT id, name, cat FROM t_popup ORDER BY id"), &err))
            << err.toStdString();

        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("F_Main"));
        SetControlClass(form.get(), "TF_Main");
        form->resize(1016, 695);
        screen = new QFrame(form.get());
        screen->setObjectName(QStringLiteral("FR_test"));
        screen->setGeometry(170, 65, 848, 630);
        e_name = new QLineEdit(screen);
        e_name->setObjectName(QStringLiteral("e_name"));
        e_name->setGeometry(20, 30, 150, 21);
        e_id = new QLineEdit(screen);
        e_id->setObjectName(QStringLiteral("e_id"));
        e_id->setGeometry(200, 30, 60, 21);
        e_other = new QLineEdit(screen);
        e_other->setObjectName(QStringLiteral("e_other"));
        e_other->setGeometry(300, 30, 60, 21);
        grid = new DbGrid(screen, QStringLiteral("dbg_list"));
        grid->setGeometry(20, 100, 400, 300);
        grid->setDataSet(ds.get());
        e_name->installEventFilter(this);
        grid->installEventFilter(this);

        CreateQuickPopups(form.get());
        host.SetQuickPopupForm(form.get());
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        e_name->setFocus();
    }

    void TearDown() override {
        form.reset();
        ds.reset();
        Core().lngText = nullptr;
        Core().showMessage = nullptr;
    }

    // The screens' key handlers: the name edit picks a row, the grid locates in its own list.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto ke = static_cast<QKeyEvent*>(e);
        if (watched == e_name) {
            host.ClearQuickFields();
            host.AddQuickField(QStringLiteral("id"), 40, true);
            host.AddQuickField(QStringLiteral("name"), 150, true);
            if (!quickFilter.isEmpty())
                host.SetQuickFilter(quickFilter);
            return host.QuickLocateKey(ds.get(), e_name, e_id, ke, QStringLiteral("id"),
                                       QStringLiteral("name"), nullptr, exact);
        }
        if (watched == grid) {
            if (ke->key() >= Qt::Key_Home && ke->key() <= Qt::Key_PageDown)
                return false; // the grid moves by itself
            host.ClearQuickFields();
            host.AddQuickField(QStringLiteral("id"), 40, true);
            host.AddQuickField(QStringLiteral("name"), 80, true);
            host.AddQuickField(QStringLiteral("cat"), 120, false);
            return host.QuickLocateKey(ds.get(), nullptr, nullptr, ke, QStringLiteral("id"),
                                       QStringLiteral("name"), grid, false);
        }
        return false;
    }

    // The operator's keys go to the widget that has the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, key, mods);
        QCoreApplication::processEvents();
    }
    static void type(const QString& text) {
        for (QChar c : text) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
            QCoreApplication::processEvents();
        }
    }
    QLineEdit* popupEdit() const { return FR_QuickLocate->E_QuickLocate; }
    int currentId() const { return ds->toInt(QStringLiteral("id")); }
    QList<int> visibleIds() const {
        QList<int> ids;
        for (int r = 0; r < ds->recordCount(); ++r)
            ids << ds->valueAt(r, QStringLiteral("id")).toInt();
        return ids;
    }

    Host host;
    std::unique_ptr<DbConnection> conn;
    std::unique_ptr<DataSet> ds;
    std::unique_ptr<QWidget> form;
    QFrame* screen = nullptr;
    QLineEdit* e_name = nullptr;
    QLineEdit* e_id = nullptr;
    QLineEdit* e_other = nullptr;
    DbGrid* grid = nullptr;
    bool exact = false;
    QString quickFilter;
    QList<QPair<QString, int>> messages;
};
} // namespace

TEST_F(PopupTest, TheFramesAreNamedAsTheLanguageTablesKeyThem) {
    ASSERT_NE(FR_QuickLocate, nullptr);
    ASSERT_NE(FR_QuickList, nullptr);
    ASSERT_NE(FR_filter, nullptr);
    EXPECT_EQ(ParentPath(FR_QuickLocate->E_QuickLocate),
              QStringLiteral("F_Main;FR_QuickLocate;gb_quicklocate"));
    EXPECT_EQ(ControlClassName(FR_QuickLocate), QStringLiteral("TFR_QuickLocate"));
    EXPECT_EQ(ControlClassName(FR_QuickLocate->dbg_quick), QStringLiteral("TDBGrid"));
    EXPECT_EQ(FR_QuickLocate->gb_quicklocate->title(), QStringLiteral("[ Gyorskeresés ]"));
    EXPECT_EQ(FR_QuickLocate->size(), QSize(416, 338));
    EXPECT_EQ(ParentPath(FR_QuickList->dbg_quicklist), QStringLiteral("F_Main;FR_QuickList;gb_quicklist"));
    EXPECT_EQ(FR_QuickList->gb_quicklist->title(), QStringLiteral("[ Gyors Lista ]"));
    EXPECT_EQ(FR_QuickList->size(), QSize(299, 338));
    EXPECT_EQ(ParentPath(FR_filter->gb_szures), QStringLiteral("F_Main;FR_filter;p_filter"));
    EXPECT_FALSE(FR_QuickLocate->isVisible());
    EXPECT_FALSE(FR_QuickList->isVisible());
    EXPECT_FALSE(FR_filter->isVisible());
    // The pointers do not outlive the main form.
    form.reset();
    EXPECT_EQ(FR_QuickLocate, nullptr);
    EXPECT_EQ(FR_QuickList, nullptr);
    EXPECT_EQ(FR_filter, nullptr);
}

TEST_F(PopupTest, TypingInAnEditOpensThePopupOnTheRowThatBeginsWithIt) {
    struct Case {
        QString typed;   // the first character goes to the screen's edit, the rest to the pop-up
        QString initial; // the pop-up's edit after the first character
        int id;          // the row the data set stands on at the end
    } cases[] = {
        {QStringLiteral("k"), QStringLiteral("K"), 1},
        {QStringLiteral("ki"), QStringLiteral("K"), 2},
        {QStringLiteral("ö"), QStringLiteral("ö"), 3},
        {QStringLiteral("Ő"), QStringLiteral("ő"), 4}, // caps lock: the key is ő, the search ignores case
        {QStringLiteral("ő"), QStringLiteral("ő"), 4},
        {QStringLiteral("é"), QStringLiteral("é"), 5},
        {QStringLiteral("ü"), QStringLiteral("ü"), 8},
        {QStringLiteral("úü"), QStringLiteral("ú"), 1}, // no row begins with ú: the first row stays
        {QStringLiteral("12"), QStringLiteral("1"), 6},
        {QStringLiteral("129"), QStringLiteral("1"), 7},
        {QStringLiteral("tag 1"), QStringLiteral("T"), 110},
        {QStringLiteral("ä"), QStringLiteral("ä"), 1}, // any letter opens the pop-up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ds->moveTo(3);
        e_name->setFocus();
        type(c.typed.left(1));
        ASSERT_TRUE(FR_QuickLocate->isVisible());
        EXPECT_EQ(popupEdit()->text(), c.initial);
        EXPECT_EQ(QApplication::focusWidget(), popupEdit());
        EXPECT_EQ(popupEdit()->cursorPosition(), 1);
        EXPECT_FALSE(popupEdit()->hasSelectedText());
        type(c.typed.mid(1));
        EXPECT_EQ(currentId(), c.id);
        // The grid of the pop-up and the screen's own grid stand on the located row.
        EXPECT_EQ(FR_QuickLocate->dbg_quick->currentIndex().row(), ds->recNo());
        EXPECT_EQ(grid->currentIndex().row(), ds->recNo());
        press(Qt::Key_Escape);
        EXPECT_FALSE(FR_QuickLocate->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), e_name);
        EXPECT_TRUE(e_name->text().isEmpty()); // Esc writes nothing
        EXPECT_TRUE(e_id->text().isEmpty());
    }
    // Placement: at the edit's left edge, just below it, in the main form's coordinates; the width
    // follows the visible columns.
    e_name->setFocus();
    type(QStringLiteral("k"));
    EXPECT_EQ(FR_QuickLocate->pos(), QPoint(170 + 20, 65 + 30 + 21));
    EXPECT_EQ(FR_QuickLocate->width(), 40 + 150 + 40);
    EXPECT_EQ(popupEdit()->width(), 190);
    press(Qt::Key_Escape);
}

TEST_F(PopupTest, ACapitalTypedWithShiftOpensThePopupWithIt) {
    struct Case {
        Qt::Key key;
        QString capital; // what Shift with the key types
        QString rest;    // typed into the pop-up after it
        QString search;  // the pop-up's text at the end
        int id;
    } cases[] = {
        {Qt::Key_K, QStringLiteral("K"), QStringLiteral("is"), QStringLiteral("Kis"), 2},
        {Qt::Key_T, QStringLiteral("T"), QStringLiteral("ag 07"), QStringLiteral("Tag 07"), 107},
        {Qt::Key(0x0150), QStringLiteral("Ő"), QStringLiteral("r"), QStringLiteral("Őr"), 4},
        {Qt::Key(0x00C9), QStringLiteral("É"), QString(), QStringLiteral("É"), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        ds->moveTo(3);
        e_name->setFocus();
        QTest::sendKeyEvent(QTest::Click, e_name, c.key, c.capital, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        ASSERT_TRUE(FR_QuickLocate->isVisible());
        EXPECT_EQ(popupEdit()->text(), c.capital);
        type(c.rest);
        EXPECT_EQ(popupEdit()->text(), c.search);
        EXPECT_EQ(currentId(), c.id);
        press(Qt::Key_Return);
        EXPECT_EQ(e_id->text(), QString::number(c.id));
    }
    // A register grid's key handler with a Windows key code: Shift with a letter key opens as well.
    EXPECT_TRUE(host.QuickLocateKey(ds.get(), e_name, e_id, 75, Qt::ShiftModifier, QStringLiteral("id"),
                                    QStringLiteral("name")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    EXPECT_EQ(popupEdit()->text(), QStringLiteral("K"));
    press(Qt::Key_Escape);
}

TEST_F(PopupTest, KeysThatDoNotOpenThePopup) {
    auto call = [this](Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent ev(QEvent::KeyPress, key, mods, text);
        host.ClearQuickFields();
        host.AddQuickField(QStringLiteral("name"), 150, true);
        return host.QuickLocateKey(ds.get(), e_name, e_id, &ev, QStringLiteral("id"), QStringLiteral("name"));
    };
    e_name->setText(QStringLiteral("Kiss Béla"));
    e_id->setText(QStringLiteral("2"));
    // Shift or Alt with a key that types no letter: handled, nothing happens.
    EXPECT_TRUE(call(Qt::Key_1, Qt::ShiftModifier, QStringLiteral("'")));
    EXPECT_TRUE(call(Qt::Key_A, Qt::AltModifier, QStringLiteral("a")));
    EXPECT_TRUE(host.QuickLocateKey(ds.get(), e_name, e_id, 65, Qt::AltModifier, QStringLiteral("id"),
                                    QStringLiteral("name")));
    EXPECT_FALSE(FR_QuickLocate->isVisible());
    // Keys that are not the pop-up's are not handled.
    EXPECT_FALSE(call(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")));
    EXPECT_FALSE(call(Qt::Key_F5, Qt::NoModifier, QString()));
    EXPECT_FALSE(call(Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-")));
    EXPECT_FALSE(FR_QuickLocate->isVisible());
    EXPECT_EQ(e_name->text(), QStringLiteral("Kiss Béla"));
    // Delete empties the name and puts "0" into the id.
    EXPECT_TRUE(call(Qt::Key_Delete, Qt::NoModifier, QString()));
    EXPECT_TRUE(e_name->text().isEmpty());
    EXPECT_EQ(e_id->text(), QStringLiteral("0"));
    EXPECT_FALSE(FR_QuickLocate->isVisible());

    // Ctrl does not matter: Ctrl+A opens with "A".
    e_name->setFocus();
    press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    EXPECT_EQ(popupEdit()->text(), QStringLiteral("A"));
    press(Qt::Key_Escape);
    // Up opens with an empty text on the row where the data set stands.
    ds->moveTo(4);
    e_name->setFocus();
    press(Qt::Key_Up);
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    EXPECT_TRUE(popupEdit()->text().isEmpty());
    EXPECT_EQ(currentId(), 5);
    press(Qt::Key_Escape);
    // Enter opens on the first row with an empty text.
    e_name->setFocus();
    press(Qt::Key_Return);
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    EXPECT_TRUE(popupEdit()->text().isEmpty());
    EXPECT_EQ(currentId(), 1);
    press(Qt::Key_Escape);
    // Keypad digits give their digit; the accented keys by their Windows codes give their letters.
    EXPECT_EQ(QuickKeyText(96 + 7), QStringLiteral("7"));
    EXPECT_EQ(QuickKeyText(191), QStringLiteral("ü"));
    EXPECT_EQ(QuickKeyText(65), QStringLiteral("A"));
    QKeyEvent kp(QEvent::KeyPress, Qt::Key_3, Qt::KeypadModifier, QStringLiteral("3"));
    EXPECT_EQ(QuickVirtualKey(&kp), 99);
    QKeyEvent oo(QEvent::KeyPress, Qt::Key(0x0150), Qt::NoModifier, QStringLiteral("ő"));
    EXPECT_EQ(QuickVirtualKey(&oo), 219);
    QKeyEvent unnamed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ű"));
    EXPECT_EQ(QuickVirtualKey(&unnamed), 220);
}

TEST_F(PopupTest, EnterWritesTheRowAndExactMatchChecksIt) {
    type(QStringLiteral("ki"));
    press(Qt::Key_Return);
    EXPECT_FALSE(FR_QuickLocate->isVisible());
    EXPECT_EQ(e_name->text(), QStringLiteral("Kiss Béla"));
    EXPECT_EQ(e_id->text(), QStringLiteral("2"));
    EXPECT_EQ(QApplication::focusWidget(), e_name);
    EXPECT_EQ(e_name->cursorPosition(), 0);

    // Exact: "12" stands on "123", which differs: both edits are emptied.
    exact = true;
    e_name->setFocus();
    type(QStringLiteral("12"));
    EXPECT_EQ(currentId(), 6);
    press(Qt::Key_Return);
    EXPECT_TRUE(e_name->text().isEmpty());
    EXPECT_TRUE(e_id->text().isEmpty());
    // Moving in the list takes the row the operator chose.
    type(QStringLiteral("12"));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(e_name->text(), QStringLiteral("1299"));
    EXPECT_EQ(e_id->text(), QStringLiteral("7"));
    // A text equal to the row without regard to case is accepted.
    e_name->setFocus();
    type(QStringLiteral("kiss béla"));
    press(Qt::Key_Return);
    EXPECT_EQ(e_name->text(), QStringLiteral("Kiss Béla"));
    EXPECT_EQ(e_id->text(), QStringLiteral("2"));
    // Enter in the pop-up's grid writes as well, the keypad's Enter too; a double click too.
    exact = false;
    e_name->setFocus();
    type(QStringLiteral("ö"));
    FR_QuickLocate->dbg_quick->setFocus();
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(e_id->text(), QStringLiteral("4"));
    e_name->setFocus();
    type(QStringLiteral("k"));
    FR_QuickLocate->dbg_quick->setFocus();
    press(Qt::Key_Down);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(FR_QuickLocate->isVisible());
    EXPECT_EQ(e_id->text(), QStringLiteral("2"));
}

TEST_F(PopupTest, InsertCompletesTheNextWord) {
    type(QStringLiteral("ko"));
    ASSERT_EQ(currentId(), 1);
    const QString steps[] = {QStringLiteral("Kovács "), QStringLiteral("Kovács Anna "),
                             QStringLiteral("Kovács Anna Mária"), QStringLiteral("Kovács Anna Mária")};
    for (const QString& s : steps) {
        press(Qt::Key_Insert);
        EXPECT_EQ(popupEdit()->text(), s);
        EXPECT_EQ(popupEdit()->cursorPosition(), s.size());
        EXPECT_EQ(currentId(), 1);
    }
    // Insert clears the exact match: Enter takes the row.
    press(Qt::Key_Escape);
    exact = true;
    e_name->setFocus();
    type(QStringLiteral("ki"));
    press(Qt::Key_Insert);
    EXPECT_EQ(popupEdit()->text(), QStringLiteral("Kiss "));
    press(Qt::Key_Return);
    EXPECT_EQ(e_id->text(), QStringLiteral("2"));
}

TEST_F(PopupTest, PagesMoveFifteenRowsAndStopAtTheEnds) {
    // The list grid's pattern: no targets, the grid gets the focus back and keeps the located row.
    grid->setFocus();
    type(QStringLiteral("t"));
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    EXPECT_EQ(FR_QuickLocate->pos(), QPoint(170 + 20, 65 + 100)); // at the grid's top left corner
    EXPECT_EQ(FR_QuickLocate->width(), 40 + 80 + 40);             // the hidden column does not count
    EXPECT_EQ(currentId(), 101);
    press(Qt::Key_PageDown);
    EXPECT_EQ(currentId(), 116);
    press(Qt::Key_PageDown);
    EXPECT_EQ(currentId(), 120);
    press(Qt::Key_PageUp);
    EXPECT_EQ(currentId(), 105);
    press(Qt::Key_Home);
    EXPECT_EQ(currentId(), 1);
    press(Qt::Key_PageUp);
    EXPECT_EQ(currentId(), 1);
    press(Qt::Key_End);
    EXPECT_EQ(currentId(), 120);
    press(Qt::Key_Up);
    EXPECT_EQ(currentId(), 119);
    press(Qt::Key_Return);
    EXPECT_FALSE(FR_QuickLocate->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(currentId(), 119);
    EXPECT_EQ(grid->currentIndex().row(), ds->recNo());
    EXPECT_TRUE(e_name->text().isEmpty());
}

TEST_F(PopupTest, TheEarlierFilterComesBackHoweverThePopupCloses) {
    enum Close { Esc, Enter, Leave, GridEsc };
    for (Close how : {Esc, Enter, Leave, GridEsc}) {
        SCOPED_TRACE(int(how));
        // The screen's list is filtered by a text and a row test of its own, case-sensitive.
        ASSERT_TRUE(ds->setFilter(QStringLiteral("cat <> 4")));
        ds->setFiltered(true);
        ds->setFilterCaseInsensitive(false);
        ds->setFilterFunction([](const DataSet& d, const DataSet::Row& r) {
            return r[size_t(d.fieldIndex(QStringLiteral("id")))].toInt() != 5;
        });
        const QList<int> before = visibleIds();
        ASSERT_EQ(before, (QList<int>{1, 2, 3, 4, 6, 7, 8}));
        QSignalSpy scrolled(ds.get(), &DataSet::afterScroll);

        quickFilter = QStringLiteral("cat = 2");
        e_name->setFocus();
        type(QStringLiteral("ő"));
        ASSERT_TRUE(FR_QuickLocate->isVisible());
        EXPECT_EQ(visibleIds(), (QList<int>{3, 4, 8}));
        EXPECT_EQ(currentId(), 4);
        EXPECT_FALSE(ds->afterScrollEnabled());
        press(Qt::Key_Down);
        EXPECT_EQ(currentId(), 8);
        EXPECT_EQ(scrolled.count(), 0); // the screen does not follow the browsing

        switch (how) {
        case Esc:
            press(Qt::Key_Escape);
            break;
        case Enter:
            press(Qt::Key_Return);
            EXPECT_EQ(e_id->text(), QStringLiteral("8"));
            break;
        case Leave:
            e_other->setFocus(); // the operator clicks elsewhere
            QCoreApplication::processEvents();
            break;
        case GridEsc:
            FR_QuickLocate->dbg_quick->setFocus();
            press(Qt::Key_Escape);
            break;
        }
        EXPECT_FALSE(FR_QuickLocate->isVisible());
        EXPECT_EQ(ds->filter(), QStringLiteral("cat <> 4"));
        EXPECT_TRUE(ds->filtered());
        EXPECT_FALSE(ds->filterCaseInsensitive());
        EXPECT_TRUE(bool(ds->filterFunction()));
        EXPECT_EQ(visibleIds(), before);
        EXPECT_EQ(currentId(), 8); // the located row stays current
        EXPECT_TRUE(ds->afterScrollEnabled());
        EXPECT_EQ(scrolled.count(), 0); // the screen's handler comes back without being called
        EXPECT_EQ(QApplication::focusWidget(), e_name); // closing gives the focus to the name edit

        ds->setFilterFunction(nullptr);
        ds->setFilter(QString());
        quickFilter.clear();
        e_name->clear();
        e_id->clear();
    }

    // A list that was not filtered is unfiltered again, with an empty filter text.
    ds->setFiltered(false);
    quickFilter = QStringLiteral("cat = 3");
    e_name->setFocus();
    type(QStringLiteral("1"));
    EXPECT_EQ(visibleIds(), (QList<int>{6, 7}));
    press(Qt::Key_Escape);
    EXPECT_TRUE(ds->filter().isEmpty());
    EXPECT_FALSE(ds->filtered());
    EXPECT_EQ(ds->recordCount(), 28);

    // A quick filter that cannot be read is named; the list stays as it was.
    quickFilter = QStringLiteral("nosuchfield = 1");
    e_name->setFocus();
    type(QStringLiteral("k"));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().first.startsWith(QStringLiteral("<e_quickfilter>")))
        << messages.last().first.toStdString();
    EXPECT_EQ(messages.last().second, 0);
    EXPECT_EQ(ds->recordCount(), 28);
    press(Qt::Key_Escape);
    EXPECT_TRUE(ds->filter().isEmpty());
}

TEST_F(PopupTest, PresetTextRefreshAndAMissingDataSet) {
    // A row added since the list was read is found after the refresh on showing...
    QString err;
    ASSERT_TRUE(conn->run(Sql("INSERT INTO t_popup VALUES (9, 'Zsolt Zoltán', 1)"), nullptr, &err));
    e_name->setFocus();
    type(QStringLiteral("zs"));
    EXPECT_EQ(currentId(), 9);
    press(Qt::Key_Escape);
    // ... but not without it.
    ASSERT_TRUE(conn->run(Sql("INSERT INTO t_popup VALUES (10, 'Zsuzsa', 1)"), nullptr, &err));
    host.ClearQuickFields();
    host.AddQuickField(QStringLiteral("name"), 150, true);
    host.QuickNoRefresh();
    ASSERT_TRUE(host.QuickLocateKey(ds.get(), e_name, e_id, 'Z', Qt::NoModifier, QStringLiteral("id"),
                                    QStringLiteral("name")));
    QCoreApplication::processEvents();
    type(QStringLiteral("su"));
    EXPECT_EQ(currentId(), 9);
    press(Qt::Key_Escape);

    // A preset text opens with that text, the caret at its end; key 0 is enough.
    host.ClearQuickFields();
    host.AddQuickField(QStringLiteral("name"), 150, true);
    host.SetQuickText(QStringLiteral("Kiss"));
    ASSERT_TRUE(host.QuickLocateKey(ds.get(), e_name, e_id, 0, Qt::NoModifier, QStringLiteral("id"),
                                    QStringLiteral("name")));
    QCoreApplication::processEvents();
    EXPECT_EQ(popupEdit()->text(), QStringLiteral("Kiss"));
    EXPECT_EQ(popupEdit()->cursorPosition(), 4);
    EXPECT_EQ(currentId(), 2);
    press(Qt::Key_Return);
    EXPECT_EQ(e_id->text(), QStringLiteral("2"));

    // Without a data set the pop-up says so, opens all the same and writes nothing.
    messages.clear();
    host.ClearQuickFields();
    ASSERT_TRUE(host.QuickLocateKey(nullptr, e_name, e_id, 'K', Qt::NoModifier, QStringLiteral("id"),
                                    QStringLiteral("name")));
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], qMakePair(QStringLiteral("<e_quick>"), 0));
    EXPECT_TRUE(FR_QuickLocate->isVisible());
    type(QStringLiteral("i"));
    press(Qt::Key_Return);
    EXPECT_FALSE(FR_QuickLocate->isVisible());
    EXPECT_EQ(e_id->text(), QStringLiteral("2"));
}

TEST_F(PopupTest, TheQuickListStandsBesideTheCellAndComesBackToTheGrid) {
    // The group booking pattern: a grid on a content frame at (170, 65), the list beside one cell.
    grid->move(10, 20);
    struct Case {
        int cellLeft, cellTop, cellWidth;
        QPoint pos;
    } cases[] = {
        {100, 50, 60, {100 + 10 + 60 + 170, 50 + 20 + 65}},          // right of the cell, at its row
        {548, 50, 60, {548 + 10 + 60 + 170, 50 + 20 + 65}},          // 548 + 299 = 847 still fits
        {549, 50, 60, {549 + 10 - 299 + 170, 50 + 20 + 65}},         // near the right edge: left of it
        {100, 355, 60, {100 + 10 + 60 + 170, 355 + 20 + 65}},        // 355 + 338 = 693 = 713 - 20 fits
        {100, 356, 60, {100 + 10 + 60 + 170, 356 + 20 - 338 + 65}},  // near the bottom: above it
        {700, 500, 80, {700 + 10 - 299 + 170, 500 + 20 - 338 + 65}}, // both
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellLeft * 1000 + c.cellTop);
        host.ClearQuickListFields();
        host.AddQuickListField(QStringLiteral("id"), 40, true);
        host.AddQuickListField(QStringLiteral("name"), 115, true);
        host.AddQuickListField(QStringLiteral("cat"), 55, false);
        ds->moveTo(2);
        grid->setFocus();
        QSignalSpy scrolled(ds.get(), &DataSet::afterScroll);
        host.ShowQuickList(ds.get(), grid, c.cellLeft, c.cellTop, c.cellWidth);
        QCoreApplication::processEvents();
        ASSERT_TRUE(FR_QuickList->isVisible());
        EXPECT_EQ(FR_QuickList->pos(), c.pos);
        EXPECT_EQ(QApplication::focusWidget(), FR_QuickList->dbg_quicklist);
        EXPECT_TRUE(FR_QuickList->dbg_quicklist->isColumnHidden(2));
        EXPECT_EQ(FR_QuickList->dbg_quicklist->columnWidth(1), 115);
        press(Qt::Key_Down);
        EXPECT_EQ(currentId(), 4);
        EXPECT_EQ(scrolled.count(), 0);
        press(Qt::Key_Escape);
        EXPECT_FALSE(FR_QuickList->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), grid);
        EXPECT_EQ(currentId(), 4); // the data set stays where the operator browsed to
        EXPECT_TRUE(ds->afterScrollEnabled());
    }
    // Enter closes it as well (the keypad's too), and so does leaving it; nothing is written back.
    host.ShowQuickList(ds.get(), grid, 0, 0, 50);
    QCoreApplication::processEvents();
    press(Qt::Key_Return);
    EXPECT_FALSE(FR_QuickList->isVisible());
    host.ShowQuickList(ds.get(), grid, 0, 0, 50);
    QCoreApplication::processEvents();
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(FR_QuickList->isVisible());
    host.ShowQuickList(ds.get(), grid, 0, 0, 50);
    QCoreApplication::processEvents();
    e_other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(FR_QuickList->isVisible());
    EXPECT_TRUE(ds->afterScrollEnabled());
    EXPECT_TRUE(e_name->text().isEmpty());
}
