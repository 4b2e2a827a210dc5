/*
 * Runs the reception desk: it finds a client by id, name, card, bar code, phone, finger or locker
 * key, shows his data, passes, balance and lent items, and lets him in or out. The search edits,
 * reader sinks and pop-ups end in ShowClient, which fills Load, Passes and Status, and from these
 * the memos and buttons are derived. F_Main's CurrentClientId is the shared state: 0 means an
 * empty desk, and the actions read it when they run. Entries and exits go through the EntryDesk of
 * Entry(), which keeps its message, error and memo between calls. jump hands the client to other
 * screens.
 */
#include "azonugyfelek.h"

#include "alairas.h"
#include "berletkezeles.h"
#include "bufelista.h"
#include "clientlist.h"
#include "clientutil.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "deskinfo.h"
#include "fenykep.h"
#include "forms.h"
#include "hulocale.h"
#include "kiadott.h"
#include "login.h"
#include "main.h"
#include "msgbox.h"
#include "myutil.h"
#include "oltozokulcs.h"
#include "penztar.h"
#include "printeblokk.h"
#include "quicklocate.h"
#include "rowcolors.h"
#include "serialreaders.h"
#include "sqlhelpers.h"
#include "tartozasok.h"
#include "ugyfelcsop.h"
#include "users.h"
#include "usrprint.h"
#include "vezstat.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

TFR_azon_ugyfelek* FR_azon_ugyfelek = nullptr;

namespace {
// The map is a local static, built at the first call, so a registration made while other globals
// are still being constructed finds it ready.
QHash<QString, DeskReceiver>& receivers() {
    static QHash<QString, DeskReceiver> r;
    return r;
}

// ShowClient picks between these two by Status.inDebt, which is set for a negative balance: a
// balance of exactly 0 is shown in CreditColor.
const QColor CreditColor(0, 128, 0);
const QColor DebtColor(128, 0, 0);

// A whole amount with its thousands grouped, "#,##0".
QString wholeAmount(Money amount) {
    // Rounded to the nearest whole before formatting, so 1234.5 is shown as 1 235 with the
    // grouping sign of the locale. The cast to qlonglong picks the integer overload of toString,
    // which writes no decimals.
    return HuLocale().toString(qlonglong(qRound64(amount.toDouble())));
}

// A memo for text the desk writes itself. NoFocus keeps a click or the Tab key from moving the
// keyboard away from the search edits, which read-only alone would not prevent.
QPlainTextEdit* reasonMemo(QWidget* parent, const char* name, const QRect& r) {
    QPlainTextEdit* m = Memo(parent, name, r);
    m->setReadOnly(true);
    m->setFocusPolicy(Qt::NoFocus);
    QPalette p = m->palette();
    p.setColor(QPalette::Text, QColor(0, 0, 128));
    m->setPalette(p);
    QFont f = m->font();
    f.setBold(true);
    m->setFont(f);
    SetShowsData(m);
    return m;
}

// Qt reports the main Enter key and the one of the number pad as two different keys; both have to
// start a search.
bool isEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}
} // namespace

// Returns the receiver that was registered before, or an empty function if there was none, so a
// caller can put it back later. An empty receiver removes the entry instead of storing something
// that cannot be called. The old value has to be read before the map is changed.
DeskReceiver RegisterDeskReceiver(const QString& frame, DeskReceiver receiver) {
    DeskReceiver before = receivers().value(frame);
    if (receiver)
        receivers().insert(frame, std::move(receiver));
    else
        receivers().remove(frame);
    return before;
}

// Gives an empty function for a frame without a receiver; jump tests for that and falls back to
// filling the screen's edits.
DeskReceiver FindDeskReceiver(const QString& frame) {
    return receivers().value(frame);
}

// ---- Layout ---------------------------------------------------------------------------------------------

TFR_azon_ugyfelek::TFR_azon_ugyfelek() : TFrameBase("TFR_azon_ugyfelek", "FR_azon_ugyfelek") {
    resize(1016, 655);
    auto ds = [this](const char* name) {
        // The frame is the parent of each data set, so Qt deletes them with it and the destructor
        // need not. Without a main form they are made with no database.
        auto* q = new DataSet(F_Main ? F_Main->DB : nullptr, this);
        q->setObjectName(QString::fromLatin1(name));
        return q;
    };
    ao_cegesugyfQ = ds("ao_cegesugyfQ");
    ao_ugyf = ds("ao_ugyf");
    ao_dolgozok = ds("ao_dolgozok");
    ao_ucsopugyf = ds("ao_ucsopugyf");
    ao_slowquick = ds("ao_slowquick");
    belepQ = ds("belepQ");
    penzinfoQ = ds("penzinfoQ");
    ugyf_ucsopQ = ds("ugyf_ucsopQ");
    mediaQ = ds("mediaQ");
    csoportos_szabad = ds("csoportos_szabad");
    DataSet* fillQ = ds("fillQ");
    // These three lists are opened with little more than id and name. The columns that cost more
    // are fetched by fillQ for the keys asked for, which needs u_id as the key field. The group
    // list is not among them because its own statement selects those columns. fillQ is a data set
    // of its own, so fetching does not disturb the list being shown.
    for (DataSet* list : {ao_cegesugyfQ, ao_ugyf, ao_dolgozok}) {
        list->setKeyField(QStringLiteral("u_id"));
        list->setDeferredColumns({QStringLiteral("u_tgsid"), QStringLiteral("uk_chrcode"),
                                  QStringLiteral("szul"), QStringLiteral("cim")},
                                 [fillQ](const QVariantList& keys, std::vector<DataSet::Row>* rows,
                                         std::vector<QMetaType>* types) {
                                     return FillClientColumns(*fillQ,
                                                              {QStringLiteral("u_tgsid"),
                                                               QStringLiteral("uk_chrcode"),
                                                               QStringLiteral("szul"), QStringLiteral("cim")},
                                                              keys, rows, types, nullptr);
                                 });
    }
    // Comes after the data sets because the grids are bound to belepQ, penzinfoQ and ugyf_ucsopQ
    // while they are built.
    buildLayout();
    if (F_Main)
        connect(F_Main, &TF_Main::LanguageChanged, this, [this] { languageChanged(); });

    // The loader and the two sinks capture this. The destructor therefore takes each of them out
    // again under the same names; a name changed here has to be changed there too.
    RegisterListLoader(QStringLiteral("FR_azon_ugyfelek"), QStringLiteral("OpenClientLists"),
                       [this] { OpenClientLists(); });
    RegisterReaderSink(ReaderKind::Card, QStringLiteral("FR_azon_ugyfelek"),
                       [this](const QString& t) { CardRead(t); });
    RegisterReaderSink(ReaderKind::Barcode, QStringLiteral("FR_azon_ugyfelek"),
                       [this](const QString& t) { BarcodeRead(t); });
}

// Registering an empty function under the same name takes the place of the lambdas that hold this,
// so a reader event or a list load arriving later does not call into a deleted frame.
TFR_azon_ugyfelek::~TFR_azon_ugyfelek() {
    RegisterListLoader(QStringLiteral("FR_azon_ugyfelek"), QStringLiteral("OpenClientLists"), {});
    RegisterReaderSink(ReaderKind::Card, QStringLiteral("FR_azon_ugyfelek"), {});
    RegisterReaderSink(ReaderKind::Barcode, QStringLiteral("FR_azon_ugyfelek"), {});
}

// Builds the service at first use and again when F_Main->DB points to another connection. The
// reference is meant for immediate use: one kept over a change of connection would point to the
// deleted service.
DeskService& TFR_azon_ugyfelek::Service() {
    if (!m_service || &m_service->connection() != F_Main->DB)
        m_service = std::make_unique<DeskService>(*F_Main->DB);
    return *m_service;
}

void TFR_azon_ugyfelek::buildLayout() {
    // The order of the captions is the button order: left[0] to left[6] belong to buttons 1 to 7,
    // right[0] to right[6] to buttons 8 to 14. It must stay in step with the handlers table below.
    static const char* const left[7] = {"F1 - Beléptetés", "F2 - Kiad / Vissza", "F3 - Bérletkezelés",
                                        "F4 - Büfé",       "F5 - Foglalások",    "F6 - Tartozás",
                                        "F7 - Kiléptetés"};
    static const char* const right[7] = {"F8 - Fogyasztás",  "F9 - Fényképezés", "F10 - Be/Kilépések",
                                         "F11 - Bentlévők",  "F12 - Kiadva",     "a&N - Nyomtatás",
                                         "a&M - Ügyfél ment"};
    using Handler = void (TFR_azon_ugyfelek::*)();
    // The entry at index 0 is empty so that the index equals the button number, as in sb_azonmuv
    // and m_indok.
    static const Handler handlers[15] = {nullptr,
                                         &TFR_azon_ugyfelek::CheckEntry,
                                         &TFR_azon_ugyfelek::KeyIssue,
                                         &TFR_azon_ugyfelek::PassSale,
                                         &TFR_azon_ugyfelek::Buffet,
                                         &TFR_azon_ugyfelek::Bookings,
                                         &TFR_azon_ugyfelek::Debts,
                                         &TFR_azon_ugyfelek::Exit,
                                         &TFR_azon_ugyfelek::Consumption,
                                         &TFR_azon_ugyfelek::Photo,
                                         &TFR_azon_ugyfelek::EntryList,
                                         &TFR_azon_ugyfelek::InsideList,
                                         &TFR_azon_ugyfelek::LentList,
                                         &TFR_azon_ugyfelek::PrintCard,
                                         &TFR_azon_ugyfelek::SaveQuickClient};
    // Buttons 1 to 7 form the left column with a reason memo beside each, 8 to 14 the right column
    // without one. Button 9, for instance, gets row 9 - 8 = 1, so it stands at x 864 and y 2 + 46
    // = 48, with caption right[1] and handler Photo.
    for (int i = 1; i <= 14; ++i) {
        const QByteArray name = "sb_azonmuv_" + QByteArray::number(i);
        const bool isLeft = i <= 7;
        const int row = isLeft ? i - 1 : i - 8;
        const QRect r = isLeft ? QRect(2, 2 + row * 46, 150, 42) : QRect(864, 2 + row * 46, 150, 42);
        sb_azonmuv[i] =
            SpeedButton(this, name.constData(), QString::fromUtf8(isLeft ? left[row] : right[row]), r);
        const Handler h = handlers[i];
        connect(sb_azonmuv[i], &QPushButton::clicked, this, [this, h] { (this->*h)(); });
        if (isLeft) {
            const QByteArray memo = "m_indok" + QByteArray::number(i);
            m_indok[i] = reasonMemo(this, memo.constData(), QRect(154, 2 + row * 46, 200, 42));
        }
    }
    // The middle column, reached by the Alt accelerators of their captions.
    struct Middle {
        // A reference to the member pointer, so that the loop below can store each new button in
        // its own member through the table.
        QPushButton*& button;
        const char* name;
        const char* caption;
        Handler handler;
    };
    const Middle middle[] = {
        {sb_amugyf, "sb_amugyf", "a&T - Ügyféltörzsbe", &TFR_azon_ugyfelek::ClientRegister},
        {sb_ampenztar, "sb_ampenztar", "a&K - Pénztár műveletek", &TFR_azon_ugyfelek::CashDesk},
        {sbam_ujrafoglal, "sbam_ujrafoglal", "a&B - Blokk nyomtatás", &TFR_azon_ugyfelek::RechooseClass},
        {sb_amszla, "sb_amszla", "a&S - Számla készítés", &TFR_azon_ugyfelek::Invoice},
        {sb_amegyenif, "sb_amegyenif", "a&G - Egyéni foglalás", &TFR_azon_ugyfelek::RoomBooking},
        {sb_ambufelist, "sb_ambufelist", "a&I - Büfé lista", &TFR_azon_ugyfelek::BuffetList},
        {sb_amvezerlostat, "sb_amvezerlostat", "a&V - Vezérlő státusz", &TFR_azon_ugyfelek::ControllerStatus},
    };
    int row = 0;
    for (const Middle& m : middle) {
        m.button =
            SpeedButton(this, m.name, QString::fromUtf8(m.caption), QRect(712, 2 + row++ * 46, 150, 42));
        const Handler h = m.handler;
        connect(m.button, &QPushButton::clicked, this, [this, h] { (this->*h)(); });
    }
    buildSearchPanel();
    buildClientPanel();
    buildGrids();
}

