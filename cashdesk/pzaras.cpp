#include "pzaras.h"

#include "hulocale.h"
#include "pickers.h"

#include "clock.h"
#include "closingprint.h"
#include "controls.h"
#include "countpanel.h"
#include "dataset.h"
#include "dbgrid.h"
#include "forms.h"
#include "klubok.h"
#include "login.h"
#include "main.h"
#include "osszpenztar.h"
#include "penztarak.h"
#include "pickers.h"
#include "rowcolors.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

TFR_pzaras* FR_pzaras = nullptr;
TFR_pzaras_butt* FR_pzaras_butt = nullptr;

QColor ClosingRowColor(Money difference, bool selected) {
    const qint64 whole = difference.units() / Money::Scale; // taken as a whole number by truncation
    if (whole < 0)
        return selected ? QColor(128, 0, 0) : QColor(255, 0, 0);
    if (whole > 0)
        return selected ? QColor(0, 128, 0) : QColor(0, 255, 0);
    return QColor();
}

TFR_pzaras::TFR_pzaras() : TFrameBase("TFR_pzaras", "FR_pzaras") {
    SessionHooks().isRegisterOpen = [this](int registerId) { return IsRegisterOpen(registerId); };
    RegisterListLoader(QStringLiteral("FR_pzaras"), QStringLiteral("LoadClosingList"),
                       [this] { LoadClosingList(); });

    p_pzaras = ::Panel(this, "p_pzaras", QStringLiteral("Pénztár zárás / nyitás"), QRect(0, 0, 676, 22));
    gb_pzaras =
        GroupBox(this, "gb_pzaras", QStringLiteral("[ Pénztár zárás / nyitás ]"), QRect(2, 26, 453, 404));

    // The panel's rows, top to bottom.
    {
        const int y = ClosingFieldTop(0);
        Label(gb_pzaras, "l_pz_penztar", QStringLiteral("Pénztár :"), QRect(8, y + 3, 148, 16));
        e_pz_penztar = Edit(gb_pzaras, "e_pz_penztar", QRect(160, y, 40, 21));
        e_pz_penztar->setReadOnly(true);
        e_pz_penztar_name = Edit(gb_pzaras, "e_pz_penztar_name", QRect(202, y, 200, 21));
    }
    QWidget* g = gb_pzaras;
    QList<QWidget*>* closing = &m_closingFields;
    e_pz_datum = AddClosingField(g, 1, "l_pz_datum", QStringLiteral("Dátum :"), "e_pz_datum", false);
    e_pz_login = AddClosingField(g, 2, "l_pz_login", QStringLiteral("Készítette : "), "e_pz_login", false);
    e_pz_tipus = AddClosingField(g, 3, "l_pz_tipus", QStringLiteral("Típus :"), "e_pz_tipus", false);
    e_pz_bevetel =
        AddClosingField(g, 4, "l_pz_bevetel", QStringLiteral("Bevétel :"), "e_pz_bevetel", true, closing);
    e_nyitas =
        AddClosingField(g, 5, "l_nyitas", QStringLiteral("Nyitás :"), "e_nyitas", true, &m_openingFields);
    e_nyitas->setReadOnly(false);
    e_pz_kiadas =
        AddClosingField(g, 6, "l_pz_kiadas", QStringLiteral("Kiadás :"), "e_pz_kiadas", true, closing);
    e_pz_egyenleg =
        AddClosingField(g, 7, "l_pz_egyenleg", QStringLiteral("Egyenleg :"), "e_pz_egyenleg", true, closing);
    e_szamolt =
        AddClosingField(g, 8, "l_szamolt", QStringLiteral("Tételes összeg :"), "e_szamolt", true, closing);
    e_pz_elteres =
        AddClosingField(g, 9, "l_pz_elteres", QStringLiteral("Eltérés :"), "e_pz_elteres", true, closing);
    e_pz_bank = AddClosingField(g, 10, "l_pz_bank", QStringLiteral("Bankkártyás fizetés :"), "e_pz_bank",
                                true, closing);
    e_pz_egeszseg = AddClosingField(g, 11, "l_pz_egeszseg", QStringLiteral("Egészségpénztár :"),
                                    "e_pz_egeszseg", true, closing);
    e_pz_utalasos =
        AddClosingField(g, 12, "l_pz_utalasos", QStringLiteral("Utalásos :"), "e_pz_utalasos", true, closing);
    e_pz_utalvanyos = AddClosingField(g, 13, "l_pz_utalvanyos", QStringLiteral("Utalványos :"),
                                      "e_pz_utalvanyos", true, closing);
    e_pz_udul_csekk = AddClosingField(g, 14, "l_pz_udul_csekk", QStringLiteral("Üdülési csekk :"),
                                      "e_pz_udul_csekk", true, closing);
    e_nyitasra = AddClosingField(g, 15, "l_nyitasra", QStringLiteral("Nyitásra bentmarad :"), "e_nyitasra",
                                 true, closing);
    e_nyitasra->setReadOnly(false);

    gb_pz_teteles = GroupBox(this, "gb_pz_teteles", QStringLiteral("[ Tételes zárás / nyitás ]"),
                             QRect(459, 26, 215, 404));
    p_penzek = new CountPanel(gb_pz_teteles, "p_penzek", QRect(5, 18, 184, 370), "ud_penzek",
                              QRect(192, 18, 17, 370));
    connect(p_penzek, &CountPanel::countChanged, this, &TFR_pzaras::countChanged);

    pzarasQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    pzarasQ->setObjectName(QStringLiteral("pzarasQ"));
    pzarasQ->setKeyField(QStringLiteral("pz_id"));
    pztetelesQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    pztetelesQ->setObjectName(QStringLiteral("pztetelesQ"));
    ppenzQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    ppenzQ->setObjectName(QStringLiteral("ppenzQ"));
    printQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    printQ->setObjectName(QStringLiteral("printQ"));

    dbg_pzaras = DBGrid(this, "dbg_pzaras", QRect(2, 436, 453, 169));
    dbg_pzaras->setDataSet(pzarasQ);
    dbg_pzaras->setItemDelegate(new RowColorDelegate(
        [this](int row, bool selected) {
            return ClosingRowColor(Money::fromVariant(pzarasQ->valueAt(row, QStringLiteral("pz_elteres"))),
                                   selected);
        },
        dbg_pzaras));
    dbg_pzaras->setColumns({{QStringLiteral("nyz"), QStringLiteral("Típus"), 60},
                            {QStringLiteral("pz_date"), QStringLiteral("Dátum"), 110},
                            {QStringLiteral("pz_bevetel"), QStringLiteral("Bevétel"), 80, true, 2},
                            {QStringLiteral("pz_kiadas"), QStringLiteral("Kiadás"), 80, true, 2},
                            {QStringLiteral("pz_nyitasra"), QStringLiteral("Nyitásra"), 80, true, 2},
                            {QStringLiteral("egyen"), QStringLiteral("Egyenleg"), 80, true, 2},
                            {QStringLiteral("elszamolt"), QStringLiteral("Elszámolt Összeg"), 90, true, 2},
                            {QStringLiteral("pz_elteres"), QStringLiteral("Eltérés"), 80, true, 2}});
    dbg_pz_teteles = AddCountsGrid(this, pztetelesQ, "pzt_menny");
    gb_pz_szures = AddClubFilter(this, "gb_pz_szures", "l_pz_klub", "e_pz_klubid", "e_pz_klubname",
                                 &e_pz_klubid, &e_pz_klubname);

    connect(e_pz_penztar, &QLineEdit::textChanged, this, &TFR_pzaras::registerEditChanged);
    connect(e_pz_klubid, &QLineEdit::textChanged, this, [this] {
        if (F_Main && F_Main->OperatorLoggedIn())
            LoadClosingList();
    });
    for (QWidget* w : std::initializer_list<QWidget*>{e_pz_penztar_name, e_pz_klubname, e_nyitas, e_nyitasra})
        w->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{e_pz_penztar, e_pz_klubid}) {
        w->setProperty("ownFocusHandlers", true);
        w->installEventFilter(this);
    }
    ShowOpeningPanel();
}

