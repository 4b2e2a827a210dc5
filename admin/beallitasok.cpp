/*
 * Shows the settings of the workstation on one scrolled page and writes each change at once,
 * without a save step. A table of rows ties controls to a section and key: fillRow() reads and
 * changed() writes by the row's kind, so a further setting of a known kind needs a control, a row
 * and no new handler. F_Main holds the live values and does the writing, and its Ready flag is the
 * gate: while it is off, the change handlers return without storing. The constructor must make the
 * controls before it connects the rows, since they are found by object name. FillFromSettings()
 * fills the page from the live values, and Activate() fills the database lists at each showing.
 * The button frame leads to the related screens and opens a copy of the log.
 */
#include "beallitasok.h"

#include "controls.h"
#include "dataset.h"
#include "dialogs.h"
#include "fenykep.h"
#include "forms.h"
#include "klubok.h"
#include "main.h"
#include "opener.h"
#include "penztarak.h"
#include "printblokk.h"
#include "printszla.h"
#include "printusers.h"
#include "raktar.h"
#include "report.h"
#include "screenhelpers.h"
#include "wholefile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimeEdit>

TFR_beallitasok* FR_beallitasok = nullptr;
TFR_beallitasokbutt* FR_beallitasokbutt = nullptr;

using S = WorkstationSettings;

// One control that writes one key: where the key is, how the control shows it and what a change
// writes. The live member is named where the fill reads it from (a flag, a position, a decimal, a
// password); the other kinds show the key's text as it was read or written.
struct TFR_beallitasok::Row {
    // The object name by which control() finds the widget; it must equal the name given to a
    // control in the constructor.
    const char* control;
    const char* section;
    const char* key;
    // Decides which of the fields below are read, which widget type the casts expect and how a
    // change is converted for storing.
    Kind kind;
    // At most one of the four member pointers is set, by the helper for its kind. The others stay
    // null, which is harmless only as long as the kind matches the pointer: fillRow() follows the
    // one its kind needs without a test.
    bool S::*flag = nullptr;
    int S::*position = nullptr;
    double S::*decimal = nullptr;
    QString S::*secret = nullptr;
    double fallback = 0; // Number, Decimal: what a text that is no number stores
};

namespace {

using Kind = TFR_beallitasok::Kind;

const char* const Settings = "Settings";
const char* const Margo = "MARGO";
const char* const Magnet = "MAGNET";

// The helpers build a row for one kind and set the pointer that this kind reads, so kind and
// pointer cannot drift apart in the table.
TFR_beallitasok::Row yesNo(const char* control, const char* section, const char* key, bool S::*flag) {
    TFR_beallitasok::Row r{control, section, key, Kind::YesNo};
    r.flag = flag;
    return r;
}

// For the kinds whose control shows the key's text: Text, TextNumber, Number, Port and LineText.
// The fallback counts only for Number.
TFR_beallitasok::Row text(const char* control, const char* section, const char* key, Kind kind = Kind::Text,
                          double fallback = 0) {
    TFR_beallitasok::Row r{control, section, key, kind};
    r.fallback = fallback;
    return r;
}

// No section is passed, because the decimals all belong to the label sheet's section. changed()
// builds on that: a changed Decimal applies the label sheet again, and a decimal meant for
// something else would do so too.
TFR_beallitasok::Row decimal(const char* control, const char* key, double S::*value, double fallback) {
    TFR_beallitasok::Row r{control, Margo, key, Kind::Decimal};
    r.decimal = value;
    r.fallback = fallback;
    return r;
}

// What is stored is the index in the list, counted from 0, with -1 for no entry. The order of such
// a list is therefore part of the stored format.
TFR_beallitasok::Row position(const char* control, const char* section, const char* key, int S::*value) {
    TFR_beallitasok::Row r{control, section, key, Kind::Position};
    r.position = value;
    return r;
}

// The edit is filled from the live member and written through WritePassword(), not from the key's
// text and through WriteSetting() as the plain texts are.
TFR_beallitasok::Row password(const char* control, const char* section, const char* key, QString S::*value) {
    TFR_beallitasok::Row r{control, section, key, Kind::Password};
    r.secret = value;
    return r;
}

// F_Main is dereferenced without a test, so the main form has to exist before a fill or a change
// handler runs.
S& live() {
    return *F_Main;
}

QString sectionOf(const TFR_beallitasok::Row& r) {
    return QString::fromLatin1(r.section);
}

QString keyOf(const TFR_beallitasok::Row& r) {
    return QString::fromLatin1(r.key);
}

// The sixteen colours of a colour box, in its order.
const QRgb StandardColors[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                               0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                               0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Draws an icon of 16 by 12 pixels. The frame is given as 15 by 11, because drawRect() with a
// one-pixel pen covers one pixel more each way; a larger one would lose its right and lower edge.
// The black line also keeps white visible on a white list.
QIcon swatch(const QColor& color) {
    QPixmap pm(16, 12);
    pm.fill(color);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 11);
    return QIcon(pm);
}

// The time of a BACKUP TIME text: hours, minutes and seconds separated by colons ("9:05", "09:05:00"),
// or without separators two digits each ("0905"); 00:01 when it gives no time of day.
QTime backupTimeOf(const QString& text) {
    QStringList parts = text.trimmed().split(QLatin1Char(':'));
    // A text without a colon is cut by position. "0905" gives "09", "05" and an empty third part,
    // so 09:05:00; "905" gives hour 90, which is no time of day, so the result is 00:01.
    if (parts.size() == 1) {
        const QString digits = parts.first();
        parts = {digits.left(2), digits.mid(2, 2), digits.mid(4, 2)};
    }
    int hms[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        // Empty minutes or seconds count as 0, an empty hour does not: "9:" gives 09:00, while
        // ":30" and an empty text give 00:01. Parts behind the third are not looked at.
        bool ok = parts[i].isEmpty() && i > 0;
        if (!parts[i].isEmpty())
            hms[i] = parts[i].toInt(&ok);
        if (!ok)
            return QTime(0, 1);
    }
    // Catches numbers that read well but make no time, such as 25:00.
    const QTime t(hms[0], hms[1], hms[2]);
    return t.isValid() ? t : QTime(0, 1);
}

} // namespace