// Each chooser is a pair of edits: a visible one for the name and a hidden one for the id. The
// pop-up writes the id into the hidden edit, and the textChanged of that edit carries the choice
// on: e_azon_uid loads a client, e_az_katid and e_sucsopid narrow the name list.
void TFR_azon_ugyfelek::buildSearchPanel() {
    p_localte_ugyf = ::Panel(this, "p_localte_ugyf", QString(), QRect(2, 326, 352, 200));
    KvPanel* p = p_localte_ugyf;
    Label(p, "l_azonuid", QStringLiteral("Id / Név"), QRect(6, 8, 80, 16));
    e_azonuid = Edit(p, "e_azonuid", QRect(88, 5, 60, 21));
    e_azonuserlocate = Edit(p, "e_azonuserlocate", QRect(150, 5, 196, 21));
    e_qs_kategoria = Edit(p, "e_qs_kategoria", QRect(88, 29, 24, 21));
    e_qs_kategoria->setMaxLength(1);
    e_qs_ucsop = Edit(p, "e_qs_ucsop", QRect(114, 29, 60, 21));
    Label(p, "l_kodkereso", QStringLiteral("Kódkereső"), QRect(180, 32, 70, 16));
    e_kodkereso = Edit(p, "e_kodkereso", QRect(252, 29, 94, 21));
    Label(p, "l_az_kat", QStringLiteral("Kategória"), QRect(6, 56, 80, 16));
    e_az_katname = Edit(p, "e_az_katname", QRect(88, 53, 190, 21));
    e_az_katid = Edit(p, "e_az_katid", QRect(280, 53, 36, 21));
    e_az_katid->setVisible(false);
    e_az_katchr = Edit(p, "e_az_katchr", QRect(318, 53, 28, 21));
    e_az_katchr->setReadOnly(true);
    Label(p, "l_sucsop", QStringLiteral("Ügyfélcsoport"), QRect(6, 80, 80, 16));
    e_sucsopname = Edit(p, "e_sucsopname", QRect(88, 77, 228, 21));
    e_sucsopid = Edit(p, "e_sucsopid", QRect(318, 77, 28, 21));
    e_sucsopid->setVisible(false);
    Label(p, "l_azon_vonalkod", QStringLiteral("Vonalkód/kártya"), QRect(6, 104, 80, 16));
    e_azon_vonalkod = Edit(p, "e_azon_vonalkod", QRect(88, 101, 128, 21));
    e_azon_tg = Edit(p, "e_azon_tg", QRect(218, 101, 128, 21));
    Label(p, "l_azon_kulcs", QStringLiteral("Öltöző kulcs"), QRect(6, 128, 80, 16));
    e_azon_kulcs = Edit(p, "e_azon_kulcs", QRect(88, 125, 128, 21));
    l_azontel = Label(p, "l_azontel", QStringLiteral("Tel / Mobil"), QRect(6, 152, 80, 16));
    e_azontel = Edit(p, "e_azontel", QRect(88, 149, 128, 21));
    e_azonmobil = Edit(p, "e_azonmobil", QRect(218, 149, 128, 21));
    for (QWidget* w : {static_cast<QWidget*>(l_azontel), static_cast<QWidget*>(e_azontel),
                       static_cast<QWidget*>(e_azonmobil)})
        w->setVisible(false);
    e_azon_uid = Edit(p, "e_azon_uid", QRect(300, 125, 46, 21));
    e_azon_uid->setVisible(false);
    sb_am_ujjlenyomat = SpeedButton(p, "sb_am_ujjlenyomat", QStringLiteral("a&L - Ujjlenyomat keresés"),
                                    QRect(88, 173, 258, 24));
    connect(sb_am_ujjlenyomat, &QPushButton::clicked, this, [this] { IdentifyByFinger(); });

    // The filter sends the key presses of these edits through eventFilter. An edit left out would
    // still take text, but Enter or a pop-up key would do nothing in it.
    for (QLineEdit* e : {e_azonuid, e_azonuserlocate, e_qs_kategoria, e_qs_ucsop, e_kodkereso, e_az_katname,
                         e_sucsopname, e_azon_vonalkod, e_azon_tg, e_azon_kulcs, e_azontel, e_azonmobil})
        e->installEventFilter(this);
    // textChanged also fires for text set by code, which is how the pop-ups report a choice. It
    // fires only on a real change, so the same id has to be cleared before it can be chosen a
    // second time.
    connect(e_azon_uid, &QLineEdit::textChanged, this, [this] { e_azon_uidChange(); });
    connect(e_az_katid, &QLineEdit::textChanged, this, [this] { e_az_katidChange(); });
    connect(e_sucsopid, &QLineEdit::textChanged, this, [this] { e_sucsopidChange(); });
    // textEdited, unlike textChanged, fires for typing alone. QuickGroupEntered and
    // clearSearchEdits set this edit from code, and with textChanged that would run the
    // typed-category step again and move the focus.
    connect(e_qs_kategoria, &QLineEdit::textEdited, this,
            [this](const QString& t) { quickCategoryTyped(t); });
}

void TFR_azon_ugyfelek::buildClientPanel() {
    p_augyf = ::Panel(this, "p_augyf", QString(), QRect(356, 2, 354, 432));
    KvPanel* p = p_augyf;
    i_aok = Image(p, "i_aok", QRect(4, 4, 160, 120));
    i_aok->setScaledContents(true);
    // The tag tells whether the picture is a new photo: quickForm passes the picture to a save
    // only when the tag is not 0. The places that put a stored or default picture here set it back
    // to 0.
    i_aok->setProperty("tag", 0);
    int y = 4;
    // Places a caption and its edit on the current line; y is captured by reference, so each y +=
    // 24 moves the rows that follow. The edit starts 62 pixels right of x: a row at 168, beside
    // the picture, has its edit at 230, and a row at 4 has it at 66.
    auto row = [&](const char* label, const QString& caption, QLineEdit*& edit, const char* name, int x,
                   int w) {
        if (label)
            Label(p, label, caption, QRect(x == 168 ? 168 : 4, y + 3, 60, 16));
        edit = Edit(p, name, QRect(x + 62, y, w, 21));
    };
    row("l_aok_id", QStringLiteral("Id"), e_aok_id, "e_aok_id", 168, 50);
    e_aok_id->setReadOnly(true);
    e_aok_usorszam = Edit(p, "e_aok_usorszam", QRect(284, y, 64, 21));
    y += 24;
    row("l_aok_vonalkod", QStringLiteral("Vonalkód"), e_aok_uvonalkod, "e_aok_uvonalkod", 168, 100);
    y += 24;
    sb_readvonal = SpeedButton(p, "sb_readvonal", QString(), QRect(230, y, 22, 21));
    sb_readvonal->setToolTip(QStringLiteral("Benyomott állapotban új vonalkód felvitele"));
    sb_readvonal->setCheckable(true);
    sb_bcoff = SpeedButton(p, "sb_bcoff", QString(), QRect(254, y, 22, 21));
    sb_bcoff->setCheckable(true);
    // The counterpart of sb_readvonal: checked while no bar code is being captured for the form.
    // The code that changes BarcodeCapture sets both buttons together.
    sb_bcoff->setChecked(true);
    connect(sb_readvonal, &QPushButton::clicked, this, [this] { sb_readvonalClick(); });
    y += 24;
    row("l_aok_tgs", QStringLiteral("Kártya"), e_aok_utgsid, "e_aok_utgsid", 168, 118);
    // The rows return to the left edge here, below the picture, which starts at 4 and is 120 high
    // and so ends at 124.
    y = 128;
    row("l_aok_nev", QStringLiteral("Név"), e_aok_uvezeteknev, "e_aok_uvezeteknev", 4, 140);
    e_aok_ukeresztnev = Edit(p, "e_aok_ukeresztnev", QRect(208, y, 140, 21));
    y += 24;
    row("l_aok_szul", QStringLiteral("Született"), e_aok_uszul, "e_aok_uszul", 4, 90);
    // Digits, and the separators of the short date that a stored birth date is shown with.
    e_aok_uszul->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9. ]*")), this));
    e_aok_ueletkor = Edit(p, "e_aok_ueletkor", QRect(160, y, 40, 21));
    e_aok_ueletkor->setReadOnly(true);
    rb_ff = Ctl<QRadioButton>(p, "rb_ff", "TRadioButton", QRect(210, y, 60, 21));
    rb_ff->setText(QStringLiteral("Férfi"));
    rb_no = Ctl<QRadioButton>(p, "rb_no", "TRadioButton", QRect(274, y, 72, 21));
    rb_no->setText(QStringLiteral("Nő"));
    rb_ff->setChecked(true);
    y += 24;
    row("l_aok_varos", QStringLiteral("Város"), e_aok_varos, "e_aok_varos", 4, 150);
    e_aok_irsz = Edit(p, "e_aok_irsz", QRect(218, y, 50, 21));
    y += 24;
    row("l_aok_ut", QStringLiteral("Utca"), e_aok_ut, "e_aok_ut", 4, 204);
    e_aok_hsz = Edit(p, "e_aok_hsz", QRect(272, y, 76, 21));
    y += 24;
    row("l_aok_tel", QStringLiteral("Tel / Mobil"), e_aok_tel, "e_aok_tel", 4, 138);
    e_aok_mobil = Edit(p, "e_aok_mobil", QRect(206, y, 142, 21));
    y += 24;
    row("l_aoemail", QStringLiteral("E-mail"), e_aoemail, "e_aoemail", 4, 282);
    y += 24;
    row("l_aotagkod", QStringLiteral("Tagkód"), e_aotagkod, "e_aotagkod", 4, 110);
    e_aocegeskod = Edit(p, "e_aocegeskod", QRect(178, y, 170, 21));
    y += 24;
    row("l_media", QStringLiteral("Média"), e_media, "e_media", 4, 230);
    e_media_id = Edit(p, "e_media_id", QRect(298, y, 50, 21));
    e_media_id->setVisible(false);
    // Its keys go to mediaKey, which opens the pop-up that fills the hidden e_media_id; quickForm
    // saves that id and not the text.
    e_media->installEventFilter(this);
    y += 24;
    m_aokugyfmegj = Memo(p, "m_aokugyfmegj", QRect(4, y, 344, 60));
    y += 64;
    row("l_aok_egyenleg", QStringLiteral("Egyenleg"), e_aok_egyenleg, "e_aok_egyenleg", 4, 120);
    e_aok_egyenleg->setReadOnly(true);
    e_aok_egyenleg->setAlignment(Qt::AlignRight);
    sb_newuser = SpeedButton(p, "sb_newuser", QStringLiteral("a&U - Új Ügyfél"), QRect(200, y, 148, 24));
    connect(sb_newuser, &QPushButton::clicked, this, [this] { NewClient(); });
    for (QLineEdit* e : {e_aok_id,     e_aok_usorszam, e_aok_uvezeteknev, e_aok_ukeresztnev, e_aok_uvonalkod,
                         e_aok_utgsid, e_aok_uszul,    e_aok_ueletkor,    e_aok_varos,       e_aok_irsz,
                         e_aok_ut,     e_aok_hsz,      e_aok_tel,         e_aok_mobil,       e_aoemail,
                         e_aotagkod,   e_aocegeskod,   e_media,           e_media_id,        e_aok_egyenleg})
        SetShowsData(e);
}

