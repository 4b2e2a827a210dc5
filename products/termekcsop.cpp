/*
 * Runs the product group screen: a grid of groups, the edits for one group with its icon, and the
 * frame of function keys that drives them. Scrolling or entering the grid leads to ShowGroup,
 * which fills the edits from the current row; saving gathers them in formValues, has them checked
 * and stored by ProductGroupService, then re-reads the list and shows the stored row. The id edit
 * carries the state between these steps, with 0 for a group not yet stored. SkipShow, set on the
 * way to the icon picker, holds back one refill so that unsaved edits survive the trip.
 */
#include "termekcsop.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "iconlist.h"
#include "login.h"
#include "main.h"
#include "quicklocate.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "termekek.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

// Both start as null and are read by the key handlers at the moment of a key press, so the frames
// must exist by then.
TFR_termekcsop* FR_termekcsop = nullptr;
TFR_termekcsopbutt* FR_termekcsopbutt = nullptr;

TFR_termekcsop::TFR_termekcsop() : TRegisterFrame("TFR_termekcsop", "FR_termekcsop") {
    // The loader captures this, so the destructor has to replace it.
    RegisterListLoader(QStringLiteral("FR_termekcsop"), QStringLiteral("RefreshList"),
                       [this] { RefreshList(); });
    // These are other names for the base class's data set and grid, not new objects.
    cikkcsQ = query;
    dbg_tcsop = grid;
    cikkcsQ->setObjectName(QStringLiteral("cikkcsQ"));
    dbg_tcsop->setObjectName(QStringLiteral("dbg_tcsop"));
    ::Panel(this, "p_tcsop_cim", QStringLiteral("Termék csoportok"), QRect(0, 0, 676, 20));
    dbg_tcsop->setGeometry(1, 22, 673, 400);
    dbg_tcsop->setColumns({{QStringLiteral("ccs_name"), QStringLiteral("Cikkcsoport Név"), 250},
                           {QStringLiteral("ccs_ikon"), QStringLiteral("Ikon fájl"), 230},
                           {QStringLiteral("ccs_bufe"), QStringLiteral("Büfében"), 80},
                           {QStringLiteral("ccs_berletminta"), QStringLiteral("Bérletmintánál"), 80}});
    dbg_tcsop->setItemDelegate(new FlagColumnDelegate(
        dbg_tcsop, {QStringLiteral("ccs_bufe"), QStringLiteral("ccs_berletminta")}, false));

    // Row n of the form starts at Y + n * S, and its label sits 3 pixels lower to line up with the
    // text. For the icon file, row 3, the edit is at 430 + 72 = 502 and the label at 505.
    const int L = 4, E = 130, Y = 430, S = 24, H = 21;
    auto label = [&](const char* name, const QString& caption, int row) {
        Label(this, name, caption, QRect(L, Y + row * S + 3, 124, 16));
    };
    label("lc_tcsid", QStringLiteral("Id :"), 0);
    e_tcsid = Edit(this, "e_tcsid", QRect(E, Y, 60, H));
    // The id is set by the code alone, because it decides whether a save adds a group or changes
    // one.
    e_tcsid->setReadOnly(true);
    label("lc_tcsname", QStringLiteral("Név :"), 1);
    e_tcsname = Edit(this, "e_tcsname", QRect(E, Y + S, 260, H));
    label("lc_ccs_gomb", QStringLiteral("Gomb felirat :"), 2);
    e_ccs_gomb = Edit(this, "e_ccs_gomb", QRect(E, Y + 2 * S, 260, H));
    label("lc_tcsikon", QStringLiteral("Ikon fájl :"), 3);
    e_tcsikon = Edit(this, "e_tcsikon", QRect(E, Y + 3 * S, 260, H));
    label("lc_tcsikondir", QStringLiteral("Ikon mappa :"), 4);
    e_tcsikondir = Edit(this, "e_tcsikondir", QRect(E, Y + 4 * S, 260, H));
    // Shows the program's icon folder, which FrameShown fills in; it belongs to no column and so
    // is missing from the layout below.
    e_tcsikondir->setReadOnly(true);
    cb_ccsbufe =
        CheckBox(this, "cb_ccsbufe", QStringLiteral("Büfében megjelenik"), QRect(E, Y + 5 * S, 260, H));
    cb_ccsbm =
        CheckBox(this, "cb_ccsbm", QStringLiteral("Bérletmintánál megjelenik"), QRect(E, Y + 6 * S, 260, H));
    BB_csIkonList = BitBtn(this, "BB_csIkonList", QString(), QRect(420, Y, 76, 76));

    RegisterLayout layout;
    layout.table = QStringLiteral("kv_cikkcsop");
    layout.keyColumn = QStringLiteral("ccs_id");
    layout.orderBy = QStringLiteral("ccs_name");
    layout.idEdit = e_tcsid;
    // Ties each column to the widget that shows it. A new column needs an entry here and a place
    // in formValues, since saving goes through the latter.
    layout.fields = {{QStringLiteral("ccs_name"), e_tcsname, RegisterField::Text, QString()},
                     {QStringLiteral("ccs_button"), e_ccs_gomb, RegisterField::Text, QString()},
                     {QStringLiteral("ccs_ikon"), e_tcsikon, RegisterField::Text, QString()},
                     {QStringLiteral("ccs_bufe"), cb_ccsbufe, RegisterField::Flag, QString()},
                     {QStringLiteral("ccs_berletminta"), cb_ccsbm, RegisterField::Flag, QString()}};
    layout.guards = ProductGroupRefTables;
    SetRegister(layout);
    // Drops whatever the base class connected to this signal for this frame, so that a scroll
    // reaches ShowGroup alone and SkipShow is respected. It has to stand before the connect below,
    // which it would otherwise remove as well.
    disconnect(cikkcsQ, &DataSet::afterScroll, this, nullptr);
    connect(cikkcsQ, &DataSet::afterScroll, this, &TFR_termekcsop::ShowGroup);
    // textChanged also fires when the code sets the text, so the picture follows a name that was
    // not typed.
    connect(e_tcsikon, &QLineEdit::textChanged, this, &TFR_termekcsop::showIcon);
    connect(BB_csIkonList, &QPushButton::clicked, this, &TFR_termekcsop::OpenIconPicker);
    PassFocusOnEnter(e_tcsid, e_tcsname);
    ShowRowWhenEntered(dbg_tcsop, [this] { ShowGroup(); });
    QuickLocateFromGrid(dbg_tcsop, QStringLiteral("ccs_id"), QStringLiteral("ccs_name"));
}

