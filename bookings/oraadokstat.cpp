/*
 * Shows the instructor statistics and feeds the printed pay list. A refresh, a move in the summary
 * grid and the two Build methods all end in compute, which reads the figures in one transaction
 * and then either shows the detail or clears it. The period, the held instructor, the pay and the
 * m_complete flag are the shared state: m_pay holds the figures behind the detail grid, and
 * PrintPayroll relies on the flag. m_building keeps cursor moves made during a computation from
 * starting another one.
 */
#include "oraadokstat.h"

#include "bookingsui.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "forms.h"
#include "main.h"
#include "preview.h"
#include "printberezes.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "transaction.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

TFR_OraadokStat* FR_OraadokStat = nullptr;
TFR_OraadokStat_Butt* FR_OraadokStat_Butt = nullptr;

namespace {
// showDetail fills its rows by position in this order, and the detail grid's columns use these
// names. Change all three together.
const QStringList DetailFields{QStringLiteral("dt"),      QStringLiteral("nap"),    QStringLiteral("tol"),
                               QStringLiteral("ig"),      QStringLiteral("terem"),  QStringLiteral("ot_name"),
                               QStringLiteral("letszam"), QStringLiteral("dj_penz")};
} // namespace

TFR_OraadokStat::TFR_OraadokStat() : TFrameBase("TFR_OraadokStat", "FR_OraadokStat") {
    osszegzettQ = ScreenList(this, "osszegzettQ", "u_id");
    reszletesQ = ScreenList(this, "reszletesQ");
    usersQ = ScreenList(this, "usersQ", "u_id");

    gb_orastat_szuro =
        GroupBox(this, "gb_orastat_szuro", QStringLiteral("Szűrési feltételek"), QRect(0, 0, 676, 50));
    Label(gb_orastat_szuro, "lc_orastat_idoszak", QStringLiteral("Időszak :"), QRect(8, 22, 70, 16));
    dtp_oraadostat_start = DateTimePicker(gb_orastat_szuro, "dtp_oraadostat_start", QRect(80, 19, 100, 21));
    Label(gb_orastat_szuro, "lc_orastat_kotojel", QStringLiteral("-"), QRect(186, 22, 10, 16));
    dtp_oraadostat_stop = DateTimePicker(gb_orastat_szuro, "dtp_oraadostat_stop", QRect(198, 19, 100, 21));
    sb_orastat_refresh = SpeedButton(gb_orastat_szuro, "sb_orastat_refresh", QStringLiteral("Frissítés"),
                                     QRect(314, 17, 100, 25));
    e_teacher_id = Edit(gb_orastat_szuro, "e_teacher_id", QRect(430, 19, 40, 21));
    e_teacher_name = Edit(gb_orastat_szuro, "e_teacher_name", QRect(474, 19, 190, 21));
    // Both edits are hidden yet still in use: the refresh takes the instructor from e_teacher_id,
    // and the missing-fee message takes the name from e_teacher_name.
    for (QLineEdit* e : {e_teacher_id, e_teacher_name}) {
        SetShowsData(e);
        e->setVisible(false);
    }
    const QDate today = Clock::today();
    // Both ends start on today, a period of one day. No figures are computed until a refresh
    // stores the period.
    dtp_oraadostat_start->setDate(today);
    dtp_oraadostat_stop->setDate(today);

    dbg_osszesito = DBGrid(this, "dbg_osszesito", QRect(0, 52, 676, 210));
    dbg_osszesito->setDataSet(osszegzettQ);
    dbg_osszesito->setColumns({{QStringLiteral("u_id"), QStringLiteral("Id"), 35},
                               {QStringLiteral("usernev"), QStringLiteral("Tanár"), 180},
                               {QStringLiteral("elmaradt"), QStringLiteral("Elmaradt"), 65},
                               {QStringLiteral("tartott"), QStringLiteral("Tartott"), 65},
                               {QStringLiteral("ossz"), QStringLiteral("Összes óra"), 75},
                               {QStringLiteral("osszl"), QStringLiteral("Összes látogató"), 100},
                               {QStringLiteral("atlagl"), QStringLiteral("Átlag látogató"), 100}});
    dbg_reszletes = DBGrid(this, "dbg_reszletes", QRect(0, 266, 676, 350));
    dbg_reszletes->setDataSet(reszletesQ);
    dbg_reszletes->setColumns({{QStringLiteral("dt"), QStringLiteral("Dátum"), 75},
                               {QStringLiteral("nap"), QStringLiteral("Napok"), 70},
                               {QStringLiteral("tol"), QStringLiteral("-tól"), 45},
                               {QStringLiteral("ig"), QStringLiteral("-ig"), 45},
                               {QStringLiteral("terem"), QStringLiteral("Terem"), 120},
                               {QStringLiteral("ot_name"), QStringLiteral("Óratípus"), 140},
                               {QStringLiteral("letszam"), QStringLiteral("Létszám"), 60},
                               {QStringLiteral("dj_penz"), QStringLiteral("Pénz"), 75}});
    Label(this, "lc_vegosszeg", QStringLiteral("Végösszeg :"), QRect(420, 625, 90, 16));
    e_vegosszeg = Edit(this, "e_vegosszeg", QRect(512, 622, 160, 21));
    e_vegosszeg->setReadOnly(true);
    SetShowsData(e_vegosszeg);

    // The list is handed over as a function, so the field asks for usersQ when it needs it; the
    // rows are loaded in FrameShown.
    m_teacher = new PickField(
        e_teacher_id, e_teacher_name, [this] { return usersQ; }, QStringLiteral("u_id"),
        QStringLiteral("name"), this);
    m_teacher->setQuickFilter(QStringLiteral("uk_id=6 or uk_id=5"));
    connect(sb_orastat_refresh, &QPushButton::clicked, this, &TFR_OraadokStat::sb_orastat_refreshClick);
    connect(e_teacher_name, &QLineEdit::returnPressed, this, &TFR_OraadokStat::sb_orastat_refreshClick);
    // Moving to another row of the summary recomputes the detail for that instructor.
    connect(osszegzettQ, &DataSet::afterScroll, this, &TFR_OraadokStat::osszegzettQAfterScroll);
}

