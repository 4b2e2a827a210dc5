/*
 * Runs a WorkstationSettings object against real files in a temporary home folder and compares its
 * fields in memory with the bytes on disk. The fixture points two environment variables at that
 * folder before a settings object is made, because the home and the workstation name decide which
 * ini file is opened. A typical test writes an ini file, calls readSettings() for a fresh object
 * and checks the interpreted values. The writer tests then change keys, compare the file and start
 * a second object to see that it reads the same. The last two tests also need the test database,
 * for the quick logins and language names.
 */
#include "corecontext.h"
#include "dataset.h"
#include "installsettings.h"
#include "myutil.h"
#include "protect.h"
#include "settings.h"
#include "sqlhelpers.h"
#include "testdb.h"
#include "textcodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using S = WorkstationSettings;

// A file that cannot be opened gives an empty array, the same as an empty file, so a test about a
// missing file has to ask QFile::exists as well. Without the Text flag the CRLF line ends arrive
// unchanged, which the byte comparisons rely on.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folder first, since a new temporary home has no ini folder yet. The function
// has to return void because ASSERT_TRUE leaves it with a plain return, which ends this helper and
// not the test that called it.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A home folder of its own for every test, the workstation named "WS1".
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The environment belongs to the whole process, so the old values are saved before they
        // are replaced and put back in TearDown; otherwise later tests would see this home.
        oldHome = qgetenv("KELVORAT_HOME");
        oldWorkstation = qgetenv("KELVORAT_WORKSTATION");
        qputenv("KELVORAT_HOME", home.path().toUtf8());
        qputenv("KELVORAT_WORKSTATION", "WS1");
    }
    void TearDown() override {
        restore("KELVORAT_HOME", oldHome);
        restore("KELVORAT_WORKSTATION", oldWorkstation);
    }
    // qgetenv gives a null array for a variable that is not set and an empty, non-null one for a
    // variable set to nothing. Testing isNull and not isEmpty keeps the two apart, so a variable
    // that was absent is removed again and not left behind empty.
    static void restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QString path(const QString& relative) const { return home.filePath(relative); }
    // The name matches the workstation set in SetUp. A test that changes the workstation has to
    // build its own path, as the installation settings test does for FRONT2.
    QString iniPath() const { return path(QStringLiteral("ini/WS1.ini")); }
    void writeIni(const QByteArray& text) { writeBytes(iniPath(), text); }

    // Start-up as the main form runs it; no shipped template unless one is given.
    std::unique_ptr<S> readSettings(const QString& shipped = QStringLiteral("/nonexistent/Kelvorat.ini")) {
        // Each call makes a new object, so no value survives from an earlier read. The
        // installation settings come first because they can name the workstation, and with it the
        // ini file, and hold the pass phrase for passwords stored in encrypted form.
        auto s = std::make_unique<S>();
        s->ReadInstallSettings();
        s->ReadSettings(shipped);
        return s;
    }

    // Joins all files directly in the home's log folder, so that a test can search for a text
    // without knowing which log received it. A folder that does not exist gives an empty string.
    QString allLogs() const {
        QString out;
        QDir logDir(path(QStringLiteral("log")));
        for (const QString& f : logDir.entryList(QDir::Files))
            out += QString::fromUtf8(readBytes(logDir.filePath(f)));
        return out;
    }

    // The folder and its contents are deleted when the fixture object is destroyed, which
    // googletest does after TearDown, with a new fixture for the next test.
    QTemporaryDir home;
    QByteArray oldHome, oldWorkstation;
};

} // namespace

// ---- Keys, defaults and interpretation ------------------------------------------------------------

