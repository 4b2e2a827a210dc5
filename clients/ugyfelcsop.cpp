/*
 * Maintains the client groups: a list with an edit form, and balance and name lookups for other
 * screens. TRegisterFrame supplies the list and the field binding, while ClientGroupService does
 * the reading and saving. Scrolling the list runs ShowGroup(), which fills the form and remembers
 * the balance it showed. Saving and copying gather the form in formValues() and end in
 * afterSave(), which refreshes the list, finds the saved group and shows it again. Key presses in
 * the name edits and the grid become quick searches in keyDown().
 */
#include "ugyfelcsop.h"

#include "clientutil.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "forms.h"
#include "gridfilter.h"
#include "login.h"
#include "main.h"
#include "quicklocate.h"
#include "sqlhelpers.h"
#include "users.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// Also read by the member import screen, which searches this frame's list and tests the pointer
// first.
TFR_ugyfelcsop* FR_ugyfelcsop = nullptr;
TFR_ugyfelcsopbutt* FR_ugyfelcsopbutt = nullptr;

namespace {
// Accepts blanks around the number: " 42 " gives 42, while "12a" and an empty text give 0.
// DeleteGroup() treats 0 as no stored group.
int wholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// An empty text means no error, so callers can pass the service's last error without testing it.
void showError(const QString& text) {
    if (F_Main && !text.isEmpty())
        F_Main->ShowDbError(text);
}

} // namespace

