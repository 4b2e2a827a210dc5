/*
 * Runs the client screen: a form for one client, the client list under it, and a frame of
 * function-key buttons that call the form's operations. Moving in the list restarts a 600 ms
 * timer; when it fires, the current row's client is read into CurrentClient and spread over the
 * controls, and saving gathers the controls into a ClientForm again. Database work goes mainly
 * through the objects behind Service() and m_list, and failures end in showError. F_Main must
 * exist before the screen is built. The free functions at the end let other screens search the
 * same list, so a search there moves this one too.
 */
#include "users.h"

#include "barcodelabel.h"
#include "clientgroups.h"
#include "clientutil.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "email.h"
#include "fenykep.h"
#include "forms.h"
#include "gridfilter.h"
#include "login.h"
#include "main.h"
#include "myutil.h"
#include "quicklocate.h"
#include "registerscreen.h"
#include "sqlhelpers.h"
#include "ugyfelcsop.h"
#include "usrprint.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

// ClientNameKey and CurrentClientRecord test FR_users for null, while handlers such as F2 and F4
// use it directly, so the client frame has to exist before its button frame is used.
TFR_users* FR_users = nullptr;
TFR_usersbutt* FR_usersbutt = nullptr;

namespace {
// Row n of the form starts at 24 + 22 * n; controls are 21 high, which leaves one pixel between
// rows.
constexpr int RowTop = 24;
constexpr int RowStep = 22;
constexpr int RowHeight = 21;

// Row 0 starts at 24 and row 13 at 24 + 286 = 310.
int rowY(int row) {
    return RowTop + RowStep * row;
}

QRadioButton* RadioButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto r = Ctl<QRadioButton>(parent, name, "TRadioButton", geometry);
    r->setText(caption);
    return r;
}

// Reads " 12 " as 12, and gives 0 for an empty text, for "12a" and for a number too large for int.
// A negative number passes through, which is why callers test an id with <= 0 and not with == 0.
int wholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Shows the error text of a database failure (nothing for an empty text).
void showError(const QString& text) {
    // Callers can pass lastError() straight after a call without testing it. Without F_Main there
    // is nowhere to show the text, so it is dropped.
    if (F_Main && !text.isEmpty())
        F_Main->ShowDbError(text);
}
} // namespace

// ---- Construction -------------------------------------------------------------------------------------

TFR_users::TFR_users() : TFrameBase("TFR_users", "FR_users") {
    // The loader is registered under the screen's and the operation's names, so a caller can open
    // the lists knowing only these two strings.
    RegisterListLoader(QStringLiteral("FR_users"), QStringLiteral("OpenLists"), [this] { OpenLists(); });
    // The three data sets come from the list object, and buildForm attaches two of them to grids,
    // so they have to be fetched before it runs.
    m_list = new ClientList(*F_Main->DB, this);
    usrQ = m_list->usrQ();
    ukatQ = m_list->ukatQ();
    uuQ = m_list->uuQ();
    usrQ->setObjectName(QStringLiteral("usrQ"));
    ukatQ->setObjectName(QStringLiteral("ukatQ"));
    uuQ->setObjectName(QStringLiteral("uuQ"));
    buildForm();

    // The timer repeats until its handler stops it, and every restart puts the read off by the
    // full 600 ms. Ten rows passed at 100 ms each therefore cost one read, 600 ms after the last
    // row.
    user_read_timer = new QTimer(this);
    user_read_timer->setObjectName(QStringLiteral("user_read_timer"));
    user_read_timer->setInterval(600);
    connect(user_read_timer, &QTimer::timeout, this, &TFR_users::user_read_timerTimer);
    user_read_timer->start();

    // Connected after buildForm, because these slots write to labels, edits and the letter panel
    // that it creates.
    connect(usrQ, &DataSet::afterScroll, this, &TFR_users::usrQAfterScroll);
    connect(uuQ, &DataSet::afterScroll, this, &TFR_users::uuQAfterScroll);
    connect(m_list, &ClientList::letterBarChanged, this, &TFR_users::rebuildLetterButtons);
    connect(m_list, &ClientList::listFiltered, this, &TFR_users::showListCounts);
}

TFR_users::~TFR_users() {
    // The registered loader captured this; an empty function takes its place so that a later call
    // cannot reach the destroyed frame.
    RegisterListLoader(QStringLiteral("FR_users"), QStringLiteral("OpenLists"), {});
}