void TFR_azon_ugyfelek::buildGrids() {
    dbg_berletek = DBGrid(this, "dbg_berletek", QRect(2, 530, 352, 122));
    dbg_berletek->setDataSet(belepQ);
    dbg_berletek->setColumns({{QStringLiteral("ub_berletid"), QStringLiteral("Id"), 40},
                              {QStringLiteral("bm_name"), QStringLiteral("Bérlet"), 90},
                              {QStringLiteral("ub_napok"), QStringLiteral("Napok"), 40},
                              {QStringLiteral("tol"), QStringLiteral("- tól"), 70},
                              {QStringLiteral("ig"), QStringLiteral("- ig"), 70},
                              {QStringLiteral("b_akt_alk"), QStringLiteral("Alkalmak"), 50},
                              {QStringLiteral("ub_alkalmak"), QStringLiteral("Össz. alk."), 50},
                              {QStringLiteral("ucs_csoport"), QStringLiteral("Csoport"), 90}});
    // Colours a row by using its number as the index into Passes. That works because fillPassGrid
    // fills the grid from Passes in the same order. A row outside the vector gets an invalid
    // colour, meaning none, instead of reading past its end.
    dbg_berletek->setItemDelegate(new RowColorDelegate(
        [this](int row, bool selected) {
            return row >= 0 && row < int(Passes.size())
                       ? PassRowColour(Passes[size_t(row)], Clock::now(), selected)
                       : QColor();
        },
        dbg_berletek));
    // Moving to another pass rewrites the entry and booking memos and decides F1 again, since
    // these depend on the selected pass. The bb_fel and bb_le buttons get the same effect by
    // moving belepQ.
    connect(belepQ, &DataSet::afterScroll, this, [this] { ShowPassInfo(false); });
    bb_fel = BitBtn(this, "bb_fel", QStringLiteral("a&F"), QRect(356, 530, 40, 30));
    bb_le = BitBtn(this, "bb_le", QStringLiteral("a&E"), QRect(356, 562, 40, 30));
    connect(bb_fel, &QPushButton::clicked, this, [this] { belepQ->prior(); });
    connect(bb_le, &QPushButton::clicked, this, [this] { belepQ->next(); });
    gb_azonalk =
        GroupBox(this, "gb_azonalk", QStringLiteral("[ Alkalom csökkentése ]"), QRect(398, 530, 130, 122));
    // Holds the addresses of the four member pointers, so the loop can both create the buttons and
    // store them in their members.
    QRadioButton** alk[4] = {&rb_alk1, &rb_alk2, &rb_alk3, &rb_alk4};
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "rb_alk" + QByteArray::number(i + 1);
        *alk[i] =
            Ctl<QRadioButton>(gb_azonalk, name.constData(), "TRadioButton", QRect(10, 18 + i * 25, 100, 21));
        (*alk[i])->setText(QString::number(i + 1));
    }
    // Gets no data set here: fillGrids binds it to the list of FR_kiadott when a client is loaded,
    // and ClearDesk unbinds it.
    dbg_akt_kiadott = DBGrid(this, "dbg_akt_kiadott", QRect(530, 436, 180, 108));
    dbg_akt_kiadott->setColumns({{QStringLiteral("kit_gyariszam"), QStringLiteral("Sorszám"), 50},
                                 {QStringLiteral("c_name"), QStringLiteral("Kiadott termék"), 110}});
    dbg_penz = DBGrid(this, "dbg_penz", QRect(712, 326, 302, 250));
    dbg_penz->setDataSet(penzinfoQ);
    dbg_penz->setColumns({{QStringLiteral("pi_cash"), QStringLiteral("Összeg"), 90, true, 0},
                          {QStringLiteral("ptyp_name"), QStringLiteral("Hivatkozás"), 190}});
    kv_sum = StaticText(this, "kv_sum", QString(), QRect(712, 580, 240, 30));
    kv_sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = kv_sum->font();
    f.setBold(true);
    f.setPixelSize(23);
    kv_sum->setFont(f);
    kv_sum->setStyleSheet(QStringLiteral("color: white; background: black"));
    SetShowsData(kv_sum);
    Label(this, "l_huf", QStringLiteral("(HUF)"), QRect(956, 588, 56, 16));
    sb_fizok =
        SpeedButton(this, "sb_fizok", QStringLiteral("a&P - Pénzmozgás oka"), QRect(712, 614, 302, 36));
    connect(sb_fizok, &QPushButton::clicked, this, [this] { MoneySource(); });
    dbg_aok_ucsop = DBGrid(this, "dbg_aok_ucsop", QRect(356, 436, 172, 90));
    dbg_aok_ucsop->setDataSet(ugyf_ucsopQ);
    dbg_aok_ucsop->setColumns({{QStringLiteral("ucs_csoport"), QStringLiteral("Ügyfélcsoportok"), 150}});
    Label(this, "l_ucs_egyenleg", QStringLiteral("Egyenleg"), QRect(530, 550, 60, 16));
    e_ucs_egyenleg = Edit(this, "e_ucs_egyenleg", QRect(590, 547, 120, 21));
    e_ucs_egyenleg->setReadOnly(true);
    SetShowsData(e_ucs_egyenleg);
    // The hidden edits of the class and trainer choices after an entry.
    e_fg_orid = Edit(this, "e_fg_orid", QRect(0, 0, 10, 21));
    e_fg_szabad = Edit(this, "e_fg_szabad", QRect(0, 0, 10, 21));
    e_ef_uid = Edit(this, "e_ef_uid", QRect(0, 0, 10, 21));
    e_ef_uname = Edit(this, "e_ef_uname", QRect(0, 0, 10, 21));
    for (QLineEdit* e : {e_fg_orid, e_fg_szabad, e_ef_uid, e_ef_uname})
        e->setVisible(false);
    // These hidden edits receive the id picked in the class or trainer pop-up, and their change
    // handlers do the booking or write the ticket. The pop-up call itself does not have to wait
    // for the choice.
    connect(e_fg_orid, &QLineEdit::textChanged, this, [this] { e_fg_oridChange(); });
    connect(e_ef_uid, &QLineEdit::textChanged, this, [this] { e_ef_uidChange(); });
    // Keeps the balance under the grid on the group of the current row, and empties it when the
    // client belongs to no group.
    connect(ugyf_ucsopQ, &DataSet::afterScroll, this, [this] {
        e_ucs_egyenleg->setText(ugyf_ucsopQ->isEmpty()
                                    ? QString()
                                    : wholeAmount(ugyf_ucsopQ->money(QStringLiteral("ucs_egyenleg"))));
    });
}

// ---- Showing and hiding ----------------------------------------------------------------------------------

void TFR_azon_ugyfelek::FrameShown() {
    // Turns the main window over to the desk: the module buttons go, the message list grows into
    // their place and the function keys are bound to this screen. FrameHidden restores the module
    // boxes and the sizes, so a width changed here has to be looked at there as well.
    TF_Main* m = F_Main;
    if (m->ButtonFrame && m->ButtonFrame->isVisible()) {
        m->ButtonFrame->hide();
        // A posted event is handled when control returns to the event loop, after this method has
        // finished. Qt takes ownership of it and deletes it, which is why it is made with new.
        QCoreApplication::postEvent(m->ButtonFrame, new QEvent(QEvent::Type(6026)));
    }
    m->gb_modulok->hide();
    m->gb_egyebmodulok->hide();
    m->gb_uzenetek->resize(855, m->gb_uzenetek->height());
    m->dg_msg->resize(840, m->dg_msg->height());
    m->dg_msg->setColumnWidth(0, 27);
    m->dg_msg->setColumnWidth(1, 730);
    m->dg_msg->setColumnWidth(2, 60);

    // A bar-code capture left on from an earlier visit would put the next code read into the form
    // instead of looking up the client.
    BarcodeCapture = false;
    sb_readvonal->setChecked(false);
    sb_bcoff->setChecked(true);
    // Free typing is let through only for the slow search, where the text is used once Enter or an
    // arrow is pressed. Otherwise the edit is read-only and nameKey handles its keys through the
    // event filter.
    e_azonuserlocate->setReadOnly(!m->SlowQuickSearch);

    // Cleared first, so that no handler of the previous screen stays on a key.
    m->ClearFKeys();
    for (int n = 1; n <= 12; ++n) {
        // Slot n - 1 serves key Fn and button n. Buttons 13 and 14 get no slot; their captions
        // carry Alt accelerators.
        FKeySlot& slot = m->FKeySlots[n - 1];
        slot.active = true;
        slot.button = sb_azonmuv[n];
        QPushButton* b = sb_azonmuv[n];
        // Asks at the moment of the key press whether the button is enabled, so a key obeys the
        // same rules as a click even after the selected pass has changed.
        slot.handler = [b](QObject*) {
            if (b->isEnabled())
                b->click();
        };
    }
    // The position in this table is the IdentifyMode: mode 2, for example, puts the cursor in the
    // bar-code edit. A mode outside 0 to 4 gets the locker-key edit instead of an index outside
    // the table.
    QLineEdit* const focus[] = {e_qs_kategoria, e_azon_kulcs, e_azon_vonalkod, e_azon_tg, e_azonuserlocate};
    const int mode = m->IdentifyMode;
    (mode >= 0 && mode <= 4 ? focus[mode] : e_azon_kulcs)->setFocus();

    QRadioButton* const alk[] = {rb_alk1, rb_alk2, rb_alk3, rb_alk4};
    for (QRadioButton* r : alk) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // lifted for the moment of clearing and then put back.
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
    // DefaultOccasions is an index and not a count: 1 checks rb_alk2, which enterRequest turns
    // into two occasions. Values outside 0 to 3 give one occasion.
    const int d = m->DefaultOccasions;
    (d >= 0 && d <= 3 ? alk[d] : rb_alk1)->setChecked(true);

    // The current client is read again at each showing, so what another screen changed about him
    // appears when the user comes back.
    ChooseNameList();
    ShowClient(m->CurrentClientId);
    // Reset only after ShowClient, which reads the flag to decide whether the form and the picture
    // may be replaced. Reset earlier, it would let a new photo be overwritten on the way back from
    // the camera screen.
    PhotoTaken = false;
}

// Gives the message list its narrower size back and shows the module boxes again. The function
// keys are not touched here.
void TFR_azon_ugyfelek::FrameHidden() {
    TF_Main* m = F_Main;
    m->gb_modulok->show();
    m->gb_egyebmodulok->show();
    m->gb_uzenetek->resize(525, m->gb_uzenetek->height());
    m->dg_msg->resize(510, m->dg_msg->height());
    m->dg_msg->setColumnWidth(0, 27);
    m->dg_msg->setColumnWidth(1, 400);
    m->dg_msg->setColumnWidth(2, 60);
}

// ---- Lists
// ---------------------------------------------------------------------------------------------------

bool TFR_azon_ugyfelek::OpenClientLists() {
    // The name and id of every client at once; the columns of the pop-up follow for the rows it shows.
    const QString sql = QStringLiteral("select u_id, name, uk_id from %1 order by name");
    bool ok = true;
    // The three views are read with the same column list, so nameKey can search whichever of them
    // is the NameList without knowing which it is.
    for (const auto& [list, view] : {std::pair{ao_cegesugyfQ, "kw_cegesugyf"}, std::pair{ao_ugyf, "kw_ugyf"},
                                     std::pair{ao_dolgozok, "kw_dolgozok"}})
        ok = list->open(Sql(sql.arg(QLatin1String(view))));
    return ok;
}

void TFR_azon_ugyfelek::ChooseNameList() {
    // A chosen group goes before any category. Its list is read again on each call, as its content
    // depends on GroupId, while the category lists below were opened beforehand and are only
    // pointed to.
    if (GroupId != 0) {
        ao_ucsopugyf->open(
            Sql(QStringLiteral("select u_id, u_tgsid, uk_chrcode, name, szul, cim from kw_ucsopugyf "
                               "where ucs_id = ? order by name"),
                {GroupId}));
        NameList = ao_ucsopugyf;
        return;
    }
    // Compared in lower case, so "A" and "a" choose the same list. Any other code, the empty one
    // included, leads to the full client list of FR_users, or to no list while that screen does
    // not exist; nameKey allows for the null.
    const QString code = CategoryCode.toLower();
    if (code == QLatin1String("a"))
        NameList = ao_dolgozok;
    else if (code == QLatin1String("b"))
        NameList = ao_cegesugyfQ;
    else if (code == QLatin1String("c"))
        NameList = ao_ugyf;
    else
        NameList = FR_users ? FR_users->usrQ : nullptr;
}

// ---- Loading a client ------------------------------------------------------------------------------------

void TFR_azon_ugyfelek::DisableEntryButtons() {
    // Entry, keys and exit are switched off before a load starts, so they cannot act on the status
    // of the client shown before. applyButtonRules and ShowPassInfo switch them on again from the
    // new status.
    for (int n : {1, 2, 7})
        SetControlEnabled(sb_azonmuv[n], false);
}

// Asks the service afresh and does not use Status.inside, which dates from the last load.
bool TFR_azon_ugyfelek::IsInside(int clientId) {
    return Service().IsInside(clientId);
}

// Brings the desk to the state of no client. belepQ and Passes keep their rows and only the grid
// lets go of them; CheckEntry and EnterClient test the client id before they look at a pass.
void TFR_azon_ugyfelek::ClearDesk() {
    TF_Main* m = F_Main;
    m->CurrentClientId = 0;
    m->CurrentClientIdText = QStringLiteral("0");
    m->CurrentClientName.clear();
    // Also drops the category and group filters, so after a clear the name search covers the full
    // client list again.
    clearSearchEdits();
    for (QLineEdit* e :
         {e_aok_id,    e_aok_usorszam, e_aok_uvezeteknev, e_aok_ukeresztnev, e_aok_uvonalkod, e_aok_utgsid,
          e_aok_uszul, e_aok_ueletkor, e_aok_varos,       e_aok_irsz,        e_aok_ut,        e_aok_hsz,
          e_aok_tel,   e_aok_mobil,    e_aoemail,         e_aotagkod,        e_aocegeskod,    e_media,
          e_media_id,  e_aok_egyenleg, e_ucs_egyenleg})
        e->clear();
    m_aokugyfmegj->clear();
    for (int i = 1; i <= 7; ++i)
        m_indok[i]->clear();
    kv_sum->clear();
    rb_ff->setChecked(true);
    // The default picture is not a new photo, so a save from the emptied form must not store it as
    // the client's.
    i_aok->setProperty("tag", 0);
    QImage image;
    if (FileExistsByOpen(m->DefaultPhoto))
        image.load(m->DefaultPhoto);
    // Without a readable default picture the label is emptied, because the photo of the previous
    // client must not stay beside a blank form.
    if (image.isNull())
        i_aok->clear();
    else
        i_aok->setPixmap(QPixmap::fromImage(image));
    dbg_berletek->setDataSet(nullptr);
    ugyf_ucsopQ->close();
    penzinfoQ->close();
    // Only unbound, not closed like the two lists above: this data set belongs to FR_kiadott.
    dbg_akt_kiadott->setDataSet(nullptr);
    // The memos and buttons are derived from Status, so nothing of the previous client may remain
    // in it.
    Status = DeskStatus();
}