TFR_termekcsop::~TFR_termekcsop() {
    // Puts an empty function under the same two names, so that no loader is left pointing at the
    // destroyed frame.
    RegisterListLoader(QStringLiteral("FR_termekcsop"), QStringLiteral("RefreshList"), {});
}

ProductGroupService& TFR_termekcsop::Service() {
    // Created on first use, so that F_Main and its DB need not be ready when the frame is
    // constructed.
    if (!m_service)
        m_service = std::make_unique<ProductGroupService>(*F_Main->DB);
    return *m_service;
}

void TFR_termekcsop::RefreshList() {
    QString err;
    SqlSelect(cikkcsQ, ProductGroupService::GroupListSql(), err);
    ShowDbErrorText(err);
}

void TFR_termekcsop::ShowGroup() {
    // The flag works once: the first call after the icon picker was opened clears it and leaves
    // the edits alone, and the next one shows the row again.
    if (SkipShow) {
        SkipShow = false;
        return;
    }
    ShowCurrent();
    // Called in addition to the textChanged connection, because that signal stays silent when the
    // new row has the same icon name as the old one.
    showIcon();
}

void TFR_termekcsop::showIcon() {
    ShowIconPicture(BB_csIkonList, F_Main->IconDir, e_tcsikon->text());
}

void TFR_termekcsop::NewGroup() {
    NewRecord();
    // With 0 as id, SaveGroup stores a new group instead of changing the one shown before.
    e_tcsid->setText(QStringLiteral("0"));
    showIcon();
    e_tcsname->setFocus();
}

ProductGroupForm TFR_termekcsop::formValues() const {
    // The values are matched by position, so their order must follow the members of
    // ProductGroupForm; two swapped texts would still compile.
    return ProductGroupForm{EditNumber(e_tcsid), e_tcsname->text(),       e_ccs_gomb->text(),
                            e_tcsikon->text(),   cb_ccsbufe->isChecked(), cb_ccsbm->isChecked()};
}

bool TFR_termekcsop::ValidateGroup() {
    // The check returns a message key, and an empty key means that the values are accepted.
    const QString key = ProductGroupService::ValidateGroup(formValues(), F_Main->IconDir);
    if (key.isEmpty())
        return true;
    F_Main->AddMessage(key, 0, true);
    return false;
}

void TFR_termekcsop::SaveGroup() {
    if (!ValidateGroup())
        return;
    // A failed save ends at the next check, before the list is re-read, so the user's input stays
    // in the edits.
    const ProductGroupSaveResult r = Service().SaveGroup(formValues(), F_Main->IconDir, F_Main->ClubId);
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey))
        return;
    // The list must be re-read before the search, or a new group would not be found in it. The
    // search uses r.id because the edit may still hold 0: if the new group gets id 12, ShowGroup
    // puts 12 in the edit and a second F2 changes that group instead of adding another.
    RereadList(cikkcsQ, [this] { RefreshList(); });
    F_Main->LocateInt(cikkcsQ, QStringLiteral("ccs_id"), r.id);
    ShowGroup();
    F_Main->AddMessage(r.messageKey, 1, true);
}

