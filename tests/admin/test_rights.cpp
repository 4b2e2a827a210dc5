// Rights to controls: the keys and operations that need the rights flag, the editing mode and the
// copies of the lists, and controls disabled by the rights that no screen and no route enables again.

#include "adminfixture.h"

#include "berletmintak.h"
#include "crm.h"
#include "crmugyfel.h"
#include "dbgrid.h"
#include "fizbutt.h"

#include <QLabel>

namespace {
// A control disabled for the login (a row as the editing mode's Ctrl+click writes it).
void disableFor(QWidget* control, const QString& login) {
    // This only writes the row. The control itself changes when ApplyVisualPrivileges runs for
    // that login, so a test can disable first and apply later. Class name and parent path come
    // from the same functions the program uses, so the row matches the control.
    kvtest::MainFormEnv::sql(
        QStringLiteral("INSERT INTO kv_visual_priv (vp_component, vp_classname, vp_parents, "
                       "vp_loginname) VALUES ('%1', '%2', '%3', '%4');")
            .arg(control->objectName(), ControlClassName(control), ParentPath(control), login));
}
} // namespace

// Each case is tried with everything it needs filled in, so the missing flag is the only reason
// left to refuse. Refusing means one message, no statement, no question and no editing mode.
TEST_F(AdminTest, EveryGuardedKeyAndOperationRefusesWithoutTheRightsFlagAndSendsNothing) {
    const QString other = login("g");
    exec(QStringLiteral("INSERT INTO kv_munkaallomasok (mu_name) VALUES ('ws1');"
                        "INSERT INTO kv_quicklogin (ql_name, ql_pwd) VALUES ('%1', '');")
             .arg(other));
    FR_munkaallomas->OpenWorkstations();
    showLogins();
    chooseLogin(other);
    TFR_jogosultsag* s = FR_jogosultsag;
    const QString ws1 = value(QStringLiteral("select mu_id from kv_munkaallomasok"));
    s->e_j_muid->setText(ws1);
    s->e_j_muname->setText(QStringLiteral("ws1"));
    s->e_vcd_login->setText(s->e_j_id->text());
    s->e_vcd_loginname->setText(QStringLiteral("root"));
    typeInto(s->e_j_pwd, QStringLiteral("new-pw"));
    typeInto(s->e_j_pwd2, QStringLiteral("new-pw"));
    // The flag stays off to the end of the test, also for F4 and F10, which must work without it.
    F_Main->RightsAdmin = false;

    struct Case {
        const char* what;
        bool workstations; // on the workstations screen
        std::function<void()> run;
    };
    const QString ws = QStringLiteral("ws1");
    TFR_munkaallomas* m = FR_munkaallomas;
    // Reads the id when a case runs, because the loop chooses the login again before each one.
    auto shownId = [s] { return s->e_j_id->text().toInt(); };
    // The keys come first, then the operations called directly. A guard placed only in the key
    // handling would pass the first group and fail the second, so a new operation that changes
    // logins, accounts or rights belongs in this table too.
    const Case cases[] = {
        {"F1", false, [&] { key(Qt::Key_F1); }},
        {"F2", false, [&] { key(Qt::Key_F2); }},
        {"F3", false, [&] { key(Qt::Key_F3); }},
        {"F6", false, [&] { key(Qt::Key_F6); }},
        {"F8", false, [&] { key(Qt::Key_F8); }},
        {"F9", false, [&] { key(Qt::Key_F9); }},
        {"F11", false, [&] { key(Qt::Key_F11); }},
        {"F12", false, [&] { key(Qt::Key_F12); }},
        {"workstations F2", true, [&] { key(Qt::Key_F2); }},
        {"workstations F8", true, [&] { key(Qt::Key_F8); }},
        {"SaveLogin", false, [&] { s->SaveLogin(); }},
        {"UpdateLogin", false, [&] { s->UpdateLogin(); }},
        {"InsertLogin", false, [&] { s->InsertLogin(); }},
        {"DeleteLogin", false, [&] { s->DeleteLogin(); }},
        {"AllowAllWorkstations", false, [&] { s->AllowAllWorkstations(); }},
        {"ToggleWorkstation", false, [&] { s->ToggleWorkstation(); }},
        {"AddWorkstationLink", false, [&] { s->AddWorkstationLink(ws1.toInt(), ws, shownId(), other); }},
        {"RemoveWorkstationLink", false, [&] { s->RemoveWorkstationLink(ws1.toInt(), shownId()); }},
        {"SyncAccountPasswords", false, [&] { s->SyncAccountPasswords(shownId(), other); }},
        {"SetAccountPassword", false, [&] { s->SetAccountPassword(other, ws, QStringLiteral("x")); }},
        {"CreateAccount", false, [&] { s->CreateAccount(other, ws, QStringLiteral("x"), true); }},
        {"DropAccount", false, [&] { s->DropAccount(other, ws); }},
        {"GrantPreLoginAccess", false, [&] { s->GrantPreLoginAccess(ws); }},
        {"RevokePreLoginAccess", false, [&] { s->RevokePreLoginAccess(ws); }},
        {"CopyVisualRights", false, [&] { s->CopyVisualRights(); }},
        {"EditModeOn", false, [&] { s->EditModeOn(); }},
        {"ShowLoginRights", false, [&] { s->ShowLoginRights(); }},
        {"OwnRights", false, [&] { s->OwnRights(); }},
        {"SaveWorkstation", true, [&] { m->SaveWorkstation(); }},
        {"InsertWorkstation", true, [&] { m->InsertWorkstation(); }},
        {"UpdateWorkstation", true, [&] { m->UpdateWorkstation(); }},
        {"DeleteWorkstation", true, [&] { m->DeleteWorkstation(); }},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The form is filled again for each case, so that one case cannot leave the next with
        // empty boxes and a refusal for another reason. On the workstations screen the typed name
        // ws2 differs from the stored ws1, so a save that slipped through would show in the table.
        if (c.workstations) {
            showWorkstations();
            m->e_be_mname->setText(QStringLiteral("ws2"));
        } else {
            showLogins();
            chooseLogin(other);
            typeInto(s->e_j_pwd, QStringLiteral("new-pw"));
            typeInto(s->e_j_pwd2, QStringLiteral("new-pw"));
            s->e_j_muid->setText(ws1);
            s->e_j_muname->setText(ws);
        }
        env->resetMessageLine();
        questions.clear();
        // Set after the screen is prepared and removed right after the call, so only statements of
        // the guarded operation are counted and not those of the setup.
        F_Main->DB->setStatementHook([&](DbConnection::HookPoint, const Sql&) {
            ++sent;
            return false;
        });
        sent = 0;
        c.run();
        F_Main->DB->setStatementHook({});
        EXPECT_EQ(messages(), said({{0, "evis_jog"}}));
        EXPECT_EQ(sent, 0);
        // A question here would mean that the operation asked for confirmation before it looked at
        // the flag.
        EXPECT_TRUE(questions.isEmpty());
        EXPECT_FALSE(F_Main->RightsEditMode);
    }
    // A last look at the tables after all cases: the login and the workstation are still exactly
    // the rows inserted at the start.
    EXPECT_EQ(rows(QStringLiteral("select ql_name, ql_pwd from kv_quicklogin")),
              QStringList{other + QLatin1Char('|')});
    EXPECT_EQ(rows(QStringLiteral("select mu_name from kv_munkaallomasok")),
              QStringList{QStringLiteral("ws1")});

    // F4 and F10 need no flag.
    showLogins();
    env->resetMessageLine();
    key(Qt::Key_F4);
    EXPECT_FALSE(s->e_j_name->isReadOnly());
    EXPECT_TRUE(s->e_j_name->text().isEmpty());
    key(Qt::Key_F10);
    EXPECT_EQ(messages(), said({{1, "vis_off"}}));
}