// The list is static because the constructor's connections keep references to its rows for as long
// as the frame lives; a list built anew at each call would leave them dangling. Section and key
// are the names under which a value is stored, so a changed spelling would lose the value stored
// under the old one.
const QList<TFR_beallitasok::Row>& TFR_beallitasok::rows() {
    static const QList<Row> table = {
        // [ Program működési beállítások ]
        yesNo("cb_bufemod", Settings, "BUFEMOD", &S::BuffetMode),
        yesNo("cb_development", Settings, "DEVELOPMENT", &S::DevelopmentMode),
        yesNo("cb_bcvalid", Settings, "BCAUTOVALIDATE", &S::BarcodeAutoValidate),
        yesNo("cb_magnet", Settings, "MAGNETPRINTER", &S::MagnetPrinter),
        yesNo("cb_lassu", Settings, "SLOWCONN", &S::SlowConnection),
        yesNo("cb_nhstand", Settings, "STANDMENNY", &S::StocktakeShowQuantities),
        yesNo("cb_proxymagnes", Settings, "PROXYISMAGNET", &S::ProxyIsCard),
        yesNo("cb_nevnapell", Settings, "CHECKNEVNAP", &S::CheckNameDay),
        yesNo("cb_berletszamlazas", "SZAMLAZAS", "BERLET", &S::InvoiceAfterPassSale),
        yesNo("cb_checkfogl", Settings, "FOGLALELL", &S::BookingSweep),
        yesNo("cb_penztarautovalid", Settings, "PENZTARVLIDATE", &S::RegisterDateCheck),
        yesNo("cb_uidmagnet", Settings, "UID_EQ_MAGNET", &S::UidIsCard),
        yesNo("cb_magnetvalid", Settings, "MAUTOVALIDATE", &S::CardAutoValidate),
        yesNo("cb_bufenob", Settings, "BUFEGOMBOK", &S::BuffetButtons),
        yesNo("cb_slowquick", Settings, "SLOWQUICK", &S::SlowQuickSearch),
        yesNo("cb_autocsopfogl", Settings, "AUTOCSOPFOGL", &S::AutoGroupBooking),
        yesNo("cb_autoegyeni", Settings, "AUTOEGYENI", &S::AutoPersonalTraining),
        yesNo("cb_szulnapell", Settings, "CHECKSZULINAP", &S::CheckBirthday),
        yesNo("cb_bufeszamlazas", "SZAMLAZAS", "BUFE", &S::InvoiceAfterBuffetSale),
        yesNo("cb_paros_blokk", Settings, "PAROSBLOKK", &S::PairedSlip),
        yesNo("cb_termekmin", Settings, "TERMEKMINMOZGAS", &S::ProductBelowZero),
        yesNo("cb_mozg_neg", Settings, "MOZGMODULMIN", &S::TransferBelowZero),
        yesNo("cb_standnull", Settings, "STANDNUL", &S::StocktakeZeroRows),
        yesNo("cb_vegosszegkerekit", Settings, "VEGOSSZEG_KEREKIT", &S::RoundTotal),
        yesNo("cb_allKerekit", Settings, "MINDEN_VEGOSSZEG_KEREKIT", &S::RoundEveryTotal),
        yesNo("cb_storno_own_club", Settings, "STORNO_SAJAT_KLUBBAN", &S::StornoOwnClubOnly),
        yesNo("cb_berleteladas", Settings, "BERLET_EDZO_ELADASKAPCS", &S::PassSaleTrainer),
        text("e_fogperc", Settings, "LEJARTFOG", Kind::TextNumber),
        text("e_keses", Settings, "MAXKESES", Kind::TextNumber),
        text("e_msgpopup", Settings, "POPUPCHR"),
        position("cb_defmeny", Settings, "DEF_MENNY", &S::DefaultOccasions),
        position("cb_amode", Settings, "AZON_MODE", &S::IdentifyMode),
        // Camera and readers
        yesNo("cb_beall_video", Settings, "ISVIDEO", &S::VideoEnabled),
        text("cb_tgscom", Settings, "TGS", Kind::Port),
        yesNo("cb_tgs_enter", Settings, "TGS_WAITENTER", &S::CardWaitEnter),
        text("CB_vonalkodport", Settings, "VONALKOD", Kind::Port),
        text("cb_baud", Settings, "V_BAUD", Kind::LineText),
        text("cb_bits", Settings, "V_BITS", Kind::LineText),
        text("cb_parity", Settings, "V_PARITY", Kind::LineText),
        text("cb_stopbits", Settings, "V_STOPBITS", Kind::LineText),
        yesNo("cb_bc_enterre", Settings, "V_WAITENTER", &S::BarcodeWaitEnter),
        text("cb_tgserkcom", Settings, "TGS_ERK", Kind::Port),
        // Backup, folders, servers
        yesNo("cb_archiv", "BACKUP", "AUTOBACKUP", &S::AutoBackup),
        text("e_ikondir", Settings, "IKONDIR"),
        text("e_fingerip", Settings, "FINGERIP"),
        text("e_fingerport", Settings, "FINGERPORT", Kind::TextNumber),
        text("e_alairas_meret", "ALAIRAS", "ALAIRAS_MERET", Kind::Number, 200),
        text("e_keret_meret", Settings, "ORARENDBORDER", Kind::TextNumber),
        yesNo("cb_szinesprint", Settings, "ORARENDCOLOR", &S::TimetableColour),
        // Label sheet
        decimal("e_et_cols", "cols", &S::LabelCols, 4),
        decimal("e_et_colsspace", "colspace", &S::LabelColSpace, 2.5),
        decimal("e_cimke_height", "height", &S::LabelHeight, 20),
        decimal("e_topm", "top", &S::LabelTop, 21.4),
        decimal("e_bottm", "bottom", &S::LabelBottom, 20),
        decimal("e_leftm", "left", &S::LabelLeft, 9.7),
        decimal("e_rightm", "right", &S::LabelRight, 9.6),
        decimal("e_kods", "kod_meret", &S::LabelTextSize, 10),
        decimal("e_vonals", "vonalkod_meret", &S::LabelBarcodeSize, 30),
        yesNo("cb_etikett", Margo, "FRAME", &S::LabelFrame),
        // Printing, instalment run, card look
        position("cb_szamlameret", Settings, "SZAMLA_NY_MERET", &S::InvoiceFormKind),
        text("e_beallitas_nap", Settings, "RB_NAP", Kind::TextNumber),
        text("e_beallitas_munkaallomas", Settings, "RB_MUNKAALLOMAS"),
        yesNo("cb_beallitas_rbaktiv", Settings, "RB_AKTIV", &S::InstalmentActive),
        text("e_hattermagnet", Magnet, "BACKGROUND"),
        yesNo("cb_magnet_ell", Magnet, "MENTESFILEBA", &S::CardCheckFile),
        yesNo("cb_magnet_magnesezes", Magnet, "MAGNESEZES", &S::CardEncodeStripe),
        // Listeners, upload, mail, invoicing
        text("e_tcpip", "NET", "TCP_IP"),
        text("e_tcpport", "NET", "TCP_PORT", Kind::Number, 0),
        text("e_udpip", "NET", "UDP_IP"),
        text("e_udpport", "NET", "UDP_PORT", Kind::Number, 0),
        text("e_ftp_address", Settings, "FTP"),
        text("e_ftp_user", Settings, "USER"),
        password("e_ftp_pass", Settings, "PASS", &S::FtpPassword),
        text("e_ftp_ido", Settings, "IDO", Kind::TextNumber),
        text("e_mail_host", "Mail", "SMTP_HOST"),
        text("e_mail_port", "Mail", "SMTP_PORT", Kind::TextNumber),
        text("e_mail_user", "Mail", "SMTP_USER"),
        password("e_mail_pswd", "Mail", "SMTP_PSWD", &S::SmtpPassword),
        yesNo("cb_mail_ssl", "Mail", "SMTP_SSL", &S::SmtpSsl),
        position("cb_mail_sslversion", "Mail", "SMTP_SSLV", &S::SmtpSslVersion),
        text("e_szaml_fiz_szj", "Szamla", "FIZKOZJAVSZ_SZJ"),
    };
    return table;
}

// ---- Layout ---------------------------------------------------------------------------------------