TFR_ugyfelcsop::TFR_ugyfelcsop() : TRegisterFrame("TFR_ugyfelcsop", "FR_ugyfelcsop") {
    // Registers the loader under the frame's name so that the list can be opened without this
    // class. The lambda holds this, which is why the destructor has to withdraw it.
    RegisterListLoader(QStringLiteral("FR_ugyfelcsop"), QStringLiteral("OpenList"), [this] { OpenList(); });
    // ucsopQ and dbg_ucsop are other names for the base class's query and grid, not second
    // objects.
    ucsopQ = query;
    dbg_ucsop = grid;
    ucsopQ->setObjectName(QStringLiteral("ucsopQ"));
    dbg_ucsop->setObjectName(QStringLiteral("dbg_ucsop"));

    p_ucsop_cim = ::Panel(this, "p_ucsop_cim", QStringLiteral("Ügyfélcsoportok"), QRect(0, 0, 676, 20));
    dbg_ucsop->setGeometry(1, 22, 673, 330);
    dbg_ucsop->setColumns({{QStringLiteral("csopkod"), QStringLiteral("Kód"), 60},
                           {QStringLiteral("ucs_csoport"), QStringLiteral("Név"), 300},
                           {QStringLiteral("ak_nev"), QStringLiteral("Árkategória"), 150}});

    // Places a caption 3 pixels below the top of its edit, to line up with the text in it.
    auto label = [this](const char* name, const QString& caption, int x, int y) {
        Label(this, name, caption, QRect(x, y + 3, 110, 16));
    };
    // X is the caption column, E the edit column, Y the top of the form and S the row step. Row n
    // lies at Y + n * S, so the entry limit in row 3 is at 360 + 72 = 432.
    const int X = 4, E = 118, Y = 360, S = 24;
    label("lc_ucsid", QStringLiteral("Kód :"), X, Y);
    e_ucsid = Edit(this, "e_ucsid", QRect(E, Y, 60, 21));
    e_ucsid->setReadOnly(true);
    label("lc_ucscsoport", QStringLiteral("Név :"), X, Y + S);
    e_ucscsoport = Edit(this, "e_ucscsoport", QRect(E, Y + S, 240, 21));
    label("lc_ucsak", QStringLiteral("Árkategória :"), X, Y + 2 * S);
    e_ucsakid = Edit(this, "e_ucsakid", QRect(E, Y + 2 * S, 34, 21));
    e_ucsakid->setReadOnly(true);
    // The edit is read-only for typing, but the event filter still gets its keys and keyDown()
    // turns them into a search of the price categories. The contact's name works the same way.
    e_ucsakname = Edit(this, "e_ucsakname", QRect(E + 36, Y + 2 * S, 204, 21));
    e_ucsakname->setReadOnly(true);
    label("lc_ucs_maxalk", QStringLiteral("Belépési limit / fő :"), X, Y + 3 * S);
    e_ucs_maxalk = Edit(this, "e_ucs_maxalk", QRect(E, Y + 3 * S, 60, 21));
    Label(this, "lc_alkalom", QStringLiteral("( alkalom )"), QRect(E + 64, Y + 3 * S + 3, 80, 16));
    label("lc_ucskontakt", QStringLiteral("Kapcsolattartó :"), X, Y + 4 * S);
    e_ucskontakt_id = Edit(this, "e_ucskontakt_id", QRect(E, Y + 4 * S, 50, 21));
    e_ucskontakt_id->setReadOnly(true);
    e_ucskontakt_name = Edit(this, "e_ucskontakt_name", QRect(E + 52, Y + 4 * S, 188, 21));
    e_ucskontakt_name->setReadOnly(true);
    label("lc_ucsop_egy", QStringLiteral("Egyenleg :"), X, Y + 5 * S);
    e_ucsop_egy = Edit(this, "e_ucsop_egy", QRect(E, Y + 5 * S, 100, 21));
    Label(this, "lc_ucs_huf", QStringLiteral("( HUF )"), QRect(E + 104, Y + 5 * S + 3, 50, 16));
    cb_ucsalair =
        CheckBox(this, "cb_ucsalair", QStringLiteral("Aláírás kötelező"), QRect(E, Y + 6 * S, 200, 21));
    cb_ucscegkod =
        CheckBox(this, "cb_ucscegkod", QStringLiteral("Kötelező céges kód"), QRect(E, Y + 7 * S, 200, 21));
    Label(this, "lc_ucsmegjegyzes", QStringLiteral("Megjegyzés :"), QRect(376, Y + 3, 110, 16));
    m_ucsmegjegyzes = Memo(this, "m_ucsmegjegyzes", QRect(376, Y + S, 296, 7 * S - 3));
    SetShowsData(m_ucsmegjegyzes);

    // Describes the table, its key and order, and which edit shows which column. The balance edit
    // is left out and is handled by ShowGroup() and formValues().
    RegisterLayout layout;
    layout.table = QStringLiteral("kv_ucsoportok");
    layout.keyColumn = QStringLiteral("ucs_id");
    layout.orderBy = QStringLiteral("ucs_csoport");
    layout.idEdit = e_ucsid;
    // The form's fields as the list holds them (the price category's and the contact's names are the
    // list's joined columns); the balance is shown on its own.
    layout.fields = {{QStringLiteral("ucs_csoport"), e_ucscsoport, RegisterField::Text, QString()},
                     {QStringLiteral("ucs_megjegyzes"), m_ucsmegjegyzes, RegisterField::Text, QString()},
                     {QStringLiteral("ucs_arkategoria"), e_ucsakid, RegisterField::Integer, QString()},
                     {QStringLiteral("ak_nev"), e_ucsakname, RegisterField::Text, QString()},
                     {QStringLiteral("ucs_belepeslimit"), e_ucs_maxalk, RegisterField::Integer, QString()},
                     {QStringLiteral("ucs_uid"), e_ucskontakt_id, RegisterField::Integer, QString()},
                     {QStringLiteral("uname"), e_ucskontakt_name, RegisterField::Text, QString()},
                     {QStringLiteral("ucs_alair"), cb_ucsalair, RegisterField::Flag, QString()},
                     {QStringLiteral("ucs_cegkod"), cb_ucscegkod, RegisterField::Flag, QString()}};
    layout.savedKey = QStringLiteral("ucs_save");
    layout.deletedKey = QStringLiteral("ucs_del");
    layout.confirmKey = QStringLiteral("del_ucsop");
    layout.guards = GroupRefTables;
    SetRegister(layout);

    // The form follows the list through ShowGroup, which shows the balance too.
    disconnect(ucsopQ, &DataSet::afterScroll, this, nullptr);
    // Has to follow the disconnect, which drops the connections of this signal to this frame and
    // would take ShowGroup() with it.
    connect(ucsopQ, &DataSet::afterScroll, this, &TFR_ugyfelcsop::ShowGroup);

    // These widgets are watched for their keys. They lack the ownFocusHandlers property, so
    // eventFilter() lets their focus events pass.
    for (QWidget* w : std::initializer_list<QWidget*>{e_ucsakname, e_ucskontakt_name, dbg_ucsop})
        w->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{e_ucsid, e_ucsakid, e_ucskontakt_id}) {
        // The property marks the id edits, for which eventFilter() reports focus changes to F_Main
        // and moves the focus to the edit that can be used.
        w->setProperty("ownFocusHandlers", true);
        w->installEventFilter(this);
    }
}