// Two lists that do not overlap are switched back and forth, and the state is compared after each
// key. A control left over from the other list shows at once.
TEST_F(AdminTest, TheEditingModeShowsAnotherLoginsListAndTheNormalModeTheOwnAgainWithoutTheFlag) {
    const QString other = login("e");
    exec(QStringLiteral("INSERT INTO kv_quicklogin (ql_name, ql_pwd) VALUES ('root', ''), ('%1', '');")
             .arg(other));
    // Each list holds a control of the main form and one of another screen.
    disableFor(F_Main->sb_sF2, other);
    disableFor(FR_munkaallomas_butt->sb_munkaall_8, other);
    disableFor(F_Main->sb_sF5, QStringLiteral("root"));
    // All controls are enabled before the operator's list is applied, so the starting state
    // depends on that list alone.
    F_Main->EnableAllComponents();
    F_Main->ApplyVisualPrivileges(QStringLiteral("root"));
    // Three digits for the enabled state of sb_sF2, sb_munkaall_8 and sb_sF5, then the caption,
    // then the login being edited. "110|-|off" is the list of "root": only sb_sF5 disabled, no
    // name shown, editing mode off.
    auto state = [] {
        return QStringLiteral("%1%2%3|%4|%5")
            .arg(int(F_Main->sb_sF2->isEnabled()))
            .arg(int(FR_munkaallomas_butt->sb_munkaall_8->isEnabled()))
            .arg(int(F_Main->sb_sF5->isEnabled()))
            .arg(F_Main->l_visualfelhaszn->text())
            .arg(F_Main->RightsEditMode ? F_Main->RightsEditLogin : QStringLiteral("off"));
    };
    // Both places take the same name: for a login abc the second text is "001|abc|abc", with the
    // first two controls disabled and sb_sF5 enabled again.
    const QString own = QStringLiteral("110|-|off"), others = QStringLiteral("001|%1|%1").arg(other);
    showLogins();
    ASSERT_EQ(state(), own);

    struct Step {
        const char* what;
        const char* row; // the login of the list's current row
        Qt::Key key;
        bool flag;
        const char* message;
        int type;
        QString after;
    };
    // The steps depend on their order: F10 leaves the mode F9 entered, and F12 takes back the list
    // F11 loaded. F11 shows the other login's controls with the editing mode off, so its state has
    // the digits of the one and the ending of the other. F10 runs without the flag, so an operator
    // who loses it can still get back to his own list.
    const Step steps[] = {
        {"F9 on the own row", "root", Qt::Key_F9, true, "ownvjog", 0, own},
        {"F9 on another login", "", Qt::Key_F9, true, "vis_on", 1, others},
        {"F10 without the flag", "", Qt::Key_F10, false, "vis_off", 1, own},
        {"F11 on another login", "", Qt::Key_F11, true, "vis_load", 1, QStringLiteral("001|-|off")},
        {"F12", "", Qt::Key_F12, true, "vis_clear", 1, own},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        // A step that names no row works on the other login, whose name is known only at run time.
        chooseLogin(*st.row ? QString::fromLatin1(st.row) : other);
        F_Main->RightsAdmin = st.flag;
        env->resetMessageLine();
        key(st.key);
        EXPECT_EQ(messages(), said({{st.type, st.message}}));
        EXPECT_EQ(state(), st.after);
    }
    // The caption of F12 names the operator.
    EXPECT_EQ(FR_jogosultsagbutt->sb_jog_12->text(), QStringLiteral("F12 - \"root\" ") + text("ldtilt"));
}