// Copies the record held by FR_users into the form. ShowClient has to set CurrentClient first, or
// the form shows the client before.
void TFR_azon_ugyfelek::fillClientPanel() {
    const S_client& c = FR_users->CurrentClient;
    e_aok_id->setText(QString::number(c.u_id));
    e_aok_usorszam->setText(QString::number(c.u_sorszam));
    e_aok_uvonalkod->setText(c.u_vonalkod);
    e_aok_utgsid->setText(c.u_tgsid);
    e_aok_uvezeteknev->setText(c.u_vezeteknev);
    e_aok_ukeresztnev->setText(c.u_keresztnev);
    e_aok_tel->setText(c.u_tel);
    e_aok_mobil->setText(c.u_mobil);
    e_aok_varos->setText(c.u_varos);
    e_aok_irsz->setText(c.u_irsz);
    e_aok_ut->setText(c.u_ut);
    e_aok_hsz->setText(c.u_hsz);
    m_aokugyfmegj->setPlainText(c.u_megjegyzes);
    e_aoemail->setText(c.u_email);
    e_aotagkod->setText(c.u_tagkod);
    e_aocegeskod->setText(c.u_rendszam);
    e_media_id->setText(QString::number(c.md_id));
    e_media->setText(c.md_media);
    (c.u_nem != 0 ? rb_no : rb_ff)->setChecked(true);
    // The text "(null)" counts as no birth date. Without a date the age is emptied too, as it
    // would otherwise be that of the last client.
    if (!c.u_szuletett.isEmpty() && c.u_szuletett != QLatin1String("(null)")) {
        // Stored as YYYYMMDD, shown as the short date (a save takes the separators off again).
        const QString birth = FormatDateLocale(c.u_szuletett);
        // A stored text that cannot be read as a date is shown as it is, so the receptionist can
        // see and correct it instead of finding the edit empty.
        e_aok_uszul->setText(birth.isEmpty() ? c.u_szuletett : birth);
        e_aok_ueletkor->setText(QString::number(c.age));
    } else {
        e_aok_uszul->clear();
        e_aok_ueletkor->clear();
    }
    ShowEditsFromStart(p_augyf);
}

// Keeps up to 16 decoded pictures, the one used last at the end of the list. A picture counts as
// the same only if path, time of change and size all match, so a file overwritten with a new photo
// is decoded again.
QImage TFR_azon_ugyfelek::photoOf(const QString& file) {
    const QFileInfo info(file);
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    for (auto it = m_photos.begin(); it != m_photos.end(); ++it) {
        if (it->file == file) {
            // Taken out of the list before it is compared. A match goes back in at the end, as the
            // one used last; an outdated one stays out. The erase invalidates the iterator, so the
            // loop has to be left right after it, and both branches do so.
            ShownPhoto kept = std::move(*it);
            m_photos.erase(it);
            if (kept.modified != modified || kept.size != size)
                break;
            m_photos.push_back(std::move(kept));
            return m_photos.back().image;
        }
    }
    // Decoded straight at the size the photo shows it (the label stretches it there anyway): a
    // camera's picture decodes several times faster so. Only a new photo is ever stored from the label.
    QImageReader reader(file);
    const QSize full = reader.size();
    // Scaled only when the picture is larger than the label both ways. With the label at 160 by
    // 120, a 4000 by 3000 picture is decoded at 160 by 120, while one of 200 by 100 is read in
    // full, since 100 is not above 120.
    if (full.isValid() && full.width() > i_aok->width() && full.height() > i_aok->height())
        reader.setScaledSize(i_aok->size());
    ShownPhoto p{file, modified, size, reader.read()};
    // A failed read is not kept, so the file is tried again the next time the client is shown.
    if (p.image.isNull())
        return QImage();
    // With 16 pictures held, the one unused for longest, at the front, makes room before the new
    // one is added.
    if (m_photos.size() >= 16)
        m_photos.erase(m_photos.begin());
    m_photos.push_back(std::move(p));
    return m_photos.back().image;
}

// Chooses between the client's own picture, the default one and leaving the label alone. After a
// photo was taken the first branch is skipped, and a tag other than 0 skips the second as well, so
// the new picture stays in the label until quickForm picks it up.
void TFR_azon_ugyfelek::loadPhoto() {
    const QString file = FR_users->CurrentClient.u_fenykep;
    QImage image;
    if (!file.isEmpty() && !PhotoTaken && FileExistsByOpen(file)) {
        // The picture now comes from the client's file, so a save of the form need not store it
        // again.
        i_aok->setProperty("tag", 0);
        image = photoOf(file);
    } else if (i_aok->property("tag").toInt() == 0 && FileExistsByOpen(F_Main->DefaultPhoto)) {
        image = photoOf(F_Main->DefaultPhoto);
    }
    // A picture that does not load leaves the one shown.
    if (!image.isNull())
        i_aok->setPixmap(QPixmap::fromImage(image));
}

// Returns the same EntryDesk as long as connection, club and login stay the same. Callers rely on
// this: afterEntry and PrintEntrySlip call Entry() again to read the key, error and memo left by
// the entry just made. A change of any of the three starts a new desk without them.
EntryDesk& TFR_azon_ugyfelek::Entry() {
    const DeskInfo desk = CurrentDesk();
    if (!m_entry || m_entryDb != F_Main->DB || m_entryDesk.clubId != desk.clubId ||
        m_entryDesk.login != desk.login) {
        m_entry = std::make_unique<EntryDesk>(*F_Main->DB, desk);
        m_entryDb = F_Main->DB;
        m_entryDesk = desk;
    }
    // Set on every call, because the language can change without a reason to rebuild the desk.
    m_entry->setLanguageCode(F_Main->LanguageCode);
    return *m_entry;
}

// Reads the passes anew and returns their number. Status, the memos and the buttons are left as
// they were; a caller that wants those to follow has to renew them itself.
int TFR_azon_ugyfelek::BuildUsablePasses(int clientId) {
    Passes.clear();
    Entry().BuildUsablePasses(clientId, &Passes);
    return fillPassGrid();
}

// Puts Passes into belepQ row by row, so that row n of the grid is Passes[n]. SelectedPass and the
// row colours depend on this, so sorting or filtering belepQ alone would break them.
int TFR_azon_ugyfelek::fillPassGrid() {
    const QStringList fields = {
        QStringLiteral("ub_id"),        QStringLiteral("ub_berletid"), QStringLiteral("bm_name"),
        QStringLiteral("ub_napok"),     QStringLiteral("tol"),         QStringLiteral("ig"),
        QStringLiteral("b_akt_alk"),    QStringLiteral("ub_alkalmak"), QStringLiteral("ucs_csoport"),
        QStringLiteral("bm_csoportos"), QStringLiteral("ub_ucsop")};
    std::vector<DataSet::Row> rows;
    rows.reserve(Passes.size());
    // The eleven values stand in the order of the eleven field names above; a field added to one
    // list has to be added at the same place in the other.
    for (const UsablePass& p : Passes)
        rows.push_back({p.ubId, p.passId, p.name, p.days, p.from.toString(QStringLiteral("yyyy.MM.dd")),
                        p.to.toString(QStringLiteral("yyyy.MM.dd")), p.left, p.total, p.groupName, p.type,
                        p.groupId});
    // Moving to the first row would otherwise run ShowPassInfo, while Status may still describe
    // the previous client. The callers write the memos and force ShowPassInfo once the status is
    // complete.
    belepQ->setAfterScrollEnabled(false);
    belepQ->setRows(fields, std::move(rows));
    belepQ->first();
    belepQ->setAfterScrollEnabled(true);
    // Binds the grid again, since ClearDesk may have taken the data set away.
    dbg_berletek->setDataSet(belepQ);
    return int(Passes.size());
}

// Turns the current grid row into the pass it was filled from; null for a closed or empty list.
// The pointer leads into Passes and becomes invalid when Passes is filled again, so it must not be
// kept across a load.
const UsablePass* TFR_azon_ugyfelek::SelectedPass() const {
    if (!belepQ->isOpen() || belepQ->isEmpty())
        return nullptr;
    const int row = belepQ->recNo();
    return row >= 0 && row < int(Passes.size()) ? &Passes[size_t(row)] : nullptr;
}

void TFR_azon_ugyfelek::loadStatus(int id) {
    // The parameter is not needed: everything comes from Load, which ShowClient must have filled
    // before this call.
    Q_UNUSED(id);
    // The client's passes could not be read: the database says why (he has none on the desk).
    if (!Load.error.isEmpty())
        F_Main->AddMessage(Load.error, 3, false);
    Passes = Load.passes;
    // Built in a fresh object and assigned as a whole at the end, so no field of the previous
    // client can survive in Status.
    DeskStatus st;
    st.usablePasses = fillPassGrid();
    st.inside = Load.exit.inside;
    st.balance = Load.exit.balance;
    // Derived from the balance alone: -500 is a debt, 0 is not. Whether the debt is tolerated
    // comes separately from the load.
    st.inDebt = st.balance.isNegative();
    st.withinTolerance = Load.exit.withinTolerance;
    st.lentItems = Load.exit.holdsItems;
    st.openCart = Load.exit.openCart;
    st.roomBookingToday = Load.pendingRoomBooking;
    st.classBookingToday = Load.pendingClassBooking;
    Status = st;
}

// Refreshes what depends on the selected pass: memos 1 and 5 and button F1. Without force it
// returns when the pass number is the one already shown. ShowClient and languageChanged pass true,
// because the client or the language is new even if the pass number is not.
void TFR_azon_ugyfelek::ShowPassInfo(bool force) {
    if (!belepQ->isOpen())
        return;
    const UsablePass* pass = SelectedPass();
    // No pass counts as number 0, so an emptied list also registers as a change from the pass
    // shown before.
    const int passId = pass ? pass->passId : 0;
    if (!force && passId == LastPassShown)
        return;
    LastPassShown = passId;
    GroupClassSelected = pass && pass->type == GroupClassPass;
    RoomSelected = pass && pass->type == IndividualRoomPass;
    // Brings the group grid to the group that the pass belongs to. fillGrids must have loaded the
    // client's groups by then.
    if (pass && pass->groupId != 0 && ugyf_ucsopQ->isOpen())
        ugyf_ucsopQ->locate(QStringLiteral("uu_ucsop"), pass->groupId);
    const DeskTextFn t = [this](const QString& k) { return text(k); };
    m_indok[1]->setPlainText(DeskEntryLines(Status, pass, t).join(QLatin1Char('\n')));
    m_indok[1]->moveCursor(QTextCursor::Start);
    m_indok[5]->setPlainText(DeskBookingLines(Status, pass, t).join(QLatin1Char('\n')));
    m_indok[5]->moveCursor(QTextCursor::Start);
    // Decides F1 by the selected pass and the present time, and so replaces what applyButtonRules
    // set for button 1. This is why ShowClient and writeList call this method last.
    SetControlEnabled(sb_azonmuv[1], EntryRule(pass, Load.client, Clock::now(), Load.peakNow).f1Enabled());
}

QString TFR_azon_ugyfelek::text(const QString& key) const {
    return F_Main->MessageText(key);
}

void TFR_azon_ugyfelek::writeMemos() {
    // Element 0 of the result belongs to memo 1, hence the i - 1 in the loop. The cursor goes back
    // to the start so that a long text shows its first line.
    const auto lines = DeskMemoLines(Status, SelectedPass(), [this](const QString& k) { return text(k); });
    for (int i = 1; i <= 7; ++i) {
        m_indok[i]->setPlainText(lines[i - 1].join(QLatin1Char('\n')));
        m_indok[i]->moveCursor(QTextCursor::Start);
    }
}

// Sets buttons 1, 2 and 7 from Status, the same three that DisableEntryButtons switched off. The
// other buttons are not governed by the client's status.
void TFR_azon_ugyfelek::applyButtonRules() {
    const DeskButtons b = DeskButtonRules(Status);
    SetControlEnabled(sb_azonmuv[1], b.entry);
    SetControlEnabled(sb_azonmuv[2], b.keys);
    SetControlEnabled(sb_azonmuv[7], b.exit);
}

void TFR_azon_ugyfelek::popupNotes(int id) {
    TF_Main* m = F_Main;
    // The notes appear once for a client: the reloads after his entry or exit keep the same id and
    // do not repeat them. They come back after another client has been shown in between.
    if (id != LastClientShown) {
        const QStringList notes =
            DeskService::PopupNotes(Load.groupNotes, FR_users->CurrentClient.u_megjegyzes, m->PopupMarker);
        LastClientShown = id;
        for (const QString& note : notes)
            f_msg->AddMessage(QStringLiteral("Info"), note, false, 22, 560);
    }
    if (m->CheckBirthday) {
        const QString birth = CleanNumberText(FR_users->CurrentClient.u_szuletett);
        const QString today = Clock::today().toString(QStringLiteral("yyyyMMdd"));
        // Compares month and day only: with a birth date of 19850412, characters 4 to 7 are
        // "0412", which match a today of 20240412. A text shorter than eight characters has no
        // full date and is skipped.
        if (birth.size() >= 8 && birth.mid(4, 4) == today.mid(4, 4))
            f_msg->AddMessage(QStringLiteral("info"), QStringLiteral("szulinap"), true, 25, 560);
    }
}

