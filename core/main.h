#pragma once

// The main form: the window that hosts every screen and, at the same time, the application context
// that every screen reaches through F_Main: the database connection and shared query (SqlSession),
// the settings of the workstation (WorkstationSettings), the current login, the message line, the
// language texts, the rights to single controls, the frame pair shown and the function-key table.
//
// Its work is spread over a few files: mainform.cpp (the form, start-up, system messages, shutdown),
// localisation.cpp (message line, texts, rights), framekeys.cpp (frames, function keys, module
// buttons) and session.cpp (the database session; completed by the login).

#include "chartseries.h"
#include "frame.h"
#include "money.h"
#include "myutil.h"
#include "quicklocate.h"
#include "serialreaders.h"
#include "settings.h"
#include "sqlsession.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <array>

class CaptureSystem;
class CaptureView;
class DataSet;
class ControllerListener;
class Dactyra;
class DatagramSink;
class SerialDataEvent;
class tcp_send;
class KvPanel;
class QComboBox;
class QEvent;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class QVideoFrame;

class TF_Main : public QWidget, public SqlSession, public WorkstationSettings, public QuickPopupHost {
    Q_OBJECT
public:
    explicit TF_Main(QWidget* owner = nullptr);
    ~TF_Main() override;

    // ---- Components --------------------------------------------------------------------------------
    // Queries of the main form (SqlSession holds DB and custQ).
    DataSet* lngQ = nullptr;  // language tables and rights
    DataSet* lastQ = nullptr; // general
    DataSet* grafQ = nullptr; // statistics charts
    DataSet* transactionQ = nullptr;
    DataSet* loginlogQ = nullptr; // login log
    DataSet* dlogQ = nullptr;     // date log
    DataSet* foglQ = nullptr;     // booking sweep of the main timer
    ImageList il_uzenetek;        // 24 x 24 icons of the message types 0..3
    ImageList il_com;             // 32 x 32 port status: 0 open, 1 not open
    ImageList il_yn;              // 16 x 16 marks of the tick columns of lists: 0 no, 1 yes
    ImageList il_group;           // 22 x 22 marks of the group columns: 0 one client, 1 a group
    QTimer* kv_timer = nullptr;   // the main timer, 60000 ms, off until login
    QTimer* db_reconn = nullptr;  // the reconnect timer, 3000 ms, off
    // The fingerprint control, invisible, for the whole run; reached only through the Finger methods.
    Dactyra* Dactyra1 = nullptr;

    KvPanel* panel_main = nullptr;
    QGroupBox* gb_modulok = nullptr;
    QPushButton *sb_sF1 = nullptr, *sb_sF2 = nullptr, *sb_sF3 = nullptr, *sb_sF4 = nullptr, *sb_sF5 = nullptr,
                *sb_sF6 = nullptr, *sb_sF7 = nullptr, *sb_sF8 = nullptr, *sb_sF9 = nullptr,
                *sb_sF10 = nullptr, *sb_sF11 = nullptr, *sb_sF12 = nullptr, *sb_cF7 = nullptr,
                *sb_sESC = nullptr;
    QGroupBox* gb_uzenetek = nullptr;
    QTableWidget* dg_msg = nullptr;
    QGroupBox* gb_felhasznalo = nullptr;
    QLabel *i_felhasznalo = nullptr, *l_felhasznalo = nullptr, *i_visualfelhaszn = nullptr,
           *l_visualfelhaszn = nullptr, *i_lng = nullptr;
    QComboBox* cb_lng = nullptr;
    QGroupBox* gb_egyebmodulok = nullptr;
    QPushButton *sb_cF1 = nullptr, *sb_cF2 = nullptr, *sb_cF3 = nullptr, *sb_cF4 = nullptr, *sb_cF5 = nullptr,
                *sb_cF6 = nullptr;

