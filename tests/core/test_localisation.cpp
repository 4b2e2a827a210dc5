// Message texts and component texts of the languages, the rebuild of the language table, the rights
// to single controls and the rights-edit clicks, and the seed of the component texts.

#include "controls.h"
#include "dataset.h"
#include "dialogs.h"
#include "lngseed.h"
#include "login.h"
#include "main.h"
#include "mainformenv.h"
#include "sqlhelpers.h"
#include "testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>

using kvtest::MainFormEnv;
using kvtest::processEvents;

namespace {

// Parent paths as the rows store them in l_parents: object names joined by semicolons from the
// main form down to the direct parent, without the control itself. They have to match the names
// given in TestScreen, or the rows added by the tests would find no control.
const QString Path = QStringLiteral("F_Main;FR_lngtest;p_test");
const QString GroupPath = QStringLiteral("F_Main;FR_lngtest;p_test;gb_test");

// A small screen on the main form: FR_lngtest > p_test > (e_name, l_cap, st_val, m_memo,
// gb_test > (sb_btn, cb_check)).
struct TestScreen {
    // Owns the whole screen. The raw pointers below are children of this frame, directly or
    // through p_test and gb_test, and are deleted with it.
    std::unique_ptr<TFrameBase> frame;
    KvPanel* p_test;
    QLineEdit* e_name;
    QLabel* l_cap;
    QLabel* st_val;
    QPlainTextEdit* m_memo;
    QGroupBox* gb_test;
    QPushButton* sb_btn;
    QCheckBox* cb_check;
    TestScreen() {
        frame = std::make_unique<TFrameBase>("TFR_lngtest", "FR_lngtest");
        p_test = Panel(frame.get(), "p_test", QString(), QRect(0, 40, 676, 600));
        e_name = Edit(p_test, "e_name", QRect(10, 10, 200, 24));
        // A text in the edit that neither a language's row may overwrite nor a rebuild may store.
        e_name->setText(QStringLiteral("typed"));
        l_cap = Label(p_test, "l_cap", QStringLiteral("Név:"), QRect(10, 40, 200, 20));
        st_val = StaticText(p_test, "st_val", QStringLiteral("12 345 Ft"), QRect(10, 70, 200, 20));
        m_memo = Memo(p_test, "m_memo", QRect(10, 100, 300, 80));
        gb_test = GroupBox(p_test, "gb_test", QStringLiteral("[ Műveletek ]"), QRect(10, 200, 300, 200));
        sb_btn = SpeedButton(gb_test, "sb_btn", QStringLiteral("F2 - Mentés"), QRect(10, 30, 160, 35));
        cb_check = CheckBox(gb_test, "cb_check", QStringLiteral("Aktív"), QRect(10, 80, 160, 24));
        // The parent has to be set before any row is matched: F_Main, the first name in the paths,
        // comes from it.
        frame->setParent(F_Main);
        F_Main->ShowFrames(frame.get(), nullptr);
        processEvents();
    }
    // The destructor body runs before the members are destroyed, so the main form has already
    // switched back to the login frames when the unique_ptr deletes the test frame. Deleting the
    // frame also takes it out of F_Main's children, so it is not deleted twice.
    ~TestScreen() {
        F_Main->ShowFrames(FR_login, FR_loginbutt);
        processEvents();
    }
};

// Each test starts logged in as root, without restrictions and without rows for XX, YY, ZZ and EN.
// HU and "code" rows are left standing, so a test that needs exact numbers of "code" rows rebuilds
// them first.
class LocalisationTest : public kvtest::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        env->loginAsRoot();
        MainFormEnv::sql(QStringLiteral("DELETE FROM kv_lng WHERE l_lngcode IN ('XX', 'YY', 'ZZ', 'EN'); "
                                        "DELETE FROM kv_visual_priv;"));
    }
    // Takes back the rights-edit state that a test may have set on the main form. DevelopmentMode
    // is not among it; the test that switches it on switches it off itself.
    void TearDown() override {
        F_Main->RightsEditMode = false;
        F_Main->RightsEditLogin.clear();
        F_Main->DisableModuleButtons();
        env->logout();
    }
    // Inserts one row over a connection of its own, with all values bound as parameters. A failed
    // ASSERT leaves only this function: the test is marked as failed but goes on without the row.
    static void addRow(const QString& name, const char* cls, const QString& parents, const char* lng,
                       const QString& text, const QString& hint, const QString& caption) {
        auto db = kvtest::OpenRoot();
        DataSet ds(db.get());
        QString err;
        ASSERT_TRUE(SqlInsert(
            &ds,
            Sql("insert into kv_lng (l_component, l_classname, l_parents, l_lngcode, l_text, "
                "l_hint, l_caption) values (?, ?, ?, ?, ?, ?, ?)",
                {name, QString::fromLatin1(cls), parents, QString::fromLatin1(lng), text, hint, caption}),
            err))
            << err.toStdString();
    }
    // The first argument starts with the table name, because it is appended directly after "from",
    // as in "kv_lng where l_lngcode = 'YY'". The values fill its question marks in order. The
    // count comes from a separate connection, so it shows what another session sees.
    static int count(const QString& where, const QVariantList& values = {}) {
        auto db = kvtest::OpenRoot();
        DataSet ds(db.get());
        QString err;
        EXPECT_TRUE(SqlSelect(&ds, Sql(QStringLiteral("select count(*) as c from ") + where, values), err))
            << err.toStdString();
        return ds.toInt(QStringLiteral("c"));
    }
};

