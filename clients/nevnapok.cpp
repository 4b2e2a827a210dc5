/*
 * Edits the rows of kv_nevnapok in a list with three edits, and answers whether a name has its
 * name day today. The base class does the loading, saving and deleting from the table and fields
 * described to it in the constructor; the methods here add the checks and the key handling. The
 * row being worked on is known by the id edit: the grid's focus fills it, and save and delete go
 * by it. The button frame holds no state of the record and reaches the register through its global
 * pointer.
 */
#include "nevnapok.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "login.h"
#include "main.h"
#include "namedays.h"
#include "quicklocate.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Both pointers start null; the register's must be set before a button of the button frame can be
// clicked, because the click handlers use it directly.
TFR_nevnapok* FR_nevnapok = nullptr;
TFR_nevnapok_butt* FR_nevnapok_butt = nullptr;

TFR_nevnapok::TFR_nevnapok() : TRegisterFrame("TFR_nevnapok", "FR_nevnapok") {
    // The loader captures this frame, so the destructor has to take it out again under the same
    // two names.
    RegisterListLoader(QStringLiteral("FR_nevnapok"), QStringLiteral("LoadNameDays"),
                       [this] { LoadNameDays(); });
    // The query and the grid are the base class's own objects under this screen's names, not
    // second ones; what the base loads is what dbg_nevnap shows.
    nevnapQ = query;
    dbg_nevnap = grid;
    nevnapQ->setObjectName(QStringLiteral("nevnapQ"));
    dbg_nevnap->setObjectName(QStringLiteral("dbg_nevnap"));

    gb_nevnap = GroupBox(this, "gb_nevnap", QStringLiteral("[ Névnap ]"), QRect(4, 4, 668, 84));
    l_nevnap_nev = Label(gb_nevnap, "l_nevnap_nev", QStringLiteral("Id / Név :"), QRect(10, 25, 80, 16));
    e_nev_id = Edit(gb_nevnap, "e_nev_id", QRect(96, 22, 50, 21));
    // The id is for display only: typing another number here would make the next save or delete
    // hit a different row.
    e_nev_id->setReadOnly(true);
    e_nevnap_nev = Edit(gb_nevnap, "e_nevnap_nev", QRect(150, 22, 250, 21));
    l_nevnap_datum = Label(gb_nevnap, "l_nevnap_datum", QStringLiteral("Dátum :"), QRect(10, 53, 80, 16));
    e_nevnap_datum = Edit(gb_nevnap, "e_nevnap_datum", QRect(96, 50, 560, 21));

    dbg_nevnap->setGeometry(4, 94, 668, 550);
    dbg_nevnap->setColumns({{QStringLiteral("nn_nevnap"), QStringLiteral("Id"), 60},
                            {QStringLiteral("nn_nev"), QStringLiteral("Név"), 200},
                            {QStringLiteral("nn_date"), QStringLiteral("Dátum"), 350}});
    dbg_nevnap->installEventFilter(this);

    RegisterLayout layout;
    layout.table = QStringLiteral("kv_nevnapok");
    layout.keyColumn = QStringLiteral("nn_nevnap");
    layout.idEdit = e_nev_id;
    // ValidateNameDay checks the two edits before every save.
    layout.fields = {{QStringLiteral("nn_nev"), e_nevnap_nev, RegisterField::Text, QString()},
                     {QStringLiteral("nn_date"), e_nevnap_datum, RegisterField::Text, QString()}};
    layout.savedKey = QStringLiteral("nn_sav");
    layout.updatedKey = QStringLiteral("nn_upd");
    layout.deletedKey = QStringLiteral("nn_del");
    layout.confirmKey = QStringLiteral("del_nevn");
    SetRegister(layout);
}

TFR_nevnapok::~TFR_nevnapok() {
    // An empty function replaces the loader registered by the constructor; without this a later
    // load would call into a destroyed frame.
    RegisterListLoader(QStringLiteral("FR_nevnapok"), QStringLiteral("LoadNameDays"), {});
}

bool TFR_nevnapok::LoadNameDays() {
    return LoadList();
}

int TFR_nevnapok::NameDayStatus(const QString& givenName) {
    // Without a main window or a connection the answer is the same as for a name without a name
    // day, so a caller need not check first.
    if (!F_Main || !F_Main->DB)
        return NameDayNone;
    // The leading :: is needed: inside the class the plain name finds this method, which hides the
    // free function of the same name.
    return ::NameDayStatus(*F_Main->DB, givenName);
}

void TFR_nevnapok::ShowNameDay() {
    ShowCurrent();
}

void TFR_nevnapok::NewNameDay() {
    NewRecord();
}