TFR_beallitasok::TFR_beallitasok() : TFrameBase("TFR_beallitasok", "FR_beallitasok") {
    p_beallitasok = ::Panel(this, "p_beallitasok", QStringLiteral("Beállítások"), QRect(0, 0, 676, 20));
    sb_beallitasok = Ctl<QScrollArea>(this, "sb_beallitasok", "TScrollBox", QRect(0, 22, 676, 626));
    sb_beallitasok->setFrameShape(QFrame::NoFrame);
    // The view is 676 wide and the page 656, which leaves room for the vertical scroll bar without
    // a horizontal one.
    sb_beallitasok->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto page = new QWidget;
    // The scroll area goes by this size, which does not grow with the content. The lowest group
    // ends at 1178; one placed below 1216 would be cut off.
    page->resize(656, 1216);
    SetSilverBackground(page);
    sb_beallitasok->setWidget(page);

    // The five short forms below fix the usual heights and turn the captions from UTF-8. The name
    // passed to each is the one that control() searches for later.
    auto box = [](QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h) {
        return GroupBox(parent, name, QString::fromUtf8(caption), QRect(x, y, w, h));
    };
    auto check = [](QWidget* parent, const char* name, const char* caption, int x, int y, int w = 200) {
        return CheckBox(parent, name, QString::fromUtf8(caption), QRect(x, y, w, 17));
    };
    auto label = [](QWidget* parent, const char* name, const char* caption, int x, int y, int w) {
        // A label stands 3 pixels lower than the y it is given, so that its 16 pixels are roughly
        // centred beside an edit of 21 at the same y.
        return Label(parent, name, QString::fromUtf8(caption), QRect(x, y + 3, w, 16));
    };
    auto edit = [](QWidget* parent, const char* name, int x, int y, int w) {
        return Edit(parent, name, QRect(x, y, w, 21));
    };
    auto list = [](QWidget* parent, const char* name, int x, int y, int w, const QStringList& items = {}) {
        // The items go in before the change handlers are connected. The first item moves the
        // current index from -1 to 0, which would otherwise count as a choice.
        QComboBox* c = ComboBox(parent, name, QRect(x, y, w, 21));
        c->addItems(items);
        return c;
    };

    // [ Program működési beállítások ]: three columns of check boxes, then the edits and lists.
    gb_prgbeall = box(page, "gb_prgbeall", "[ Program működési beállítások ]", 4, 4, 644, 292);
    {
        // This array and the names below run in parallel: entry i of one belongs to entry i of the
        // other, so a further box goes into both at the same place. The loop takes its length from
        // the names.
        QCheckBox** boxes[] = {
            &cb_bufemod,          &cb_development, &cb_bcvalid,     &cb_magnet,           &cb_lassu,
            &cb_nhstand,          &cb_proxymagnes, &cb_nevnapell,   &cb_berletszamlazas,  &cb_checkfogl,
            &cb_penztarautovalid, &cb_uidmagnet,   &cb_magnetvalid, &cb_bufenob,          &cb_slowquick,
            &cb_autocsopfogl,     &cb_autoegyeni,  &cb_szulnapell,  &cb_bufeszamlazas,    &cb_paros_blokk,
            &cb_termekmin,        &cb_mozg_neg,    &cb_standnull,   &cb_vegosszegkerekit, &cb_allKerekit,
            &cb_storno_own_club,  &cb_berleteladas};
        const char* const names[][2] = {{"cb_bufemod", "Büfé mód"},
                                        {"cb_development", "Fejlesztői üzemmód"},
                                        {"cb_bcvalid", "Vonalkód ellenőrzés"},
                                        {"cb_magnet", "Csak mágneskártya"},
                                        {"cb_lassu", "Lassú kapcsolat"},
                                        {"cb_nhstand", "Stand mennyiségek"},
                                        {"cb_proxymagnes", "Proxy=Máneskártya"},
                                        {"cb_nevnapell", "Névnap ellenőrzés"},
                                        {"cb_berletszamlazas", "Bérlet számlázás"},
                                        {"cb_checkfogl", "Lejárt foglalások ellenőrzése"},
                                        {"cb_penztarautovalid", "Pénztár dátum ellenőrzés"},
                                        {"cb_uidmagnet", "Mágneskártya = Ügyfél ID"},
                                        {"cb_magnetvalid", "Mágneskártya ellenőrzés"},
                                        {"cb_bufenob", "Büfében vannak gombok"},
                                        {"cb_slowquick", "Gyorskeresés ENTER-re"},
                                        {"cb_autocsopfogl", "Auto. csoportos foglalás"},
                                        {"cb_autoegyeni", "Auto. egyéni foglalás"},
                                        {"cb_szulnapell", "Születésnap ellenőrzés"},
                                        {"cb_bufeszamlazas", "Büfé számlázás"},
                                        {"cb_paros_blokk", "Páros jelző személyi edzésnél"},
                                        {"cb_termekmin", "Termék minuszba mozgás"},
                                        {"cb_mozg_neg", "Negatív mozg. mozgatás mod."},
                                        {"cb_standnull", "Standlistában 0 menny. megjelen"},
                                        {"cb_vegosszegkerekit", "Kp. végösszeg kerekítése"},
                                        {"cb_allKerekit", "Minden fe. végösszeg kerekítése"},
                                        {"cb_storno_own_club", "Stornózás saját klubban"},
                                        {"cb_berleteladas", "Bérlet eladás edzőhöz kötött"}};
        for (int i = 0; i < int(std::size(names)); ++i)
            *boxes[i] =
                check(gb_prgbeall, names[i][0], names[i][1], 8 + (i % 3) * 212, 18 + (i / 3) * 20, 206);
        // As the form was designed: both are checked until the settings fill them.
        cb_termekmin->setChecked(true);
        cb_mozg_neg->setChecked(true);
    }
    l_fogperc = label(gb_prgbeall, "l_fogperc", "Érvényesíteni kell órakezdés előtt :", 8, 206, 230);
    e_fogperc = edit(gb_prgbeall, "e_fogperc", 242, 206, 50);
    // The limits serve twice: they restrict typing, and eventFilter() reads them back as the
    // bounds of the Up and Down keys. An edit handled there must therefore have a QIntValidator.
    e_fogperc->setValidator(new QIntValidator(-59, 59, e_fogperc));
    l_keses = label(gb_prgbeall, "l_keses", "Engedélyezett késés (csoportos) :", 320, 206, 230);
    e_keses = edit(gb_prgbeall, "e_keses", 554, 206, 50);
    e_keses->setValidator(new QIntValidator(-59, 240, e_keses));
    l_msgpopup = label(gb_prgbeall, "l_msgpopup", "Üzenet karakter :", 8, 232, 230);
    e_msgpopup = edit(gb_prgbeall, "e_msgpopup", 242, 232, 30);
    e_msgpopup->setMaxLength(1);
    l_defmeny = label(gb_prgbeall, "l_defmeny", "Alapértelmezett alkalom :", 8, 258, 230);
    // Made empty, as is cb_amode: the entries of both come from the database when Activate() runs.
    cb_defmeny = list(gb_prgbeall, "cb_defmeny", 242, 258, 150);
    l_amode = label(gb_prgbeall, "l_amode", "Azonosítás módja :", 400, 258, 100);
    cb_amode = list(gb_prgbeall, "cb_amode", 504, 258, 132);

    // The left column.
    const int L = 4, R = 330, W = 318;
    gb_kamera = box(page, "gb_kamera", "[ Használt kamera driver ]", L, 302, W, 70);
    cb_viddriver = list(gb_kamera, "cb_viddriver", 8, 18, 300);
    cb_beall_video = check(gb_kamera, "cb_beall_video", "Video rendszer", 8, 46);

    // The index counts from 0 and the port number from 1: COM3 is index 2. The order must stay
    // unbroken for that rule to hold.
    const QStringList ports = {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                               QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM6"),
                               QStringLiteral("COM7"), QStringLiteral("COM8")};
    gb_tgs = box(page, "gb_tgs", "[ Mágneskártya olvasó ]", L, 378, W, 160);
    cb_tgscom = list(gb_tgs, "cb_tgscom", 8, 22, 80, ports);
    i_tgscom = Image(gb_tgs, "i_tgscom", QRect(96, 16, 32, 32));
    cb_tgs_enter = check(gb_tgs, "cb_tgs_enter", "Enterre várakozás", 138, 24, 170);
    l_tgs_read = label(gb_tgs, "l_tgs_read", "Olvasott :", 8, 50, 120);
    m_tgs_read = Memo(gb_tgs, "m_tgs_read", QRect(8, 70, 300, 56));
    m_tgs_read->setReadOnly(true);
    l_tgsertelmezett = label(gb_tgs, "l_tgsertelmezett", "Értelmezett :", 8, 130, 90);
    kv_tgsertelmezett = StaticText(gb_tgs, "kv_tgsertelmezett", QString(), QRect(102, 133, 206, 17));
    SetShowsData(kv_tgsertelmezett);

    // Speed, data bits, parity and stop bits are stored as the entry's text and found again by an
    // exact match. Their order is free, but a reworded entry would no longer be found for a value
    // stored earlier.
    const QStringList bauds = {QStringLiteral("110"),    QStringLiteral("300"),    QStringLiteral("600"),
                               QStringLiteral("1200"),   QStringLiteral("2400"),   QStringLiteral("4800"),
                               QStringLiteral("9600"),   QStringLiteral("14400"),  QStringLiteral("19200"),
                               QStringLiteral("38400"),  QStringLiteral("56000"),  QStringLiteral("57600"),
                               QStringLiteral("115200"), QStringLiteral("128000"), QStringLiteral("256000")};
    gb_vonalkod = box(page, "gb_vonalkod", "[ Vonalkód olvasó ]", L, 544, W, 214);
    CB_vonalkodport = list(gb_vonalkod, "CB_vonalkodport", 8, 22, 80, ports);
    i_vonalkodcom = Image(gb_vonalkod, "i_vonalkodcom", QRect(96, 16, 32, 32));
    cb_bc_enterre = check(gb_vonalkod, "cb_bc_enterre", "Enterre várakozás", 138, 24, 170);
    cb_baud = list(gb_vonalkod, "cb_baud", 8, 54, 80, bauds);
    cb_bits = list(gb_vonalkod, "cb_bits", 94, 54, 50,
                   {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    cb_parity = list(gb_vonalkod, "cb_parity", 150, 54, 158,
                     {QStringLiteral("EVENPARITY"), QStringLiteral("MARKPARITY"), QStringLiteral("NOPARITY"),
                      QStringLiteral("ODDPARITY"), QStringLiteral("SPACEPARITY")});
    cb_stopbits =
        list(gb_vonalkod, "cb_stopbits", 8, 80, 136,
             {QStringLiteral("ONESTOPBIT"), QStringLiteral("ONE5STOPBITS"), QStringLiteral("TWOSTOPBITS")});
    l_bc_read = label(gb_vonalkod, "l_bc_read", "Olvasott :", 8, 104, 120);
    m_bc_read = Memo(gb_vonalkod, "m_bc_read", QRect(8, 124, 300, 56));
    m_bc_read->setReadOnly(true);
    l_bc_ert = label(gb_vonalkod, "l_bc_ert", "Adatok :", 8, 184, 90);
    kv_bc_ert = StaticText(gb_vonalkod, "kv_bc_ert", QString(), QRect(102, 187, 206, 17));
    SetShowsData(kv_bc_ert);

    // Stored and shown only; the group is not visible.
    gb_erkezes = box(page, "gb_erkezes", "[ Érkezés / Távozás olvasó ]", L, 764, W, 54);
    cb_tgserkcom = list(gb_erkezes, "cb_tgserkcom", 8, 22, 80, ports);
    i_tgserkcom = Image(gb_erkezes, "i_tgserkcom", QRect(96, 16, 32, 32));
    kv_tgserkin = StaticText(gb_erkezes, "kv_tgserkin", QString(), QRect(138, 24, 170, 17));
    SetShowsData(kv_tgserkin);
    // Hidden, but still made: the table has a row for cb_tgserkcom, and control() finds hidden
    // widgets as well. The group shares its place at y 764 with the archive group, so the two
    // cannot be shown together.
    gb_erkezes->hide();

    gb_archiv = box(page, "gb_archiv", "[ Archiválás ]", L, 764, W, 50);
    // Has no row in the table, as the connecting loop knows only check boxes, line edits and combo
    // boxes; FillFromSettings() and backupTimeChanged() take care of it.
    backup_time = Ctl<QTimeEdit>(gb_archiv, "backup_time", "TDateTimePicker", QRect(8, 18, 80, 21));
    backup_time->setDisplayFormat(QStringLiteral("HH:mm"));
    cb_archiv = check(gb_archiv, "cb_archiv", "időre", 96, 20, 150);

    gb_ikondir = box(page, "gb_ikondir", "[ Ikon könyvtár ]", L, 820, W, 50);
    e_ikondir = edit(gb_ikondir, "e_ikondir", 8, 18, 270);
    // Read-only holds off typing only. setText() from the folder button still emits textChanged,
    // and so the row's handler stores the new folder.
    e_ikondir->setReadOnly(true);
    SetShowsData(e_ikondir);
    sb_getikondir = SpeedButton(gb_ikondir, "sb_getikondir", QStringLiteral("..."), QRect(282, 17, 26, 23));

    // A group of a host and its port.
    auto hostAndPort = [&](QGroupBox*& group, const char* name, const char* caption, int y,
                           QLabel*& hostLabel, QLineEdit*& host, QLabel*& portLabel, QLineEdit*& port,
                           const char* names[4]) {
        // The members come in by reference, because three groups share this layout. The names are
        // expected in the order host label, host edit, port label, port edit.
        group = box(page, name, caption, L, y, W, 50);
        hostLabel = label(group, names[0], "Cím :", 8, 18, 50);
        host = edit(group, names[1], 60, 18, 140);
        portLabel = label(group, names[2], "Port :", 206, 18, 42);
        port = edit(group, names[3], 250, 18, 58);
    };
    {
        const char* finger[] = {"l_fingerip", "e_fingerip", "l_fingerport", "e_fingerport"};
        hostAndPort(gb_finger, "gb_finger", "[ Ujjlenyomat szerver ]", 876, l_fingerip, e_fingerip,
                    l_fingerport, e_fingerport, finger);
    }

    gb_alairas = box(page, "gb_alairas", "[ Aláírás ]", L, 932, W, 50);
    e_alairas_meret = edit(gb_alairas, "e_alairas_meret", 8, 18, 60);
    l_alairas_meret = label(gb_alairas, "l_alairas_meret", "( px )", 74, 18, 60);

    gb_orarendprint = box(page, "gb_orarendprint", "[ Órarend nyomtatás ]", L, 988, W, 50);
    l_keret_meret = label(gb_orarendprint, "l_keret_meret", "Keret :", 8, 18, 60);
    e_keret_meret = edit(gb_orarendprint, "e_keret_meret", 72, 18, 50);
    cb_szinesprint = check(gb_orarendprint, "cb_szinesprint", "Színes", 140, 20, 120);

    {
        const char* tcp[] = {"l_tcpip", "e_tcpip", "l_tcpport", "e_tcpport"};
        hostAndPort(gb_tcp, "gb_tcp", "[ TCP Listen on ]", 1044, l_tcpip, e_tcpip, l_tcpport, e_tcpport, tcp);
        const char* udp[] = {"l_udpip", "e_udpip", "l_udpport", "e_udpport"};
        hostAndPort(gb_udp, "gb_udp", "[ UDP Listen on ]", 1100, l_udpip, e_udpip, l_udpport, e_udpport, udp);
    }

    // The right column.
    gb_etikett = box(page, "gb_etikett", "[ Ügyfél etikett méretek ]", R, 302, W, 154);
    {
        // One label and edit of the label sheet, with the addresses of the members that receive
        // them.
        struct Size {
            QLabel** label;
            const char* labelName;
            const char* caption;
            QLineEdit** edit;
            const char* editName;
        } const sizes[] = {
            {&l_et_cols, "l_et_cols", "Oszlopok :", &e_et_cols, "e_et_cols"},
            {&l_et_colsspace, "l_et_colsspace", "Oszlopköz :", &e_et_colsspace, "e_et_colsspace"},
            {&l_cimke_height, "l_cimke_height", "Magasság :", &e_cimke_height, "e_cimke_height"},
            {&l_topm, "l_topm", "Felső margó :", &e_topm, "e_topm"},
            {&l_bottm, "l_bottm", "Alsó margó :", &e_bottm, "e_bottm"},
            {&l_leftm, "l_leftm", "Bal margó :", &e_leftm, "e_leftm"},
            {&l_rightm, "l_rightm", "Jobb margó :", &e_rightm, "e_rightm"},
            {&l_kods, "l_kods", "Kód méret :", &e_kods, "e_kods"},
            {&l_vonals, "l_vonals", "Vonalkód méret :", &e_vonals, "e_vonals"},
        };
        for (int i = 0; i < int(std::size(sizes)); ++i) {
            const int x = 8 + (i % 2) * 154, y = 18 + (i / 2) * 26;
            *sizes[i].label = label(gb_etikett, sizes[i].labelName, sizes[i].caption, x, y, 98);
            *sizes[i].edit = edit(gb_etikett, sizes[i].editName, x + 100, y, 46);
        }
        cb_etikett = check(gb_etikett, "cb_etikett", "Keret", 162, 122, 140);
    }

    gb_munkaall = box(page, "gb_munkaall", "[ Munkaállomás alapértelmezett beállítások ]", R, 462, W, 98);
    l_base_penztar = label(gb_munkaall, "l_base_penztar", "Alap pénztár :", 8, 18, 100);
    e_base_penztar = edit(gb_munkaall, "e_base_penztar", 110, 18, 40);
    e_base_penztar_name = edit(gb_munkaall, "e_base_penztar_name", 154, 18, 154);
    l_alaprakt = label(gb_munkaall, "l_alaprakt", "Alap raktár :", 8, 44, 100);
    e_alaprakt_id = edit(gb_munkaall, "e_alaprakt_id", 110, 44, 40);
    e_alaprakt_name = edit(gb_munkaall, "e_alaprakt_name", 154, 44, 154);
    l_klubid = label(gb_munkaall, "l_klubid", "Klub azonosító :", 8, 70, 100);
    e_klubid = edit(gb_munkaall, "e_klubid", 110, 70, 40);
    e_klubname = edit(gb_munkaall, "e_klubname", 154, 70, 154);
    // The pairs are chosen in the pop-ups over the lists of the registers, stores and clubs screens.
    m_pairs = {
        new PickField(
            e_base_penztar, e_base_penztar_name,
            [] { return FR_penztarak ? FR_penztarak->penztarakQ : nullptr; }, QStringLiteral("pz_id"),
            QStringLiteral("pz_name"), this),
        new PickField(
            e_alaprakt_id, e_alaprakt_name, [] { return FR_raktar ? FR_raktar->raktQ : nullptr; },
            QStringLiteral("rakt_id"), QStringLiteral("rakt_name"), this),
        new PickField(
            e_klubid, e_klubname, [] { return FR_klubok ? FR_klubok->klubQ : nullptr; },
            QStringLiteral("ki_id"), QStringLiteral("ki_name"), this),
    };
    // The name belongs to the number beside it and comes from the pick or from the settings, so it
    // cannot be typed on its own.
    for (QLineEdit* name : {e_base_penztar_name, e_alaprakt_name, e_klubname}) {
        name->setReadOnly(true);
        SetShowsData(name);
    }
    // The pairs go by position: 0 the register, 1 the store, 2 the club, in the order of the list
    // above. The handler hangs on the pick's own signal and not on the two edits, so number and
    // name are stored in one go.
    connect(m_pairs[0], &PickField::changed, this,
            [this] { pairChanged(e_base_penztar, e_base_penztar_name, "PENZTAR", "PENZTARS"); });
    connect(m_pairs[1], &PickField::changed, this,
            [this] { pairChanged(e_alaprakt_id, e_alaprakt_name, "RAKTAR", "RAKTARS"); });
    connect(m_pairs[2], &PickField::changed, this,
            [this] { pairChanged(e_klubid, e_klubname, "KLUB", "KLUBS"); });

    gb_nyomtatok = box(page, "gb_nyomtatok", "[ Alapértelmezett nyomtatók ]", R, 566, W, 104);
    l_def_blokk = label(gb_nyomtatok, "l_def_blokk", "Blokk nyomtató :", 8, 18, 130);
    cb_def_blokk = list(gb_nyomtatok, "cb_def_blokk", 140, 18, 168);
    l_def_magnetic = label(gb_nyomtatok, "l_def_magnetic", "Mágneskártya nyomtató :", 8, 44, 130);
    cb_def_magnetic = list(gb_nyomtatok, "cb_def_magnetic", 140, 44, 168);
    sb_blokk_test =
        SpeedButton(gb_nyomtatok, "sb_blokk_test", QStringLiteral("Blokk teszt"), QRect(8, 72, 96, 25));
    sb_szla_teszt =
        SpeedButton(gb_nyomtatok, "sb_szla_teszt", QStringLiteral("Számla teszt"), QRect(110, 72, 96, 25));
    sb_magnet_test =
        SpeedButton(gb_nyomtatok, "sb_magnet_test", QStringLiteral("Kártya teszt"), QRect(212, 72, 96, 25));

    gb_nyomtbeall = box(page, "gb_nyomtbeall", "Nyomtatási beállítások", R, 676, W, 50);
    l_szamlameret = label(gb_nyomtbeall, "l_szamlameret", "Számlanyomtatás :", 8, 18, 130);
    // The index is what gets stored, 0 for the roll and 1 for A4, so these entries must keep their
    // order.
    cb_szamlameret = list(gb_nyomtbeall, "cb_szamlameret", 140, 18, 120,
                          {QStringLiteral("Max. 80mm"), QStringLiteral("A4")});

    gb_reszletfiz = box(page, "gb_reszletfiz", "Részletfizetés, inaktívvá válás", R, 732, W, 76);
    l_beallitas_nap = label(gb_reszletfiz, "l_beallitas_nap", "Nap :", 8, 18, 100);
    e_beallitas_nap = edit(gb_reszletfiz, "e_beallitas_nap", 110, 18, 40);
    cb_beallitas_rbaktiv = check(gb_reszletfiz, "cb_beallitas_rbaktiv", "Aktív", 160, 20, 140);
    l_beallitas_munkaallomas = label(gb_reszletfiz, "l_beallitas_munkaallomas", "Munkaállomás :", 8, 44, 100);
    e_beallitas_munkaallomas = edit(gb_reszletfiz, "e_beallitas_munkaallomas", 110, 44, 198);

    gb_mkkinezet = box(page, "gb_mkkinezet", "[ Mágneskártya kinézet ]", R, 814, W, 120);
    l_color = label(gb_mkkinezet, "l_color", "Kártya betűszín :", 8, 18, 100);
    cb_color = Ctl<QComboBox>(gb_mkkinezet, "cb_color", "TColorBox", QRect(110, 18, 130, 21));
    for (QRgb rgb : StandardColors) {
        // QColor(QRgb) ignores the alpha byte, so the table's values, which have none set, still
        // give opaque colours.
        const QColor c(rgb);
        // The colour itself is the item's data: setCardColorBox() finds the entry by it and
        // colorChanged() reads it back. The text is only the colour's name in the form #rrggbb.
        cb_color->addItem(swatch(c), c.name(), c);
    }
    p_mc = ::Panel(gb_mkkinezet, "p_mc", QString(), QRect(248, 18, 60, 21));
    // Needed for the panel to paint the Window colour of its palette, which is how the two colour
    // methods show the card's text colour.
    p_mc->setAutoFillBackground(true);
    l_hattermagnet = label(gb_mkkinezet, "l_hattermagnet", "Háttér kép :", 8, 44, 100);
    e_hattermagnet = edit(gb_mkkinezet, "e_hattermagnet", 110, 44, 168);
    // The button sets the file and the Delete key clears it. Both change the text, and the row's
    // handler stores it.
    e_hattermagnet->setReadOnly(true);
    SetShowsData(e_hattermagnet);
    sb_magnet_locate =
        SpeedButton(gb_mkkinezet, "sb_magnet_locate", QStringLiteral("..."), QRect(282, 43, 26, 23));
    cb_magnet_ell = check(gb_mkkinezet, "cb_magnet_ell", "Ellenőrző file készítés", 8, 72, 220);
    cb_magnet_magnesezes = check(gb_mkkinezet, "cb_magnet_magnesezes", "Mágnesezés", 8, 94, 220);

    gb_ftp = box(page, "gb_ftp", "[ Ftp ]", R, 940, W, 76);
    l_ftp_address = label(gb_ftp, "l_ftp_address", "Ftp:", 8, 18, 40);
    e_ftp_address = edit(gb_ftp, "e_ftp_address", 50, 18, 150);
    l_ftp_ido = label(gb_ftp, "l_ftp_ido", "Idő:", 208, 18, 40);
    e_ftp_ido = edit(gb_ftp, "e_ftp_ido", 250, 18, 58);
    l_ftp_user = label(gb_ftp, "l_ftp_user", "User:", 8, 44, 40);
    e_ftp_user = edit(gb_ftp, "e_ftp_user", 50, 44, 100);
    l_ftp_pass = label(gb_ftp, "l_ftp_pass", "Pass:", 156, 44, 40);
    e_ftp_pass = edit(gb_ftp, "e_ftp_pass", 198, 44, 110);

    gb_email = box(page, "gb_email", "Email beállítások", R, 1022, W, 100);
    l_mail_host = label(gb_email, "l_mail_host", "Szerver :", 8, 18, 56);
    e_mail_host = edit(gb_email, "e_mail_host", 66, 18, 134);
    l_mail_port = label(gb_email, "l_mail_port", "Port :", 206, 18, 42);
    e_mail_port = edit(gb_email, "e_mail_port", 250, 18, 58);
    l_mail_user = label(gb_email, "l_mail_user", "User :", 8, 44, 56);
    e_mail_user = edit(gb_email, "e_mail_user", 66, 44, 84);
    l_mail_pswd = label(gb_email, "l_mail_pswd", "Jelszó :", 154, 44, 60);
    e_mail_pswd = edit(gb_email, "e_mail_pswd", 216, 44, 92);
    cb_mail_ssl = check(gb_email, "cb_mail_ssl", "SSL", 8, 72, 60);
    // Stored by index, 0 to 3: a further entry belongs at the end, or stored values would name
    // another version.
    cb_mail_sslversion = list(gb_email, "cb_mail_sslversion", 72, 70, 150,
                              {QStringLiteral("SSL version 2"), QStringLiteral("SSL version 2.3"),
                               QStringLiteral("SSL version 3"), QStringLiteral("TLS version 1")});

    gb_szamlazas = box(page, "gb_szamlazas", "Számlázás", R, 1128, W, 50);
    l_szaml_fiz_szj = label(gb_szamlazas, "l_szaml_fiz_szj", "Fiz. közérzet javító szolg. SZJ:", 8, 18, 180);
    e_szaml_fiz_szj = edit(gb_szamlazas, "e_szaml_fiz_szj", 190, 18, 118);

    // The passwords show "#" for each character.
    for (QLineEdit* e : {e_ftp_pass, e_mail_pswd}) {
        e->setEchoMode(QLineEdit::Password);
        // 35 is the character code of "#".
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 35"));
    }

    // The frame can be built without a main form: both data sets then have no connection, and the
    // last block of this constructor connects nothing.
    defmennyQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    defmennyQ->setObjectName(QStringLiteral("defmennyQ"));
    amodeQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    amodeQ->setObjectName(QStringLiteral("amodeQ"));

    // The table's rows: the common handler of each control's change.
    for (const Row& r : rows()) {
        // A name that matches no widget gives null. The three casts then fail and nothing is
        // connected here, while fillRow() would go on to use the null pointer, so a row needs its
        // control.
        QWidget* w = control(r.control);
        // The widget's type picks the signal; the row's kind decides later, in changed(), what is
        // stored.
        if (auto c = qobject_cast<QCheckBox*>(w))
            connect(c, &QCheckBox::toggled, this, [this, &r] { changed(r); });
        else if (auto e = qobject_cast<QLineEdit*>(w))
            connect(e, &QLineEdit::textChanged, this, [this, &r] { changed(r); });
        else if (auto l = qobject_cast<QComboBox*>(w))
            connect(l, &QComboBox::currentIndexChanged, this, [this, &r] { changed(r); });
    }
    // Kept out of the table because it stores the number held as the entry's data, neither its
    // position nor its text. No selection stores nothing here, whereas the position lists store
    // -1.
    connect(cb_viddriver, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!F_Main->Ready || index < 0)
            return;
        QString error;
        written(F_Main->WriteInt(QString::fromLatin1(Settings), QStringLiteral("VIDDRIVER"),
                                 cb_viddriver->itemData(index).toInt(), &error),
                error);
    });
    connect(backup_time, &QTimeEdit::timeChanged, this, [this] { backupTimeChanged(); });
    connect(cb_color, &QComboBox::currentIndexChanged, this, [this](int index) { colorChanged(index); });
    for (QComboBox* printers : {cb_def_blokk, cb_def_magnetic})
        connect(printers, &QComboBox::currentIndexChanged, this, [this, printers](int index) {
            if (!F_Main->Ready)
                return;
            // One handler serves both printer lists, and the captured list tells which key is
            // meant.
            const QString key =
                printers == cb_def_blokk ? QStringLiteral("BLOKK") : QStringLiteral("MAGNETIC");
            QString error;
            // The printer's name; -1 when none is chosen.
            written(index < 0 ? F_Main->WriteInt(QStringLiteral("PRINTERS"), key, -1, &error)
                              : F_Main->WriteSetting(QStringLiteral("PRINTERS"), key,
                                                     printers->itemText(index), &error),
                    error);
        });
    connect(sb_getikondir, &QPushButton::clicked, this, [this] { sb_getikondirClick(); });
    connect(sb_magnet_locate, &QPushButton::clicked, this, [this] { sb_magnet_locateClick(); });
    connect(sb_blokk_test, &QPushButton::clicked, this, [this] { sb_blokk_testClick(); });
    connect(sb_szla_teszt, &QPushButton::clicked, this, [this] { sb_szla_tesztClick(); });
    // sb_magnet_test has no action.

    for (QWidget* w : {static_cast<QWidget*>(cb_def_blokk), static_cast<QWidget*>(cb_def_magnetic),
                       static_cast<QWidget*>(cb_defmeny), static_cast<QWidget*>(cb_amode),
                       static_cast<QWidget*>(cb_szamlameret), static_cast<QWidget*>(e_hattermagnet),
                       static_cast<QWidget*>(e_fogperc), static_cast<QWidget*>(e_keses)})
        w->installEventFilter(this);

    if (F_Main) {
        // The page is not filled by its constructor: the main form's signal starts each fill.
        connect(F_Main, &TF_Main::FillFramesFromSettings, this, &TFR_beallitasok::FillFromSettings);
        showReader(F_Main->CardMonitor, i_tgscom, m_tgs_read, kv_tgsertelmezett);
        showReader(F_Main->BarcodeMonitor, i_vonalkodcom, m_bc_read, kv_bc_ert);
    }
}