// Places the controls column by column on the row grid. The signal connections stand at the end,
// when every control that a handler touches exists.
void TFR_users::buildForm() {
    p_users_cim = ::Panel(this, "p_users_cim", QStringLiteral("Ügyfelek"), QRect(0, 0, 676, 20));
    l_user_recnum = Label(p_users_cim, "l_user_recnum", QStringLiteral("0"), QRect(500, 2, 80, 16));
    l_user_delay = Label(p_users_cim, "l_user_delay", QStringLiteral("0"), QRect(590, 2, 80, 16));
    SetShowsData(l_user_recnum);
    SetShowsData(l_user_delay);

    // Two columns of labels and edits: the left one ends at 252, the middle one at 504.
    auto label = [this](const char* name, const QString& caption, int x, int row, int width) {
        // Set 3 pixels below the row's top, so that the 16 pixel label sits about in the middle of
        // the 21 pixel edit beside it.
        Label(this, name, caption, QRect(x, rowY(row) + 3, width, 16));
    };
    auto edit = [this](const char* name, int x, int row, int width) {
        return Edit(this, name, QRect(x, rowY(row), width, RowHeight));
    };
    // At x 231 the 21 pixel button ends at 252, the left column's edge, next to an edit that ends
    // at 229.
    auto small = [this](const char* name, int x, int row) {
        return SpeedButton(this, name, QStringLiteral("..."), QRect(x, rowY(row), 21, RowHeight));
    };
    // Left column: labels start at 2 and are 100 wide, edits start at 104.
    const int L = 2, LW = 100, LE = 104;
    label("lc_uid", QStringLiteral("Id / Sorszám :"), L, 0, LW);
    e_uid = edit("e_uid", LE, 0, 60);
    e_uid->setReadOnly(true);
    e_ucs_sorszam = edit("e_ucs_sorszam", 166, 0, 86);
    label("lc_vonalkod", QStringLiteral("Vonalkód :"), L, 1, LW);
    e_uvonalkod = edit("e_uvonalkod", LE, 1, 125);
    sb_bcvalid = small("sb_bcvalid", 231, 1);
    label("lc_tgsid", QStringLiteral("Mágneskártya :"), L, 2, LW);
    e_utgsid = edit("e_utgsid", LE, 2, 125);
    sb_magnetvalid = small("sb_magnetvalid", 231, 2);
    label("lc_nevelotag", QStringLiteral("Megszólítás :"), L, 3, LW);
    e_unevelotag = edit("e_unevelotag", LE, 3, 148);
    label("lc_vezeteknev", QStringLiteral("Vezetéknév :"), L, 4, LW);
    e_uvezeteknev = edit("e_uvezeteknev", LE, 4, 148);
    label("lc_keresztnev", QStringLiteral("Keresztnév :"), L, 5, LW);
    e_ukeresztnev = edit("e_ukeresztnev", LE, 5, 148);
    label("lc_kategoria", QStringLiteral("Kategória :"), L, 6, LW);
    e_usr_katid = edit("e_usr_katid", LE, 6, 26);
    e_usr_katid->setReadOnly(true);
    e_ukchrc = edit("e_ukchrc", 132, 6, 20);
    e_ukchrc->setReadOnly(true);
    e_usr_katname = edit("e_usr_katname", 154, 6, 98);
    label("lc_arkategoria", QStringLiteral("Árkategória :"), L, 7, LW);
    e_ugyf_arkatid = edit("e_ugyf_arkatid", LE, 7, 26);
    e_ugyf_arkatid->setReadOnly(true);
    e_ugyf_arkatname = edit("e_ugyf_arkatname", 132, 7, 120);
    label("lc_szuletett", QStringLiteral("Született :"), L, 8, LW);
    // Two edits share this place. The visible e_uszl_edit takes what is typed; the hidden e_uszul
    // holds the same date after conversion, and formValues sends both.
    e_uszl_edit = edit("e_uszl_edit", LE, 8, 70);
    e_uszul = edit("e_uszul", LE, 8, 70);
    e_uszul->setReadOnly(true);
    e_uszul->hide();
    e_ueletkor = edit("e_ueletkor", 176, 8, 28);
    e_ueletkor->setReadOnly(true);
    Label(this, "lc_eves", QStringLiteral("( éves )"), QRect(206, rowY(8) + 3, 48, 16));
    label("lc_magassag", QStringLiteral("Magasság/Súly :"), L, 9, LW);
    e_magassag = edit("e_magassag", LE, 9, 60);
    e_suly = edit("e_suly", 166, 9, 60);
    label("lc_orszag", QStringLiteral("Ország :"), L, 10, LW);
    e_orszag = edit("e_orszag", LE, 10, 148);
    label("lc_md5", QStringLiteral("Web azonosító :"), L, 11, LW);
    e_md5 = edit("e_md5", LE, 11, 125);
    e_md5->setReadOnly(true);
    sb_sendmd5 = small("sb_sendmd5", 231, 11);
    label("lc_egyenleg", QStringLiteral("Egyenleg :"), L, 12, LW);
    e_uegyenleg = edit("e_uegyenleg", LE, 12, 78);
    Label(this, "lc_huf", QStringLiteral("( HUF )"), QRect(184, rowY(12) + 3, 46, 16));
    sb_tart = small("sb_tart", 231, 12);
    cb_foglalhat = CheckBox(this, "cb_foglalhat", QStringLiteral("Foglalhat"), QRect(L, rowY(13), 100, 21));
    cb_nyilatkozat =
        CheckBox(this, "cb_nyilatkozat", QStringLiteral("Nyilatkozat"), QRect(LE, rowY(13), 120, 21));
    rb_ferfi = RadioButton(this, "rb_ferfi", QStringLiteral("Férfi"), QRect(L, rowY(14), 100, 21));
    rb_no = RadioButton(this, "rb_no", QStringLiteral("Nő"), QRect(LE, rowY(14), 100, 21));
    // The bar code between two "*", as a Code 39 font takes it; the label draws the bars itself.
    l_vonalkod = Ctl<BarcodeLabel>(this, "l_vonalkod", "TLabel", QRect(L, rowY(15), 250, 26));
    l_vonalkod->setText(QStringLiteral("**"));
    SetShowsData(l_vonalkod);

    // The middle column works the same way: labels from 256 with a width of 118, edits from 376,
    // so a 128 wide edit ends at 504.
    const int M = 256, MW = 118, ME = 376;
    label("lc_varos", QStringLiteral("Város / Irsz. :"), M, 0, MW);
    e_varos = edit("e_varos", ME, 0, 78);
    e_irsz = edit("e_irsz", 456, 0, 48);
    label("lc_ut", QStringLiteral("Utca / Hsz. :"), M, 1, MW);
    e_ut = edit("e_ut", ME, 1, 78);
    e_hsz = edit("e_hsz", 456, 1, 48);
    label("lc_tel", QStringLiteral("Tel / Fax :"), M, 2, MW);
    e_tel = edit("e_tel", ME, 2, 63);
    e_fax = edit("e_fax", 441, 2, 63);
    label("lc_mobil", QStringLiteral("Mobil :"), M, 3, MW);
    e_mobil = edit("e_mobil", ME, 3, 128);
    label("lc_email", QStringLiteral("EMail :"), M, 4, MW);
    e_email = edit("e_email", ME, 4, 105);
    sb_email = small("sb_email", 483, 4);
    label("lc_web", QStringLiteral("Weboldal :"), M, 5, MW);
    e_web = edit("e_web", ME, 5, 128);
    label("lc_munkatel", QStringLiteral("Munkahelyi tel. :"), M, 6, MW);
    e_munkatel = edit("e_munkatel", ME, 6, 128);
    label("lc_munkahely", QStringLiteral("Munkahely :"), M, 7, MW);
    e_munkahely = edit("e_munkahely", ME, 7, 128);
    label("lc_munkacim", QStringLiteral("Munkahely címe :"), M, 8, MW);
    e_munkacim = edit("e_munkacim", ME, 8, 128);
    label("lc_adoszam", QStringLiteral("Adószám / Tagkód :"), M, 9, MW);
    e_adoszam = edit("e_adoszam", ME, 9, 63);
    e_tagkod = edit("e_tagkod", 441, 9, 63);
    label("lc_rendszam", QStringLiteral("Céges kód :"), M, 10, MW);
    e_rendszam = edit("e_rendszam", ME, 10, 128);
    label("lc_szamlaszam", QStringLiteral("Számlaszám :"), M, 11, MW);
    e_szamlaszam = edit("e_szamlaszam", ME, 11, 128);
    label("lc_media", QStringLiteral("Média információ :"), M, 12, MW);
    e_users_media = edit("e_users_media", ME, 12, 128);
    // Lies hidden over the media edit. The picker writes the chosen md_id here and formValues
    // reads it, while the visible edit holds only the name.
    e_users_mediaid = edit("e_users_mediaid", ME, 12, 30);
    e_users_mediaid->hide();
    label("lc_megjegyzes", QStringLiteral("Megjegyzés :"), M, 13, MW);
    // 3 * 22 - 1 = 65 pixels cover rows 13 to 15, from 310 to 375, and end just above the letter
    // bar at 382.
    m_megjegyzes = Memo(this, "m_megjegyzes", QRect(ME, rowY(13), 128, 3 * RowStep - 1));
    SetShowsData(m_megjegyzes);

    // Right column: the photo and the groups.
    gb_arckep = GroupBox(this, "gb_arckep", QStringLiteral("[ Arckép ]"), QRect(508, 22, 166, 144));
    i_arckep = Image(gb_arckep, "i_arckep", QRect(3, 18, 160, 120));
    i_arckep->setScaledContents(true);
    // A tag other than 0 makes formValues hand the picture over for saving; 0 says that the box
    // shows nothing new.
    i_arckep->setProperty("tag", 0);
    gb_ucsop = GroupBox(this, "gb_ucsop", QStringLiteral("[ Ügyfélcsoport ]"), QRect(508, 168, 166, 210));
    e_uucsid = Edit(gb_ucsop, "e_uucsid", QRect(4, 18, 34, RowHeight));
    e_uucsid->setReadOnly(true);
    e_uucsname = Edit(gb_ucsop, "e_uucsname", QRect(40, 18, 122, RowHeight));
    dbg_usucs = DBGrid(gb_ucsop, "dbg_usucs", QRect(4, 42, 158, 162));
    dbg_usucs->setDataSet(uuQ);
    dbg_usucs->setColumns({{QStringLiteral("ucs_csoport"), QStringLiteral("Csoport"), 130}});

    // The letter bar and the list.
    p_szuro = ::Panel(this, "p_szuro", QString(), QRect(1, 382, 673, 22));
    dbg_users = DBGrid(this, "dbg_users", QRect(1, 404, 673, 243));
    dbg_users->setDataSet(usrQ);
    dbg_users->setColumns({{QStringLiteral("u_id"), QStringLiteral("Id"), 50},
                           {QStringLiteral("u_sorszam"), QStringLiteral("Srsz."), 30},
                           {QStringLiteral("u_vonalkod"), QStringLiteral("Vonalkód"), 60},
                           {QStringLiteral("uk_chrcode"), QStringLiteral("Kat."), 25},
                           {QStringLiteral("u_vezeteknev"), QStringLiteral("Vezetéknév"), 80},
                           {QStringLiteral("u_keresztnev"), QStringLiteral("Keresztnév"), 80},
                           {QStringLiteral("cim"), QStringLiteral("Cím"), 150},
                           {QStringLiteral("name"), QStringLiteral("Név"), 150, false}});

    // Handlers.
    connect(e_uszl_edit, &QLineEdit::textChanged, this, &TFR_users::e_uszl_editChange);
    // Both edits lead to one slot, which draws the bars from e_uvonalkod whichever of them
    // changed.
    connect(e_uvonalkod, &QLineEdit::textChanged, this, &TFR_users::e_uvonalkodChange);
    connect(e_ucs_sorszam, &QLineEdit::textChanged, this, &TFR_users::e_uvonalkodChange);
    connect(e_usr_katid, &QLineEdit::textChanged, this, &TFR_users::e_usr_katidChange);
    // clicked comes from a click and not from setChecked, so the two handlers do not set each
    // other off. Code that fills the form has to set both buttons itself.
    connect(rb_ferfi, &QRadioButton::clicked, this, [this] { rb_no->setChecked(!rb_ferfi->isChecked()); });
    connect(rb_no, &QRadioButton::clicked, this, [this] { rb_ferfi->setChecked(!rb_no->isChecked()); });
    connect(sb_bcvalid, &QPushButton::clicked, this, &TFR_users::sb_bcvalidClick);
    connect(sb_magnetvalid, &QPushButton::clicked, this, &TFR_users::sb_magnetvalidClick);
    connect(sb_email, &QPushButton::clicked, this, &TFR_users::sb_emailClick);
    connect(sb_tart, &QPushButton::clicked, this, &TFR_users::sb_tartClick);
    connect(sb_sendmd5, &QPushButton::clicked, this, &TFR_users::sb_sendmd5Click);
    // These controls send their key presses to eventFilter, which opens the quick search for them
    // or restricts what can be typed. The list stands in the next loop as well; Qt then moves the
    // filter to the front and does not call it twice.
    for (QWidget* w : std::initializer_list<QWidget*>{dbg_users, e_usr_katname, e_uucsname, e_ugyf_arkatname,
                                                      e_users_media, e_uvonalkod, e_ucs_sorszam})
        w->installEventFilter(this);
    // Controls whose entering moves the focus on, and the list, whose entering restarts the read timer:
    // they colour themselves.
    for (QWidget* w : std::initializer_list<QWidget*>{e_uid, e_uszul, e_ueletkor, e_usr_katid, e_ukchrc,
                                                      e_uucsid, e_ugyf_arkatid, dbg_users}) {
        // eventFilter acts on focus events only for controls that carry this property; the others
        // pass through it untouched.
        w->setProperty("ownFocusHandlers", true);
        w->installEventFilter(this);
    }
}