TFR_pzaras::~TFR_pzaras() {
    RegisterListLoader(QStringLiteral("FR_pzaras"), QStringLiteral("LoadClosingList"), {});
    SessionHooks().isRegisterOpen = {};
}

RegisterClosing& TFR_pzaras::closing() {
    if (!m_closing || &m_closing->connection() != F_Main->DB)
        m_closing = std::make_unique<RegisterClosing>(*F_Main->DB, CurrentDesk());
    m_closing->setDesk(CurrentDesk());
    return *m_closing;
}

bool TFR_pzaras::showRecorded(int id) {
    if (id == 0) {
        reportFailure();
        return false;
    }
    QString err;
    pzarasQ->refresh(&err);
    F_Main->LocateInt(pzarasQ, QStringLiteral("pz_id"), id);
    LoadClosingItems(id);
    return true;
}

void TFR_pzaras::reportFailure() {
    if (!m_closing->lastMessageKey().isEmpty())
        F_Main->AddMessage(m_closing->lastMessageKey(), 0, true);
    else if (!m_closing->lastError().isEmpty())
        F_Main->ShowDbError(m_closing->lastError());
}

Money TFR_pzaras::CountedTotal() const {
    return p_penzek->CountedTotal;
}

bool TFR_pzaras::IsRegisterOpen(int registerId) {
    if (!F_Main || !F_Main->DB)
        return false;
    RegisterClosing& c = closing();
    switch (c.ReadRegisterState(registerId)) {
    case CashBook::RegisterState::Open:
        return true;
    case CashBook::RegisterState::Closed:
        return false;
    case CashBook::RegisterState::Failed:
        F_Main->ShowDbError(c.lastError());
        break;
    case CashBook::RegisterState::NeverOpened:
        break;
    }
    F_Main->AddMessage(QStringLiteral("pzny_err"), 0, true);
    return false;
}