// Gives usersQ its connection before opening it, and reads the list anew whenever this runs. A
// failure is reported and leaves the figures alone.
void TFR_OraadokStat::FrameShown() {
    QString err;
    usersQ->setConnection(F_Main->DB);
    if (!usersQ->open(Sql(QStringLiteral("select * from kw_dolgozok order by name")), &err))
        F_Main->ShowDbError(err);
}

// The one place that copies the pickers into m_from and m_to. A date changed without a refresh
// therefore affects neither a later detail nor the period printed on the pay list.
void TFR_OraadokStat::sb_orastat_refreshClick() {
    m_from = dtp_oraadostat_start->date().toString(QStringLiteral("yyyyMMdd"));
    m_to = dtp_oraadostat_stop->date().toString(QStringLiteral("yyyyMMdd"));
    m_instructor = EditNumber(e_teacher_id);
    compute(true);
}

// Works with the stored period and instructor, not with the pickers, and reads the detail as well.
void TFR_OraadokStat::BuildSummary() {
    compute(true);
}

void TFR_OraadokStat::BuildDetail() {
    compute(false);
}

// Opening the summary and placing its cursor can raise this signal while compute is still running;
// m_building stops the nested call. An open summary without a current row is ignored too.
void TFR_OraadokStat::osszegzettQAfterScroll() {
    if (m_building || !osszegzettQ->isOpen() || osszegzettQ->recNo() < 0)
        return;
    m_instructor = osszegzettQ->toInt(QStringLiteral("u_id"));
    // Without a stored period there is nothing to compute; the instructor is still remembered.
    if (m_from.isEmpty())
        return;
    compute(false);
}

// Returns true only when the detail is shown in full. Three cases end early: a database error, no
// instructor, and an instructor without a fee row.
bool TFR_OraadokStat::compute(bool summary) {
    // Restored on every return, so the flag also covers the data set changes made by showDetail
    // and clearFigures.
    QScopedValueRollback<bool> building(m_building, true);
    // Withdrawn before any reading, so an early return cannot leave the previous figures
    // printable.
    m_complete = false;
    m_pay = InstructorPay();
    QString error;
    const bool ok = RunInTransaction(
        *F_Main->DB,
        [&](Transaction&) {
            error.clear();
            // A failed summary stops the work before the detail, because readDetail needs the
            // instructor that readSummary chooses.
            if (summary && !readSummary(&error))
                return false;
            return readDetail(&error);
        },
        error);
    if (!ok) {
        // The summary is closed only if this run was to rebuild it; when just the detail failed,
        // its rows stay for choosing another instructor.
        clearFigures(summary);
        F_Main->ShowDbError(error);
        return false;
    }
    // Must come before the fee test: without an instructor ReadPay was not called and feeFound is
    // false, so the user would be told of a missing fee for nobody.
    if (m_instructor == 0) {
        clearFigures(false);
        return false;
    }
    // A missing fee row is no database error. The summary stays, and the message carries the name
    // that readDetail put into the edit.
    if (!m_pay.feeFound) {
        clearFigures(false);
        F_Main->AddMessage(QStringLiteral("ostat_nodij"), 0, true, QLatin1Char(' ') + e_teacher_name->text());
        return false;
    }
    showDetail();
    // Set last, once the grid and the total show the same pay.
    m_complete = true;
    return true;
}