TEST_F(LocalisationTest, ComponentTextsAreAppliedByParentPathAndNameAndNeverToEditsOrStaticTexts) {
    TestScreen s;
    // This row fills text, hint and caption, yet only the hint may reach the edit. The static
    // text's row below likewise carries a text and a caption that must both be ignored.
    addRow("e_name", "TEdit", Path, "XX", "edit text", QStringLiteral("Írja be a nevet"), "edit caption");
    addRow("l_cap", "TLabel", Path, "XX", "", "", "Name:");
    addRow("st_val", "TStaticText", Path, "XX", "text", "", "caption");
    addRow("m_memo", "TMemo", Path, "XX", "memo line", "", "");
    addRow("sb_btn", "TSpeedButton", GroupPath, "XX", "", "Saves", "F2 - Save");
    // Rows of controls that no longer exist, or no longer stand there, are skipped.
    addRow("e_gone", "TEdit", Path, "XX", "x", "x", "x");
    // Same name and class as the real label, but other parents: a match on name and class alone
    // would hit s.l_cap with this caption too.
    addRow("l_cap", "TLabel", "F_Main;FR_gone;p_test", "XX", "", "", "WRONG");

    // A language without rows changes nothing and hooks nothing.
    F_Main->ApplyComponentTexts(QStringLiteral("ZZ"));
    EXPECT_EQ(s.l_cap->text(), QStringLiteral("Név:"));
    EXPECT_FALSE(s.sb_btn->property("kvClickHooked").toBool());

    F_Main->ApplyComponentTexts(QStringLiteral("XX"));
    EXPECT_EQ(s.e_name->text(), QStringLiteral("typed"));
    EXPECT_EQ(s.e_name->toolTip(), QStringLiteral("Írja be a nevet"));
    EXPECT_EQ(s.l_cap->text(), QStringLiteral("Name:"));
    EXPECT_EQ(s.st_val->text(), QStringLiteral("12 345 Ft"));
    EXPECT_EQ(s.m_memo->toPlainText(), QStringLiteral("memo line"));
    EXPECT_EQ(s.sb_btn->text(), QStringLiteral("F2 - Save"));
    EXPECT_EQ(s.sb_btn->toolTip(), QStringLiteral("Saves"));
    // The check box got no row, so it keeps its design caption, and further down it must also be
    // without a click hook.
    EXPECT_EQ(s.cb_check->text(), QStringLiteral("Aktív"));
    EXPECT_TRUE(env->messages().isEmpty());
    // Only the controls that have a row are hooked: focus colours for inputs, rights clicks.
    EXPECT_TRUE(s.e_name->property("kvFocusHooked").toBool());
    EXPECT_TRUE(s.e_name->property("kvClickHooked").toBool());
    EXPECT_TRUE(s.sb_btn->property("kvClickHooked").toBool());
    EXPECT_FALSE(s.sb_btn->property("kvFocusHooked").toBool());
    EXPECT_FALSE(s.cb_check->property("kvClickHooked").toBool());

    // An empty hint leaves the hint as it was.
    MainFormEnv::sql(
        QStringLiteral("UPDATE kv_lng SET l_hint = '' WHERE l_lngcode = 'XX' AND l_component = 'sb_btn'"));
    // The tool tip still holds "Saves" from the first pass; writing the empty hint through would
    // clear it.
    F_Main->ApplyComponentTexts(QStringLiteral("XX"));
    EXPECT_EQ(s.sb_btn->toolTip(), QStringLiteral("Saves"));

    // The focus colour follows the focus of a hooked edit.
    F_Main->activateWindow();
    s.e_name->setFocus();
    processEvents();
    // Whether the edit really gets the focus depends on the window being activated on the platform
    // in use, so the colour is compared only when it did.
    if (s.e_name->hasFocus()) {
        EXPECT_EQ(s.e_name->palette().color(QPalette::Base), F_Main->FocusColor());
    }
}

