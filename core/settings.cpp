/*
 * Fills a workstation's settings from its ini file, writes single settings back and derives
 * colours, paths and port parameters from them. One table couples each key to a rule that turns
 * its text into a member; start-up walks the whole table, and a write looks up one row and runs
 * the same rule, so both give the same result. The raw texts stay in m_text beside the members,
 * except passwords, which are kept only as members and are protected in the file.
 * ReadInstallSettings belongs before ReadSettings and the loading of the quick logins, because
 * both decipher with the key it makes. Log lines that arise before the log file's path is known
 * wait in m_pendingLog.
 */
#include "settings.h"

#include "applog.h"
#include "corecontext.h"
#include "dataset.h"
#include "hulocale.h"
#include "inifile.h"
#include "myutil.h"
#include "protect.h"
#include "sqlhelpers.h"
#include "wholefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <limits>
#include <vector>

namespace {

using S = WorkstationSettings;

// Values are seen up to this many characters, as the profile-string calls saw them.
constexpr int ValueLimit = 4095;
// More database entries than this are not read (a mistyped DBNUM would stall the start).
constexpr int MaxDatabases = 1000;

// The table built in SettingKeys::build copies this string, which is why the table is made at its
// first use and not as another global object: it must not be built before this constant exists.
const QString Settings = QStringLiteral("Settings");

// Only Password changes the path a value takes: it is deciphered on reading, protected on writing
// and kept out of m_text. The other kinds describe the row; the conversion itself is done by its
// apply function.
enum class Kind { Text, YesNo, YesUnlessNem, Number, Decimal, Password };

// One key of the ini file: where it is, how it is read, the member it fills and whether a screen
// writes it.
struct KeyDef {
    // The spelling here is the one written to the file; look-ups ignore letter case.
    QString section;
    QString key;
    Kind kind;
    // When false, WriteSetting refuses the key and leaves both the member and the file alone.
    bool writable;
    // Gets the text of the file, or the plain text for a password, and runs at start-up as well as
    // after a write. It must therefore refresh whatever is derived from the member, as the card
    // colour and IKONDIR rows do.
    std::function<void(S&, const QString&)> apply;
};

// Stores the text as it stands, neither trimmed nor checked. A default for such a value is chosen
// where it is used: V_BAUD may hold anything here, and BarcodeBaudRate answers 9600 for a speed it
// does not list.
KeyDef text(const QString& sec, const char* key, QString S::*member, bool writable = true) {
    return {sec, QString::fromLatin1(key), Kind::Text, writable,
            [member](S& s, const QString& v) { s.*member = v; }};
}

KeyDef yesNo(const QString& sec, const char* key, bool S::*member) {
    return {sec, QString::fromLatin1(key), Kind::YesNo, true,
            [member](S& s, const QString& v) { s.*member = S::ReadYesNo(v); }};
}

KeyDef yesUnlessNem(const QString& sec, const char* key, bool S::*member) {
    return {sec, QString::fromLatin1(key), Kind::YesUnlessNem, true,
            [member](S& s, const QString& v) { s.*member = S::ReadYesUnlessNem(v); }};
}

// With rawText the text is kept beside the number, so the two can differ: SMTP_PORT "abc" gives
// SmtpPort 25 and SmtpPortText "abc".
KeyDef number(const QString& sec, const char* key, int S::*member, int def, QString S::*rawText = nullptr) {
    return {sec, QString::fromLatin1(key), Kind::Number, true,
            [member, def, rawText](S& s, const QString& v) {
                s.*member = S::ReadNumber(v, def);
                if (rawText)
                    s.*rawText = v;
            }};
}

// A number kept in 16 bits: one outside that range takes the default too.
KeyDef number16(const QString& sec, const char* key, qint16 S::*member, int def) {
    return {sec, QString::fromLatin1(key), Kind::Number, true, [member, def](S& s, const QString& v) {
                int n = S::ReadNumber(v, def);
                // Checked while still an int, because the cast below would wrap: "40000" would
                // become -25536 minutes instead of the default 15.
                if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
                    n = def;
                s.*member = qint16(n);
            }};
}

KeyDef decimal(const QString& sec, const char* key, double S::*member, double def) {
    return {sec, QString::fromLatin1(key), Kind::Decimal, true,
            [member, def](S& s, const QString& v) { s.*member = S::ReadDecimal(v, def); }};
}

// The function receives plain text only: ReadSettings runs readPassword first, and WritePassword
// applies the password before protecting it.
KeyDef password(const QString& sec, const char* key, QString S::*member) {
    return {sec, QString::fromLatin1(key), Kind::Password, true,
            [member](S& s, const QString& v) { s.*member = v; }};
}

} // namespace

// The keys in the order in which start-up reads them (after the database entries and LNG).
struct SettingKeys {
    // Built once at the first call and never changed afterwards, so the pointers that find returns
    // stay valid until the program ends.
    static const std::vector<KeyDef>& all() {
        static const std::vector<KeyDef> keys = build();
        return keys;
    }