TEST_F(SettingsTest, EveryKindOfKeyTakesItsDefaultOrItsValue) {
    // The getter returns a QVariant so that one table can hold whole numbers, decimals, yes/no
    // values and texts.
    struct Case {
        const char* ini; // the whole file
        std::function<QVariant(const S&)> get;
        QVariant expected;
    };
    // Turns a pointer to a data member into a getter. Values that come from a method, need a cast
    // or combine several fields cannot use it and have their own lambda in the table.
    auto i = [](auto member) { return [member](const S& s) { return QVariant::fromValue(s.*member); }; };
    // A bad number takes the whole default and is not cut to what could be read: 12.5 gives 6000,
    // not 12, and 70000 for LEJARTFOG gives 15. The combined case reads 12, "-" and 3 as 12 * 100
    // + 0 * 10 + 3 = 1203, so "-" counts as 0. For the colour, 300 keeps its low 8 bits, 300 - 256
    // = 44, and 1, 2, 3 give 1 + 512 + 196608 = 197121, red lowest.
    const Case cases[] = {
        // Whole numbers: missing, empty, not a number, odd case and spacing.
        {"", i(&S::TcpPort), 5000},
        {"[NET]\nTCP_PORT=\n", i(&S::TcpPort), 5000},
        {"[NET]\nTCP_PORT=abc\n", i(&S::TcpPort), 5000},
        {"[net]\n  tcp_port = 7000  \n", i(&S::TcpPort), 7000},
        {"[NET]\nUDP_PORT=12.5\n", i(&S::UdpPort), 6000},
        {"[NET]\nUDP_PORT=\"  6001 \"\n", i(&S::UdpPort), 6001},
        {"", i(&S::IdentifyMode), -1},
        {"[Settings]\nAZON_MODE=2\n", i(&S::IdentifyMode), 2},
        {"[Settings]\nDEF_MENNY=x\n", i(&S::DefaultOccasions), -1},
        {"[Settings]\nSZAMLA_NY_MERET=\n", i(&S::InvoiceFormKind), -1},
        {"", i(&S::TimetableBorder), 2},
        {"[Settings]\nORARENDBORDER=5\n", i(&S::TimetableBorder), 5},
        {"", [](const S& s) { return QVariant(int(s.NoShowMinutes)); }, 15},
        {"[Settings]\nLEJARTFOG=-20\n", [](const S& s) { return QVariant(int(s.NoShowMinutes)); }, -20},
        {"[Settings]\nLEJARTFOG=70000\n", [](const S& s) { return QVariant(int(s.NoShowMinutes)); }, 15},
        {"[Settings]\nMAXKESES=abc\n", [](const S& s) { return QVariant(int(s.MaxLateness)); }, 15},
        {"[ALAIRAS]\nALAIRAS_MERET=\n", i(&S::SignatureSize), 200},
        // Printers by name, or by an index of an older file; empty is the first printer.
        {"", [](const S& s) { return QVariant(s.ReceiptPrinter()); }, QStringLiteral("0")},
        {"[PRINTERS]\nBLOKK= Blokk 1 \n", [](const S& s) { return QVariant(s.ReceiptPrinter()); },
         QStringLiteral("Blokk 1")},
        {"[PRINTERS]\nMAGNETIC=-1\n", [](const S& s) { return QVariant(s.CardPrinter()); },
         QStringLiteral("-1")},
        {"[Settings]\nKLUB=12\nPENZTAR=-\nRAKTAR=3\n",
         [](const S& s) { return QVariant(s.ClubId * 100 + s.RegisterId * 10 + s.StoreId); }, 1203},
        {"", i(&S::VideoDriver), 0},
        {"[Mail]\nSMTP_SSLV=x\n", i(&S::SmtpSslVersion), 0},
        // Numbers whose text is kept beside them.
        {"[Mail]\nSMTP_PORT=\n", i(&S::SmtpPort), 25},
        {"[Mail]\nSMTP_PORT=\n", i(&S::SmtpPortText), QString()},
        {"[Mail]\nSMTP_PORT=2525\n", i(&S::SmtpPort), 2525},
        {"[Settings]\nIDO=\n", i(&S::FtpInterval), 0},
        {"[Settings]\nRB_NAP=x\n", i(&S::InstalmentDay), 0},
        {"[Settings]\nRB_NAP=x\n", i(&S::InstalmentDayText), QStringLiteral("x")},
        // Decimals in the Hungarian notation; the other separator takes the default.
        {"[MARGO]\ntop=15,5\n", i(&S::LabelTop), 15.5},
        {"[MARGO]\ntop=15.5\n", i(&S::LabelTop), 21.4},
        {"[MARGO]\ntop=\n", i(&S::LabelTop), 21.4},
        {"", i(&S::LabelBottom), 20.0},
        {"[MARGO]\nleft=1.5\n", i(&S::LabelLeft), 9.7},
        {"", i(&S::LabelRight), 9.6},
        {"[MARGO]\nCOLS=3\n", i(&S::LabelCols), 3.0},
        {"", i(&S::LabelColSpace), 2.5},
        {"", i(&S::LabelHeight), 20.0},
        {"", i(&S::LabelTextSize), 10.0},
        {"[margo]\nvonalkod_meret=abc\n", i(&S::LabelBarcodeSize), 30.0},
        // Yes/no: "igen" after trimming and lower-casing, anything else no.
        {"[Settings]\nDEVELOPMENT=\" IGEN \"\n", i(&S::DevelopmentMode), true},
        {"[Settings]\nDEVELOPMENT=Igen\n", i(&S::DevelopmentMode), true},
        {"[Settings]\nDEVELOPMENT=yes\n", i(&S::DevelopmentMode), false},
        {"[Settings]\nDEVELOPMENT=\n", i(&S::DevelopmentMode), false},
        {"", i(&S::BookingSweep), false},
        {"[SZAMLAZAS]\nBERLET=igen\n", i(&S::InvoiceAfterPassSale), true},
        {"[STAT]\nidokovetes=IGEN\n", i(&S::StatFollowTime), true},
        {"[BACKUP]\nAUTOBACKUP=igen\n", i(&S::AutoBackup), true},
        // The two keys that are yes unless they say "nem".
        {"", i(&S::ProductBelowZero), true},
        {"[Settings]\nTERMEKMINMOZGAS=\n", i(&S::ProductBelowZero), true},
        {"[Settings]\nTERMEKMINMOZGAS=xyz\n", i(&S::ProductBelowZero), true},
        {"[Settings]\nTERMEKMINMOZGAS=Nem\n", i(&S::ProductBelowZero), false},
        {"[Settings]\nTERMEKMINMOZGAS=\" nem \"\n", i(&S::ProductBelowZero), false},
        {"", i(&S::TransferBelowZero), true},
        {"[Settings]\nMOZGMODULMIN=NEM\n", i(&S::TransferBelowZero), false},
        // Texts are kept as read.
        {"[Mail]\nSMTP_HOST=\" mail.example \"\n", i(&S::SmtpHost), QStringLiteral(" mail.example ")},
        {"[Settings]\nPOPUPCHR=!\n", i(&S::PopupMarker), QStringLiteral("!")},
        {"[BACKUP]\nTIME=09:05\n", i(&S::BackupTime), QStringLiteral("09:05")},
        // The card colour: low 8 bits of each component.
        {"[MAGNET]\nCOLOR_R=300\n", i(&S::CardColor), 44},
        {"[MAGNET]\nCOLOR_R=1\nCOLOR_G=2\nCOLOR_B=3\n", i(&S::CardColor), 1 + 2 * 256 + 3 * 65536},
    };
    for (const Case& c : cases) {
        // The case with an empty text still creates a file, so its default comes from a missing
        // key and not from a missing file.
        writeIni(c.ini);
        const auto s = readSettings();
        // The ini text is printed on failure because the cases share this one line and could not
        // be told apart otherwise.
        EXPECT_EQ(c.get(*s), c.expected) << "ini: " << c.ini;
    }
}

