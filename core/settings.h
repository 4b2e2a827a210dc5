#pragma once

#include "dbconnection.h"
#include "installsettings.h"
#include "lbcipher.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class IniFile;

// One database entry of the workstation: "server:database" (see DbParams::fromEntry), its title in the
// login frame's list, and whether it is read-only.
struct S_dbs {
    QString Host;
    QString Title;
    bool ReadOnly = false;
};

// One language of the workstation: its code and the description from kv_nyelvek (empty when the
// database has none).
struct KV_LNG {
    QString Code;
    QString Description;
};

// One operator who may log in by fingerprint or bar code: the stored login name and the deciphered
// password.
struct Squicklogin {
    int FingerId = 0;
    QString Barcode;
    QString LoginName;
    QString Password;
};

// The settings of a workstation: the ini file named after the workstation in the folder ini of the
// program's home, read once at start-up into these members, and changed key by key by the screens
// that edit them (the live member and the file in one step). The main form inherits them.
//
// Values as the file holds them: texts as read (trimmed, one pair of quotes removed); yes/no keys are
// yes when the value, trimmed and lower-cased, is "igen" (TERMEKMINMOZGAS and MOZGMODULMIN: yes unless
// it is "nem"); numbers that are missing or not whole numbers take their defaults; the label sizes are
// decimals in the Hungarian notation (a decimal comma) and take their defaults otherwise. Reading never
// fails: a missing file or key gives the defaults.
class WorkstationSettings {
public:
    WorkstationSettings();
    virtual ~WorkstationSettings();

    // ---- Start-up ---------------------------------------------------------------------------------

    // Reads the installation settings file and derives the key of the stored-password cipher.
    void ReadInstallSettings(const QString& path = InstallSettings::FilePath());

    // Names the workstation, sets the home folder and the ini file, creates the ini file from the
    // template when it is missing, reads every key and completes the lists and paths.
    //
    // The template is the file kelvorat.ini (in any letter case) in the ini folder of the home; when
    // the home has none, <shippedTemplate>, by default the copy installed beside the program
    // (ShippedTemplatePath()). An existing ini file is never overwritten.
    void ReadSettings(const QString& shippedTemplate = QString());
    // <program folder>/ini/Kelvorat.ini: where the build and the installation put db/ini/Kelvorat.ini.
    static QString ShippedTemplatePath();

    // With the pre-login connection open: the quick-login entries (passwords deciphered) and the
    // names of the languages. A failed select shows the database's text on the message line and leaves
    // its list as it was; a password that cannot be deciphered becomes empty, with a line in the log.
    void LoadPreLoginLists(DbConnection* db);
    bool LoadQuickLogins(DbConnection* db, QString* error = nullptr);
    bool LoadLanguageNames(DbConnection* db, QString* error = nullptr);

    // The pre-login account on the first database entry.
    DbParams PreLoginParams() const;

    // ---- Writers ----------------------------------------------------------------------------------
    // Each sets the live member and writes its one key of the ini file at once; nothing else of the
    // file changes. Section and key are found without regard to case. A key that no screen writes
    // (the database entries, LNG, LOGF, PICS, the focus colours) or that is unknown is refused. On a
    // failed write the live member keeps the new value and the reason goes to <error> and the log.

    // The value as the file will hold it; the live member takes its interpretation. SMTP_PSWD and
    // PASS take the password in clear (see WritePassword).
    bool WriteSetting(const QString& section, const QString& key, const QString& value,
                      QString* error = nullptr);
    bool WriteBool(const QString& section, const QString& key, bool value, QString* error = nullptr);
    bool WriteInt(const QString& section, const QString& key, int value, QString* error = nullptr);
    // In the Hungarian notation with up to 15 significant digits.
    bool WriteDecimal(const QString& section, const QString& key, double value, QString* error = nullptr);
    // SMTP_PSWD or PASS: the live member takes the password, the file its protected form (an empty
    // password is written empty). When it cannot be protected nothing is written.
    bool WritePassword(const QString& section, const QString& key, const QString& plain,
                       QString* error = nullptr);
    // MAGNET COLOR_R, COLOR_G and COLOR_B.
    bool WriteCardColor(int red, int green, int blue, QString* error = nullptr);