    // Returns the first row that matches, so a key entered twice would be written through its
    // first row only. DBNUM, the DB entries and LNG have no row; find gives nullptr for them and
    // WriteSetting refuses them.
    static const KeyDef* find(const QString& section, const QString& key) {
        for (const KeyDef& d : all())
            if (d.section.compare(section.trimmed(), Qt::CaseInsensitive) == 0 &&
                d.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
                return &d;
        return nullptr;
    }

private:
    // A new row is enough to have a key read at start-up, returned by SettingText and accepted by
    // WriteSetting. The default of a number belongs in its row, since the same row is used when an
    // unreadable text is written later.
    static std::vector<KeyDef> build() {
        const QString Mail = QStringLiteral("Mail"), Szamla = QStringLiteral("Szamla"),
                      Net = QStringLiteral("NET"), Alairas = QStringLiteral("ALAIRAS"),
                      Printers = QStringLiteral("PRINTERS"), Margo = QStringLiteral("MARGO"),
                      Magnet = QStringLiteral("MAGNET"), Backup = QStringLiteral("BACKUP"),
                      Szamlazas = QStringLiteral("SZAMLAZAS"), Stat = QStringLiteral("STAT");
        // SERIAL COM1 .. COM8: the device of each port number.
        auto serial = [](int n) {
            // The port number counts from 1 and the array from 0: COM1 fills SerialPorts[0] and
            // COM8 fills SerialPorts[7], the same index that PortIndex returns.
            return KeyDef{QStringLiteral("SERIAL"), QStringLiteral("COM%1").arg(n), Kind::Text, true,
                          [n](S& s, const QString& v) { s.SerialPorts[n - 1] = v; }};
        };
        // There is no member to fill, so apply does nothing: the value lives in m_text alone,
        // where ReceiptPrinter and CardPrinter look it up at each call and so see a written value
        // at once.
        auto printer = [Printers](const char* key) {
            return KeyDef{Printers, QString::fromLatin1(key), Kind::Text, true, [](S&, const QString&) {}};
        };
        // Each component recomputes the packed colour, so that writing a single one of them
        // already changes CardColor.
        auto color = [](const char* key, int S::*member) {
            return KeyDef{QStringLiteral("MAGNET"), QString::fromLatin1(key), Kind::Number, true,
                          [member](S& s, const QString& v) {
                              s.*member = S::ReadNumber(v, 0);
                              s.updateCardColor();
                          }};
        };
        return {
            text(Settings, "focus_r", &S::FocusR, false),
            text(Settings, "focus_g", &S::FocusG, false),
            text(Settings, "focus_b", &S::FocusB, false),
            text(Settings, "grid_focus_r", &S::GridFocusR, false),
            text(Settings, "grid_focus_g", &S::GridFocusG, false),
            text(Settings, "grid_focus_b", &S::GridFocusB, false),
            text(Settings, "TGS", &S::CardReaderPort),
            text(Settings, "TGS_ERK", &S::ArrivalReaderPort),
            text(Settings, "VONALKOD", &S::BarcodeReaderPort),
            text(Settings, "V_BAUD", &S::BarcodeBaud),
            text(Settings, "V_BITS", &S::BarcodeDataBits),
            text(Settings, "V_PARITY", &S::BarcodeParity),
            text(Settings, "V_STOPBITS", &S::BarcodeStopBits),
            text(Settings, "LOGF", &S::LogFileSetting, false),
            text(Settings, "IUPD", &S::UpdateHost),
            yesNo(Settings, "IAUTOUPDATE", &S::UpdateAuto),
            text(Settings, "UPD", &S::UpdateFolder),
            number(Settings, "VIDDRIVER", &S::VideoDriver, 0),
            text(Settings, "PICS", &S::PictureDirSetting, false),
            KeyDef{Settings, QStringLiteral("IKONDIR"), Kind::Text, true,
                   [](S& s, const QString& v) { s.setIconDir(v); }},
            text(Settings, "FINGERIP", &S::FingerHost),
            text(Settings, "FINGERPORT", &S::FingerPortText),
            yesNo(Settings, "DEVELOPMENT", &S::DevelopmentMode),
            yesNo(Settings, "BCAUTOVALIDATE", &S::BarcodeAutoValidate),
            yesNo(Settings, "MAUTOVALIDATE", &S::CardAutoValidate),
            text(Settings, "PROXY", &S::ProxyHost),
            text(Settings, "PROXYPORT", &S::ProxyPort),
            yesNo(Settings, "ISVIDEO", &S::VideoEnabled),
            yesNo(Settings, "BUFEMOD", &S::BuffetMode),
            text(Settings, "POPUPCHR", &S::PopupMarker),
            yesNo(Settings, "V_WAITENTER", &S::BarcodeWaitEnter),
            yesNo(Settings, "TGS_WAITENTER", &S::CardWaitEnter),
            yesNo(Settings, "AUTOEGYENI", &S::AutoPersonalTraining),
            yesNo(Settings, "PROXYISMAGNET", &S::ProxyIsCard),
            yesNo(Settings, "CHECKSZULINAP", &S::CheckBirthday),
            yesNo(Settings, "CHECKNEVNAP", &S::CheckNameDay),
            yesNo(Settings, "PAROSBLOKK", &S::PairedSlip),
            yesNo(Settings, "STANDNUL", &S::StocktakeZeroRows),
            yesUnlessNem(Settings, "TERMEKMINMOZGAS", &S::ProductBelowZero),
            yesUnlessNem(Settings, "MOZGMODULMIN", &S::TransferBelowZero),
            yesNo(Settings, "VEGOSSZEG_KEREKIT", &S::RoundTotal),
            yesNo(Settings, "MINDEN_VEGOSSZEG_KEREKIT", &S::RoundEveryTotal),
            yesNo(Settings, "STORNO_SAJAT_KLUBBAN", &S::StornoOwnClubOnly),
            yesNo(Settings, "BERLET_EDZO_ELADASKAPCS", &S::PassSaleTrainer),
            text(Mail, "SMTP_HOST", &S::SmtpHost),
            number(Mail, "SMTP_PORT", &S::SmtpPort, 25, &S::SmtpPortText),
            text(Mail, "SMTP_USER", &S::SmtpUser),
            password(Mail, "SMTP_PSWD", &S::SmtpPassword),
            yesNo(Mail, "SMTP_SSL", &S::SmtpSsl),
            number(Mail, "SMTP_SSLV", &S::SmtpSslVersion, 0),
            text(Szamla, "FIZKOZJAVSZ_SZJ", &S::InvoiceClassCode),
            text(Settings, "FTP", &S::FtpHost),
            text(Settings, "USER", &S::FtpUser),
            password(Settings, "PASS", &S::FtpPassword),
            number(Settings, "IDO", &S::FtpInterval, 0, &S::FtpIntervalText),
            text(Settings, "RB_MUNKAALLOMAS", &S::InstalmentWorkstation),
            number(Settings, "RB_NAP", &S::InstalmentDay, 0, &S::InstalmentDayText),
            yesNo(Settings, "RB_AKTIV", &S::InstalmentActive),
            text(Net, "TCP_IP", &S::TcpAddress),
            number(Net, "TCP_PORT", &S::TcpPort, 5000),
            text(Net, "UDP_IP", &S::UdpAddress),
            number(Net, "UDP_PORT", &S::UdpPort, 6000),
            number(Alairas, "ALAIRAS_MERET", &S::SignatureSize, 200),
            // A printer's name, or an index into the list of the printers of that day (ReceiptPrinter).
            printer("BLOKK"),
            printer("MAGNETIC"),
            decimal(Margo, "top", &S::LabelTop, 21.4),
            decimal(Margo, "bottom", &S::LabelBottom, 20.0),
            decimal(Margo, "left", &S::LabelLeft, 9.7),
            decimal(Margo, "right", &S::LabelRight, 9.6),
            decimal(Margo, "cols", &S::LabelCols, 4.0),
            decimal(Margo, "colspace", &S::LabelColSpace, 2.5),
            decimal(Margo, "height", &S::LabelHeight, 20.0),
            decimal(Margo, "kod_meret", &S::LabelTextSize, 10.0),
            decimal(Margo, "vonalkod_meret", &S::LabelBarcodeSize, 30.0),
            number(Settings, "PENZTAR", &S::RegisterId, 0),
            text(Settings, "PENZTARS", &S::RegisterName),
            number(Settings, "RAKTAR", &S::StoreId, 0),
            text(Settings, "RAKTARS", &S::StoreName),
            number(Settings, "KLUB", &S::ClubId, 0),
            text(Settings, "KLUBS", &S::ClubName),
            color("COLOR_R", &S::CardColorR),
            color("COLOR_G", &S::CardColorG),
            color("COLOR_B", &S::CardColorB),
            text(Magnet, "BACKGROUND", &S::CardBackgroundFile),
            yesNo(Magnet, "MENTESFILEBA", &S::CardCheckFile),
            yesNo(Magnet, "MAGNESEZES", &S::CardEncodeStripe),
            yesNo(Backup, "AUTOBACKUP", &S::AutoBackup),
            text(Backup, "TIME", &S::BackupTime),
            yesNo(Settings, "UID_EQ_MAGNET", &S::UidIsCard),
            yesNo(Settings, "PENZTARVLIDATE", &S::RegisterDateCheck),
            yesNo(Margo, "FRAME", &S::LabelFrame),
            number(Settings, "AZON_MODE", &S::IdentifyMode, -1),
            number(Settings, "SZAMLA_NY_MERET", &S::InvoiceFormKind, -1),
            number(Settings, "DEF_MENNY", &S::DefaultOccasions, -1),
            yesNo(Settings, "BUFEGOMBOK", &S::BuffetButtons),
            yesNo(Settings, "MAGNETPRINTER", &S::MagnetPrinter),
            yesNo(Settings, "ORARENDCOLOR", &S::TimetableColour),
            number(Settings, "ORARENDBORDER", &S::TimetableBorder, 2, &S::TimetableBorderText),
            yesNo(Settings, "SLOWCONN", &S::SlowConnection),
            yesNo(Settings, "SLOWQUICK", &S::SlowQuickSearch),
            yesNo(Settings, "AUTOCSOPFOGL", &S::AutoGroupBooking),
            yesNo(Settings, "STANDMENNY", &S::StocktakeShowQuantities),
            number16(Settings, "LEJARTFOG", &S::NoShowMinutes, 15),
            number16(Settings, "MAXKESES", &S::MaxLateness, 15),
            yesNo(Settings, "FOGLALELL", &S::BookingSweep),
            yesNo(Szamlazas, "BERLET", &S::InvoiceAfterPassSale),
            yesNo(Szamlazas, "BUFE", &S::InvoiceAfterBuffetSale),
            yesNo(Stat, "EVELEJETOL", &S::StatFromYearStart),
            yesNo(Stat, "IDOKOVETES", &S::StatFollowTime),
            serial(1),
            serial(2),
            serial(3),
            serial(4),
            serial(5),
            serial(6),
            serial(7),
            serial(8),
        };
    }
};

namespace {

// Lower case on both parts makes the look-up in m_text independent of the caller's spelling:
// "Settings" and "DBNUM" become "settings/dbnum". Every access to m_text by key has to go through
// this function.
QString textKey(const QString& section, const QString& key) {
    return section.trimmed().toLower() + QLatin1Char('/') + key.trimmed().toLower();
}

// Cuts at the same limit as WriteSetting, so a long value is the same in memory after a write as
// after the next start.
QString readValue(const ::IniFile& ini, const QString& section, const QString& key) {
    return ini.value(section, key).left(ValueLimit);
}

// An empty folder stays empty, because callers take empty to mean "not set"; adding the slash
// would turn it into the root folder. A backslash at the end counts as a separator too.
QString withTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// Keeps the lowest eight bits, so the result always fits a QColor component: "300" gives 44 and
// "-1" gives 255. Only a text that is no number takes the default.
int colorComponent(const QString& text, int def) {
    return S::ReadNumber(text, def) & 0xFF;
}

// The template in the home's ini folder (kelvorat.ini in any letter case), else the shipped copy.
QString findTemplate(const QString& iniDir, const QString& shipped) {
    const QString name = QStringLiteral("kelvorat.ini");
    QDir dir(iniDir);
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    // Needed where the file system tells letter cases apart: the exact name was not found above,
    // but "Kelvorat.ini" may still be there.
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString& f : files)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    if (!shipped.isEmpty() && QFileInfo(shipped).isFile())
        return shipped;
    // Without a template ReadSettings creates no ini file and goes on reading, with TemplateCopied
    // left false.
    return QString();
}

} // namespace