// One statement for both openMoneyInfo and fillGrids, so a refresh brings the same columns as the
// first load. The language stands in the join condition and not in the where clause, so a row
// whose kind has no text in that language is still listed, with an empty ptyp_name.
Sql TFR_azon_ugyfelek::moneyInfoSql(int id) const {
    return Sql(QStringLiteral("select pi_uid, pi_cash, pi_type, lt_text as ptyp_name, pi_okid, pi_ptid, b_szamla, "
                              "bh_szamla from kw_penzmozgas left join kv_lng_text on lt_code = ptyp_name "
                              "and lt_lngcode = ? where pi_uid = ?"),
               {F_Main->LanguageCode, id});
}

void TFR_azon_ugyfelek::openMoneyInfo(int id) {
    penzinfoQ->open(moneyInfoSql(id));
}

void TFR_azon_ugyfelek::languageChanged() {
    // The memos and the money rows' kinds are built from message texts when a client is loaded: a
    // shown client's are written again in the new language, the rest of the desk stays as it is.
    if (F_Main->CurrentClientId == 0 || !belepQ->isOpen())
        return;
    openMoneyInfo(F_Main->CurrentClientId);
    // Writes the seven memos from the stored Status, without reading the client again. The forced
    // ShowPassInfo after it then rewrites the two that depend on the selected pass.
    writeMemos();
    ShowPassInfo(true);
}

// The one way a client gets onto the desk; an id of 0 empties it. It is also called with the same
// id after an entry, an exit or a return from another screen, to show the new state.
void TFR_azon_ugyfelek::ShowClient(int id) {
    TF_Main* m = F_Main;
    m->CurrentClientId = id;
    m->CurrentClientIdText = QString::number(id);
    DisableEntryButtons();
    // After a photo was taken, the desk is not cleared even though there is no client: the form
    // may hold a new client still being typed, and ReturnAndSave is about to save him with the
    // picture.
    if (id == 0 || !m->Ready || !FR_users) {
        if (!PhotoTaken)
            ClearDesk();
        return;
    }
    // The client with everything the desk shows of him. A list of his passes that must be written anew
    // is written once the desk shows him (or by his entry, when F1 comes first).
    EntryDesk& entry = Entry();
    Load = entry.Load(id, true);
    // A delay of 0 runs writeList from the event loop, after this method has returned. With this
    // as the context, the call is dropped if the frame is deleted first.
    QTimer::singleShot(0, this, [this] { writeList(); });
    // A record with id 0 means the load brought no client. From here on the panel, photo and notes
    // read FR_users->CurrentClient, so it has to be set by one branch or the other before they
    // run.
    if (Load.record.u_id != 0)
        FR_users->CurrentClient = Load.record;
    else
        FR_users->ReadClient(id); // the read failed: the client screen's own says why
    m->CurrentClientName = FR_users->CurrentClient.name;
    fillClientPanel();
    loadPhoto();
    // The order of these steps matters: the groups must be in place before ShowPassInfo looks one
    // up, and loadStatus must set Passes and Status before the balance, memos and button rules
    // read them.
    fillGrids();
    loadStatus(id);
    kv_sum->setText(wholeAmount(Load.visitSum));
    QPalette pal = e_aok_egyenleg->palette();
    pal.setColor(QPalette::Text, Status.inDebt ? DebtColor : CreditColor);
    e_aok_egyenleg->setPalette(pal);
    e_aok_egyenleg->setText(wholeAmount(Status.balance));
    writeMemos();
    applyButtonRules();
    popupNotes(id);
    ShowPassInfo(true);
}

// Runs after the client is on screen. If the list could not be written, his passes are dropped
// from the desk and everything drawn from them is renewed, so that F1 cannot offer a pass whose
// list failed.
void TFR_azon_ugyfelek::writeList() {
    if (!m_entry || m_entry->WriteList())
        return;
    // As when the list cannot be built: the database says why, and he has no pass on the desk.
    F_Main->AddMessage(m_entry->error(), 3, false);
    Passes.clear();
    // The count comes from the refilled grid, here 0. The calls after it read Status, so it has to
    // be set before them.
    Status.usablePasses = fillPassGrid();
    writeMemos();
    applyButtonRules();
    ShowPassInfo(true);
}

void TFR_azon_ugyfelek::fillGrids() {
    const int id = Load.clientId;
    // Each grid holds the rows the load read and the statement that reads them again (a refresh).
    ugyf_ucsopQ->setRows(DeskLoad::GroupFields, Load.groups);
    ugyf_ucsopQ->setSql(
        Sql(QStringLiteral("select ucs_csoport, ucs_egyenleg, uu_ucsop from kv_ucsusers left join "
                           "kv_ucsoportok on uu_ucsop = ucs_id where uu_userid = ? order by ucs_csoport"),
            {id}));
    // Set directly for the first group, so the balance is right after a load even if no scroll is
    // reported.
    e_ucs_egyenleg->setText(
        ugyf_ucsopQ->isEmpty() ? QString() : wholeAmount(ugyf_ucsopQ->money(QStringLiteral("ucs_egyenleg"))));
    penzinfoQ->setRows(DeskLoad::MoneyFields, Load.money);
    penzinfoQ->setSql(moneyInfoSql(id));
    // The grid borrows the data set of FR_kiadott, so the rows put in here replace those that
    // screen's list held, and its statement now asks for this client's items.
    if (FR_kiadott) {
        DataSet* items = FR_kiadott->kiatQ;
        items->setRows(DeskLoad::LentItemFields, Load.lentItems);
        items->setSql(TFR_kiadott::FilterSql(id, 0));
        dbg_akt_kiadott->setDataSet(items);
    }
}

// ---- Identification --------------------------------------------------------------------------------------

void TFR_azon_ugyfelek::clearSearchEdits(QLineEdit* keep) {
    // Notes whether a category or group filter was in force, so that the name list is chosen again
    // only if clearing changed it. The group list is read from the database, which would be
    // wasteful at each identification.
    bool filtered = false;
    {
        // Without the blockers, emptying the two hidden filter edits would run ChooseNameList for
        // each of them halfway through the clearing. The inner block ends their effect before the
        // list is chosen once at the end.
        const QSignalBlocker b1(e_azon_uid), b2(e_az_katid), b3(e_sucsopid);
        for (QLineEdit* e : {e_azonuid, e_azonuserlocate, e_qs_kategoria, e_qs_ucsop, e_kodkereso,
                             e_azon_vonalkod, e_azon_tg, e_azon_kulcs, e_azontel, e_azonmobil, e_azon_uid})
            if (e != keep)
                e->clear();
        // The category and group choosers go with the filters they set (a chooser keeps its own pair).
        if (keep != e_az_katname) {
            for (QLineEdit* e : {e_az_katname, e_az_katid, e_az_katchr})
                e->clear();
            // Looked at before the two fields are reset, since afterwards the question would have
            // no answer.
            filtered = CategoryId != 0 || !CategoryCode.isEmpty();
            CategoryId = 0;
            CategoryCode.clear();
        }
        if (keep != e_sucsopname) {
            e_sucsopname->clear();
            e_sucsopid->clear();
            filtered = filtered || GroupId != 0;
            GroupId = 0;
        }
    }
    if (filtered)
        ChooseNameList();
}

// The number is read before clearSearchEdits, which empties the edit it was typed in. ActiveClient
// then decides whether that id may be shown; without a positive answer the desk is cleared.
void TFR_azon_ugyfelek::IdentifyById() {
    const int typed = WholeNumber(e_azonuid->text());
    clearSearchEdits();
    const int id = Service().ActiveClient(typed);
    if (id > 0)
        ShowClient(id);
    else
        ClearDesk();
}

// The pattern of the typed routes: read the text, empty all the search edits, write the text back
// so the user sees what was looked for, then show what was found. If the search gives 0,
// ShowClient clears the desk and that text with it.
void TFR_azon_ugyfelek::IdentifyByBarcode() {
    const QString code = e_azon_vonalkod->text().trimmed();
    clearSearchEdits();
    e_azon_vonalkod->setText(code);
    ShowClient(FR_users->Service().FindByBarcode(code));
}

// For a card number typed in and closed with Enter. A card held to the reader arrives in CardRead,
// which looks the client up in another way.
void TFR_azon_ugyfelek::IdentifyByCard() {
    const QString card = e_azon_tg->text().trimmed();
    clearSearchEdits();
    e_azon_tg->setText(card);
    ShowClient(FR_users->Service().FindByCard(card));
}

void TFR_azon_ugyfelek::IdentifyByPhone() {
    const QString t = e_azontel->text().trimmed();
    clearSearchEdits();
    e_azontel->setText(t);
    ShowClient(FR_users->Service().FindByPhone(t));
}

void TFR_azon_ugyfelek::IdentifyByMobile() {
    const QString t = e_azonmobil->text().trimmed();
    clearSearchEdits();
    e_azonmobil->setText(t);
    ShowClient(FR_users->Service().FindByMobile(t));
}

// Searches with the typed code together with the category letter and group number entered before
// it. These live in QuickCategory and QuickGroupNumber, not in their edits, so they outlast the
// clearing below.
void TFR_azon_ugyfelek::IdentifyByCode() {
    const QString code = e_kodkereso->text().trimmed();
    // The quick category and group number typed before stay with the route; its edits are emptied.
    clearSearchEdits();
    e_kodkereso->setText(code);
    ShowClient(Service().ClientByCode(code, QuickCategory, QuickGroupNumber));
    // The route's own text stays (a cleared desk empties it with the rest).
    if (F_Main->CurrentClientId != 0)
        e_kodkereso->setText(code);
}

// A finger number of 0 or less means nobody was recognised; the desk is then emptied instead of
// keeping the previous client in view.
void TFR_azon_ugyfelek::IdentifyByFinger() {
    const int finger = F_Main->FingerIdentify();
    ShowClient(finger > 0 ? FR_users->Service().FindByFinger(finger) : 0);
}

// Called by the card reader's sink. UidIsCard goes along because it decides how the service has to
// understand the reading.
void TFR_azon_ugyfelek::CardRead(const QString& card) {
    clearSearchEdits();
    e_azon_tg->setText(card);
    ShowClient(Service().ClientByCardReading(card, F_Main->UidIsCard));
}

// Has two uses: with BarcodeCapture on, the code goes into the client form, where a save picks it
// up, and nobody is looked up. Capture then ends by itself, so the next code identifies a client
// again.
void TFR_azon_ugyfelek::BarcodeRead(const QString& code) {
    if (BarcodeCapture) {
        e_aok_uvonalkod->setText(code);
        BarcodeCapture = false;
        sb_readvonal->setChecked(false);
        sb_bcoff->setChecked(true);
        return;
    }
    clearSearchEdits();
    e_azon_vonalkod->setText(code);
    ShowClient(FR_users->Service().FindByBarcode(code));
}

// Pop-ups that choose a client report here through the hidden edit. Empty text or a number of 0 or
// less is ignored, so clearing the edit never loads anyone.
void TFR_azon_ugyfelek::e_azon_uidChange() {
    const int id = WholeNumber(e_azon_uid->text());
    if (id <= 0)
        return;
    // Tells the next key press in the name or id edit that the text there is a finished result, to
    // be replaced and not continued.
    NameLocated = true;
    e_azonuid->setText(QString::number(id));
    ShowClient(id);
}

// Remembers the letter in any case, but only a, b and c move on to the next edit. After b the
// group number is asked for first; after a and c the cursor goes straight to the code search.
void TFR_azon_ugyfelek::quickCategoryTyped(const QString& typed) {
    QuickCategory = typed.left(1);
    const QString c = QuickCategory.toLower();
    if (c != QLatin1String("a") && c != QLatin1String("b") && c != QLatin1String("c"))
        return;
    // Keeps the edit being typed in; emptying it would take away the letter just entered.
    clearSearchEdits(e_qs_kategoria);
    if (c == QLatin1String("b")) {
        e_qs_ucsop->setFocus();
    } else {
        e_qs_ucsop->clear();
        e_kodkereso->setFocus();
    }
    ChooseNameList();
}

void TFR_azon_ugyfelek::QuickGroupEntered() {
    // Read before the clearing, which empties both quick edits. They are then written back from
    // the stored values, so the number appears as it was understood: "007" becomes "7" and
    // unreadable text becomes "0".
    QuickGroupNumber = WholeNumber(e_qs_ucsop->text());
    clearSearchEdits();
    e_qs_ucsop->setText(QString::number(QuickGroupNumber));
    e_qs_kategoria->setText(QuickCategory);
    DataSet* groups = FR_ugyfelcsop ? FR_ugyfelcsop->ucsopQ : nullptr;
    // The row is used only if the locate succeeds and the row itself carries the number. For an
    // unknown group the focus stays and no group filter is set, as clearSearchEdits has just
    // removed the old one.
    if (groups && groups->locate(QStringLiteral("ucs_id"), QuickGroupNumber) &&
        groups->toInt(QStringLiteral("ucs_id")) == QuickGroupNumber) {
        e_sucsopname->setText(groups->str(QStringLiteral("ucs_csoport")));
        // Setting the hidden edit runs e_sucsopidChange, which stores GroupId and switches the
        // name list to the members of the group.
        e_sucsopid->setText(QString::number(QuickGroupNumber));
        e_kodkereso->setFocus();
    }
    ChooseNameList();
}

