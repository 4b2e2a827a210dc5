/*
 * Builds the login screen, hands the operator's actions to F_Main, and keeps the registries
 * through which the login reaches other screens. Choosing a database writes to F_Main at once,
 * while Enter in a password field and the F1 and F2 buttons end in the same F_Main methods.
 * Screens put their list loaders into a hash under frame and loader name; ListLoaderTable fixes
 * which names are run and in what order, and FindListLoader joins the two. The hash and the
 * session hooks are function-local statics, so they exist from their first use.
 */
#include "login.h"

#include "controls.h"
#include "main.h"
#include "wholefile.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QUrl>

TFR_login* FR_login = nullptr;
TFR_loginbutt* FR_loginbutt = nullptr;

const char TFR_login::WebPage[] = "https://www.kelvorat.example";
const char TFR_login::EmailAddress[] = "info@kelvorat.example";

namespace {

// The logo: the program's name on a dark field.
QPixmap logoPixmap(const QSize& size) {
    QPixmap pm(size);
    pm.fill(QColor(0x20, 0x40, 0x70));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Verdana"));
    f.setBold(true);
    // A size in pixels keeps the text in proportion to the pixmap whatever the screen's
    // resolution; points would scale with it.
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("Kelvorat"));
    return pm;
}

// A label that the operator can click (the hand cursor tells so).
void clickable(QLabel* label, QObject* filter) {
    label->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the press is caught by the filter object's eventFilter.
    label->installEventFilter(filter);
}

} // namespace

TFR_login::TFR_login() : TFrameBase("TFR_login", "FR_login") {
    gb_login = GroupBox(this, "gb_login", QStringLiteral("[ Bejelentkezés ]"), QRect(16, 40, 310, 130));
    Label(gb_login, "l_logindb", QStringLiteral("Adatbázis:"), QRect(10, 26, 90, 20));
    cb_logindb = ComboBox(gb_login, "cb_logindb", QRect(104, 24, 194, 24));
    Label(gb_login, "l_user", QStringLiteral("Felhasználó:"), QRect(10, 60, 90, 20));
    e_user = Edit(gb_login, "e_user", QRect(104, 58, 194, 24));
    Label(gb_login, "l_pwd", QStringLiteral("Jelszó:"), QRect(10, 94, 90, 20));
    e_pwd = Edit(gb_login, "e_pwd", QRect(104, 92, 194, 24));
    e_pwd->setEchoMode(QLineEdit::Password);

    gb_chgpwd =
        GroupBox(this, "gb_chgpwd", QStringLiteral("[ Jelszó változtatás ]"), QRect(346, 40, 310, 130));
    Label(gb_chgpwd, "l_pwd1", QStringLiteral("Új jelszó:"), QRect(10, 44, 90, 20));
    e_pwd1 = Edit(gb_chgpwd, "e_pwd1", QRect(104, 42, 194, 24));
    e_pwd1->setEchoMode(QLineEdit::Password);
    Label(gb_chgpwd, "l_pwd2", QStringLiteral("Még egyszer:"), QRect(10, 78, 90, 20));
    e_pwd2 = Edit(gb_chgpwd, "e_pwd2", QRect(104, 76, 194, 24));
    e_pwd2->setEchoMode(QLineEdit::Password);

    Label(this, "l_prgver_cim", QStringLiteral("Program verzió:"), QRect(16, 190, 130, 20));
    l_prgver = StaticText(this, "l_prgver", QString(), QRect(150, 190, 170, 20));
    Label(this, "l_dbver_cim", QStringLiteral("Adatbázis verzió:"), QRect(16, 214, 130, 20));
    l_dbver = StaticText(this, "l_dbver", QString(), QRect(150, 214, 170, 20));
    Label(this, "l_munkaall_cim", QStringLiteral("Munkaállomás:"), QRect(16, 238, 130, 20));
    l_munkaall = StaticText(this, "l_munkaall", QString(), QRect(150, 238, 170, 20));

    img_logo = Image(this, "img_logo", QRect(346, 186, 96, 72));
    img_logo->setPixmap(logoPixmap(img_logo->size()));
    l_weboldallogin = Label(this, "l_weboldallogin", QString::fromLatin1(WebPage), QRect(452, 186, 204, 18));
    l_emaillogin = Label(this, "l_emaillogin", QString::fromLatin1(EmailAddress), QRect(452, 204, 204, 18));
    l_telefonlogin =
        Label(this, "l_telefonlogin", QStringLiteral("Tel.: +36 1 000 0000"), QRect(452, 222, 204, 18));
    l_faxlogin = Label(this, "l_faxlogin", QStringLiteral("Fax: +36 1 000 0001"), QRect(452, 240, 204, 18));
    // eventFilter tells these three apart by pointer, so another label added here also needs a
    // branch there. The telephone and fax labels stay plain text.
    for (QLabel* l : {img_logo, l_weboldallogin, l_emaillogin})
        clickable(l, this);

    re_vlog = RichEdit(this, "re_vlog", QRect(16, 272, 640, 330));
    re_vlog->installEventFilter(this);
    init_pb = ProgressBar(this, "init_pb", QRect(16, 612, 640, 20));
    // The upper bound equals the 43 entries of ListLoaderTable; change the two together.
    init_pb->setRange(0, 43);
    init_pb->hide();

    // Enter moves from the user name to the password and logs in from there; the same for the two
    // new passwords and the password change.
    connect(e_user, &QLineEdit::returnPressed, this, [this] { e_pwd->setFocus(); });
    connect(e_pwd, &QLineEdit::returnPressed, this, [] { F_Main->Login(); });
    connect(e_pwd1, &QLineEdit::returnPressed, this, [this] { e_pwd2->setFocus(); });
    connect(e_pwd2, &QLineEdit::returnPressed, this, [] { F_Main->ChangePassword(); });
    // This signal also fires when code changes the selection: the first item added to an empty box
    // becomes index 0 and is applied at once, without a choice by the operator.
    connect(cb_logindb, &QComboBox::currentIndexChanged, this,
            [this](int index) { cb_logindbChange(index); });
}

