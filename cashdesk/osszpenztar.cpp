/*
 * Records one summary closing over the registers of a club, and shows and prints the recorded
 * ones. ShownSummaryId drives the screen: 0 means that no recorded summary is on view, another
 * value names the one that is, and the count rows are filtered to it. Moving in the list fires
 * afterScroll, and ShowSummary copies the row into the edits and takes its id. NewSummaryClosing
 * goes back to 0, the only state in which CloseAllRegisters records. SummaryClosing does the
 * recording and supplies the queries, while this screen asks, shows and reports errors.
 */
#include "osszpenztar.h"

#include "clock.h"
#include "closingprint.h"
#include "controls.h"
#include "countpanel.h"
#include "dataset.h"
#include "dbgrid.h"
#include "gridfilter.h"
#include "hulocale.h"
#include "klubok.h"
#include "login.h"
#include "main.h"
#include "pzaras.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFR_osszpenztar* FR_osszpenztar = nullptr;
TFR_osszpenztar_butt* FR_osszpenztar_butt = nullptr;

TFR_osszpenztar::TFR_osszpenztar() : TFrameBase("TFR_osszpenztar", "FR_osszpenztar") {
    RegisterListLoader(QStringLiteral("FR_osszpenztar"), QStringLiteral("LoadSummaryList"),
                       [this] { LoadSummaryList(); });
    RegisterListLoader(QStringLiteral("FR_osszpenztar"), QStringLiteral("OpenSummaryItems"),
                       [this] { OpenSummaryItems(); });

    p_osszpz = ::Panel(this, "p_osszpz", QStringLiteral("Összes pénztár zárás"), QRect(0, 0, 676, 22));
    gb_osszpz =
        GroupBox(this, "gb_osszpz", QStringLiteral("[ Összes pénztár zárás ]"), QRect(2, 26, 453, 404));
    QWidget* g = gb_osszpz;
    {
        const int y = ClosingFieldTop(0);
        Label(g, "l_opklub", QStringLiteral("Klub azonosító :"), QRect(8, y + 3, 148, 16));
        e_opklubid = Edit(g, "e_opklubid", QRect(160, y, 40, 21));
        e_opklubid->setReadOnly(true);
        e_opklubname = Edit(g, "e_opklubname", QRect(202, y, 200, 21));
        const int y1 = ClosingFieldTop(1);
        Label(g, "l_osszzaras", QStringLiteral("Összesítő zárás mikorra :"), QRect(8, y1 + 3, 148, 16));
        dt_osszzaras = DateTimePicker(g, "dt_osszzaras", QRect(160, y1, 110, 21));
        dt_osszzaras->setDisplayFormat(QStringLiteral("yyyy. MM. dd.")); // the Hungarian short date
    }
    e_osszpz_datum =
        AddClosingField(g, 2, "l_osszpz_datum", QStringLiteral("Dátum :"), "e_osszpz_datum", false);
    e_osszpz_login =
        AddClosingField(g, 3, "l_osszpz_login", QStringLiteral("Készítette : "), "e_osszpz_login", false);
    e_osszpz_bank = AddClosingField(g, 4, "l_osszpz_bank", QStringLiteral("Bankkártyás fizetés :"),
                                    "e_osszpz_bank", true);
    e_osszpz_egeszseg = AddClosingField(g, 5, "l_osszpz_egeszseg", QStringLiteral("Egészségpénztár :"),
                                        "e_osszpz_egeszseg", true);
    e_osszpz_utalasos =
        AddClosingField(g, 6, "l_osszpz_utalasos", QStringLiteral("Utalásos :"), "e_osszpz_utalasos", true);
    e_osszpz_utalvanyos = AddClosingField(g, 7, "l_osszpz_utalvanyos", QStringLiteral("Utalványos :"),
                                          "e_osszpz_utalvanyos", true);
    e_osszpz_udulcsekk = AddClosingField(g, 8, "l_osszpz_udulcsekk", QStringLiteral("Üdülési csekk :"),
                                         "e_osszpz_udulcsekk", true);
    e_osszpz_bevetel = AddClosingField(g, 9, "l_osszpz_bevetel", QStringLiteral("Bevétel összesen :"),
                                       "e_osszpz_bevetel", true);
    e_osszpz_kiadas = AddClosingField(g, 10, "l_osszpz_kiadas", QStringLiteral("Kiadás összesen :"),
                                      "e_osszpz_kiadas", true);
    e_osszpz_egyenleg =
        AddClosingField(g, 11, "l_osszpz_egyenleg", QStringLiteral("Egyenleg :"), "e_osszpz_egyenleg", true);
    e_osszp_nyitasra = AddClosingField(g, 12, "l_osszp_nyitasra", QStringLiteral("Pénztárakban maradt :"),
                                       "e_osszp_nyitasra", true);
    // Made writable because the operator types this amount; CloseAllRegisters reads it as the
    // money left in the registers.
    e_osszp_nyitasra->setReadOnly(false);
    e_osszszamolt = AddClosingField(g, 13, "l_osszszamolt", QStringLiteral("Elszámolt összeg össz. :"),
                                    "e_osszszamolt", true);
    e_osszpz_elteres =
        AddClosingField(g, 14, "l_osszpz_elteres", QStringLiteral("Eltérés :"), "e_osszpz_elteres", true);

    gb_osszpz_teteles =
        GroupBox(this, "gb_osszpz_teteles", QStringLiteral("[ Tételes zárás ]"), QRect(459, 26, 215, 404));
    p_osszpenzek = new CountPanel(gb_osszpz_teteles, "p_osszpenzek", QRect(5, 18, 184, 370), "ud_osszpenzek",
                                  QRect(192, 18, 17, 370));
    connect(p_osszpenzek, &CountPanel::countChanged, this,
            [this] { e_osszszamolt->setText(HuAmount(CountedTotal())); });

    // The main form may not exist yet, and then the data sets start without a connection; the
    // methods that open them set F_Main->DB first.
    osszpzQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    osszpzQ->setObjectName(QStringLiteral("osszpzQ"));
    osszpzQ->setKeyField(QStringLiteral("pzo_id"));
    osszpztQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    osszpztQ->setObjectName(QStringLiteral("osszpztQ"));
    osszpztQ->setKeyField(QStringLiteral("pzto_id"));
    m_printRow = new DataSet(F_Main ? F_Main->DB : nullptr, this);

    dbg_oszzpz = DBGrid(this, "dbg_oszzpz", QRect(2, 436, 453, 169));
    dbg_oszzpz->setDataSet(osszpzQ);
    dbg_oszzpz->setColumns(
        {{QStringLiteral("mikorra"), QStringLiteral("Dátum"), 70},
         {QStringLiteral("pzo_login"), QStringLiteral("Készítette"), 70},
         {QStringLiteral("kv_klubid"), QStringLiteral("Klub"), 35},
         {QStringLiteral("pzo_ossz_be"), QStringLiteral("Összes Bevétel"), 80, true, 2},
         {QStringLiteral("pzo_ossz_ki"), QStringLiteral("Összes Kiadás"), 80, true, 2},
         {QStringLiteral("pzo_egyenleg"), QStringLiteral("Egyenleg"), 80, true, 2},
         {QStringLiteral("pzo_ossznyitasra"), QStringLiteral("Nyitásra össz."), 80, true, 2},
         {QStringLiteral("pzo_teteles"), QStringLiteral("Elszámolt összeg össz."), 90, true, 2},
         {QStringLiteral("pzo_elteres"), QStringLiteral("Eltérés"), 80, true, 2}});
    dbg_pz_teteles = AddCountsGrid(this, osszpztQ, "pzto_menny");
    gb_osszpz_szures = AddClubFilter(this, "gb_osszpz_szures", "l_osszpz_klub", "e_osszpz_klubid",
                                     "e_osszpz_klubname", &e_osszpz_klubid, &e_osszpz_klubname);

    connect(osszpzQ, &DataSet::afterScroll, this, &TFR_osszpenztar::ShowSummary);
    // textChanged also fires for setText, so a club put in by QuickLocateClub reaches
    // ClosingClubId without a further call.
    connect(e_opklubid, &QLineEdit::textChanged, this,
            [this] { ClosingClubId = WholeNumberOf(e_opklubid->text()); });
    // Picking a club in the filter changes this id and rereads the list at once. The login test
    // keeps a change made before login from starting a query.
    connect(e_osszpz_klubid, &QLineEdit::textChanged, this, [this] {
        if (F_Main && F_Main->OperatorLoggedIn())
            LoadSummaryList();
    });
    for (QWidget* w : std::initializer_list<QWidget*>{e_opklubname, e_osszpz_klubname, dbg_oszzpz})
        w->installEventFilter(this);
    // The property marks the two id edits for eventFilter, which passes their focus on to the
    // matching name edit.
    for (QWidget* w : std::initializer_list<QWidget*>{e_opklubid, e_osszpz_klubid}) {
        w->setProperty("ownFocusHandlers", true);
        w->installEventFilter(this);
    }
}