// Searches the whole tree below the frame, so moving a control to another group changes nothing.
// Null when no widget has the name.
QWidget* TFR_beallitasok::control(const char* name) const {
    return findChild<QWidget*>(QString::fromLatin1(name));
}

// ---- Start-up fill and activation ---------------------------------------------------------------------

void TFR_beallitasok::fillRow(const Row& r) {
    // The casts below are unchecked and rest on the table: YesNo means a check box; the texts,
    // numbers, decimals and passwords a line edit; Position, Port and LineText a combo box. A row
    // with the wrong kind compiles and then misuses the widget.
    QWidget* w = control(r.control);
    const QString stored = live().SettingText(sectionOf(r), keyOf(r));
    switch (r.kind) {
    case Kind::YesNo:
        // The dot binds more tightly than ".*": this takes r.flag first and then reads the member
        // of the live settings that it points to.
        static_cast<QCheckBox*>(w)->setChecked(live().*r.flag);
        break;
    case Kind::Text:
    case Kind::TextNumber:
    case Kind::Number:
        // Numbers are shown as stored, without parsing, so an unreadable value stays visible until
        // the operator changes it.
        static_cast<QLineEdit*>(w)->setText(stored);
        break;
    case Kind::Decimal:
        // Built from the live number and not from the stored text, so the edit shows the value the
        // program holds.
        static_cast<QLineEdit*>(w)->setText(S::FormatDecimal(live().*r.decimal));
        break;
    case Kind::Password:
        static_cast<QLineEdit*>(w)->setText(live().*r.secret);
        break;
    case Kind::Position: {
        auto list = static_cast<QComboBox*>(w);
        const int at = live().*r.position;
        // A position outside the list selects nothing. The two lists that Activate() fills are
        // still empty before its first run: they get -1 here and their real position there.
        // Nothing is stored by that, as Ready is off during the fill.
        list->setCurrentIndex(at >= 0 && at < list->count() ? at : -1);
        break;
    }
    case Kind::Port:
        // COM1 when nothing is stored; a number outside 1 to 8 selects none.
        static_cast<QComboBox*>(w)->setCurrentIndex(stored.trimmed().isEmpty() ? 0 : S::PortIndex(stored));
        break;
    case Kind::LineText: {
        auto list = static_cast<QComboBox*>(w);
        // A stored text that the list lacks gives -1, and the box then shows no entry.
        list->setCurrentIndex(list->findText(stored, Qt::MatchExactly));
        break;
    }
    }
}