// ---- Interpretation rules ------------------------------------------------------------------------

bool WorkstationSettings::ReadYesNo(const QString& value) {
    // Only "igen" counts as yes, in any letter case and with blanks around it; an empty value, "1"
    // or "yes" is no.
    return value.trimmed().toLower() == QLatin1String("igen");
}

// The opposite default of ReadYesNo: only "nem" switches the setting off, so an empty or mistyped
// value leaves it on.
bool WorkstationSettings::ReadYesUnlessNem(const QString& value) {
    return value.trimmed().toLower() != QLatin1String("nem");
}

// The whole trimmed text must be a decimal number that fits an int: " 25 " gives 25, while "",
// "25px" and "3000000000" give the default. A caller that must tell a default from a number really
// read passes ok.
int WorkstationSettings::ReadNumber(const QString& value, int defaultValue, bool* ok) {
    bool good = false;
    const int n = value.trimmed().toInt(&good, 10);
    if (ok)
        *ok = good;
    return good ? n : defaultValue;
}

// Reads by the same locale that FormatDecimal writes with. The two have to stay a pair, or a
// margin saved on one run would fall back to its default on the next.
double WorkstationSettings::ReadDecimal(const QString& value, double defaultValue, bool* ok) {
    bool good = false;
    const double d = HuLocale().toDouble(value.trimmed(), &good);
    if (ok)
        *ok = good;
    return good ? d : defaultValue;
}