void TFR_login::FrameShown() {
    init_pb->setValue(0);
    init_pb->hide();
    if (!F_Main)
        return;
    // Reading the file at every showing replaces whatever was typed into the log and not saved
    // with F5.
    QFile f(F_Main->VersionLogFile);
    if (f.open(QIODevice::ReadOnly))
        re_vlog->setPlainText(QString::fromUtf8(f.readAll()));
}

// Nothing is consumed here: after its own action each event still goes to the base class, so the
// log keeps its normal key handling. Links open on the press of the left button, not on its
// release.
bool TFR_login::eventFilter(QObject* watched, QEvent* event) {
    if (watched == re_vlog && event->type() == QEvent::KeyPress) {
        re_vlogKeyDown(static_cast<QKeyEvent*>(event)->key());
    } else if (event->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == l_weboldallogin)
            l_weboldalloginClick();
        else if (watched == l_emaillogin)
            l_emailloginClick();
        else if (watched == img_logo)
            img_logoClick();
    }
    return TFrameBase::eventFilter(watched, event);
}

void TFR_login::cb_logindbChange(int index) {
    if (!F_Main)
        return;
    // An index outside the list leaves host, read-only flag and caption as they were, but the
    // colour below still changes. Going from 0 to -1 keeps the host of entry 0 and turns the
    // message line from lime to sky blue.
    if (index >= 0 && index < F_Main->Databases.size()) {
        F_Main->DbHost = F_Main->Databases[index].Host;
        F_Main->DbReadOnly = F_Main->Databases[index].ReadOnly;
        // The title is built from the stored MessagesCaption, not from the present title, so
        // moving between two read-only databases does not add " (O)" twice.
        F_Main->gb_uzenetek->setTitle(F_Main->DbReadOnly ? F_Main->MessagesCaption + QStringLiteral(" (O)")
                                                         : F_Main->MessagesCaption);
    }
    // The colour follows the position in the list, not the read-only flag: 0 is lime, 1 is yellow,
    // and 2 or above, like -1, stays sky blue. Reordering the databases therefore changes their
    // colours.
    QColor colour(0xA6, 0xCA, 0xF0); // sky blue
    if (index == 0)
        colour = QColor(0x00, 0xFF, 0x00); // lime
    else if (index == 1)
        colour = QColor(0xFF, 0xFF, 0x00); // yellow
    // Changing a copy of the table's own palette keeps its other colours.
    QPalette pal = F_Main->dg_msg->palette();
    pal.setColor(QPalette::Base, colour);
    F_Main->dg_msg->setPalette(pal);
}

void TFR_login::re_vlogKeyDown(int key) {
    // The order of the tests matters: other keys leave first, and F_Main is checked for null
    // before its rights method is called.
    if (key != Qt::Key_F5 || !F_Main || !F_Main->AdministrationAllowed())
        return;
    QString error;
    // UTF-8 matches the decoding in FrameShown. The error is finished text rather than a message
    // key, so it is added with translation off.
    if (!WriteFileWhole(F_Main->VersionLogFile, re_vlog->toPlainText().toUtf8(), &error))
        F_Main->AddMessage(error, 0, false);
}

void TFR_login::l_weboldalloginClick() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(WebPage)));
}

void TFR_login::l_emailloginClick() {
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(EmailAddress)));
}

void TFR_login::img_logoClick() {
    l_weboldalloginClick();
}

TFR_loginbutt::TFR_loginbutt() : TButtonFrameBase("TFR_loginbutt", "FR_loginbutt") {
    CreateGroup("gb_loginmuv", QStringLiteral("[ Bejelentkezés ]"));
    // The first argument is the function key's number and has to agree with the caption; 3 is left
    // unassigned.
    sb_login = AddKeyButton(1, "sb_login", QStringLiteral("F1 - Bejelentkezés"),
                            [this](QObject* s) { sb_loginClick(s); });
    sb_chgpwd = AddKeyButton(2, "sb_chgpwd", QStringLiteral("F2 - Jelszó váltás"),
                             [this](QObject* s) { sb_chgpwdClick(s); });
    sb_login4 = AddKeyButton(4, "sb_login4", QStringLiteral("F4 - Ujjlenyomat"),
                             [this](QObject* s) { sb_login4Click(s); });
}