// The button needs two things at once: a registered routine and no row in the applied rights.
// Neither side may enable it while the other still holds it back.
TEST_F(AdminTest, AScreenThatSwitchesItsOwnButtonNeverEnablesOneTheRightsDisabled) {
    QPushButton* cash = FR_fiz_bufe->sb_fizbuf_5;
    const QString who = login("r");
    // The row alone has no effect yet: the first step expects the button enabled, and the second,
    // which applies the rights, disabled.
    disableFor(cash, who);
    int paid = 0;
    BuffetPaymentRoutines ready;
    ready.payCash = [&] { ++paid; };
    struct Step {
        const char* what;
        std::function<void()> run;
        bool enabled;
    };
    // Both orders are walked. With the rights applied, registering again must not enable the
    // button; with the routine withdrawn, lifting the rights must not either. It comes back only
    // in the last step, when both allow it.
    const Step steps[] = {
        {"the routine registered", [&] { FR_fiz_bufe->SetRoutines(ready); }, true},
        {"the rights applied", [&] { F_Main->ApplyVisualPrivileges(who); }, false},
        {"the routine registered again", [&] { FR_fiz_bufe->SetRoutines(ready); }, false},
        {"the rights lifted", [&] { F_Main->EnableAllComponents(); }, true},
        {"the rights applied again", [&] { F_Main->ApplyVisualPrivileges(who); }, false},
        {"the routine withdrawn", [&] { FR_fiz_bufe->SetRoutines({}); }, false},
        {"the rights lifted again", [&] { F_Main->EnableAllComponents(); }, false},
        {"the routine back", [&] { FR_fiz_bufe->SetRoutines(ready); }, true},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.run();
        EXPECT_EQ(cash->isEnabled(), st.enabled);
        // Its key pays exactly when the button is enabled.
        const int before = paid;
        // The return value and the counter are both checked, so a key that reports a refusal but
        // still pays is caught, and so is one that pays twice.
        EXPECT_EQ(FR_fiz_bufe->PressKey(5), st.enabled);
        EXPECT_EQ(paid, before + (st.enabled ? 1 : 0));
    }
    // The routine refers to the local counter and the screen outlives the test, so a later press
    // would write to a variable that is gone.
    FR_fiz_bufe->SetRoutines({});
}