TEST_F(SettingsTest, ValuesAreSeenUpTo4095Characters) {
    // Of the 5000 characters 905 are dropped; the long value is shortened, not refused or replaced
    // by a default.
    writeIni("[Settings]\nFTP=" + QByteArray(5000, 'h') + "\n");
    EXPECT_EQ(readSettings()->FtpHost, QString(4095, QLatin1Char('h')));
}

TEST_F(SettingsTest, DerivedValuesOfTextKeys) {
    writeIni("[Settings]\nfocus_r=300\nfocus_g=x\ngrid_focus_b=1\nFINGERPORT=abc\nV_BAUD=19200\nV_BITS=9\n"
             "V_PARITY=ODDPARITY\nV_STOPBITS=TWOSTOPBITS\nTGS=3\nVONALKOD=9\n");
    const auto s = readSettings();
    // Each component falls back by itself: 300 becomes 44, "x" is no number and gives 255, and the
    // missing blue gives 0.
    EXPECT_EQ(s->FocusColor(), QColor(44, 255, 0));
    // Only blue is in the file, so red and green show their default of 170.
    EXPECT_EQ(s->GridFocusColor(), QColor(170, 170, 1));
    EXPECT_EQ(s->FingerPort(), 10001);
    EXPECT_EQ(s->BarcodeBaudRate(), 19200);
    // 9 is not accepted as a number of data bits and gives 8, while the text read from the file
    // stays as it was, as the SettingText check below shows.
    EXPECT_EQ(s->BarcodeDataBitsValue(), 8);
    // The names in the file become the numbers they have in the Windows serial API: ODDPARITY is 1
    // and TWOSTOPBITS is 2.
    EXPECT_EQ(s->BarcodeParityCode(), 1);
    EXPECT_EQ(s->BarcodeStopBitsCode(), 2);
    // The index counts from zero, so port 3 gives 2. Port 9 has no index and gives -1.
    EXPECT_EQ(S::PortIndex(s->CardReaderPort), 2);
    EXPECT_EQ(S::PortIndex(s->BarcodeReaderPort), -1);
    // SettingText finds section and key whatever their case and returns the uninterpreted text,
    // here 9 and not the 8 in use.
    EXPECT_EQ(s->SettingText(QStringLiteral("settings"), QStringLiteral("v_bits")), QStringLiteral("9"));
}

TEST_F(SettingsTest, DatabaseEntries) {
    // DBNUM counts the entries. The first uses the keys without a number (DB, DB_TITLE, DB_OP),
    // the following ones DB1, DB2 and so on.
    writeIni("[Settings]\nDBNUM=3\nDB=db0:k\nDB_TITLE=Main\nDB_OP=RO\nDB1=db1:k\nDB1_TITLE=Replica\n"
             "DB1_OP=\" ro\"\nDB2=/run/s.sock:k\nDB2_OP=rw\n");
    auto s = readSettings();
    ASSERT_EQ(s->Databases.size(), 3);
    EXPECT_EQ(s->Databases[0].Host, QStringLiteral("db0:k"));
    EXPECT_EQ(s->Databases[0].Title, QStringLiteral("Main"));
    EXPECT_TRUE(s->Databases[0].ReadOnly);
    EXPECT_EQ(s->Databases[1].Title, QStringLiteral("Replica"));
    // The quotes keep the leading space, and this key is not trimmed as the yes/no keys are, so "
    // ro" does not make the entry read-only.
    EXPECT_FALSE(s->Databases[1].ReadOnly);
    // The host text is kept whole, with its colon and the part after it, also when it is a socket
    // path.
    EXPECT_EQ(s->Databases[2].Host, QStringLiteral("/run/s.sock:k"));
    EXPECT_FALSE(s->Databases[2].ReadOnly);
    // DbHost and DbReadOnly repeat the first entry of the list.
    EXPECT_EQ(s->DbHost, QStringLiteral("db0:k"));
    EXPECT_TRUE(s->DbReadOnly);

    // A DBNUM that is missing, zero, negative or not a number still gives one entry, so DB always
    // counts and DB1 is left out.
    for (const char* dbnum : {"", "DBNUM=0\n", "DBNUM=-4\n", "DBNUM=x\n"}) {
        writeIni(QByteArray("[Settings]\n") + dbnum + "DB=h:d\nDB_TITLE=T\nDB1=never\n");
        s = readSettings();
        ASSERT_EQ(s->Databases.size(), 1) << dbnum;
        EXPECT_EQ(s->DbHost, QStringLiteral("h:d"));
        EXPECT_FALSE(s->DbReadOnly);
    }
}

TEST_F(SettingsTest, Languages) {
    // The first code becomes LanguageCode, even when it is empty. An empty code between two
    // separators stays as an entry, but a closing separator adds none: "a;;b;" gives "a", "" and
    // "b", while ";x" gives "" and "x". An empty value gives no entries at all.
    const struct {
        const char* lng;
        const char* code;
        QStringList codes;
    } cases[] = {
        {"", "", {}},
        {"hu", "hu", {"hu"}},
        {"en;hu", "en", {"en", "hu"}},
        {"a;;b;", "a", {"a", "", "b"}},
        {";x", "", {"", "x"}},
    };
    for (const auto& c : cases) {
        writeIni(QByteArray("[Settings]\nLNG=") + c.lng + "\n");
        const auto s = readSettings();
        EXPECT_EQ(s->LanguageCode, QString::fromLatin1(c.code)) << c.lng;
        QStringList codes;
        for (const KV_LNG& l : s->Languages) {
            codes << l.Code;
            // The ini file holds codes only; descriptions stay empty until the language names are
            // loaded from the database.
            EXPECT_TRUE(l.Description.isEmpty());
        }
        EXPECT_EQ(codes, c.codes) << c.lng;
    }
}