bool TFR_nevnapok::ValidateNameDay() {
    // The name is looked at first and the first empty edit ends the check, so with both empty only
    // "er_nnnev" is shown.
    if (e_nevnap_nev->text().isEmpty()) {
        F_Main->AddMessage(QStringLiteral("er_nnnev"), 0, true);
        return false;
    }
    if (e_nevnap_datum->text().isEmpty()) {
        F_Main->AddMessage(QStringLiteral("er_nndat"), 0, true);
        return false;
    }
    return true;
}

void TFR_nevnapok::SaveNameDay() {
    if (!ValidateNameDay())
        return;
    SaveRecord();
}

void TFR_nevnapok::DeleteNameDay(int id) {
    if (id == 0)
        return;
    // DeleteRecord takes no id; it works on the row named by the layout's id edit, so the id must
    // be written there before the call.
    e_nev_id->setText(QString::number(id));
    DeleteRecord();
}

bool TFR_nevnapok::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dbg_nevnap) {
        // The grid shows its current row in the edits when it gets the focus. Not when it loses it:
        // F4 empties the edits and puts the focus on the name, which must not bring the row back.
        if (event->type() == QEvent::FocusIn) {
            ShowNameDay();
            // False lets the grid handle the focus event itself as well.
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            auto e = static_cast<QKeyEvent*>(event);
            const int vk = QuickVirtualKey(e);
            if (vk >= 33 && vk <= 40)
                return false; // page and arrow keys move the grid
            TF_Main* m = F_Main;
            // The list of search fields belongs to the main window, not to this screen, so it is
            // emptied and filled again at each key; otherwise fields set for another list could
            // remain in it.
            m->ClearQuickFields();
            m->AddQuickField(QStringLiteral("nn_nevnap"), 40, true);
            m->AddQuickField(QStringLiteral("nn_nev"), 80, true);
            m->AddQuickField(QStringLiteral("nn_date"), 120, true);
            // The answer is passed on as the filter's own: true keeps the key from the grid, false
            // lets the grid have it.
            return m->QuickLocateKey(nevnapQ, nullptr, nullptr, e, QStringLiteral("nn_nevnap"),
                                     QStringLiteral("nn_nev"), dbg_nevnap);
        }
    }
    return TRegisterFrame::eventFilter(watched, event);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_nevnapok_butt::TFR_nevnapok_butt() : TButtonFrameBase("TFR_nevnapok_butt", "FR_nevnapok_butt") {
    gb_nevnapmuv = CreateGroup("gb_nevnapmuv", QStringLiteral("[ Névnap műveletek ]"));
    // These buttons get a number and a name but no caption or handler here.
    auto empty = [this](int n, const char* name) { return AddPlainButton(n, name); };
    sb_nevnap1 = empty(1, "sb_nevnap1");
    sb_nevnap2 = AddKeyButton(2, "sb_nevnap2", QStringLiteral("F2 - Mentés"),
                              [this](QObject* s) { sb_nevnap2Click(s); });
    sb_nevnap3 = empty(3, "sb_nevnap3");
    sb_nevnap4 =
        AddKeyButton(4, "sb_nevnap4", QStringLiteral("F4 - Új"), [this](QObject* s) { sb_nevnap4Click(s); });
    sb_nevnap5 = empty(5, "sb_nevnap5");
    sb_nevnap6 = empty(6, "sb_nevnap6");
    sb_nevnap7 = empty(7, "sb_nevnap7");
    sb_nevnap8 = AddKeyButton(8, "sb_nevnap8", QStringLiteral("F8 - Törlés"),
                              [this](QObject* s) { sb_nevnap8Click(s); });
    sb_nevnap9 = empty(9, "sb_nevnap9");
    sb_nevnap10 = empty(10, "sb_nevnap10");
    sb_nevnap11 = empty(11, "sb_nevnap11");
    sb_nevnap12 = empty(12, "sb_nevnap12");
}

void TFR_nevnapok_butt::sb_nevnap2Click(QObject*) {
    FR_nevnapok->SaveNameDay();
}

void TFR_nevnapok_butt::sb_nevnap4Click(QObject*) {
    FR_nevnapok->NewNameDay();
    // The focus moves after the edits have been emptied, so that typing starts a new name at once.
    FR_nevnapok->e_nevnap_nev->setFocus();
}

void TFR_nevnapok_butt::sb_nevnap8Click(QObject*) {
    // Empty or non-numeric text gives 0, so F8 without a chosen row ends here and no question is
    // asked.
    const int id = FR_nevnapok->e_nev_id->text().trimmed().toInt();
    if (id == 0)
        return;
    if (F_Main->AskYesNo(QStringLiteral("del_nevn")))
        FR_nevnapok->DeleteNameDay(id);
}