    // The text of a key as last read or written (what the settings frame shows for the keys whose raw
    // text is kept); empty for the two passwords.
    QString SettingText(const QString& section, const QString& key) const;

    // ---- Interpretation rules, shared with the screens that write ---------------------------------
    static bool ReadYesNo(const QString& value);        // "igen" after trimming and lower-casing
    static bool ReadYesUnlessNem(const QString& value); // anything but "nem"
    static int ReadNumber(const QString& value, int defaultValue, bool* ok = nullptr);
    static double ReadDecimal(const QString& value, double defaultValue, bool* ok = nullptr);
    static QString FormatDecimal(double value);
    // A port number "1" to "8" as the index of COM1 to COM8 in the port list; -1 for anything else.
    static int PortIndex(const QString& portNumber);

    // ---- Installation settings (kelvorat.conf) ----------------------------------------------------
    QString PreLoginUser;
    QString PreLoginPassword;
    QString CipherPassPhrase;
    QString MaintenanceLogin;
    // The stored-password cipher, keyed from CipherPassPhrase.
    TLbRijndael lr;

    // ---- Workstation, folders and files -----------------------------------------------------------
    QString WorkstationName;     // the computer name ("Kelvorat" when there is none)
    QString ExeDir;              // the home folder, with a trailing slash
    QString IniFile;             // ExeDir + ini/ + WorkstationName + ".ini"
    QString VersionLogFile;      // ExeDir + log/version.log
    QString LogFile;             // LOGF, else ExeDir + log/ + WorkstationName + ".log"
    QString PictureDir;          // PICS, else ExeDir + pic/ (always with a trailing slash)
    QString DefaultPhoto;        // PictureDir + "0.bmp"
    QString IconDir;             // IKONDIR, else ExeDir + icon/ (always with a trailing slash)
    QString DbUpgradeFile;       // ExeDir + update/db.sql
    QString DbErrorLogFile;      // ExeDir + log/ + WorkstationName + ".db.err" (does not follow LOGF)
    QString UpdateLogFile;       // ExeDir + update/update.log
    QString ListDir;             // ExeDir + list/
    QString UtilDir;             // ExeDir + util/
    bool TemplateCopied = false; // ReadSettings created the ini file from the template

    // ---- Databases and languages ------------------------------------------------------------------
    QList<S_dbs> Databases; // DBNUM entries from DB, DB1, DB2 ... (one entry when DBNUM is below 1)
    QString DbHost;         // entry 0
    bool DbReadOnly = false;
    QList<KV_LNG> Languages; // LNG split at ";"
    QString LanguageCode;    // the first code of LNG
    QList<Squicklogin> QuickLogins;