// Group separators are left out so that the file holds plain digits. Fifteen significant digits
// are as many as a double holds reliably; with seventeen, 21.4 would be written as
// 21.399999999999999.
QString WorkstationSettings::FormatDecimal(double value) {
    QLocale loc = HuLocale();
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(value, 'g', 15);
}

// Turns the stored "1" to "8" into 0 to 7, so "3" gives 2. Anything else, such as "", "0", "9" or
// "COM3", gives -1, which stands for no port.
int WorkstationSettings::PortIndex(const QString& portNumber) {
    bool ok = false;
    const int n = portNumber.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= 8 ? n - 1 : -1;
}

// ---- Start-up ------------------------------------------------------------------------------------

WorkstationSettings::WorkstationSettings() {
    // The built-in values hold until ReadInstallSettings replaces them, and the cipher has a key
    // from the start, so lr can be used even if no install settings are read.
    const InstallSettings defaults;
    PreLoginUser = defaults.PreLoginUser;
    PreLoginPassword = defaults.PreLoginPassword;
    CipherPassPhrase = defaults.CipherPassPhrase;
    MaintenanceLogin = defaults.MaintenanceLogin;
    lr.GenerateKey(CipherPassPhrase);
}

WorkstationSettings::~WorkstationSettings() = default;

// Replaces the pre-login account, the pass phrase and the maintenance login together.
void WorkstationSettings::ReadInstallSettings(const QString& path) {
    const InstallSettings s = InstallSettings::Read(path);
    PreLoginUser = s.PreLoginUser;
    PreLoginPassword = s.PreLoginPassword;
    CipherPassPhrase = s.CipherPassPhrase;
    MaintenanceLogin = s.MaintenanceLogin;
    // These lines cannot be logged yet, as LogFile gets its path only in completePaths;
    // ReadSettings writes them out.
    m_pendingLog += s.Problems;
    // The key does not follow the pass phrase by itself. Without this call lr would go on
    // deciphering the quick logins and the older ini passwords with the key of the default phrase.
    lr.GenerateKey(CipherPassPhrase);
}