void TFR_beallitasok::FillFromSettings() {
    // Start-up fills while Ready is off, and so does any other fill: nothing filled is written back.
    const bool ready = F_Main->Ready;
    F_Main->Ready = false;
    // Puts back the value found on entry and not simply true: at start-up Ready is off already,
    // and turning it on here would let changes be stored too early. The guard runs on each way out
    // of the method.
    auto restore = qScopeGuard([ready] { F_Main->Ready = ready; });
    for (const Row& r : rows())
        fillRow(r);
    // The three pairs are not rows of the table, since each covers two keys. Number and name are
    // set one after the other while pairChanged() is held off by Ready.
    e_base_penztar->setText(QString::number(live().RegisterId));
    e_base_penztar_name->setText(live().RegisterName);
    e_alaprakt_id->setText(QString::number(live().StoreId));
    e_alaprakt_name->setText(live().StoreName);
    e_klubid->setText(QString::number(live().ClubId));
    e_klubname->setText(live().ClubName);
    // A text that is no time of day shows as 00:01. The setting keeps its own text until the
    // operator changes the time.
    backup_time->setTime(backupTimeOf(live().BackupTime));
    setCardColorBox(live().CardQColor());
    fillPrinters();
    // Image 1 is the one showReader() uses for a port that is not open; portChanged() replaces it
    // once the arrival reader's port is opened.
    ImageListToImage(i_tgserkcom, F_Main->il_com, 1);
    ShowEditsFromStart(this);
}