// Creates the service on first use and returns the same object afterwards, so a second Service()
// call can read the lastError() of the call before it. The language is set anew each time, which
// makes a language change effective at the next operation.
ClientService& TFR_users::Service() {
    if (!m_service)
        m_service = std::make_unique<ClientService>(*F_Main->DB, F_Main->LanguageCode);
    m_service->setLanguageCode(F_Main->LanguageCode);
    return *m_service;
}

// ---- Reading and showing ---------------------------------------------------------------------------

void TFR_users::ReadClient(int clientId) {
    Service().ReadClient(clientId, CurrentClient);
    showError(Service().lastError());
}

// The list row supplies only the id; the form is filled from the record that ReadClient fetches.
// Without an open list nothing changes.
void TFR_users::ShowClient() {
    if (!usrQ->isOpen())
        return;
    ReadClient(usrQ->toInt(QStringLiteral("u_id")));
    fillForm();
}

// Copies CurrentClient into the controls. Setting a text can run its change handler at once, so
// the order of some lines matters. The caller must have read the record first.
void TFR_users::fillForm() {
    const S_client& c = CurrentClient;
    e_uid->setText(QString::number(c.u_id));
    e_uvonalkod->setText(c.u_vonalkod);
    e_utgsid->setText(c.u_tgsid);
    e_unevelotag->setText(c.u_nevelotag);
    e_uvezeteknev->setText(c.u_vezeteknev);
    e_ukeresztnev->setText(c.u_keresztnev);
    e_ucs_sorszam->setText(QString::number(c.u_sorszam));
    e_tagkod->setText(c.u_tagkod);
    e_users_mediaid->setText(QString::number(c.md_id));
    e_users_media->setText(c.md_media);
    e_szamlaszam->setText(c.u_szamlaszam);
    {
        // The stored YYYYMMDD in the short date form; typed back it reads as the same date.
        const bool known = !c.u_szuletett.isEmpty() && c.u_szuletett != QLatin1String("(null)");
        // Keeps the change handler quiet while the text is set; it is called once below instead.
        const QSignalBlocker block(e_uszl_edit);
        // A stored text "(null)" counts as an unknown date, just like an empty one, and leaves the
        // edit blank.
        e_uszl_edit->setText(known ? BirthDateShown(c.u_szuletett) : QString());
    }
    // Called directly because a text that stays the same emits no signal, and the block above
    // holds back the others. The converted date and the age thus always belong to the client being
    // shown.
    e_uszl_editChange();
    e_usr_katid->setText(QString::number(c.u_kategoria));
    // Has to follow the category id: setting that id runs e_usr_katidChange, which writes this
    // edit from ukatQ and empties it when that list is closed. The record's own code then has the
    // last word.
    e_ukchrc->setText(c.uk_chrcode);
    e_usr_katname->setText(c.uk_name);
    e_ugyf_arkatid->setText(QString::number(c.u_arkategoria));
    e_ugyf_arkatname->setText(c.ak_nev);
    e_magassag->setText(QString::number(c.u_massag));
    e_suly->setText(QString::number(c.u_suly));
    e_orszag->setText(c.u_orszag);
    e_varos->setText(c.u_varos);
    e_irsz->setText(c.u_irsz);
    e_ut->setText(c.u_ut);
    e_hsz->setText(c.u_hsz);
    e_tel->setText(c.u_tel);
    e_fax->setText(c.u_fax);
    e_mobil->setText(c.u_mobil);
    e_email->setText(c.u_email);
    e_web->setText(c.u_web);
    e_munkatel->setText(c.u_munkatel);
    e_munkahely->setText(c.u_munkahely);
    e_munkacim->setText(c.u_munkacim);
    e_adoszam->setText(c.u_adoszam);
    e_rendszam->setText(c.u_rendszam);
    e_md5->setText(c.u_md5_azon);
    cb_foglalhat->setChecked(c.u_foglalhat != 0);
    cb_nyilatkozat->setChecked(c.u_nyilatkozat != 0);
    // 0 stands for a man and every other value for a woman; both buttons are set since their click
    // handlers do not run here.
    rb_no->setChecked(c.u_nem != 0);
    rb_ferfi->setChecked(c.u_nem == 0);
    // Kept next to the displayed text, so that a save can hand over both the balance the operator
    // saw and the one now in the edit.
    m_shownBalance = c.u_egyenleg;
    e_uegyenleg->setText(BalanceText(c.u_egyenleg));
    m_megjegyzes->setPlainText(c.u_megjegyzes);
    setPhoto(c.u_fenykep);
    // The membership query takes no client id, so the filter is what narrows the group grid to
    // this client.
    uuQ->setFilter(QStringLiteral(" uu_userid = ") + QString::number(c.u_id));
    uuQ->setFiltered(true);
    ShowEditsFromStart(this);
}

// Tries the client's own picture, then the default photo, then empties the box.
void TFR_users::setPhoto(const QString& file) {
    // A picture loaded from a file is not a new one, so it must not go into the next save.
    i_arckep->setProperty("tag", 0);
    QImage image;
    if (!file.isEmpty() && FileExistsByOpen(file))
        image.load(file);
    // A null image covers all three cases: no file name, a file that cannot be opened, and a file
    // that is not a readable picture.
    if (image.isNull() && F_Main && FileExistsByOpen(F_Main->DefaultPhoto))
        image.load(F_Main->DefaultPhoto);
    // Without a picture that loads the box is emptied, so that it never goes on showing the photo of
    // the client shown before.
    if (image.isNull())
        i_arckep->clear();
    else
        i_arckep->setPixmap(QPixmap::fromImage(image));
    i_arckep->setVisible(true);
}

// Empties the form for a client who has no row yet; the id 0 marks him as such until SaveClient
// puts the new id there. Only the controls change, while CurrentClient keeps the client read last.
void TFR_users::NewClient() {
    e_uid->setText(QStringLiteral("0"));
    e_ucs_sorszam->setText(QStringLiteral("0"));
    for (QLineEdit* e : {e_uvonalkod, e_utgsid, e_unevelotag, e_uvezeteknev, e_ukeresztnev, e_uszul})
        e->clear();
    {
        // Blocked for the same reason as in fillForm: the direct call that follows does the
        // handler's work exactly once.
        const QSignalBlocker block(e_uszl_edit);
        e_uszl_edit->clear();
    }
    e_uszl_editChange();
    // New clients start in category 1. The change handler looks up the category's code in ukatQ,
    // so only its translated name has to be queried below.
    e_usr_katid->setText(QStringLiteral("1"));
    QString err;
    // uk_name in kv_ukategoriak is a text code that kv_lng_text translates. The language test
    // stands in the join and not in the where clause, so a category without a translation still
    // gives a row, with a null name. The answer is in the shared custQ and has to be read before
    // another query uses it.
    if (SqlSelect(
            F_Main->custQ,
            Sql(QStringLiteral("select lt_text as uk_name from kv_ukategoriak left outer join kv_lng_text"
                               " on lt_code = uk_name and lt_lngcode = ? where uk_id = 1"),
                {F_Main->LanguageCode}),
            err))
        e_usr_katname->setText(F_Main->custQ->str(QStringLiteral("uk_name")));
    else {
        e_usr_katname->clear();
        showError(err);
    }
    e_ugyf_arkatid->setText(QStringLiteral("0"));
    for (QLineEdit* e :
         {e_ugyf_arkatname, e_magassag, e_suly, e_orszag, e_varos, e_irsz, e_ut, e_hsz, e_tel, e_fax, e_mobil,
          e_email, e_web, e_munkatel, e_munkahely, e_munkacim, e_adoszam, e_rendszam})
        e->clear();
    cb_foglalhat->setChecked(true);
    cb_nyilatkozat->setChecked(false);
    e_uegyenleg->setText(QStringLiteral("0"));
    // Matches the "0" just put into the balance edit, so both values agree until the operator
    // types a balance.
    m_shownBalance = Money();
    rb_ferfi->setChecked(true);
    rb_no->setChecked(false);
    for (QLineEdit* e : {e_tagkod, e_users_mediaid, e_users_media, e_szamlaszam, e_md5})
        e->clear();
    m_megjegyzes->clear();
    // An empty file name leads to the default photo and resets the tag, so a picture taken for the
    // client before is not saved with the new one.
    setPhoto(QString());
    // Filters on 0, the id that the unsaved form carries, so the former client's groups disappear.
    uuQ->setFilter(QStringLiteral(" uu_userid = 0"));
    uuQ->setFiltered(true);
    e_uvezeteknev->setFocus();
}