QString WorkstationSettings::ShippedTemplatePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ini/Kelvorat.ini");
}

// The steps build on each other: the computer's name and the program folder give the ini path, the
// file is created if missing, then read, and only then are the paths completed, the waiting lines
// logged and the old passwords rewritten. The lists and m_text are emptied on the way, so a second
// call does not double them.
void WorkstationSettings::ReadSettings(const QString& shippedTemplate) {
    WorkstationName = GetComputerNameStr();
    // The name becomes the name of the ini and log files; an empty one would give a file called
    // just ".ini".
    if (WorkstationName.isEmpty())
        WorkstationName = QStringLiteral("Kelvorat");
    ExeDir = withTrailingSlash(GetExeDir());
    if (ExeDir.isEmpty())
        ExeDir = withTrailingSlash(QDir::currentPath());
    const QString iniDir = ExeDir + QStringLiteral("ini/");
    IniFile = iniDir + WorkstationName + QStringLiteral(".ini");
    VersionLogFile = ExeDir + QStringLiteral("log/version.log");

    // A missing ini file is made from the template; an existing one is never overwritten.
    TemplateCopied = false;
    if (!QFileInfo::exists(IniFile)) {
        const QString tpl =
            findTemplate(iniDir, shippedTemplate.isEmpty() ? ShippedTemplatePath() : shippedTemplate);
        if (!tpl.isEmpty()) {
            // The shipped template may be in use because the home has no ini folder yet, so the
            // folder is made before the file is written.
            QDir().mkpath(iniDir);
            // Written whole or not at all: a copy cut short by a full disk would read as settings.
            QFile in(tpl);
            // The mode lets the owner read and write, the group read, and others do nothing. If
            // the template cannot be read or the copy fails, the start goes on with whatever the
            // reading below finds.
            if (in.open(QIODevice::ReadOnly) &&
                WriteFileWhole(IniFile, in.readAll(), nullptr,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup))
                TemplateCopied = true;
        }
    }

    // The leading colons are needed: inside this class the plain name IniFile means the member
    // holding the path. The file is read after the copying above, so a fresh template counts on
    // the first start too.
    const ::IniFile ini(IniFile);
    m_text.clear();
    readDatabases(ini);
    readLanguages(ini);

    struct Migration {
        QString section, key, plain;
    };
    // Collected during the walk and written only at the end, because WritePassword logs its
    // failures and LogFile has no path until completePaths has run.
    QList<Migration> migrate;
    for (const KeyDef& d : SettingKeys::all()) {
        const QString v = readValue(ini, d.section, d.key);
        if (d.kind == Kind::Password) {
            bool again = false;
            const QString plain = readPassword(d.section, d.key, v, &again);
            d.apply(*this, plain);
            if (again)
                migrate.append({d.section, d.key, plain});
        } else {
            // Passwords take the other branch, so SettingText returns an empty text for them.
            m_text.insert(textKey(d.section, d.key), v);
            d.apply(*this, v);
        }
    }
    updateCardColor();
    // Must follow the table walk, which reads LOGF, PICS and IKONDIR, and come before the first
    // WriteLog below.
    completePaths();

    for (const QString& line : std::as_const(m_pendingLog))
        WriteLog(LogFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"), line);
    m_pendingLog.clear();
    // A password found in clear or in the older cipher form is stored protected at once.
    for (const Migration& m : std::as_const(migrate))
        WritePassword(m.section, m.key, m.plain);
}

// The first entry has no number in its keys: with DBNUM 3 the hosts are read from DB, DB1 and DB2,
// each with its _TITLE and _OP. These keys are put into m_text here because they are not in the
// table.
void WorkstationSettings::readDatabases(const ::IniFile& ini) {
    Databases.clear();
    const QString dbnum = readValue(ini, Settings, QStringLiteral("DBNUM"));
    m_text.insert(textKey(Settings, QStringLiteral("DBNUM")), dbnum);
    int n = ReadNumber(dbnum, 0);
    // At least one entry is read, even when DBNUM is missing, zero or not a number; the calls of
    // Databases.first() below rely on it.
    if (n < 1)
        n = 1;
    n = qMin(n, MaxDatabases);
    for (int i = 0; i < n; ++i) {
        const QString stem = i == 0 ? QStringLiteral("DB") : QStringLiteral("DB%1").arg(i);
        S_dbs entry;
        entry.Host = readValue(ini, Settings, stem);
        entry.Title = readValue(ini, Settings, stem + QStringLiteral("_TITLE"));
        const QString op = readValue(ini, Settings, stem + QStringLiteral("_OP"));
        // Only "ro", in any letter case, marks the database as read-only; every other value leaves
        // it writable.
        entry.ReadOnly = op.toLower() == QLatin1String("ro");
        m_text.insert(textKey(Settings, stem), entry.Host);
        m_text.insert(textKey(Settings, stem + QStringLiteral("_TITLE")), entry.Title);
        m_text.insert(textKey(Settings, stem + QStringLiteral("_OP")), op);
        Databases.append(entry);
    }
    // The first database is the one chosen after start-up. Login and PreLoginParams connect to
    // DbHost, so it has to change together with DbReadOnly when another entry is picked.
    DbHost = Databases.first().Host;
    DbReadOnly = Databases.first().ReadOnly;
}

// The first code is the language in use and the whole list is what can be chosen: "hu;en" gives
// LanguageCode "hu" and two entries. Their descriptions stay empty until LoadLanguageNames finds
// them in the database.
void WorkstationSettings::readLanguages(const ::IniFile& ini) {
    Languages.clear();
    const QString lng = readValue(ini, Settings, QStringLiteral("LNG"));
    m_text.insert(textKey(Settings, QStringLiteral("LNG")), lng);
    const int semi = lng.indexOf(QLatin1Char(';'));
    LanguageCode = semi < 0 ? lng : lng.left(semi);
    QString rest = lng, code;
    while (NextToken(rest, code, QLatin1Char(';')))
        Languages.append(KV_LNG{code, QString()});
}

// LOGF names a complete file while PICS names a folder, hence the slash only for the latter.
// Neither can be written through WriteSetting, so their paths need no refresh after start-up.
void WorkstationSettings::completePaths() {
    LogFile = LogFileSetting.isEmpty()
                  ? ExeDir + QStringLiteral("log/") + WorkstationName + QStringLiteral(".log")
                  : LogFileSetting;
    PictureDir =
        PictureDirSetting.isEmpty() ? ExeDir + QStringLiteral("pic/") : withTrailingSlash(PictureDirSetting);
    DefaultPhoto = PictureDir + QStringLiteral("0.bmp");
    setIconDir(IconDirSetting);
    DbUpgradeFile = ExeDir + QStringLiteral("update/db.sql");
    DbErrorLogFile = ExeDir + QStringLiteral("log/") + WorkstationName + QStringLiteral(".db.err");
    UpdateLogFile = ExeDir + QStringLiteral("update/update.log");
    ListDir = ExeDir + QStringLiteral("list/");
    UtilDir = ExeDir + QStringLiteral("util/");
}

// Also the apply function of the IKONDIR row, so a written icon folder takes effect at once. An
// empty setting means the icon folder beside the program.
void WorkstationSettings::setIconDir(const QString& setting) {
    IconDirSetting = setting;
    IconDir = setting.isEmpty() ? ExeDir + QStringLiteral("icon/") : withTrailingSlash(setting);
}

// Red is in the lowest byte, then green, then blue: 255, 128, 0 gives 255 + 256 * 128 = 33023. The
// masks keep a component above 255 from spilling into its neighbour.
void WorkstationSettings::updateCardColor() {
    CardColor = (CardColorR & 0xFF) + 256 * (CardColorG & 0xFF) + 65536 * (CardColorB & 0xFF);
}

// Tells three stored forms apart, in this order: protected, enciphered with lr, and clear text.
// The last two set migrate, so that the caller stores them protected.
QString WorkstationSettings::readPassword(const QString& section, const QString& key, const QString& stored,
                                          bool* migrate) {
    *migrate = false;
    // An empty password is valid and stays as it is; there is nothing to protect.
    if (stored.isEmpty())
        return QString();
    QString plain;
    if (Protect::looksProtected(stored)) {
        if (Protect::unprotect(stored, &plain))
            return plain;
        // Protected on another machine or under another key: no use as a password.
        m_pendingLog << QStringLiteral(
                            "%1 %2 of the ini file cannot be opened on this machine; it reads as empty")
                            .arg(section, key);
        // migrate is false here, so the stored text is left in the file. Migrating would overwrite
        // it with an empty password, and it could no longer be opened where it was protected.
        return QString();
    }
    *migrate = true;
    // The older cipher has to be tried before the text is taken as clear, otherwise the enciphered
    // text itself would become the password.
    if (lr.TryDecryptString(stored, &plain))
        return plain;
    return stored; // a password written in clear by an older program
}

// ---- Pre-login lists ------------------------------------------------------------------------------

void WorkstationSettings::LoadPreLoginLists(DbConnection* db) {
    // LoadQuickLogins only appends, so the list is emptied here; a caller that uses it directly
    // must do the same or the entries double. The language names need the codes that ReadSettings
    // put into Languages.
    QuickLogins.clear();
    LoadQuickLogins(db);
    LoadLanguageNames(db);
}

// Uses lr, the same cipher with which ChangePassword stores ql_pwd, so the key must already come
// from the right pass phrase.
bool WorkstationSettings::LoadQuickLogins(DbConnection* db, QString* error) {
    DataSet ds(db);
    QString err;
    if (!SqlSelect(&ds, Sql("select ql_fingerid, ql_vonalkod, ql_name, ql_pwd from kv_quicklogin"), err)) {
        if (!err.isEmpty())
            Core().show(err, 3);
        if (error)
            *error = err;
        // SqlSelect also returns false when no row was found, and then leaves the error text
        // empty. An empty table is therefore a success.
        return err.isEmpty();
    }
    for (int r = 0; r < ds.recordCount(); ++r) {
        Squicklogin q;
        // A missing number reads as 0, the id that QuickLoginByFinger never accepts.
        q.FingerId = ds.valueAt(r, QStringLiteral("ql_fingerid")).toInt();
        q.Barcode = ds.valueAt(r, QStringLiteral("ql_vonalkod")).toString();
        q.LoginName = ds.valueAt(r, QStringLiteral("ql_name")).toString();
        const QString stored = ds.valueAt(r, QStringLiteral("ql_pwd")).toString();
        QString reason;
        // One password that cannot be deciphered does not stop the loading: the entry stays in the
        // list with an empty password and the reason goes to the log.
        if (!stored.isEmpty() && !lr.TryDecryptString(stored, &q.Password, &reason)) {
            q.Password.clear();
            WriteLog(LogFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"),
                     QStringLiteral(
                         "The stored quick-login password of %1 cannot be deciphered (%2); it reads as empty")
                         .arg(q.LoginName, reason));
        }
        QuickLogins.append(q);
    }
    return true;
}

// Only adds descriptions to the languages that LNG lists. Rows with other codes are passed over,
// and a listed code without a row keeps its empty description. The codes must match in letter case
// too.
bool WorkstationSettings::LoadLanguageNames(DbConnection* db, QString* error) {
    DataSet ds(db);
    QString err;
    if (!SqlSelect(&ds, Sql("select ny_code, ny_leiras from kv_nyelvek"), err)) {
        if (!err.isEmpty())
            Core().show(err, 3);
        if (error)
            *error = err;
        return err.isEmpty();
    }
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QString code = ds.valueAt(r, QStringLiteral("ny_code")).toString();
        const QString name = ds.valueAt(r, QStringLiteral("ny_leiras")).toString();
        for (KV_LNG& l : Languages)
            if (l.Code == code)
                l.Description = name;
    }
    return true;
}