void TFR_beallitasok::fillPrinters() {
    const QStringList printers = rpt::printerNames();
    // A setting that leads to no printer in today's list shows as no selection. The setting itself
    // is not overwritten, as the signals are blocked.
    const std::pair<QComboBox*, QString> lists[] = {{cb_def_blokk, live().ReceiptPrinter()},
                                                    {cb_def_magnetic, live().CardPrinter()}};
    for (const auto& [list, setting] : lists) {
        // Filling the list is no choice of the operator's.
        const QSignalBlocker block(list);
        // clear() moves the current index to -1 and the first added item moves it to 0. The
        // blocker keeps both from the handler that stores the printer, whatever Ready says.
        list->clear();
        list->addItems(printers);
        // A name selects its printer, an index of an older file its place in today's list.
        list->setCurrentIndex(list->findText(rpt::printerFromSetting(setting, printers), Qt::MatchExactly));
    }
}

// The list is cleared before the query, so a failed one leaves it empty and without a selection.
// With the prefix "defm" the pattern is "defm!_%", which matches defm_1 but not defmx1, since "!"
// takes the wildcard meaning from the "_".
void TFR_beallitasok::fillMessageList(QComboBox* list, DataSet* query, const char* prefix, int at) {
    const QSignalBlocker block(list);
    list->clear();
    // In the order of their codes, so that a stored position names the same entry after a change of
    // the texts on the server; the "_" of the codes is taken as it stands.
    F_Main->SqlText = Sql(QStringLiteral("select lt_text as text from kv_lng_text where lt_lngcode = ? and "
                                         "lt_code like ? escape '!' order by lt_code"),
                          {F_Main->LanguageCode, QString::fromLatin1(prefix) + QStringLiteral("!_%")});
    if (F_Main->SqlRun(query))
        FillComboFromDataSet(list, query);
    // Set again after the fill, because clear() lost the selection. A position beyond the entries
    // found selects none; the stored position stays as it is.
    list->setCurrentIndex(at >= 0 && at < list->count() ? at : -1);
}