TEST_F(LocalisationTest, RebuildReplacesOnlyItsLanguageAndCodeInOneTransaction) {
    TestScreen s;
    addRow("x_other", "TLabel", Path, "YY", "", "", "other language");
    addRow("y_other", "TLabel", Path, "YY", "", "", "other language");
    addRow("stale", "TLabel", Path, "XX", "", "", "stale row");
    // Counted once the test screen is in place, so its controls are included. The rebuild writes
    // one row per control for the language and one for "code": with n controls there must be n of
    // each, and a surviving stale row would make n + 1.
    const int controls = int(TF_Main::CollectLanguageControls().size());

    F_Main->RebuildLanguageTable(QStringLiteral("XX"));
    EXPECT_TRUE(env->messages().isEmpty());
    EXPECT_EQ(count("kv_lng where l_lngcode = 'YY'"), 2);
    EXPECT_EQ(count("kv_lng where l_lngcode = 'XX'"), controls);
    EXPECT_EQ(count("kv_lng where l_lngcode = 'code'"), controls);
    EXPECT_EQ(count("kv_lng where l_component = 'stale'"), 0);
    EXPECT_EQ(
        count("kv_lng where l_lngcode = 'XX' and l_component = 'l_cap' and l_parents = ? and l_classname = "
              "'TLabel' and l_caption = ?",
              {Path, QStringLiteral("Név:")}),
        1);
    // An edit's text is never stored; the "code" row lists the control with its running number.
    EXPECT_EQ(count("kv_lng where l_lngcode = 'XX' and l_component = 'e_name' and l_text = ''"), 1);
    // In a "code" row the name stands in both text and caption, and the hint holds the control's
    // index in the collected list as text, "0" for the first control.
    EXPECT_EQ(count("kv_lng where l_lngcode = 'code' and l_component = 'sb_btn' and l_text = 'sb_btn' and "
                    "l_caption = 'sb_btn' and l_parents = ? and l_hint = ?",
                    {GroupPath, QString::number(TF_Main::CollectLanguageControls().indexOf(s.sb_btn))}),
              1);
    // The main form's own controls are there, with their parent path.
    EXPECT_EQ(count("kv_lng where l_lngcode = 'code' and l_component = 'sb_sF1' and l_parents = "
                    "'F_Main;panel_main;gb_modulok' and l_classname = 'TSpeedButton'"),
              1);

    // A failing insert (a name longer than the column) leaves every row as it was.
    QLabel* tooLong =
        Label(s.p_test, QByteArray(150, 'n').constData(), QStringLiteral("x"), QRect(0, 0, 5, 5));
    // No control has this name, so a rebuild that kept its delete but lost its inserts would
    // remove the row. Its survival shows that the delete was rolled back as well.
    addRow("marker", "TLabel", Path, "XX", "", "", "kept");
    F_Main->RebuildLanguageTable(QStringLiteral("XX"));
    ASSERT_EQ(env->messages().size(), 1);
    EXPECT_EQ(env->messages()[0].first, 3);
    EXPECT_EQ(count("kv_lng where l_component = 'marker'"), 1);
    // The controls counted before the long-named label was added, plus the marker row. The label
    // itself must have left no row.
    EXPECT_EQ(count("kv_lng where l_lngcode = 'XX'"), controls + 1);
    EXPECT_EQ(count("kv_lng where l_lngcode = 'code'"), controls);
    EXPECT_EQ(count("kv_lng where l_lngcode = 'YY'"), 2);
    // The label is a child of p_test; deleting it here removes it from the panel, so the screen's
    // end does not delete it again.
    delete tooLong;
}