// Put together at each call, so it follows a change of DbHost.
DbParams WorkstationSettings::PreLoginParams() const {
    return DbParams::fromEntry(DbHost, PreLoginUser, PreLoginPassword);
}

// ---- Writers -------------------------------------------------------------------------------------

bool WorkstationSettings::writeRaw(const QString& section, const QString& key, const QString& value,
                                   QString* error) {
    // The folder may be missing when no template could be copied at start-up; without it the first
    // write would fail.
    QDir().mkpath(QFileInfo(IniFile).absolutePath());
    QString err;
    if (::IniFile::writeKey(IniFile, section, key, value, &err))
        return true;
    if (error)
        *error = err;
    WriteLog(
        LogFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"),
        QStringLiteral("The setting %1 %2 could not be written to %3: %4").arg(section, key, IniFile, err));
    return false;
}

// Changes the running program first and the file last. When false comes from the file write, the
// new value is already in use but the next start reads the old one.
bool WorkstationSettings::WriteSetting(const QString& section, const QString& key, const QString& value,
                                       QString* error) {
    const KeyDef* d = SettingKeys::find(section, key);
    if (!d || !d->writable) {
        if (error)
            *error = QStringLiteral("The setting %1 %2 is not written by the program").arg(section, key);
        return false;
    }
    // Turned aside before m_text is touched, so the plain password never gets into the raw texts.
    if (d->kind == Kind::Password)
        return WritePassword(section, key, value, error);
    QString v = value;
    // A line break would end the value in the ini file and leave the rest as a line of its own.
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The row's spelling is compared, not the caller's, so "ikondir" is recognised too. The slash
    // is added here so that the file and SettingText hold the same form as IconDir.
    if (d->key == QLatin1String("IKONDIR"))
        v = withTrailingSlash(v);
    v = v.left(ValueLimit);
    m_text.insert(textKey(d->section, d->key), v);
    d->apply(*this, v);
    // Passes the row's own names, so the caller's letter case or blanks do not reach the file.
    return writeRaw(d->section, d->key, v, error);
}

