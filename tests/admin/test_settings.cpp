// The settings screen: every key it writes, driven as an operator, lands in the file's line, in the
// text the program keeps and in the live member at once; the fill at start-up writes nothing; the
// handlers that do more reopen readers, lay the label sheet out, keep printers by name, write both
// keys of a pair, and the button frame reaches every screen and opens the log's copy.

#include "capture.h"
#include "controls.h"
#include "dataset.h"
#include "fenykep.h"
#include "filesizelimit.h"
#include "klubok.h"
#include "opener.h"
#include "penztarak.h"
#include "privatecups.h"
#include "raktar.h"
#include "report.h"
#include "settingsfixture.h"
#include "sqlhelpers.h"

#include "../reception/ptypair.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <cmath>
#include <unistd.h>

namespace {

using S = WorkstationSettings;

// Each box is driven through a table and judged against three places: the line in the file, the
// text the program holds in memory, and the live flag. Adding a check box to the screen means
// adding one row here with its section, key and flag.
TEST_F(SettingsTest, EveryCheckBoxWritesItsKeyAndItsLiveFlagAtOnce) {
    struct Case {
        const char* control;
        const char* section;
        const char* key;
        // A pointer to member lets one loop read a different flag for each row. It is applied to
        // the settings part of F_Main, which is why the check below casts before using it.
        bool S::*flag;
    } const cases[] = {
        {"cb_bufemod", "Settings", "BUFEMOD", &S::BuffetMode},
        {"cb_development", "Settings", "DEVELOPMENT", &S::DevelopmentMode},
        {"cb_bcvalid", "Settings", "BCAUTOVALIDATE", &S::BarcodeAutoValidate},
        {"cb_magnet", "Settings", "MAGNETPRINTER", &S::MagnetPrinter},
        {"cb_lassu", "Settings", "SLOWCONN", &S::SlowConnection},
        {"cb_nhstand", "Settings", "STANDMENNY", &S::StocktakeShowQuantities},
        {"cb_proxymagnes", "Settings", "PROXYISMAGNET", &S::ProxyIsCard},
        {"cb_nevnapell", "Settings", "CHECKNEVNAP", &S::CheckNameDay},
        {"cb_berletszamlazas", "SZAMLAZAS", "BERLET", &S::InvoiceAfterPassSale},
        {"cb_checkfogl", "Settings", "FOGLALELL", &S::BookingSweep},
        {"cb_penztarautovalid", "Settings", "PENZTARVLIDATE", &S::RegisterDateCheck},
        {"cb_uidmagnet", "Settings", "UID_EQ_MAGNET", &S::UidIsCard},
        {"cb_magnetvalid", "Settings", "MAUTOVALIDATE", &S::CardAutoValidate},
        {"cb_bufenob", "Settings", "BUFEGOMBOK", &S::BuffetButtons},
        {"cb_slowquick", "Settings", "SLOWQUICK", &S::SlowQuickSearch},
        {"cb_autocsopfogl", "Settings", "AUTOCSOPFOGL", &S::AutoGroupBooking},
        {"cb_autoegyeni", "Settings", "AUTOEGYENI", &S::AutoPersonalTraining},
        {"cb_szulnapell", "Settings", "CHECKSZULINAP", &S::CheckBirthday},
        {"cb_bufeszamlazas", "SZAMLAZAS", "BUFE", &S::InvoiceAfterBuffetSale},
        {"cb_paros_blokk", "Settings", "PAROSBLOKK", &S::PairedSlip},
        {"cb_termekmin", "Settings", "TERMEKMINMOZGAS", &S::ProductBelowZero},
        {"cb_mozg_neg", "Settings", "MOZGMODULMIN", &S::TransferBelowZero},
        {"cb_standnull", "Settings", "STANDNUL", &S::StocktakeZeroRows},
        {"cb_vegosszegkerekit", "Settings", "VEGOSSZEG_KEREKIT", &S::RoundTotal},
        {"cb_allKerekit", "Settings", "MINDEN_VEGOSSZEG_KEREKIT", &S::RoundEveryTotal},
        {"cb_storno_own_club", "Settings", "STORNO_SAJAT_KLUBBAN", &S::StornoOwnClubOnly},
        {"cb_berleteladas", "Settings", "BERLET_EDZO_ELADASKAPCS", &S::PassSaleTrainer},
        {"cb_beall_video", "Settings", "ISVIDEO", &S::VideoEnabled},
        {"cb_tgs_enter", "Settings", "TGS_WAITENTER", &S::CardWaitEnter},
        {"cb_bc_enterre", "Settings", "V_WAITENTER", &S::BarcodeWaitEnter},
        {"cb_archiv", "BACKUP", "AUTOBACKUP", &S::AutoBackup},
        {"cb_szinesprint", "Settings", "ORARENDCOLOR", &S::TimetableColour},
        {"cb_etikett", "MARGO", "FRAME", &S::LabelFrame},
        {"cb_beallitas_rbaktiv", "Settings", "RB_AKTIV", &S::InstalmentActive},
        {"cb_magnet_ell", "MAGNET", "MENTESFILEBA", &S::CardCheckFile},
        {"cb_magnet_magnesezes", "MAGNET", "MAGNESEZES", &S::CardEncodeStripe},
        {"cb_mail_ssl", "Mail", "SMTP_SSL", &S::SmtpSsl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        QCheckBox* box = ctl<QCheckBox>(c.control);
        // The lines below dereference the box, so a control name that finds nothing has to stop
        // the test here, under the trace of its row.
        ASSERT_NE(box, nullptr);
        const QString section = QLatin1String(c.section), key = QLatin1String(c.key);
        // Once on, once off (or the other way round): each click is written as it stands.
        for (int round = 0; round < 2; ++round) {
            // The starting state is read and not assumed, so the rows don't depend on which boxes
            // the fixture's file has ticked. With a ticked box the first round expects "nem" and
            // false, the second "igen" and true, and the box ends where it began.
            const bool before = box->isChecked();
            click(box);
            ASSERT_EQ(box->isChecked(), !before);
            const QString expected = before ? QStringLiteral("nem") : QStringLiteral("igen");
            EXPECT_EQ(fileValue(section, key), expected);
            EXPECT_EQ(F_Main->SettingText(section, key), expected);
            // The flag is compared directly after the click, with no reload between, so a handler
            // that writes the file but forgets the member fails here.
            EXPECT_EQ(static_cast<S&>(*F_Main).*c.flag, !before);
        }
    }
    // A write that goes wrong would report itself in a message, so an empty list also covers the
    // clicks whose values happened to match.
    EXPECT_TRUE(env->messages().isEmpty());
}

// Edits and lists share one table: each row gives what is entered, what the file's line must then
// hold, and what the live member must hold. The last two are kept apart because they can differ,
// as when letters are stored as typed but read as a number.
TEST_F(SettingsTest, EveryEditAndListWritesItsKeyAndItsLiveValueAtOnce) {
    // The lists of message texts hold the entries of their codes in code order, and nothing else
    // whose code merely looks alike.
    kvtest::MainFormEnv::sql(QStringLiteral("INSERT INTO kv_lng_text VALUES ('HU', 'defmenu', 'Menü')"));
    // The extra text exists only while the lists are being filled. It is deleted again before the
    // first check, so an assertion that ends the test early can't leave it in the table for other
    // tests.
    FR_beallitasok->Activate();
    kvtest::MainFormEnv::sql(QStringLiteral("DELETE FROM kv_lng_text WHERE lt_code = 'defmenu'"));
    const QComboBox* amode = ctl<QComboBox>("cb_amode");
    QStringList modes;
    for (int i = 0; i < amode->count(); ++i)
        modes << amode->itemText(i);
    // Comparing the whole list checks the number of entries as well as their order, which matters
    // because the position chosen is what gets stored for this list.
    EXPECT_EQ(modes, (QStringList{F_Main->GetLngText(QStringLiteral("amod_0")),
                                  F_Main->GetLngText(QStringLiteral("amod_1")),
                                  F_Main->GetLngText(QStringLiteral("amod_2")),
                                  F_Main->GetLngText(QStringLiteral("amod_3")),
                                  F_Main->GetLngText(QStringLiteral("amod_4"))}));
    // Had the "defmenu" row inserted above been taken for one of this list's texts, there would be
    // five entries.
    EXPECT_EQ(ctl<QComboBox>("cb_defmeny")->count(), 4);

    // These three turn a pointer to member into a function that reads the member when called. The
    // table is built before anything is typed, so holding the values themselves would compare the
    // state from before the edit.
    auto number = [](int S::*m) { return [m] { return QVariant(static_cast<S&>(*F_Main).*m); }; };
    auto text = [](QString S::*m) { return [m] { return QVariant(static_cast<S&>(*F_Main).*m); }; };
    auto decimal = [](double S::*m) { return [m] { return QVariant(static_cast<S&>(*F_Main).*m); }; };
    struct Case {
        const char* control;
        QString input; // typed into an edit; for a list the entry's position
        const char* section;
        const char* key;
        // Null and empty are different here: a null QString marks a password row and sends the
        // loop into its other branch, while an empty but non-null one would demand an empty line
        // in the file.
        QString file; // the line's value; null: a protected password (neither empty nor the input)
        std::function<QVariant()> live;
        QVariant expected;
    };
    // Several rows show input that isn't kept as typed. "!?" ends as "!", since the edit takes one
    // character. Letters in the signature size are stored as the fallback 200, with 250 typed
    // first so that 200 can't be a leftover. Letters in the mail port stay "x" in the file while
    // the live port is 25. Lists store a position, a text or a number: position 4 of cb_tgserkcom
    // is written as 5.
    const Case cases[] = {
        {"e_fogperc", "-20", "Settings", "LEJARTFOG", "-20",
         [] { return QVariant(int(F_Main->NoShowMinutes)); }, -20},
        {"e_keses", "240", "Settings", "MAXKESES", "240", [] { return QVariant(int(F_Main->MaxLateness)); },
         240},
        {"e_msgpopup", "!?", "Settings", "POPUPCHR", "!", text(&S::PopupMarker), QStringLiteral("!")},
        {"e_fingerip", "10.1.2.3", "Settings", "FINGERIP", "10.1.2.3", text(&S::FingerHost),
         QStringLiteral("10.1.2.3")},
        {"e_fingerport", "10444", "Settings", "FINGERPORT", "10444",
         [] { return QVariant(F_Main->FingerPort()); }, 10444},
        {"e_alairas_meret", "250", "ALAIRAS", "ALAIRAS_MERET", "250", number(&S::SignatureSize), 250},
        {"e_alairas_meret", "nagy", "ALAIRAS", "ALAIRAS_MERET", "200", number(&S::SignatureSize), 200},
        {"e_keret_meret", "3", "Settings", "ORARENDBORDER", "3", number(&S::TimetableBorder), 3},
        {"e_et_cols", "3", "MARGO", "cols", "3", decimal(&S::LabelCols), 3.0},
        {"e_et_colsspace", "1,5", "MARGO", "colspace", "1,5", decimal(&S::LabelColSpace), 1.5},
        {"e_cimke_height", "25", "MARGO", "height", "25", decimal(&S::LabelHeight), 25.0},
        {"e_topm", "abc", "MARGO", "top", "21,4", decimal(&S::LabelTop), 21.4},
        {"e_bottm", "15", "MARGO", "bottom", "15", decimal(&S::LabelBottom), 15.0},
        {"e_leftm", "5,5", "MARGO", "left", "5,5", decimal(&S::LabelLeft), 5.5},
        {"e_rightm", "6", "MARGO", "right", "6", decimal(&S::LabelRight), 6.0},
        {"e_kods", "12", "MARGO", "kod_meret", "12", decimal(&S::LabelTextSize), 12.0},
        {"e_vonals", "28", "MARGO", "vonalkod_meret", "28", decimal(&S::LabelBarcodeSize), 28.0},
        {"e_beallitas_nap", "x", "Settings", "RB_NAP", "x", number(&S::InstalmentDay), 0},
        {"e_beallitas_munkaallomas", "PULT2", "Settings", "RB_MUNKAALLOMAS", "PULT2",
         text(&S::InstalmentWorkstation), QStringLiteral("PULT2")},
        {"e_tcpip", "127.0.0.5", "NET", "TCP_IP", "127.0.0.5", text(&S::TcpAddress),
         QStringLiteral("127.0.0.5")},
        {"e_tcpport", "abc", "NET", "TCP_PORT", "0", number(&S::TcpPort), 0},
        {"e_udpip", "127.0.0.6", "NET", "UDP_IP", "127.0.0.6", text(&S::UdpAddress),
         QStringLiteral("127.0.0.6")},
        {"e_udpport", "6100", "NET", "UDP_PORT", "6100", number(&S::UdpPort), 6100},
        {"e_ftp_address", "ftp.example", "Settings", "FTP", "ftp.example", text(&S::FtpHost),
         QStringLiteral("ftp.example")},
        {"e_ftp_user", "feltolto", "Settings", "USER", "feltolto", text(&S::FtpUser),
         QStringLiteral("feltolto")},
        {"e_ftp_pass", "titok#1", "Settings", "PASS", QString(), text(&S::FtpPassword),
         QStringLiteral("titok#1")},
        {"e_ftp_ido", "5", "Settings", "IDO", "5", number(&S::FtpInterval), 5},
        {"e_mail_host", "smtp.example", "Mail", "SMTP_HOST", "smtp.example", text(&S::SmtpHost),
         QStringLiteral("smtp.example")},
        {"e_mail_port", "x", "Mail", "SMTP_PORT", "x", number(&S::SmtpPort), 25},
        {"e_mail_user", "kuldo", "Mail", "SMTP_USER", "kuldo", text(&S::SmtpUser), QStringLiteral("kuldo")},
        {"e_mail_pswd", "levél-jelszó", "Mail", "SMTP_PSWD", QString(), text(&S::SmtpPassword),
         QStringLiteral("levél-jelszó")},
        {"e_szaml_fiz_szj", "93.04.11", "Szamla", "FIZKOZJAVSZ_SZJ", "93.04.11", text(&S::InvoiceClassCode),
         QStringLiteral("93.04.11")},
        {"cb_defmeny", "2", "Settings", "DEF_MENNY", "2", number(&S::DefaultOccasions), 2},
        {"cb_amode", "4", "Settings", "AZON_MODE", "4", number(&S::IdentifyMode), 4},
        {"cb_szamlameret", "1", "Settings", "SZAMLA_NY_MERET", "1", number(&S::InvoiceFormKind), 1},
        {"cb_mail_sslversion", "3", "Mail", "SMTP_SSLV", "3", number(&S::SmtpSslVersion), 3},
        {"cb_baud", "8", "Settings", "V_BAUD", "19200", [] { return QVariant(F_Main->BarcodeBaudRate()); },
         19200},
        {"cb_bits", "2", "Settings", "V_BITS", "7", [] { return QVariant(F_Main->BarcodeDataBitsValue()); },
         7},
        {"cb_parity", "3", "Settings", "V_PARITY", "ODDPARITY",
         [] { return QVariant(F_Main->BarcodeParityCode()); }, 1},
        {"cb_stopbits", "2", "Settings", "V_STOPBITS", "TWOSTOPBITS",
         [] { return QVariant(F_Main->BarcodeStopBitsCode()); }, 2},
        {"cb_tgserkcom", "4", "Settings", "TGS_ERK", "5", text(&S::ArrivalReaderPort), QStringLiteral("5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // The control is looked up as a plain widget because a row may name an edit or a list. The
        // cast below then decides whether the input is typed as text or used as a position.
        QWidget* w = FR_beallitasok->findChild<QWidget*>(QLatin1String(c.control));
        ASSERT_NE(w, nullptr);
        if (auto e = qobject_cast<QLineEdit*>(w))
            type(e, c.input);
        else
            choose(qobject_cast<QComboBox*>(w), c.input.toInt());
        const QString section = QLatin1String(c.section), key = QLatin1String(c.key);
        // The line is read once, right after the input, and both branches judge this same reading.
        const QString line = fileValue(section, key);
        if (c.file.isNull()) {
            // A password: protected in the file, never kept in clear.
            EXPECT_FALSE(line.isEmpty());
            // The comparison is with the clear text, so any protected form passes as long as the
            // password can't be read out of the line.
            EXPECT_FALSE(line.contains(c.input));
            // The settings text gives nothing for a password key. The clear password is found only
            // through the live member, which the check after this block reads.
            EXPECT_EQ(F_Main->SettingText(section, key), QString());
        } else {
            EXPECT_EQ(line, c.file);
            EXPECT_EQ(F_Main->SettingText(section, key), c.file);
        }
        // This runs for passwords too: their live value must be exactly what was typed, although
        // the file's line must not be.
        EXPECT_EQ(c.live(), c.expected);
    }
    EXPECT_TRUE(env->messages().isEmpty());
    // The passwords show "#" for every character.
    for (const char* name : {"e_ftp_pass", "e_mail_pswd"}) {
        QLineEdit* e = ctl<QLineEdit>(name);
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
        // The masking character comes from the style, not from the edit, so it is asked for with
        // the edit passed along. A style set on this one control is then taken into account.
        EXPECT_EQ(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e), int('#')) << name;
    }
}

// Both minute edits are pushed against each end of their range, by typing and by the arrow keys,
// and the file must follow the arrows as it follows typing.
TEST_F(SettingsTest, TheMinuteEditsStayWithinTheirLimits) {
    struct Case {
        const char* control;
        const char* key;
        // Both limits are inclusive. The ranges differ at the top: 59 minutes for the one edit,
        // 240 for the other.
        int bottom, top;
    } const cases[] = {{"e_fogperc", "LEJARTFOG", -59, 59}, {"e_keses", "MAXKESES", -59, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        QLineEdit* e = ctl<QLineEdit>(c.control);
        // A number beyond the limits cannot be typed; the arrows step up to a limit and no further.
        type(e, QString::number(c.top * 10));
        // For a top of 59 the keys typed are 590. The check asks only that the number left in the
        // edit is no larger than the limit, not which of the digits were refused.
        EXPECT_LE(e->text().toInt(), c.top);
        // Starting one below the limit makes the two key presses tell different things: from 58
        // the first reaches 59 and the second must change nothing.
        type(e, QString::number(c.top - 1));
        key(e, Qt::Key_Up);
        key(e, Qt::Key_Up);
        EXPECT_EQ(e->text(), QString::number(c.top));
        EXPECT_EQ(fileValue(QStringLiteral("Settings"), QLatin1String(c.key)), QString::number(c.top));
        // The same at the lower end: from -58 the first press gives -59 and the second must leave
        // it there.
        type(e, QString::number(c.bottom + 1));
        key(e, Qt::Key_Down);
        key(e, Qt::Key_Down);
        // Only the file is read here, which shows that a step made by an arrow key is written
        // without any further confirmation.
        EXPECT_EQ(fileValue(QStringLiteral("Settings"), QLatin1String(c.key)), QString::number(c.bottom));
    }
    // The message character takes one character.
    EXPECT_EQ(ctl<QLineEdit>("e_msgpopup")->maxLength(), 1);
}

// A hand-made file full of odd values is read, and each control is checked for what it makes of
// them. The file is compared byte by byte afterwards, because filling a control can set off the
// same change handlers that write settings when an operator uses it.
TEST_F(SettingsTest, TheFillAtStartUpShowsEverySettingAndLeavesTheFileByteForByte) {
    QTemporaryDir folder;
    // The values are chosen for their edges: a yes in capitals with a blank after it, letters
    // where numbers belong, a port number past the last port, a parity in the wrong case, a colour
    // part above 255, empty ids and a time without its leading zero. A changed value here has to
    // be followed in the checks below.
    const QByteArray ini =
        QStringLiteral(
            "[Settings]\nDBNUM=1\nDB=%1\nDB_TITLE=Teszt\nLNG=HU;EN\nBUFEMOD=igen\nCHECKNEVNAP=IGEN \n"
            "TERMEKMINMOZGAS=nem\nLEJARTFOG=-5\nMAXKESES=abc\nPOPUPCHR=!\nTGS=3\nVONALKOD=9\n"
            "V_BAUD=19200\nV_PARITY=odd\nTGS_ERK=2\nIKONDIR=%2/ikon/\nFINGERIP=10.0.0.7\n"
            "PENZTAR=7\nPENZTARS=Hátsó pénztár\nRAKTAR=\nRAKTARS=\nKLUB=2\nKLUBS=Buda\n"
            "AZON_MODE=9\nSZAMLA_NY_MERET=1\n"
            "[SERIAL]\nCOM1=%2/no-port\nCOM3=%2/no-port\n"
            "[Mail]\nSMTP_PORT=x\nSMTP_SSLV=2\n[NET]\nTCP_IP=127.0.0.1\nTCP_PORT=0\n"
            "[MARGO]\ntop=15,5\nheight=abc\nFRAME=igen\n"
            "[MAGNET]\nCOLOR_R=300\nCOLOR_G=0\nCOLOR_B=0\n[BACKUP]\nTIME=9:05\n[PRINTERS]\nBLOKK=5\n")
            .arg(kvtest::TestDb::get().entry(), folder.path())
            .toUtf8();
    {
        // The inner block closes the file before it is read again. Otherwise part of the text
        // could still sit in the buffer of this object.
        QFile f(F_Main->IniFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini);
    }
    reread();
    QFile f(F_Main->IniFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing bytes and not values also catches a harmless-looking rewrite, such as 9:05 turned
    // into 09:05 or the blank after IGEN dropped.
    EXPECT_EQ(f.readAll(), ini);

    EXPECT_TRUE(ctl<QCheckBox>("cb_bufemod")->isChecked());
    // The stored text is "IGEN " with a trailing blank, so neither case nor surrounding blanks may
    // matter when a yes is recognised.
    EXPECT_TRUE(ctl<QCheckBox>("cb_nevnapell")->isChecked());
    EXPECT_FALSE(ctl<QCheckBox>("cb_termekmin")->isChecked());
    EXPECT_TRUE(ctl<QCheckBox>("cb_mozg_neg")->isChecked()); // empty: yes
    EXPECT_TRUE(ctl<QCheckBox>("cb_etikett")->isChecked());
    EXPECT_EQ(ctl<QLineEdit>("e_fogperc")->text(), QStringLiteral("-5"));
    // This edit shows the stored text even though it isn't a number. The label height further down
    // behaves differently and shows the number in use.
    EXPECT_EQ(ctl<QLineEdit>("e_keses")->text(), QStringLiteral("abc"));
    EXPECT_EQ(ctl<QLineEdit>("e_msgpopup")->text(), QStringLiteral("!"));
    EXPECT_EQ(ctl<QLineEdit>("e_ikondir")->text(), folder.path() + QStringLiteral("/ikon/"));
    EXPECT_EQ(ctl<QLineEdit>("e_fingerip")->text(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(ctl<QLineEdit>("e_mail_port")->text(), QStringLiteral("x"));
    EXPECT_EQ(ctl<QLineEdit>("e_tcpport")->text(), QStringLiteral("0"));
    // Label sizes from their numbers, in the Hungarian notation.
    EXPECT_EQ(ctl<QLineEdit>("e_topm")->text(), QStringLiteral("15,5"));
    // The file says "abc", so the edit shows the fallback of 20 and not the letters.
    EXPECT_EQ(ctl<QLineEdit>("e_cimke_height")->text(), QStringLiteral("20"));
    // Ports at the stored number less one (none outside 1 to 8, COM1 when nothing is stored).
    EXPECT_EQ(ctl<QComboBox>("cb_tgscom")->currentText(), QStringLiteral("COM3"));
    // The stored 9 would be position 8, one past the last port, so nothing is selected.
    EXPECT_EQ(ctl<QComboBox>("CB_vonalkodport")->currentIndex(), -1);
    // Stored 2, less one, is position 1, which is COM2.
    EXPECT_EQ(ctl<QComboBox>("cb_tgserkcom")->currentText(), QStringLiteral("COM2"));
    // Serial parameters by equal text.
    EXPECT_EQ(ctl<QComboBox>("cb_baud")->currentText(), QStringLiteral("19200"));
    // The list's entry is written ODDPARITY, so the stored "odd" equals none of the texts and
    // nothing is selected.
    EXPECT_EQ(ctl<QComboBox>("cb_parity")->currentIndex(), -1);
    // The file has no V_BITS line, and a missing value selects nothing in this list.
    EXPECT_EQ(ctl<QComboBox>("cb_bits")->currentIndex(), -1);
    // Positions.
    EXPECT_EQ(ctl<QComboBox>("cb_szamlameret")->currentText(), QStringLiteral("A4"));
    // This list stores its position unchanged, so 2 is position 2, unlike the port lists with
    // their shift by one.
    EXPECT_EQ(ctl<QComboBox>("cb_mail_sslversion")->currentIndex(), 2);
    // Pairs, the backup time, the card colour (300 is 44).
    EXPECT_EQ(FR_beallitasok->e_base_penztar->text(), QStringLiteral("7"));
    EXPECT_EQ(FR_beallitasok->e_base_penztar_name->text(), QStringLiteral("Hátsó pénztár"));
    // RAKTAR is present but empty, and an empty id is shown as 0.
    EXPECT_EQ(FR_beallitasok->e_alaprakt_id->text(), QStringLiteral("0"));
    EXPECT_EQ(FR_beallitasok->e_klubid->text(), QStringLiteral("2"));
    EXPECT_EQ(FR_beallitasok->e_klubname->text(), QStringLiteral("Buda"));
    EXPECT_EQ(FR_beallitasok->backup_time->time(), QTime(9, 5));
    // The colour wraps at 256, so 300 - 256 = 44. The list must offer this exact colour as its
    // current entry, and the sample beside it must be painted in it.
    EXPECT_EQ(FR_beallitasok->cb_color->currentData().value<QColor>(), QColor(44, 0, 0));
    EXPECT_EQ(FR_beallitasok->p_mc->palette().color(QPalette::Window), QColor(44, 0, 0));

    // Showing the screen again fills its two lists and selects nothing beyond them; nothing is written.
    F_Main->ShowFrames(FR_beallitasok, FR_beallitasokbutt);
    kvtest::processEvents();
    // AZON_MODE is 9, beyond the five entries, so the list stays without a selection and the
    // stored 9 must survive in the file.
    EXPECT_EQ(ctl<QComboBox>("cb_amode")->currentIndex(), -1);
    // The earlier read left the position at the end of the file. Without going back to the start,
    // the next read would return nothing.
    f.seek(0);
    EXPECT_EQ(f.readAll(), ini);

    // An empty backup time shows 00:01.
    F_Main->BackupTime.clear();
    // Ready is lowered just for this refill and raised again straight after, so the rest of the
    // program finds it as it was.
    F_Main->Ready = false;
    FR_beallitasok->FillFromSettings();
    F_Main->Ready = true;
    EXPECT_EQ(FR_beallitasok->backup_time->time(), QTime(0, 1));
}

// A refused write must leave the old settings whole and tell the operator one thing, once.
TEST_F(SettingsTest, AWriteThatFailsSaysWhyAndTheFileStaysAsItWas) {
    QFile f(F_Main->IniFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The content is taken before the limit comes into force, as the reference for the comparison
    // after the click.
    const QByteArray before = f.readAll();
    {
        // A full disk: nothing of the new file fits.
        kvtest::FileSizeLimit full(16);
        click(ctl<QCheckBox>("cb_bufenob"));
    }
    f.seek(0);
    // Equality with the earlier bytes rules out a truncated or half-written file as well as a
    // changed line.
    EXPECT_EQ(f.readAll(), before);
    const auto messages = env->messages();
    // The entries are read by index below, so a wrong count must end the test. More than one
    // message for a single click also counts as wrong.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, 0);
    EXPECT_TRUE(
        messages[0].second.startsWith(F_Main->GetLngText(QStringLiteral("ini_werr")) + QLatin1Char(' ')))
        << messages[0].second.toStdString();
    // The start of the message was checked above. Being longer than that text plus one blank means
    // that a reason follows it.
    EXPECT_GT(messages[0].second.size(), F_Main->GetLngText(QStringLiteral("ini_werr")).size() + 1);
}

// The cases the settings screen must get right, each as the operator does it.
class SettingsCaseTest : public SettingsTest {
protected:
    // This runs after each test of the class, including one ended early by a failed assertion, so
    // a test needn't undo these things itself. The base class comes last, once the ports, the
    // capture provider and the opener have been let go.
    void TearDown() override {
        F_Main->CardPort->ClosePort();
        F_Main->BarcodePort->ClosePort();
        F_Main->Capture()->SetProvider({});
        F_Main->CaptureDrivers.clear();
        {
            // Emptying a list moves its current index to -1, which Qt reports as a change. The
            // block keeps that report from the list's handler, so clean-up isn't taken for an
            // operator's choice.
            const QSignalBlocker block(FR_beallitasok->cb_viddriver);
            FR_beallitasok->cb_viddriver->clear();
        }
        // The opener installed by the log test refers to local variables of that test, so it must
        // not stay behind once the test has ended.
        SetDocumentOpener({});
        SettingsTest::TearDown();
    }
    // Whether the picture shows the port status picture of the index (0 open, 1 not open).
    static bool sameImage(const QLabel* image, int index) {
        // The expected picture is drawn into a label of its own by the same routine. The two are
        // compared as images because pixmaps have no comparison by content.
        QLabel drawn;
        ImageListToImage(&drawn, F_Main->il_com, index);
        return image->pixmap().toImage() == drawn.pixmap().toImage();
    }
};

// Two pseudo terminals stand in for the readers, so ports can really be opened, closed and read
// without any hardware.
TEST_F(SettingsCaseTest, APortChoiceReopensTheReaderAndALineSettingKeepsTheOpenPort) {
    QTemporaryDir folder;
    // The process id goes into the names so that two test runs at the same time don't meet on one
    // device.
    const QString tag = QStringLiteral("kvs%1").arg(getpid());
    PtyPair card(folder.path(), tag + QStringLiteral("card"));
    PtyPair scanner(folder.path(), tag + QStringLiteral("scan"));
    const QStringList ports = F_Main->SerialPorts;
    // The port table counts from 0, so places 2 and 3 are COM3 and COM4, the positions chosen in
    // the lists below.
    F_Main->SerialPorts[2] = card.device;
    F_Main->SerialPorts[3] = scanner.device;
    // The guard puts the port names back however the test ends. The table belongs to F_Main, so it
    // would otherwise keep devices that are gone.
    auto restore = qScopeGuard([&] { F_Main->SerialPorts = ports; });
    // The card below is sent in two pieces and is expected to come out as a single reading, so
    // this is set before the port is opened.
    F_Main->CardWaitEnter = true;

    struct Case {
        const char* list;
        const char* key;
        int index;
        SerialReaderPort* port;
        ReaderMonitor* monitor;
        const char* image;
    } const cases[] = {
        {"cb_tgscom", "TGS", 2, F_Main->CardPort, F_Main->CardMonitor, "i_tgscom"},
        {"CB_vonalkodport", "VONALKOD", 3, F_Main->BarcodePort, F_Main->BarcodeMonitor, "i_vonalkodcom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Choosing an entry is all that is done here. The open port, the monitor's state, the file
        // and the picture must follow from it.
        choose(ctl<QComboBox>(c.list), c.index);
        EXPECT_TRUE(c.port->IsOpen());
        EXPECT_TRUE(c.monitor->Open);
        EXPECT_EQ(c.monitor->PortIndex, c.index);
        // The position counts from 0 and the file from 1: position 2 is stored as 3, position 3 as
        // 4.
        EXPECT_EQ(fileValue(QStringLiteral("Settings"), QLatin1String(c.key)), QString::number(c.index + 1));
        EXPECT_TRUE(sameImage(ctl<QLabel>(c.image), 0));
        // A port without a device: closed, and the picture says so.
        choose(ctl<QComboBox>(c.list), 6);
        // Position 6 is a port with no device behind it, so the port opened a moment ago must be
        // closed and not kept by mistake.
        EXPECT_FALSE(c.port->IsOpen());
        EXPECT_TRUE(sameImage(ctl<QLabel>(c.image), 1));
        // The working port is chosen again because the steps after the loop send data through the
        // card reader and look at the scanner's open handle.
        choose(ctl<QComboBox>(c.list), c.index);
        ASSERT_TRUE(c.port->IsOpen());
    }

    // What the readers read shows at once: the blocks newest first, the reading as interpreted.
    card.send(";12");
    card.send("34?\r");
    // The data arrives through the event loop, so the test waits, for at most five seconds, until
    // the result shows. The pieces ";12" and "34?" give 1234: they are joined, and the marks at
    // both ends are dropped.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return FR_beallitasok->kv_tgsertelmezett->text() == QStringLiteral("1234"); }, 5000));
    // The raw view keeps the blocks apart as they came, the later one on top, with the marks still
    // in them.
    EXPECT_EQ(FR_beallitasok->m_tgs_read->toPlainText(), QStringLiteral("34?\n;12"));

    // A new speed is stored; the open port keeps its line until it is opened again.
    const int handle = F_Main->BarcodePort->Handle();
    choose(ctl<QComboBox>("cb_baud"), 8);
    EXPECT_EQ(fileValue(QStringLiteral("Settings"), QStringLiteral("V_BAUD")), QStringLiteral("19200"));
    // The same handle means that the port wasn't closed and opened again. It still runs at 9600
    // although 19200 is already stored.
    EXPECT_EQ(F_Main->BarcodePort->Handle(), handle);
    EXPECT_EQ(F_Main->BarcodePort->BaudRate(), 9600);

    // The arrival reader is never opened: its picture says so, its port is stored.
    choose(ctl<QComboBox>("cb_tgserkcom"), 1);
    EXPECT_TRUE(sameImage(ctl<QLabel>("i_tgserkcom"), 1));
    EXPECT_EQ(fileValue(QStringLiteral("Settings"), QStringLiteral("TGS_ERK")), QStringLiteral("2"));
    EXPECT_TRUE(env->messages().isEmpty());
}

// Each height is followed from the edit through the file and the live size to the finished sheet,
// where the distances between printed items are measured in millimetres.
TEST_F(SettingsCaseTest, ALabelSizeLaysTheSheetOutAtOnceAndLettersStoreTheFallback) {
    DataSet rows(F_Main->DB);
    // The two rows are made up in the query itself, so the sheet needs no members in the database.
    // The column names are those the sheet is laid out from.
    ASSERT_TRUE(rows.open(Sql("select 1 as pu_id, 'Első' as pu_etikett, '*1*' as pu_barcode union all "
                              "select 2, 'Második', '*2*'")));
    // The workstation's margins are the defaults: 21.4 mm at the top, 20 at the bottom.
    struct Step {
        const char* height;
        double band; // mm
        QString stored;
        // With 255.6 mm left for labels, a band of 20 gives 12.78, so 12 rows, and a band of 5
        // gives 51.12, so 51 rows.
        int rows; // (297 - 21.4 - 20) / band, the fraction dropped
    } const steps[] = {{"20", 20, QStringLiteral("20"), 12},
                       {"5", 5, QStringLiteral("5"), 51},
                       {"ab", 20, QStringLiteral("20"), 12}};
    // The order of the steps matters: the letters come after 5, so a height of 20 in the last step
    // must come from the fallback and can't be left from the step before.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.height);
        type(FR_beallitasok->e_cimke_height, QLatin1String(s.height));
        EXPECT_EQ(fileValue(QStringLiteral("MARGO"), QStringLiteral("height")), s.stored);
        // Letters give 20 in the live size as well, so the layout never works with a band of zero
        // height.
        EXPECT_DOUBLE_EQ(F_Main->LabelHeight, s.band);
        EXPECT_EQ(F_Main->LabelRowsPerSheet, s.rows);
        QString error;
        const rpt::Document sheet = F_printusers->Sheet(&rows, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const auto texts = sheet.items(QStringLiteral("dbt_etikett"));
        const auto codes = sheet.items(QStringLiteral("dbt_vonalkod"));
        // One text and one bar code are expected for each of the two rows. The positions are read
        // by index next, so a different count has to end the test.
        ASSERT_EQ(texts.size(), 2u) << sheet.dump().toStdString();
        ASSERT_EQ(codes.size(), 2u);
        // One label under the other, a band apart; the text above the band's middle, the bar code below.
        EXPECT_NEAR(texts[1]->rect.top() - texts[0]->rect.top(), s.band, 0.01);
        // For a band of 20 the middle of the first label lies at 21.4 + 10 = 31.4 mm, for a band
        // of 5 at 23.9 mm.
        const double middle = F_Main->LabelTop + s.band / 2;
        EXPECT_LE(texts[0]->rect.bottom(), middle + 0.3);
        EXPECT_GE(codes[0]->rect.top(), middle - 0.3);
        // Text and bar code must also meet at the middle with less than a millimetre between them,
        // whatever the band's height.
        EXPECT_LT(codes[0]->rect.top() - texts[0]->rect.bottom(), 1.0);
    }
    // The frame round each label follows its box at once.
    click(FR_beallitasok->cb_etikett);
    // The state is read after the click and not assumed, so the check works both ways: a ticked
    // box needs a frame on the sheet, an empty one needs none.
    const bool framed = F_Main->LabelFrame;
    QString error;
    const rpt::Document sheet = F_printusers->Sheet(&rows, &error);
    bool hasFrame = false;
    // A frame counts as present as soon as one of the items has a side drawn.
    for (const rpt::Item* i : sheet.items(QStringLiteral("print_users_detail")))
        hasFrame = hasFrame || i->sides != 0;
    EXPECT_EQ(hasFrame, framed) << sheet.dump().toStdString();
}

// The test brings its own print server with two queues, so the lists don't depend on the printers
// of the machine it runs on.
TEST_F(SettingsCaseTest, PrintersAreListedAndKeptByNameAndDelLeavesNone) {
    kvtest::PrivateCups cups;
    // Where the server can't be started the test is skipped with the reason, since nothing could
    // be said about the lists without it.
    if (!cups.isRunning())
        GTEST_SKIP() << "no print server of the test's own: " << cups.error().toStdString();
    ASSERT_TRUE(cups.addPdfQueue(QStringLiteral("Blokk"))) << cups.error().toStdString();
    ASSERT_TRUE(cups.addPdfQueue(QStringLiteral("Kartya"))) << cups.error().toStdString();
    // The order is taken from the same listing and not assumed, because the checks below speak of
    // places in it.
    const QStringList printers = rpt::printerNames();
    ASSERT_EQ(printers.size(), 2);
    // An older file's index selects the printer in that place of today's list, a name its printer.
    F_Main->WriteSetting(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK"), QStringLiteral("1"));
    // The name is stored in small letters on purpose: a printer must be found whatever the case of
    // its stored name.
    F_Main->WriteSetting(QStringLiteral("PRINTERS"), QStringLiteral("MAGNETIC"), printers[0].toLower());
    FR_beallitasok->FillFromSettings();
    QComboBox* receipt = FR_beallitasok->cb_def_blokk;
    QComboBox* card = FR_beallitasok->cb_def_magnetic;
    // Both lists must show the same printers in the same order, or a stored index would mean
    // different printers in each.
    for (QComboBox* list : {receipt, card}) {
        QStringList listed;
        for (int i = 0; i < list->count(); ++i)
            listed << list->itemText(i);
        EXPECT_EQ(listed, printers);
    }
    EXPECT_EQ(receipt->currentText(), printers[1]);
    EXPECT_EQ(card->currentText(), printers[0]);

    // The printer chosen is written by its name; Del writes -1.
    struct Case {
        QComboBox* list;
        const char* key;
    } const cases[] = {{receipt, "BLOKK"}, {card, "MAGNETIC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        choose(c.list, 1);
        EXPECT_EQ(fileValue(QStringLiteral("PRINTERS"), QLatin1String(c.key)), printers[1]);
        // Del has to clear the selection and write -1. An empty value would not do, as an empty
        // setting stands for the first printer.
        key(c.list, Qt::Key_Delete);
        EXPECT_EQ(c.list->currentIndex(), -1);
        EXPECT_EQ(fileValue(QStringLiteral("PRINTERS"), QLatin1String(c.key)), QStringLiteral("-1"));
    }
    // The live settings must agree that there is no printer, so that -1 isn't taken for a
    // printer's name or place.
    EXPECT_TRUE(S::NoPrinter(F_Main->ReceiptPrinter()));
    EXPECT_TRUE(S::NoPrinter(F_Main->CardPrinter()));
    // Del in the other lists that store a position: none.
    for (const char* name : {"cb_defmeny", "cb_amode", "cb_szamlameret"}) {
        SCOPED_TRACE(name);
        QComboBox* list = ctl<QComboBox>(name);
        // An entry is chosen first so that Del has something to clear. A list already without a
        // selection would pass without the key doing anything.
        choose(list, 1);
        key(list, Qt::Key_Delete);
        EXPECT_EQ(list->currentIndex(), -1);
    }
    // The live values are -1 and not 0, because 0 is the first entry of these lists.
    EXPECT_EQ(F_Main->DefaultOccasions, -1);
    EXPECT_EQ(F_Main->IdentifyMode, -1);
    EXPECT_EQ(F_Main->InvoiceFormKind, -1);
    EXPECT_EQ(fileValue(QStringLiteral("Settings"), QStringLiteral("SZAMLA_NY_MERET")), QStringLiteral("-1"));
}

// Both test buttons are followed to what the server printed, and then pressed again with no
// printer chosen, when no output may appear.
TEST_F(SettingsCaseTest, TheTestPrintsGoToTheReceiptPrinterAndNowhereWithoutOne) {
    kvtest::PrivateCups cups;
    if (!cups.isRunning())
        GTEST_SKIP() << "no print server of the test's own: " << cups.error().toStdString();
    const QString queue = QStringLiteral("Blokk");
    ASSERT_TRUE(cups.addPdfQueue(queue)) << cups.error().toStdString();
    // The queue was added after the screen had been filled, so the lists are filled again to show
    // it.
    FR_beallitasok->FillFromSettings();
    QComboBox* receipt = FR_beallitasok->cb_def_blokk;
    // The only printer stands first: an empty setting means it. Chosen after Del, it is written by name.
    EXPECT_EQ(receipt->currentText(), queue);
    // The list already stands on this printer, so it is cleared first to make the choice below a
    // real change.
    key(receipt, Qt::Key_Delete);
    choose(receipt, receipt->findText(queue));
    // The prints below depend on this choice, so a wrong printer ends the test before anything is
    // sent.
    ASSERT_EQ(fileValue(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK")), queue);

    // The booking slip filled with "test", its serial number after the "blokksr" text.
    click(FR_beallitasok->sb_blokk_test);
    // Printing goes on in the server after the click has returned, so the output is read only once
    // the queue has finished.
    ASSERT_TRUE(cups.waitIdle(queue));
    auto got = cups.printed(queue);
    ASSERT_TRUE(got.ok) << got.error.toStdString();
    // Runs of blanks and line breaks are folded into single blanks, since text taken back from a
    // printed page needn't keep the spacing of the form. The expected text is folded in the same
    // way.
    const QString slip = got.text.simplified();
    EXPECT_TRUE(slip.contains(QStringLiteral("test"))) << slip.toStdString();
    EXPECT_TRUE(
        slip.contains((F_Main->GetLngText(QStringLiteral("blokksr")) + QLatin1Char('1')).simplified()))
        << slip.toStdString();
    // The output is removed so that the next reading can't be satisfied by the slip printed here.
    QFile::remove(cups.output(queue));
    // The roll invoice form as it stands.
    click(FR_beallitasok->sb_szla_teszt);
    ASSERT_TRUE(cups.waitIdle(queue));
    got = cups.printed(queue);
    EXPECT_TRUE(got.ok) << got.error.toStdString();
    // This removal also prepares the last check, which takes a missing file as proof that nothing
    // was printed.
    QFile::remove(cups.output(queue));
    EXPECT_TRUE(env->messages().isEmpty());

    // Del in the receipt printer's list: -1, and neither test prints anything.
    key(receipt, Qt::Key_Delete);
    EXPECT_EQ(fileValue(QStringLiteral("PRINTERS"), QStringLiteral("BLOKK")), QStringLiteral("-1"));
    click(FR_beallitasok->sb_blokk_test);
    click(FR_beallitasok->sb_szla_teszt);
    // Waiting matters here too: a job sent by mistake would have to finish before its missing
    // output could mean anything.
    ASSERT_TRUE(cups.waitIdle(queue));
    EXPECT_FALSE(QFile::exists(cups.output(queue)));
    // Having no printer is a choice and not an error, so the buttons stay silent.
    EXPECT_TRUE(env->messages().isEmpty());
}

// Values that come from a colour list, two dialogs and a time edit are checked in the file and in
// the live members. The dialogs are answered by a function set beforehand.
TEST_F(SettingsCaseTest, ColourBackgroundFolderAndBackupTimeAreWrittenAsTheyAreChosen) {
    // Pure red: 255, 0, 0, and the sample shows it.
    QComboBox* colours = FR_beallitasok->cb_color;
    // The entry is found by the colour stored with it, so the test depends neither on the entry's
    // caption nor on its place.
    choose(colours, colours->findData(QColor(Qt::red)));
    EXPECT_EQ(fileValue(QStringLiteral("MAGNET"), QStringLiteral("COLOR_R")), QStringLiteral("255"));
    EXPECT_EQ(fileValue(QStringLiteral("MAGNET"), QStringLiteral("COLOR_G")), QStringLiteral("0"));
    EXPECT_EQ(fileValue(QStringLiteral("MAGNET"), QStringLiteral("COLOR_B")), QStringLiteral("0"));
    EXPECT_EQ(F_Main->CardQColor(), QColor(Qt::red));
    EXPECT_EQ(FR_beallitasok->p_mc->palette().color(QPalette::Window), QColor(Qt::red));

    // The background through the file dialog; Del lets it go.
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("hatter.bmp"));
    QImage bmp(40, 20, QImage::Format_RGB32);
    bmp.fill(Qt::blue);
    ASSERT_TRUE(bmp.save(picture, "BMP"));
    // The answer must be in place before the click, because a modal dialog holds the click until
    // it is closed.
    onModal = [&](QDialog* d) {
        auto od = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(od, nullptr);
        EXPECT_TRUE(od->nameFilters().join(QLatin1Char(';')).contains(QLatin1String("*.bmp")));
        od->selectFile(picture);
        // QFileDialog keeps its accept protected, while QDialog has it public. The cast allows the
        // call, and being virtual it still runs the file dialog's own version.
        static_cast<QDialog*>(od)->accept();
    };
    click(FR_beallitasok->sb_magnet_locate);
    EXPECT_EQ(fileValue(QStringLiteral("MAGNET"), QStringLiteral("BACKGROUND")), picture);
    EXPECT_EQ(FR_beallitasok->e_hattermagnet->text(), picture);
    // The size matches the 40 by 20 picture made above, so the picture itself was loaded and not
    // only its path stored.
    EXPECT_EQ(F_Main->CardBackground.size(), QSize(40, 20));
    // Del must clear the line, the stored path, the loaded picture and the edit together. A
    // picture left in memory would go on being used until the next start.
    key(FR_beallitasok->e_hattermagnet, Qt::Key_Delete);
    EXPECT_EQ(fileValue(QStringLiteral("MAGNET"), QStringLiteral("BACKGROUND")), QString());
    EXPECT_TRUE(F_Main->CardBackgroundFile.isEmpty());
    EXPECT_TRUE(F_Main->CardBackground.isNull());
    EXPECT_TRUE(FR_beallitasok->e_hattermagnet->text().isEmpty());

    // The icon folder through the folder picker, with its trailing separator; a cancel changes nothing.
    onModal = [&](QDialog* d) {
        auto od = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(od, nullptr);
        // The picker must offer folders, as the setting holds a folder and not a file.
        EXPECT_EQ(od->fileMode(), QFileDialog::Directory);
        od->selectFile(folder.path());
        static_cast<QDialog*>(od)->accept();
    };
    click(FR_beallitasok->sb_getikondir);
    EXPECT_EQ(fileValue(QStringLiteral("Settings"), QStringLiteral("IKONDIR")),
              folder.path() + QLatin1Char('/'));
    EXPECT_EQ(F_Main->IconDir, folder.path() + QLatin1Char('/'));
    // Both dialogs are now refused. The folder must stay as chosen, and the background, emptied by
    // Del before, must stay empty.
    onModal = [](QDialog* d) { d->reject(); };
    click(FR_beallitasok->sb_getikondir);
    click(FR_beallitasok->sb_magnet_locate);
    EXPECT_EQ(F_Main->IconDir, folder.path() + QLatin1Char('/'));
    EXPECT_EQ(fileValue(QStringLiteral("MAGNET"), QStringLiteral("BACKGROUND")), QString());

    // 9:05 is stored 09:05.
    QTimeEdit* time = FR_beallitasok->backup_time;
    // The edit may lie outside the visible part of the scrolled screen, so it is brought into view
    // before it gets the focus and the keys.
    FR_beallitasok->sb_beallitasok->ensureWidgetVisible(time);
    // From 00:01 (nothing stored): the hours up to 9, the minutes up to 5, by the arrow keys.
    ASSERT_EQ(time->time(), QTime(0, 1));
    time->setFocus();
    // The arrow keys change the section that is current, so the hours are selected explicitly.
    // Nine steps lead from 0 to 9.
    time->setCurrentSection(QDateTimeEdit::HourSection);
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(time, Qt::Key_Up);
    // The minutes start at 1, so four steps lead to 5.
    time->setCurrentSection(QDateTimeEdit::MinuteSection);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(time, Qt::Key_Up);
    kvtest::processEvents();
    EXPECT_EQ(time->time(), QTime(9, 5));
    // Each key press changes the time and is a change of its own. The stored text must be that of
    // the last one, with two digits for the hour.
    EXPECT_EQ(fileValue(QStringLiteral("BACKUP"), QStringLiteral("TIME")), QStringLiteral("09:05"));
    EXPECT_EQ(F_Main->BackupTime, QStringLiteral("09:05"));
    EXPECT_TRUE(env->messages().isEmpty());
}

// Register, store and club behave alike: an id and a name are filled together from a pop-up and
// cleared together. One loop covers the three.
TEST_F(SettingsCaseTest, ThePairsAreChosenInTheirPopUpsAndDelClearsBoth) {
    // The process id makes the names unique, so the rows can be found again and deleted without
    // touching others.
    const QString tag = QStringLiteral("%1").arg(getpid());
    kvtest::MainFormEnv::sql(
        QStringLiteral("INSERT INTO kv_penztarak (pz_name, kv_klubid) VALUES ('Zpénztár %1', 1);"
                       "INSERT INTO kv_raktarak (rakt_name, kv_klubid) VALUES ('Zraktár %1', 1);"
                       "INSERT INTO kv_klubid (ki_name) VALUES ('Zklub %1');")
            .arg(tag));
    // The rows went straight into the tables, so the three screens load their lists again to know
    // of them.
    FR_penztarak->OpenRegisters();
    FR_raktar->OpenStores();
    FR_klubok->LoadClubs();
    // The database gives out the ids, so they are read back by name and not assumed.
    DataSet ids(F_Main->DB);
    ASSERT_TRUE(
        ids.open(Sql(QStringLiteral("select (select pz_id from kv_penztarak where pz_name = ?) as pz, "
                                    "(select rakt_id from kv_raktarak where rakt_name = ?) as rakt, "
                                    "(select ki_id from kv_klubid where ki_name = ?) as klub"),
                     {QStringLiteral("Zpénztár ") + tag, QStringLiteral("Zraktár ") + tag,
                      QStringLiteral("Zklub ") + tag})));
    struct Case {
        QLineEdit *id, *name;
        const char *idKey, *nameKey, *prefix;
        int expected;
    } const cases[] = {
        {FR_beallitasok->e_base_penztar, FR_beallitasok->e_base_penztar_name, "PENZTAR", "PENZTARS",
         "Zpénztár", ids.toInt(QStringLiteral("pz"))},
        {FR_beallitasok->e_alaprakt_id, FR_beallitasok->e_alaprakt_name, "RAKTAR", "RAKTARS", "Zraktár",
         ids.toInt(QStringLiteral("rakt"))},
        {FR_beallitasok->e_klubid, FR_beallitasok->e_klubname, "KLUB", "KLUBS", "Zklub",
         ids.toInt(QStringLiteral("klub"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idKey);
        // The id must be a real one: 0 is what the settings store for none, so with 0 the checks
        // below couldn't tell a choice from an empty pair.
        ASSERT_GT(c.expected, 0);
        // Entering the id passes the focus to the name; a letter there opens the pop-up.
        FR_beallitasok->sb_beallitasok->ensureWidgetVisible(c.id);
        c.id->setFocus();
        EXPECT_TRUE(c.name->hasFocus());
        // The first letter goes to the name edit and only opens the pop-up. The rest is typed into
        // the pop-up's own edit.
        QTest::keyClick(c.name, Qt::Key_Z, Qt::ShiftModifier, 0);
        // The prefix is turned into characters before its first one is cut off, because the
        // accented letters take two bytes each in UTF-8. "Zklub" leaves "klub" to type.
        keys(FR_QuickLocate->E_QuickLocate, QString::fromUtf8(c.prefix).mid(1));
        kvtest::processEvents();
        // The next key goes to the pop-up, so the test ends here if it didn't stay open.
        ASSERT_TRUE(FR_QuickLocate->isVisible());
        QTest::keyClick(FR_QuickLocate->E_QuickLocate, Qt::Key_Return);
        kvtest::processEvents();
        const QString name = QString::fromUtf8(c.prefix) + QLatin1Char(' ') + tag;
        EXPECT_EQ(c.name->text(), name);
        EXPECT_EQ(c.id->text(), QString::number(c.expected));
        EXPECT_EQ(fileValue(QStringLiteral("Settings"), QLatin1String(c.idKey)), QString::number(c.expected));
        EXPECT_EQ(fileValue(QStringLiteral("Settings"), QLatin1String(c.nameKey)), name);
        // Del in the name: no register, store or club.
        key(c.name, Qt::Key_Delete);
        // Clearing writes 0 for the id and an empty text for the name. Leaving either key behind
        // would give a pair that doesn't belong together.
        EXPECT_EQ(fileValue(QStringLiteral("Settings"), QLatin1String(c.idKey)), QStringLiteral("0"));
        EXPECT_EQ(fileValue(QStringLiteral("Settings"), QLatin1String(c.nameKey)), QString());
    }
    // Each pair was cleared in its own round, so the live members are checked together after the
    // last one.
    EXPECT_EQ(F_Main->RegisterId + F_Main->StoreId + F_Main->ClubId, 0);
    EXPECT_TRUE(F_Main->RegisterName.isEmpty() && F_Main->StoreName.isEmpty() && F_Main->ClubName.isEmpty());
    // The rows are removed by their unique names, so later tests see the tables without them.
    kvtest::MainFormEnv::sql(QStringLiteral("DELETE FROM kv_penztarak WHERE pz_name = 'Zpénztár %1';"
                                            "DELETE FROM kv_raktarak WHERE rakt_name = 'Zraktár %1';"
                                            "DELETE FROM kv_klubid WHERE ki_name = 'Zklub %1';")
                                 .arg(tag));
}

// A driver has a number, its slot in the capture table, and the list has positions. The test keeps
// the two apart so that one can't be stored for the other.
TEST_F(SettingsCaseTest, TheCameraEntryIsChosenByItsDriverNumberAndNoCameraListsNothing) {
    // The capture system owns its drivers.
    std::vector<CaptureDriver*> table(size_t(CaptureSystem::MaxDrivers), nullptr);
    table[0] = new GeneratedCaptureDriver(QStringLiteral("Első"), QStringLiteral("1"));
    // Slot 3 is used, with 1 and 2 left empty, so that the second entry in the list has driver
    // number 3 and not 1.
    table[3] = new GeneratedCaptureDriver(QStringLiteral("Második"), QStringLiteral("2"));
    // The table is captured by copy, so the provider can still be asked after the local variable
    // is gone.
    F_Main->Capture()->SetProvider([table] { return table; });
    F_Main->ListCaptureDrivers();
    QComboBox* list = FR_beallitasok->cb_viddriver;
    // Empty slots give no entry, so the table yields just the two drivers.
    ASSERT_EQ(list->count(), 2);
    choose(list, 1);
    EXPECT_EQ(fileValue(QStringLiteral("Settings"), QStringLiteral("VIDDRIVER")), QStringLiteral("3"));
    EXPECT_EQ(F_Main->VideoDriver, 3);
    // Shown again, the entry of the stored driver is chosen.
    choose(list, 0);
    // The number is set directly in the live member, behind the list's back, so only showing the
    // screen can bring the right entry forward.
    F_Main->VideoDriver = 3;
    F_Main->ShowFrames(FR_beallitasok, FR_beallitasokbutt);
    kvtest::processEvents();
    EXPECT_EQ(list->currentIndex(), 1);

    // No camera: an empty list, nothing chosen, nothing written.
    F_Main->Capture()->SetProvider(
        [] { return std::vector<CaptureDriver*>(size_t(CaptureSystem::MaxDrivers)); });
    F_Main->ListCaptureDrivers();
    // The stored value is noted before the screen is shown, as the reference for the last check.
    // Showing an empty list must not overwrite the operator's camera.
    const QString stored = fileValue(QStringLiteral("Settings"), QStringLiteral("VIDDRIVER"));
    F_Main->ShowFrames(FR_beallitasok, FR_beallitasokbutt);
    kvtest::processEvents();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(fileValue(QStringLiteral("Settings"), QStringLiteral("VIDDRIVER")), stored);
}

// The naming rule is checked first on plain strings, then the key itself with a real log, a
// desktop that refuses, and a log that doesn't exist.
TEST_F(SettingsCaseTest, F12OpensACsvCopyOfTheLogOrSaysWhyNot) {
    struct Case {
        const char* log;
        const char* copy;
    } const names[] = {{"/a/x.log", "/a/x.csv"},
                       {"/a/x.log.1", "/a/x.csv"},
                       {"/a.log/x", "/a.log/x.csv"},
                       {"/a/x.txt", "/a/x.txt.csv"}};
    // The rows show the rule: ".log" at the end of the file name becomes ".csv", a number after it
    // is dropped, ".log" in a folder's name is left alone, and a name without it just gets ".csv"
    // added.
    for (const Case& c : names)
        EXPECT_EQ(TFR_beallitasokbutt::LogCopyName(QLatin1String(c.log)), QLatin1String(c.copy)) << c.log;

    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("x.log")),
                  copy = folder.filePath(QStringLiteral("x.csv"));
    QFile::remove(copy);
    {
        // The inner block closes the log, so its line is on the disk before the key has it copied.
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("2024.03.15;PRG;PRGInfo;sor\n");
    }
    const QString logFile = F_Main->LogFile;
    // The program's own log name is put back however the test ends, since the folder used here
    // disappears with it.
    auto restore = qScopeGuard([&] { F_Main->LogFile = logFile; });
    F_Main->LogFile = log;
    QStringList opened;
    bool opens = true;
    // The opener records what it is asked to open and answers with the current value of the flag.
    // Holding the flag by reference lets the test turn the desktop's answer round later.
    SetDocumentOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return opens;
    });
    fkey(Qt::Key_F12);
    EXPECT_EQ(opened, QStringList{copy});
    QFile c(copy);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    // The copy holds the log's line unchanged: only the name differs, as the fields are already
    // separated by semicolons.
    EXPECT_EQ(c.readAll(), QByteArray("2024.03.15;PRG;PRGInfo;sor\n"));
    EXPECT_TRUE(env->messages().isEmpty());

    // The desktop cannot open it, or there is no log to copy: "fopenerr" with the reason.
    opens = false;
    fkey(Qt::Key_F12);
    // The desktop would open files again from here on, so the second message can come only from
    // the missing log.
    F_Main->LogFile = folder.filePath(QStringLiteral("nincs.log"));
    opens = true;
    fkey(Qt::Key_F12);
    const auto messages = env->messages();
    // One message is expected for each of the two failures. The next lines read them by index, so
    // the count has to be right first.
    ASSERT_EQ(messages.size(), 2);
    for (const auto& m : messages) {
        EXPECT_EQ(m.first, 0);
        EXPECT_TRUE(m.second.startsWith(F_Main->GetLngText(QStringLiteral("fopenerr"))))
            << m.second.toStdString();
    }
    // The first failure names the copy, which exists but couldn't be opened. The second names the
    // log, which couldn't be copied.
    EXPECT_TRUE(messages[0].second.contains(copy)) << messages[0].second.toStdString();
    EXPECT_TRUE(messages[1].second.contains(QStringLiteral("nincs.log")));
    // The opener was reached by the first press and by the refused one. The third never got that
    // far, because there was no copy to open.
    EXPECT_EQ(opened.size(), 2);
}

// The function keys are tried one after another from the settings screen, and both the content and
// the button frame must change as a pair.
TEST_F(SettingsCaseTest, TheButtonFrameReachesEveryScreenOfTheHub) {
    struct Case {
        Qt::Key key;
        const char* content;
        const char* buttons;
    } const cases[] = {
        {Qt::Key_F2, "FR_vezbeall", "FR_vezbeall_butt"},
        {Qt::Key_F3, "FR_kiadhatok", "FR_kiadhatok_butt"},
        {Qt::Key_F4, "FR_arkepzes", "FR_arkepzes_butt"},
        {Qt::Key_F5, "FR_frissites", "FR_frissites_butt"},
        {Qt::Key_F6, "FR_munkaallomas", "FR_munkaallomas_butt"},
        {Qt::Key_F7, "FR_penztarak", "FR_penztarak_butt"},
        {Qt::Key_F8, "FR_csucsido", "FR_csucsido_butt"},
        {Qt::Key_F9, "FR_klubok", "FR_klubok_butt"},
        {Qt::Key_F11, "FR_orasuly", "FR_orasuly_butt"},
        {Qt::Key_F1, "FR_fenykep", "FR_fenykep_butt"},
    };
    // F1 is kept for the last round on purpose: the camera screen must still be showing when the
    // checks after the loop begin.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // The round before left another screen showing, where the same keys do other things, so
        // each round starts from the settings again.
        F_Main->ShowFrames(FR_beallitasok, FR_beallitasokbutt);
        kvtest::processEvents();
        fkey(c.key);
        // The target is looked up by its name at run time, so the table needs no pointer to each
        // screen.
        EXPECT_EQ(F_Main->ContentFrame, FindForm(QLatin1String(c.content)));
        EXPECT_EQ(F_Main->ButtonFrame, FindForm(QLatin1String(c.buttons)));
    }
    // The camera set-up comes back here and puts its picture nowhere; the clubs' F3 too.
    EXPECT_EQ(FR_fenykep->CallerFrame, FR_beallitasok);
    EXPECT_EQ(FR_fenykep->CallerButtons, FR_beallitasokbutt);
    // Other screens may ask the camera for a picture to put somewhere. Here only the set-up is
    // wanted, so no target may be set.
    EXPECT_EQ(FR_fenykep->TargetImage, nullptr);
    // This F8 is pressed on the camera screen and means going back. On the settings screen the
    // same key opens another screen, as in the table.
    fkey(Qt::Key_F8);
    EXPECT_EQ(F_Main->ContentFrame, FR_beallitasok);
    // Back on the settings, F9 opens the clubs, and the F3 that follows is then the clubs' own key
    // for returning here.
    fkey(Qt::Key_F9);
    fkey(Qt::Key_F3);
    EXPECT_EQ(F_Main->ContentFrame, FR_beallitasok);
    EXPECT_EQ(F_Main->ButtonFrame, FR_beallitasokbutt);
}

} // namespace