    // ---- [Settings] -------------------------------------------------------------------------------
    QString FocusR, FocusG, FocusB;             // focus_r, focus_g, focus_b (texts)
    QString GridFocusR, GridFocusG, GridFocusB; // grid_focus_r, grid_focus_g, grid_focus_b
    QString CardReaderPort;                     // TGS: "1".."8" for COM1..COM8
    QString ArrivalReaderPort;                  // TGS_ERK: stored and shown only
    QString BarcodeReaderPort;                  // VONALKOD
    QString BarcodeBaud;                        // V_BAUD
    QString BarcodeDataBits;                    // V_BITS
    QString BarcodeParity;                      // V_PARITY
    QString BarcodeStopBits;                    // V_STOPBITS
    // SERIAL COM1 .. COM8: the device of each port number (empty: ttyS0 .. ttyS7).
    QStringList SerialPorts = QStringList(8);
    QString LogFileSetting;               // LOGF as written
    QString UpdateHost;                   // IUPD
    bool UpdateAuto = false;              // IAUTOUPDATE
    QString UpdateFolder;                 // UPD
    int VideoDriver = 0;                  // VIDDRIVER
    QString PictureDirSetting;            // PICS as written
    QString IconDirSetting;               // IKONDIR as written
    QString FingerHost;                   // FINGERIP
    QString FingerPortText;               // FINGERPORT (FingerPort() reads it as a number)
    bool DevelopmentMode = false;         // DEVELOPMENT
    bool BarcodeAutoValidate = false;     // BCAUTOVALIDATE
    bool CardAutoValidate = false;        // MAUTOVALIDATE
    QString ProxyHost;                    // PROXY
    QString ProxyPort;                    // PROXYPORT (text)
    bool VideoEnabled = false;            // ISVIDEO
    bool BuffetMode = false;              // BUFEMOD
    QString PopupMarker;                  // POPUPCHR
    bool BarcodeWaitEnter = false;        // V_WAITENTER
    bool CardWaitEnter = false;           // TGS_WAITENTER
    bool AutoPersonalTraining = false;    // AUTOEGYENI
    bool ProxyIsCard = false;             // PROXYISMAGNET: stored and shown only
    bool CheckBirthday = false;           // CHECKSZULINAP
    bool CheckNameDay = false;            // CHECKNEVNAP
    bool PairedSlip = false;              // PAROSBLOKK
    bool StocktakeZeroRows = false;       // STANDNUL
    bool ProductBelowZero = true;         // TERMEKMINMOZGAS (yes unless "nem")
    bool TransferBelowZero = true;        // MOZGMODULMIN (yes unless "nem")
    bool RoundTotal = false;              // VEGOSSZEG_KEREKIT
    bool RoundEveryTotal = false;         // MINDEN_VEGOSSZEG_KEREKIT
    bool StornoOwnClubOnly = false;       // STORNO_SAJAT_KLUBBAN
    bool PassSaleTrainer = false;         // BERLET_EDZO_ELADASKAPCS
    QString FtpHost;                      // FTP
    QString FtpUser;                      // USER
    QString FtpPassword;                  // PASS (in clear; protected in the file)
    int FtpInterval = 0;                  // IDO, minutes between uploads; 0 none
    QString FtpIntervalText;              // IDO as written
    QString InstalmentWorkstation;        // RB_MUNKAALLOMAS
    int InstalmentDay = 0;                // RB_NAP
    QString InstalmentDayText;            // RB_NAP as written
    bool InstalmentActive = false;        // RB_AKTIV
    int RegisterId = 0;                   // PENZTAR
    QString RegisterName;                 // PENZTARS
    int StoreId = 0;                      // RAKTAR
    QString StoreName;                    // RAKTARS
    int ClubId = 0;                       // KLUB
    QString ClubName;                     // KLUBS
    bool UidIsCard = false;               // UID_EQ_MAGNET
    bool RegisterDateCheck = false;       // PENZTARVLIDATE: stored and shown only
    int IdentifyMode = -1;                // AZON_MODE
    int InvoiceFormKind = -1;             // SZAMLA_NY_MERET
    int DefaultOccasions = -1;            // DEF_MENNY
    bool BuffetButtons = false;           // BUFEGOMBOK
    bool MagnetPrinter = false;           // MAGNETPRINTER
    bool TimetableColour = false;         // ORARENDCOLOR
    int TimetableBorder = 2;              // ORARENDBORDER
    QString TimetableBorderText;          // ORARENDBORDER as written
    bool SlowConnection = false;          // SLOWCONN: stored and shown only
    bool SlowQuickSearch = false;         // SLOWQUICK
    bool AutoGroupBooking = false;        // AUTOCSOPFOGL
    bool StocktakeShowQuantities = false; // STANDMENNY
    qint16 NoShowMinutes = 15;            // LEJARTFOG
    qint16 MaxLateness = 15;              // MAXKESES
    bool BookingSweep = false;            // FOGLALELL

    // ---- [Mail] -----------------------------------------------------------------------------------
    QString SmtpHost;       // SMTP_HOST
    int SmtpPort = 25;      // SMTP_PORT
    QString SmtpPortText;   // SMTP_PORT as written
    QString SmtpUser;       // SMTP_USER
    QString SmtpPassword;   // SMTP_PSWD (in clear; protected in the file)
    bool SmtpSsl = false;   // SMTP_SSL
    int SmtpSslVersion = 0; // SMTP_SSLV