// Both words are written out because the two yes/no rules have opposite defaults: "igen" and "nem"
// read back correctly under either, while an empty value would not.
bool WorkstationSettings::WriteBool(const QString& section, const QString& key, bool value, QString* error) {
    return WriteSetting(section, key, value ? QStringLiteral("igen") : QStringLiteral("nem"), error);
}

bool WorkstationSettings::WriteInt(const QString& section, const QString& key, int value, QString* error) {
    return WriteSetting(section, key, QString::number(value), error);
}

bool WorkstationSettings::WriteDecimal(const QString& section, const QString& key, double value,
                                       QString* error) {
    return WriteSetting(section, key, FormatDecimal(value), error);
}

// Also finishes the migration in ReadSettings, which passes the plain text that readPassword
// found.
bool WorkstationSettings::WritePassword(const QString& section, const QString& key, const QString& plain,
                                        QString* error) {
    const KeyDef* d = SettingKeys::find(section, key);
    if (!d || d->kind != Kind::Password) {
        if (error)
            *error = QStringLiteral("The setting %1 %2 is not a password").arg(section, key);
        return false;
    }
    // Applied before anything can fail, so the session uses the new password even if it cannot be
    // stored.
    d->apply(*this, plain);
    QString stored;
    // An empty password is stored as an empty value, which readPassword returns as empty without
    // any deciphering.
    if (!plain.isEmpty()) {
        QString err;
        if (!Protect::protect(plain, &stored, &err)) {
            if (error)
                *error = err;
            WriteLog(
                LogFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"),
                QStringLiteral("The setting %1 %2 could not be protected: %3").arg(d->section, d->key, err));
            // Nothing is written when the protection fails: the file keeps its former value, and
            // an old-form password is tried again at the next start.
            return false;
        }
    }
    return writeRaw(d->section, d->key, stored, error);
}