TEST_F(LocalisationTest, RightsLeaveExactlyTheLoginsControlsDisabled) {
    TestScreen s;
    // The test screen is not part of the regular screens, so the rebuild first gives its controls
    // their rows in the language table.
    F_Main->RebuildLanguageTable(QStringLiteral("XX"));
    s.cb_check->setEnabled(false); // disabled by design
    // Three rows for anna, one of them for a control that does not exist and has to be passed over
    // without a message, and one for bela.
    MainFormEnv::sql(
        QStringLiteral("INSERT INTO kv_visual_priv (vp_component, vp_classname, vp_parents, vp_loginname) "
                       "VALUES ('sb_btn', 'TSpeedButton', '%1', 'anna'), "
                       "('sb_sF2', 'TSpeedButton', 'F_Main;panel_main;gb_modulok', 'anna'), "
                       "('e_gone', 'TEdit', '%2', 'anna'), ('l_cap', 'TLabel', '%2', 'bela')")
            .arg(GroupPath, Path));
    // The order matters: first everything is enabled, then the login's rows switch off their
    // controls. The other way round the restrictions would be lifted again at once.
    F_Main->EnableAllComponents();
    F_Main->ApplyVisualPrivileges(QStringLiteral("anna"));
    EXPECT_FALSE(s.sb_btn->isEnabled());
    EXPECT_FALSE(F_Main->sb_sF2->isEnabled());
    // The direct setEnabled(false) above does not outlast EnableAllComponents, and no rights row
    // names the check box. The label is enabled because its row belongs to bela.
    EXPECT_TRUE(s.cb_check->isEnabled());
    EXPECT_TRUE(s.l_cap->isEnabled());
    EXPECT_TRUE(F_Main->sb_sF3->isEnabled());
    EXPECT_TRUE(F_Main->sb_cF6->isEnabled());
    EXPECT_TRUE(env->messages().isEmpty());
    // Another login's rights.
    F_Main->EnableAllComponents();
    // Without the enabling step before it, anna's restriction on sb_btn would still be in force
    // for bela.
    F_Main->ApplyVisualPrivileges(QStringLiteral("bela"));
    EXPECT_TRUE(s.sb_btn->isEnabled());
    EXPECT_FALSE(s.l_cap->isEnabled());
}

