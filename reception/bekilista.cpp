/*
 * Lists clients' entries and exits filtered by client, club and dates, and lets the user delete an
 * entry, go to a row's client or pass, or print the list. The filter controls feed one query,
 * which LoadEntryList runs into kibeQ; the grid, the row actions and the printout share that
 * dataset. The button frame reaches the list through the global FR_bekilista, so that pointer must
 * be set before a key is pressed. The print form lays out its report once and receives rows and
 * headings through Prepare before the preview.
 */
#include "bekilista.h"

#include "berletkezeles.h"
#include "clock.h"
#include "closingprint.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "entryrecords.h"
#include "forms.h"
#include "gridfilter.h"
#include "hulocale.h"
#include "klubok.h"
#include "main.h"
#include "users.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TFR_bekilista* FR_bekilista = nullptr;
TFR_beki_butt* FR_beki_butt = nullptr;
TF_bekinyomtat* F_bekinyomtat = nullptr;

TFR_bekilista::TFR_bekilista() : TFrameBase("TFR_bekilista", "FR_bekilista") {
    kibeQ = new DataSet(nullptr, this);
    kibeQ->setObjectName(QStringLiteral("kibeQ"));
    // The same kb_id is what DeleteEntry hands on to take an entry back.
    kibeQ->setKeyField(QStringLiteral("kb_id"));
    p_bekilista_cim =
        ::Panel(this, "p_bekilista_cim", QStringLiteral("Be / Kilépések listája"), QRect(0, 0, 676, 20));
    gb_bekiszuro = GroupBox(this, "gb_bekiszuro", QStringLiteral("[ Szűrés ]"), QRect(0, 22, 676, 76));
    Label(gb_bekiszuro, "l_bekiname", QStringLiteral("Ügyfél :"), QRect(8, 19, 60, 16));
    e_bekiuid = Edit(gb_bekiszuro, "e_bekiuid", QRect(70, 16, 50, 21));
    e_bekiuid->setReadOnly(true);
    e_bekiname = Edit(gb_bekiszuro, "e_bekiname", QRect(122, 16, 220, 21));
    Label(gb_bekiszuro, "l_beki_klub", QStringLiteral("Klub :"), QRect(360, 19, 50, 16));
    e_beki_klubid = Edit(gb_bekiszuro, "e_beki_klubid", QRect(412, 16, 40, 21));
    e_beki_klubid->setReadOnly(true);
    e_beki_klubname = Edit(gb_bekiszuro, "e_beki_klubname", QRect(454, 16, 210, 21));
    cb_bekidfilter =
        CheckBox(gb_bekiszuro, "cb_bekidfilter", QStringLiteral("Dátumra szűrés"), QRect(8, 46, 120, 18));
    // Checked before the reload connections below exist, so setting the default runs no query.
    cb_bekidfilter->setChecked(true);
    dt_bekitol = DateTimePicker(gb_bekiszuro, "dt_bekitol", QRect(140, 44, 100, 21));
    dt_bekiig = DateTimePicker(gb_bekiszuro, "dt_bekiig", QRect(250, 44, 100, 21));
    dbg_beki = DBGrid(this, "dbg_beki", QRect(0, 100, 676, 546));
    dbg_beki->setDataSet(kibeQ);
    // Two columns carry the caption "Id": kb_user is the client and kb_berlet the pass. GoToPass
    // opens the pass screen with exactly these two values.
    dbg_beki->setColumns({{QStringLiteral("irany"), QStringLiteral("Irány"), 60},
                          {QStringLiteral("datum"), QStringLiteral("Dátum"), 70},
                          {QStringLiteral("idopont"), QStringLiteral("Időpont"), 55},
                          {QStringLiteral("kb_user"), QStringLiteral("Id"), 40},
                          {QStringLiteral("name"), QStringLiteral("Név"), 130},
                          {QStringLiteral("kb_berlet"), QStringLiteral("Id"), 40},
                          {QStringLiteral("bm_name"), QStringLiteral("Bérlet"), 110},
                          {QStringLiteral("ossz"), QStringLiteral("Össz."), 40},
                          {QStringLiteral("aalk"), QStringLiteral("Alk."), 35},
                          {QStringLiteral("kb_dec_alk"), QStringLiteral("Fogy."), 35},
                          {QStringLiteral("tol"), QStringLiteral("- tól"), 70},
                          {QStringLiteral("ig"), QStringLiteral("- ig"), 70}});
    for (QWidget* w : {static_cast<QWidget*>(e_bekiname), static_cast<QWidget*>(e_beki_klubname),
                       static_cast<QWidget*>(e_beki_klubid)})
        w->installEventFilter(this);
    // Shared by the five filter controls. It does nothing while the frame is hidden or while
    // FrameShown fills the controls; otherwise each programmatic change would run the query again
    // with a half-set filter.
    auto reload = [this] {
        if (isVisible() && !m_loading)
            LoadEntryList();
    };
    // The reload hangs on the id edits, not on the names, so typing a name queries nothing until
    // an id changes.
    connect(e_bekiuid, &QLineEdit::textChanged, this, reload);
    connect(e_beki_klubid, &QLineEdit::textChanged, this, reload);
    connect(dt_bekitol, &QDateEdit::dateChanged, this, reload);
    connect(dt_bekiig, &QDateEdit::dateChanged, this, reload);
    connect(cb_bekidfilter, &QCheckBox::toggled, this, reload);
}

