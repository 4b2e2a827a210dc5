/*
 * Fills a grid from EntryRecords::InsideListSql for the club id in a read-only edit, and adds a
 * key bar for search and the jump to the client screen. The id edit drives the list: key presses
 * in the name edit go to TFR_klubok::QuickLocateClub with both edits, and a changed id text
 * reloads the rows through textChanged. The button handlers keep no state and reach the list
 * through the global FR_bentlevok. The chosen client travels between screens in
 * F_Main->CurrentClientId, read when the list is shown and written by F9.
 */
#include "bentlevok.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "entryrecords.h"
#include "forms.h"
#include "gridfilter.h"
#include "klubok.h"
#include "login.h"
#include "main.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFR_bentlevok* FR_bentlevok = nullptr;
TFR_bent_butt* FR_bent_butt = nullptr;

TFR_bentlevok::TFR_bentlevok() : TFrameBase("TFR_bentlevok", "FR_bentlevok") {
    // The registered loader captures this, so the destructor must replace it under the same two
    // names.
    RegisterListLoader(QStringLiteral("FR_bentlevok"), QStringLiteral("LoadInsideList"),
                       [this] { LoadInsideList(); });
    bentQ = new DataSet(nullptr, this);
    bentQ->setObjectName(QStringLiteral("bentQ"));
    bentQ->setKeyField(QStringLiteral("bent_uid"));
    p_bentlevok_cim =
        ::Panel(this, "p_bentlevok_cim", QStringLiteral("Bentlévők listája"), QRect(0, 0, 676, 20));
    Label(this, "l_bentl_klub", QStringLiteral("Klub :"), QRect(4, 27, 40, 16));
    e_bentl_klubid = Edit(this, "e_bentl_klubid", QRect(46, 24, 40, 21));
    e_bentl_klubid->setReadOnly(true);
    e_bentl_klubname = Edit(this, "e_bentl_klubname", QRect(88, 24, 200, 21));
    Label(this, "l_bent_db", QStringLiteral("Bentlévők :"), QRect(480, 27, 80, 16));
    l_bent_recnum = Label(this, "l_bent_recnum", QStringLiteral("0"), QRect(562, 27, 100, 16));
    SetShowsData(l_bent_recnum);
    dbg_bent = DBGrid(this, "dbg_bent", QRect(0, 50, 676, 596));
    dbg_bent->setDataSet(bentQ);
    dbg_bent->setColumns({{QStringLiteral("datum"), QStringLiteral("Dátum"), 70},
                          {QStringLiteral("idopont"), QStringLiteral("Időpont"), 55},
                          {QStringLiteral("bent_uid"), QStringLiteral("Id"), 40},
                          {QStringLiteral("name"), QStringLiteral("Név"), 140},
                          {QStringLiteral("u_egyenleg"), QStringLiteral("Egyenleg"), 70, true, 0},
                          {QStringLiteral("bm_name"), QStringLiteral("Bérlet"), 110},
                          {QStringLiteral("b_alkalmak"), QStringLiteral("Össz. alk."), 50},
                          {QStringLiteral("b_akt_alk"), QStringLiteral("Alkalmak"), 50},
                          {QStringLiteral("tol"), QStringLiteral("- tól"), 70},
                          {QStringLiteral("ig"), QStringLiteral("- ig"), 70}});
    e_bentl_klubname->installEventFilter(this);
    e_bentl_klubid->installEventFilter(this);
    // LoadInsideList uses bentQ and l_bent_recnum, so both must exist before a change of the id
    // can fire this.
    connect(e_bentl_klubid, &QLineEdit::textChanged, this, [this] { LoadInsideList(); });
}

TFR_bentlevok::~TFR_bentlevok() {
    RegisterListLoader(QStringLiteral("FR_bentlevok"), QStringLiteral("LoadInsideList"), {});
}

void TFR_bentlevok::LoadInsideList() {
    // The constructor gave bentQ no connection, so each load hands it the current one before
    // opening.
    bentQ->setConnection(F_Main->DB);
    QString err;
    // An empty or non-numeric id text becomes 0 here, so the query is then asked for club 0.
    if (!bentQ->open(EntryRecords::InsideListSql(e_bentl_klubid->text().toInt()), &err))
        F_Main->ShowDbError(err);
    l_bent_recnum->setText(QString::number(bentQ->recordCount()));
}

void TFR_bentlevok::FrameShown() {
    LoadInsideList();
    // The locate comes after the load because it searches the freshly opened rows; 0 means that no
    // client is chosen.
    if (F_Main->CurrentClientId != 0)
        bentQ->locate(QStringLiteral("bent_uid"), F_Main->CurrentClientId);
    dbg_bent->setFocus();
}

bool TFR_bentlevok::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == e_bentl_klubid) {
        // The id is not typed by hand, so its focus moves on to the name; returning false still
        // lets the edit handle its own focus event.
        e_bentl_klubname->setFocus();
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched == e_bentl_klubname)
        return TFR_klubok::QuickLocateClub(e_bentl_klubname, e_bentl_klubid, static_cast<QKeyEvent*>(event));
    return TFrameBase::eventFilter(watched, event);
}

TFR_bent_butt::TFR_bent_butt() : TButtonFrameBase("TFR_bent_butt", "FR_bent_butt") {
    CreateGroup("gb_bentmuv", QStringLiteral("[ Bentlévők műveletek ]"));
    sb_bent_1 = AddKeyButton(1, "sb_bent_1", QStringLiteral("F1 - Keresés"),
                             [](QObject*) { FR_filter->ToggleForGrid(FR_bentlevok->dbg_bent); });
    sb_bent_9 = AddKeyButton(9, "sb_bent_9", QStringLiteral("F9 - Ügyfél műveletek"), [](QObject*) {
        DataSet* q = FR_bentlevok->bentQ;
        // With a closed set or no current row F9 does nothing, and CurrentClientId keeps its
        // former value.
        if (!q->isOpen() || q->recNo() < 0)
            return;
        // Set before the switch, so that the client is already chosen when the next screen comes
        // up.
        F_Main->CurrentClientId = q->toInt(QStringLiteral("bent_uid"));
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
    });
}