TEST_F(SettingsTest, FoldersAndFiles) {
    writeIni("");
    auto s = readSettings();
    // The folder values end in a slash and QTemporaryDir::path() does not, so it is added here
    // once for the comparisons.
    const QString h = home.path() + QLatin1Char('/');
    EXPECT_EQ(s->WorkstationName, QStringLiteral("WS1"));
    // ExeDir is the home folder set in the environment, not the folder of the running test
    // program.
    EXPECT_EQ(s->ExeDir, h);
    EXPECT_EQ(s->IniFile, h + QStringLiteral("ini/WS1.ini"));
    EXPECT_EQ(s->VersionLogFile, h + QStringLiteral("log/version.log"));
    EXPECT_EQ(s->LogFile, h + QStringLiteral("log/WS1.log"));
    EXPECT_EQ(s->DbErrorLogFile, h + QStringLiteral("log/WS1.db.err"));
    EXPECT_EQ(s->PictureDir, h + QStringLiteral("pic/"));
    EXPECT_EQ(s->DefaultPhoto, h + QStringLiteral("pic/0.bmp"));
    EXPECT_EQ(s->IconDir, h + QStringLiteral("icon/"));
    EXPECT_EQ(s->DbUpgradeFile, h + QStringLiteral("update/db.sql"));
    EXPECT_EQ(s->UpdateLogFile, h + QStringLiteral("update/update.log"));
    EXPECT_EQ(s->ListDir, h + QStringLiteral("list/"));

    // LOGF moves the workstation log but not the database error log; folders get their slash.
    writeIni("[Settings]\nLOGF=/var/log/kv/desk.log\nPICS=/srv/photos\nIKONDIR=/srv/icons/\n");
    s = readSettings();
    EXPECT_EQ(s->LogFile, QStringLiteral("/var/log/kv/desk.log"));
    EXPECT_EQ(s->DbErrorLogFile, h + QStringLiteral("log/WS1.db.err"));
    EXPECT_EQ(s->PictureDir, QStringLiteral("/srv/photos/"));
    // The default photo follows the changed picture folder, slash included.
    EXPECT_EQ(s->DefaultPhoto, QStringLiteral("/srv/photos/0.bmp"));
    // A slash that is already there is not doubled.
    EXPECT_EQ(s->IconDir, QStringLiteral("/srv/icons/"));
}

// ---- The template ---------------------------------------------------------------------------------

TEST_F(SettingsTest, MissingIniIsCopiedFromTheHomeTemplateNeverOverwritten) {
    writeBytes(path(QStringLiteral("ini/KELVORAT.INI")), "[NET]\nTCP_PORT=7100\n");
    auto s = readSettings();
    EXPECT_TRUE(s->TemplateCopied);
    EXPECT_EQ(readBytes(iniPath()), QByteArray("[NET]\nTCP_PORT=7100\n"));
    // 7100 differs from the default of 5000, which shows that the copy is made before the values
    // are read.
    EXPECT_EQ(s->TcpPort, 7100);

    // A second start with the file present copies nothing.
    writeBytes(path(QStringLiteral("ini/KELVORAT.INI")), "[NET]\nTCP_PORT=7200\n");
    s = readSettings();
    EXPECT_FALSE(s->TemplateCopied);
    // The template now says 7200, so 7100 can only come from the workstation's own file.
    EXPECT_EQ(s->TcpPort, 7100);
    EXPECT_EQ(readBytes(iniPath()), QByteArray("[NET]\nTCP_PORT=7100\n"));
}

// Uses the real template from the source tree, so the values checked here are tied to its contents
// and change along with it.
TEST_F(SettingsTest, ShippedTemplateServesWhenTheHomeHasNone) {
    const QString shipped = kvtest::SourceDir() + QStringLiteral("/db/ini/Kelvorat.ini");
    auto s = readSettings(shipped);
    EXPECT_TRUE(s->TemplateCopied);
    // The copy is made byte for byte, without rewriting line ends or encoding.
    EXPECT_EQ(readBytes(iniPath()), readBytes(shipped));
    EXPECT_EQ(s->DbHost, QStringLiteral("localhost:kelvorat"));
    EXPECT_EQ(s->LanguageCode, QStringLiteral("HU"));
    EXPECT_DOUBLE_EQ(s->LabelTop, 21.4);
    EXPECT_DOUBLE_EQ(s->LabelColSpace, 2.5);
    EXPECT_TRUE(s->ProductBelowZero);
    EXPECT_EQ(s->TcpPort, 5000);
    EXPECT_EQ(s->SmtpPort, 25);
    // The copy can be written although the shipped file may be read-only.
    EXPECT_TRUE(s->WriteInt(QStringLiteral("NET"), QStringLiteral("TCP_PORT"), 5001));
}

TEST_F(SettingsTest, NoFileAndNoTemplateGiveDefaultsAndTheFirstWriteCreatesTheFile) {
    auto s = readSettings();
    EXPECT_FALSE(s->TemplateCopied);
    // Reading alone creates no file when there is nothing to copy.
    EXPECT_FALSE(QFile::exists(iniPath()));
    EXPECT_EQ(s->TcpPort, 5000);
    // Even without a file the list has one entry, so code that uses the first database needs no
    // check for an empty list.
    EXPECT_EQ(s->Databases.size(), 1);
    EXPECT_TRUE(s->WriteBool(QStringLiteral("Settings"), QStringLiteral("FOGLALELL"), true));
    // A new file starts directly with the section header, without a blank line before it, and gets
    // CRLF line ends.
    EXPECT_EQ(readBytes(iniPath()), QByteArray("[Settings]\r\nFOGLALELL=igen\r\n"));
}

// ---- Writing ----------------------------------------------------------------------------------------