bool TFR_bekilista::LoadEntryList() {
    // The dataset is created without a connection, so it gets the main one here, before it is
    // opened.
    kibeQ->setConnection(F_Main->DB);
    QString err;
    // An empty id edit turns into 0, the same value FrameShown writes when there is no current
    // client. The two language texts go into the query as the wording for entry and exit.
    const Sql sql = EntryRecords::EntryListSql(
        cb_bekidfilter->isChecked(), dt_bekitol->date(), dt_bekiig->date(), e_bekiuid->text().toInt(),
        e_beki_klubid->text().toInt(), F_Main->GetLngText(QStringLiteral("i_belepes")),
        F_Main->GetLngText(QStringLiteral("i_kilepes")));
    if (!kibeQ->open(sql, &err)) {
        F_Main->ShowDbError(err);
        return false;
    }
    return true;
}

// Starts from the program's current client: with one, the range covers the last two weeks, without
// one, today alone. Shown on 15 March with a client, the list runs from 1 March to 15 March. The
// club and the date check box are not reset, so they keep what was set before.
void TFR_bekilista::FrameShown() {
    m_loading = true;
    const int client = F_Main->CurrentClientId;
    const QDate today = Clock::today();
    dt_bekitol->setDate(client != 0 ? today.addDays(-14) : today);
    dt_bekiig->setDate(today);
    e_bekiname->setText(client != 0 && FR_users ? FR_users->GetClientName(client) : QString());
    e_bekiuid->setText(QString::number(client));
    // Lifted before the explicit load, so four control changes end in one query and later edits by
    // the user reload again.
    m_loading = false;
    LoadEntryList();
    e_bekiname->setFocus();
}

bool TFR_bekilista::eventFilter(QObject* watched, QEvent* event) {
    // The club id is read-only, so focus landing on it moves on to the name, where a club can be
    // located. Returning false lets the edit still process its own focus event.
    if (event->type() == QEvent::FocusIn && watched == e_beki_klubid) {
        e_beki_klubname->setFocus();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Both helpers get the id edit along with the name edit; an id they change fires the
        // reload connected in the constructor. Their result decides whether the name edit still
        // sees the key.
        if (watched == e_bekiname)
            return ClientNameKey(e_bekiname, e_bekiuid, key);
        if (watched == e_beki_klubname)
            return TFR_klubok::QuickLocateClub(e_beki_klubname, e_beki_klubid, key);
    }
    return TFrameBase::eventFilter(watched, event);
}