// ---- Saving ------------------------------------------------------------------------------------------

ClientForm TFR_users::formValues() const {
    ClientForm f;
    f.id = wholeNumber(e_uid->text());
    f.vonalkod = e_uvonalkod->text();
    f.tgsid = e_utgsid->text();
    f.nevelotag = e_unevelotag->text();
    f.vezeteknev = e_uvezeteknev->text();
    f.keresztnev = e_ukeresztnev->text();
    // The converted date goes along with the typed text in the next line, which lets the check
    // compare or reject the original entry.
    f.szuletett = e_uszul->text();
    f.szuletettTyped = e_uszl_edit->text();
    f.magassag = e_magassag->text();
    f.suly = e_suly->text();
    f.orszag = e_orszag->text();
    f.varos = e_varos->text();
    f.irsz = e_irsz->text();
    f.ut = e_ut->text();
    f.hsz = e_hsz->text();
    f.tel = e_tel->text();
    f.fax = e_fax->text();
    f.mobil = e_mobil->text();
    f.email = e_email->text();
    f.web = e_web->text();
    f.munkatel = e_munkatel->text();
    f.munkahely = e_munkahely->text();
    f.munkacim = e_munkacim->text();
    f.adoszam = e_adoszam->text();
    f.rendszam = e_rendszam->text();
    f.foglalhat = cb_foglalhat->isChecked();
    f.nyilatkozat = cb_nyilatkozat->isChecked();
    f.megjegyzes = m_megjegyzes->toPlainText();
    f.egyenleg = e_uegyenleg->text();
    f.shownEgyenleg = m_shownBalance;
    // Whatever is not marked as a man is sent as a woman, the counterpart of the test on u_nem in
    // fillForm.
    f.woman = !rb_ferfi->isChecked();
    f.sorszam = e_ucs_sorszam->text();
    f.katid = e_usr_katid->text();
    f.arkatid = e_ugyf_arkatid->text();
    f.tagkod = e_tagkod->text();
    f.mediaid = e_users_mediaid->text();
    f.szamlaszam = e_szamlaszam->text();
    // Only a newly taken picture is sent. Without this test the default photo on display would go
    // along as if it were the client's own.
    if (i_arckep->property("tag").toInt() != 0)
        f.photo = i_arckep->pixmap().toImage();
    return f;
}

// Checks the form without saving it and shows the first problem as a message. The surname and
// first name are written back even when the check fails, so the operator goes on with the texts
// that were checked.
bool TFR_users::ValidateClient() {
    // The leading :: selects the free function; the plain name would mean this member.
    const ClientChecked c = ::ValidateClient(formValues());
    e_uvezeteknev->setText(c.vezeteknev);
    e_ukeresztnev->setText(c.keresztnev);
    if (!c.messageKey.isEmpty()) {
        F_Main->AddMessage(c.messageKey, 0, true);
        return false;
    }
    return true;
}

// Collects the settings, lets the service check and store the form, then brings the letter bar,
// the list and the form into line with the stored row.
void TFR_users::SaveClient() {
    ClientSaveOptions options;
    options.clubId = F_Main->ClubId;
    options.cardAutoValidate = F_Main->CardAutoValidate;
    options.barcodeAutoValidate = F_Main->BarcodeAutoValidate;
    options.pictureDir = F_Main->PictureDir;
    const ClientSaveResult r = Service().SaveClient(formValues(), options);
    // Written back before the outcome is looked at, so the names on the form are the checked ones
    // after a refused save too.
    e_uvezeteknev->setText(r.checked.vezeteknev);
    e_ukeresztnev->setText(r.checked.keresztnev);
    // A database error text takes precedence over a message key. In both cases the method returns
    // with the rest of the form untouched, so the operator can correct it and save again.
    if (!r.ok) {
        if (!r.error.isEmpty())
            showError(r.error);
        else if (!r.messageKey.isEmpty())
            F_Main->AddMessage(r.messageKey, 0, true);
        return;
    }
    if (r.inserted) {
        // The form names the new client at once, so that a second F2 updates him instead of inserting
        // him again.
        e_uid->setText(QString::number(r.id));
        e_uvonalkod->setText(r.barcode);
    }
    // The bar is rebuilt (a new or changed surname may bring or take an initial) before the list is
    // read again with the saved client's letter and put on him: the bar's current letter, the list
    // and the pop-ups over it then agree.
    BuildLetterBar();
    const QString surname = r.checked.vezeteknev;
    // An empty surname passes a null letter, the value that the bar's button without a caption
    // stands for. The surname is the checked one, not the text as first typed.
    m_list->FilterByLetter(surname.isEmpty() ? QChar() : FoldInitial(surname.at(0)), true);
    showError(m_list->lastError());
    // Comes after the filter, because the client can be found only once the list holds his letter.
    F_Main->LocateInt(usrQ, QStringLiteral("u_id"), r.id);
    F_Main->AddMessage(r.messageKey, 1, true);
    // The form shows the client as stored now: his balance edit then stands for the stored balance, and
    // a second save changes nothing that the operator did not type again.
    if (r.id != 0) {
        ReadClient(r.id);
        fillForm();
    }
}

// Called back by the photo screen. The client screen is shown first, while PhotoPending still
// keeps FrameShown from replacing the form's client with the list's row; then the form is saved
// with its picture.
void TFR_users::ReturnAndSave() {
    F_Main->ShowFrames(this, FR_usersbutt);
    SaveClient();
}

// ---- The client list -----------------------------------------------------------------------------

void TFR_users::OpenLists() {
    m_list->setLanguageCode(F_Main->LanguageCode);
    m_list->OpenLists();
    for (const QString& e : m_list->openErrors())
        showError(e);
}

void TFR_users::BuildLetterBar() {
    m_list->BuildLetterBar();
    showError(m_list->lastError());
}

// The key is what InitialKeyOf returns for a key press or the character of a letter button; the
// first button passes 0. The buttons force the filter, key presses do not.
void TFR_users::FilterByInitial(int key, bool force) {
    m_list->FilterByInitial(key, force);
    showError(m_list->lastError());
}

void TFR_users::LocateClient(int clientId) {
    m_list->LocateClient(clientId);
    showError(m_list->lastError());
}

// Replaces the whole row of buttons by one for each letter the list object reports. It runs on the
// list's signal, so BuildLetterBar does not have to call it.
void TFR_users::rebuildLetterButtons() {
    for (const S_betuk& b : std::as_const(Betuk))
        delete b.button;
    Betuk.clear();
    const QList<QChar>& letters = m_list->letters();
    // The width stays fractional so that rounding does not add up. With 30 letters on the 673
    // pixel panel it is 669 / 30 = 22.3: the buttons are 22 wide, the second starts at 24, and the
    // last at 648 and ends at 670. Without letters the loop does not run and the quotient is never
    // used.
    const double w = double(p_szuro->width() - 4) / double(letters.size());
    for (int i = 0; i < letters.size(); ++i) {
        const QChar letter = letters.at(i);
        const QString caption =
            i == 0 ? QStringLiteral("*") : (letter.isNull() ? QString() : QString(letter));
        QPushButton* b = SpeedButton(p_szuro, "", caption, QRect(int(i * w + 2), 2, int(w), 18));
        if (i == 0)
            connect(b, &QPushButton::clicked, this, [this] { FilterByInitial(0, true); });
        else
            connect(b, &QPushButton::clicked, this, [this, b] {
                // The letter is read from the button's own caption at the click; a button without
                // a caption gives key 0, like the first one.
                const QString c = b->text();
                FilterByInitial(c.isEmpty() ? 0 : c.at(0).unicode(), true);
            });
        // Qt keeps a child hidden when it is added to a parent already on screen, so each new
        // button has to be shown.
        b->show();
        // The first entry is recorded as "*" whatever letters() holds there, in step with its
        // caption.
        Betuk.append(S_betuk{i == 0 ? QChar(QLatin1Char('*')) : letter, b});
    }
}