// Settles which instructor the detail is for. If the held one, say 12, has no row in the new
// summary, the first row's instructor replaces him.
bool TFR_OraadokStat::readSummary(QString* error) {
    osszegzettQ->setConnection(F_Main->DB);
    if (!osszegzettQ->open(InstructorStatistics::SummarySql(m_from, m_to), error))
        return false;
    // The instructor held stays current when the summary has him; else its first row.
    if (m_instructor == 0 || !osszegzettQ->locate(QStringLiteral("u_id"), m_instructor))
        osszegzettQ->first();
    // An empty summary gives 0, which readDetail and compute take as no instructor.
    m_instructor = osszegzettQ->recNo() >= 0 ? osszegzettQ->toInt(QStringLiteral("u_id")) : 0;
    return true;
}

// The edits follow the summary only when its current row is the held instructor, so an id is never
// paired with another row's name.
bool TFR_OraadokStat::readDetail(QString* error) {
    if (osszegzettQ->isOpen() && osszegzettQ->recNo() >= 0 &&
        osszegzettQ->toInt(QStringLiteral("u_id")) == m_instructor) {
        e_teacher_id->setText(QString::number(m_instructor));
        e_teacher_name->setText(osszegzettQ->str(QStringLiteral("usernev")));
    }
    // Having no instructor counts as success here, so the transaction does not fail; compute then
    // clears the detail.
    if (m_instructor == 0)
        return true;
    InstructorStatistics s(*F_Main->DB);
    if (!s.ReadPay(m_instructor, m_from, m_to, &m_pay)) {
        *error = s.error();
        return false;
    }
    return true;
}

// Values go in the order of DetailFields. A row without an amount gets an empty text, while a
// class not held under a normal fee shows "0".
void TFR_OraadokStat::showDetail() {
    std::vector<DataSet::Row> rows;
    rows.reserve(m_pay.rows.size());
    for (const PayRow& r : m_pay.rows)
        rows.push_back({r.date, r.day, r.from, r.to, r.room, r.classType, r.visitors,
                        r.hasAmount ? QString::number(r.amount) : QString()});
    reszletesQ->setRows(DetailFields, std::move(rows));
    SumPay();
}

// ReadPay has already summed these rows; summing again gives the same result because the total and
// items are rebuilt from the rows.
void TFR_OraadokStat::SumPay() {
    InstructorStatistics::SumPay(m_pay);
    e_vegosszeg->setText(QString::number(m_pay.total));
}

// Empties the grid, the total and m_pay together, so Pay() cannot return figures that the screen
// no longer shows. The summary goes only on request.
void TFR_OraadokStat::clearFigures(bool summaryToo) {
    if (summaryToo)
        osszegzettQ->close();
    reszletesQ->setRows(DetailFields, {});
    e_vegosszeg->clear();
    m_pay = InstructorPay();
    m_complete = false;
}

// The printed head mixes columns of the summary's current row with m_pay. Both must belong to one
// instructor, hence the id comparison beside m_complete; otherwise one person's class counts could
// stand above another's pay.
void TFR_OraadokStat::PrintPayroll() {
    if (!m_complete || !osszegzettQ->isOpen() || osszegzettQ->recNo() < 0 ||
        osszegzettQ->toInt(QStringLiteral("u_id")) != m_instructor) {
        F_Main->AddMessage(QStringLiteral("ostat_nopr"), 0, true);
        return;
    }
    PayrollHead h;
    h.from = m_from;
    h.to = m_to;
    h.instructor = osszegzettQ->str(QStringLiteral("usernev"));
    h.madeBy = F_Main->LoginName;
    h.total = m_pay.total;
    h.classes = osszegzettQ->str(QStringLiteral("ossz"));
    h.held = osszegzettQ->str(QStringLiteral("tartott"));
    h.notHeld = osszegzettQ->str(QStringLiteral("elmaradt"));
    h.visitors = osszegzettQ->str(QStringLiteral("osszl"));
    h.average = osszegzettQ->str(QStringLiteral("atlagl"));
    // With a normal fee the items are empty, so the memo gets no lines. With the fee 0 there is
    // one line for each different amount.
    for (const STetelek& i : m_pay.items)
        h.memo << InstructorStatistics::ItemLine(i);
    // The report gets the detail data set and the head before the preview opens on it.
    F_PrintBerezes->Prepare(reszletesQ, h);
    rpt::ShowPreview(F_PrintBerezes->qr_berezes, this);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_OraadokStat_Butt::TFR_OraadokStat_Butt()
    : TButtonFrameBase("TFR_OraadokStat_Butt", "FR_OraadokStat_Butt") {
    CreateGroup("gb_oraadokstatmuv", QStringLiteral("[ Óraadók stat. műveletek ]"));
    sb_ost_1 = AddKeyButton(1, "sb_ost_1", QStringLiteral("F1 - Árkategóriák"),
                            ShowScreenKey("FR_OraadokStatSetup", "FR_OraadokStatSetup_Butt"));
    // FR_OraadokStat is read when the key is pressed, not when the button is made, so the frames
    // may be created in either order. The screen must exist by the time of the press.
    sb_ost_2 = AddKeyButton(2, "sb_ost_2", QStringLiteral("F2 - Nyomtatás"),
                            [](QObject*) { FR_OraadokStat->PrintPayroll(); });
}
