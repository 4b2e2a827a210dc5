/*
 * Shows and edits the payment methods as one case of a general register: the constructor describes
 * the table, edits, message keys and delete guard once in a RegisterLayout, and loading, saving
 * and deleting are then left to the inherited code. The query fizmodQ is shared state, since the
 * grid shows it, the lookups read its current row, deletion acts on that row and the picker
 * searches it. Lookups that miss the current row go to the database through F_Main's query. The
 * button frame reaches the register through the global FR_fizmod, which therefore has to be set
 * before one of its keys is used.
 */
#include "fizmod.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "forms.h"
#include "invoiceservice.h"
#include "login.h"
#include "main.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

TFR_fizmod* FR_fizmod = nullptr;
TFR_fizmod_butt* FR_fizmod_butt = nullptr;

const QList<RefColumn> PaymentModeRefTables = {
    {QStringLiteral("kv_szla_fej"), QStringLiteral("szla_fiz_mod")},
    {QStringLiteral("kv_szla_tipus"), QStringLiteral("tipus_fizmod")}};

TFR_fizmod::TFR_fizmod() : TRegisterFrame("TFR_fizmod", "FR_fizmod") {
    // The loader captures this, so it must not outlive the frame; the destructor replaces it with
    // an empty one under the same two names.
    RegisterListLoader(QStringLiteral("FR_fizmod"), QStringLiteral("LoadPaymentModes"),
                       [this] { LoadPaymentModes(); });
    // These are second names for the query and grid of the base class, not new objects, so both
    // names see the same rows.
    fizmodQ = query;
    dbg_fizmod = grid;
    fizmodQ->setObjectName(QStringLiteral("fizmodQ"));
    dbg_fizmod->setObjectName(QStringLiteral("dbg_fizmod"));

    p_fizmod = ::Panel(this, "p_fizmod", QStringLiteral("Fizetési módok"), QRect(0, 0, 676, 20));
    dbg_fizmod->setParent(this);
    dbg_fizmod->setGeometry(4, 24, 668, 524);
    dbg_fizmod->setColumns({{QStringLiteral("fiz_id"), QStringLiteral("Id"), 60},
                            {QStringLiteral("fiz_mod"), QStringLiteral("Neve"), 180},
                            {QStringLiteral("fiz_hatido"), QStringLiteral("Napok száma"), 80}});
    gb_fizmod =
        GroupBox(this, "gb_fizmod", QStringLiteral("[ Fizetési mód adatok ]"), QRect(4, 552, 668, 92));
    Label(gb_fizmod, "l_fm_name", QStringLiteral("Id / Név :"), QRect(10, 25, 110, 16));
    e_fm_id = Edit(gb_fizmod, "e_fm_id", QRect(124, 22, 50, 21));
    e_fm_id->setReadOnly(true);
    e_fm_name = Edit(gb_fizmod, "e_fm_name", QRect(178, 22, 300, 21));
    Label(gb_fizmod, "l_fm_napok", QStringLiteral("Napok száma :"), QRect(10, 55, 110, 16));
    e_fm_napok = Edit(gb_fizmod, "e_fm_napok", QRect(124, 52, 50, 21));

    RegisterLayout layout;
    layout.table = QStringLiteral("kv_fiz_mod");
    layout.keyColumn = QStringLiteral("fiz_id");
    layout.idEdit = e_fm_id;
    layout.fields = {
        {QStringLiteral("fiz_mod"), e_fm_name, RegisterField::Text, QStringLiteral("fm_namee")},
        {QStringLiteral("fiz_hatido"), e_fm_napok, RegisterField::Integer, QStringLiteral("fm_nape")},
    };
    layout.savedKey = QStringLiteral("fm_insok");
    layout.updatedKey = QStringLiteral("fm_updok");
    layout.deletedKey = QStringLiteral("fm_del");
    layout.confirmKey = QStringLiteral("del_fm");
    layout.guards = PaymentModeRefTables;
    // The statement is built when the list is loaded, not here, so a change of language shows at
    // the next load.
    layout.listSql = [] { return PaymentModeListSql(F_Main->LanguageCode); };
    SetRegister(layout);
}

TFR_fizmod::~TFR_fizmod() {
    RegisterListLoader(QStringLiteral("FR_fizmod"), QStringLiteral("LoadPaymentModes"), {});
}

bool TFR_fizmod::LoadPaymentModes() {
    // The connection is set at each load, so the list follows the one F_Main holds at that moment.
    fizmodQ->setConnection(F_Main->DB);
    return LoadList();
}