void TFR_azon_ugyfelek::e_az_katidChange() {
    CategoryId = WholeNumber(e_az_katid->text());
    // ChooseNameList decides by the letter code and not by the id, so the code is looked up in the
    // category list first.
    if (CategoryId != 0 && FR_users && FR_users->ukatQ->locate(QStringLiteral("uk_id"), CategoryId)) {
        CategoryCode = FR_users->ukatQ->str(QStringLiteral("uk_chrcode"));
        e_az_katchr->setText(CategoryCode);
    }
    ChooseNameList();
}

void TFR_azon_ugyfelek::e_sucsopidChange() {
    GroupId = WholeNumber(e_sucsopid->text());
    ChooseNameList();
}

// Handles a key in the name edit and returns whether it was used up; false lets the edit treat it
// as ordinary typing. There are two ways: the slow search, where a name is typed and then sent to
// the database, and the pop-up that follows every key in the NameList.
bool TFR_azon_ugyfelek::nameKey(QKeyEvent* e) {
    TF_Main* m = F_Main;
    // The edit still shows the client found last, so the first key of a new search empties it
    // instead of adding to his name.
    if (NameLocated) {
        NameLocated = false;
        e_azonuserlocate->clear();
        e_azonuid->clear();
    }
    // Sets the columns of the pop-up. It starts by clearing them, so calling it again just before
    // the second pop-up does not double them.
    auto columns = [m] {
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("u_id"), 40, true);
        m->AddQuickField(QStringLiteral("u_tgsid"), 80, true);
        m->AddQuickField(QStringLiteral("uk_chrcode"), 30, true);
        m->AddQuickField(QStringLiteral("name"), 150, true);
        m->AddQuickField(QStringLiteral("szul"), 90, true);
        m->AddQuickField(QStringLiteral("cim"), 150, true);
    };
    // True when neither a group nor a category a, b or c narrows the search. Only this full list
    // gets the slow search and the filter by initial.
    const bool registerList = FR_users && NameList == FR_users->usrQ;
    if (m->SlowQuickSearch && registerList) {
        // Delete empties the whole search at once instead of removing one character. The blocker
        // keeps the hidden id edit quiet while it is cleared.
        if (e->key() == Qt::Key_Delete) {
            const QSignalBlocker block(e_azon_uid);
            e_azonuserlocate->clear();
            e_azonuid->clear();
            e_azon_uid->clear();
            return true;
        }
        // Only Enter and the up and down arrows start the search; any other key belongs to the
        // typing, which is possible because FrameShown made the edit writable.
        if (!isEnter(e) && e->key() != Qt::Key_Up && e->key() != Qt::Key_Down)
            return false; // typing into the edit
        const QString typed = e_azonuserlocate->text().trimmed();
        columns();
        // With nothing typed there is nothing to ask the database, so the pop-up opens on the full
        // list. The key is passed as 0 because the Enter or arrow has done its work by opening it.
        if (typed.isEmpty())
            return m->QuickLocateKey(NameList, e_azonuserlocate, e_azon_uid, 0, Qt::NoModifier,
                                     QStringLiteral("u_id"), QStringLiteral("name"));
        QString error;
        // The matches go into ao_slowquick, a list of its own, so the full list keeps its rows. On
        // a failure the key still counts as used, after the error has been shown.
        if (!Service().SlowNameSearch(ao_slowquick, typed, &error)) {
            m->AddMessage(error, 3, false);
            return true;
        }
        columns();
        m->SetQuickText(typed);
        m->QuickNoRefresh();
        return m->QuickLocateKey(ao_slowquick, e_azonuserlocate, e_azon_uid, 0, Qt::NoModifier,
                                 QStringLiteral("u_id"), QStringLiteral("name"));
    }
    if (!NameList)
        return false;
    columns();
    if (registerList) {
        m->QuickNoRefresh();
        // Narrows the full list to the typed initial before the pop-up opens on it. A key that is
        // no initial gives 0 and leaves the list as it is.
        if (const int key = InitialKeyOf(e))
            FR_users->FilterByInitial(key, false);
    }
    return m->QuickLocateKey(NameList, e_azonuserlocate, e_azon_uid, e, QStringLiteral("u_id"),
                             QStringLiteral("name"));
}

// The picker gets e_azon_uid as its id edit, so a chosen key loads its client through
// e_azon_uidChange like a chosen name.
bool TFR_azon_ugyfelek::lockerKey(QKeyEvent* e) {
    return TFR_oltozokulcs::LockerKeyPicker(e_azon_kulcs, e_azon_uid, e);
}

// Serves both the category and the group chooser. Clearing all but the edited pair means the two
// filters exclude each other: choosing a category drops the group, and the other way round.
bool TFR_azon_ugyfelek::chooserKey(QLineEdit* edit, QKeyEvent* e) {
    // Shift arrives as a key press of its own before a capital letter; it must not empty the
    // search or open the pop-up.
    if (e->key() == Qt::Key_Shift)
        return false;
    TF_Main* m = F_Main;
    clearSearchEdits(edit);
    m->ClearQuickFields();
    if (edit == e_az_katname) {
        if (!FR_users)
            return false;
        m->AddQuickField(QStringLiteral("uk_id"), 30, true);
        m->AddQuickField(QStringLiteral("uk_chrcode"), 30, true);
        m->AddQuickField(QStringLiteral("uk_name"), 150, true);
        return m->QuickLocateKey(FR_users->ukatQ, e_az_katname, e_az_katid, e, QStringLiteral("uk_id"),
                                 QStringLiteral("uk_name"));
    }
    if (!FR_ugyfelcsop)
        return false;
    m->AddQuickField(QStringLiteral("ucs_id"), 30, true);
    m->AddQuickField(QStringLiteral("ucs_csoport"), 150, true);
    return m->QuickLocateKey(FR_ugyfelcsop->ucsopQ, e_sucsopname, e_sucsopid, e, QStringLiteral("ucs_id"),
                             QStringLiteral("ucs_csoport"));
}

bool TFR_azon_ugyfelek::mediaKey(QKeyEvent* e) {
    TF_Main* m = F_Main;
    // Read again at each key press, so an entry added on another screen or workstation is offered
    // at once. The pop-up is then told not to refresh the list a second time.
    mediaQ->open(Sql(QStringLiteral("select md_id, md_media from kv_media order by md_media")));
    m->ClearQuickFields();
    m->AddQuickField(QStringLiteral("md_id"), 30, true);
    m->AddQuickField(QStringLiteral("md_media"), 150, true);
    m->QuickNoRefresh();
    return m->QuickLocateKey(mediaQ, e_media, e_media_id, e, QStringLiteral("md_id"),
                             QStringLiteral("md_media"));
}

// The entry point for the keyboard. The name, locker, chooser and media edits get every key, since
// their pop-ups react while typing; the remaining edits wait for Enter, which starts the search
// belonging to that edit.
bool TFR_azon_ugyfelek::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == e_azonuserlocate) {
        // Blocked because this clearing is no choice. The hidden id has to be emptied as well:
        // picking the same client again would otherwise set the same text, and textChanged would
        // not fire.
        const QSignalBlocker block(e_azon_uid);
        e_azonuserlocate->clear();
        e_azonuid->clear();
        e_azon_uid->clear();
    }
    if (event->type() != QEvent::KeyPress)
        return TFrameBase::eventFilter(watched, event);
    auto* e = static_cast<QKeyEvent*>(event);
    // Enter is left out, so that pressing it on the id just found loads that client again. Any
    // other key starts a new number.
    if (watched == e_azonuid && NameLocated && !isEnter(e)) {
        NameLocated = false;
        e_azonuid->clear();
        e_azonuserlocate->clear();
    }
    if (watched == e_azonuserlocate)
        return nameKey(e);
    if (watched == e_azon_kulcs)
        return lockerKey(e);
    if (watched == e_az_katname || watched == e_sucsopname)
        return chooserKey(static_cast<QLineEdit*>(watched), e);
    if (watched == e_media)
        return mediaKey(e);
    // Returning false passes ordinary characters on to the edit, while the true at the end keeps
    // Enter from being handled a second time.
    if (!isEnter(e))
        return false;
    if (watched == e_azonuid)
        IdentifyById();
    else if (watched == e_azon_vonalkod)
        IdentifyByBarcode();
    else if (watched == e_azon_tg)
        IdentifyByCard();
    else if (watched == e_azontel)
        IdentifyByPhone();
    else if (watched == e_azonmobil)
        IdentifyByMobile();
    else if (watched == e_kodkereso)
        IdentifyByCode();
    else if (watched == e_qs_ucsop)
        QuickGroupEntered();
    else
        return false;
    return true;
}

// ---- Entry
// ---------------------------------------------------------------------------------------------------

void TFR_azon_ugyfelek::CheckEntry() {
    const int id = F_Main->CurrentClientId;
    if (id == 0)
        return;
    // The peak and the group's requirements as they stand at this moment, not as they were loaded: a
    // peak period may have begun and a company code may have been saved since. The entry's own unit
    // reads them, and makes the entry when they let him in.
    EntryDesk& entry = Entry();
    // Without a pass no entry is tried. EntryRule is still asked further down, with a null pass,
    // so that the refusal comes from the same rules.
    const UsablePass* pass = SelectedPass();
    const EnterOutcome out =
        pass ? entry.CheckAndEnter(enterRequest(), Load.client, Clock::now()) : EnterOutcome();
    // Keeps the freshly read requirements, so that a later look at F1 and the request after a
    // signature use them and not those from the load.
    if (pass)
        Load.client = out.client;
    const EntryRuling r = pass ? out.ruling : EntryRule(nullptr, Load.client, Clock::now(), Load.peakNow);
    // A read error comes before the ruling: a refusal based on data that could not be read would
    // give the receptionist a wrong reason. A failed entry after an Enter verdict goes on to
    // afterEntry, which reports it.
    if (out.entryId == 0 && r.verdict != EntryVerdict::Enter && !entry.error().isEmpty()) {
        F_Main->AddMessage(entry.error(), 3, false);
        return;
    }
    switch (r.verdict) {
    case EntryVerdict::Enter:
        afterEntry(out);
        return;
    // No entry exists yet at this point. The continuation is set before the form is shown, so it
    // is in place however quickly the form is closed.
    case EntryVerdict::SignatureNeeded:
        // The form continues with the entry when the receptionist saves or quits it.
        f_alairas->SetContinuation([this] { EnterClient(); });
        f_alairas->ShowForSignature();
        return;
    // The text is looked up here because the detail is added to it; the other verdicts pass on the
    // bare key.
    case EntryVerdict::OutsideWindow:
        f_msg->AddMessage(QStringLiteral("info"), text(r.key) + r.detail, false, 19, 450);
        return;
    case EntryVerdict::PeakTime:
        f_msg->AddMessage(QStringLiteral("info"), r.key, true, 19, 400);
        return;
    case EntryVerdict::NotStarted:
    case EntryVerdict::NoCompanyCode:
    case EntryVerdict::InstalmentOff:
        F_Main->AddMessage(r.key, 0, true);
        return;
    default: // inside, no pass, the group's limit: F1 is off
        return;
    }
}

// Gathers what an entry needs from the screen, the settings and the last load. CheckEntry and
// EnterClient both use it, so the entry after a signature is made on the same terms as a direct
// one, with the signature now present.
EnterRequest TFR_azon_ugyfelek::enterRequest() const {
    TF_Main* m = F_Main;
    EnterRequest req;
    req.clientId = m->CurrentClientId;
    // A copy, so the request stays valid even if Passes is rebuilt during the entry.
    if (const UsablePass* pass = SelectedPass())
        req.pass = *pass;
    QRadioButton* const alk[] = {rb_alk1, rb_alk2, rb_alk3, rb_alk4};
    // The position of the checked button plus one is the number of occasions: rb_alk3 at index 2
    // gives 3. With none checked the request keeps its own default.
    for (int i = 0; i < 4; ++i)
        if (alk[i]->isChecked())
            req.occasions = i + 1;
    req.givenName = Load.givenName;
    req.checkNameDay = m->CheckNameDay;
    req.signatureRequired = Load.client.signatureRequired;
    req.hasSignature = f_alairas && f_alairas->HasSignature();
    // Handed over as a function because a signature is stored under the entry's id, which does not
    // exist until the entry has been written.
    req.saveSignature = [](int entryId, QString*) { return f_alairas->SaveSignature(*F_Main->DB, entryId); };
    req.autoGroupBooking = m->AutoGroupBooking;
    req.autoPersonalTraining = m->AutoPersonalTraining;
    req.pendingClassBooking = Load.pendingClassBooking;
    req.pendingRoomBooking = Load.pendingRoomBooking;
    return req;
}