QString TFR_pzaras::GetRegisterName(int registerId) {
    return F_Main->LookupValue(QStringLiteral("pz_name"), QStringLiteral("kv_penztarak"),
                               Sql(QStringLiteral("pz_id = ?"), {registerId}));
}

// ---- The list ------------------------------------------------------------------------------------------

void TFR_pzaras::LoadClosingList() {
    if (!F_Main || !F_Main->DB)
        return;
    // The type column in the current language, computed as each row is read.
    const QString opening = ClosingText("pz_nyit");
    const QString closingText = ClosingText("pz_zar");
    pzarasQ->setConnection(F_Main->DB);
    pzarasQ->setCalculatedFields(
        {QStringLiteral("nyz")}, {QMetaType::fromType<QString>()},
        [opening, closingText, col = -1, nyz = -1](const DataSet& ds, DataSet::Row& row) mutable {
            if (col < 0 || nyz < 0) {
                col = ds.fieldIndex(QStringLiteral("pz_nyitas"));
                nyz = ds.fieldIndex(QStringLiteral("nyz"));
            }
            row[size_t(nyz)] = row[size_t(col)].toInt() == 1 ? opening : closingText;
        });
    QString err;
    if (!pzarasQ->open(RegisterClosing::ListSql(WholeNumberOf(e_pz_klubid->text())), &err)) {
        F_Main->ShowDbError(err);
        return;
    }
    pzarasQ->first();
    ppenzQ->setConnection(F_Main->DB);
    if (!ppenzQ->open(RegisterClosing::DenominationsSql(), &err))
        F_Main->ShowDbError(err);
}

void TFR_pzaras::LoadClosingItems(int closingId) {
    pztetelesQ->setConnection(F_Main->DB);
    QString err;
    if (!pztetelesQ->open(RegisterClosing::ItemsSql(closingId), &err))
        F_Main->ShowDbError(err);
}

// ---- Activation and the mode --------------------------------------------------------------------------

void TFR_pzaras::setRegisterEdits(int id, const QString& name) {
    const QSignalBlocker quiet(e_pz_penztar);
    e_pz_penztar->setText(QString::number(id));
    e_pz_penztar_name->setText(name);
}

void TFR_pzaras::FrameShown() {
    if (!F_Main)
        return;
    const bool loggedIn = F_Main->DB && F_Main->OperatorLoggedIn();
    if (F_Main->Ready && loggedIn)
        LoadClosingList();
    p_penzek->BuildCountPanel(ppenzQ);
    p_penzek->LayoutCountPanel();
    if (RequestedRegisterId != 0) {
        setRegisterEdits(RequestedRegisterId, RequestedRegisterName);
        CurrentRegisterId = RequestedRegisterId;
        RequestedRegisterId = 0;
        RequestedRegisterName.clear();
    } else {
        setRegisterEdits(F_Main->RegisterId, F_Main->RegisterName);
        CurrentRegisterId = F_Main->RegisterId;
    }
    if (loggedIn)
        RefreshState();
}

void TFR_pzaras::RefreshState() {
    if (pzarasQ->isOpen())
        pzarasQ->setFilter(QStringLiteral("pz_penztar=%1").arg(CurrentRegisterId));
    RegisterOpen = IsRegisterOpen(CurrentRegisterId) ? 1 : 0;
    if (RegisterOpen == 1) {
        TypeText = ClosingText("pz_zar");
        ShowClosingPanel();
        e_nyitasra->setFocus();
    } else {
        TypeText = ClosingText("pz_nyit");
        ShowOpeningPanel();
        e_nyitas->setFocus();
    }
    ResetPanel();
    if (RegisterOpen != 1) {
        // The cash that the last closing left in the register, as the opening amount to confirm.
        Money left;
        if (closing().ReadLastClosing(CurrentRegisterId, &left))
            e_nyitas->setText(PlainAmountText(left));
        else
            F_Main->ShowDbError(m_closing->lastError());
    }
}