TFR_osszpenztar::~TFR_osszpenztar() {
    // Both registered functions capture this, so empty ones take their place before the frame is
    // gone.
    RegisterListLoader(QStringLiteral("FR_osszpenztar"), QStringLiteral("LoadSummaryList"), {});
    RegisterListLoader(QStringLiteral("FR_osszpenztar"), QStringLiteral("OpenSummaryItems"), {});
}

// Built on first use and again when F_Main->DB points to another connection, since the object is
// tied to the one it was made with. The desk can change on the same connection, so it is set on
// each call.
SummaryClosing& TFR_osszpenztar::closing() {
    if (!m_closing || &m_closing->connection() != F_Main->DB)
        m_closing = std::make_unique<SummaryClosing>(*F_Main->DB, CurrentDesk());
    m_closing->setDesk(CurrentDesk());
    return *m_closing;
}

Money TFR_osszpenztar::CountedTotal() const {
    return p_osszpenzek->CountedTotal;
}

// ---- The lists -----------------------------------------------------------------------------------------

void TFR_osszpenztar::LoadSummaryList() {
    if (!F_Main || !F_Main->DB)
        return;
    osszpzQ->setConnection(F_Main->DB);
    QString err;
    if (!osszpzQ->open(SummaryClosing::ListSql(WholeNumberOf(e_osszpz_klubid->text())), &err))
        F_Main->ShowDbError(err);
}

