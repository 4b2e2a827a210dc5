/*
 * Runs the program update and shows the server's sessions. A start copies the update settings,
 * hands them to an UpdateRun on a worker thread and marks the frame as running; the run's signals
 * come back as queued calls that move the progress bar. When the thread ends, UpdateFinished
 * installs an accepted package on the main thread, tells the outcome and takes the mark away.
 * RunningUpdate and m_thread together bar a second start while a run is at work.
 */
#include "frissites.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "login.h"
#include "main.h"
#include "updaterun.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <climits>

TFR_frissites* FR_frissites = nullptr;
TFR_frissites_butt* FR_frissites_butt = nullptr;

namespace {
const QString NoProgress = QStringLiteral("(0 / 0 KByte)");

QString kbytes(qint64 bytes) {
    return QString::asprintf("%3.2f", double(bytes) / 1024.0);
}

// A settings edit that writes its key once the program is ready.
void writesSetting(QLineEdit* edit, const char* key) {
    // The edit is also the connection's context, so the connection ends with it. The key is kept
    // as a bare pointer, so callers must pass text that outlives the edit, as the constructor's
    // string literals do.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [key](const QString& text) {
        // textChanged comes for setText too, so without this test FillFromSettings would write the
        // values it has just been given back to the settings at start-up.
        if (!F_Main->Ready)
            return;
        QString error;
        if (!F_Main->WriteSetting(QStringLiteral("Settings"), QString::fromLatin1(key), text, &error))
            F_Main->AddMessage(error, 0, false);
    });
}
} // namespace

TFR_frissites::TFR_frissites() : TFrameBase("TFR_frissites", "FR_frissites") {
    connQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    connQ->setObjectName(QStringLiteral("connQ"));

    p_frissites = ::Panel(this, "p_frissites", QStringLiteral("Program frissítés"), QRect(0, 0, 676, 20));

    gb_frissbeall =
        GroupBox(this, "gb_frissbeall", QStringLiteral("[ Frissítés beállításai ]"), QRect(4, 24, 668, 150));
    QWidget* g = gb_frissbeall;
    l_inet_host = Label(g, "l_inet_host", QStringLiteral("Frissítő szerver :"), QRect(10, 24, 130, 16));
    e_inet_host = Edit(g, "e_inet_host", QRect(144, 21, 320, 21));
    l_localupdate = Label(g, "l_localupdate", QStringLiteral("Frissítő mappa :"), QRect(10, 50, 130, 16));
    e_localupdate = Edit(g, "e_localupdate", QRect(144, 47, 510, 21));
    l_proxy = Label(g, "l_proxy", QStringLiteral("Proxy szerver :"), QRect(10, 76, 130, 16));
    e_proxy = Edit(g, "e_proxy", QRect(144, 73, 320, 21));
    l_proxyport = Label(g, "l_proxyport", QStringLiteral("Proxy port :"), QRect(10, 102, 130, 16));
    e_proxyport = Edit(g, "e_proxyport", QRect(144, 99, 80, 21));
    cb_inetcheck =
        CheckBox(g, "cb_inetcheck", QStringLiteral("Automatikus frissítés"), QRect(10, 126, 250, 17));
    writesSetting(e_inet_host, "IUPD");
    writesSetting(e_localupdate, "UPD");
    writesSetting(e_proxy, "PROXY");
    writesSetting(e_proxyport, "PROXYPORT");
    connect(cb_inetcheck, &QCheckBox::toggled, this, [](bool checked) {
        if (!F_Main->Ready)
            return;
        QString error;
        if (!F_Main->WriteBool(QStringLiteral("Settings"), QStringLiteral("IAUTOUPDATE"), checked, &error))
            F_Main->AddMessage(error, 0, false);
    });

    gb_frissfolyamat =
        GroupBox(this, "gb_frissfolyamat", QStringLiteral("[ Frissítés ]"), QRect(4, 178, 668, 110));
    g = gb_frissfolyamat;
    SB_InetUpdate = SpeedButton(g, "SB_InetUpdate", QStringLiteral("Internetről"), QRect(10, 20, 150, 30));
    BB_localupdate = BitBtn(g, "BB_localupdate", QStringLiteral("Helyi lemezről"), QRect(170, 20, 150, 30));
    l_size = Label(g, "l_size", NoProgress, QRect(10, 60, 400, 16));
    SetShowsData(l_size);
    pb_inetupdate = ProgressBar(g, "pb_inetupdate", QRect(10, 80, 648, 20));
    pb_inetupdate->setRange(0, 100);
    pb_inetupdate->setValue(0);
    connect(SB_InetUpdate, &QPushButton::clicked, this, [this] { StartInternetUpdate(); });
    connect(BB_localupdate, &QPushButton::clicked, this, [this] { StartLocalUpdate(); });

    gb_kapcsolatok =
        GroupBox(this, "gb_kapcsolatok", QStringLiteral("[ Kapcsolatok ]"), QRect(4, 292, 668, 352));
    g = gb_kapcsolatok;
    BB_kapcsolatok = BitBtn(g, "BB_kapcsolatok", QStringLiteral("Kapcsolatok"), QRect(10, 20, 150, 30));
    connect(BB_kapcsolatok, &QPushButton::clicked, this, [this] { ShowConnections(); });
    dbg_conn = DBGrid(g, "dbg_conn", QRect(10, 56, 648, 288));
    dbg_conn->setDataSet(connQ);
    dbg_conn->setColumns({{QStringLiteral("User"), QStringLiteral("Felhasználó"), 160},
                          {QStringLiteral("Host"), QStringLiteral("Munkaállomás"), 260},
                          {QStringLiteral("Time"), QStringLiteral("Ido (sec)"), 90}});

    setProperty("updateThreadRunning", false);
    // The hook captures this and hands connQ to code outside the frame, so the destructor has to
    // take it back.
    SessionHooks().processListQuery = [this] { return connQ; };
    if (F_Main)
        connect(F_Main, &TF_Main::FillFramesFromSettings, this, &TFR_frissites::FillFromSettings);
}