void TFR_users::showListCounts() {
    l_user_recnum->setText(QString::number(usrQ->recordCount()));
    // Three decimals, so 0.0421 seconds reads "0.042".
    l_user_delay->setText(QString::number(m_list->lastQuerySeconds(), 'f', 3));
}

// ---- Operations of other screens --------------------------------------------------------------------

bool TFR_users::IsReferenced(int clientId) {
    const bool referenced = Service().IsReferenced(clientId, &RefTable);
    if (!RefTable.isEmpty())
        F_Main->AddMessage(FormatDelRef(F_Main->GetLngText(QStringLiteral("delref")), RefTable), 0, false);
    return referenced;
}

// Deletes the client on the form, found by its id edit and not by the list's current row. An
// unsaved form has id 0 and nothing happens.
void TFR_users::DeleteClient() {
    const int id = wholeNumber(e_uid->text());
    if (id <= 0)
        return;
    // A client that something refers to, or whose balance is not zero, stays; "du_ref" offers to make
    // him inactive instead.
    const DeleteResult r = DeleteWithGuard(
        ClientDeleteGuard, id, {QStringLiteral("user_delok"), QStringLiteral("du_ref"), [this](int client) {
                                    // Shows its own error, so the code below has nothing left to
                                    // report when making the client inactive fails.
                                    if (Service().DeactivateClient(client))
                                        return true;
                                    showError(Service().lastError());
                                    return false;
                                }});
    // The blocking table stays in RefTable even when the client was then made inactive; only a
    // real deletion clears it.
    if (r.outcome == DeleteOutcome::Referenced)
        RefTable = r.refTable;
    // A client made inactive is handled like a deleted one from here on: the list is read again
    // and the form moves to another client.
    const bool gone = r.outcome == DeleteOutcome::Deleted || r.deactivated;
    if (!gone)
        return;
    if (r.outcome == DeleteOutcome::Deleted)
        RefTable.clear();
    // The client leaves the list; the bar loses his initial when he was its last client, and the list
    // goes on holding the letter the bar stands on.
    QString err;
    usrQ->refresh(&err);
    showError(err);
    BuildLetterBar();
    m_list->FilterByLetter(m_list->currentLetter(), false);
    showError(m_list->lastError());
    // The form still shows the client who is gone, so it is filled from the list's present row at
    // once, without waiting for the timer.
    ShowClient();
}

bool TFR_users::AddToBalance(int clientId, Money amount) {
    // Without a client there is nothing to book, and that counts as success, so a caller need not
    // treat a sale without a client separately.
    if (clientId == 0)
        return true;
    const bool ok = Service().AddToBalance(clientId, amount);
    if (!ok) {
        showError(Service().lastError());
        return false;
    }
    // The amount is already booked at this point, so a refresh that fails does not turn the result
    // into false.
    QString err;
    usrQ->refresh(&err);
    return true;
}

// While Ready is false the answer is false and *balance is left as it was, so the caller has to
// give it a starting value. A failed query shows its error here.
bool TFR_users::WithinDebtTolerance(int clientId, Money* balance) {
    if (!F_Main->Ready)
        return false;
    const bool within = Service().WithinDebtTolerance(clientId, balance);
    showError(Service().lastError());
    return within;
}

// False can mean a refusal, a failed query or that Ready is not set yet; only the failed query
// shows an error text.
bool TFR_users::CanDebitBalance(int clientId, Money amount) {
    if (!F_Main->Ready)
        return false;
    const bool can = Service().CanDebitBalance(clientId, amount);
    showError(Service().lastError());
    return can;
}

// A zero result can also mean that Ready is not set, so it does not prove a settled balance.
Money TFR_users::GetBalance(int clientId) {
    if (!F_Main->Ready)
        return Money();
    const Money b = Service().GetBalance(clientId);
    showError(Service().lastError());
    return b;
}

QString TFR_users::GetClientName(int clientId) {
    if (!F_Main->Ready)
        return QString();
    const QString name = Service().GetClientName(clientId);
    showError(Service().lastError());
    return name;
}

void TFR_users::GetMemberCode(int clientId, QString& code) {
    code = Service().GetMemberCode(clientId, CurrentClient);
    showError(Service().lastError());
}

// Needs a logged-in operator as well as Ready. The 0 returned without them is also the value for a
// man.
int TFR_users::GetSex(int clientId) {
    if (!F_Main->Ready || !F_Main->OperatorLoggedIn())
        return 0;
    const int sex = Service().GetSex(clientId);
    showError(Service().lastError());
    return sex;
}

// The Find methods share one pattern: ask the service, show its error if there is one, pass its
// result on. They move neither the list nor the form.
int TFR_users::FindByBarcode(const QString& code) {
    const int id = Service().FindByBarcode(code);
    showError(Service().lastError());
    return id;
}

int TFR_users::FindByCard(const QString& cardId) {
    const int id = Service().FindByCard(cardId);
    showError(Service().lastError());
    return id;
}

int TFR_users::FindByPhone(const QString& phone) {
    const int id = Service().FindByPhone(phone);
    showError(Service().lastError());
    return id;
}

int TFR_users::FindByMobile(const QString& mobile) {
    const int id = Service().FindByMobile(mobile);
    showError(Service().lastError());
    return id;
}

int TFR_users::FindByFinger(int fingerId) {
    const int id = Service().FindByFinger(fingerId);
    showError(Service().lastError());
    return id;
}

// EnrollFinger does not take its id from here but from ReserveFingerId.
int TFR_users::NextFingerId() {
    const int id = Service().NextFingerId();
    showError(Service().lastError());
    return id;
}

// RemoveFinger reads 0 as a client who has no finger enrolled.
int TFR_users::GetFingerId(int clientId) {
    const int id = Service().GetFingerId(clientId);
    showError(Service().lastError());
    return id;
}

void TFR_users::SetFingerId(int clientId, int fingerId) {
    fingerIdChanged(Service().SetFingerId(clientId, fingerId));
}

// Common ending of storing, taking over and clearing a finger id. It has to come directly after
// the service call, because it reads that call's lastError(). After a success the list is read
// again so that its rows carry the change.
void TFR_users::fingerIdChanged(bool stored) {
    if (!stored) {
        showError(Service().lastError());
        return;
    }
    QString err;
    usrQ->refresh(&err);
    showError(err);
}

// Identifies the finger first. An unknown one gets a reserved id, is enrolled at the server and
// only then stored with the client; one that is known already is moved to this client without a
// new enrolment, unless an operator owns it.
void TFR_users::EnrollFinger() {
    // Surname and first name as on the form, joined as "Surname_Firstname"; it is used only for a
    // new enrolment.
    const QString textKey = e_uvezeteknev->text() + QLatin1Char('_') + e_ukeresztnev->text();
    const int clientId = wholeNumber(e_uid->text());
    // A finger enrolled for a form not saved yet would belong to no row, and its id would be handed out
    // again: the client is saved first.
    if (clientId <= 0) {
        F_Main->AddMessage(QStringLiteral("fr_nosave"), 0, true);
        return;
    }
    const int known = F_Main->FingerIdentifySilent();
    // -1 is taken as a finger that is not enrolled yet; any other value is used as its id.
    if (known == -1) {
        const int fingerId = Service().ReserveFingerId();
        // 0 means that no id could be reserved, so nothing is sent to the finger server.
        if (fingerId == 0) {
            showError(Service().lastError());
            F_Main->AddMessage(QStringLiteral("ifr_user"), 0, true);
            return;
        }
        // The wrapper shows the result; only a finger the server stored is the client's.
        if (F_Main->FingerEnroll(fingerId, textKey) != 0)
            return;
        SetFingerId(clientId, fingerId);
        return;
    }
    // An operator's finger stays the operator's: the login would refuse it once a client holds it.
    const int operatorFinger = Service().IsOperatorFinger(known);
    // The answer has three values: above 0 the finger is an operator's, 0 it is not, below 0 the
    // check failed. A failed check stops the takeover as well, since the owner is then not known.
    if (operatorFinger != 0) {
        if (operatorFinger < 0)
            showError(Service().lastError());
        else
            F_Main->AddMessage(QStringLiteral("fr_oper"), 0, true);
        return;
    }
    F_Main->AddMessage(QStringLiteral("fr_exists"), 1, true);
    // The client gets the id under which the finger is already known, so the server's data stays
    // as it is.
    fingerIdChanged(Service().TakeOverFingerId(clientId, known));
}

