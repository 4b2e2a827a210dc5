/*
 * Keeps the weekly peak periods in kv_csucsidok: PeakTimes holds the statements, the screen shows
 * the rows in a grid above one edit group, and the button frame calls the screen's save, new and
 * delete. Moving in the grid fires afterScroll, which copies the current row into the edits. The
 * id edit decides what a save does: empty means a new row, a number means that row is changed.
 * OpenPeakTimes gives the data set its connection, so it has to run before a save or delete
 * refreshes the list.
 */
#include "csucsido.h"

#include "controls.h"
#include "dataset.h"
#include "dbconnection.h"
#include "dbgrid.h"
#include "login.h"
#include "main.h"
#include "sqlhelpers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

TFR_csucsido* FR_csucsido = nullptr;
TFR_csucsido_butt* FR_csucsido_butt = nullptr;

namespace {

// The position is the stored csucs_day and also the index in cb_nap, Monday being 0. Reordering
// the keys would give the rows already stored another weekday.
const char* const DayKeys[] = {"or_hetfo",  "or_kedd",    "or_szerda", "or_csut",
                               "or_pentek", "or_szombat", "or_vasarna"};

// Always four digits with leading zeros, 7:05 giving "0705"; TimeOf and the left/right cuts in
// ListSql rely on that width.
QString Hhmm(const QTimeEdit* t) {
    return t->time().toString(QStringLiteral("HHmm"));
}

// Reverses Hhmm by position: "1830" splits into 18 and 30. An empty text gives 0 and 0, that is
// midnight.
QTime TimeOf(const QString& hhmm) {
    return QTime(hhmm.mid(0, 2).toInt(), hhmm.mid(2, 2).toInt());
}

} // namespace

// ---- Statements -------------------------------------------------------------------------------------

Sql PeakTimes::ListSql(const QStringList& names) {
    // Builds one branch per weekday, " when 0 then cast(? as char(60)) when 1 ...", with the names
    // bound in the same order. At least one name is needed, as a CASE without a WHEN is not valid
    // SQL.
    QString cases;
    QVariantList values;
    for (int i = 0; i < names.size(); ++i) {
        cases += QStringLiteral(" when %1 then cast(? as char(60))").arg(i);
        values << names[i];
    }
    return Sql(QStringLiteral(
                   "select csucs_id, csucs_day, csucs_tol, csucs_ig, case csucs_day%1 else '' end as nap, "
                   "concat(left(csucs_tol, 2), ':', right(csucs_tol, 2)) as tol, "
                   "concat(left(csucs_ig, 2), ':', right(csucs_ig, 2)) as ig from kv_csucsidok")
                   .arg(cases),
               values);
}

int PeakTimes::Insert(int day, const QString& from, const QString& to) {
    DataSet q(&m_db);
    // The order matters: last_insert_id() belongs to the connection and keeps the value of an
    // earlier insert, so it is asked only after a write that went through, and on the same
    // connection. A skipped write also returns 0, possibly with an empty error text.
    if (!SqlInsert(
            &q,
            Sql("insert into kv_csucsidok (csucs_id, csucs_day, csucs_tol, csucs_ig) values (0, ?, ?, ?)",
                {day, from, to}),
            m_error) ||
        LastWriteSkipped(&m_db) || !SqlSelect(&q, Sql("select last_insert_id() as id"), m_error))
        return 0;
    return q.toInt(QStringLiteral("id"));
}

bool PeakTimes::Update(int id, int day, const QString& from, const QString& to) {
    DataSet q(&m_db);
    return SqlModify(
        &q,
        Sql("update kv_csucsidok set csucs_day = ?, csucs_tol = ?, csucs_ig = ? where csucs_id = ?",
            {day, from, to, id}),
        m_error);
}

bool PeakTimes::Delete(int id) {
    DataSet q(&m_db);
    return SqlDelete(&q, Sql("delete from kv_csucsidok where csucs_id = ?", {id}), m_error);
}

// ---- The screen -------------------------------------------------------------------------------------