TEST_F(LocalisationTest, RightsEditClicksRestrictAndReleaseControls) {
    TestScreen s;
    F_Main->RebuildLanguageTable(QStringLiteral("XX"));
    // Only controls with a row of the language are hooked for clicks. The rebuild provides the
    // rows and this call sets the hooks; without either, the clicks below would do nothing.
    F_Main->ApplyComponentTexts(QStringLiteral("XX"));
    const auto rows = [this](const char* login) {
        return count("kv_visual_priv where vp_component = 'sb_btn' and vp_classname = 'TSpeedButton' and "
                     "vp_parents = ? and vp_loginname = ?",
                     {GroupPath, QString::fromLatin1(login)});
    };
    // Near the top left corner rather than the centre, but inside both the 160 by 35 button and
    // the 200 by 20 label.
    const QPoint middle(5, 5);

    // Outside the rights-edit mode a Ctrl+click changes nothing.
    QTest::mouseClick(s.sb_btn, Qt::LeftButton, Qt::ControlModifier, middle);
    EXPECT_TRUE(s.sb_btn->isEnabled());

    F_Main->RightsEditMode = true;
    // The login being edited is not the one logged in: root clicks, and the restriction is stored
    // for bela while the button goes grey on root's screen.
    F_Main->RightsEditLogin = QStringLiteral("bela");
    QTest::mouseClick(s.sb_btn, Qt::LeftButton, Qt::ControlModifier, middle);
    EXPECT_FALSE(s.sb_btn->isEnabled());
    EXPECT_EQ(rows("bela"), 1);
    // Containers and data grids cannot be restricted.
    QTest::mouseClick(s.p_test, Qt::LeftButton, Qt::ControlModifier, QPoint(600, 500));
    // Both points lie on bare background. The group box covers x 10 to 310 of the panel, so 600 is
    // beside it, and its own children end at x 170, so 250 is beside them.
    QTest::mouseClick(s.gb_test, Qt::LeftButton, Qt::ControlModifier, QPoint(250, 150));
    EXPECT_TRUE(s.p_test->isEnabled());
    EXPECT_TRUE(s.gb_test->isEnabled());
    EXPECT_EQ(count("kv_visual_priv"), 1);

    // A Shift+click over the disabled button lifts bela's restriction, unless the operator has it too.
    MainFormEnv::sql(
        QStringLiteral("INSERT INTO kv_visual_priv (vp_component, vp_classname, vp_parents, vp_loginname) "
                       "VALUES ('sb_btn', 'TSpeedButton', '%1', 'root')")
            .arg(GroupPath));
    // Qt does not let a disabled widget handle mouse events and offers them to its parent, so the
    // release has to work with a click that lands on a switched-off control.
    QTest::mouseClick(s.sb_btn, Qt::LeftButton, Qt::ShiftModifier, middle);
    EXPECT_FALSE(s.sb_btn->isEnabled());
    EXPECT_EQ(rows("bela"), 1);
    ASSERT_EQ(env->messages().size(), 1);
    EXPECT_EQ(env->messages()[0], std::make_pair(0, F_Main->GetLngText(QStringLiteral("ojnem"))));
    MainFormEnv::sql(QStringLiteral("DELETE FROM kv_visual_priv WHERE vp_loginname = 'root'"));
    // Root's row was deleted directly in the database and no rights were reloaded in between, so
    // this click has to go by the rows as they are now.
    QTest::mouseClick(s.sb_btn, Qt::LeftButton, Qt::ShiftModifier, middle);
    EXPECT_TRUE(s.sb_btn->isEnabled());
    EXPECT_EQ(rows("bela"), 0);
    // A Shift+click on a control that holds no controls does nothing.
    QTest::mouseClick(s.l_cap, Qt::LeftButton, Qt::ShiftModifier, middle);
    EXPECT_TRUE(s.l_cap->isEnabled());
    EXPECT_EQ(count("kv_visual_priv"), 0);
}

TEST_F(LocalisationTest, LanguageChangeLoadsTextsAndInDevelopmentModeOnlyMessages) {
    TestScreen s;
    addRow("l_cap", "TLabel", Path, "EN", "", "", "Name:");
    ASSERT_EQ(F_Main->Languages.size(), 2);
    // The combo box reports a change only when the index really changes, and its handler has
    // finished when the call returns, so the results can be checked at once.
    F_Main->cb_lng->setCurrentIndex(1);
    EXPECT_EQ(F_Main->LanguageCode, QStringLiteral("EN"));
    EXPECT_TRUE(F_Main->Ready);
    EXPECT_EQ(F_Main->GetLngText(QStringLiteral("kvstart")), QStringLiteral("Kelvorat has started."));
    EXPECT_EQ(s.l_cap->text(), QStringLiteral("Name:"));

    // Puts the design caption back by hand, so that a component text applied in development mode
    // would show.
    s.l_cap->setText(QStringLiteral("Név:"));
    F_Main->DevelopmentMode = true;
    // Index 1 is already selected; going through 0 is what makes the following selection of
    // English a real change.
    F_Main->cb_lng->setCurrentIndex(0);
    F_Main->cb_lng->setCurrentIndex(1);
    EXPECT_EQ(s.l_cap->text(), QStringLiteral("Név:"));
    // The key is written with other capitals than above and must find the same message. It also
    // shows that messages are still loaded in development mode.
    EXPECT_EQ(F_Main->GetLngText(QStringLiteral("KVstart")), QStringLiteral("Kelvorat has started."));
    F_Main->DevelopmentMode = false;
    F_Main->cb_lng->setCurrentIndex(0);
    EXPECT_EQ(F_Main->GetLngText(QStringLiteral("KVstart")), QStringLiteral("A Kelvorat elindult."));
}