TFR_ugyfelcsop::~TFR_ugyfelcsop() {
    // An empty function replaces the loader, so nothing can call into the destroyed frame.
    RegisterListLoader(QStringLiteral("FR_ugyfelcsop"), QStringLiteral("OpenList"), {});
}

// Created at the first use, because F_Main->DB has to exist by then and need not when the frame is
// built. The same service is kept for the life of the frame.
ClientGroupService& TFR_ugyfelcsop::Service() {
    if (!m_service)
        m_service = std::make_unique<ClientGroupService>(*F_Main->DB);
    return *m_service;
}

// ---- Operations of other screens ----------------------------------------------------------------------

QString TFR_ugyfelcsop::GetGroupName(int groupId) {
    // Group 0 stands for no group and gives an empty name without a query, as does a program that
    // is not Ready.
    if (groupId == 0 || !F_Main->Ready)
        return QString();
    const QString name = Service().GetGroupName(groupId);
    // lastError() is read right after the call it belongs to, before another use of the service.
    showError(Service().lastError());
    return name;
}

Money TFR_ugyfelcsop::GetGroupBalance(int groupId) {
    // Without a group the answer is a default Money(), and the service is not asked.
    if (groupId == 0 || !F_Main->Ready)
        return Money();
    const Money b = Service().GetGroupBalance(groupId);
    showError(Service().lastError());
    return b;
}

bool TFR_ugyfelcsop::CanPayFromGroupBalance(int groupId, Money amount) {
    // No group means no balance to pay from, so the answer is no.
    if (groupId == 0 || !F_Main->Ready)
        return false;
    const bool can = Service().CanPayFromGroupBalance(groupId, amount);
    showError(Service().lastError());
    return can;
}

bool TFR_ugyfelcsop::AddToGroupBalance(int groupId, Money amount) {
    // Here a missing group counts as success: there is no balance to change, and the caller can go
    // on. This is the opposite of CanPayFromGroupBalance().
    if (groupId == 0 || !F_Main->Ready)
        return true;
    if (!Service().AddToGroupBalance(groupId, amount)) {
        showError(Service().lastError());
        return false;
    }
    QString err;
    // Brings the new balance into the list. The amount has been added by now, so the result stays
    // true whatever the refresh returns.
    ucsopQ->refresh(&err);
    return true;
}

void TFR_ugyfelcsop::OpenList() {
    // Opens the list into the frame's own query. FrameShown(), afterSave() and the registered
    // loader all come through here.
    Service().OpenList(ucsopQ);
    showError(Service().lastError());
}

// ---- The form ----------------------------------------------------------------------------------------

void TFR_ugyfelcsop::ShowGroup() {
    // Fills the registered fields first. The price category id is then written again from the list
    // as a number, and the balance, which is not a registered field, is added.
    ShowCurrent();
    // A negative record number means there is no current row. The category and balance edits are
    // then emptied.
    const bool row = ucsopQ->isOpen() && ucsopQ->recNo() >= 0;
    e_ucsakid->setText(row ? QString::number(ucsopQ->toInt(QStringLiteral("ucs_arkategoria"))) : QString());
    // Kept next to the edit's text so that formValues() can hand over both the balance shown and
    // the text as the operator left it.
    m_shownBalance = row ? ucsopQ->money(QStringLiteral("ucs_egyenleg")) : Money();
    e_ucsop_egy->setText(row ? BalanceText(m_shownBalance) : QString());
}

void TFR_ugyfelcsop::NewGroup() {
    NewRecord();
    // Set after NewRecord(), so the zeros are what remains in the form. The id "0" marks a group
    // that is not stored yet.
    for (QLineEdit* e : {e_ucsid, e_ucsakid, e_ucskontakt_id, e_ucsop_egy})
        e->setText(QStringLiteral("0"));
    // Matches the "0" in the balance edit. The balance of the group shown before would otherwise
    // be passed on with the new one.
    m_shownBalance = Money();
    e_ucscsoport->setFocus();
}

// Collects the form for saving. The id is converted here, while the category, limit, contact and
// balance are passed as typed text.
GroupForm TFR_ugyfelcsop::formValues() const {
    GroupForm f;
    f.id = wholeNumber(e_ucsid->text());
    f.csoport = e_ucscsoport->text();
    f.megjegyzes = m_ucsmegjegyzes->toPlainText();
    f.arkategoria = e_ucsakid->text();
    f.belepeslimit = e_ucs_maxalk->text();
    f.kontakt = e_ucskontakt_id->text();
    f.egyenleg = e_ucsop_egy->text();
    // The balance as last shown, next to the edited text above. The difference between the two is
    // what the operator changed.
    f.shownEgyenleg = m_shownBalance;
    f.alair = cb_ucsalair->isChecked();
    f.cegkod = cb_ucscegkod->isChecked();
    return f;
}

