/*
 * Builds the screen that ranks clients by their spending in a period and keeps its grid in step
 * with the inputs. The date pickers, the order buttons and the client number lead to Refresh(),
 * which fills the ranking tables through the main form's shared custQ and then lists them into
 * fogyQ, the data set behind the grid. Changes made while the frame is hidden or while
 * FrameShown() sets the dates start no rebuild, as FrameShown() ends with one of its own.
 * Refresh() uses F_Main without a test, so the main form must exist by then.
 */
#include "fogyasztas.h"

#include "clock.h"
#include "consumption.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "forms.h"
#include "main.h"
#include "screenhelpers.h"
#include "users.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TFR_fogyasztas* FR_fogyasztas = nullptr;
TFR_fogyasztas_butt* FR_fogyasztas_butt = nullptr;

TFR_fogyasztas::TFR_fogyasztas() : TFrameBase("TFR_fogyasztas", "FR_fogyasztas") {
    fogyQ = ScreenList(this, "fogyQ", "u_id");
    p_fogy_cim = ::Panel(this, "p_fogy_cim", QStringLiteral("Napi fogyasztás"), QRect(0, 0, 676, 20));
    gb_fogy_beall = GroupBox(this, "gb_fogy_beall", QStringLiteral("[ Napi fogyasztás beállítások ]"),
                             QRect(0, 22, 676, 76));
    Label(gb_fogy_beall, "l_fogy_ugyfel", QStringLiteral("Ügyfél :"), QRect(8, 21, 55, 16));
    e_fogy_uid = Edit(gb_fogy_beall, "e_fogy_uid", QRect(65, 18, 50, 21));
    e_fogy_uname = Edit(gb_fogy_beall, "e_fogy_uname", QRect(117, 18, 220, 21));
    for (QLineEdit* e : {e_fogy_uid, e_fogy_uname}) {
        e->setReadOnly(true);
        SetShowsData(e);
    }
    rb_berlet = Ctl<QRadioButton>(gb_fogy_beall, "rb_berlet", "TRadioButton", QRect(8, 48, 165, 18));
    rb_berlet->setText(QStringLiteral("Bérlet szerint rendezve"));
    rb_bufe = Ctl<QRadioButton>(gb_fogy_beall, "rb_bufe", "TRadioButton", QRect(176, 48, 165, 18));
    rb_bufe->setText(QStringLiteral("Büfé szerint rendezve"));
    // Both radio buttons have the group box as parent, so Qt keeps exactly one ticked, and
    // Refresh() can tell the order from rb_berlet alone.
    rb_bufe->setChecked(true);
    Label(gb_fogy_beall, "l_fogy_tol", QStringLiteral("Dátumtól :"), QRect(350, 21, 66, 16));
    dtp_fogy_tol = DateTimePicker(gb_fogy_beall, "dtp_fogy_tol", QRect(418, 18, 112, 21));
    Label(gb_fogy_beall, "l_fogy_ig", QStringLiteral("Dátumig :"), QRect(350, 49, 66, 16));
    dtp_fogy_ig = DateTimePicker(gb_fogy_beall, "dtp_fogy_ig", QRect(418, 46, 112, 21));
    dbg_fogy = DBGrid(this, "dbg_fogy", QRect(0, 100, 676, 546));
    dbg_fogy->setDataSet(fogyQ);
    dbg_fogy->setColumns({{QStringLiteral("u_id"), QStringLiteral("ID"), 80},
                          {QStringLiteral("nev"), QStringLiteral("Név"), 180},
                          {QStringLiteral("u_tel"), QStringLiteral("Telefon"), 120},
                          {QStringLiteral("br_penz"), QStringLiteral("Bérlet"), 100},
                          {QStringLiteral("bu_penz"), QStringLiteral("Büfé"), 100}});

    PassFocusOnEnter(e_fogy_uid, e_fogy_uname);
    e_fogy_uname->installEventFilter(this);
    auto refresh = [this] {
        if (isVisible() && !m_showing)
            Refresh();
    };
    connect(dtp_fogy_tol, &QDateEdit::dateChanged, this, refresh);
    connect(dtp_fogy_ig, &QDateEdit::dateChanged, this, refresh);
    connect(rb_berlet, &QRadioButton::clicked, this, refresh);
    connect(rb_bufe, &QRadioButton::clicked, this, refresh);
    // textChanged also fires when a program sets the text, so a number handed over by another
    // screen gets its name looked up too.
    connect(e_fogy_uid, &QLineEdit::textChanged, this, &TFR_fogyasztas::e_fogy_uidChange);
}

void TFR_fogyasztas::FrameShown() {
    // Each setDate() can emit dateChanged. The flag mutes those signals; otherwise the list could
    // be rebuilt for a half-set period and then again by the Refresh() below.
    m_showing = true;
    dtp_fogy_tol->setDate(Clock::today());
    dtp_fogy_ig->setDate(Clock::today());
    m_showing = false;
    Refresh();
}

void TFR_fogyasztas::e_fogy_uidChange() {
    const int client = EditNumber(e_fogy_uid);
    if (client != 0 && FR_users)
        e_fogy_uname->setText(FR_users->GetClientName(client));
    // While hidden (the desk hands its client over) the showing lists him.
    if (isVisible() && !m_showing)
        Refresh();
}

bool TFR_fogyasztas::eventFilter(QObject* watched, QEvent* event) {
    // The result decides the key's fate: true ends its handling here, false lets the name field
    // process it.
    if (watched == e_fogy_uname && event->type() == QEvent::KeyPress)
        return ClientNameKey(e_fogy_uname, e_fogy_uid, static_cast<QKeyEvent*>(event));
    return TFrameBase::eventFilter(watched, event);
}

void TFR_fogyasztas::Refresh() {
    TF_Main* m = F_Main;
    // Closing comes first so that the early return below leaves no old rows. Both queries get the
    // same connection because temporary tables filled through custQ can be read only on the
    // connection that made them.
    fogyQ->close();
    fogyQ->setConnection(m->DB);
    m->custQ->setConnection(m->DB);
    // A failed step stops the rebuild: the list stays empty rather than show another period's sums.
    QString error;
    if (!ConsumptionRanking::Rebuild(m->custQ, dtp_fogy_tol->date(), dtp_fogy_ig->date(), &error)) {
        m->ShowDbError(error);
        return;
    }
    // SqlRun() takes its statement from the shared SqlText, so nothing may set that text between
    // these two lines.
    m->SqlText = ConsumptionRanking::ListSql(EditNumber(e_fogy_uid), rb_berlet->isChecked(), m->LanguageCode);
    m->SqlRun(fogyQ);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_fogyasztas_butt::TFR_fogyasztas_butt() : TButtonFrameBase("TFR_fogyasztas_butt", "FR_fogyasztas_butt") {
    CreateGroup("gb_fogymuv", QStringLiteral("[ Napi fogyasztás ]"));
    // The desk is looked up by name at the key press, so it need not exist when this frame is
    // built.
    sb_napifogy_9 = AddKeyButton(9, "sb_napifogy_9", QStringLiteral("F9 - Ügyfél műveletek"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
    });
}