// A button that the rights disabled: neither its key, nor a click, a double click, another screen's
// hand-over, a double click or Enter in the list whose row it opens, nor Enter in an edit that stands
// for it runs its action.
TEST_F(AdminTest, NoRouteRunsTheActionOfAButtonTheRightsDisabled) {
    const QString who = login("k");
    exec(QStringLiteral("INSERT INTO kv_quicklogin (ql_name, ql_pwd) VALUES ('%1', '');").arg(who));
    // In this test the name hides the fixture's newLogin helper, which other tests call.
    QPushButton* newLogin = FR_jogosultsagbutt->sb_jog_4;
    QPushButton* openContact = FR_CRM_Butt->sb_crm_1;
    // One disabled button for each kind of route: the F4 button for key, clicks and hand-over, the
    // contact button for the list, and sb_bm3 for Enter in the price edit.
    disableFor(newLogin, who);
    disableFor(openContact, who);
    disableFor(FR_berletmintakbutt->sb_bm3, who);
    showLogins();
    chooseLogin(who);
    TFR_jogosultsag* s = FR_jogosultsag;
    // A double click as the mouse sends it: a press and a release, then the second press as a double
    // click and its release.
    auto dbl = [](QWidget* w, QPoint at = QPoint()) {
        // With no point given, QTest aims at the middle of the widget, which suits a button. A
        // list needs the point of a row.
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
        kvtest::processEvents();
    };
    // The contact list shown, holding one contact.
    DbGrid* contacts = FR_CRM->dbg_users;
    auto onCrm = [&] {
        F_Main->ShowFrames(FR_CRM, FR_CRM_Butt);
        kvtest::processEvents();
        // The row is put straight into the query once the frame is shown, so the test needs no
        // contact in the database. The events run again before the grid is clicked.
        FR_CRM->usrQ->setRows({QStringLiteral("cu_id")}, {{QVariant(41)}});
        kvtest::processEvents();
    };
    auto firstRow = [&] {
        int column = 0;
        // A hidden column has an empty rectangle, so a click at its centre would miss the row.
        // With column 0 hidden, for example, the point is taken from column 1. At least one column
        // must be visible, or the loop does not end.
        while (contacts->isColumnHidden(column))
            ++column;
        return contacts->visualRect(contacts->model()->index(0, column)).center();
    };
    struct Route {
        const char* what;
        std::function<void()> run;
        std::function<bool()> ran;
    };
    // Works because the loop chooses a login before each route: the name box is filled then, and
    // only the F4 action empties it.
    auto loginCleared = [&] { return s->e_j_name->text().isEmpty(); };
    auto contactOpened = [&] { return F_Main->ContentFrame == FR_CRM_Ugyfel; };
    const Route routes[] = {
        {"its key", [&] { key(Qt::Key_F4); }, loginCleared},
        {"a click", [&] { QTest::mouseClick(newLogin, Qt::LeftButton), kvtest::processEvents(); },
         loginCleared},
        {"a double click", [&] { dbl(newLogin); }, loginCleared},
        {"a hand-over", [&] { FR_jogosultsagbutt->PressKey(4); }, loginCleared},
        {"a double click in the list", [&] { onCrm(), dbl(contacts->viewport(), firstRow()); },
         contactOpened},
        {"Enter in the list",
         [&] {
             onCrm();
             contacts->setFocus();
             QTest::keyClick(contacts, Qt::Key_Return);
             kvtest::processEvents();
         },
         contactOpened},
        // Enter in the price edit of the pass templates is F3 (a price added: without a template, a
        // message that says so).
        {"Enter in an edit",
         [&] {
             F_Main->ShowFrames(FR_berletmintak, FR_berletmintakbutt);
             kvtest::processEvents();
             // Reset after the frame is shown, so a message found afterwards comes from Enter and
             // not from opening the screen.
             env->resetMessageLine();
             FR_berletmintak->e_ar->setFocus();
             QTest::keyClick(FR_berletmintak->e_ar, Qt::Key_Return);
             kvtest::processEvents();
         },
         [&] { return !messages().isEmpty(); }},
    };
    // The second round is the proof of the first: with the rights lifted each route must run its
    // action. Otherwise a route that never worked would pass as one that was blocked.
    for (bool disabled : {true, false}) {
        if (disabled)
            F_Main->ApplyVisualPrivileges(who);
        else
            F_Main->EnableAllComponents();
        for (const Route& r : routes) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(QLatin1String(r.what), disabled ? "disabled" : "enabled")
                             .toStdString());
            // Goes back to the logins screen with a login shown, which undoes the effect of the
            // route before: a cleared name or an opened contact would otherwise count for the next
            // one.
            showLogins();
            chooseLogin(who);
            r.run();
            EXPECT_EQ(r.ran(), !disabled);
        }
    }
}