    // ---- Context -----------------------------------------------------------------------------------
    bool DbOpen = false;    // the pre-login connection was opened at start-up
    QString ProgramVersion; // shown on the login frame
    QString DbVersion;      // version of the connected database
    // The database account in use: the pre-login account until login, the operator's afterwards.
    // Change LoginName only through SetLoginName, which keeps the log writers in step.
    QString LoginName;
    QString LoginPassword;
    void SetLoginName(const QString& name);
    // Points the core's seams at this form: message texts, the message line, the login and the log
    // files of the SQL helpers and log writers.
    void InstallCoreSeams();
    bool RightsAdmin = false;
    bool RightsEditMode = false;
    QString RightsEditLogin;
    // Language, message texts and the message line.
    QStringList LngCodes;
    QStringList LngTexts;
    QString LastMessageText;
    int MessageRepeatCount = 0;
    int MessageRow = 0;
    QString MessagesCaption;
    // Frames and function keys.
    QPointer<QWidget> ContentFrame;
    QPointer<QWidget> ButtonFrame;
    std::array<FKeySlot, 12> FKeySlots;
    QColor SavedControlColor;
    bool Ready = false;
    // The current client (set by the client and reception screens).
    int CurrentClientId = 0;
    QString CurrentClientIdText;
    QString CurrentClientName;
    // The current client's record (CurrentClient) and the current pass (CurrentPass) join here with
    // the client and pass screens.
    int TimerMinuteCount = 0;
    int LabelRowsPerSheet = 0;
    int CaptureWidth = 0, CaptureHeight = 0;
    // The background picture of printed client cards (MAGNET BACKGROUND), loaded by FormAfterShow and
    // again when the settings change it; null when none is set or it cannot be loaded (it draws nothing).
    QImage CardBackground;
    // The series of the statistics charts (filled by the statistics screen, drawn by DrawAllGraphs and
    // DrawLastGraph); empty at start.
    ChartSeriesList ChartSeries;
    // Invoice presets of the reception desk and the pass sale, fixed by FormCreate.
    int InvTypeNormal = 0, InvTypeHealthFund = 0;
    int PayModeCash = 0, PayModeHealthFund = 0, PayModeNonCash = 0, PayModePass = 0;

    // A whole amount rounded to 5 (see RoundTo5 beside Money): the rounded totals of the selling and
    // payment screens.
    static qint64 RoundTo5(qint64 wholeAmount);

    // ---- Start-up and shutdown (mainform.cpp) -------------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormAfterShow();
    // Whether the window may close now: refused (with "stillupd") while the update screen's update
    // thread runs (the update screen sets its property "updateThreadRunning").
    bool FormCloseQuery();
    void FormClose();
    void OnTimeChange();
    void OnDisplayChange();
    void OnDeviceChange(bool volumeArrived);
    // Checks the wall clock against the monotonic clock; a jump of more than two seconds since the last
    // check is a change of the system time. Runs every few seconds with the two clocks' readings.
    void CheckClock();
    void CheckClock(qint64 wallMs, qint64 monotonicMs);
    // Compares the mounted volumes with the last look; runs every few seconds.
    void CheckVolumes();
    // The mounted block-device volumes (their mount points).
    static QSet<QString> MountedVolumes();
    // Which volumes came and went between two looks.
    static void DiffVolumes(const QSet<QString>& before, const QSet<QString>& after, QStringList* arrived,
                            QStringList* removed);

    // ---- Statistics charts (chartseries.cpp) --------------------------------------------------------
    // Draw ChartSeries through the chart library onto the canvas of the window (an image whose size
    // gives the chart's boxes). DrawAllGraphs: every series on black, axes white, grid 0x333333.
    // DrawLastGraph, for the print: the last series alone, in black, on white with a 0xDDDDDD grid.
    // Nothing is drawn while there is no series.
    void DrawAllGraphs(QPaintDevice* window, diraraze::Canvas* canvas);
    void DrawLastGraph(QPaintDevice* window, diraraze::Canvas* canvas);

    // ---- Database session (session.cpp) -------------------------------------------------------------
    // True while an operator (not the pre-login account) is connected.
    bool OperatorLoggedIn() const;
    // Logs in with the user name and password of the login frame on the chosen database: the
    // previous session ends first; then the date log, the database version, the upgrade and the update
    // files, the login log, the rights, every screen's lists, the register and name checks and the main
    // timer.
    void Login();
    // Ends the session: module buttons disabled, main timer and reconnection stopped, and for an
    // operator the logout row of the login log before the connection closes. LoginName and
    // LoginPassword stay as they are.
    void Logout();
    // Changes the operator's password to the login frame's new password (both edits alike): first the
    // database account, then, only when that succeeded, the live password and the stored quick-login
    // password.
    void ChangePassword();
    // Quick login by fingerprint (the login frame's F4): the finger identified, the quick-login entry
    // with its fingerprint id logs in, unless a client holds the same id.
    void QuickLoginByFinger();
    // Quick login by a bar code: the first quick-login entry with exactly this bar code logs in.
    void QuickLoginByBarcode(const QString& code);
    void ReadDbVersion();
    bool InsertDateLog();
    // Runs "SHOW PROCESSLIST" on the update screen's process-list query; true when it returned rows.
    bool ShowProcessList();
    // The list of known given names.
    bool NameExists(const QString& name);
    void DeleteName(const QString& name);
    void InsertName(const QString& name);
    // The connection was lost and could not be opened again at once: it is closed and db_reconn
    // retries every 3 seconds with the operator's account until it succeeds.
    void DBLostConnectError();
    void db_reconnTimer();