// Runs at each showing, when Ready may be on. The lists are therefore changed under signal
// blockers; without them a showing would store positions the operator never chose.
void TFR_beallitasok::Activate() {
    {
        const QSignalBlocker block(cb_viddriver);
        // Looked up by the entry's data, the same number that the change handler stores. A number
        // without an entry selects none.
        cb_viddriver->setCurrentIndex(cb_viddriver->findData(live().VideoDriver));
    }
    F_Main->ShowProcessList();
    fillMessageList(cb_defmeny, defmennyQ, "defm", live().DefaultOccasions);
    fillMessageList(cb_amode, amodeQ, "amod", live().IdentifyMode);
}

void TFR_beallitasok::FrameShown() {
    Activate();
}

// Ties one reader's monitor to its three widgets. The lambda runs once at the end for the present
// state and then at each changed signal; giving this as the context ends the connection when the
// frame is destroyed. Without a monitor the widgets stay as they were made.
void TFR_beallitasok::showReader(ReaderMonitor* monitor, QLabel* image, QPlainTextEdit* memo,
                                 QLabel* interpreted) {
    if (!monitor)
        return;
    auto show = [monitor, image, memo, interpreted] {
        // Image 0 stands for an open port, image 1 for a closed one.
        ImageListToImage(image, F_Main->il_com, monitor->Open ? 0 : 1);
        const QString lines = monitor->Lines.join(QLatin1Char('\n'));
        // The memo is set only when its text differs, because setPlainText() resets the cursor and
        // the scroll position, and the signal may come without new lines.
        if (memo->toPlainText() != lines)
            memo->setPlainText(lines);
        interpreted->setText(monitor->Interpreted);
    };
    connect(monitor, &ReaderMonitor::changed, this, show);
    show();
}

// ---- The common handler and the ones on top of it -------------------------------------------------------

bool TFR_beallitasok::written(bool ok, const QString& error) {
    // A failed write is reported and nothing more: the control keeps the operator's value although
    // it is not stored. The result is handed back so that a caller can leave out a write that
    // depends on this one.
    if (!ok)
        F_Main->AddMessage(QStringLiteral("ini_werr"), 0, true, QStringLiteral(" ") + error);
    return ok;
}

// An edit calls this at each keystroke, so values on the way are stored too: typing 25 into a
// Number edit stores 2 and then 25. While a fill runs, Ready is off and nothing happens.
void TFR_beallitasok::changed(const Row& r) {
    if (!F_Main->Ready)
        return;
    QWidget* w = control(r.control);
    const QString section = sectionOf(r), key = keyOf(r);
    QString error;
    bool ok = true;
    switch (r.kind) {
    case Kind::YesNo:
        ok = F_Main->WriteBool(section, key, static_cast<QCheckBox*>(w)->isChecked(), &error);
        break;
    case Kind::Text:
    case Kind::TextNumber:
        // A TextNumber is stored just as typed; of the undecimal kinds only Number is converted
        // first.
        ok = F_Main->WriteSetting(section, key, static_cast<QLineEdit*>(w)->text(), &error);
        break;
    case Kind::Number:
        // A text that is no number stores the row's fallback: 200 for e_alairas_meret, 0 for the
        // two listening ports. The edit keeps the text as typed, so edit and stored value may
        // differ until the next fill.
        ok = F_Main->WriteInt(section, key,
                              S::ReadNumber(static_cast<QLineEdit*>(w)->text(), int(r.fallback)), &error);
        break;
    case Kind::Decimal:
        // The fallback works as for Number, with 21.4 for e_topm as an example.
        ok = F_Main->WriteDecimal(section, key,
                                  S::ReadDecimal(static_cast<QLineEdit*>(w)->text(), r.fallback), &error);
        break;
    case Kind::Password:
        ok = F_Main->WritePassword(section, key, static_cast<QLineEdit*>(w)->text(), &error);
        break;
    case Kind::Position:
        // Without a selection, as after the Delete key, this stores -1, which fillRow() shows as
        // no entry again.
        ok = F_Main->WriteInt(section, key, static_cast<QComboBox*>(w)->currentIndex(), &error);
        break;
    case Kind::Port:
        // portChanged() does the writing and reports a failure itself, so the common end of this
        // method is skipped.
        portChanged(r, static_cast<QComboBox*>(w)->currentIndex());
        return;
    case Kind::LineText:
        // The port is not reopened: the line settings count at its next opening.
        ok = F_Main->WriteSetting(section, key, static_cast<QComboBox*>(w)->currentText(), &error);
        break;
    }
    // The result is not tested, so the label sheet or the card picture is brought up to date even
    // after a failed write.
    written(ok, error);
    // What the change is used for at once.
    if (r.kind == Kind::Decimal || w == cb_etikett)
        applyLabelSheet();
    else if (w == e_hattermagnet)
        F_Main->LoadCardBackground();
}

void TFR_beallitasok::portChanged(const Row& r, int index) {
    // No selection is no port: nothing is opened and nothing stored.
    if (index < 0)
        return;
    QComboBox* list = static_cast<QComboBox*>(control(r.control));
    QString error;
    bool ok;
    // The main form takes the list's index for the card and barcode readers, and no key is written
    // here for them; only the remaining reader has its write in this method.
    if (list == cb_tgscom) {
        ok = F_Main->SelectCardReaderPort(index, &error);
    } else if (list == CB_vonalkodport) {
        ok = F_Main->SelectBarcodePort(index, &error);
    } else {
        ImageListToImage(i_tgserkcom, F_Main->il_com, F_Main->OpenArrivalReaderPort() ? 0 : 1);
        // Stored numbers count from 1: COM3, index 2, is stored as 3. fillRow() gets the index
        // back through PortIndex().
        ok = F_Main->WriteInt(sectionOf(r), keyOf(r), index + 1, &error);
    }
    written(ok, error);
}

// Writes the number first and the name only if that worked. Otherwise a new name could stand
// beside the old number, and one failure would bring two messages.
void TFR_beallitasok::pairChanged(QLineEdit* id, QLineEdit* name, const char* idKey, const char* nameKey) {
    if (!F_Main->Ready)
        return;
    const QString settings = QString::fromLatin1(Settings);
    QString error;
    if (written(F_Main->WriteInt(settings, QString::fromLatin1(idKey), EditNumber(id), &error), error))
        written(F_Main->WriteSetting(settings, QString::fromLatin1(nameKey), name->text(), &error), error);
}

// Nothing to do while the label form does not exist.
void TFR_beallitasok::applyLabelSheet() {
    if (F_printusers)
        F_printusers->ApplySettings();
}

// Shows a colour without storing it. As the blocker holds back colorChanged(), the panel beside
// the box has to be coloured here as well.
void TFR_beallitasok::setCardColorBox(const QColor& color) {
    const QSignalBlocker block(cb_color);
    int at = cb_color->findData(color);
    if (at < 0) {
        // A colour of the file that the box does not list: it joins the list.
        cb_color->addItem(swatch(color), color.name(), color);
        // addItem() appends, so the new entry is the last one. A later call with the same colour
        // finds it by its data and adds no second entry.
        at = cb_color->count() - 1;
    }
    cb_color->setCurrentIndex(at);
    QPalette pal = p_mc->palette();
    pal.setColor(QPalette::Window, color);
    p_mc->setPalette(pal);
}

// Handles the operator's choice: it colours the panel as setCardColorBox() does, and then stores.
// An index of -1 has no colour to store.
void TFR_beallitasok::colorChanged(int index) {
    if (!F_Main->Ready || index < 0)
        return;
    const QColor color = cb_color->itemData(index).value<QColor>();
    QPalette pal = p_mc->palette();
    pal.setColor(QPalette::Window, color);
    p_mc->setPalette(pal);
    QString error;
    // The three parts go separately, each from 0 to 255; the alpha is not stored.
    written(F_Main->WriteCardColor(color.red(), color.green(), color.blue(), &error), error);
}

void TFR_beallitasok::backupTimeChanged() {
    if (!F_Main->Ready)
        return;
    QString error;
    // Written in a form that backupTimeOf() reads back: five past nine is stored as "09:05",
    // without seconds.
    written(F_Main->WriteSetting(QStringLiteral("BACKUP"), QStringLiteral("TIME"),
                                 backup_time->time().toString(QStringLiteral("HH:mm")), &error),
            error);
}