void TFR_loginbutt::sb_loginClick(QObject*) {
    F_Main->Login();
}

void TFR_loginbutt::sb_chgpwdClick(QObject*) {
    F_Main->ChangePassword();
}

void TFR_loginbutt::sb_login4Click(QObject*) {
    F_Main->QuickLoginByFinger();
}

// ---- The screens' list loaders ------------------------------------------------------------------

const QList<ListLoaderName>& ListLoaderTable() {
    // An entry is identified by the pair, as a frame may occur more than once: FR_raktar has
    // OpenStores early and OpenStockList later. The names must match those given to
    // RegisterListLoader exactly, including case; a misspelt one raises no error, it just finds no
    // loader.
    static const QList<ListLoaderName> table = {
        {"FR_users", "OpenLists"},
        {"FR_Termek", "LoadRooms"},
        {"FR_oratipusok", "LoadClassTypes"},
        {"FR_foglalaslista", "LoadBookingList"},
        {"FR_termekek", "RefreshLists"},
        {"FR_termekcsop", "RefreshList"},
        {"FR_berletmintak", "OpenPrices"},
        {"FR_berletmintak", "OpenList"},
        {"FR_ugyfelcsop", "OpenList"},
        {"FR_arkepzes", "LoadPriceCategories"},
        {"FR_kedvezmenyek", "LoadDiscounts"},
        {"FR_raktar", "OpenStores"},
        {"FR_jogosultsag", "LoadLogins"},
        {"FR_bufe", "OpenCart"},
        {"FR_oltozokulcs", "RefreshList"},
        {"FR_kiadhatok", "RefreshList"},
        {"FR_raktar", "OpenStockList"},
        {"FR_pzaras", "LoadClosingList"},
        {"FR_penztar", "RefreshList"},
        {"FR_bevtelezes", "OpenReceiptDraft"},
        {"FR_bevtelezes", "LoadReceiptList"},
        {"FR_bufelista", "OpenList"},
        {"FR_standolas", "LoadStocktakingList"},
        {"FR_munkaallomas", "OpenWorkstations"},
        {"FR_bentlevok", "LoadInsideList"},
        {"FR_orarendmuv", "LoadTimetables"},
        {"FR_FoglalasValaszt", "LoadFreeSlots"},
        {"FR_penztarak", "OpenRegisters"},
        {"FR_osszpenztar", "LoadSummaryList"},
        {"FR_osszpenztar", "OpenSummaryItems"},
        {"FR_termekmozgas", "OpenTransfers"},
        {"FR_termekmozgas", "OpenTransferItems"},
        {"FR_klubok", "LoadClubs"},
        {"FR_azon_ugyfelek", "OpenClientLists"},
        {"FR_csucsido", "OpenPeakTimes"},
        {"FR_fizmod", "LoadPaymentModes"},
        {"FR_egeszsegpenztar", "LoadFunds"},
        {"FR_szlatip", "LoadInvoiceTypes"},
        {"FR_szlamuv", "LoadInvoices"},
        {"FR_berendtip", "LoadDeviceTypes"},
        {"FR_nevnapok", "LoadNameDays"},
        {"FR_vezbeall", "LoadControllers"},
        {"FR_PontKiosztas", "LoadPointGroups"},
    };
    return table;
}

namespace {
// Being created at the first call, the hash is ready for whichever screen registers first. It has
// no lock of its own, so calls belong on one thread.
QHash<QString, ListLoader>& loaders() {
    static QHash<QString, ListLoader> registry;
    return registry;
}
// The frame name keeps equal loader names apart: "FR_ugyfelcsop::OpenList" and
// "FR_bufelista::OpenList" are separate entries.
QString loaderKey(const QString& frame, const QString& loader) {
    return frame + QLatin1String("::") + loader;
}
} // namespace

ListLoader RegisterListLoader(const QString& frame, const QString& loader, ListLoader fn) {
    const QString key = loaderKey(frame, loader);
    // Read before the insert, which would overwrite it. A caller can undo its registration by
    // passing the returned loader back: if none existed, the result is empty and passing it
    // removes the entry.
    ListLoader previous = loaders().value(key);
    if (fn)
        loaders().insert(key, std::move(fn));
    else
        loaders().remove(key);
    return previous;
}

// value() gives an empty function for an unknown key and adds no entry to the hash. Test the
// result before calling it, because calling an empty std::function throws. The result is a copy,
// so it stays valid if the registration changes while it runs.
ListLoader FindListLoader(const QString& frame, const QString& loader) {
    return loaders().value(loaderKey(frame, loader));
}

// Returns a reference to the one shared set, so assigning a member takes effect for every later
// caller. The members start empty and must be tested before a call.
SessionServices& SessionHooks() {
    static SessionServices services;
    return services;
}