// All three components are written even if one fails, and the result is true only if all
// succeeded. After a failure the later calls get nullptr, so error keeps the first message: if red
// and blue both fail, it tells about red.
bool WorkstationSettings::WriteCardColor(int red, int green, int blue, QString* error) {
    const QString magnet = QStringLiteral("MAGNET");
    bool ok = WriteInt(magnet, QStringLiteral("COLOR_R"), red, error);
    ok = WriteInt(magnet, QStringLiteral("COLOR_G"), green, ok ? error : nullptr) && ok;
    ok = WriteInt(magnet, QStringLiteral("COLOR_B"), blue, ok ? error : nullptr) && ok;
    return ok;
}

// Gives the text as last read or written, without conversion or default; empty for a password and
// for a key that is not known.
QString WorkstationSettings::SettingText(const QString& section, const QString& key) const {
    return m_text.value(textKey(section, key));
}

// ---- Derived values ------------------------------------------------------------------------------

QColor WorkstationSettings::FocusColor() const {
    // Each component has its own default, so one unreadable value does not discard the other two.
    // With none set the colour is pure green (0, 255, 0).
    return QColor(colorComponent(FocusR, 0), colorComponent(FocusG, 255), colorComponent(FocusB, 0));
}

QColor WorkstationSettings::GridFocusColor() const {
    return QColor(colorComponent(GridFocusR, 170), colorComponent(GridFocusG, 170),
                  colorComponent(GridFocusB, 170));
}

// Undoes the packing of updateCardColor: 33023 gives red 255, green 128 and blue 0.
QColor WorkstationSettings::CardQColor() const {
    return QColor(CardColor & 0xFF, (CardColor >> 8) & 0xFF, (CardColor >> 16) & 0xFF);
}

// An unset printer becomes "0", the first index of the printer list, and so does not count as
// switched off in NoPrinter.
QString WorkstationSettings::ReceiptPrinter() const {
    const QString v = SettingText(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK")).trimmed();
    return v.isEmpty() ? QStringLiteral("0") : v;
}

QString WorkstationSettings::CardPrinter() const {
    const QString v = SettingText(QStringLiteral("PRINTERS"), QStringLiteral("MAGNETIC")).trimmed();
    return v.isEmpty() ? QStringLiteral("0") : v;
}

// Only a negative number means that there is no printer: "-1" is true, while "0", an empty text
// and a printer's name are false.
bool WorkstationSettings::NoPrinter(const QString& printerSetting) {
    bool isIndex = false;
    const int index = printerSetting.trimmed().toInt(&isIndex);
    return isIndex && index < 0;
}

int WorkstationSettings::FingerPort() const {
    return ReadNumber(FingerPortText, 10001);
}

// The text must equal a listed speed exactly; "019200" or " 19200" does not match and gives 9600,
// so the port is never opened with a speed outside the list.
int WorkstationSettings::BarcodeBaudRate() const {
    static const int rates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                19200, 38400, 56000, 57600, 115200, 128000, 256000};
    for (int r : rates)
        if (BarcodeBaud == QString::number(r))
            return r;
    return 9600;
}

int WorkstationSettings::BarcodeDataBitsValue() const {
    for (int b = 5; b <= 8; ++b)
        if (BarcodeDataBits == QString::number(b))
            return b;
    return 8;
}

// The codes are those that SerialReaderPort::OpenPort takes: 0 none, 1 odd, 2 even, 3 mark, 4
// space. The names must match in upper case; an empty or unknown one means no parity.
int WorkstationSettings::BarcodeParityCode() const {
    if (BarcodeParity == QLatin1String("EVENPARITY"))
        return 2;
    if (BarcodeParity == QLatin1String("MARKPARITY"))
        return 3;
    if (BarcodeParity == QLatin1String("ODDPARITY"))
        return 1;
    if (BarcodeParity == QLatin1String("SPACEPARITY"))
        return 4;
    return 0;
}

// Codes for OpenPort again, not counts: 0 is one stop bit, 1 is one and a half and 2 is two. Every
// unknown text gives one stop bit.
int WorkstationSettings::BarcodeStopBitsCode() const {
    if (BarcodeStopBits == QLatin1String("ONE5STOPBITS"))
        return 1;
    if (BarcodeStopBits == QLatin1String("TWOSTOPBITS"))
        return 2;
    return 0;
}