// Deletes the current row's entry without asking; the confirmation belongs to the F8 key, so
// another caller has to ask first.
void TFR_bekilista::DeleteEntry() {
    if (!kibeQ->isOpen() || kibeQ->recNo() < 0)
        return;
    EntryRecords records(*F_Main->DB, CurrentDesk());
    switch (records.DeleteEntry(kibeQ->toInt(QStringLiteral("kb_id")))) {
    case EntryRecords::TakeBack::Done:
        F_Main->AddMessage(QStringLiteral("kbs_ok"), 1, true);
        break;
    case EntryRecords::TakeBack::Failed:
        F_Main->ShowDbError(records.error());
        break;
    // The remaining outcomes are refusals rather than database errors: the records object supplies
    // the key of the message to show.
    default:
        F_Main->AddMessage(records.key(), 0, true);
        break;
    }
    // Runs after a refusal or failure as well, so the grid shows the state in the database
    // whatever the outcome.
    QString err;
    if (!kibeQ->refresh(&err))
        F_Main->ShowDbError(err);
}

void TFR_bekilista::GoToPass() {
    if (!kibeQ->isOpen() || kibeQ->recNo() < 0)
        return;
    // The pass screen opens on the client's pass of the entry.
    if (!FR_berletkezeles)
        return;
    // Set before the call because OpenFor itself brings the pass screen up.
    FR_berletkezeles->FromReception = false;
    FR_berletkezeles->OpenFor(kibeQ->toInt(QStringLiteral("kb_user")), 0, kibeQ->toInt(QStringLiteral("kb_berlet")),
                              false, false, false); // shows the pass screen's pair
}

