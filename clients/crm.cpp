/*
 * Shows the CRM contacts in a grid under a bar of initials, beside a frame of function key
 * buttons. The contact list object owns the query, the letters and the current letter; this frame
 * only draws them and reports its errors. Building the bar goes through the list, whose signal
 * makes the frame recreate its buttons, and a click on one filters the query the grid displays.
 * Activating a row hands the contact's id to the contact frame and then presses the first key.
 */
#include "crm.h"

#include "controls.h"
#include "crmcontacts.h"
#include "crmugyfel.h"
#include "dataset.h"
#include "dbgrid.h"
#include "email.h"
#include "forms.h"
#include "main.h"

#include <QGroupBox>
#include <QPushButton>

TFR_CRM* FR_CRM = nullptr;
TFR_CRM_Butt* FR_CRM_Butt = nullptr;

TFR_CRM::TFR_CRM() : TFrameBase("TFR_CRM", "FR_CRM") {
    // F_Main and its DB must exist before this frame is constructed, because the list takes the
    // connection here.
    m_list = new CrmContactList(*F_Main->DB, this);
    usrQ = m_list->usrQ();
    usrQ->setObjectName(QStringLiteral("usrQ"));
    p_crm_cim =
        ::Panel(this, "p_crm_cim", QStringLiteral("Ügyfélkapcsolat menedzsment"), QRect(0, 0, 676, 20));
    p_szuro = ::Panel(this, "p_szuro", QString(), QRect(1, 22, 673, 22));
    dbg_users = DBGrid(this, "dbg_users", QRect(1, 46, 673, 600));
    dbg_users->setDataSet(usrQ);
    dbg_users->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg_users->setColumns({{QStringLiteral("cu_id"), QStringLiteral("Id"), 50},
                           {QStringLiteral("cu_vezeteknev"), QStringLiteral("Vezetéknév"), 80},
                           {QStringLiteral("cu_keresztnev"), QStringLiteral("Keresztnév"), 80},
                           {QStringLiteral("cu_tel"), QStringLiteral("Telefon"), 151},
                           {QStringLiteral("cu_email"), QStringLiteral("Email cím"), 200}});
    connect(dbg_users, &DbGrid::rowActivated, this, &TFR_CRM::dbg_usersDblClick);
    connect(m_list, &CrmContactList::letterBarChanged, this, &TFR_CRM::rebuildLetterButtons);
}

void TFR_CRM::BuildLetterBar() {
    if (!m_list->BuildLetterBar())
        F_Main->ShowDbError(m_list->lastError());
}

void TFR_CRM::FilterByInitial(int key, bool force) {
    // False with an empty lastError() is not a failure, so no message appears.
    if (!m_list->FilterByInitial(key, force) && !m_list->lastError().isEmpty())
        F_Main->ShowDbError(m_list->lastError());
}

void TFR_CRM::rebuildLetterButtons() {
    // The old buttons are deleted before Betuk is cleared, since it holds the pointers used to
    // find them.
    for (const S_betuk& b : std::as_const(Betuk))
        delete b.button;
    Betuk.clear();
    const QList<QChar>& letters = m_list->letters();
    if (letters.isEmpty())
        return;
    // '*' and one button per initial share the panel's width.
    const double w = double(p_szuro->width() - 4) / double(letters.size());
    for (int i = 0; i < letters.size(); ++i) {
        const QChar letter = letters.at(i);
        // A null letter gets an empty caption, as QString(QChar()) would be a string holding one
        // null character.
        const QString caption = i == 0 || !letter.isNull() ? QString(letter) : QString();
        // Each position is computed from i, so rounding does not add up: with 27 letters on a 673
        // wide panel w is about 24.78, and button 10 starts at 249, not 242.
        QPushButton* b = SpeedButton(p_szuro, "", caption, QRect(int(i * w + 2), 2, int(w), 18));
        connect(b, &QPushButton::clicked, this, [this, i, b] {
            const QString c = b->text();
            FilterByInitial(i == 0 || c.isEmpty() ? 0 : c.at(0).unicode(), true);
        });
        // Qt keeps a child hidden when it is added to a parent that is already visible, until
        // show() is called.
        b->show();
        Betuk.append(S_betuk{letter, b});
    }
}

void TFR_CRM::dbg_usersDblClick() {
    // Opens the row's contact as F1 does, and only while F1 may.
    if (!usrQ->isOpen() || usrQ->recNo() < 0 || !FR_CRM_Ugyfel || !FR_CRM_Butt ||
        !FR_CRM_Butt->sb_crm_1->isEnabled())
        return;
    // The id must be set before PressKey, which brings up the contact frame.
    FR_CRM_Ugyfel->ContactId = usrQ->toInt(QStringLiteral("cu_id"));
    FR_CRM_Butt->PressKey(1);
}

void TFR_CRM::FrameShown() {
    if (!F_Main->Ready || !F_Main->OperatorLoggedIn())
        return;
    BuildLetterBar();
    // Read after the bar is built. The "*" entry is passed as 0, the same key its button sends.
    const QChar current = m_list->currentLetter();
    FilterByInitial(current == QLatin1Char('*') ? 0 : current.unicode(), true);
    dbg_users->setFocus();
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_CRM_Butt::TFR_CRM_Butt() : TButtonFrameBase("TFR_CRM_Butt", "FR_CRM_Butt") {
    QGroupBox* g = CreateGroup("gb_crmmuv", QStringLiteral("[ CRM műveletek ]"));
    sb_crm_1 = AddKeyButton(1, "sb_crm_1", QStringLiteral("F1 - Ügyfél"),
                            [](QObject*) { F_Main->ShowFrames(FR_CRM_Ugyfel, FR_CRM_UgyfelButt); });
    // Both frames are looked up by name at each press, so they need not exist when this button is
    // made.
    sb_crm_2 = AddKeyButton(2, "sb_crm_2", QStringLiteral("F2 - Kérdőívek"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_CRM_Kerdoiv")),
                           FindForm(QStringLiteral("FR_CRM_KerdoivButt")));
    });
    sb_crm_3 = AddKeyButton(3, "sb_crm_3", QStringLiteral("F3 - Levélküldés"),
                            [](QObject*) { F_Main->ShowFrames(FR_email, FR_email_butt); });
    sb_crm_4 = AddKeyButton(4, "sb_crm_4", QStringLiteral("F4 - Irattár"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_Irattar")),
                           FindForm(QStringLiteral("FR_Irattar_Butt")));
    });
    // Segmentation is not built: the button has neither an action nor a key.
    sb_crm_5 =
        SpeedButton(g, "sb_crm_5", QStringLiteral("F5 - Szegmentáció"), QRect(5, 15 + 35 * 4, 160, 35));
}