void TFR_osszpenztar::OpenSummaryItems() {
    if (!F_Main || !F_Main->DB)
        return;
    osszpztQ->setConnection(F_Main->DB);
    QString err;
    if (!osszpztQ->open(SummaryClosing::ItemsSql(), &err)) {
        F_Main->ShowDbError(err);
        return;
    }
    // ItemsSql takes no summary id, so the opened rows are narrowed here to the summary on view.
    // Moving through the list then needs only a new filter, not a new query.
    filterCounts(ShownSummaryId);
}

// Called wherever ShownSummaryId changes, so that the counts on the screen and on paper belong to
// the same summary; for id 57 the filter reads pzto_zarasid=57. Before the counts are opened
// nothing happens, and OpenSummaryItems applies the filter later.
void TFR_osszpenztar::filterCounts(int summaryId) {
    if (osszpztQ->isOpen())
        osszpztQ->setFilter(QStringLiteral("pzto_zarasid=%1").arg(summaryId));
}

// ---- Showing and preparing --------------------------------------------------------------------------------

void TFR_osszpenztar::FrameShown() {
    if (!F_Main)
        return;
    // Defaults for a new closing. ShowSummary at the end replaces the date when the list has a
    // current row, so today stays only without one.
    dt_osszzaras->setDate(Clock::today());
    e_opklubid->setText(QString::number(F_Main->ClubId));
    e_opklubname->setText(F_Main->ClubName);
    // setText sends no textChanged when the text is already the same, so the club is also set
    // directly.
    ClosingClubId = F_Main->ClubId;
    // The count panel is made from the rows of the FR_pzaras screen, so it can be built only while
    // that data set is open; otherwise it stays as it is. It has to be built before it is laid
    // out.
    if (FR_pzaras && FR_pzaras->ppenzQ->isOpen()) {
        p_osszpenzek->BuildCountPanel(FR_pzaras->ppenzQ);
        p_osszpenzek->LayoutCountPanel();
    }
    ShowSummary();
}