TEST_F(SettingsTest, WritingOneKeyLeavesEveryOtherByte) {
    // The name is put in as code page 1250 bytes, because a plain conversion to UTF-8 would give
    // other bytes for ő and é.
    const QByteArray cp1250Name = EncodeCp1250(QStringLiteral("Fő pénztár"));
    // The comments, the odd spacing, the indent and the blank after 5000 are there on purpose: a
    // writer that rebuilt the file from parsed values would lose them.
    const QByteArray before = "; kept comment\r\n[Settings]\r\nKLUB = 3\r\n  penztars =" + cp1250Name +
                              "\r\nPENZTAR=1\r\n\r\n[NET]\r\nTCP_PORT=5000 \r\n; tail\r\n";
    writeIni(before);
    auto s = readSettings();
    EXPECT_EQ(s->RegisterName, QStringLiteral("Fő pénztár"));

    // Section and key are given in lower case and still find the existing line, which keeps its
    // own spelling.
    ASSERT_TRUE(s->WriteInt(QStringLiteral("settings"), QStringLiteral("penztar"), 7));
    // The expected text is made by changing the original bytes, so a difference anywhere else in
    // the file fails the comparison too.
    QByteArray expected = before;
    expected.replace("PENZTAR=1\r\n", "PENZTAR=7\r\n");
    EXPECT_EQ(readBytes(iniPath()), expected);
    EXPECT_EQ(s->RegisterId, 7);

    // The name keeps the file's code page.
    ASSERT_TRUE(
        s->WriteSetting(QStringLiteral("Settings"), QStringLiteral("PENZTARS"), QStringLiteral("Büfé")));
    // The indent, the lower-case key and the space before the equals sign stay; just the value
    // after it is exchanged.
    expected.replace("  penztars =" + cp1250Name, "  penztars =" + EncodeCp1250(QStringLiteral("Büfé")));
    EXPECT_EQ(readBytes(iniPath()), expected);

    // A key new to its section goes after the section's last line; a new section at the end.
    ASSERT_TRUE(s->WriteBool(QStringLiteral("Settings"), QStringLiteral("BUFEMOD"), true));
    // The new line goes before the blank line that separates the section from [NET], not after it.
    expected.replace("PENZTAR=7\r\n", "PENZTAR=7\r\nBUFEMOD=igen\r\n");
    EXPECT_EQ(readBytes(iniPath()), expected);
    ASSERT_TRUE(s->WriteBool(QStringLiteral("STAT"), QStringLiteral("EVELEJETOL"), false));
    // A new section is set off by a blank line, and a false value is written out as "nem" instead
    // of leaving the key away.
    EXPECT_EQ(readBytes(iniPath()), expected + "\r\n[STAT]\r\nEVELEJETOL=nem\r\n");
}