// A group needs a name. The message is shown here, so SaveGroup() and CopyGroup() just return on
// false.
bool TFR_ugyfelcsop::ValidateGroup() {
    if (e_ucscsoport->text().isEmpty()) {
        F_Main->AddMessage(QStringLiteral("err_ucsnev"), 0, true);
        return false;
    }
    return true;
}

void TFR_ugyfelcsop::SaveGroup() {
    if (!ValidateGroup())
        return;
    afterSave(Service().SaveGroup(formValues(), F_Main->ClubId));
}

void TFR_ugyfelcsop::CopyGroup() {
    if (!ValidateGroup())
        return;
    // The id edit is zeroed before formValues() reads it; otherwise the copy would carry the id of
    // the group it was made from.
    e_ucsid->setText(QStringLiteral("0"));
    afterSave(Service().CopyGroup(formValues(), F_Main->ClubId));
}

// Common end of saving and copying. On failure the database's text goes before the message key,
// and the form is left as it is, so the operator's input is not lost.
void TFR_ugyfelcsop::afterSave(const GroupSaveResult& r) {
    if (!r.ok) {
        if (!r.error.isEmpty())
            showError(r.error);
        else if (!r.messageKey.isEmpty())
            F_Main->AddMessage(r.messageKey, 0, true);
        return;
    }
    // An open list is read again in place. A closed one is opened, so that the group can be found
    // in it.
    if (ucsopQ->isOpen()) {
        QString err;
        ucsopQ->refresh(&err);
        showError(err);
    } else {
        OpenList();
    }
    // Searches for the id from the result and not the one in the form, which is still 0 for a new
    // or copied group.
    F_Main->LocateInt(ucsopQ, QStringLiteral("ucs_id"), r.id);
    // The form shows the group as stored now, so that its balance edit stands for the stored balance.
    ShowGroup();
    F_Main->AddMessage(r.messageKey, 1, true);
}

bool TFR_ugyfelcsop::IsReferenced(int groupId) {
    // The service writes the name of the referring table into RefTable. A name found there is put
    // into the "delref" text and shown to the operator.
    const bool referenced = Service().IsReferenced(groupId, &RefTable);
    if (!RefTable.isEmpty())
        F_Main->AddMessage(FormatDelRef(F_Main->GetLngText(QStringLiteral("delref")), RefTable), 0, false);
    return referenced;
}

void TFR_ugyfelcsop::DeleteGroup() {
    // The group to delete is the one in the form. After NewGroup() the id is 0, and there is
    // nothing to delete.
    const int id = wholeNumber(e_ucsid->text());
    if (id <= 0)
        return;
    const DeleteResult r = DeleteWithGuard(GroupDeleteGuard, id, {QStringLiteral("ucs_del"), QString(), {}});
    // Remembers the table that blocked the deletion, as IsReferenced() does. With any outcome
    // other than Deleted, the list and the form stay as they are.
    if (r.outcome == DeleteOutcome::Referenced)
        RefTable = r.refTable;
    if (r.outcome != DeleteOutcome::Deleted)
        return;
    RefTable.clear();
    QString err;
    ucsopQ->refresh(&err);
    showError(err);
    // The deleted row is gone after the refresh, so the form is filled from whatever row is now
    // current, or partly emptied when none is left.
    ShowGroup();
}

// ---- Handlers ----------------------------------------------------------------------------------------

void TFR_ugyfelcsop::FrameShown() {
    // Before the program is Ready nothing is loaded and the focus is not moved.
    if (F_Main->Ready) {
        QString err;
        if (ucsopQ->isOpen()) {
            ucsopQ->refresh(&err);
            showError(err);
        } else if (F_Main->OperatorLoggedIn()) {
            OpenList(); // the list is opened at login; a screen shown before any load opens it itself
        }
        // Called directly, so the form matches the list even if the refresh caused no scroll.
        ShowGroup();
        e_ucscsoport->setFocus();
    }
}