void TFR_osszpenztar::ShowSummary() {
    if (!osszpzQ->isOpen())
        return;
    // A negative record number means no current row, as in an empty list. The edits keep their
    // contents, but with id 0 CloseAllRegisters may record and PrintSummary does nothing.
    if (osszpzQ->recNo() < 0) {
        ShownSummaryId = 0;
        filterCounts(0);
        return;
    }
    const DataSet& q = *osszpzQ;
    dt_osszzaras->setDate(q.date(QStringLiteral("pzo_mikorra")));
    e_osszpz_datum->setText(ClosingDateTimeText(q.value(QStringLiteral("pzo_date")).toDateTime()));
    e_osszpz_login->setText(q.str(QStringLiteral("pzo_login")));
    const std::pair<QLineEdit*, const char*> amounts[] = {
        {e_osszpz_bevetel, "pzo_ossz_be"},         {e_osszpz_kiadas, "pzo_ossz_ki"},
        {e_osszpz_egyenleg, "pzo_egyenleg"},       {e_osszpz_elteres, "pzo_elteres"},
        {e_osszpz_bank, "pzo_osszbank"},           {e_osszpz_egeszseg, "pzo_osszegeszseg"},
        {e_osszpz_utalasos, "pzo_osszutalasos"},   {e_osszpz_utalvanyos, "pzo_osszutalvanyos"},
        {e_osszpz_udulcsekk, "pzo_osszudulcsekk"}, {e_osszszamolt, "pzo_teteles"},
        {e_osszp_nyitasra, "pzo_ossznyitasra"}};
    for (const auto& [edit, field] : amounts)
        edit->setText(HuAmount(q.money(QString::fromLatin1(field))));
    ShownSummaryId = q.toInt(QStringLiteral("pzo_id"));
    filterCounts(ShownSummaryId);
}

// Only the screen is reset. The list keeps its row, so entering the grid or moving in it shows a
// recorded summary again and ends the preparation.
void TFR_osszpenztar::NewSummaryClosing() {
    ShownSummaryId = 0;
    e_opklubid->setText(QString::number(F_Main->ClubId));
    e_opklubname->setText(F_Main->ClubName);
    filterCounts(0);
    for (QLineEdit* e : {e_osszpz_datum, e_osszpz_login, e_osszpz_bank, e_osszpz_egeszseg, e_osszpz_utalasos,
                         e_osszpz_utalvanyos, e_osszpz_udulcsekk, e_osszpz_bevetel, e_osszpz_kiadas,
                         e_osszpz_egyenleg, e_osszp_nyitasra, e_osszszamolt, e_osszpz_elteres})
        e->clear();
    dt_osszzaras->setDate(Clock::today());
    p_osszpenzek->ResetCounts();
}

// The edits and the amounts are matched by position: income, expense, balance, difference, then
// the payment sums, so both orders must change together. The counted and left amounts are not
// touched. Date and name come from the clock and the login, not from the stored record.
void TFR_osszpenztar::showRow(const SummaryClosingRow& row) {
    ShowClosingAmounts({e_osszpz_bevetel, e_osszpz_kiadas, e_osszpz_egyenleg, e_osszpz_elteres, e_osszpz_bank,
                        e_osszpz_egeszseg, e_osszpz_utalasos, e_osszpz_utalvanyos, e_osszpz_udulcsekk},
                       row.income, row.expense, row.balance, row.difference, row.sums);
    e_osszpz_datum->setText(ClosingNowText());
    e_osszpz_login->setText(F_Main->LoginName);
}

// ---- Recording and printing ------------------------------------------------------------------------------

void TFR_osszpenztar::CloseAllRegisters() {
    TF_Main* m = F_Main;
    const QDate day = dt_osszzaras->date();
    if (ShownSummaryId != 0) {
        m->AddMessage(QStringLiteral("opz_ezid"), 0, true);
        return;
    }
    if (ClosingClubId == 0) {
        m->AddMessage(QStringLiteral("opz_nklub"), 0, true);
        return;
    }
    // Zero is allowed but has to be confirmed, here for the counted money and below for the money
    // left; a No ends the call before anything is recorded.
    if (CountedTotal().isZero() && !m->AskYesNo(QStringLiteral("pz_0ok")))
        return;
    const Money left = TypedAmount(e_osszp_nyitasra->text());
    if (left.isZero() && !m->AskYesNo(QStringLiteral("ony_0ok")))
        return;
    SummaryClosingRow row;
    const int id = closing().Close(ClosingClubId, day, left, p_osszpenzek->counts(), &row);
    if (id == 0) {
        // A failure with a message key is shown by that key, another one as the database's error
        // text. m_closing is read directly because it is the object that just failed.
        if (!m_closing->lastMessageKey().isEmpty())
            m->AddMessage(m_closing->lastMessageKey(), 0, true);
        else
            m->ShowDbError(m_closing->lastError());
        return;
    }
    QString err;
    // The new row can be located only after the refresh has brought it into the list. Either step
    // can scroll the list and change ShownSummaryId through ShowSummary, so the id is assigned
    // after both.
    osszpzQ->refresh(&err);
    osszpztQ->refresh(&err);
    m->LocateInt(osszpzQ, QStringLiteral("pzo_id"), id);
    // Shown whether or not the list's club filter lists it, so that F2 does not record it again.
    ShownSummaryId = id;
    filterCounts(id);
    showRow(row);
    m->AddMessage(QStringLiteral("pz_ok"), 1, true);
}