// The second half of an entry that waited for a signature. Client and pass are tested again, since
// the desk may have changed while the form was open.
void TFR_azon_ugyfelek::EnterClient() {
    if (F_Main->CurrentClientId == 0 || !SelectedPass())
        return;
    afterEntry(Entry().EnterClient(enterRequest()));
}

// Common end of both entry routes: greeting, error or next step. Entry() returns the desk that
// made the entry, so its key, error and memo belong to it.
void TFR_azon_ugyfelek::afterEntry(const EnterOutcome& out) {
    TF_Main* m = F_Main;
    const int id = m->CurrentClientId;
    EntryDesk& entry = Entry();
    // 1 and 0 each bring their own message; any other value brings none.
    if (out.nameDay == 1)
        f_msg->AddMessage(QStringLiteral("info"), QStringLiteral("nevnap"), true, 25, 560);
    else if (out.nameDay == 0)
        f_msg->AddMessage(QStringLiteral("info"), QStringLiteral("mnevnap"), true, 20, 560);
    // No id means no entry was written. A message key, which is translated, goes before the raw
    // error text, and the client is not reloaded.
    if (out.entryId == 0) {
        if (!entry.key().isEmpty())
            m->AddMessage(entry.key(), 0, true);
        else if (!entry.error().isEmpty())
            m->AddMessage(entry.error(), 3, false);
        return;
    }
    // Each way but the booking list reloads the client, so that the desk shows him inside. The
    // booking list leaves this screen, and FrameShown reloads him on return.
    switch (out.followUp) {
    case FollowUp::BookingList:
        jump("FR_foglalaslista", "FR_foglist_butt",
             handOver(out.bookingListClasses ? QStringLiteral("Classes") : QStringLiteral("Rooms")),
             "e_fogl_uid", "e_fogl_uname");
        return;
    case FollowUp::ChooseClass:
        ShowClient(id);
        // The reload comes first: the pop-up opens over a desk that is up to date, and the choice
        // made in it is booked for the CurrentClientId.
        ChooseGroupClass();
        return;
    case FollowUp::ChooseTrainer:
        ShowClient(id);
        ChooseTrainer(entry.memo().passType);
        return;
    default:
        ShowClient(id);
        return;
    }
}

void TFR_azon_ugyfelek::ChooseGroupClass() {
    TF_Main* m = F_Main;
    EntryDesk& entry = Entry();
    // Zero or fewer classes stops here. The error text tells a failed read from a day that simply
    // has no class to offer.
    if (entry.OpenTodaysClasses(*csoportos_szabad, m->MaxLateness) <= 0) {
        if (!entry.error().isEmpty())
            m->AddMessage(entry.error(), 3, false);
        else
            f_msg->AddMessage(QStringLiteral("info"), QStringLiteral("noortw"), true, 19, 400);
        return;
    }
    {
        // Emptied quietly, so that choosing the same class as last time is again a change of text
        // and reaches e_fg_oridChange.
        const QSignalBlocker block(e_fg_orid);
        e_fg_orid->clear();
    }
    m->ClearQuickFields();
    m->AddQuickField(QStringLiteral("ho_id"), 40, false);
    m->AddQuickField(QStringLiteral("tol"), 40, true);
    m->AddQuickField(QStringLiteral("ig"), 40, true);
    m->AddQuickField(QStringLiteral("ot_name"), 90, true);
    m->AddQuickField(QStringLiteral("ho_szabad"), 40, true);
    m->AddQuickField(QStringLiteral("name"), 90, true);
    m->AddQuickField(QStringLiteral("terem_name"), 90, true);
    m->QuickNoRefresh();
    // Opened by the program and not by typing, hence key 0. The booking happens in e_fg_oridChange
    // when the pop-up writes the class id into e_fg_orid.
    m->QuickLocateKey(csoportos_szabad, e_fg_szabad, e_fg_orid, 0, Qt::NoModifier, QStringLiteral("ho_id"),
                      QStringLiteral("tol"), e_azon_kulcs);
}

// Books the class chosen in the pop-up for the current client. An empty edit or an empty desk is
// ignored.
void TFR_azon_ugyfelek::e_fg_oridChange() {
    const int classId = WholeNumber(e_fg_orid->text());
    if (classId == 0 || F_Main->CurrentClientId == 0)
        return;
    // The free places of the chosen row, as the pop-up left the list standing on it.
    const int free = csoportos_szabad->locate(QStringLiteral("ho_id"), classId)
                         ? csoportos_szabad->toInt(QStringLiteral("ho_szabad"))
                         : 0;
    // A class that is no longer found in the list counts as having 0 free places, and that number
    // is what BookChosenClass gets to judge.
    e_fg_szabad->setText(QString::number(free));
    EntryDesk& entry = Entry();
    if (entry.BookChosenClass(classId, free, F_Main->CurrentClientId) == EntryDesk::ClassBooking::NoFreePlace)
        F_Main->AddMessage(QStringLiteral("noszabad"), 0, true);
    else if (!entry.error().isEmpty())
        F_Main->AddMessage(entry.error(), 3, false);
}

// Offers the staff list narrowed to the trainers that suit the type of pass. The choice arrives in
// e_ef_uidChange, which writes the ticket and prints the slip.
void TFR_azon_ugyfelek::ChooseTrainer(int passType) {
    TF_Main* m = F_Main;
    TrainerPassType = passType;
    {
        // Both edits are emptied: the id so that the same trainer can be chosen again, the name so
        // that no earlier trainer gets onto a slip.
        const QSignalBlocker block(e_ef_uid);
        e_ef_uid->clear();
        e_ef_uname->clear();
    }
    m->ClearQuickFields();
    m->AddQuickField(QStringLiteral("u_id"), 30, true);
    m->AddQuickField(QStringLiteral("name"), 150, true);
    m->SetQuickFilter(EntryDesk::TrainerFilter(passType));
    m->QuickNoRefresh();
    m->QuickLocateKey(ao_dolgozok, e_ef_uname, e_ef_uid, 0, Qt::NoModifier, QStringLiteral("u_id"),
                      QStringLiteral("name"), e_azon_kulcs);
}

// Writes the ticket and prints the slip only if a ticket came about. PrintEntrySlip takes the
// trainer's name from e_ef_uname, so the name has to be in that edit before the id changes.
void TFR_azon_ugyfelek::e_ef_uidChange() {
    const int trainer = WholeNumber(e_ef_uid->text());
    const int client = F_Main->CurrentClientId;
    if (trainer == 0 || client == 0)
        return;
    EntryDesk& entry = Entry();
    if (entry.WriteIndividualTicket(client, trainer) == 0) {
        if (!entry.error().isEmpty())
            F_Main->AddMessage(entry.error(), 3, false);
        return;
    }
    PrintEntrySlip(client);
}

void TFR_azon_ugyfelek::PrintEntrySlip(int clientId) {
    TF_Main* m = F_Main;
    // A desk without a receipt printer is a normal set-up, so the slip is left out without a
    // message.
    if (WorkstationSettings::NoPrinter(m->ReceiptPrinter()) || !F_print_eblokk)
        return;
    // Pass name, remaining occasions and validity come from the memo of the entry just made,
    // because the desk may already show other values after its reload.
    const EntryMemo& memo = Entry().memo();
    EntrySlip slip;
    slip.passName = memo.passName;
    slip.trainer = e_ef_uname->text();
    slip.date = TodayStr();
    slip.clientId = clientId;
    slip.clientName = FR_users ? FR_users->GetClientName(clientId) : QString();
    // The question is asked only where paired slips are switched on; elsewhere the answer is no
    // without asking.
    slip.paired = m->PairedSlip && m->AskYesNo(QStringLiteral("parosblokk"));
    slip.left = memo.left;
    slip.validTo = memo.validTo;
    F_print_eblokk->Prepare(slip);
    QString error;
    if (!F_print_eblokk->PrintOnReceiptPrinter(m->ReceiptPrinter(), &error))
        m->AddMessage(QStringLiteral("eblk_prnerr"), 0, true, QStringLiteral(" ") + error);
}

// ---- Quick client form
// ---------------------------------------------------------------------------------------

QuickClientForm TFR_azon_ugyfelek::quickForm() const {
    // Reads the form exactly as typed; checking and tidying are left to the functions that receive
    // it. Validation and saving each take their own copy.
    QuickClientForm f;
    f.vonalkod = e_aok_uvonalkod->text();
    f.tgsid = e_aok_utgsid->text();
    f.vezeteknev = e_aok_uvezeteknev->text();
    f.keresztnev = e_aok_ukeresztnev->text();
    f.szuletett = e_aok_uszul->text();
    f.varos = e_aok_varos->text();
    f.irsz = e_aok_irsz->text();
    f.ut = e_aok_ut->text();
    f.hsz = e_aok_hsz->text();
    f.tel = e_aok_tel->text();
    f.mobil = e_aok_mobil->text();
    f.email = e_aoemail->text();
    f.megjegyzes = m_aokugyfmegj->toPlainText();
    f.woman = !rb_ff->isChecked();
    f.sorszam = e_aok_usorszam->text();
    f.tagkod = e_aotagkod->text();
    f.rendszam = e_aocegeskod->text();
    f.media = WholeNumber(e_media_id->text());
    // Only a new photo goes along. For a stored or default picture the photo stays empty, so the
    // save does not write the reduced copy in the label over the original file.
    if (i_aok->property("tag").toInt() != 0)
        f.photo = i_aok->pixmap().toImage();
    return f;
}

// Checks the form and puts the tidied names back into the edits, which is why SaveQuickClient
// reads the form a second time afterwards. The leading :: calls the free function; without it the
// method of the same name would be found.
bool TFR_azon_ugyfelek::ValidateQuickClient() {
    const QuickClientChecked c = ::ValidateQuickClient(quickForm(), Clock::today());
    if (!c.messageKey.isEmpty()) {
        F_Main->AddMessage(c.messageKey, 0, true);
        return false;
    }
    e_aok_uvezeteknev->setText(c.vezeteknev);
    e_aok_ukeresztnev->setText(c.keresztnev);
    return true;
}

// Saves the form for the CurrentClientId, which is 0 after NewClient. If a new record results, its
// id becomes the current one, so a second press of the button changes that client instead of
// adding him again.
void TFR_azon_ugyfelek::SaveQuickClient() {
    if (!ValidateQuickClient())
        return;
    // Ends a capture that was started but not used, so the next code read looks up a client.
    BarcodeCapture = false;
    sb_readvonal->setChecked(false);
    sb_bcoff->setChecked(true);
    TF_Main* m = F_Main;
    const QuickClientResult r =
        Service().SaveQuickClient(quickForm(), m->CurrentClientId, m->ClubId, m->PictureDir, Clock::today());
    if (!r.ok) {
        if (!r.error.isEmpty())
            m->AddMessage(r.error, 3, false);
        else
            m->AddMessage(r.messageKey, 0, true);
        return;
    }
    // The photo now has its file. With the tag left on, the next save would store the same picture
    // once more.
    if (!r.photoPath.isEmpty())
        i_aok->setProperty("tag", 0);
    if (r.inserted) {
        m->CurrentClientId = r.id;
        m->CurrentClientIdText = QString::number(r.id);
        m->CurrentClientName = r.checked.vezeteknev + QLatin1Char(' ') + r.checked.keresztnev;
        // Shows the bar code as the save returned it, which need not be what was typed.
        e_aok_uvonalkod->setText(r.barcode);
        e_aok_id->setText(QString::number(r.id));
    }
    m->AddMessage(r.messageKey, 1, true);
    // The initials and the name list are renewed, so that the saved name can be searched for at
    // once.
    if (FR_users)
        FR_users->BuildLetterBar();
    if (NameList)
        NameList->refresh();
}

// Called by the camera screen when it is done. The desk is shown first while PhotoTaken is still
// set, so a client being typed and a newly taken picture are kept for the save that follows.
void TFR_azon_ugyfelek::ReturnAndSave() {
    F_Main->ShowFrames(this, nullptr);
    SaveQuickClient();
}

void TFR_azon_ugyfelek::NewClient() {
    ShowClient(0);
    e_aok_uvezeteknev->setFocus();
}

// The flag decides and both buttons are set from it. sb_readvonal is checkable and has already
// switched itself when this runs, so setting it again brings it in line with the flag.
void TFR_azon_ugyfelek::sb_readvonalClick() {
    BarcodeCapture = !BarcodeCapture;
    sb_readvonal->setChecked(BarcodeCapture);
    sb_bcoff->setChecked(!BarcodeCapture);
}

// ---- Jumps
// ------------------------------------------------------------------------------------------------------