TFR_csucsido::TFR_csucsido() : TFrameBase("TFR_csucsido", "FR_csucsido") {
    // The loader captures this, so the registration must not outlive the screen; the destructor
    // replaces it with an empty one under the same two names.
    RegisterListLoader(QStringLiteral("FR_csucsido"), QStringLiteral("OpenPeakTimes"),
                       [this] { OpenPeakTimes(); });
    csucsQ = new DataSet(nullptr, this);
    csucsQ->setObjectName(QStringLiteral("csucsQ"));
    csucsQ->setKeyField(QStringLiteral("csucs_id"));
    p_csucsido_cim = ::Panel(this, "p_csucsido_cim", QStringLiteral("Csúcsidő"), QRect(0, 0, 676, 20));
    dbg_csucsido = DBGrid(this, "dbg_csucsido", QRect(0, 22, 676, 480));
    dbg_csucsido->setDataSet(csucsQ);
    dbg_csucsido->setColumns({{QStringLiteral("csucs_id"), QStringLiteral("Id"), 40},
                              {QStringLiteral("nap"), QStringLiteral("Nap"), 150},
                              {QStringLiteral("tol"), QStringLiteral("-tól"), 80},
                              {QStringLiteral("ig"), QStringLiteral("-ig"), 80}});
    gb_csucsido = GroupBox(this, "gb_csucsido", QStringLiteral("[ Csúcsidők ]"), QRect(0, 506, 676, 140));
    Label(gb_csucsido, "l_csucsid", QStringLiteral("Id :"), QRect(8, 27, 100, 16));
    e_csucsid = Edit(gb_csucsido, "e_csucsid", QRect(120, 24, 60, 21));
    e_csucsid->setReadOnly(true);
    Label(gb_csucsido, "l_csucsnap", QStringLiteral("Nap :"), QRect(8, 55, 100, 16));
    cb_nap = ComboBox(gb_csucsido, "cb_nap", QRect(120, 52, 160, 21));
    Label(gb_csucsido, "l_csucstol", QStringLiteral("-tól :"), QRect(8, 83, 100, 16));
    dt_csucstol = Ctl<QTimeEdit>(gb_csucsido, "dt_csucstol", "TDateTimePicker", QRect(120, 80, 80, 21));
    dt_csucstol->setDisplayFormat(QStringLiteral("HH:mm"));
    Label(gb_csucsido, "l_csucsig", QStringLiteral("-ig :"), QRect(210, 83, 40, 16));
    dt_csucsig = Ctl<QTimeEdit>(gb_csucsido, "dt_csucsig", "TDateTimePicker", QRect(250, 80, 80, 21));
    dt_csucsig->setDisplayFormat(QStringLiteral("HH:mm"));
    // Connected after the edits are created, because ShowPeakTime writes into them.
    connect(csucsQ, &DataSet::afterScroll, this, [this] { ShowPeakTime(); });
    fillDays();
}

TFR_csucsido::~TFR_csucsido() {
    RegisterListLoader(QStringLiteral("FR_csucsido"), QStringLiteral("OpenPeakTimes"), {});
}

// The texts are fetched anew at each call, so the combo and the list follow the language in use at
// that moment.
QStringList TFR_csucsido::dayNames() const {
    QStringList names;
    for (const char* key : DayKeys)
        names << F_Main->GetLngText(QString::fromLatin1(key));
    return names;
}

// Refilling puts the choice back to Monday, whatever row is current; ShowPeakTime has to follow to
// bring back the row's own day.
void TFR_csucsido::fillDays() {
    const QStringList names = dayNames();
    cb_nap->clear();
    cb_nap->addItems(names);
    cb_nap->setCurrentIndex(0);
}

bool TFR_csucsido::OpenPeakTimes() {
    csucsQ->setConnection(F_Main->DB);
    QString err;
    if (!csucsQ->open(PeakTimes::ListSql(dayNames()), &err)) {
        F_Main->ShowDbError(err);
        return false;
    }
    return true;
}