void TFR_pzaras::ResetPanel() {
    e_pz_tipus->setText(TypeText);
    e_pz_login->setText(F_Main->LoginName);
    e_pz_datum->setText(ClosingNowText());
    for (QLineEdit* e : {e_pz_bevetel, e_pz_kiadas, e_pz_egyenleg, e_szamolt, e_pz_elteres, e_pz_bank,
                         e_pz_egeszseg, e_pz_utalasos, e_pz_utalvanyos, e_pz_udul_csekk})
        e->clear();
    e_nyitasra->setText(QStringLiteral("0"));
    e_nyitas->setText(QStringLiteral("0"));
}

void TFR_pzaras::ShowClosingPanel() {
    showPanel(m_closingFields, m_openingFields);
}

void TFR_pzaras::ShowOpeningPanel() {
    showPanel(m_openingFields, m_closingFields);
}

void TFR_pzaras::showPanel(const QList<QWidget*>& shown, const QList<QWidget*>& hidden) {
    dbg_pzaras->setGeometry(dbg_pzaras->x(), 436, dbg_pzaras->width(), 169);
    gb_pzaras->resize(453, 404);
    for (QWidget* w : hidden)
        w->hide();
    for (QWidget* w : shown)
        w->show();
    gb_pz_teteles->show();
    dbg_pz_teteles->show();
}

void TFR_pzaras::countChanged() {
    if (RegisterOpen == 1)
        e_szamolt->setText(HuAmount(CountedTotal()));
    else
        e_nyitas->setText(PlainAmountText(CountedTotal()));
}

// ---- Opening and closing -------------------------------------------------------------------------------

void TFR_pzaras::OpenRegister(int registerId) {
    TF_Main* m = F_Main;
    const Money amount = TypedAmount(e_nyitas->text());
    RegisterOpen = IsRegisterOpen(registerId) ? 1 : 0;
    if (RegisterOpen == 1) {
        m->AddMessage(QStringLiteral("pny_mar"), 0, true);
        return;
    }
    if (amount.isZero() && !m->AskYesNo(QStringLiteral("pzt_nye")))
        return;
    if (!showRecorded(closing().OpenRegister(registerId, amount, p_penzek->counts())))
        return;
    m->AddMessage(QStringLiteral("pny_ok"), 1, true);
}

void TFR_pzaras::CloseRegister(int registerId) {
    TF_Main* m = F_Main;
    RegisterOpen = IsRegisterOpen(registerId) ? 1 : 0;
    if (RegisterOpen != 1) {
        m->AddMessage(QStringLiteral("pz_mar"), 0, true);
        return;
    }
    const Money left = TypedAmount(e_nyitasra->text());
    if (left.isZero() && !m->AskYesNo(QStringLiteral("pz_0nyit")))
        return;
    if (CountedTotal().isZero() && !m->AskYesNo(QStringLiteral("pz_0ok")))
        return;
    RegisterClosingRow row;
    if (!showRecorded(closing().CloseRegister(registerId, left, p_penzek->counts(), &row)))
        return;
    ShowClosingAmounts({e_pz_bevetel, e_pz_kiadas, e_pz_egyenleg, e_pz_elteres, e_pz_bank, e_pz_egeszseg,
                        e_pz_utalasos, e_pz_utalvanyos, e_pz_udul_csekk},
                       row.income, row.expense, row.balance, row.difference, row.sums);
    e_pz_datum->setText(ClosingNowText());
    m->AddMessage(QStringLiteral("pz_ok"), 1, true);
}

// ---- Printing ------------------------------------------------------------------------------------------

void TFR_pzaras::PrintClosing() {
    if (!pzarasQ->isOpen() || pzarasQ->recNo() < 0)
        return;
    const int id = pzarasQ->toInt(QStringLiteral("pz_id"));
    if (id == 0)
        return;
    const int registerId = pzarasQ->toInt(QStringLiteral("pz_penztar"));
    const bool opening = pzarasQ->toInt(QStringLiteral("pz_nyitas")) == 1;
    const QString caption = GetRegisterName(registerId) + QStringLiteral(" (%1)").arg(registerId);
    printQ->setConnection(F_Main->DB);
    QString err;
    if (!printQ->open(RegisterClosing::ItemsSql(id), &err)) {
        F_Main->ShowDbError(err);
        return;
    }
    if (printQ->isEmpty())
        return; // a row without counts prints nothing
    if (opening) {
        F_printnyitas->Prepare(printQ, pzarasQ, ClosingText("pz_nyit"), caption);
        F_printnyitas->Preview(this);
    } else {
        F_pzaras->Prepare(printQ, pzarasQ, ClosingText("pz_zar"), caption);
        F_pzaras->Preview(this);
    }
}