// The order matters: the worker runs code of the UpdateRun, so the run is told to stop and the
// thread is waited for before either object goes. UpdateFinished cannot clean up here, since Qt
// drops queued calls to a destroyed object; the thread has no parent and is deleted by hand.
TFR_frissites::~TFR_frissites() {
    SessionHooks().processListQuery = {};
    if (m_thread) {
        if (RunningUpdate)
            RunningUpdate->Abort();
        m_thread->wait();
        delete m_thread;
    }
}

void TFR_frissites::FillFromSettings() {
    e_inet_host->setText(F_Main->UpdateHost);
    e_localupdate->setText(F_Main->UpdateFolder);
    cb_inetcheck->setChecked(F_Main->UpdateAuto);
}

// ---- Sessions -----------------------------------------------------------------------------------

bool TFR_frissites::SessionSeesEveryConnection() {
    // SHOW GRANTS gives one statement a row. For GRANT SELECT, PROCESS ON *.* TO ... the first
    // pattern captures "SELECT, PROCESS" and the second finds the word, so the answer is true; ALL
    // PRIVILEGES on a single database fails the first pattern. A query that fails counts as no.
    DataSet grants(F_Main->DB);
    if (!grants.open(Sql("SHOW GRANTS")))
        return false;
    static const QRegularExpression global(QStringLiteral("^GRANT (.+) ON \\*\\.\\* TO "),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression process(QStringLiteral("\\b(PROCESS|ALL PRIVILEGES)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (int r = 0; r < grants.recordCount(); ++r) {
        const QRegularExpressionMatch m = global.match(grants.valueAt(r, 0).toString());
        if (m.hasMatch() && process.match(m.captured(1)).hasMatch())
            return true;
    }
    return false;
}

void TFR_frissites::ShowConnections() {
    F_Main->ShowProcessList();
    if (F_Main->DB->isOpen() && !SessionSeesEveryConnection())
        F_Main->AddMessage(QStringLiteral("i_ownconn"), 1, true);
}

// ---- The update run -------------------------------------------------------------------------------

void TFR_frissites::StartInternetUpdate() {
    start(UpdateSource::Http);
}

void TFR_frissites::StartLocalUpdate() {
    start(UpdateSource::Folder);
}

void TFR_frissites::setRunning(bool running) {
    setProperty("updateThreadRunning", running);
}

void TFR_frissites::start(int mode) {
    // Both are tested because the thread object stays until UpdateFinished deletes it, even when
    // Execute has already returned.
    if (RunningUpdate || m_thread)
        return;
    // The worker gets copies, so a setting changed during a run does not reach that run.
    UpdateSource source;
    source.mode = mode;
    source.host = F_Main->UpdateHost;
    source.folder = F_Main->UpdateFolder;
    source.proxyHost = F_Main->ProxyHost;
    // Spaces around the port are dropped: " 8080 " gives 8080, while an empty text or "80a" gives
    // 0.
    bool number = false;
    const int port = F_Main->ProxyPort.trimmed().toInt(&number);
    source.proxyPort = number ? port : 0;
    source.caFile = CaFile;
    UpdatePlaces places;
    places.updateDir = F_Main->UpdateDir();
    places.utilDir = F_Main->UtilDir;
    places.logFile = F_Main->LogFile;

    auto* run = new UpdateRun(source, places, this);
    // Queued, because Execute runs on the worker thread and these slots change widgets, which Qt
    // allows on the main thread alone.
    connect(run, &UpdateRun::workBegin, this, &TFR_frissites::HTTPWorkBegin, Qt::QueuedConnection);
    connect(run, &UpdateRun::work, this, &TFR_frissites::HTTPWork, Qt::QueuedConnection);
    connect(run, &UpdateRun::workEnd, this, &TFR_frissites::HTTPWorkEnd, Qt::QueuedConnection);
    connect(run, &UpdateRun::copyProgress, this, &TFR_frissites::CopyProgress, Qt::QueuedConnection);
    m_thread = QThread::create([run] { run->Execute(); });
    // Queued: the end comes after every progress signal of the run.
    connect(m_thread, &QThread::finished, this, &TFR_frissites::UpdateFinished, Qt::QueuedConnection);
    // Set before the thread starts, so a caller that waits on the property, or presses F2 again,
    // sees the run from the moment start returns.
    RunningUpdate = run;
    setRunning(true);
    m_thread->start();
}

// The wait comes first because finished is sent shortly before the thread has really ended, and
// deleting a running QThread aborts the program. Install runs for an accepted package alone; when
// it fails the outcome becomes Refused. A run that is already gone counts as a failed transfer.
void TFR_frissites::UpdateFinished() {
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    UpdateRun* run = RunningUpdate;
    int state = run ? run->state() : UpdateRun::TransferFailed;
    if (state == UpdateRun::Accepted && !run->Install())
        state = UpdateRun::Refused;
    delete run;
    switch (state) {
    case UpdateRun::Accepted:
        F_Main->AddMessage(QStringLiteral("i_downok"), 1, true);
        F_Main->AddMessage(QStringLiteral("frissites"), 1, true);
        break;
    case UpdateRun::Refused:
        F_Main->AddMessage(QStringLiteral("i_downerr"), 0, true);
        break;
    default:
        F_Main->AddMessage(QStringLiteral("i_cantd"), 0, true);
        break;
    }
    l_size->setText(NoProgress);
    m_barScale = 1;
    pb_inetupdate->setRange(0, 100);
    pb_inetupdate->setValue(0);
    RunningUpdate = nullptr;
    // Taken away last, so whoever waits on the property finds the package moved and the progress
    // reset.
    setRunning(false);
}

// ---- Progress -----------------------------------------------------------------------------------

void TFR_frissites::setProgress(qint64 done, qint64 total) {
    // The bar counts bytes while they fit its range, larger sizes in steps of a few bytes.
    m_barScale = total > INT_MAX ? int(total / INT_MAX + 1) : 1;
    // For 5,000,000,000 bytes the scale is 5,000,000,000 / 2,147,483,647 + 1 = 3, so the range
    // ends at 1,666,666,666 and fits an int. done is held between 0 and the total; a total of 0 or
    // less gives the range 0 to 0, which Qt draws as a busy bar.
    pb_inetupdate->setRange(0, int(qMax<qint64>(total, 0) / m_barScale));
    pb_inetupdate->setValue(int(qBound<qint64>(0, done, qMax<qint64>(total, 0)) / m_barScale));
}

void TFR_frissites::HTTPWorkBegin(qint64 total) {
    setProgress(0, total);
    l_size->setText(QStringLiteral("( 0.00 / %1 KByte)").arg(kbytes(total)));
}

void TFR_frissites::HTTPWork(qint64 done, qint64 total) {
    setProgress(done, total);
    l_size->setText(QStringLiteral("( %1 / %2 KByte)").arg(kbytes(done), kbytes(total)));
}

// Ends the display of a download, not the run: RunningUpdate and the running property stay until
// UpdateFinished.
void TFR_frissites::HTTPWorkEnd() {
    m_barScale = 1;
    pb_inetupdate->setRange(0, 100);
    pb_inetupdate->setValue(0);
    l_size->setText(NoProgress);
    F_Main->AddMessage(QStringLiteral("i_dlend"), 1, true);
}

void TFR_frissites::CopyProgress(qint64 done, qint64 total) {
    setProgress(done, total);
    l_size->setText(QStringLiteral("( %1 / %2 KByte)").arg(kbytes(done), kbytes(total)));
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_frissites_butt::TFR_frissites_butt() : TButtonFrameBase("TFR_frissites_butt", "FR_frissites_butt") {
    gb_frissmuv = CreateGroup("gb_frissmuv", QStringLiteral("[ Frissítés műveletei ]"));
    // The frame is looked up at the key press, so it must exist by then.
    sb_friss_1 = AddKeyButton(1, "sb_friss_1", QStringLiteral("F1 - Kapcsolatok"),
                              [](QObject*) { FR_frissites->ShowConnections(); });
    sb_friss_2 = AddKeyButton(2, "sb_friss_2", QStringLiteral("F2 - Internetrol"),
                              [](QObject*) { FR_frissites->StartInternetUpdate(); });
    sb_friss_3 = AddKeyButton(3, "sb_friss_3", QStringLiteral("F3 - Helyi lemezrol"),
                              [](QObject*) { FR_frissites->StartLocalUpdate(); });
}