void TFR_csucsido::ShowPeakTime() {
    // Without a current row the edits keep what they hold, which is why DeletePeakTime clears them
    // itself when the list runs empty.
    if (!csucsQ->isOpen() || csucsQ->recNo() < 0)
        return;
    e_csucsid->setText(csucsQ->str(QStringLiteral("csucs_id")));
    cb_nap->setCurrentIndex(csucsQ->toInt(QStringLiteral("csucs_day")));
    dt_csucstol->setTime(TimeOf(csucsQ->str(QStringLiteral("csucs_tol"))));
    dt_csucsig->setTime(TimeOf(csucsQ->str(QStringLiteral("csucs_ig"))));
}

void TFR_csucsido::NewPeakTime() {
    // The empty id turns the next save into an insert. Nothing is written here, and 18:00 to 19:00
    // is only a proposal.
    e_csucsid->clear();
    cb_nap->setCurrentIndex(0);
    dt_csucstol->setTime(QTime(18, 0));
    dt_csucsig->setTime(QTime(19, 0));
}

bool TFR_csucsido::SavePeakTime() {
    PeakTimes peaks(*F_Main->DB);
    const int id = e_csucsid->text().trimmed().toInt();
    // A combo without a choice gives -1, which matches no weekday; it is stored as 0, Monday.
    const int day = std::max(0, cb_nap->currentIndex());
    int saved = id;
    if (id == 0) {
        saved = peaks.Insert(day, Hhmm(dt_csucstol), Hhmm(dt_csucsig));
        // A 0 without an error text is a write that was skipped rather than one that failed, so
        // there is no database error to show.
        if (saved == 0) {
            if (!peaks.error().isEmpty())
                F_Main->ShowDbError(peaks.error());
            return false;
        }
    } else if (!peaks.Update(id, day, Hhmm(dt_csucstol), Hhmm(dt_csucsig))) {
        F_Main->ShowDbError(peaks.error());
        return false;
    }
    QString err;
    csucsQ->refresh(&err);
    // The refreshed list is positioned on the saved row, for a new period by the id that Insert
    // returned.
    F_Main->LocateInt(csucsQ, QStringLiteral("csucs_id"), saved);
    F_Main->AddMessage(id == 0 ? QStringLiteral("csucs_iok") : QStringLiteral("csucs_uok"), 1, true);
    return true;
}

void TFR_csucsido::DeletePeakTime() {
    const int id = e_csucsid->text().trimmed().toInt();
    // No id means an unsaved new period, so there is no row to delete. The confirmation is asked
    // by the F8 button, not here; another caller has to ask for itself.
    if (id == 0)
        return;
    PeakTimes peaks(*F_Main->DB);
    if (!peaks.Delete(id)) {
        F_Main->ShowDbError(peaks.error());
        return;
    }
    QString err;
    csucsQ->refresh(&err);
    F_Main->AddMessage(QStringLiteral("csucs_dok"), 1, true);
    if (csucsQ->isEmpty())
        NewPeakTime();
    else
        ShowPeakTime();
}

void TFR_csucsido::FrameShown() {
    // The combo is filled first, since ShowPeakTime selects the weekday by index and needs the
    // items there. The list is reopened because its weekday names are bound into the query.
    fillDays();
    OpenPeakTimes();
    ShowPeakTime();
    dbg_csucsido->setFocus();
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_csucsido_butt::TFR_csucsido_butt() : TButtonFrameBase("TFR_csucsido_butt", "FR_csucsido_butt") {
    CreateGroup("gb_csucsmuv", QStringLiteral("[ Csúcsidő műveletek ]"));
    // The handlers read FR_csucsido when the button is pressed, not when it is created, so the
    // pointer must be set by then.
    sb_csucs_2 = AddKeyButton(2, "sb_csucs_2", QStringLiteral("F2 - Mentés"),
                              [](QObject*) { FR_csucsido->SavePeakTime(); });
    sb_csucs_4 = AddKeyButton(4, "sb_csucs_4", QStringLiteral("F4 - Új"),
                              [](QObject*) { FR_csucsido->NewPeakTime(); });
    sb_csucs_8 = AddKeyButton(8, "sb_csucs_8", QStringLiteral("F8 - Töröl"), [](QObject*) {
        if (F_Main->AskYesNo(QStringLiteral("del_csucs")))
            FR_csucsido->DeletePeakTime();
    });
}
