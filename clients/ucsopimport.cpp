/*
 * Compares the rows of a spreadsheet with the members of a client group and applies the
 * differences to the database. The group id edit drives the member side: a change of its text runs
 * LoadMembers(). ReadExcelFile() supplies the sheet side, and RefreshLists() matches the two and
 * fills the lists and counters. The write operations pass through operate(), which loads and
 * matches again after a completed run. Rows and Members are the shared state, and row r of the
 * sheet grid has to stay Rows[r].
 */
#include "ucsopimport.h"

#include "controls.h"
#include "dataset.h"
#include "dbconnection.h"
#include "dbgrid.h"
#include "deskinfo.h"
#include "dialogs.h"
#include "main.h"
#include "quicklocate.h"
#include "sheetreader.h"
#include "ugyfelcsop.h"

#include <QApplication>
#include <QFileDialog>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

// Has to point to the screen before a button of the button frame is clicked, as the click handlers
// call through it directly.
TFR_ucsopimport* FR_ucsopimport = nullptr;
TFR_ucsopimport_butt* FR_ucsopimport_butt = nullptr;

namespace {
// Creates a read-only grid that selects whole rows. It starts with one empty row, the same minimum
// that fillGrid() and fillSheet() keep.
QTableWidget* resultGrid(QWidget* page, const char* name, int columns) {
    QTableWidget* g = StringGrid(page, name, QRect(2, 2, 658, 552));
    g->setColumnCount(columns);
    g->setRowCount(1);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    return g;
}

// Reuses the cell's item when there is one. After clearContents() the items are gone, so a new one
// is made, and the table takes ownership of it.
void setCell(QTableWidget* g, int row, int column, const QString& text) {
    if (QTableWidgetItem* item = g->item(row, column))
        item->setText(text);
    else
        g->setItem(row, column, new QTableWidgetItem(text));
}

// Fills a result grid with one row per entry, keeping at least one (empty) row.
void fillGrid(QTableWidget* g, const QList<QStringList>& rows) {
    g->clearContents();
    // An empty list still gives one blank row: 0 entries make 1 row, 5 entries make 5.
    g->setRowCount(std::max<int>(1, rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            setCell(g, r, c, rows[r][c]);
}

// The wait cursor while a file is read or the database written.
struct Busy {
    // Override cursors form a stack in Qt, so each set needs one restore. The destructor does it
    // on early returns too, and copying is disabled because a copy would restore twice.
    Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QApplication::restoreOverrideCursor(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

void setWidths(QTableWidget* g, std::initializer_list<int> widths) {
    int c = 0;
    for (int w : widths)
        g->setColumnWidth(c++, w);
}

// A stored birth date (YYYYMMDD) with a point after each part.
QString storedDateShown(const QString& s) {
    // For example, 19800215 is cut into 1980, 02 and 15 and shown as 1980.02.15. with a closing
    // point.
    return s.left(4) + QLatin1Char('.') + s.mid(4, 2) + QLatin1Char('.') + s.mid(6, 2) + QLatin1Char('.');
}

// 1 gives "f" and 0 gives "n", the codes that sheetKey() stores for the F and N keys. Any other
// value leaves the cell blank.
QString sexText(int sex) {
    return sex == 1 ? QStringLiteral("f") : sex == 0 ? QStringLiteral("n") : QString();
}
} // namespace

// Builds the widgets first and connects the id edit last, because its handler uses the data set,
// the grids and the counters.
TFR_ucsopimport::TFR_ucsopimport() : TFrameBase("TFR_ucsopimport", "FR_ucsopimport") {
    l_uicsop = Label(this, "l_uicsop", QStringLiteral("Ügyfélcsoport :"), QRect(6, 11, 100, 16));
    e_uicsid = Edit(this, "e_uicsid", QRect(110, 8, 50, 21));
    e_uicsid->setReadOnly(true);
    e_uicsname = Edit(this, "e_uicsname", QRect(164, 8, 250, 21));
    e_uicsname->setReadOnly(true);
    l_ucsi_uj = Label(this, "l_ucsi_uj", QStringLiteral("Új :"), QRect(424, 11, 28, 16));
    l_ucsi_ujdb = StaticText(this, "l_ucsi_ujdb", QStringLiteral("0"), QRect(452, 11, 30, 16));
    l_ucsi_torol = Label(this, "l_ucsi_torol", QStringLiteral("Törlendő :"), QRect(482, 11, 64, 16));
    l_ucsi_toroldb = StaticText(this, "l_ucsi_toroldb", QStringLiteral("0"), QRect(546, 11, 30, 16));
    l_ucsi_mod = Label(this, "l_ucsi_mod", QStringLiteral("Módosul :"), QRect(576, 11, 62, 16));
    l_ucsi_moddb = StaticText(this, "l_ucsi_moddb", QStringLiteral("0"), QRect(638, 11, 38, 16));

    pc = PageControl(this, "pc", QRect(4, 36, 668, 608));
    ts1 = TabSheet(pc, "ts1", QStringLiteral("Excel tábla"));
    ts2 = TabSheet(pc, "ts2", QStringLiteral("Csoport tagjai"));
    ts3 = TabSheet(pc, "ts3", QStringLiteral("Új tagok"));
    ts4 = TabSheet(pc, "ts4", QStringLiteral("Törlendő tagok"));
    ts5 = TabSheet(pc, "ts5", QStringLiteral("Módosítandó tagok"));

    m_ucsmportkez = Memo(ts1, "m_ucsmportkez", QRect(2, 2, 658, 44));
    m_ucsmportkez->setReadOnly(true);
    QPalette mp = m_ucsmportkez->palette();
    mp.setColor(QPalette::Base, Qt::yellow);
    m_ucsmportkez->setPalette(mp);
    sg_excel = resultGrid(ts1, "sg_excel", 6);
    sg_excel->setGeometry(2, 50, 658, 504);
    sg_excel->installEventFilter(this);

    // Without F_Main the data set gets no connection, and LoadMembers() then keeps it closed. The
    // frame is its parent and deletes it.
    ucstaglistaQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    ucstaglistaQ->setObjectName(QStringLiteral("ucstaglistaQ"));
    dbg_ucsoptaglista = DBGrid(ts2, "dbg_ucsoptaglista", QRect(2, 2, 658, 552));
    dbg_ucsoptaglista->setDataSet(ucstaglistaQ);
    dbg_ucsoptaglista->setColumns({{QStringLiteral("kod"), QStringLiteral("Kód"), 90},
                                   {QStringLiteral("u_vezeteknev"), QStringLiteral("Vezetéknév"), 160},
                                   {QStringLiteral("u_keresztnev"), QStringLiteral("Keresztnév"), 160},
                                   {QStringLiteral("szul"), QStringLiteral("Született"), 90},
                                   {QStringLiteral("cegeskod"), QStringLiteral("Céges kód"), 100}});

    sg_ujtagok = resultGrid(ts3, "sg_ujtagok", 4);
    sg_torlesre = resultGrid(ts4, "sg_torlesre", 4);
    sg_modositani = resultGrid(ts5, "sg_modositani", 4);

    // textChanged also fires when code sets the text, so another screen can choose the group by
    // filling this edit. Blank or non-numeric text converts to 0, which unloads the members.
    // Setting the same text again fires nothing.
    connect(e_uicsid, &QLineEdit::textChanged, this, [this](const QString& text) {
        LoadMembers(text.trimmed().toInt());
        if (!Rows.isEmpty())
            RefreshLists();
    });
    // The id edit is watched to pass its focus on, the name edit to search the groups by key.
    e_uicsid->installEventFilter(this);
    e_uicsname->installEventFilter(this);
    applyHeadings();
}

MemberImportService& TFR_ucsopimport::Service() {
    // The service is tied to the connection it was built with. Comparing addresses replaces it
    // when F_Main has another connection. F_Main and its DB must exist here, which canOperate()
    // ensures for the operations.
    if (!m_service || &m_service->connection() != F_Main->DB)
        m_service = std::make_unique<MemberImportService>(*F_Main->DB);
    return *m_service;
}

void TFR_ucsopimport::applyHeadings() {
    // Returns the translated text, or the built-in one when F_Main or the translation is missing.
    // The fallbacks hold accented letters and are read as UTF-8, while the keys are plain ASCII.
    auto text = [](const char* key, const char* fallback) {
        const QString t = F_Main ? F_Main->GetLngText(QString::fromLatin1(key)) : QString();
        return t.isEmpty() ? QString::fromUtf8(fallback) : t;
    };
    const QString vez = text("uci_vez", "Vezetéknév"), ker = text("uci_ker", "Keresztnév"),
                  szul = text("uci_szul", "Születési dátum"), nem = text("uci_nem", "Nem"),
                  kod = text("uci_kod", "Céges kód"), id = QStringLiteral("Id");
    // The label order has to match the column numbers used by fillSheet() and RefreshLists(). In
    // the sheet grid the id is column 4, between the sex and the company code.
    sg_excel->setHorizontalHeaderLabels({vez, ker, szul, nem, id, kod});
    sg_ujtagok->setHorizontalHeaderLabels({vez, ker, szul, kod});
    sg_torlesre->setHorizontalHeaderLabels({id, vez, ker, szul});
    sg_modositani->setHorizontalHeaderLabels({id, vez, ker, szul});
    const char* tabs[] = {"uci_ts1", "uci_ts2", "uci_ts3", "uci_ts4", "uci_ts5"};
    for (int i = 0; i < 5; ++i) {
        const QString t = F_Main ? F_Main->GetLngText(QString::fromLatin1(tabs[i])) : QString();
        // An empty translation leaves the present caption in place instead of blanking the tab.
        // The memo and the member grid's titles below follow the same rule.
        if (!t.isEmpty())
            pc->setTabText(i, t);
    }
    const QString memo = F_Main ? F_Main->GetLngText(QStringLiteral("uci_memo")) : QString();
    if (!memo.isEmpty())
        m_ucsmportkez->setPlainText(memo);
    const char* titles[] = {"uci_dbg1", "uci_dbg2", "uci_dbg3", "uci_dbg4", "uci_dbg5"};
    // The index is the column number in the member grid, so the keys must stay in the order of the
    // five columns set in the constructor.
    for (int i = 0; i < 5; ++i) {
        const QString t = F_Main ? F_Main->GetLngText(QString::fromLatin1(titles[i])) : QString();
        if (!t.isEmpty())
            dbg_ucsoptaglista->model()->setHeaderData(i, Qt::Horizontal, t, Qt::DisplayRole);
    }
}

// Runs when the frame is shown. The texts are fetched again, and so are the members, which may
// have changed since the last visit. Rows read earlier are kept and matched with the fresh
// members.
void TFR_ucsopimport::FrameShown() {
    setWidths(sg_excel, {180, 180, 180, 30, 40, 100});
    setWidths(sg_ujtagok, {185, 185, 185, 100});
    setWidths(sg_torlesre, {40, 185, 185, 185});
    setWidths(sg_modositani, {40, 185, 185, 185});
    applyHeadings();
    LoadMembers(e_uicsid->text().trimmed().toInt());
    if (!Rows.isEmpty())
        RefreshLists();
    e_uicsname->setFocus();
}

void TFR_ucsopimport::LoadMembers(int groupId) {
    // Set before the checks, so GroupId follows the edit even when nothing can be loaded.
    GroupId = groupId;
    if (groupId == 0 || !F_Main || !F_Main->DB) {
        // A closed data set is what canOperate() and ReadExcelFile() take as "no members loaded",
        // so closing it blocks the operations as well.
        ucstaglistaQ->close();
        Members.clear();
        return;
    }
    // SqlRun() is given no statement, so the text has to be in F_Main->SqlText before the call.
    // Members is then read from the data set that the grid shows, which keeps the two alike.
    F_Main->SqlText = MemberImportService::MembersSql(groupId);
    F_Main->SqlRun(ucstaglistaQ);
    Members = MemberImportService::MembersOf(*ucstaglistaQ);
}

void TFR_ucsopimport::OpenExcelFile() {
    QFileDialog od(window(), QStringLiteral("Excel file"), GetExeDir(),
                   QStringLiteral("Excel Files (*.xls)"));
    od.setObjectName(QStringLiteral("od"));
    od.setOption(QFileDialog::DontUseNativeDialog);
    od.setFileMode(QFileDialog::ExistingFile);
    od.setAcceptMode(QFileDialog::AcceptOpen);
    Dialogs::RunModal(&od);
    // The outcome is read from the dialog after the modal run. An accepted dialog without a file
    // counts as cancelled too.
    if (od.result() != QDialog::Accepted || od.selectedFiles().isEmpty())
        return; // cancelled: nothing changes
    ReadExcelFile(od.selectedFiles().constFirst());
}

bool TFR_ucsopimport::ReadExcelFile(const QString& path) {
    Busy busy;
    // Cleared before the file is opened, so a failed read cannot leave the rows of an earlier file
    // ready for an operation.
    Rows.clear();
    XlsSheetReader xls;
    QString error;
    const bool read = xls.open(path, &error);
    QList<int> unreadable;
    if (read) {
        // Each distinct given name is looked up once.
        QHash<QString, bool> known;
        Rows = ReadImportRows(
            xls,
            [&known](const QString& name) {
                // Both paths end with an iterator to the entry. If 200 rows hold the same name,
                // NameExists() runs for the first and the other 199 use the stored answer. Names
                // that differ in case are separate keys.
                auto it = known.constFind(name);
                if (it == known.constEnd())
                    it = known.insert(name, F_Main->NameExists(name));
                return it.value();
            },
            &unreadable);
    }
    fillSheet();
    pc->setCurrentWidget(ts1);
    // The lists follow the new rows (none when the file could not be read): nothing of an earlier
    // file stays on the screen.
    if (ucstaglistaQ->isOpen())
        RefreshLists();
    // Reported after the grids are redrawn, so the screen already shows the empty sheet when the
    // message comes.
    if (!read) {
        F_Main->AddMessage(error, 3, false);
        return false;
    }
    // Rows with a value the file does not give (a formula whose result is an error or missing) are
    // named, so that none is imported, or left out, unnoticed.
    if (!unreadable.isEmpty()) {
        // Unreadable rows 3 and 7 add " 3, 7" to the end of the message text.
        QStringList numbers;
        for (int r : std::as_const(unreadable))
            numbers << QString::number(r);
        F_Main->AddMessage(QStringLiteral("uci_noval"), 0, true,
                           QStringLiteral(" ") + numbers.join(QStringLiteral(", ")));
    }
    return true;
}

// Writes the values read from the file and leaves column 4 alone, as the client id is not known
// until RefreshLists() has matched the rows.
void TFR_ucsopimport::fillSheet() {
    sg_excel->clearContents();
    sg_excel->setRowCount(std::max<int>(1, Rows.size()));
    for (int r = 0; r < Rows.size(); ++r) {
        const ImportRow& row = Rows[r];
        setCell(sg_excel, r, 0, row.surname);
        setCell(sg_excel, r, 1, row.givenName);
        setCell(sg_excel, r, 2, row.birthDate);
        setCell(sg_excel, r, 3, sexText(row.sex));
        setCell(sg_excel, r, 5, row.companyCode);
    }
}

void TFR_ucsopimport::RefreshLists() {
    // Sets the states and client ids read below, so it has to run before the lists are built.
    MatchImport(Rows, Members);
    QList<QStringList> fresh, missing, changed;
    for (int r = 0; r < Rows.size(); ++r) {
        const ImportRow& row = Rows[r];
        setCell(sg_excel, r, 4, row.clientId != 0 ? QString::number(row.clientId) : QString());
        // A row in neither of these two states goes to no list. It remains visible in the sheet
        // grid, with its client id if it has one.
        if (row.state == ImportRow::New)
            fresh << QStringList{row.realSurname(), row.realGivenName(), row.birthDate, row.companyCode};
        else if (row.state == ImportRow::Changed)
            changed << QStringList{QString::number(row.clientId), row.realSurname(), row.realGivenName(),
                                   row.birthDate};
    }
    // The missing members come from Members, because they have no row in the sheet. Their dates
    // are in the stored form and get their points here.
    for (const GroupMember& m : std::as_const(Members))
        if (m.state == GroupMember::Missing)
            missing << QStringList{QString::number(m.clientId), m.surname, m.givenName,
                                   storedDateShown(m.birthDate)};
    fillGrid(sg_ujtagok, fresh);
    fillGrid(sg_torlesre, missing);
    fillGrid(sg_modositani, changed);
    // Counted from the lists and not from the grids, whose blank row would turn 0 into 1.
    l_ucsi_ujdb->setText(QString::number(fresh.size()));
    l_ucsi_toroldb->setText(QString::number(missing.size()));
    l_ucsi_moddb->setText(QString::number(changed.size()));
}

// An open data set also means that LoadMembers() found F_Main and its connection, so the
// operations may use both.
bool TFR_ucsopimport::canOperate() const {
    return ucstaglistaQ->isOpen() && GroupId != 0 && !Rows.isEmpty();
}

// The result tells RunAll() whether to go on. It is true when there was nothing to do and also
// after a stop at a failing row; it is false for a read-only database or a busy group.
bool TFR_ucsopimport::operate(const std::function<MemberImportService::Outcome()>& operation,
                              const char* doneKey) {
    if (!canOperate())
        return true;
    if (F_Main->DB && F_Main->DB->readOnly()) {
        // A read-only database skips every write: say so instead of reporting the import as done.
        F_Main->AddMessage(QStringLiteral("db_rosave"), 0, true);
        return false;
    }
    MemberImportService::Outcome o;
    {
        // The inner block ends the wait cursor before any error or message is shown.
        Busy busy;
        o = operation();
    }
    for (const QString& e : std::as_const(o.errors))
        if (!e.isEmpty())
            F_Main->ShowDbError(e);
    if (o.busy) {
        F_Main->AddMessage(QStringLiteral("ui_busy"), 0, true);
        return false;
    }
    if (!o.completed)
        return true; // F5 stopped at the failing row: the lists stay as they were
    // The members are read back before matching, so the lists compare the sheet with what the
    // database holds after the write.
    LoadMembers(GroupId);
    RefreshLists();
    F_Main->AddMessage(QString::fromLatin1(doneKey), 1, true);
    return true;
}

// Service() is called inside the lambda, so it runs after operate() has made its checks.
bool TFR_ucsopimport::InsertNewMembers() {
    return operate([this] { return Service().InsertNewMembers(GroupId, Rows, CurrentDesk()); }, "ui_ins");
}

bool TFR_ucsopimport::ApplyChanges() {
    return operate([this] { return Service().ApplyChanges(GroupId, Rows); }, "ui_mod");
}

bool TFR_ucsopimport::MarkMissingDeleted() {
    return operate([this] { return Service().MarkMissingDeleted(GroupId, Rows); }, "ui_del");
}

void TFR_ucsopimport::RunAll() {
    if (!canOperate())
        return;
    // The && stops the chain at the first false result, so a busy group or a read-only database is
    // reported once. Each completed step has matched the rows again, and the next step works on
    // those new states.
    if (InsertNewMembers() && ApplyChanges())
        MarkMissingDeleted();
}

bool TFR_ucsopimport::sheetKey(QKeyEvent* e) {
    // Combinations with Ctrl or Alt are left to the grid.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const int r = sg_excel->currentRow();
    // Excludes the blank row of an empty sheet: there r is 0 and Rows.size() is 0, so the test
    // fails.
    const bool onRow = r >= 0 && r < Rows.size();
    switch (e->key()) {
    case Qt::Key_F:
    case Qt::Key_N:
        // The key is consumed even when no row is selected, which keeps the table's own search by
        // typed letters from moving the selection. The lists have no sex column and need no
        // refresh.
        if (onRow) {
            Rows[r].sex = e->key() == Qt::Key_F ? 1 : 0;
            setCell(sg_excel, r, 3, sexText(Rows[r].sex));
        }
        return true;
    case Qt::Key_Delete:
        if (onRow) {
            // The row is removed from Rows and from the grid at the same index. Doing one without
            // the other would make later edits hit the wrong person.
            Rows.removeAt(r);
            sg_excel->removeRow(r);
            if (sg_excel->rowCount() == 0)
                sg_excel->setRowCount(1);
            RefreshLists();
        }
        return true;
    default:
        return false;
    }
}

bool TFR_ucsopimport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == e_uicsid && event->type() == QEvent::FocusIn) {
        // Moves the focus on to the name edit, so the operator picks a group by name. Returning
        // false lets the id edit still handle its own focus event.
        e_uicsname->setFocus();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return TFrameBase::eventFilter(watched, event);
    auto e = static_cast<QKeyEvent*>(event);
    if (watched == sg_excel)
        return sheetKey(e);
    // The search runs in the list of the client groups screen, so that screen must exist. The
    // search fields are kept in F_Main and shared with other screens, hence the clearing first. A
    // new id in e_uicsid then loads the members through textChanged.
    if (watched == e_uicsname && FR_ugyfelcsop) {
        TF_Main* m = F_Main;
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("ucs_id"), 30, true);
        m->AddQuickField(QStringLiteral("ucs_csoport"), 150, true);
        return m->QuickLocateKey(FR_ugyfelcsop->ucsopQ, e_uicsname, e_uicsid, e, QStringLiteral("ucs_id"),
                                 QStringLiteral("ucs_csoport"));
    }
    return false;
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_ucsopimport_butt::TFR_ucsopimport_butt()
    : TButtonFrameBase("TFR_ucsopimport_butt", "FR_ucsopimport_butt") {
    // The handlers pass the clicks on to FR_ucsopimport. The results of the operations are not
    // needed here, because operate() has already shown its messages.
    CreateGroup("gb_tlmuv", QStringLiteral("[ Taglista műveletek ]"));
    sb_tl_2 = AddKeyButton(2, "sb_tl_2", QStringLiteral("F2 - Excel file"),
                           [this](QObject* s) { sb_tl_2Click(s); });
    sb_tl_3 = AddKeyButton(3, "sb_tl_3", QStringLiteral("F3 - Ügyfélcsoportok"),
                           [this](QObject* s) { sb_tl_3Click(s); });
    sb_tl_5 = AddKeyButton(5, "sb_tl_5", QStringLiteral("F5 - Új ügyfelek felvitel"),
                           [this](QObject* s) { sb_tl_5Click(s); });
    sb_tl_6 = AddKeyButton(6, "sb_tl_6", QStringLiteral("F6 - Törlés elvégzése"),
                           [this](QObject* s) { sb_tl_6Click(s); });
    sb_tl_7 = AddKeyButton(7, "sb_tl_7", QStringLiteral("F7 - Módosítás elvégzése"),
                           [this](QObject* s) { sb_tl_7Click(s); });
    sb_tl_10 = AddKeyButton(10, "sb_tl_10", QStringLiteral("F10 - Minden művelet"),
                            [this](QObject* s) { sb_tl_10Click(s); });
}

void TFR_ucsopimport_butt::sb_tl_2Click(QObject*) {
    FR_ucsopimport->OpenExcelFile();
}

void TFR_ucsopimport_butt::sb_tl_3Click(QObject*) {
    F_Main->ShowFrames(FR_ugyfelcsop, FR_ugyfelcsopbutt);
}

void TFR_ucsopimport_butt::sb_tl_5Click(QObject*) {
    FR_ucsopimport->InsertNewMembers();
}

void TFR_ucsopimport_butt::sb_tl_6Click(QObject*) {
    FR_ucsopimport->MarkMissingDeleted();
}

void TFR_ucsopimport_butt::sb_tl_7Click(QObject*) {
    FR_ucsopimport->ApplyChanges();
}

void TFR_ucsopimport_butt::sb_tl_10Click(QObject*) {
    FR_ucsopimport->RunAll();
}