    // ---- [Szamla] [NET] [ALAIRAS] [PRINTERS] ------------------------------------------------------
    QString InvoiceClassCode; // Szamla FIZKOZJAVSZ_SZJ
    QString TcpAddress;       // NET TCP_IP
    int TcpPort = 5000;       // NET TCP_PORT
    QString UdpAddress;       // NET UDP_IP
    int UdpPort = 6000;       // NET UDP_PORT
    int SignatureSize = 200;  // ALAIRAS ALAIRAS_MERET

    // ---- [MARGO] label sheet ----------------------------------------------------------------------
    double LabelTop = 21.4;         // top (mm)
    double LabelBottom = 20.0;      // bottom
    double LabelLeft = 9.7;         // left
    double LabelRight = 9.6;        // right
    double LabelCols = 4.0;         // cols (whole part used)
    double LabelColSpace = 2.5;     // colspace
    double LabelHeight = 20.0;      // height
    double LabelTextSize = 10.0;    // kod_meret (whole part used)
    double LabelBarcodeSize = 30.0; // vonalkod_meret (whole part used)
    bool LabelFrame = false;        // FRAME

    // ---- [MAGNET] card printing -------------------------------------------------------------------
    int CardColorR = 0, CardColorG = 0, CardColorB = 0; // COLOR_R, COLOR_G, COLOR_B as read
    int CardColor = 0;             // R + 256 G + 65536 B, each component cut to its low 8 bits
    QString CardBackgroundFile;    // BACKGROUND
    bool CardCheckFile = false;    // MENTESFILEBA
    bool CardEncodeStripe = false; // MAGNESEZES

    // ---- [BACKUP] [SZAMLAZAS] [STAT] --------------------------------------------------------------
    bool AutoBackup = false;             // BACKUP AUTOBACKUP (shown only; the backup service reads it)
    QString BackupTime;                  // BACKUP TIME, "HH:MM"
    bool InvoiceAfterPassSale = false;   // SZAMLAZAS BERLET
    bool InvoiceAfterBuffetSale = false; // SZAMLAZAS BUFE: stored and shown only
    bool StatFromYearStart = false;      // STAT EVELEJETOL
    bool StatFollowTime = false;         // STAT IDOKOVETES

    // ---- Derived values ---------------------------------------------------------------------------
    // The focus colours of input controls and grids from their three texts (defaults 0, 255, 0 and
    // 170 each; each component cut to its low 8 bits).
    QColor FocusColor() const;
    QColor GridFocusColor() const;
    // CardColor as a colour.
    QColor CardQColor() const;
    // The receipt printer (PRINTERS BLOKK, also the printer of both invoice forms) and the card printer
    // (PRINTERS MAGNETIC) as stored: a printer's name, or an index into the list of the printers of
    // that day (an older file's); "0", the first printer, when the key is empty. Read a setting with
    // rpt::printerFromSetting; NoPrinter tells the negative index that means none.
    QString ReceiptPrinter() const;
    QString CardPrinter() const;
    static bool NoPrinter(const QString& printerSetting);
    // FINGERPORT as a number, 10001 when it is not one.
    int FingerPort() const;
    // The bar-code reader's line settings: any other text gives 9600 baud, 8 data bits, parity code 0
    // (EVENPARITY 2, MARKPARITY 3, NOPARITY 0, ODDPARITY 1, SPACEPARITY 4) and stop-bit code 0
    // (ONESTOPBIT 0, ONE5STOPBITS 1, TWOSTOPBITS 2).
    int BarcodeBaudRate() const;
    int BarcodeDataBitsValue() const;
    int BarcodeParityCode() const;
    int BarcodeStopBitsCode() const;

private:
    friend struct SettingKeys;
    void readDatabases(const ::IniFile& ini);
    void readLanguages(const ::IniFile& ini);
    void completePaths();
    void updateCardColor();
    void setIconDir(const QString& setting);
    QString readPassword(const QString& section, const QString& key, const QString& stored, bool* migrate);
    bool writeRaw(const QString& section, const QString& key, const QString& value, QString* error);

    QHash<QString, QString> m_text; // "section/key" in lower case -> text as read or written
    QStringList m_pendingLog;       // lines for the log once its file is known (never a value)
};