    // ---- Fingerprint control (fingerwrap.cpp) -------------------------------------------------------
    // Every call sets the server's address from FINGERIP and FINGERPORT (10001 when that is not a
    // number) and runs synchronously; while the control waits for its server the message loop runs.
    // A call that arrives while another one waits is refused with DactyraERROR_BUSY ("fr_busy") and
    // touches nothing of the waiting one. A call into the control that fails with an exception ends
    // with FingerCallFailed ("fr_fail").
    static constexpr qint32 FingerCallFailed = -1;
    // The control's saved data: the file dactyra.json of the home folder.
    QString FingerSettingsFile() const;
    // Starts the control from its saved data; when there is none yet, writes the file with the
    // control's settings as the form created them (kit: 2 fingers, enrol quality 50, verify quality 0,
    // security level 5).
    void LoadFingerSettings();
    // Enrols the finger on the reader under the fingerprint id, with the text key (a client's
    // "surname_givenname"), role 0 and no administrator's confirmation. Returns the result code, shown
    // on the message line: only 0 means the server stored the finger under that id.
    qint32 FingerEnroll(qint32 fingerId, const QString& textKey);
    // Identifies the finger on the reader: its fingerprint id, or -1 when there is none. A record whose
    // template does not match the captured finger counts as no match. FingerIdentify shows the result
    // and, with an id, the "fr_aokfr" line; FingerIdentifySilent shows nothing.
    int FingerIdentify();
    int FingerIdentifySilent();
    // Removes the fingerprint id's finger from the server. Returns the result code, shown.
    qint32 FingerRemove(qint32 fingerId);
    // Forgets the server's address (host empty, port 0).
    void FingerDisconnect();
    // One line on the message line for a result code of the control.
    void FingerResult(qint32 code);

    // ---- Photo capture (capturewrap.cpp) -----------------------------------------------------------
    // The capture drivers of the workstation, numbered 0 to 9 (made at the first use).
    CaptureSystem* Capture();
    // The numbers of the drivers found by ListCaptureDrivers, in list order (none at start-up).
    QList<int> CaptureDrivers;
    // The capture window while the photo screen shows the camera; null otherwise.
    QPointer<CaptureView> CaptureWindow;
    // The frame size asked of the connected driver.
    QSize CaptureFormat;
    // Set by the photo screen's F9, cleared when a frame has been taken.
    bool TakePhotoRequested = false;
    // Lists the drivers 0 to 9 that exist: one item "<name> Version : <version>" each, into the
    // settings frame's cb_viddriver when it has one, and the driver's number into CaptureDrivers; the
    // first item is selected.
    void ListCaptureDrivers();
    // Creates the capture window (hidden) at x, y with the size as a child of the parent and connects
    // it to the driver VideoDriver, asking for frames of the size, with a preview every 100 ms; does
    // nothing when no driver was found. A driver that refuses the connection leaves the window
    // without a picture.
    void StartCapture(QWidget* parent, int x, int y, int height, int width);
    // Stops the preview, disconnects the driver and destroys the window: the driver's answer, true
    // when there was no window.
    bool StopCapture();
    // Every frame of the capture window: while a photo is requested, a frame that gives a photo of
    // CaptureWidth x CaptureHeight (see CapturePhoto) ends the request and goes out as PhotoTaken; any
    // other frame leaves the request pending.
    void CaptureFrameCallback(const QVideoFrame& frame);
    // The connected driver's video source dialog, when a capture window exists.
    void ShowCaptureSourceDialog();
    // Loads CardBackground from the setting BACKGROUND (null when it is empty or cannot be loaded).
    void LoadCardBackground();