bool TFR_ugyfelcsop::eventFilter(QObject* watched, QEvent* event) {
    // Focus events are settled here and do not reach the base class. The false results let the
    // widget still process the event itself.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        QWidget* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->property("ownFocusHandlers").toBool())
            return false;
        if (event->type() == QEvent::FocusOut) {
            F_Main->ControlExit(w);
            return false;
        }
        F_Main->ControlEnter(w);
        // An id edit hands the focus to the edit beside or below it: from the category id to the
        // category name, for example. Ids are thus filled by a search and not by typing.
        if (w == e_ucsid)
            e_ucscsoport->setFocus();
        else if (w == e_ucsakid)
            e_ucsakname->setFocus();
        else if (w == e_ucskontakt_id)
            e_ucskontakt_name->setFocus();
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return keyDown(watched, static_cast<QKeyEvent*>(event));
    // Events other than focus changes and key presses go to the base class.
    return TRegisterFrame::eventFilter(watched, event);
}

// Turns a key press into a quick search, depending on the widget. The search fields are shared
// state in F_Main, so each branch clears them before adding its own. A true result stops the key
// there; false leaves it to the widget.
bool TFR_ugyfelcsop::keyDown(QObject* watched, QKeyEvent* e) {
    TF_Main* m = F_Main;
    if (watched == e_ucsakname) {
        DataSet* categories = PriceCategoryList();
        // Without a category list there is nothing to search, and the edit handles the key itself.
        if (!categories)
            return false;
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("ak_id"), 30, true);
        m->AddQuickField(QStringLiteral("ak_nev"), 150, true);
        return m->QuickLocateKey(categories, e_ucsakname, e_ucsakid, e, QStringLiteral("ak_id"),
                                 QStringLiteral("ak_nev"));
    }
    if (watched == e_ucskontakt_name) {
        if (!FR_users)
            return false;
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("u_id"), 40, true);
        m->AddQuickField(QStringLiteral("u_tgsid"), 80, true);
        m->AddQuickField(QStringLiteral("uk_chrcode"), 30, true);
        m->AddQuickField(QStringLiteral("name"), 150, true);
        m->AddQuickField(QStringLiteral("cim"), 150, true);
        m->QuickNoRefresh();
        // A zero means that the key is not an initial. Otherwise the client list is filtered
        // first, so that the search below runs in the filtered list.
        if (const int key = InitialKeyOf(e))
            FR_users->FilterByInitial(key, false);
        return m->QuickLocateKey(FR_users->usrQ, e_ucskontakt_name, e_ucskontakt_id, e,
                                 QStringLiteral("u_id"), QStringLiteral("name"));
    }
    if (watched == dbg_ucsop) {
        // The two keys that move the current row are left to the grid, and the scroll then updates
        // the form through ShowGroup().
        const int vk = QuickVirtualKey(e);
        if (vk == 38 || vk == 40)
            return false; // the grid moves by itself
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("ucs_id"), 30, true);
        m->AddQuickField(QStringLiteral("ucs_csoport"), 150, true);
        // There are no name and id edits to fill here, hence the two nulls. The grid is passed
        // instead, as the search works on the frame's own list.
        return m->QuickLocateKey(ucsopQ, nullptr, nullptr, e, QStringLiteral("ucs_id"),
                                 QStringLiteral("ucs_csoport"), dbg_ucsop);
    }
    return false;
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_ugyfelcsopbutt::TFR_ugyfelcsopbutt() : TButtonFrameBase("TFR_ugyfelcsopbutt", "FR_ugyfelcsopbutt") {
    // AddKeyButton() gets a click handler, while NameKeyButton() gets none. Buttons 7, 9, 11 and
    // 12 are therefore created without an action here.
    gb_ucsopmuv = CreateGroup("gb_ucsopmuv", QStringLiteral("[ Ügyfélcsoport muveletek ]"));
    sb_ucs_kereses = AddKeyButton(1, "sb_ucs_kereses", QStringLiteral("F1 - Keresés"),
                                  [this](QObject* s) { sb_ucs_keresesClick(s); });
    sb_ucs_save = AddKeyButton(2, "sb_ucs_save", QStringLiteral("F2 - Mentés"),
                               [this](QObject* s) { sb_ucs_saveClick(s); });
    // F3 has a button but no key: it works by mouse only.
    sb_ucsop3 = NameKeyButton(3, "sb_ucsop3", QStringLiteral("F3 - Taglista betöltés"));
    // NameKeyButton() connected no handler, so the click is connected by hand.
    connect(sb_ucsop3, &QPushButton::clicked, this, [this] {
        if (sb_ucsop3->isEnabled())
            sb_ucsop3Click(sb_ucsop3);
    });
    sb_ucs_new =
        AddKeyButton(4, "sb_ucs_new", QStringLiteral("F4 - Új"), [this](QObject* s) { sb_ucs_newClick(s); });
    sb_ucs_copy = AddKeyButton(5, "sb_ucs_copy", QStringLiteral("F5 - Másolás"),
                               [this](QObject* s) { sb_ucs_copyClick(s); });
    sb_ucsop6 = AddKeyButton(6, "sb_ucsop6", QStringLiteral("F6 - Egyenleg feltöltés"),
                             [this](QObject* s) { sb_ucsop6Click(s); });
    sb_ucsop7 = NameKeyButton(7, "sb_ucsop7");
    sb_ucs_del = AddKeyButton(8, "sb_ucs_del", QStringLiteral("F8 - Törlés"),
                              [this](QObject* s) { sb_ucs_delClick(s); });
    sb_ucsop9 = NameKeyButton(9, "sb_ucsop9");
    sb_ucsop10 = AddKeyButton(10, "sb_ucsop10", QStringLiteral("F10 - Ügyfelek"),
                              [this](QObject* s) { sb_ucsop10Click(s); });
    sb_ucsop11 = NameKeyButton(11, "sb_ucsop11");
    sb_ucsop12 = NameKeyButton(12, "sb_ucsop12");
}