// Compares three things for each kind of writer: the field of the object that wrote, the file, and
// what a second object reads from it.
TEST_F(SettingsTest, EveryWriterChangesTheLiveValueAndTheFileAlike) {
    writeIni("[Settings]\nKLUB=1\n");
    auto s = readSettings();
    const QString settings = QStringLiteral("Settings");
    ASSERT_TRUE(s->WriteBool(settings, QStringLiteral("BUFEMOD"), true));
    ASSERT_TRUE(s->WriteBool(settings, QStringLiteral("TERMEKMINMOZGAS"), false));
    // Zero is a valid number and has to stay zero; it must not be taken for a missing value and
    // turn into 5000.
    ASSERT_TRUE(s->WriteInt(QStringLiteral("NET"), QStringLiteral("TCP_PORT"), 0));
    ASSERT_TRUE(s->WriteDecimal(QStringLiteral("MARGO"), QStringLiteral("top"), 15.25));
    ASSERT_TRUE(s->WriteSetting(settings, QStringLiteral("LEJARTFOG"), QStringLiteral("-30")));
    // A written text is interpreted as it is on reading: "abc" is no number, so the port becomes
    // 25 while the text beside it stays "abc".
    ASSERT_TRUE(s->WriteSetting(QStringLiteral("Mail"), QStringLiteral("SMTP_PORT"), QStringLiteral("abc")));
    ASSERT_TRUE(s->WriteSetting(settings, QStringLiteral("IKONDIR"), QStringLiteral("/srv/ikon")));
    // Gives 44 + 2 * 256 + 3 * 65536 = 197164, as 300 is cut to its low 8 bits just as on reading.
    ASSERT_TRUE(s->WriteCardColor(300, 2, 3));
    ASSERT_TRUE(s->WriteInt(settings, QStringLiteral("KLUB"), 9));
    ASSERT_TRUE(s->WriteSetting(settings, QStringLiteral("KLUBS"), QStringLiteral("Belváros")));

    EXPECT_TRUE(s->BuffetMode);
    EXPECT_FALSE(s->ProductBelowZero);
    EXPECT_EQ(s->TcpPort, 0);
    EXPECT_DOUBLE_EQ(s->LabelTop, 15.25);
    EXPECT_EQ(s->NoShowMinutes, -30);
    EXPECT_EQ(s->SmtpPort, 25);
    EXPECT_EQ(s->SmtpPortText, QStringLiteral("abc"));
    // The slash is added to the live value at once, not at the next start.
    EXPECT_EQ(s->IconDir, QStringLiteral("/srv/ikon/"));
    EXPECT_EQ(s->CardColor, 44 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(s->ClubId, 9);
    EXPECT_EQ(s->ClubName, QStringLiteral("Belváros"));
    // Decimals are written with a comma, since the reader answers a point with the default and the
    // value would be lost at the next start.
    EXPECT_NE(readBytes(iniPath()).indexOf("top=15,25"), -1);

    // The next start reads what the writers left.
    const auto again = readSettings();
    EXPECT_TRUE(again->BuffetMode);
    EXPECT_FALSE(again->ProductBelowZero);
    EXPECT_EQ(again->TcpPort, 0);
    EXPECT_DOUBLE_EQ(again->LabelTop, 15.25);
    EXPECT_EQ(again->NoShowMinutes, -30);
    EXPECT_EQ(again->SmtpPortText, QStringLiteral("abc"));
    EXPECT_EQ(again->IconDir, QStringLiteral("/srv/ikon/"));
    EXPECT_EQ(again->CardColor, s->CardColor);
    EXPECT_EQ(again->ClubId, 9);
    EXPECT_EQ(again->ClubName, QStringLiteral("Belváros"));
}

// DB, LNG and LOGF are keys that the program reads but does not let be written here, NOSUCHKEY is
// unknown, and BUFEMOD belongs to Settings and not to NET. A refusal returns false and leaves both
// the file and the live value alone.
TEST_F(SettingsTest, KeysThatNoScreenWritesAreRefused) {
    writeIni("[Settings]\nDB=h:d\nLNG=hu\n");
    auto s = readSettings();
    const QByteArray before = readBytes(iniPath());
    QString error;
    EXPECT_FALSE(
        s->WriteSetting(QStringLiteral("Settings"), QStringLiteral("DB"), QStringLiteral("x:y"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The error text is optional; without a place for it the refusal shows in the return value
    // alone.
    EXPECT_FALSE(s->WriteSetting(QStringLiteral("Settings"), QStringLiteral("LNG"), QStringLiteral("en")));
    EXPECT_FALSE(
        s->WriteSetting(QStringLiteral("Settings"), QStringLiteral("LOGF"), QStringLiteral("/tmp/x")));
    EXPECT_FALSE(
        s->WriteSetting(QStringLiteral("Settings"), QStringLiteral("NOSUCHKEY"), QStringLiteral("1")));
    EXPECT_FALSE(s->WriteSetting(QStringLiteral("NET"), QStringLiteral("BUFEMOD"), QStringLiteral("igen")));
    EXPECT_EQ(readBytes(iniPath()), before);
    EXPECT_EQ(s->DbHost, QStringLiteral("h:d"));
}

// ---- The two ini passwords ---------------------------------------------------------------------------

TEST_F(SettingsTest, PasswordsAreWrittenProtectedAndReadBack) {
    writeIni("[Mail]\nSMTP_HOST=m\n");
    auto s = readSettings();
    ASSERT_TRUE(
        s->WritePassword(QStringLiteral("Mail"), QStringLiteral("SMTP_PSWD"), QStringLiteral("Levél-titok")));
    // The general writer protects this key as well, so a password does not reach the file in clear
    // when a caller does not use WritePassword.
    ASSERT_TRUE(
        s->WriteSetting(QStringLiteral("Settings"), QStringLiteral("PASS"), QStringLiteral("ftp-titok")));
    EXPECT_EQ(s->SmtpPassword, QStringLiteral("Levél-titok"));
    EXPECT_EQ(s->FtpPassword, QStringLiteral("ftp-titok"));
    const QString file = QString::fromUtf8(readBytes(iniPath()));
    // Both passwords contain this plain ASCII word, so one search covers the two, whatever the
    // encoding of the file.
    EXPECT_FALSE(file.contains(QStringLiteral("titok")));
    const auto again = readSettings();
    EXPECT_EQ(again->SmtpPassword, QStringLiteral("Levél-titok"));
    EXPECT_EQ(again->FtpPassword, QStringLiteral("ftp-titok"));
    EXPECT_TRUE(Protect::looksProtected(
        IniReadString(QStringLiteral("Mail"), QStringLiteral("SMTP_PSWD"), iniPath())));
    // SettingText gives nothing for a password key, although the file holds a protected text at
    // this point.
    EXPECT_TRUE(again->SettingText(QStringLiteral("Mail"), QStringLiteral("SMTP_PSWD")).isEmpty());

    // An empty password is written empty.
    ASSERT_TRUE(again->WritePassword(QStringLiteral("Settings"), QStringLiteral("PASS"), QString()));
    // Read directly from the file, since the field would be empty also if a protected form of the
    // empty text had been stored.
    EXPECT_EQ(IniReadString(QStringLiteral("Settings"), QStringLiteral("PASS"), iniPath()), QString());
    EXPECT_FALSE(allLogs().contains(QStringLiteral("titok")));
}

// One password is stored in clear and the other encrypted with the installation's pass phrase.
// Reading accepts both and rewrites them in the protected form.
TEST_F(SettingsTest, OlderPasswordFormsAreReadAndStoredProtected) {
    TLbRijndael lr;
    // This home has no configuration file, so a default InstallSettings has the same pass phrase
    // that readSettings() will use. With another one the text below could not be decrypted.
    lr.GenerateKey(InstallSettings().CipherPassPhrase);
    const QByteArray cipherForm = lr.EncryptString(QStringLiteral("ftp-régi")).toLatin1();
    writeIni("[Mail]\nSMTP_PSWD=clear-old\n[Settings]\nPASS=" + cipherForm + "\n");
    auto s = readSettings();
    EXPECT_EQ(s->SmtpPassword, QStringLiteral("clear-old"));
    EXPECT_EQ(s->FtpPassword, QStringLiteral("ftp-régi"));
    // Both are now held protected in the file and still read the same.
    const QString smtp = IniReadString(QStringLiteral("Mail"), QStringLiteral("SMTP_PSWD"), iniPath());
    const QString pass = IniReadString(QStringLiteral("Settings"), QStringLiteral("PASS"), iniPath());
    EXPECT_TRUE(Protect::looksProtected(smtp));
    EXPECT_TRUE(Protect::looksProtected(pass));
    // The second start reads the protected form, whereas the first had read the older ones.
    const auto again = readSettings();
    EXPECT_EQ(again->SmtpPassword, QStringLiteral("clear-old"));
    EXPECT_EQ(again->FtpPassword, QStringLiteral("ftp-régi"));
    EXPECT_FALSE(allLogs().contains(QStringLiteral("clear-old")));
}

TEST_F(SettingsTest, PasswordProtectedOnAnotherMachineReadsEmpty) {
    QString foreign;
    // Protecting with a key file of its own stands for another machine: the text has the right
    // form, but this home's key cannot open it.
    ASSERT_TRUE(Protect::protect(QStringLiteral("other-machine"), &foreign, nullptr,
                                 path(QStringLiteral("other.key"))));
    writeIni("[Mail]\nSMTP_PSWD=" + foreign.toLatin1() + "\n");
    const auto s = readSettings();
    // The field is empty and does not hold the protected text, which could otherwise be sent as if
    // it were the password.
    EXPECT_EQ(s->SmtpPassword, QString());
    // The value stays in the file for its own machine, and the log says why without showing it.
    EXPECT_EQ(IniReadString(QStringLiteral("Mail"), QStringLiteral("SMTP_PSWD"), iniPath()), foreign);
    const QString log = allLogs();
    // The log names the key, so that the password to be entered again can be found.
    EXPECT_TRUE(log.contains(QStringLiteral("SMTP_PSWD")));
    EXPECT_FALSE(log.contains(foreign));
}

// ---- Installation settings ---------------------------------------------------------------------------

TEST_F(SettingsTest, InstallationSettingsHaveDefaultsAndCanBeChanged) {
    auto s = readSettings();
    EXPECT_EQ(s->PreLoginUser, QStringLiteral("ravel"));
    EXPECT_EQ(s->PreLoginPassword, QStringLiteral("ravel"));
    EXPECT_EQ(s->CipherPassPhrase,
              QStringLiteral("q7vtw2kx9rbnp3zc8ymw4hjq6tra5xkd9vbn2wqe7zpl3ycm8rtx4nbv6qa"));
    EXPECT_EQ(s->MaintenanceLogin, QStringLiteral("fenwarqily"));
    // The key is derived from the Latin-1 bytes of the pass phrase and is 32 bytes long.
    EXPECT_EQ(s->lr.Key(), GenerateLMDKey(s->CipherPassPhrase.toLatin1(), 32));

    writeBytes(path(QStringLiteral("kelvorat.conf")),
               "[installation]\npreloginuser=kvpre\nPreLoginPassword=pre-secret\nCipherPassPhrase=Kelvorat\n"
               "MaintenanceLogin=\nWorkstationName=FRONT2\n");
    // The environment goes before the file, so the variable must be removed for WorkstationName to
    // take effect. TearDown restores the value from before the test in any case.
    qunsetenv("KELVORAT_WORKSTATION");
    s = readSettings();
    // Section and key are written in lower case in the file and are found all the same.
    EXPECT_EQ(s->PreLoginUser, QStringLiteral("kvpre"));
    EXPECT_EQ(s->PreLoginPassword, QStringLiteral("pre-secret"));
    EXPECT_EQ(s->CipherPassPhrase, QStringLiteral("Kelvorat"));
    EXPECT_EQ(s->MaintenanceLogin, QStringLiteral("fenwarqily")); // empty keeps the default
    // The 64 hex digits are the 32 bytes of the key. They are fixed here because a change in the
    // derivation would make texts encrypted earlier unreadable.
    EXPECT_EQ(s->lr.Key().toHex(),
              QByteArray("509d63b6bb0979496e81bab13991de5e54d36b354aa98ecbeb80f878d57e867a"));
    EXPECT_EQ(s->WorkstationName, QStringLiteral("FRONT2"));
    // The workstation name from the configuration file also selects the ini file.
    EXPECT_EQ(s->IniFile, path(QStringLiteral("ini/FRONT2.ini")));
    // The environment still wins over the file.
    qputenv("KELVORAT_WORKSTATION", "WS1");
    EXPECT_EQ(GetComputerNameStr(), QStringLiteral("WS1"));

    // The secrets found in clear are now protected in the file, and read the same.
    const QByteArray conf = readBytes(path(QStringLiteral("kelvorat.conf")));
    EXPECT_EQ(conf.indexOf("pre-secret"), -1);
    EXPECT_EQ(conf.indexOf("=Kelvorat"), -1);
    // The user name is not a secret and stays readable, with the key spelled as it was; just the
    // secrets are rewritten.
    EXPECT_NE(conf.indexOf("preloginuser=kvpre"), -1);
    s = readSettings();
    EXPECT_EQ(s->PreLoginPassword, QStringLiteral("pre-secret"));
    EXPECT_EQ(s->CipherPassPhrase, QStringLiteral("Kelvorat"));
    EXPECT_FALSE(allLogs().contains(QStringLiteral("pre-secret")));
}

// ---- Quick logins and language names from the database ------------------------------------------------

TEST_F(SettingsTest, QuickLoginsAndLanguageNamesAreReadWithThePreLoginAccount) {
    // The database layer has logs of its own, which are searched at the end together with those in
    // the home.
    kvtest::LogFiles coreLogs;
    writeBytes(path(QStringLiteral("kelvorat.conf")),
               "[Installation]\nCipherPassPhrase=secret pass phrase 123\n");
    writeIni("[Settings]\nLNG=hu;en;de\n");
    // Has to follow both files, because the key used for the stored passwords below comes from the
    // pass phrase in the configuration file.
    auto s = readSettings();

    TLbRijndael other;
    other.GenerateKey(QStringLiteral("another phrase"));
    const QString annaStored = s->lr.EncryptString(QStringLiteral("Anna-jelszó-1"));
    const QString doraStored = other.EncryptString(QStringLiteral("Dora-jelszo-4"));
    // Checks the encryption against a fixed result, so that passwords stored earlier can still be
    // read. It is an ASSERT because a later row stores this same text and expects it to decrypt.
    ASSERT_EQ(s->lr.EncryptString(QStringLiteral("jelszo123")), QStringLiteral("rYYhM88Vqu6TaI6DSn1RpB=="));

    auto db = kvtest::OpenRoot();
    DataSet ds(db.get());
    QString err;
    // Both tables are emptied first, because the list size and positions checked below count each
    // row.
    ASSERT_TRUE(SqlExec(&ds, Sql("delete from kv_quicklogin"), err)) << err.toStdString();
    ASSERT_TRUE(SqlExec(&ds, Sql("delete from kv_nyelvek"), err)) << err.toStdString();
    // The stored passwords are bound as secrets, as every writer of ql_pwd binds them.
    const Sql insert(
        "insert into kv_quicklogin (ql_fingerid, ql_vonalkod, ql_name, ql_pwd) values (?, ?, ?, ?)");
    // The five rows cover a password under the right key, an empty one, a text that is no cipher
    // text, one encrypted under another key, and the fixed text from above.
    ASSERT_TRUE(SqlInsert(&ds, Sql(insert.text(), {11, "BC-A", "anna", Secret(annaStored)}), err))
        << err.toStdString();
    ASSERT_TRUE(SqlInsert(&ds, Sql(insert.text(), {0, "", "bela", ""}), err));
    ASSERT_TRUE(SqlInsert(&ds, Sql(insert.text(), {12, "BC-C", "cecil", Secret("not a stored text!")}), err));
    ASSERT_TRUE(SqlInsert(&ds, Sql(insert.text(), {13, "", "dora", Secret(doraStored)}), err));
    ASSERT_TRUE(
        SqlInsert(&ds, Sql(insert.text(), {14, "BC-E", "erik", Secret("rYYhM88Vqu6TaI6DSn1RpB==")}), err));
    // The codes asked for are hu, en and de: the first matches, the second differs in case, and
    // the third has no row.
    ASSERT_TRUE(SqlInsert(&ds,
                          Sql("insert into kv_nyelvek (ny_code, ny_leiras) values (?, ?), (?, ?)",
                              {"hu", "Magyar", "EN", "English"}),
                          err));

    // An entry from an earlier load, which must be gone afterwards: the list is replaced, not
    // extended, so the size below is 5 and not 6.
    s->QuickLogins.append(Squicklogin{1, "old", "old", "old"});
    s->LoadPreLoginLists(db.get());
    ASSERT_EQ(s->QuickLogins.size(), 5);
    const Squicklogin& anna = s->QuickLogins[0];
    EXPECT_EQ(anna.FingerId, 11);
    EXPECT_EQ(anna.Barcode, QStringLiteral("BC-A"));
    EXPECT_EQ(anna.LoginName, QStringLiteral("anna"));
    EXPECT_EQ(anna.Password, QStringLiteral("Anna-jelszó-1"));
    EXPECT_EQ(s->QuickLogins[1].Password, QString());
    EXPECT_EQ(s->QuickLogins[2].LoginName, QStringLiteral("cecil"));
    // A password that cannot be decrypted leaves the entry in the list with an empty password, and
    // the entries after it are still read.
    EXPECT_EQ(s->QuickLogins[2].Password, QString());
    EXPECT_EQ(s->QuickLogins[3].Password, QString());
    EXPECT_EQ(s->QuickLogins[4].Password, QStringLiteral("jelszo123"));

    // Language names match their code exactly.
    ASSERT_EQ(s->Languages.size(), 3);
    EXPECT_EQ(s->Languages[0].Description, QStringLiteral("Magyar"));
    EXPECT_EQ(s->Languages[1].Description, QString());
    EXPECT_EQ(s->Languages[2].Description, QString());

    // The undecipherable entries are logged by name, never with a password or a stored text.
    const QString log = allLogs() + coreLogs.readLog() + coreLogs.readDbErrorLog();
    // The second of these was encrypted under the other key, so a wrong key is reported in the log
    // just like a text that is no cipher text.
    EXPECT_TRUE(log.contains(QStringLiteral("cecil")));
    EXPECT_TRUE(log.contains(QStringLiteral("dora")));
    // Both the clear and the stored forms are searched for, since a stored text can be turned back
    // into its password by anyone who has the pass phrase.
    for (const QString& secret :
         {QStringLiteral("Anna-jelszó-1"), annaStored, QStringLiteral("not a stored text!"), doraStored,
          QStringLiteral("Dora-jelszo-4"), QStringLiteral("jelszo123"),
          QStringLiteral("rYYhM88Vqu6TaI6DSn1RpB==")})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();

    SqlExec(&ds, Sql("delete from kv_quicklogin"), err);
    SqlExec(&ds, Sql("delete from kv_nyelvek"), err);
}

// Connects to a database without the needed tables, so that the connection works and the selects
// fail.
TEST_F(SettingsTest, FailedPreLoginSelectShowsTheDatabaseTextAndKeepsTheLists) {
    kvtest::LogFiles coreLogs;
    writeIni("[Settings]\nLNG=hu\n");
    auto s = readSettings();
    QList<std::pair<QString, int>> shown;
    // Collects the messages in place of showing them. The function refers to the local list, so it
    // is taken out again at the end of the test.
    Core().showMessage = [&](const QString& text, int type) { shown.append({text, type}); };
    DbParams p = kvtest::TestDb::get().params();
    p.database = QStringLiteral("mysql"); // no kv_ tables there
    DbConnection db;
    ASSERT_TRUE(db.open(p));
    // Stands for a list loaded earlier. A failed load must leave it as it is, so the old list may
    // be replaced only after the select has succeeded.
    s->QuickLogins.append(Squicklogin{1, "b", "kept", ""});
    QString error;
    EXPECT_FALSE(s->LoadQuickLogins(&db, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(s->QuickLogins.size(), 1);
    // No place for the error text is given here, and the message is shown all the same.
    EXPECT_FALSE(s->LoadLanguageNames(&db));
    EXPECT_EQ(s->Languages.size(), 1);
    // Two failed loads give two messages, one each, in the order of the calls.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].second, 3);
    // The message carries the database's own text, recognised by the name of the table it could
    // not find.
    EXPECT_TRUE(shown[0].first.contains(QStringLiteral("kv_quicklogin")));
    Core().showMessage = nullptr;
}