DeskHandOver TFR_azon_ugyfelek::handOver(const QString& operation, int source, int type) const {
    // Takes the client from the main form at the moment of the call; an empty desk gives id 0. The
    // source and type matter to the money rows and invoices, and the other jumps leave them at
    // their defaults.
    DeskHandOver h;
    h.clientId = F_Main->CurrentClientId;
    h.clientName = F_Main->CurrentClientName;
    h.operation = operation;
    h.sourceId = source;
    h.type = type;
    return h;
}

// Opens another screen with the client in hand. A receiver registered for the screen goes first,
// then the screens that need their own call, and last the general way of writing name and id into
// the edits named by the caller. With no receiver and no edit names the screen just opens.
void TFR_azon_ugyfelek::jump(const char* content, const char* buttons, const DeskHandOver& h,
                             const char* idEdit, const char* nameEdit) {
    const QString target = QString::fromLatin1(content);
    std::function<void()> afterShown;
    // A receiver gets the whole hand-over and takes the place of all the special cases below, but
    // the screen is still shown by the common call at the end.
    if (const DeskReceiver r = FindDeskReceiver(target)) {
        r(h);
    } else if (target == QLatin1String("FR_berletkezeles") && FR_berletkezeles) {
        // The pass screen: a new sale for the client, or the list standing on the money row's pass.
        if (h.operation == QLatin1String("OpenFor")) {
            // OpenFor shows the pass screen's pair itself; showing it a second time would start a new
            // sale over the owner it was opened for.
            FR_berletkezeles->OpenFor(h.clientId, 0, h.sourceId, false, false, false);
            return;
        } else {
            // Cleared first, because writing the id that is already there would not count as a
            // change and the owner would not be loaded.
            FR_berletkezeles->e_berlet_uid->clear();
            FR_berletkezeles->e_berlet_uid->setText(QString::number(h.clientId));
            FR_berletkezeles->e_berlet_uname->setText(h.clientName);
            FR_berletkezeles->NewSale();
        }
    } else if (target == QLatin1String("FR_oltozokulcs") && FR_oltozokulcs) {
        // The lending screen re-runs its list when shown: it takes the client once it has.
        FR_oltozokulcs->OpenFor(h.clientId);
        return;
    } else if (target == QLatin1String("FR_bufelista") && FR_bufelista &&
               h.operation == QLatin1String("ShowSale")) {
        // The sales list sets its filters to the sale's day once it is the screen shown.
        const int sale = h.sourceId;
        // The sale number is copied into the lambda and used after ShowFrames; set before, the
        // sale would be lost when the screen sets itself up.
        afterShown = [sale] { FR_bufelista->ShowSale(sale); };
    } else {
        if (nameEdit)
            SetScreenEditText(target, QString::fromLatin1(nameEdit), h.clientName);
        if (idEdit) {
            // Emptied first, so that the same client is loaded again.
            SetScreenEditText(target, QString::fromLatin1(idEdit), QString());
            SetScreenEditText(target, QString::fromLatin1(idEdit), QString::number(h.clientId));
        }
    }
    F_Main->ShowFrames(FindForm(target), buttons ? FindForm(QString::fromLatin1(buttons)) : nullptr);
    if (afterShown)
        afterShown();
}

// The actions ask this themselves, so one that is started other than by a click still obeys the
// state of its button.
bool TFR_azon_ugyfelek::keyEnabled(int n) const {
    return sb_azonmuv[n]->isEnabled();
}

void TFR_azon_ugyfelek::KeyIssue() {
    if (keyEnabled(2))
        jump("FR_oltozokulcs", "FR_oltozokulcsbutt", handOver());
}

void TFR_azon_ugyfelek::PassSale() {
    if (!keyEnabled(3))
        return;
    // Set before the jump, so the screen finds it when it is shown. The cast relies on the form of
    // this name being a TFrameBase.
    if (QWidget* f = FindForm(QStringLiteral("FR_berletkezeles")))
        static_cast<TFrameBase*>(f)->FromReception = true;
    jump("FR_berletkezeles", "FR_berletkezelesbutt", handOver(QStringLiteral("NewSale")));
}

void TFR_azon_ugyfelek::Buffet() {
    if (!keyEnabled(4))
        return;
    if (QWidget* f = FindForm(QStringLiteral("FR_bufe")))
        static_cast<TFrameBase*>(f)->FromReception = true;
    jump("FR_bufe", "FR_bufebutt", handOver(), "e_bufe_uid");
}

void TFR_azon_ugyfelek::Bookings() {
    if (!keyEnabled(5))
        return;
    // The selected pass decides where to go: a group-class pass opens the class bookings, a room
    // pass the hourly ones. With another pass or none, a screen comes up where the kind is chosen.
    const UsablePass* pass = SelectedPass();
    const int kind = pass ? pass->type : 0;
    if (kind == GroupClassPass)
        jump("FR_csopfoglal", "FR_csopfoglal_butt", handOver(), "e_csf_uid", "e_csf_uname");
    else if (kind == IndividualRoomPass)
        jump("FR_orafoglalas", "FR_foglalas_butt", handOver(), "e_fog_uid", "e_fog_uname");
    else
        jump("FR_FoglalasValaszt", "FR_FoglalasValaszt_butt", handOver(), "e_fogmod_uid", "e_fogmod_uname");
}

void TFR_azon_ugyfelek::Debts() {
    if (!keyEnabled(6))
        return;
    if (FR_tartozasok)
        FR_tartozasok->FromReception = true;
    jump("FR_tartozasok", "FR_tartozasokbutt", handOver(), "e_tartozas_uid");
}

// Reloads the client whatever the outcome, so the desk shows the state in the database even after
// a refused or failed exit.
void TFR_azon_ugyfelek::Exit() {
    const int id = F_Main->CurrentClientId;
    if (!keyEnabled(7) || id == 0)
        return;
    EntryDesk& entry = Entry();
    const EntryDesk::ExitOutcome out = entry.ExitClient(id);
    if (out == EntryDesk::ExitOutcome::NotInside)
        F_Main->AddMessage(entry.key(), 0, true);
    else if (out == EntryDesk::ExitOutcome::Failed)
        F_Main->AddMessage(entry.error(), 3, false);
    ShowClient(id);
}

void TFR_azon_ugyfelek::Consumption() {
    if (!keyEnabled(8))
        return;
    jump("FR_fogyasztas", "FR_fogyasztas_butt", handOver(), "e_fogy_uid");
}

void TFR_azon_ugyfelek::Photo() {
    if (!keyEnabled(9) || !FR_fenykep)
        return;
    // Set before leaving, because the return runs FrameShown and ShowClient, which would otherwise
    // clear the form or put the old picture back.
    PhotoTaken = true;
    FR_fenykep->OpenFor(this, nullptr, i_aok, [this] { ReturnAndSave(); });
}

void TFR_azon_ugyfelek::EntryList() {
    if (keyEnabled(10))
        jump("FR_bekilista", "FR_beki_butt", handOver());
}

void TFR_azon_ugyfelek::InsideList() {
    if (keyEnabled(11))
        jump("FR_bentlevok", "FR_bent_butt", handOver());
}

void TFR_azon_ugyfelek::LentList() {
    if (keyEnabled(12))
        jump("FR_kiadott", "FR_kiadott_but", handOver());
}

void TFR_azon_ugyfelek::PrintCard() {
    // Without a client on the desk the current row of the name list is used, so a card can be
    // printed for a name just looked up.
    int id = F_Main->CurrentClientId;
    if (id == 0 && NameList && !NameList->isEmpty())
        id = NameList->toInt(QStringLiteral("u_id"));
    if (!FR_usrprint)
        return;
    FR_usrprint->e_magnet_uid->setText(QString::number(id));
    // With a magnetic printer the card is printed at once; otherwise the print screen opens with
    // the client already filled in.
    if (F_Main->MagnetPrinter)
        FR_usrprint->PrintMagneticCard();
    else
        F_Main->ShowFrames(FR_usrprint, FR_usrprint_butt);
}

void TFR_azon_ugyfelek::ClientRegister() {
    if (!FR_users)
        return;
    // The register is moved to the client before it is shown, so it opens on his row.
    FR_users->LocateClient(F_Main->CurrentClientId);
    F_Main->ShowFrames(FR_users, FR_usersbutt);
}

// Opens the source of the selected money row. Types 1, 9 and 10 lead to the pass whose id is in
// pi_okid, types 2, 7 and 8 to the sale with that id, and the rest to the cash desk's own entry.
void TFR_azon_ugyfelek::MoneySource() {
    if (!penzinfoQ->isOpen() || penzinfoQ->isEmpty())
        return;
    const int source = penzinfoQ->toInt(QStringLiteral("pi_okid"));
    const int type = penzinfoQ->toInt(QStringLiteral("pi_type"));
    if (type == 1 || type == 9 || type == 10) {
        if (QWidget* f = FindForm(QStringLiteral("FR_berletkezeles")))
            static_cast<TFrameBase*>(f)->FromReception = false;
        jump("FR_berletkezeles", "FR_berletkezelesbutt", handOver(QStringLiteral("OpenFor"), source, type));
    } else if (type == 2 || type == 7 || type == 8) {
        jump("FR_bufelista", "FR_bufelista_butt", handOver(QStringLiteral("ShowSale"), source, type),
             "e_bl_vasarloid", "e_bl_vasarloname");
    } else if (FR_penztar) {
        // The money row keeps the id of its cash item: that item, and no other of the same amount.
        const int item = penzinfoQ->toInt(QStringLiteral("pi_ptid"));
        // A row without a cash item has no entry to show, so nothing happens.
        if (item > 0)
            FR_penztar->ShowEntry(item);
    }
}

void TFR_azon_ugyfelek::CashDesk() {
    if (!FR_penztar)
        return;
    // The screen is shown before its edits are filled. The id is emptied and then written last, so
    // it counts as a change even for the same client, and the name is in place by then.
    F_Main->ShowFrames(FR_penztar, FR_penztarbutt);
    FR_penztar->e_penztar_uid->setText(QString());
    FR_penztar->e_penztar_uname->setText(F_Main->CurrentClientName);
    FR_penztar->e_penztar_uid->setText(QString::number(F_Main->CurrentClientId));
}

// Lets the current client choose a class again. The desk's memory decides whether that is
// possible; a refusal shows the key it left behind.
void TFR_azon_ugyfelek::RechooseClass() {
    EntryDesk& entry = Entry();
    switch (entry.RechooseClass(F_Main->CurrentClientId)) {
    case EntryDesk::Rechoice::ChooseClass:
        ChooseGroupClass();
        break;
    case EntryDesk::Rechoice::Failed:
        F_Main->AddMessage(entry.error(), 3, false);
        break;
    default:
        F_Main->AddMessage(entry.key(), 0, true);
        break;
    }
}

void TFR_azon_ugyfelek::Invoice() {
    if (!penzinfoQ->isOpen())
        return;
    TF_Main* m = F_Main;
    const bool simplified = m->AskYesNo(QStringLiteral("epszla"));
    const int invoiceType = simplified ? 2 : 1;
    const bool cash = m->AskYesNo(QStringLiteral("kpfiz"));
    // Cash is mode 1 on either kind of invoice. Without cash, a simplified invoice (type 2) gets
    // mode 2 and a full one (type 1) mode 6.
    const int payMode = cash ? 1 : (invoiceType == 2 ? 2 : 6);
    DeskHandOver h = handOver(QStringLiteral("Invoice"), 0, invoiceType);
    h.paymentMode = payMode;
    h.focusFund = simplified;
    // The passes of the visit not invoiced yet, each once.
    const int keep = penzinfoQ->recNo();
    for (penzinfoQ->first(); !penzinfoQ->eof(); penzinfoQ->next()) {
        // Takes the same three types that MoneySource treats as passes. With two open rows for
        // pass 12 and one for pass 15 that already has b_szamla set, the list becomes just 12.
        const int t = penzinfoQ->toInt(QStringLiteral("pi_type"));
        const int pass = penzinfoQ->toInt(QStringLiteral("pi_okid"));
        if ((t == 1 || t == 9 || t == 10) && penzinfoQ->toInt(QStringLiteral("b_szamla")) == 0 &&
            !h.items.contains(pass))
            h.items << pass;
    }
    penzinfoQ->moveTo(keep);
    // No edits are named, so the items and the payment mode reach the invoice screen through its
    // registered receiver.
    jump("FR_szla", "FR_szla_butt", h);
}

// Goes straight to the hourly bookings, whatever pass is selected and whether or not button 5 is
// enabled; Bookings is the one that chooses by the pass.
void TFR_azon_ugyfelek::RoomBooking() {
    jump("FR_orafoglalas", "FR_foglalas_butt", handOver(), "e_fog_uid", "e_fog_uname");
}

// Hands over no operation, so jump fills in the buyer's edits and the list shows his purchases,
// instead of going to one sale as from MoneySource.
void TFR_azon_ugyfelek::BuffetList() {
    jump("FR_bufelista", "FR_bufelista_butt", handOver(), "e_bl_vasarloid", "e_bl_vasarloname");
}

void TFR_azon_ugyfelek::ControllerStatus() {
    F_Main->ShowFrames(FR_vezstat, FR_vezstatbutt);
}