TEST_F(AdminTest, F6CopiesOneLoginsListOntoAnotherAndRefusesAMissingOrTheSameLogin) {
    const QString source = login("cs"), target = login("ct");
    exec(QStringLiteral("INSERT INTO kv_quicklogin (ql_name, ql_pwd) VALUES ('%1', ''), ('%2', '');")
             .arg(source, target));
    // The source has sb_sF2 and sb_sF3, the target sb_sF9. Since the two do not overlap, the check
    // at the end tells replacing from merging: a merged list would still hold sb_sF9.
    disableFor(F_Main->sb_sF2, source);
    disableFor(F_Main->sb_sF3, source);
    disableFor(F_Main->sb_sF9, target);
    auto list = [&](const QString& name) {
        return rows(
            QStringLiteral("select vp_component from kv_visual_priv where vp_loginname = ? order by 1"),
            {name});
    };
    showLogins();
    TFR_jogosultsag* s = FR_jogosultsag;
    chooseLogin(source);
    // Choosing a login makes it the source of the copy and leaves the target open, so the first F6
    // has no target.
    EXPECT_EQ(s->e_vcs_loginname->text(), source);
    EXPECT_TRUE(s->e_vcd_loginname->text().isEmpty());

    // Without a target, and onto the source itself: refused, nothing changes.
    env->resetMessageLine();
    key(Qt::Key_F6);
    pick(s->e_vcd_loginname, source);
    // The pick did fill the target's id, so the second refusal is for the same login on both sides
    // and not for a missing one.
    EXPECT_EQ(s->e_vcd_login->text(), s->e_vcs_login->text());
    key(Qt::Key_F6);
    EXPECT_EQ(messages(), said({{0, "Msrc_dst"}, {0, "Msrc_dst"}}));
    // A copy that first deletes the target's rows would wipe this list if it ran onto itself, so
    // the source is checked as well as the messages.
    EXPECT_EQ(list(source), QStringList({QStringLiteral("sb_sF2"), QStringLiteral("sb_sF3")}));

    // Entering the target's id box moves on to its name edit; the target picked, the copy replaces its list.
    s->e_vcd_login->setFocus();
    kvtest::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), s->e_vcd_loginname);
    pick(s->e_vcd_loginname, target);
    EXPECT_EQ(s->e_vcd_loginname->text(), target);
    env->resetMessageLine();
    key(Qt::Key_F6);
    EXPECT_EQ(messages(), said({{1, "vjog_cpy"}}));
    // Both lists are read in sorted order, so they compare equal whatever order the rows were
    // copied in.
    EXPECT_EQ(list(target), list(source));
}