// Undoes EnrollFinger in the same order, server first and database second. The finger id is asked
// from the service, since the form does not show it.
void TFR_users::RemoveFinger() {
    const int clientId = wholeNumber(e_uid->text());
    const int fingerId = GetFingerId(clientId);
    if (fingerId == 0) {
        F_Main->AddMessage(QStringLiteral("ifr_user"), 0, true);
        return;
    }
    // The id stays while the server keeps the finger (down, or refusing): it is cleared only when the
    // server removed it.
    if (F_Main->FingerRemove(fingerId) != 0)
        return;
    fingerIdChanged(Service().ClearFingerId(clientId, fingerId));
}

// Adds the form's client to the group in e_uucsid or takes him out of it; the service decides
// which and reports it. A group is chosen by the picker or by moving in the membership grid, as
// both write that edit.
void TFR_users::ToggleGroup() {
    const int clientId = wholeNumber(e_uid->text());
    const int groupId = wholeNumber(e_uucsid->text());
    QString err;
    switch (Service().ToggleGroup(clientId, groupId, F_Main->ClubId)) {
    case ClientService::ToggleOutcome::Invalid:
        F_Main->AddMessage(QStringLiteral("err_ucspm"), 0, true);
        return;
    case ClientService::ToggleOutcome::Failed:
        showError(Service().lastError());
        return;
    case ClientService::ToggleOutcome::Removed:
        // The membership query may still be closed, for instance after a failed load; then it is
        // opened instead of refreshed, so the change shows either way.
        if (uuQ->isOpen())
            uuQ->refresh(&err);
        else
            SqlSelect(uuQ, ClientGroupService::MembershipSql(), err);
        showError(err);
        return;
    // After an addition the client list is read again and the form is filled anew, while a removal
    // changes only the membership list.
    case ClientService::ToggleOutcome::Added:
        if (uuQ->isOpen())
            uuQ->refresh(&err);
        else
            SqlSelect(uuQ, ClientGroupService::MembershipSql(), err);
        showError(err);
        usrQ->refresh(&err);
        ShowClient();
        return;
    }
}

// ---- Handlers -------------------------------------------------------------------------------------------

void TFR_users::FrameShown() {
    // The category and membership lists are refreshed on every showing, since other screens can
    // change them. The client list is opened here if need be but not read again.
    if (F_Main->Ready) {
        QString err;
        // The lists are loaded at login; a screen shown before any load opens them itself.
        if (!usrQ->isOpen() && F_Main->OperatorLoggedIn()) {
            OpenLists();
        } else {
            // This branch also runs when the client list is closed and no operator is logged in;
            // the tests then skip each list that is not open.
            if (ukatQ->isOpen() && !ukatQ->refresh(&err))
                showError(err);
            if (uuQ->isOpen() && !uuQ->refresh(&err))
                showError(err);
        }
    }
    // Has to come before PhotoPending is cleared: the grid's focus event goes through eventFilter,
    // which restarts the read timer unless a picture is waiting.
    dbg_users->setFocus();
    // The form catches up with a list that other screens moved while this one was hidden (not while a
    // picture taken for the form's client waits to be saved).
    if (!PhotoPending && usrQ->isOpen() && usrQ->recNo() >= 0 &&
        usrQ->toInt(QStringLiteral("u_id")) != wholeNumber(e_uid->text())) {
        // The read goes through the timer as after a scroll, so showing the screen and moving on
        // in the list at once still cost one read.
        user_read_timer->stop();
        user_read_timer->start();
    }
    // Cleared last, because the focus change and the test above both depend on it. It thus
    // protects the form for one showing.
    PhotoPending = false;
}

// The form follows the list only while the screen is shown: other screens move the shared list (their
// client pop-ups, a balance booked at the buffet), and a read of the list's client there would put
// another client into the current-client record that the reception desk is working with.
void TFR_users::usrQAfterScroll() {
    if (F_Main && F_Main->Ready && isVisible()) {
        user_read_timer->stop();
        user_read_timer->start();
    }
}

void TFR_users::user_read_timerTimer() {
    user_read_timer->stop();
    // Tested again because the screen may have been hidden during the 600 ms since the scroll.
    if (isVisible())
        ShowClient();
}

void TFR_users::uuQAfterScroll() {
    // Without a membership row the group edits keep their content, so a group picked for a client
    // who has none yet stays there for F3.
    if (uuQ->recNo() < 0)
        return;
    e_uucsid->setText(uuQ->str(QStringLiteral("uu_ucsop")));
    e_uucsname->setText(uuQ->str(QStringLiteral("ucs_csoport")));
}

// Converts the typed date at every change: first to the display form, kept in the hidden edit,
// then from there to the stored form, from which the age is counted up to today. An empty text
// clears both results. fillForm and NewClient call it directly while the edit's signals are
// blocked.
void TFR_users::e_uszl_editChange() {
    const QString typed = e_uszl_edit->text();
    if (typed.isEmpty()) {
        e_uszul->clear();
        e_ueletkor->clear();
        return;
    }
    const QString shown = BirthDateShown(typed);
    e_uszul->setText(shown);
    e_ueletkor->setText(QString::number(AgeInYears(BirthDateStored(shown), Clock::today())));
}

void TFR_users::e_uvonalkodChange() {
    // "AB12" becomes "*AB12*"; an empty edit gives "**", the label's first text.
    l_vonalkod->setText(QLatin1Char('*') + e_uvonalkod->text() + QLatin1Char('*'));
}

void TFR_users::e_usr_katidChange() {
    const int id = wholeNumber(e_usr_katid->text());
    // The code of the category with that id (the row the picker chose, or the one the form shows).
    const int row = ukatQ->isOpen() && id != 0 ? ukatQ->find(QStringLiteral("uk_id"), id) : -1;
    // Row -1 covers a closed list, an id of 0 or an unreadable one, and an id that is not found.
    // The code is emptied in all of them, so it never belongs to an earlier category.
    e_ukchrc->setText(row >= 0 ? ukatQ->valueAt(row, QStringLiteral("uk_chrcode")).toString() : QString());
}

// Passes the form's id and the bar code as it stands in the edit. A client not saved yet has id 0,
// and the click does nothing.
void TFR_users::sb_bcvalidClick() {
    const int id = wholeNumber(e_uid->text());
    if (id <= 0)
        return;
    if (!Service().ReleaseBarcode(id, e_uvonalkod->text())) {
        showError(Service().lastError());
        return;
    }
    QString err;
    usrQ->refresh(&err);
    F_Main->AddMessage(QStringLiteral("bc_valid"), 1, true);
}

// The same steps as for the bar code, with the card number in its place.
void TFR_users::sb_magnetvalidClick() {
    const int id = wholeNumber(e_uid->text());
    if (id <= 0)
        return;
    if (!Service().ReleaseCard(id, e_utgsid->text())) {
        showError(Service().lastError());
        return;
    }
    QString err;
    usrQ->refresh(&err);
    F_Main->AddMessage(QStringLiteral("mg_valid"), 1, true);
}

