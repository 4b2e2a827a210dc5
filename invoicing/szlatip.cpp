/*
 * Maintains the invoice types and answers other screens' questions about them. The constructor
 * describes the table, edits, checks and messages in a RegisterLayout, and the base class
 * TRegisterFrame does the listing, saving and deleting from it. Each type ties a payment method to
 * a numbering series, and both must be given before a save. GetTypeSettings, GetTypeName and
 * QuickLocateType serve callers outside the register. The first two and InvoiceTypeInUse share
 * F_Main->custQ, so values needed from it must be taken out before the next of these calls.
 */
#include "szlatip.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "fizmod.h"
#include "forms.h"
#include "invoiceservice.h"
#include "login.h"
#include "main.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TFR_szlatip* FR_szlatip = nullptr;
TFR_szlatip_butt* FR_szlatip_butt = nullptr;

// The columns that refer to a type. The list serves both as the delete guard of the layout and as
// the search list of InvoiceTypeInUse, so another table that stores a type id has to be added
// here.
const QList<RefColumn> InvoiceTypeRefTables = {
    {QStringLiteral("kv_szla_fej"), QStringLiteral("szla_tipus_id")}};

TFR_szlatip::TFR_szlatip() : TRegisterFrame("TFR_szlatip", "FR_szlatip") {
    RegisterListLoader(QStringLiteral("FR_szlatip"), QStringLiteral("LoadInvoiceTypes"),
                       [this] { LoadInvoiceTypes(); });
    // tipusQ and dbg_szlatip are further names for the query and grid of the base class, not
    // objects of their own; a change through one name shows through the other.
    tipusQ = query;
    dbg_szlatip = grid;
    tipusQ->setObjectName(QStringLiteral("tipusQ"));
    dbg_szlatip->setObjectName(QStringLiteral("dbg_szlatip"));

    p_szlatip = ::Panel(this, "p_szlatip", QStringLiteral("Számla típusok"), QRect(0, 0, 676, 20));
    dbg_szlatip->setParent(this);
    // The geometry is set after setParent, because Qt moves a widget to (0, 0) when it gets a new
    // parent.
    dbg_szlatip->setGeometry(4, 24, 668, 494);
    dbg_szlatip->setColumns({{QStringLiteral("tipus_id"), QStringLiteral("Id"), 70},
                             {QStringLiteral("tipus_nev"), QStringLiteral("Név"), 150},
                             {QStringLiteral("fiz_mod"), QStringLiteral("Fizetési mód"), 150},
                             {QStringLiteral("tipus_sorszamoszto"), QStringLiteral("Sorszámosztó"), 100}});
    gb_szlatip = GroupBox(this, "gb_szlatip", QStringLiteral("[ Számla típus ]"), QRect(4, 522, 668, 122));
    Label(gb_szlatip, "l_szlatip_name", QStringLiteral("Id / Név :"), QRect(10, 25, 110, 16));
    e_szlatip_id = Edit(gb_szlatip, "e_szlatip_id", QRect(124, 22, 50, 21));
    e_szlatip_id->setReadOnly(true);
    e_szlatip_name = Edit(gb_szlatip, "e_szlatip_name", QRect(178, 22, 300, 21));
    Label(gb_szlatip, "l_szlat_fm", QStringLiteral("Fizetési mód :"), QRect(10, 55, 110, 16));
    e_szlat_fmid = Edit(gb_szlatip, "e_szlat_fmid", QRect(124, 52, 50, 21));
    e_szlat_fmid->setReadOnly(true);
    e_szlat_fmname = Edit(gb_szlatip, "e_szlat_fmname", QRect(178, 52, 300, 21));
    // Read-only keeps typed text out, but key presses still reach the event filter. The name can
    // thus change only together with its id, through the quick locate.
    e_szlat_fmname->setReadOnly(true);
    e_szlat_fmname->installEventFilter(this);
    Label(gb_szlatip, "l_szlatip_sorszam", QStringLiteral("Sorszámosztó :"), QRect(10, 85, 110, 16));
    e_szlatip_sorszam = Edit(gb_szlatip, "e_szlatip_sorszam", QRect(124, 82, 50, 21));

    RegisterLayout layout;
    layout.table = QStringLiteral("kv_szla_tipus");
    layout.keyColumn = QStringLiteral("tipus_id");
    layout.idEdit = e_szlatip_id;
    layout.fields = {
        {QStringLiteral("tipus_nev"), e_szlatip_name, RegisterField::Text, QStringLiteral("fte_name")},
        {QStringLiteral("tipus_fizmod"), e_szlat_fmid, RegisterField::Integer, QString()},
        {QStringLiteral("fiz_mod"), e_szlat_fmname, RegisterField::Text, QString(), true},
        {QStringLiteral("tipus_sorszamoszto"), e_szlatip_sorszam, RegisterField::Integer, QString()},
    };
    layout.savedKey = QStringLiteral("ft_insok");
    layout.updatedKey = QStringLiteral("ft_updok");
    layout.deletedKey = QStringLiteral("szti_del");
    layout.confirmKey = QStringLiteral("del_tip");
    layout.guards = InvoiceTypeRefTables;
    // A function and not a finished text, so the language is read each time the select is built.
    layout.listSql = [] { return InvoiceTypeListSql(F_Main->LanguageCode); };
    // toInt gives 0 for an empty edit and for text such as "abc", so both are refused just like a
    // typed 0. The first failing check ends the validation and puts the focus where the operator
    // can correct it; for the payment method that is the name, as its id is read-only.
    layout.validate = [this] {
        if (e_szlat_fmid->text().trimmed().toInt() == 0) {
            F_Main->AddMessage(QStringLiteral("fte_fm"), 0, true);
            e_szlat_fmname->setFocus();
            return false;
        }
        if (e_szlatip_sorszam->text().trimmed().toInt() == 0) {
            F_Main->AddMessage(QStringLiteral("fte_sor"), 0, true);
            e_szlatip_sorszam->setFocus();
            return false;
        }
        return true;
    };
    // A type saved here is one of the register's own: its name is stored as shown.
    layout.fixedValues = {{QStringLiteral("tipus_fix"), 0}};
    // Handed over last: the layout holds pointers to the edits, so they must exist and all its
    // parts must be filled in by now.
    SetRegister(layout);
}