int TFR_fizmod::GetPaymentDays(int paymentModeId) {
    QString name;
    int days = 0;
    GetPaymentMode(paymentModeId, name, days);
    return days;
}

void TFR_fizmod::GetPaymentMode(int paymentModeId, QString& name, int& days) {
    // Both results are reset first, so each early return below leaves an empty name and 0 days.
    name.clear();
    days = 0;
    if (paymentModeId == 0)
        return;
    // The current row saves a query when it is the wanted method. The test of recNo comes before
    // the read because an open list can stand on no row.
    if (fizmodQ->isOpen() && fizmodQ->recNo() >= 0 &&
        fizmodQ->toInt(QStringLiteral("fiz_id")) == paymentModeId) {
        name = fizmodQ->str(QStringLiteral("fiz_mod"));
        days = fizmodQ->toInt(QStringLiteral("fiz_hatido"));
        return;
    }
    // This replaces F_Main's SqlText and the rows of custQ, so a caller must not be in the middle
    // of reading custQ.
    F_Main->SqlText = PaymentModeListSql(F_Main->LanguageCode, paymentModeId);
    if (!F_Main->SqlRun(F_Main->custQ))
        return;
    name = F_Main->custQ->str(QStringLiteral("fiz_mod"));
    days = F_Main->custQ->toInt(QStringLiteral("fiz_hatido"));
}

void TFR_fizmod::ShowPaymentMode() {
    if (fizmodQ->isOpen())
        ShowCurrent();
}

void TFR_fizmod::NewPaymentMode() {
    NewRecord();
    e_fm_name->setFocus();
}

void TFR_fizmod::SavePaymentMode() {
    SaveRecord();
}

void TFR_fizmod::DeletePaymentMode() {
    // An id of 0 counts as no method here, as it does in GetPaymentMode.
    if (!fizmodQ->isOpen() || fizmodQ->recNo() < 0 || fizmodQ->toInt(QStringLiteral("fiz_id")) == 0)
        return;
    // The row the list stands on is the one deleted, whatever the edits show.
    ShowCurrent();
    DeleteRecord();
}

bool TFR_fizmod::PaymentModeInUse(int paymentModeId, QString& table) {
    QString error;
    // The text of an error is dropped; the answer rests on the returned table name alone.
    table = FirstReferencingTable(F_Main->custQ, PaymentModeRefTables, paymentModeId, &error);
    return !table.isEmpty();
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_fizmod_butt::TFR_fizmod_butt() : TButtonFrameBase("TFR_fizmod_butt", "FR_fizmod_butt") {
    CreateGroup("gb_fizmod_butt", QStringLiteral("[ Fizetési módok műveletei ]"));
    sb_fm_2 = AddKeyButton(2, "sb_fm_2", QStringLiteral("F2 - Mentés"),
                           [](QObject*) { FR_fizmod->SavePaymentMode(); });
    sb_fm_4 =
        AddKeyButton(4, "sb_fm_4", QStringLiteral("F4 - Új"), [](QObject*) { FR_fizmod->NewPaymentMode(); });
    sb_fm_5 = AddKeyButton(5, "sb_fm_5", QStringLiteral("F5 - Számlázás"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_szla")), FindForm(QStringLiteral("FR_szla_butt")));
    });
    sb_fm_8 = AddKeyButton(8, "sb_fm_8", QStringLiteral("F8 - Törlés"), [](QObject*) {
        DataSet* list = FR_fizmod->fizmodQ;
        // With no current row the id becomes 0, and the user is then not asked about a deletion
        // that could not follow.
        const int id = list->isOpen() && list->recNo() >= 0 ? list->toInt(QStringLiteral("fiz_id")) : 0;
        if (id != 0 && F_Main->AskYesNo(QStringLiteral("del_fm")))
            FR_fizmod->DeletePaymentMode();
    });
}

bool TFR_fizmod::QuickLocatePaymentMode(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key) {
    if (!FR_fizmod || !F_Main)
        return false;
    // The quick fields are kept in F_Main and shared, so those of an earlier picker are cleared
    // before these three are added.
    F_Main->ClearQuickFields();
    F_Main->AddQuickField(QStringLiteral("fiz_id"), 40, true);
    F_Main->AddQuickField(QStringLiteral("fiz_mod"), 80, true);
    F_Main->AddQuickField(QStringLiteral("fiz_hatido"), 40, true);
    return F_Main->QuickLocateKey(FR_fizmod->fizmodQ, nameEdit, idEdit, key, QStringLiteral("fiz_id"),
                                  QStringLiteral("fiz_mod"));
}