    // ---- Card and bar-code readers (serialreaders.cpp) ----------------------------------------------
    // What the settings screen shows of each reader: its port list's position, open or not, the blocks
    // read and the last reading.
    ReaderMonitor* CardMonitor = nullptr;
    ReaderMonitor* BarcodeMonitor = nullptr;
    SerialReaderPort* CardPort = nullptr;
    SerialReaderPort* BarcodePort = nullptr;
    ReaderAssembler CardAssembler;
    ReaderAssembler BarcodeAssembler;
    // (Re)open a reader on the port its monitor names (the card reader at 9600 baud 8N1, the bar-code
    // reader with V_BAUD, V_BITS, V_PARITY, V_STOPBITS); true when it is open afterwards.
    bool OpenCardReaderPort();
    bool OpenBarcodePort();
    // The arrival and departure reader is never opened.
    bool OpenArrivalReaderPort();
    // A port chosen in the settings screen's list (0 COM1 .. 7 COM8): the reader reopens at once and
    // the port number is stored (TGS, VONALKOD). False, with the reason, when the setting could not be
    // written (whether the port opened is the monitor's Open).
    bool SelectCardReaderPort(int index, QString* error = nullptr);
    bool SelectBarcodePort(int index, QString* error = nullptr);
    // Message 1025: a block of the card port goes to CardReaderData, of the bar-code port to
    // BarcodeReaderData; a block of a port closed since is dropped.
    void SerialWndProc(const SerialDataEvent& event);
    void CardReaderData(const QByteArray& block);
    void BarcodeReaderData(const QByteArray& block);
    // A complete bar code, handed to the content frame shown (the login frame's quick login, ...).
    void BarcodeReaderData(const QString& code);

    // ---- Controllers: command sender and listeners (controllerlink.cpp) ----------------------------
    tcp_send* CommandSender = nullptr;
    ControllerListener* tcps = nullptr;
    DatagramSink* udps = nullptr;
    // A sender that ends before program end is replaced this long after (ms).
    int SenderRestartDelayMs = 1000;
    void StartCommandSender();
    // Deletes the ended sender and starts a new one with an empty queue.
    void RestartCommandSender();
    // Binds and starts the UDP listener, then the TCP listener (NET UDP_IP/UDP_PORT, TCP_IP/TCP_PORT);
    // the first failure leaves the rest undone. True when both listen.
    bool StartListeners();
    // Program end: the sender is stopped and waited for, the listeners stop.
    void StopControllerLink();

    // ---- Main timer (maintimer.cpp) -----------------------------------------------------------------
    void kv_timerTimer();

    // ---- Database upgrade and update files at login (dbupgrade.cpp) --------------------------------
    // Seconds a login waits for another workstation's upgrade of the same database.
    int UpgradeLockSeconds = 60;
    // Runs the upgrade file's statements newer than the database's version, under the database's
    // upgrade lock, stopping at the first that fails.
    void RunDbUpgrade(const QString& file);
    // Reload kv_lng (replaced) and kv_lng_text (merged) from kv_lng.csv and kv_lng_text.csv of the
    // update folder, each in one transaction; the file is deleted only when its rows were stored.
    void ImportComponentTexts();
    void ImportMessageTexts();
    // Replaces the statistics definition folder with the content of list.zip of the update folder.
    void UnpackListUpdate();
    // Moves version.log of the update folder onto the version log.
    void InstallVersionLog();
    // The update folder (ExeDir + update/).
    QString UpdateDir() const;