void TFR_beallitasok::sb_getikondirClick() {
    const QString folder = BrowseForFolder(window());
    if (folder.isEmpty())
        return; // cancelled: nothing changes
    // With its trailing separator; the edit's change writes IKONDIR and sets the icon folder.
    e_ikondir->setText(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

void TFR_beallitasok::sb_magnet_locateClick() {
    // Opens in the folder of the picture now in use.
    QFileDialog od(window(), QString(), QFileInfo(live().CardBackgroundFile).absolutePath(),
                   QStringLiteral("Bitmap file (*.bmp);;All file (*)"));
    od.setObjectName(QStringLiteral("OD"));
    od.setOption(QFileDialog::DontUseNativeDialog);
    od.setFileMode(QFileDialog::ExistingFile);
    od.setAcceptMode(QFileDialog::AcceptOpen);
    od.setDefaultSuffix(QStringLiteral("bmp"));
    Dialogs::RunModal(&od);
    // The outcome is read from the box after the modal run. Accepted without a file counts as
    // cancelled.
    if (od.result() != QDialog::Accepted || od.selectedFiles().isEmpty())
        return; // cancelled: nothing changes
    // The edit's change writes BACKGROUND and loads the picture.
    e_hattermagnet->setText(od.selectedFiles().constFirst());
}

void TFR_beallitasok::sb_blokk_testClick() {
    // Nothing without a receipt printer.
    if (!F_Main->Ready || S::NoPrinter(live().ReceiptPrinter()) || !F_print_blokk)
        return;
    const QString test = QStringLiteral("test");
    BookingSlip slip;
    // The slip is made up of fixed texts, so the test needs no booking.
    slip.classType = slip.instructor = slip.date = slip.start = slip.room = slip.clientName = test;
    slip.serial = QStringLiteral("1");
    // Must come before the print call, which is given only the printer and not the slip.
    F_print_blokk->Prepare(slip);
    QString error;
    if (!F_print_blokk->PrintOnReceiptPrinter(live().ReceiptPrinter(), &error))
        F_Main->AddMessage(error, 0, false);
}

void TFR_beallitasok::sb_szla_tesztClick() {
    if (!F_Main->Ready || S::NoPrinter(live().ReceiptPrinter()) || !F_print_blokk_szla)
        return;
    // The roll invoice form as it stands.
    InvoicePrintOutput output;
    QString error;
    // The output is set up first, and the test print is tried only if that worked. The "||" stops
    // at the first failure, so error holds the text of the step that failed.
    if (!ReceiptPrinterOutput(&output, &error) || !F_print_blokk_szla->TestPrint(output, &error))
        F_Main->AddMessage(error, 0, false);
}

bool TFR_beallitasok::eventFilter(QObject* watched, QEvent* event) {
    // Events other than key presses go on to the base class untouched.
    if (event->type() != QEvent::KeyPress)
        return TFrameBase::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete) {
        // Among the lists, this concerns the two printers, the default occasion, the
        // identification mode and the invoice size. The port and serial line lists are not watched
        // here, so Delete does not empty them.
        if (auto list = qobject_cast<QComboBox*>(watched)) {
            // No entry: its change stores -1.
            list->setCurrentIndex(-1);
            return true;
        }
        if (watched == e_hattermagnet) {
            // No background any more: BACKGROUND is written empty and the picture let go.
            e_hattermagnet->clear();
            // changed() loads the picture too, but only when the text really changed and Ready is
            // on; this call comes in either case.
            F_Main->LoadCardBackground();
            return true;
        }
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && (watched == e_fogperc || watched == e_keses)) {
        // The up-down of the minute edits: one step within the edit's limits.
        auto e = static_cast<QLineEdit*>(watched);
        // The cast is unchecked and rests on the constructor, which gives both minute edits a
        // QIntValidator.
        auto limits = static_cast<const QIntValidator*>(e->validator());
        // An empty text counts as 0, so Up gives 1 and Down gives -1.
        const int next = S::ReadNumber(e->text(), 0) + (key == Qt::Key_Up ? 1 : -1);
        // At 59 in e_fogperc the Up key stays at 59, while e_keses goes on to 240. A step that
        // changes the text passes through the row's handler and is stored at once.
        e->setText(QString::number(qBound(limits->bottom(), next, limits->top())));
        return true;
    }
    return TFrameBase::eventFilter(watched, event);
}

// ---- The button frame -----------------------------------------------------------------------------------

namespace {
// One key of the settings that shows a screen pair (instance names).
struct SettingsKey {
    int n;
    const char* button;
    const char* caption;
    // The two frames are given by name and looked up at the key press, so they need not exist when
    // this frame is built.
    const char* content;
    const char* buttons;
};

// The keys 1 and 12 have actions of their own and are added in the constructor; 10 is not used in
// this frame.
const SettingsKey SettingsKeys[] = {
    {2, "sb_beall_2", "F2 - Vezérlő beállítások", "FR_vezbeall", "FR_vezbeall_butt"},
    {3, "sb_beall_3", "F3 - Kiadható termékek", "FR_kiadhatok", "FR_kiadhatok_butt"},
    {4, "sb_beall_4", "F4 - Árkategóriák", "FR_arkepzes", "FR_arkepzes_butt"},
    {5, "sb_beall_5", "F5 - Program frissítés", "FR_frissites", "FR_frissites_butt"},
    {6, "sb_beall_6", "F6 - Munkaállomások", "FR_munkaallomas", "FR_munkaallomas_butt"},
    {7, "sb_beall_7", "F7 - Pénztárak", "FR_penztarak", "FR_penztarak_butt"},
    {8, "sb_beall_8", "F8 - Csúcsdők", "FR_csucsido", "FR_csucsido_butt"},
    {9, "sb_beall_9", "F9 - Klubok", "FR_klubok", "FR_klubok_butt"},
    {11, "sb_beall_11", "F11 - Órarend súlyozás", "FR_orasuly", "FR_orasuly_butt"},
};
} // namespace

TFR_beallitasokbutt::TFR_beallitasokbutt() : TButtonFrameBase("TFR_beallitasokbutt", "FR_beallitasokbutt") {
    gb_beallmuv = CreateGroup("gb_beallmuv", QStringLiteral("[ Beállítások műveletei ]"));
    // The photo screen for the camera set-up: it comes back here and puts its picture nowhere.
    AddKeyButton(1, "sb_vidbeall", QStringLiteral("F1 - Kamera beállítások"),
                 [](QObject*) { FR_fenykep->OpenFor(FR_beallitasok, FR_beallitasokbutt, nullptr); });
    for (const SettingsKey& k : SettingsKeys) {
        // The row is copied into the handler. Its texts are literals, so the copied pointers stay
        // valid.
        AddKeyButton(k.n, k.button, QString::fromUtf8(k.caption), [k](QObject*) {
            F_Main->ShowFrames(FindForm(QString::fromLatin1(k.content)),
                               FindForm(QString::fromLatin1(k.buttons)));
        });
    }
    AddKeyButton(12, "sb_beall_12", QStringLiteral("F12 - Log File megnyitása"),
                 [this](QObject*) { OpenLogCopy(); });
}

// Cuts the name at its first ".log" and drops the rest: "/logs/day.log" gives "/logs/day.csv" and
// "day.log.1" gives "day.csv". A name without it only gets ".csv" added; capitals do not match, so
// "DAY.LOG" becomes "DAY.LOG.csv".
QString TFR_beallitasokbutt::LogCopyName(const QString& logFile) {
    const QFileInfo info(logFile);
    const QString name = info.fileName();
    const int at = name.indexOf(QLatin1String(".log"));
    const QString copy = (at < 0 ? name : name.left(at)) + QStringLiteral(".csv");
    // The folder is taken from the given path by cutting off the name's length, so a relative path
    // stays relative.
    return logFile.left(logFile.size() - name.size()) + copy;
}

// The desktop gets a copy, so the program it starts works on that and not on the log being
// written. Each step runs only if the one before succeeded, and error keeps the text of the step
// that failed. The log is read whole into memory for the copy.
void TFR_beallitasokbutt::OpenLogCopy() {
    const QString log = F_Main->LogFile;
    const QString copy = LogCopyName(log);
    QFile in(log);
    QString error;
    bool ok = in.open(QIODevice::ReadOnly);
    if (!ok)
        error = QStringLiteral("%1: %2").arg(log, in.errorString());
    // The copy replaces an older one whole, then the desktop opens it.
    ok = ok && WriteFileWhole(copy, in.readAll(), &error);
    // Read only after a failed opening. Starting as None, it leads to the general text unless
    // OpenDocument() says that the desktop declined.
    OpenRefusal refusal = OpenRefusal::None;
    if (ok && !OpenDocument(copy, &refusal)) {
        ok = false;
        error = refusal == OpenRefusal::Declined
                    ? QStringLiteral("The desktop has no program that opens %1").arg(copy)
                    : QStringLiteral("%1 cannot be opened").arg(copy);
    }
    // One message covers the three ways to fail: reading the log, writing the copy and opening it.
    if (!ok)
        F_Main->AddMessage(QStringLiteral("fopenerr"), 0, true, QStringLiteral(" ") + error);
}