// ---- The seed of the component texts --------------------------------------------------------------------

TEST_F(LocalisationTest, EveryControlHasItsRowInTheSeedAndALoginOnAFreshDatabaseEnablesThem) {
    const QString seedPath = kvtest::SourceDir() + QStringLiteral("/db/seed/02_core_lng_code.sql");
    QFile file(seedPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << seedPath.toStdString();
    const QString fileText = QString::fromUtf8(file.readAll());
    // The running number of a control in its "code" row follows the order in which the frames were
    // placed and is not compared.
    const QRegularExpression number(QStringLiteral(", '\\d+', ('[^']*')\\);$"));
    // Replaces the second last value of a row by '#' when it consists of digits only: a line
    // ending in ", '17', 'sb_btn');" becomes ", '#', 'sb_btn');". Both sides go through it, so a
    // different placing order of the frames makes no difference.
    auto normalise = [&](QStringList lines) {
        for (QString& l : lines)
            l.replace(number, QStringLiteral(", '#', \\1);"));
        return lines;
    };
    const QStringList fileLines = normalise(fileText.split(QLatin1Char('\n')));
    // The set serves only the lookup and swallows duplicates. The list is kept for counting, where
    // a row that stands twice in the file has to show.
    const QSet<QString> inFile(fileLines.begin(), fileLines.end());
    const QStringList expected = normalise(LanguageSeedSql(QStringLiteral("HU")).split(QLatin1Char('\n')));
    QStringList missing;
    for (const QString& line : expected) {
        // Static texts show values that the program writes (versions, the workstation); their design
        // texts are not compared.
        if (line.contains(QLatin1String(", 'TStaticText', ")) && line.contains(QLatin1String(", 'HU', ")))
            continue;
        // Only the HU row of a static text is left out above; its "code" row is still looked up
        // here, so a new static text cannot be missing from the seed unnoticed.
        if (!inFile.contains(line))
            missing << line;
    }
    // The lookup finds rows the file lacks, the counts find rows it has too many: 51 "code" rows
    // in the file against 50 expected fail even though nothing is missing.
    int fileCodeRows = 0, expectedCodeRows = 0;
    for (const QString& l : fileLines)
        fileCodeRows += l.contains(QLatin1String(", 'code', "));
    for (const QString& l : expected)
        expectedCodeRows += l.contains(QLatin1String(", 'code', "));
    EXPECT_TRUE(missing.isEmpty())
        << "db/seed/02_core_lng_code.sql lacks the rows of controls of the screens "
           "(regenerate it: cmake --build build --target lngcode-seed):\n"
        << missing.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fileCodeRows, expectedCodeRows) << "db/seed/02_core_lng_code.sql lists controls that no screen "
                                                 "has; regenerate it: cmake --build build "
                                                 "--target lngcode-seed";

    // On a database holding just the seed, the login's EnableAllComponents enables every control that
    // the rights disabled; one that its own screen keeps switched off stays off.
    QString out;
    ASSERT_TRUE(kvtest::TestDb::get().runScript(fileText, &out)) << out.toStdString();
    const QList<QWidget*> controls = TF_Main::CollectLanguageControls();
    // Starts from the worst case, with every control switched off by rights, so that each one
    // enabled afterwards was reached by EnableAllComponents.
    for (QWidget* w : controls)
        SetRightsDisabled(w, true);
    F_Main->EnableAllComponents();
    QStringList disabled;
    // Equal values are the wrong ones: enabled although its screen keeps it off, or disabled
    // although its screen does not. Such a control is listed with its full path, in the form
    // "F_Main;panel_main;gb_modulok;sb_sF1".
    for (QWidget* w : controls)
        if (w->isEnabled() == ScreenDisabled(w))
            disabled << ParentPath(w) + QLatin1Char(';') + w->objectName();
    EXPECT_TRUE(disabled.isEmpty()) << disabled.join(QLatin1Char('\n')).toStdString();
}

} // namespace