// ---- Handlers ------------------------------------------------------------------------------------------

void TFR_pzaras::registerEditChanged() {
    if (!F_Main || F_Main->ContentFrame != this)
        return;
    CurrentRegisterId = WholeNumberOf(e_pz_penztar->text());
    if (F_Main->OperatorLoggedIn())
        RefreshState();
}

bool TFR_pzaras::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        QWidget* w = qobject_cast<QWidget*>(watched);
        if (w && w->property("ownFocusHandlers").toBool()) {
            if (event->type() == QEvent::FocusOut) {
                F_Main->ControlExit(w);
                return false;
            }
            F_Main->ControlEnter(w);
            (w == e_pz_penztar ? e_pz_penztar_name : e_pz_klubname)->setFocus();
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return keyDown(watched, static_cast<QKeyEvent*>(event));
    return TFrameBase::eventFilter(watched, event);
}

bool TFR_pzaras::keyDown(QObject* watched, QKeyEvent* e) {
    if (watched == e_nyitas || watched == e_nyitasra)
        return RefuseAmountKey(e);
    if (watched == e_pz_penztar_name)
        return RegisterPickerKey(e_pz_penztar_name, e_pz_penztar, e);
    if (watched == e_pz_klubname)
        return TFR_klubok::QuickLocateClub(e_pz_klubname, e_pz_klubid, e);
    return false;
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_pzaras_butt::TFR_pzaras_butt() : TButtonFrameBase("TFR_pzaras_butt", "FR_pzaras_butt") {
    gb_pz_muv = CreateGroup("gb_pz_muv", QStringLiteral("[ Pénztár zárás / nyitás ]"));
    sb_pz_2 = AddKeyButton(2, "sb_pz_2", QStringLiteral("F2 - Pénztár nyitás"), [](QObject*) {
        TFR_pzaras* s = FR_pzaras;
        if (s->CurrentRegisterId == 0)
            F_Main->AddMessage(QStringLiteral("e_nopz"), 0, true);
        else if (!s->e_nyitas->isHidden())
            s->OpenRegister(s->CurrentRegisterId);
        else
            s->ShowOpeningPanel();
    });
    sb_pz_3 = AddKeyButton(3, "sb_pz_3", QStringLiteral("F3 - Pénztár zárás"), [](QObject*) {
        TFR_pzaras* s = FR_pzaras;
        if (s->CurrentRegisterId == 0)
            F_Main->AddMessage(QStringLiteral("e_nopz"), 0, true);
        else if (!s->e_nyitas->isHidden())
            s->ShowClosingPanel();
        else
            s->CloseRegister(s->CurrentRegisterId);
    });
    sb_pz_7 = AddKeyButton(7, "sb_pz_7", QStringLiteral("F7 - Nyomtatás"),
                           [](QObject*) { FR_pzaras->PrintClosing(); });
    sb_pz_8 = AddKeyButton(8, "sb_pz_8", QStringLiteral("F8 - Összes Zárás/Nyitás"),
                           [](QObject*) { FR_pzaras->pzarasQ->setFilter(QString()); });
    sb_pz_9 = AddKeyButton(9, "sb_pz_9", QStringLiteral("F9 - Utolsó Év"), [](QObject*) {
        FR_pzaras->pzarasQ->setFilter(QStringLiteral("year=%1").arg(Clock::today().year()));
    });
    sb_pz_10 = AddKeyButton(10, "sb_pz_10", QStringLiteral("F10 - Utolsó Hónap"), [](QObject*) {
        FR_pzaras->pzarasQ->setFilter(QStringLiteral("month=%1").arg(Clock::today().month()));
    });
    sb_pz_11 = AddKeyButton(11, "sb_pz_11", QStringLiteral("F11 - Összesítő zárás"),
                            [](QObject*) { F_Main->ShowFrames(FR_osszpenztar, FR_osszpenztar_butt); });
    sb_pz_12 = AddKeyButton(12, "sb_pz_12", QStringLiteral("F12 - Pénztár"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_penztar")),
                           FindForm(QStringLiteral("FR_penztarbutt")));
    });
}