void TFR_ugyfelcsopbutt::sb_ucs_keresesClick(QObject*) {
    // The filter screen may not exist; the key then does nothing.
    if (FR_filter && FR_ugyfelcsop)
        FR_filter->ToggleForGrid(FR_ugyfelcsop->dbg_ucsop);
}

void TFR_ugyfelcsopbutt::sb_ucs_saveClick(QObject*) {
    FR_ugyfelcsop->SaveGroup();
}

void TFR_ugyfelcsopbutt::sb_ucsop3Click(QObject*) {
    // The member-list import of the list's current group.
    DataSet* list = FR_ugyfelcsop->ucsopQ;
    // Without a current row both edits are emptied, and the import screen takes the empty id as
    // group 0 and shows no members.
    const bool row = list->isOpen() && list->recNo() >= 0;
    // The import screen is reached by name, so this unit does not need its class. Changing the id
    // there makes it load the members.
    SetScreenEditText(QStringLiteral("FR_ucsopimport"), QStringLiteral("e_uicsid"),
                      row ? list->str(QStringLiteral("ucs_id")) : QString());
    SetScreenEditText(QStringLiteral("FR_ucsopimport"), QStringLiteral("e_uicsname"),
                      row ? list->str(QStringLiteral("ucs_csoport")) : QString());
    F_Main->ShowFrames(FindForm(QStringLiteral("FR_ucsopimport")),
                       FindForm(QStringLiteral("FR_ucsopimport_butt")));
}

void TFR_ugyfelcsopbutt::sb_ucs_newClick(QObject*) {
    FR_ugyfelcsop->NewGroup();
}

void TFR_ugyfelcsopbutt::sb_ucs_copyClick(QObject*) {
    FR_ugyfelcsop->CopyGroup();
}

void TFR_ugyfelcsopbutt::sb_ucsop6Click(QObject*) {
    // The balance of the list's current group: its id edit is set to "0" first and to the id last, so
    // that the balance screen loads the group even when it showed it before.
    DataSet* list = FR_ugyfelcsop->ucsopQ;
    if (!list->isOpen())
        return;
    const QString screen = QStringLiteral("FR_ucsegyen");
    SetScreenEditText(screen, QStringLiteral("e_ucse_ucsid"), QStringLiteral("0"));
    // Set between the two id changes, so the name is already in place when the final id makes the
    // screen load the group.
    SetScreenEditText(screen, QStringLiteral("e_ucse_ucsname"), list->str(QStringLiteral("ucs_csoport")));
    SetScreenEditText(screen, QStringLiteral("e_ucse_ucsid"), list->str(QStringLiteral("ucs_id")));
    F_Main->ShowFrames(FindForm(screen), FindForm(QStringLiteral("FR_ucsegyen_butt")));
}

void TFR_ugyfelcsopbutt::sb_ucs_delClick(QObject*) {
    // The question comes first. Even after a yes, the guard in DeleteGroup() can refuse a group
    // that is still referenced.
    if (F_Main->AskYesNo(QStringLiteral("del_ucsop")))
        FR_ugyfelcsop->DeleteGroup();
}

void TFR_ugyfelcsopbutt::sb_ucsop10Click(QObject*) {
    F_Main->ShowFrames(FR_users, FR_usersbutt);
}