void TFR_termekcsop::CopyGroup() {
    // The other edits stay as they are, so the copy takes over any unsaved changes too. If the
    // save is refused the id remains 0, and F2 after a correction still stores a new group.
    e_tcsid->setText(QStringLiteral("0"));
    SaveGroup();
}

bool TFR_termekcsop::IsReferenced(int groupId) {
    // RefTable keeps the name of the referring table, which the message then shows.
    const bool referenced = Service().IsReferenced(groupId, &RefTable);
    if (referenced)
        ShowReferencedBy(RefTable);
    return referenced;
}

void TFR_termekcsop::DeleteGroup() {
    const DeleteResult r = Service().DeleteGroup(EditNumber(e_tcsid));
    // Taken over before the outcome is shown, so that it is also set when the delete is refused.
    RefTable = r.refTable;
    if (!ShowDeleteOutcome(r))
        return;
    RereadList(cikkcsQ, nullptr);
    // The deleted group is still in the edits at this point; this replaces it with the row that is
    // now current.
    ShowGroup();
    F_Main->AddMessage(r.messageKey, 1, true);
}

void TFR_termekcsop::OpenIconPicker() {
    // Must be set before the frames change, because coming back runs FrameShown, whose ShowGroup
    // would overwrite the unsaved edits and the chosen icon with the stored row.
    SkipShow = true;
    FR_IconList->Open(e_tcsikondir->text(), this, FR_termekcsopbutt, e_tcsikon);
    F_Main->ShowFrames(FR_IconList, FR_IconList_butt);
}

void TFR_termekcsop::FrameShown() {
    // With the scroll signal off, re-reading the list cannot call ShowGroup. Such a call would
    // also use up SkipShow too early, and the one from EnterGrid below would then overwrite the
    // edits.
    if (F_Main->Ready) {
        // A refresh is no scroll: the edits keep what they show until the grid is entered.
        cikkcsQ->setAfterScrollEnabled(false);
        RereadList(cikkcsQ, [this] {
            if (F_Main->OperatorLoggedIn())
                RefreshList(); // the list is opened at login; a screen shown before any load opens it
        });
        cikkcsQ->setAfterScrollEnabled(true);
    }
    if (e_tcsikondir->text() != F_Main->IconDir)
        e_tcsikondir->setText(F_Main->IconDir);
    // Comes last, when the list is fresh and its signal is on again. After a visit to the icon
    // picker this is the call that SkipShow holds back.
    EnterGrid(dbg_tcsop, [this] { ShowGroup(); });
}

// ---- The button frame ---------------------------------------------------------------------------------

TFR_termekcsopbutt::TFR_termekcsopbutt() : TButtonFrameBase("TFR_termekcsopbutt", "FR_termekcsopbutt") {
    gb_tcsopmuv = CreateGroup("gb_tcsopmuv", QStringLiteral("[ Termék csoport műveletek ]"));
    // The handlers capture nothing and reach the screen through the global pointer, so this frame
    // keeps no link of its own to it.
    sb_tcsop_muv2 = AddKeyButton(2, "sb_tcsop_muv2", QStringLiteral("F2 - Mentés"),
                                 [](QObject*) { FR_termekcsop->SaveGroup(); });
    sb_tcsop_muv4 = AddKeyButton(4, "sb_tcsop_muv4", QStringLiteral("F4 - Új"),
                                 [](QObject*) { FR_termekcsop->NewGroup(); });
    sb_tcsop_muv5 = AddKeyButton(5, "sb_tcsop_muv5", QStringLiteral("F5 - Másolás"),
                                 [](QObject*) { FR_termekcsop->CopyGroup(); });
    // The question is asked here because DeleteGroup itself deletes without asking.
    sb_tcsop_muv8 = AddKeyButton(8, "sb_tcsop_muv8", QStringLiteral("F8 - Törlés"), [](QObject*) {
        if (F_Main->AskYesNo(QStringLiteral("del_tcsop")))
            FR_termekcsop->DeleteGroup();
    });
    // ShowFrames takes a screen together with its button frame, so the function keys change along
    // with the screen.
    sb_tcsop_muv10 = AddKeyButton(10, "sb_tcsop_muv10", QStringLiteral("F10 - Termékek"),
                                  [](QObject*) { F_Main->ShowFrames(FR_termekek, FR_termekekbutt); });
    sb_tcsop_muv11 = AddKeyButton(11, "sb_tcsop_muv11", QStringLiteral("F11 - Termék csoportok"),
                                  [](QObject*) { F_Main->ShowFrames(FR_termekcsop, FR_termekcsopbutt); });
}