    // ---- Message line, texts and rights (localisation.cpp) -----------------------------------------
    void AddMessage(const QString& text, int type, bool translate, const QString& suffix = QString());
    bool AskYesNo(const QString& key);
    // The key's text in the current language, looked up without regard to case; <text> is left as it
    // was when the key is missing.
    void GetLngText(const QString& key, QString& text) const;
    QString GetLngText(const QString& key) const; // empty when missing
    bool HasLngText(const QString& key) const;
    // The key's text, or the key itself when it has none (the texts could not be loaded yet): what
    // the message line and the questions show.
    QString MessageText(const QString& key) const;
    // False when the texts could not be read (they stay empty).
    bool LoadMessageTexts(const QString& languageCode);
    void ApplyComponentTexts(const QString& languageCode);
    // Whether the message texts of the current language have been read in this run; a start while
    // the database was down leaves them for the first login (LoadTexts).
    bool TextsLoaded() const { return m_textsLoaded; }
    // The message texts and, unless in development mode, the component texts of the current language.
    void LoadTexts();
    // Qt's own texts (question box buttons, print and file dialogs) in the language of the code: the
    // translations of Qt that the system holds for it, none (Qt's English) when it has none. False
    // when a language other than English has no translation of Qt here.
    bool ApplyQtTranslation(const QString& languageCode);
    void RebuildLanguageTable(const QString& languageCode);
    void EnableAllComponents();
    void ApplyVisualPrivileges(const QString& login);
    void HookFocusColors(QWidget* control);
    void HookPrivilegeClicks(QWidget* control);
    void FormMouseDown(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void cb_lngChange(int index);
    void dg_msgDblClick();
    // The controls that the language tables list, in the order of RebuildLanguageTable: the children
    // of every form of the program (frames are reached through the main form).
    static QList<QWidget*> CollectLanguageControls();
    // One control as the language tables list it: its name, class name, parent path and, for a
    // language, its text (empty for an edit), hint and caption.
    struct LanguageRow {
        QString component, className, parents, text, hint, caption;
    };
    static LanguageRow LanguageRowOf(const QWidget* control);
    // The control of a parent path and name (null when there is none). <cache> keeps the containers
    // found along the paths of one run.
    static QWidget* ResolveControl(const QString& parents, const QString& name,
                                   QHash<QString, QWidget*>* cache = nullptr);

    // ---- Frames, function keys and module buttons (framekeys.cpp) ----------------------------------
    void ShowFrames(QWidget* content, QWidget* buttons);
    void AttachFrames();
    void ClearFKeys();
    void DisableModuleButtons();
    void EnableModuleButtons();
    QList<QPushButton*> ModuleButtons() const; // the 19 buttons that Disable/Enable switch
    void FormKeyUp(int key, Qt::KeyboardModifiers shift);
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    // Shift+Ctrl+Alt+F1 opens the administration pair only for an operator who is logged in with the
    // maintenance login, "root" or "-".
    bool AdministrationAllowed() const;
    // Fires the slot of key Fn (1..12) when it is active and complete.
    void FireFKey(int n);
    void ControlEnter(QWidget* control);
    void ControlExit(QWidget* control);
    void sb_sF1Click(QObject* sender);
    void sb_sF2Click(QObject* sender);
    void sb_sF3Click(QObject* sender);
    void sb_sF4Click(QObject* sender);
    void sb_sF5Click(QObject* sender);
    void sb_sF6Click(QObject* sender);
    void sb_sF7Click(QObject* sender);
    void sb_sF8Click(QObject* sender);
    void sb_sF9Click(QObject* sender);
    void sb_sF10Click(QObject* sender);
    void sb_sF11Click(QObject* sender);
    void sb_sF12Click(QObject* sender);
    void sb_cF1Click(QObject* sender);
    void sb_cF2Click(QObject* sender);
    void sb_cF3Click(QObject* sender);
    void sb_cF4Click(QObject* sender);
    void sb_cF5Click(QObject* sender);
    void sb_cF6Click(QObject* sender);
    void sb_cF7Click(QObject* sender);
    void sb_sESCClick(QObject* sender);

    void ShowDbError(const QString& text) override;

signals:
    // Emitted by FormAfterShow while Ready is still false, where the settings, update and statistics
    // frames fill their controls from the settings and the readers' ports are opened.
    void FillFramesFromSettings();
    // A frame taken on request: CaptureWidth x CaptureHeight, 24 bits per pixel.
    void PhotoTaken(const QImage& picture);
    // The interface language changed (the texts of the new language are loaded and applied): screens
    // whose texts the program builds from message texts write them again.
    void LanguageChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildComponents();
    void buildMessageLine();
    void moduleButton(QPushButton*& button, QWidget* parent, const char* name, const QString& caption,
                      const QRect& geometry, void (TF_Main::*handler)(QObject*));
    void showPair(const char* content, const char* buttons);
    void insertLoginLog(int direction);
    void checkWorkstationName(const char* select, int id, const QString& column, const QString& name,
                              const char* messageKey);
    bool importLanguageFile(bool componentTexts);
    bool previewKeyRelease(QObject* watched, QEvent* event);
    bool previewAccelerator(QObject* watched, QEvent* event);
    // True for a function key's press that a box or a date picker of this form would take for its list.
    bool swallowFunctionKey(QObject* watched, QEvent* event);
    void createFingerControl();
    void createReaders();
    QString serialDevice(int portIndex) const;
    void routeReading(ReaderKind kind, const QString& text);
    void setFingerServer();
    int fingerIdentify(bool verbose);
    void fingerCallFailed(const char* method, const QString& what, bool verbose);

    bool m_shown = false;
    bool m_inTimerTick = false;
    bool m_closing = false;
    quint64 m_keyMark = 0;
    QTimer* m_clockTimer = nullptr;
    QTimer* m_volumeTimer = nullptr;
    QElapsedTimer m_monotonic;
    qint64 m_wallAtMark = 0;
    qint64 m_monoAtMark = 0;
    QSet<QString> m_volumes;
    CaptureSystem* m_capture = nullptr;
    QHash<QString, int> m_lngIndex; // lower-cased key -> first index in LngCodes
    bool m_textsLoaded = false;
    class QTranslator* m_qtTranslator = nullptr;
    class FocusHook* m_focusHook = nullptr;
    class ClickHook* m_clickHook = nullptr;
    friend class FocusHook;
    friend class ClickHook;
};

extern TF_Main* F_Main;