// Prints the rows already loaded, without a new query, so the paper matches the grid. Does nothing
// before the first successful load.
void TFR_bekilista::PrintEntryList() {
    if (!kibeQ->isOpen())
        return;
    const QLocale& hu = HuLocale();
    // Prepare must come before the preview, since it attaches the rows and fills the headings.
    F_bekinyomtat->Prepare(kibeQ, e_bekiname->text(), hu.toString(dt_bekitol->date(), QLocale::ShortFormat),
                           hu.toString(dt_bekiig->date(), QLocale::ShortFormat), cb_bekidfilter->isChecked());
    PreviewThroughDialogs(F_bekinyomtat->report, this);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_beki_butt::TFR_beki_butt() : TButtonFrameBase("TFR_beki_butt", "FR_beki_butt") {
    CreateGroup("gb_bekimuv", QStringLiteral("[ Be/Kilépés lista műveletek ]"));
    sb_bkl_1 = AddKeyButton(1, "sb_bkl_1", QStringLiteral("F1 - Keresés"),
                            [](QObject*) { FR_filter->ToggleForGrid(FR_bekilista->dbg_beki); });
    // Printing is by the button only: F7 is not in the function-key table.
    sb_bkl_7 = NameKeyButton(7, "sb_bkl_7", QStringLiteral("F7 - Nyomtatás"));
    connect(sb_bkl_7, &QPushButton::clicked, this, [] { FR_bekilista->PrintEntryList(); });
    sb_bkl_8 = AddKeyButton(8, "sb_bkl_8", QStringLiteral("F8 - Belépés törlése"), [](QObject*) {
        // The row is checked before the question, so an empty list asks nothing.
        if (FR_bekilista->kibeQ->isOpen() && FR_bekilista->kibeQ->recNo() >= 0 &&
            F_Main->AskYesNo(QStringLiteral("del_beki")))
            FR_bekilista->DeleteEntry();
    });
    sb_bkl_9 = AddKeyButton(9, "sb_bkl_9", QStringLiteral("F9 - Ügyfél műveletek"), [](QObject*) {
        DataSet* q = FR_bekilista->kibeQ;
        if (!q->isOpen() || q->recNo() < 0)
            return;
        // Besides handing the client to the desk, this makes him the one FrameShown filters by
        // when the list is next shown, unless the current client changes meanwhile.
        F_Main->CurrentClientId = q->toInt(QStringLiteral("kb_user"));
        // No button frame is passed because the desk fills the function-key table itself.
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
    });
    sb_bkl_10 = AddKeyButton(10, "sb_bkl_10", QStringLiteral("F10 - Bérletre lép"),
                             [](QObject*) { FR_bekilista->GoToPass(); });
}

// ---- The print form ---------------------------------------------------------------------------------

TF_bekinyomtat::TF_bekinyomtat()
    : TFormBase("TF_bekinyomtat", "F_bekinyomtat"), report(QStringLiteral("TF_bekinyomtat")) {
    rpt::Report& r = report;
    r.setTitle(QStringLiteral("Be/Kilépések listája"));
    r.setPage(rpt::PageSetup::a4(10));
    auto& h = r.pageHeader().height(26);
    h.text(QStringLiteral("Be/Kilépések listája"), {0, 0, 0, 8}).font(rpt::font(14, rpt::Bold));
    h.text(QStringLiteral("Ügyfél :"), {0, 10, 25, 5});
    // The empty texts are placeholders that Prepare finds by name, so renaming one here means
    // renaming it there too.
    h.text(QString(), {26, 10, 90, 5}).name(QStringLiteral("l_ugyf"));
    h.text(QStringLiteral("Dátum szűrés :"), {120, 10, 30, 5});
    h.text(QString(), {152, 10, 30, 5}).name(QStringLiteral("l_datum"));
    h.text(QStringLiteral("- tól :"), {0, 16, 25, 5});
    h.text(QString(), {26, 16, 40, 5}).name(QStringLiteral("l_tol"));
    h.text(QStringLiteral("- ig :"), {70, 16, 15, 5});
    h.text(QString(), {86, 16, 40, 5}).name(QStringLiteral("l_ig"));
    h.hline(25).pen(0.3);
    auto& ch = r.columnHeader().height(7);
    // One row drives both the heading and the detail cell, which keeps them aligned. Each column
    // starts 1 after the previous one ends: the date runs from 19 to 39 and the time starts at 40.
    // Widening one means moving those after it.
    struct Col {
        const char* caption;
        const char* field;
        double x, w;
    } const cols[] = {
        {"Irány", "irany", 0, 18},      {"Dátum", "datum", 19, 20},   {"Időpont", "idopont", 40, 16},
        {"Id", "kb_user", 57, 12},      {"Ügyfél", "name", 70, 45},   {"Id", "kb_id", 116, 14},
        {"Bérlet", "bm_name", 131, 35}, {"Alkalom", "aalk", 167, 12}, {"Fogyás", "kb_dec_alk", 180, 10}};
    auto& d = r.detail().height(5);
    for (const Col& c : cols) {
        // Captions hold accented letters and are decoded as UTF-8; the field names are plain
        // ASCII, so Latin-1 is enough for them.
        ch.text(QString::fromUtf8(c.caption), {c.x, 1, c.w, 5}).font(rpt::font(8, rpt::Bold));
        d.field(QString::fromLatin1(c.field), {c.x, 0, c.w, 5})
            .font(rpt::font(8))
            .name(QStringLiteral("qr_") + QString::fromLatin1(c.field));
    }
    r.pageFooter().height(7).expr(QStringLiteral("PAGE + '. oldal'"), {0, 1, 0, 5}).align(Qt::AlignRight);
}

// Overwrites the headings of the previous print. The two dates are printed even when the date
// filter is off; the "igen" or "nem" beside them tells whether they limited the rows.
void TF_bekinyomtat::Prepare(DataSet* rows, const QString& client, const QString& from, const QString& to,
                             bool byDate) {
    report.setDataSet(rows);
    auto set = [this](const char* name, const QString& text) {
        // A name with no control in the report is skipped silently, so a mistyped name shows up
        // only as an empty heading.
        if (rpt::Control* c = report.control(QString::fromLatin1(name)))
            c->setText(text);
    };
    set("l_ugyf", client);
    set("l_tol", from);
    set("l_ig", to);
    set("l_datum", byDate ? QStringLiteral("igen") : QStringLiteral("nem"));
}