void TFR_users::sb_emailClick() {
    // Takes the address from the record read last and not from the edit, so a changed address
    // counts only after saving.
    if (CurrentClient.u_id == 0 || CurrentClient.u_email.isEmpty())
        return;
    const QUrl url = MailtoUrl(CurrentClient.u_email);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void TFR_users::sb_tartClick() {
    // A disabled button emits no click, so this test matters for calls that do not come from the
    // button.
    if (!sb_tart->isEnabled())
        return;
    // The debt screen is looked up by name and may not exist yet; the button then does nothing.
    QWidget* debts = FindForm(QStringLiteral("FR_tartozasok"));
    if (!debts)
        return;
    // The debt screen loads a client when its id edit changes to him: emptied first, so that the same
    // client is loaded again.
    SetScreenEditText(QStringLiteral("FR_tartozasok"), QStringLiteral("e_tartozas_uid"), QString());
    SetScreenEditText(QStringLiteral("FR_tartozasok"), QStringLiteral("e_tartozas_uid"), e_uid->text());
    // The flag may still be set from an earlier opening by the reception desk, so it is cleared
    // before the screen is shown.
    if (auto frame = qobject_cast<TFrameBase*>(debts))
        frame->FromReception = false;
    F_Main->ShowFrames(debts, FindForm(QStringLiteral("FR_tartozasokbutt")));
}

// The web identifier by mail: the e-mail screen filled for the client's address, then shown.
void TFR_users::sb_sendmd5Click() {
    // Address and identifier are read from the edits here, unlike the e-mail button, which uses
    // CurrentClient. Both have to be filled and the e-mail screen has to exist.
    if (!sb_sendmd5->isEnabled() || e_email->text().isEmpty() || e_md5->text().isEmpty() || !FR_email)
        return;
    FR_email->PrepareMail(QStringLiteral("Web-azonosító"), e_email->text(),
                          QStringLiteral("Web-azonosító: ") + e_md5->text());
    F_Main->ShowFrames(FR_email, FR_email_butt);
}

// Receives the focus and key events of the controls registered in buildForm. Focus events always
// go on to the control; a key goes on only when its handler returns false.
bool TFR_users::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        QWidget* w = qobject_cast<QWidget*>(watched);
        // Some controls are registered for their keys alone; their focus events need no work here.
        if (!w || !w->property("ownFocusHandlers").toBool())
            return false;
        if (event->type() == QEvent::FocusOut) {
            F_Main->ControlExit(w);
            return false;
        }
        F_Main->ControlEnter(w);
        if (w == dbg_users) {
            // Entering the list brings the form back to the list's row, except while a picture
            // waits to be saved with the form's client.
            if (!PhotoPending) {
                user_read_timer->stop();
                user_read_timer->start();
            }
        } else if (w == e_uid) {
            // From here on read-only fields pass the focus to a field that can be edited, so
            // tabbing skips them. The move makes the first field lose the focus, which comes back
            // through this filter and reaches ControlExit, so each ControlEnter gets its
            // counterpart.
            e_uvonalkod->setFocus();
        } else if (w == e_uszul || w == e_ueletkor) {
            e_magassag->setFocus();
        } else if (w == e_usr_katid || w == e_ukchrc) {
            e_usr_katname->setFocus();
        } else if (w == e_uucsid) {
            e_uucsname->setFocus();
        } else if (w == e_ugyf_arkatid) {
            e_ugyf_arkatname->setFocus();
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto ke = static_cast<QKeyEvent*>(event);
        // Both edits use the bar code's typing rules and never reach the quick search. The cast
        // holds because these two objects are line edits.
        if (watched == e_uvonalkod || watched == e_ucs_sorszam)
            return uvonalkodKeyPress(static_cast<QLineEdit*>(watched), ke);
        return keyDown(watched, ke);
    }
    return TFrameBase::eventFilter(watched, event);
}

bool TFR_users::uvonalkodKeyPress(QLineEdit* edit, QKeyEvent* event) {
    // Bar codes hold digits and capital letters: a small letter is typed as its capital, every other
    // character is dropped. Keys that type nothing (arrows, Delete) and backspace work as usual.
    const QString t = event->text();
    if (t.isEmpty())
        return false;
    const char16_t c = t.at(0).unicode();
    if (c == 8 || c == 0x7F)
        return false;
    if (c >= u'a' && c <= u'z') {
        // Inserted through the edit, so a selection is replaced as in normal typing. 'k' is 107,
        // and 107 - 97 + 65 = 75 is 'K'. Returning true keeps the small letter itself from being
        // added.
        edit->insert(QString(QChar(char16_t(c - u'a' + u'A'))));
        return true;
    }
    // Left to the edit, which types the character as usual.
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
        return false;
    // Swallows the rest, for example a space, a hyphen or an accented letter.
    return true;
}

// Sets up the quick search for the control that got the key: its columns, the list to search, and
// the edits that receive the chosen name and id. The columns are cleared first in every branch, or
// those of the last search would stay. The result tells whether the key was used up.
bool TFR_users::keyDown(QObject* watched, QKeyEvent* e) {
    TF_Main* m = F_Main;
    if (watched == dbg_users) {
        const int vk = QuickVirtualKey(e);
        // The virtual keys 33 to 40 are Page Up, Page Down, End, Home and the four arrows.
        if (vk >= 33 && vk <= 40)
            return false; // the grid moves by itself
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("id"), 30, true);
        m->AddQuickField(QStringLiteral("name"), 150, true);
        m->AddQuickField(QStringLiteral("cim"), 200, true);
        m->QuickNoRefresh();
        // The list is narrowed to the typed initial before the search opens on it. Without force,
        // unlike a click on the letter bar.
        if (const int key = InitialKeyOf(e))
            FilterByInitial(key, false);
        // No edits are passed, since the search moves the list itself and the form then follows
        // through the timer.
        return m->QuickLocateKey(usrQ, nullptr, nullptr, e, QStringLiteral("id"), QStringLiteral("name"),
                                 dbg_users);
    }
    if (watched == e_usr_katname) {
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("uk_id"), 30, true);
        m->AddQuickField(QStringLiteral("uk_chrcode"), 30, true);
        m->AddQuickField(QStringLiteral("uk_name"), 150, true);
        // The chosen id goes into e_usr_katid, whose change handler then fills in the category
        // code.
        return m->QuickLocateKey(ukatQ, e_usr_katname, e_usr_katid, e, QStringLiteral("uk_id"),
                                 QStringLiteral("uk_name"));
    }
    if (watched == e_uucsname) {
        // The groups belong to the group screen; until that screen exists the key is treated as
        // ordinary typing.
        DataSet* groups = FR_ugyfelcsop ? FR_ugyfelcsop->ucsopQ : nullptr;
        if (!groups)
            return false;
        // Opened on the first key press if it was not loaded before, because the search needs its
        // rows.
        if (!groups->isOpen())
            FR_ugyfelcsop->OpenList();
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("ucs_id"), 30, true);
        m->AddQuickField(QStringLiteral("ucs_csoport"), 150, true);
        return m->QuickLocateKey(groups, e_uucsname, e_uucsid, e, QStringLiteral("ucs_id"),
                                 QStringLiteral("ucs_csoport"));
    }
    if (watched == e_ugyf_arkatname) {
        DataSet* categories = PriceCategoryList();
        if (!categories)
            return false;
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("ak_id"), 30, true);
        m->AddQuickField(QStringLiteral("ak_nev"), 150, true);
        return m->QuickLocateKey(categories, e_ugyf_arkatname, e_ugyf_arkatid, e, QStringLiteral("ak_id"),
                                 QStringLiteral("ak_nev"));
    }
    if (watched == e_users_media) {
        QString err;
        // Read again at every key, because custQ is shared and may hold another query's rows by
        // now.
        SqlSelect(m->custQ, Sql(QStringLiteral("select * from kv_media")), err);
        showError(err);
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("md_id"), 30, true);
        m->AddQuickField(QStringLiteral("md_media"), 150, true);
        return m->QuickLocateKey(m->custQ, e_users_media, e_users_mediaid, e, QStringLiteral("md_id"),
                                 QStringLiteral("md_media"));
    }
    return false;
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_usersbutt::TFR_usersbutt() : TButtonFrameBase("TFR_usersbutt", "FR_usersbutt") {
    // The number given to each button is that of its function key, the same as in its caption. The
    // handlers hold no client data and pass the work on to FR_users or another screen.
    gb_usersmuv = CreateGroup("gb_usersmuv", QStringLiteral("[ Ügyfél műveletek ]"));
    sb_kereses = AddKeyButton(1, "sb_kereses", QStringLiteral("F1 - Keresés"),
                              [this](QObject* s) { sb_keresesClick(s); });
    sb_save =
        AddKeyButton(2, "sb_save", QStringLiteral("F2 - Mentés"), [this](QObject* s) { sb_saveClick(s); });
    sb_ucsadd = AddKeyButton(3, "sb_ucsadd", QStringLiteral("F3 - Ügyfélcsoport + / -"),
                             [this](QObject* s) { sb_ucsaddClick(s); });
    sb_new = AddKeyButton(4, "sb_new", QStringLiteral("F4 - Új"), [this](QObject* s) { sb_newClick(s); });
    sb_copy = AddKeyButton(5, "sb_copy", QStringLiteral("F5 - Ügyfél műveletek"),
                           [this](QObject* s) { sb_copyClick(s); });
    sb_users6 = AddKeyButton(6, "sb_users6", QStringLiteral("F6 - Ujjlenyomat felvitel"),
                             [this](QObject* s) { sb_users6Click(s); });
    sb_users7 = AddKeyButton(7, "sb_users7", QStringLiteral("F7 - Nyomtatás"),
                             [this](QObject* s) { sb_users7Click(s); });
    sb_del = AddKeyButton(8, "sb_del", QStringLiteral("F8 - Törlés"), [this](QObject* s) { sb_delClick(s); });
    sb_capimage = AddKeyButton(9, "sb_capimage", QStringLiteral("F9 - Arckép elmentése   "),
                               [this](QObject* s) { sb_capimageClick(s); });
    sb_ucsopmodule = AddKeyButton(10, "sb_ucsopmodule", QStringLiteral("F10 - Ügyfécsoportok"),
                                  [this](QObject* s) { sb_ucsopmoduleClick(s); });
    sb_users11 = AddKeyButton(11, "sb_users11", QStringLiteral("F11 - Ujjlenyomat törlése"),
                              [this](QObject* s) { sb_users11Click(s); });
    sb_users12 = AddKeyButton(12, "sb_users12", QStringLiteral("F12 - Névnapok"),
                              [this](QObject* s) { sb_users12Click(s); });
}