TFR_szlatip::~TFR_szlatip() {
    // Replaces the loader with an empty one, as the registered lambda holds a pointer to this
    // frame.
    RegisterListLoader(QStringLiteral("FR_szlatip"), QStringLiteral("LoadInvoiceTypes"), {});
}

bool TFR_szlatip::LoadInvoiceTypes() {
    // Set before every load, so the list is read on the connection that F_Main holds at that time.
    tipusQ->setConnection(F_Main->DB);
    return LoadList();
}

// Looks first at the list's current row and asks the database only when that row doesn't answer.
// For type 3 with the list standing on type 3 and payment method 2, no select runs; with the list
// on type 4, type 3 is selected by its id. The list's position is never moved. For type 0 the
// series stays 0.
void TFR_szlatip::GetTypeSettings(int typeId, int& series, int& paymentModeId, QString& paymentModeName,
                                  int& days) {
    // The outputs are cleared first, so a type that isn't found leaves no values from an earlier
    // call.
    series = 0;
    paymentModeId = 0;
    paymentModeName.clear();
    days = 0;
    if (tipusQ->isOpen() && tipusQ->recNo() >= 0 && tipusQ->toInt(QStringLiteral("tipus_id")) == typeId) {
        paymentModeId = tipusQ->toInt(QStringLiteral("tipus_fizmod"));
        series = tipusQ->toInt(QStringLiteral("tipus_sorszamoszto"));
    }
    // The payment method serves as the sign that the row was found, because validate lets no type
    // be saved without one.
    if (paymentModeId == 0 && typeId != 0) {
        F_Main->SqlText = Sql(
            QStringLiteral("select tipus_fizmod, tipus_sorszamoszto from kv_szla_tipus where tipus_id = ?"),
            {typeId});
        if (F_Main->SqlRun(F_Main->custQ)) {
            paymentModeId = F_Main->custQ->toInt(QStringLiteral("tipus_fizmod"));
            series = F_Main->custQ->toInt(QStringLiteral("tipus_sorszamoszto"));
        }
    }
    // The name and the days belong to the payment method, so they can be asked for only once its
    // id is known. Without that register they stay empty and 0.
    if (FR_fizmod)
        FR_fizmod->GetPaymentMode(paymentModeId, paymentModeName, days);
}