void TFR_osszpenztar::PrintSummary() {
    if (!osszpzQ->isOpen() || ShownSummaryId == 0)
        return;
    m_printRow->setConnection(F_Main->DB);
    QString err;
    // Read by id rather than taken from the list, so a summary that the club filter leaves out can
    // still be printed. The counts come from osszpztQ, already filtered to the same id.
    if (!m_printRow->open(SummaryClosing::RowSql(ShownSummaryId), &err)) {
        F_Main->ShowDbError(err);
        return;
    }
    F_print_osszpz->Prepare(osszpztQ, m_printRow, ClosingText("ossz_tit"));
    F_print_osszpz->Preview(this);
}

// ---- Handlers ------------------------------------------------------------------------------------------

bool TFR_osszpenztar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        QWidget* w = qobject_cast<QWidget*>(watched);
        if (w && w->property("ownFocusHandlers").toBool()) {
            if (event->type() == QEvent::FocusOut) {
                F_Main->ControlExit(w);
                return false;
            }
            // Reported before the focus moves: setFocus takes the focus from the id edit at once,
            // and that FocusOut comes back through this filter and calls ControlExit.
            F_Main->ControlEnter(w);
            (w == e_opklubid ? e_opklubname : e_osszpz_klubname)->setFocus();
        } else if (w == dbg_oszzpz && event->type() == QEvent::FocusIn) {
            ShowSummary();
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return keyDown(watched, static_cast<QKeyEvent*>(event));
    return TFrameBase::eventFilter(watched, event);
}

// True means that the picker used the key and the edit does not get it; false passes it on. Keys
// of the grid and of the id edits go through unchanged.
bool TFR_osszpenztar::keyDown(QObject* watched, QKeyEvent* e) {
    if (watched == e_opklubname)
        return TFR_klubok::QuickLocateClub(e_opklubname, e_opklubid, e);
    if (watched == e_osszpz_klubname)
        return TFR_klubok::QuickLocateClub(e_osszpz_klubname, e_osszpz_klubid, e);
    return false;
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_osszpenztar_butt::TFR_osszpenztar_butt()
    : TButtonFrameBase("TFR_osszpenztar_butt", "FR_osszpenztar_butt") {
    gb_osszp_muv = CreateGroup("gb_osszp_muv", QStringLiteral("[ Összesítő zárás ]"));
    // The filter form may be absent, and then F1 does nothing.
    sb_osszp_1 = AddKeyButton(1, "sb_osszp_1", QStringLiteral("F1 - Keresés"), [](QObject*) {
        if (FR_filter)
            FR_filter->ToggleForGrid(FR_osszpenztar->dbg_oszzpz);
    });
    sb_osszp_2 = AddKeyButton(2, "sb_osszp_2", QStringLiteral("F2 - Összes pénztár zárás"),
                              [](QObject*) { FR_osszpenztar->CloseAllRegisters(); });
    sb_osszp_4 = AddKeyButton(4, "sb_osszp_4", QStringLiteral("F4 - Új összesítő zárás"),
                              [](QObject*) { FR_osszpenztar->NewSummaryClosing(); });
    sb_osszp_7 = AddKeyButton(7, "sb_osszp_7", QStringLiteral("F7 - Összesítő nyomtatás"),
                              [](QObject*) { FR_osszpenztar->PrintSummary(); });
}