void TFR_usersbutt::sb_keresesClick(QObject*) {
    if (FR_filter && FR_users)
        FR_filter->ToggleForGrid(FR_users->dbg_users);
}

void TFR_usersbutt::sb_saveClick(QObject*) {
    FR_users->SaveClient();
}

void TFR_usersbutt::sb_ucsaddClick(QObject*) {
    FR_users->ToggleGroup();
}

void TFR_usersbutt::sb_newClick(QObject*) {
    FR_users->NewClient();
}

void TFR_usersbutt::sb_copyClick(QObject*) {
    // The client of the list's current row (not of the form) goes to the reception desk.
    DataSet* list = FR_users->usrQ;
    // A closed list or one without a current row gives 0, so the desk does not go on with an id
    // set earlier.
    F_Main->CurrentClientId = list->isOpen() && list->recNo() >= 0 ? list->toInt(QStringLiteral("u_id")) : 0;
    F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
}

void TFR_usersbutt::sb_users6Click(QObject*) {
    FR_users->EnrollFinger();
}

void TFR_usersbutt::sb_users7Click(QObject*) {
    // The client of the list's current row (not of the form) goes to the print screen.
    DataSet* list = FR_users->usrQ;
    FR_usrprint->SetCardClient(list->isOpen() && list->recNo() >= 0 ? list->toInt(QStringLiteral("u_id"))
                                                                    : 0);
    // With a magnetic card printer the card is printed at once, otherwise the print screen opens.
    // Both use the client set just before, so that call has to come first.
    if (F_Main->MagnetPrinter)
        FR_usrprint->PrintMagneticCard();
    else
        F_Main->ShowFrames(FR_usrprint, FR_usrprint_butt);
}

void TFR_usersbutt::sb_delClick(QObject*) {
    // The question comes before any check; whether the client can really be deleted is found out
    // in DeleteClient.
    if (F_Main->AskYesNo(QStringLiteral("del_user")))
        FR_users->DeleteClient();
}

void TFR_usersbutt::sb_capimageClick(QObject*) {
    // The form keeps its client while the photo is taken.
    FR_users->PhotoPending = true;
    // Gives the photo screen the frames to return to, the picture box to fill, and the callback
    // that returns here and saves.
    FR_fenykep->OpenFor(FR_users, FR_usersbutt, FR_users->i_arckep, [] { FR_users->ReturnAndSave(); });
}

void TFR_usersbutt::sb_ucsopmoduleClick(QObject*) {
    F_Main->ShowFrames(FR_ugyfelcsop, FR_ugyfelcsopbutt);
}

void TFR_usersbutt::sb_users11Click(QObject*) {
    FR_users->RemoveFinger();
}

void TFR_usersbutt::sb_users12Click(QObject*) {
    F_Main->ShowFrames(FindForm(QStringLiteral("FR_nevnapok")), FindForm(QStringLiteral("FR_nevnapok_butt")));
}

// ---- Shared helpers ------------------------------------------------------------------------------------

const S_client& CurrentClientRecord() {
    // A lasting empty record, since the function returns a reference. With a screen the reference
    // is to its live record, so a caller that keeps it sees the next client after the next read.
    static const S_client empty;
    return FR_users ? FR_users->CurrentClient : empty;
}

// Looks for a list in three steps: the query of the screen that owns it, a private query made by
// an earlier call, and at last a new private one. The result is null only without F_Main. A query
// found on a screen is returned as it is, open or not.
DataSet* ScreenListOrOwn(const QString& screen, const QString& query, const QString& ownName,
                         const QString& keyField, const Sql& sql) {
    if (QWidget* form = FindForm(screen))
        if (auto q = form->findChild<DataSet*>(query))
            return q;
    if (!F_Main)
        return nullptr;
    // Searches direct children only, so a query of the same name inside some screen is not taken
    // for the private one.
    auto own = F_Main->findChild<DataSet*>(ownName, Qt::FindDirectChildrenOnly);
    if (!own) {
        // Belongs to F_Main and is found again by its name, so one query per name serves all later
        // calls.
        own = new DataSet(F_Main->DB, F_Main);
        own->setObjectName(ownName);
        own->setKeyField(keyField);
    }
    // Read once and then reused without a refresh. If the query fails, the closed data set is
    // still returned and the next call tries again.
    if (!own->isOpen()) {
        QString err;
        SqlSelect(own, sql, err);
        showError(err);
    }
    return own;
}

DataSet* PriceCategoryList() {
    // The pricing screen keeps the price categories in its query arkatQ once it is built.
    return ScreenListOrOwn(QStringLiteral("FR_arkepzes"), QStringLiteral("arkatQ"),
                           QStringLiteral("clients_arkatQ"), QStringLiteral("ak_id"),
                           Sql(QStringLiteral("select * from kv_arkategoriak order by ak_nev")));
}

// Gives the key by which the list is filtered to an initial, or 0 for a key that starts no name,
// such as a digit. Callers use 0 as the sign not to filter.
int InitialKeyOf(const QKeyEvent* e) {
    const int vk = QuickVirtualKey(e);
    // The upper range reaches over the keys where national keyboard layouts keep their additional
    // letters.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= 186 && vk <= 226))
        return vk;
    // For a key without a virtual code the typed character decides, if it is a letter; the result
    // is then its Unicode value.
    const QString t = e->text();
    if (vk == 0 && !t.isEmpty() && t.at(0).isLetter())
        return t.at(0).unicode();
    return 0;
}

// Lets a client name edit on another screen search the shared client list. The search moves that
// list, but the hidden client form does not follow, because usrQAfterScroll tests whether its
// screen is visible.
bool ClientNameKey(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* e, QWidget* returnControl,
                   const QString& filter) {
    if (!FR_users)
        return false;
    TF_Main* m = F_Main;
    m->ClearQuickFields();
    m->AddQuickField(QStringLiteral("u_id"), 40, true);
    m->AddQuickField(QStringLiteral("u_tgsid"), 80, true);
    m->AddQuickField(QStringLiteral("uk_chrcode"), 30, true);
    m->AddQuickField(QStringLiteral("name"), 150, true);
    m->AddQuickField(QStringLiteral("cim"), 150, true);
    m->QuickNoRefresh();
    // Set after the columns and before the search that uses it; an empty text adds no condition.
    if (!filter.isEmpty())
        m->SetQuickFilter(filter);
    // The initial narrows the shared list itself, so the client screen shows the same letter when
    // it is opened next.
    if (const int key = InitialKeyOf(e))
        FR_users->FilterByInitial(key, false);
    return m->QuickLocateKey(FR_users->usrQ, nameEdit, idEdit, e, QStringLiteral("u_id"),
                             QStringLiteral("name"), returnControl);
}

// Fills an edit on a screen known only by name; false tells that the screen or the edit is not
// there. A text equal to the present one emits no change signal, which is why sb_tartClick empties
// the edit before it sets the id.
bool SetScreenEditText(const QString& screen, const QString& edit, const QString& text) {
    QWidget* form = FindForm(screen);
    if (!form)
        return false;
    auto e = form->findChild<QLineEdit*>(edit);
    if (!e)
        return false;
    e->setText(text);
    return true;
}
