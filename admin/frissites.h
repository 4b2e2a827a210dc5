#pragma once

// The program update screen: the workstation's update settings (server, folder, proxy, the automatic
// update mark), the database sessions at work (SHOW PROCESSLIST), and the update run from the server
// (F2) or from the folder (F3) with its progress. A run goes on a worker thread (UpdateRun); its
// progress and end come back to the main thread, and the program is not closed while it runs (the
// frame's property "updateThreadRunning", which the main form reads). Reached by F5 of the settings'
// button frame.

#include "frame.h"

#include <QPointer>

class DataSet;
class DbGrid;
class KvPanel;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;
class UpdateRun;

class TFR_frissites : public TFrameBase {
    Q_OBJECT
public:
    TFR_frissites();
    ~TFR_frissites() override;

    KvPanel* p_frissites;
    QGroupBox* gb_frissbeall;
    QLabel *l_inet_host, *l_localupdate, *l_proxy, *l_proxyport;
    QLineEdit *e_inet_host, *e_localupdate, *e_proxy, *e_proxyport;
    QCheckBox* cb_inetcheck;
    QGroupBox* gb_frissfolyamat;
    QPushButton *SB_InetUpdate, *BB_localupdate;
    QLabel* l_size;
    QProgressBar* pb_inetupdate;
    QGroupBox* gb_kapcsolatok;
    QPushButton* BB_kapcsolatok;
    DataSet* connQ; // the server's sessions, as SHOW PROCESSLIST lists them
    DbGrid* dbg_conn;

    // The run going on, null when none.
    QPointer<UpdateRun> RunningUpdate;
    // When set, the update server's certificate is checked against the authorities of this file in
    // place of the system's.
    QString CaFile;

    // F1: the sessions; an account without the PROCESS privilege sees only its own, and is told so.
    void ShowConnections();
    // F2 and F3: a run from the server or from the folder; nothing while one runs.
    void StartInternetUpdate();
    void StartLocalUpdate();
    // The end of a run, on the main thread: the staged package moves into the update folder, the
    // message of its outcome, the progress back to nothing.
    void UpdateFinished();
    // Whether the session's account may list every session (PROCESS, or every privilege, on *.*).
    bool SessionSeesEveryConnection();

    // The progress of a run, on the main thread.
    void HTTPWorkBegin(qint64 total);
    void HTTPWork(qint64 done, qint64 total);
    void HTTPWorkEnd();
    void CopyProgress(qint64 done, qint64 total);

    // The settings into the controls (start-up, before Ready): the server, the folder and the mark; the
    // proxy edits are left empty, and the proxy read at start-up is used until they change.
    void FillFromSettings();

private:
    void start(int mode);
    void setProgress(qint64 done, qint64 total);
    void setRunning(bool running);
    QThread* m_thread = nullptr;
    int m_barScale = 1;
};

class TFR_frissites_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_frissites_butt();

    QGroupBox* gb_frissmuv;
    QPushButton *sb_friss_1, *sb_friss_2, *sb_friss_3;
};

extern TFR_frissites* FR_frissites;
extern TFR_frissites_butt* FR_frissites_butt;