// Uses the same select as the list, narrowed to one type, so the name comes in the operator's
// language as it does there. Type 0, a database that isn't ready and a failed select all give an
// empty name.
void TFR_szlatip::GetTypeName(int typeId, QString& name) {
    name.clear();
    if (typeId == 0 || !F_Main->Ready)
        return;
    F_Main->SqlText = InvoiceTypeListSql(F_Main->LanguageCode, typeId);
    if (F_Main->SqlRun(F_Main->custQ))
        name = F_Main->custQ->str(QStringLiteral("tipus_nev"));
}

void TFR_szlatip::ShowInvoiceType() {
    if (tipusQ->isOpen())
        ShowCurrent();
}

void TFR_szlatip::NewInvoiceType() {
    NewRecord();
    e_szlatip_name->setFocus();
}

void TFR_szlatip::SaveInvoiceType() {
    SaveRecord();
}

void TFR_szlatip::DeleteInvoiceType() {
    // A row with id 0 is not deleted, nor is anything when the list is closed or has no current
    // row.
    if (!tipusQ->isOpen() || tipusQ->recNo() < 0 || tipusQ->toInt(QStringLiteral("tipus_id")) == 0)
        return;
    // The current row is shown before the delete, so that the edits describe that row even if a
    // new type was being typed in.
    ShowCurrent();
    DeleteRecord();
}

// The result is true when a referencing table is found, and table then names the first one: for a
// type used by an invoice that is "kv_szla_fej".
bool TFR_szlatip::InvoiceTypeInUse(int typeId, QString& table) {
    QString error;
    table = FirstReferencingTable(F_Main->custQ, InvoiceTypeRefTables, typeId, &error);
    return !table.isEmpty();
}

bool TFR_szlatip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == e_szlat_fmname && event->type() == QEvent::KeyPress &&
        TFR_fizmod::QuickLocatePaymentMode(e_szlat_fmname, e_szlat_fmid, static_cast<QKeyEvent*>(event)))
        return true;
    return TRegisterFrame::eventFilter(watched, event);
}

// Static, so that other screens can search the types for their own pair of edits; the rows come
// from this register's list. Before the register exists it returns false, and the caller handles
// the key as an ordinary one.
bool TFR_szlatip::QuickLocateType(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key) {
    if (!FR_szlatip || !F_Main)
        return false;
    // The quick fields are kept in F_Main and shared by its users, so the columns of an earlier
    // search must be cleared before these two are added.
    F_Main->ClearQuickFields();
    F_Main->AddQuickField(QStringLiteral("tipus_id"), 40, true);
    F_Main->AddQuickField(QStringLiteral("tipus_nev"), 150, true);
    return F_Main->QuickLocateKey(FR_szlatip->tipusQ, nameEdit, idEdit, key, QStringLiteral("tipus_id"),
                                  QStringLiteral("tipus_nev"));
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_szlatip_butt::TFR_szlatip_butt() : TButtonFrameBase("TFR_szlatip_butt", "FR_szlatip_butt") {
    CreateGroup("gb_szlatip_butt", QStringLiteral("[ Számlatípus műveletek ]"));
    sb_szt_2 = AddKeyButton(2, "sb_szt_2", QStringLiteral("F2 - Mentés"),
                            [](QObject*) { FR_szlatip->SaveInvoiceType(); });
    sb_szt_4 = AddKeyButton(4, "sb_szt_4", QStringLiteral("F4 - Új"),
                            [](QObject*) { FR_szlatip->NewInvoiceType(); });
    sb_szt_8 = AddKeyButton(8, "sb_szt_8", QStringLiteral("F8 - Törlés"), [](QObject*) {
        DataSet* list = FR_szlatip->tipusQ;
        // Without a usable row the id is 0 and no question is asked. DeleteInvoiceType repeats the
        // test on the row that is current after the answer.
        const int id = list->isOpen() && list->recNo() >= 0 ? list->toInt(QStringLiteral("tipus_id")) : 0;
        if (id != 0 && F_Main->AskYesNo(QStringLiteral("del_tip")))
            FR_szlatip->DeleteInvoiceType();
    });
    sb_szt_12 = AddKeyButton(12, "sb_szt_12", QStringLiteral("F12 - Számlázás"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_szla")), FindForm(QStringLiteral("FR_szla_butt")));
    });
}
