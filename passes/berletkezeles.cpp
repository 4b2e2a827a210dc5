/*
 * Runs the pass desk: a sale form, the list of sold passes below it, and the frame of function
 * keys. The id edits drive the form: a picker, a barcode or code writes an id, and its change
 * signal loads balances, price and list. The member m_handlers mutes those signals while code
 * fills several fields at once. Selling, changing and cancelling go through a PassSale object,
 * which gets a snapshot of the form; the screen then reads the list again and loads the pass
 * concerned. FrameShown prepares all this whenever the screen comes up, and OpenFor sets the owner
 * and the pass beforehand for callers elsewhere.
 */
#include "berletkezeles.h"

#include "berletmintak.h"
#include "berletreszletfiz.h"
#include "cashlist.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "fizbutt.h"
#include "forms.h"
#include "gridfilter.h"
#include "listgkedv.h"
#include "main.h"
#include "penztar.h"
#include "pickers.h"
#include "pzaras.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "standins.h"
#include "ugyfelcsop.h"
#include "users.h"
#include "vegyesfiz.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <utility>

// The button handlers and the callbacks use FR_berletkezeles without testing it, so the screen
// must exist before a key of its button frame can be pressed.
TFR_berletkezeles* FR_berletkezeles = nullptr;
TFR_berletkezelesbutt* FR_berletkezelesbutt = nullptr;

namespace {

// The form in which b_tol and b_ig arrive from the database, for example 20240131; ShowPass parses
// them with it.
const QString Ymd = QStringLiteral("yyyyMMdd");

QString moneyText(Money m) {
    return AmountText(QVariant(m.toString(2)));
}

// "#,": the amount as a whole number with thousands separated.
QString wholeText(Money m) {
    // The division is between integers, so a fraction is cut off, not rounded: 1999.90 is shown as
    // 1 999.
    return QLocale(QLocale::Hungarian).toString(qlonglong(m.units() / Money::Scale));
}

// Read-only stops the typing, not the program: setText still works on these edits and still sends
// textChanged, which is how a picked id reaches its handler.
void setReadOnly(std::initializer_list<QLineEdit*> edits) {
    for (QLineEdit* e : edits)
        e->setReadOnly(true);
}

// Storno copies on red (maroon while selected).
class PassRowDelegate : public FlagColumnDelegate {
public:
    // The validity column "erv" is handed to the base class as its flag column. The grid is kept
    // here as well because paint has to look up the state of the row.
    explicit PassRowDelegate(DbGrid* grid)
        : FlagColumnDelegate(grid, {QStringLiteral("erv")}, false), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        DataSet* q = m_grid->dataSet();
        // A b_allapot of 1 gives the red row; other states are painted by the base class. The
        // "erv" cell is left out even in a red row, so that it still gets its flag.
        if (q && q->valueAt(index.row(), QStringLiteral("b_allapot")).toInt() == 1 &&
            m_grid->fieldOf(index.column()) != QLatin1String("erv")) {
            QStyleOptionViewItem o(option);
            const bool selected = o.state & QStyle::State_Selected;
            painter->fillRect(o.rect, selected ? QColor(0x80, 0, 0) : QColor(0xFF, 0, 0));
            // Without the selected state the style does not lay its highlight over the red. The
            // darker red filled above is then what shows the selection.
            o.state &= ~QStyle::State_Selected;
            o.backgroundBrush = Qt::NoBrush;
            QStyledItemDelegate::paint(painter, o, index);
            return;
        }
        FlagColumnDelegate::paint(painter, option, index);
    }

private:
    DbGrid* m_grid;
};

} // namespace

// Builds the screen in a fixed order: data sets, widgets, pickers, then the signal connections.
// NewSale comes last because it writes to the edits and dates created before it. The callbacks
// registered with other screens capture this object, so the destructor has to take them back.
TFR_berletkezeles::TFR_berletkezeles() : TFrameBase("TFR_berletkezeles", "FR_berletkezeles") {
    berletQ = ScreenList(this, "berletQ", "b_id");
    edzoQ = ScreenList(this, "edzoQ", "u_id");
    // No key field is given because pickQ serves two pickers with different rows: the members of a
    // group (u_id) and the groups of a client (ucs_id).
    pickQ = ScreenList(this, "pickQ", nullptr);
    templateQ = ScreenList(this, "templateQ", "bm_id");

    const int H = 21;
    auto* gb = GroupBox(this, "gb_berlet", QStringLiteral("[ Bérlet eladás ]"), QRect(0, 0, 676, 300));
    // Labels sit 3 pixels lower than the edit given the same y, to line up with its text: y 18
    // puts the label at 21.
    auto label = [&](const char* name, const QString& caption, int x, int y, int w = 90) {
        return Label(gb, name, caption, QRect(x, y + 3, w, 16));
    };
    auto edit = [&](const char* name, int x, int y, int w) { return Edit(gb, name, QRect(x, y, w, H)); };
    label("lc_br_penztar", QStringLiteral("Pénztár :"), 4, 18);
    e_br_penztar = edit("e_br_penztar", 96, 18, 32);
    e_br_penztar_name = edit("e_br_penztar_name", 130, 18, 190);
    label("lc_berlet_id", QStringLiteral("Bérlet id :"), 326, 18, 104);
    e_berlet_id = edit("e_berlet_id", 432, 18, 60);
    label("lc_berlet_u", QStringLiteral("Ügyfél :"), 4, 42);
    e_berlet_uid = edit("e_berlet_uid", 96, 42, 48);
    e_berlet_uname = edit("e_berlet_uname", 146, 42, 174);
    label("lc_ugyf_egyen", QStringLiteral("Egyenleg :"), 326, 42, 104);
    e_ugyf_egyen = edit("e_ugyf_egyen", 432, 42, 100);
    label("lc_berlet_ucs", QStringLiteral("Csoport :"), 4, 66);
    e_berlet_ucsop = edit("e_berlet_ucsop", 96, 66, 48);
    e_berlet_ucsopname = edit("e_berlet_ucsopname", 146, 66, 174);
    label("lc_ucsop_egyen", QStringLiteral("Csop. egyenleg :"), 326, 66, 104);
    e_ucsop_egyen = edit("e_ucsop_egyen", 432, 66, 100);
    label("lc_berlet_bm", QStringLiteral("Bérletminta :"), 4, 90);
    e_berlet_bmid = edit("e_berlet_bmid", 96, 90, 48);
    e_berlet_bmname = edit("e_berlet_bmname", 146, 90, 174);
    label("lc_berlet_alk", QStringLiteral("Alkalmak :"), 4, 114);
    e_berlet_alkalmak = edit("e_berlet_alkalmak", 96, 114, 48);
    label("lc_berlet_nap", QStringLiteral("Napok :"), 150, 114, 50);
    e_berlet_napok = edit("e_berlet_napok", 200, 114, 48);
    label("lc_berl_real", QStringLiteral("Maradt :"), 252, 114, 50);
    e_berl_real_alk = edit("e_berl_real_alk", 302, 114, 48);
    label("lc_berlet_tol", QStringLiteral("Érvényes :"), 4, 138);
    dtp_berlet_tol = DateTimePicker(gb, "dtp_berlet_tol", QRect(96, 138, 100, H));
    dtp_berlet_ig = DateTimePicker(gb, "dtp_berlet_ig", QRect(200, 138, 100, H));
    label("lc_berlet_ak", QStringLiteral("Árkategória :"), 4, 162);
    e_berlet_akid = edit("e_berlet_akid", 96, 162, 32);
    e_berlet_akname = edit("e_berlet_akname", 130, 162, 190);
    label("lc_berlet_akar", QStringLiteral("Kategória ár :"), 326, 90, 104);
    e_berlet_akar = edit("e_berlet_akar", 432, 90, 100);
    label("lc_berlet_kev", QStringLiteral("Kedvezmény % / Ft :"), 326, 114, 104);
    e_berlet_kev = edit("e_berlet_kev", 432, 114, 48);
    e_berlet_kevo = edit("e_berlet_kevo", 484, 114, 64);
    label("lc_berlet_vkev", QStringLiteral("Visszatérítés % / Ft :"), 326, 138, 104);
    e_berlet_vkev = edit("e_berlet_vkev", 432, 138, 48);
    e_berlet_vkevo = edit("e_berlet_vkevo", 484, 138, 64);
    label("lc_berlet_vissza", QStringLiteral("Visszatérítés :"), 326, 162, 104);
    e_berlet_vissza = edit("e_berlet_vissza", 432, 162, 100);
    label("lc_berlet_ar", QStringLiteral("Ár :"), 326, 186, 104);
    kv_berlet_ar = edit("kv_berlet_ar", 432, 186, 100);
    l_kerekitett = label("lc_berlet_kerek", QStringLiteral("Kerekített ár :"), 340, 210);
    kv_berlet_ar_kerekitett = edit("kv_berlet_ar_kerekitett", 432, 210, 100);
    l_edzo = label("lc_edzo", QStringLiteral("Edző :"), 4, 186);
    e_edzo_id = edit("e_edzo_id", 96, 186, 48);
    e_edzo_nev = edit("e_edzo_nev", 146, 186, 174);
    bb_berlet_lgk = BitBtn(gb, "bb_berlet_lgk", QStringLiteral("Kedvezmények"), QRect(560, 114, 108, 45));
    sb_berlet_user = SpeedButton(gb, "sb_berlet_user", QStringLiteral("..."), QRect(322, 42, 16, H));
    sb_berlet_ucsop = SpeedButton(gb, "sb_berlet_ucsop", QStringLiteral("..."), QRect(322, 66, 16, H));
    sb_ugyf_egyen = SpeedButton(gb, "sb_ugyf_egyen", QStringLiteral("..."), QRect(534, 42, 16, H));
    sb_ucsop_egyen = SpeedButton(gb, "sb_ucsop_egyen", QStringLiteral("..."), QRect(534, 66, 16, H));
    connect(sb_berlet_user, &QPushButton::clicked, this, [this] { sb_berlet_userClick(); });
    connect(sb_berlet_ucsop, &QPushButton::clicked, this, [this] { sb_berlet_ucsopClick(); });
    connect(sb_ugyf_egyen, &QPushButton::clicked, this, [this] { sb_ugyf_egyenClick(); });
    connect(sb_ucsop_egyen, &QPushButton::clicked, this, [this] { sb_ucsop_egyenClick(); });
    // The list filtered to the form's client, or to its group.
    sb_usrfilter = SpeedButton(gb, "sb_usrfilter", QStringLiteral("Szűr"), QRect(552, 42, 40, H));
    sb_ucsopfilter = SpeedButton(gb, "sb_ucsopfilter", QStringLiteral("Szűr"), QRect(552, 66, 40, H));
    // One filter is set and the other zeroed, here and in the group button below. RefreshList
    // looks at the client first, so a client number left behind would keep the group filter from
    // taking effect.
    connect(sb_usrfilter, &QPushButton::clicked, this, [this] {
        ClientFilter = EditNumber(e_berlet_uid);
        GroupFilter = 0;
        RefreshList();
    });
    connect(sb_ucsopfilter, &QPushButton::clicked, this, [this] {
        GroupFilter = EditNumber(e_berlet_ucsop);
        ClientFilter = 0;
        RefreshList();
    });
    // The ids and the calculated amounts are closed to typing. The price kv_berlet_ar stays open,
    // and SaleForm passes on both its text and the calculated price.
    setReadOnly({e_br_penztar, e_berlet_uid, e_berlet_ucsop, e_berlet_bmid, e_edzo_id, e_berlet_id,
                 e_ugyf_egyen, e_ucsop_egyen, e_berlet_akid, e_berlet_akname, e_berlet_akar, e_berlet_kev,
                 e_berlet_kevo, e_berlet_vkev, e_berlet_vkevo, e_berlet_vissza, kv_berlet_ar_kerekitett});
    for (QLineEdit* e : {e_br_penztar_name, e_berlet_uname, e_berlet_ucsopname, e_berlet_bmname,
                         e_berlet_akname, e_edzo_nev, e_ugyf_egyen, e_ucsop_egyen})
        SetShowsData(e);

    cb_justerv = CheckBox(this, "cb_justerv", QStringLiteral("&Érvényes bérletek"), QRect(4, 304, 150, H));
    cb_ervtelen =
        CheckBox(this, "cb_ervtelen", QStringLiteral("É&rvénytelen bérletek"), QRect(160, 304, 160, H));
    cb_limit = CheckBox(this, "cb_limit", QStringLiteral("Max. 50 bérlet"), QRect(330, 304, 120, H));
    l_berl_recnum = Label(this, "l_berl_recnum", QString(), QRect(460, 307, 100, 16));
    l_berl_delay = Label(this, "l_berl_delay", QString(), QRect(570, 307, 100, 16));
    SetShowsData(l_berl_recnum);
    SetShowsData(l_berl_delay);
    dbg_berletek = DBGrid(this, "dbg_berletek", QRect(1, 328, 673, 318));
    dbg_berletek->setDataSet(berletQ);
    // Several rows can be selected because InvoiceSelected puts each selected pass on one invoice.
    dbg_berletek->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbg_berletek->setColumns({{QStringLiteral("b_id"), QStringLiteral("Id"), 50},
                              {QStringLiteral("erv"), QStringLiteral("Érv."), 36},
                              {QStringLiteral("bm_name"), QStringLiteral("Bérlet"), 130},
                              {QStringLiteral("name"), QStringLiteral("Ügyfél"), 120},
                              {QStringLiteral("ucs_csoport"), QStringLiteral("Csoport"), 90},
                              {QStringLiteral("allapot_text"), QStringLiteral("Állapot"), 70},
                              {QStringLiteral("b_alkalmak"), QStringLiteral("Alk."), 40},
                              {QStringLiteral("b_akt_alk"), QStringLiteral("Maradt"), 45},
                              {QStringLiteral("b_osszbelep"), QStringLiteral("Belépés"), 50},
                              {QStringLiteral("b_brutto"), QStringLiteral("Ár"), 70, true, 2},
                              {QStringLiteral("f_eladas_date"), QStringLiteral("Eladva"), 120}});
    dbg_berletek->setItemDelegate(new PassRowDelegate(dbg_berletek));
    // The view gives the state as a language key in "allapot"; the translated text goes into the
    // calculated column. Both indexes are tested because fieldIndex may find no such field, and a
    // negative index turned into size_t would write far outside the row.
    berletQ->setCalculatedFields({QStringLiteral("allapot_text")}, {QMetaType::fromType<QString>()},
                                 [](const DataSet& ds, DataSet::Row& row) {
                                     const int key = ds.fieldIndex(QStringLiteral("allapot"));
                                     const int text = ds.fieldIndex(QStringLiteral("allapot_text"));
                                     if (key >= 0 && text >= 0)
                                         row[size_t(text)] = F_Main->GetLngText(row[size_t(key)].toString());
                                 });

    // Delays loading the pass under the cursor. Each scroll restarts the 600 ms, so running
    // through ten rows at 100 ms a row reads one pass, the last. Code that loads a pass itself
    // must stop this timer, or the late shot replaces the form with the row under the cursor.
    berlet_read_timer = new QTimer(this);
    berlet_read_timer->setObjectName(QStringLiteral("berlet_read_timer"));
    berlet_read_timer->setSingleShot(true);
    berlet_read_timer->setInterval(600);
    connect(berlet_read_timer, &QTimer::timeout, this, [this] {
        berlet_read_timer->stop();
        ShowSelectedPass();
    });
    connect(berletQ, &DataSet::afterScroll, this, [this] { berlet_read_timer->start(); });
    ShowRowWhenEntered(dbg_berletek, [this] { ShowSelectedPass(); });
    connect(dbg_berletek, &QAbstractItemView::clicked, this, [this] { setRecNum(); });

    // The pickers: client (the client screen's list), group, template (active, not sold out), register,
    // trainer.
    OnEvent(e_berlet_uname, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (m_groupId == 0)
            return ClientNameKey(e_berlet_uname, e_berlet_uid, key);
        // With a group chosen: its members.
        QString err;
        // The members are read again at each key press, since the group picker puts its own rows
        // into the same pickQ.
        SqlSelect(pickQ,
                  Sql(QStringLiteral(
                          "SELECT u_id, u_tgsid, uk_chrcode, name, cim FROM kw_ucsopugyf WHERE ucs_id = ? "
                          "ORDER BY name"),
                      {m_groupId}),
                  err);
        ShowDbErrorText(err);
        // The picker columns are collected in F_Main, which the other pickers use too, so the
        // former ones are dropped before these five are added.
        F_Main->ClearQuickFields();
        for (auto [field, width] :
             {std::pair{"u_id", 40}, std::pair{"u_tgsid", 80}, std::pair{"uk_chrcode", 30},
              std::pair{"name", 150}, std::pair{"cim", 150}})
            F_Main->AddQuickField(QString::fromLatin1(field), width, true);
        return F_Main->QuickLocateKey(pickQ, e_berlet_uname, e_berlet_uid, key, QStringLiteral("u_id"),
                                      QStringLiteral("name"));
    });
    m_group = new PickField(
        e_berlet_ucsop, e_berlet_ucsopname,
        [this]() -> DataSet* {
            // Client and group narrow each other: with no client chosen the whole list of the
            // group screen is offered, otherwise the groups that the client belongs to. The client
            // picker above does the same the other way round.
            if (m_clientId == 0)
                return FR_ugyfelcsop ? FR_ugyfelcsop->ucsopQ : nullptr;
            // With a client chosen: his groups.
            QString err;
            SqlSelect(
                pickQ,
                Sql(QStringLiteral("SELECT ucs_id, ucs_csoport FROM kw_ucsopugyf WHERE u_id = ? ORDER BY "
                                   "ucs_csoport"),
                    {m_clientId}),
                err);
            ShowDbErrorText(err);
            return pickQ;
        },
        QStringLiteral("ucs_id"), QStringLiteral("ucs_csoport"), this);
    m_template = new PickField(
        e_berlet_bmid, e_berlet_bmname,
        [this] {
            // Active templates that are not sold out (the sale tests both again under its lock).
            QString err;
            // A bm_ossz_db of 0 means no limit on the number sold. With a limit of 20, a template
            // with 19 sold is offered and one with 20 sold is not.
            SqlSelect(templateQ,
                      Sql(QStringLiteral(
                          "SELECT bm_id, bm_name, bm_alkalmak FROM kv_berletmintak WHERE bm_aktiv = 1 "
                          "AND (bm_ossz_db = 0 OR bm_ossz_db > bm_akt_db) ORDER BY bm_name")),
                      err);
            ShowDbErrorText(err);
            return templateQ;
        },
        QStringLiteral("bm_id"), QStringLiteral("bm_name"), this);
    m_template->setExtraColumn(QStringLiteral("bm_alkalmak"), 30);
    m_trainer = new PickField(
        e_edzo_id, e_edzo_nev,
        [this] {
            openTrainerList();
            return edzoQ;
        },
        QStringLiteral("u_id"), QStringLiteral("name"), this);
    OnEvent(e_br_penztar_name, [this](QEvent* e) {
        return e->type() == QEvent::KeyPress &&
               RegisterPickerKey(e_br_penztar_name, e_br_penztar, static_cast<QKeyEvent*>(e));
    });
    // From here on writing an id edit from code has the same effect as picking, unless m_handlers
    // is off. Code that fills several fields must switch it off and then set m_clientId and
    // m_groupId itself, as ShowPass does.
    connect(e_berlet_uid, &QLineEdit::textChanged, this, [this] { clientChanged(); });
    connect(e_berlet_ucsop, &QLineEdit::textChanged, this, [this] { groupChanged(); });
    // QLineEdit sends textChanged only when the text differs, so picking the same template twice
    // does not calculate the price again. Clearing the id does come through here, as a choice of
    // no template.
    connect(e_berlet_bmid, &QLineEdit::textChanged, this, [this] {
        if (m_handlers && F_Main->Ready)
            TemplateChosen();
    });
    connect(e_br_penztar, &QLineEdit::textChanged, this, [this] { registerChanged(); });
    connect(e_berlet_napok, &QLineEdit::textChanged, this, [this] { daysChanged(); });
    connect(dtp_berlet_tol, &QDateEdit::dateChanged, this, [this] { daysChanged(); });
    connect(dtp_berlet_ig, &QDateEdit::dateChanged, this, [this] { toChanged(); });
    connect(kv_berlet_ar, &QLineEdit::textChanged, this, [this] { priceChanged(); });
    connect(e_edzo_id, &QLineEdit::textChanged, this, [this] { trainerChanged(); });
    connect(bb_berlet_lgk, &QPushButton::clicked, this, [this] {
        if (FR_listgkedv)
            FR_listgkedv->ShowOver(this, dbg_berletek->y(), TFR_listgkedv::PassSale);
    });
    // The remaining occasions can be edited on a loaded pass only; for a new sale the focus moves
    // on to the occasions sold. The zero timer puts the move off until the current focus event has
    // been delivered, and returning false lets that event go on.
    OnEvent(e_berl_real_alk, [this](QEvent* e) {
        if (e->type() == QEvent::FocusIn && loadedPassId() == 0)
            QTimer::singleShot(0, e_berlet_alkalmak, [this] { e_berlet_alkalmak->setFocus(); });
        return false;
    });
    for (auto [from, to] : {std::pair{e_berlet_uid, e_berlet_uname}, std::pair{e_berlet_id, e_berlet_uname}})
        PassFocusOnEnter(from, to);
    // The boxes are connected by clicked, which setChecked does not send. Code can therefore set
    // all three and read the list once afterwards.
    for (QCheckBox* c : {cb_justerv, cb_ervtelen, cb_limit})
        connect(c, &QCheckBox::clicked, this, [this] { RefreshList(); });

    // Lets the discount list have the price summed again from the rules kept there, without
    // knowing this screen.
    TFR_listgkedv::RegisterSummer(TFR_listgkedv::PassSale, [this] { SumGroupDiscounts(); });
    // Opened by another screen than the desk: a sale made there stays on this screen.
    RegisterDocumentScreen(CashDocument::Pass,
                           {[this](const CashItem& item) {
                                FromReception = false;
                                // The three false values tick neither validity box and set no
                                // limit, so the list holds all passes of the owner and an expired
                                // or cancelled one can be found too.
                                OpenFor(item.clientId, item.groupId, item.documentId, false, false, false);
                            },
                            [this](const CashItem& item) {
                                FromReception = false;
                                // The item's own pass is the one cancelled, whatever the list shows yet.
                                OpenFor(item.clientId, item.groupId, item.documentId, false, false, false);
                                // The pass is loaded by its id and the timer stopped, because key
                                // 8 cancels the pass whose id stands in the form. A late timer
                                // shot could put another row's pass there while the question is
                                // open.
                                berlet_read_timer->stop();
                                ShowPass(item.documentId);
                                if (FR_berletkezelesbutt)
                                    FR_berletkezelesbutt->PressKey(8);
                            }});
    NewSale();
}

// Replaces the callbacks that captured this object with empty ones, so that neither the discount
// list nor the cash list calls into a destroyed screen.
TFR_berletkezeles::~TFR_berletkezeles() {
    TFR_listgkedv::RegisterSummer(TFR_listgkedv::PassSale, {});
    RegisterDocumentScreen(CashDocument::Pass, {});
}

// Gives the object that does the database work, made on first use and made anew when the
// connection, the login name or the club has changed. After such a change the former object is
// destroyed, so callers should ask again each time and not keep the reference.
PassSale& TFR_berletkezeles::Sale() {
    if (!m_sale || &m_sale->connection() != F_Main->DB || m_sale->desk().login != CurrentDesk().login ||
        m_sale->desk().clubId != CurrentDesk().clubId)
        m_sale = std::make_unique<PassSale>(*F_Main->DB, CurrentDesk());
    return *m_sale;
}

// The id edit itself holds this state: 0, as written by NewSale, means a new sale with no pass
// loaded.
int TFR_berletkezeles::loadedPassId() const {
    return EditNumber(e_berlet_id);
}

// ---- The sale form ------------------------------------------------------------------------------------

void TFR_berletkezeles::NewSale() {
    // From here on no pass counts as loaded, so the form stands for a new sale.
    e_berlet_id->setText(QStringLiteral("0"));
    // A sale begun at the reception keeps its client. Otherwise emptying the id runs
    // clientChanged, which zeroes m_clientId, lifts the list filter and clears the prices.
    if (!FromReception) {
        e_berlet_uid->clear();
        e_berlet_uname->clear();
    }
    // The order matters while m_handlers is on: emptying the template id can run TemplateChosen,
    // which writes occasions, days and the remaining count, so those three are cleared after it.
    // Emptying the group id resets m_groupId in the same way.
    for (QLineEdit* e : {e_berlet_ucsop, e_berlet_ucsopname, e_berlet_bmid, e_berlet_bmname, e_edzo_id,
                         e_edzo_nev, e_berlet_alkalmak, e_berlet_napok, e_berl_real_alk})
        e->clear();
    // The dark field shows that the remaining count has no meaning yet; ShowPass turns it light
    // blue for a loaded pass.
    e_berl_real_alk->setStyleSheet(QStringLiteral("background-color: #606060; color: white;"));
    const QDate today = Clock::today();
    // The start is set before the end, because a changed start makes daysChanged move the end.
    dtp_berlet_tol->setDate(today);
    dtp_berlet_ig->setDate(today);
    // The constructor calls this before the screen is shown, when taking the focus would make no
    // sense.
    if (isVisible())
        e_berlet_uname->setFocus();
}

// Empties the amounts in the members as well as in the edits. SaleForm takes its money values from
// the members, so clearing the edits alone would leave the former discounts in the next sale.
// NewSale does not call this directly, which is why F4 calls both.
void TFR_berletkezeles::ClearSaleFields() {
    m_vatId = 0;
    m_groupPayable = false;
    m_rules = 0;
    m_categoryPrice = m_price = m_rebate = m_kev = m_kevo = m_vkev = m_vkevo = Money();
    for (QLineEdit* e :
         {e_berlet_akid, e_berlet_akname, e_berlet_akar, e_berlet_kev, e_berlet_kevo, e_berlet_vkev,
          e_berlet_vkevo, kv_berlet_ar, kv_berlet_ar_kerekitett, e_berlet_vissza})
        e->clear();
}

// Makes the picked client the owner: shows his balance, filters the list to him and drops the
// template, trainer and price. The price depends on the client's category and points, so one
// worked out for somebody else must not stand. The group is left as it is.
void TFR_berletkezeles::clientChanged() {
    if (!m_handlers)
        return;
    m_clientId = EditNumber(e_berlet_uid);
    if (F_Main->Ready) {
        e_ugyf_egyen->setText(m_clientId && FR_users ? moneyText(FR_users->GetBalance(m_clientId))
                                                     : QString());
        ClientFilter = m_clientId;
        GroupFilter = 0;
        RefreshList();
    }
    // Muted, because emptying the template id would otherwise run TemplateChosen and calculate a
    // price for no template.
    m_handlers = false;
    for (QLineEdit* e : {e_berlet_bmid, e_berlet_bmname, e_edzo_id, e_edzo_nev})
        e->clear();
    m_handlers = true;
    ClearSaleFields();
}

// Takes over the picked group and shows its balance. The list turns to the group only when no
// client is chosen; with a client it is read again but stays on his passes.
void TFR_berletkezeles::groupChanged() {
    if (!m_handlers)
        return;
    m_groupId = EditNumber(e_berlet_ucsop);
    if (F_Main->Ready) {
        e_ucsop_egyen->setText(
            m_groupId && FR_ugyfelcsop ? moneyText(FR_ugyfelcsop->GetGroupBalance(m_groupId)) : QString());
        if (m_clientId == 0) {
            GroupFilter = m_groupId;
            ClientFilter = 0;
        }
        RefreshList();
    }
}

// Tests the register as soon as it is picked. The answer is not used here; FrameShown makes the
// same test and stops when it fails.
void TFR_berletkezeles::registerChanged() {
    if (!m_handlers || !F_Main->Ready)
        return;
    RegisterOpenOrHandedOver(EditNumber(e_br_penztar), e_br_penztar_name->text());
}

// Keeps start, days and end consistent by moving the end: 1 March with 30 days gives 31 March. It
// serves changes of the start too, so the number of days is kept and the end follows. Muted,
// because setting the end would run toChanged and write the days back.
void TFR_berletkezeles::daysChanged() {
    if (!m_handlers)
        return;
    m_handlers = false;
    dtp_berlet_ig->setDate(dtp_berlet_tol->date().addDays(EditNumber(e_berlet_napok)));
    m_handlers = true;
}

// The reverse of daysChanged: 1 March to 31 March gives 30 days. An end before the start gives a
// negative number.
void TFR_berletkezeles::toChanged() {
    if (!m_handlers)
        return;
    m_handlers = false;
    e_berlet_napok->setText(QString::number(dtp_berlet_tol->date().daysTo(dtp_berlet_ig->date())));
    m_handlers = true;
}

// Keeps the rounded price beside the price while totals are rounded. It does not look at
// m_handlers, so the rounded price also follows when ShowPass loads a pass. The text must be a
// plain whole number: 12000 is accepted, while 12000.50 or an empty field empties the rounded
// price. The member m_price is not touched.
void TFR_berletkezeles::priceChanged() {
    if (!F_Main->RoundTotal)
        return;
    bool ok = false;
    const qlonglong typed = kv_berlet_ar->text().trimmed().toLongLong(&ok);
    kv_berlet_ar_kerekitett->setText(ok ? QString::number(RoundTo5(typed)) : QString());
}

// Writes the name that belongs to the id, so the two agree whoever set the id. ShowPass fills in
// both itself, because this handler is muted then.
void TFR_berletkezeles::trainerChanged() {
    if (!F_Main->PassSaleTrainer || !m_handlers)
        return;
    const int id = EditNumber(e_edzo_id);
    m_handlers = false;
    e_edzo_nev->setText(id && FR_users ? FR_users->GetClientName(id) : QString());
    m_handlers = true;
}

// Turns a template into a complete offer. Occasions and days come from the template screen, the
// category price and the rules from the discount list, and SumGroupDiscounts makes the final price
// of them. When more than one rule applies the discount list is opened, and the trainer is asked
// for last. The amounts are calculated with the client and group held in the members, so those
// must be set first.
void TFR_berletkezeles::TemplateChosen() {
    const int templateId = EditNumber(e_berlet_bmid);
    if (FR_berletmintak) {
        m_vatId = FR_berletmintak->GetVat(templateId);
        m_groupPayable = FR_berletmintak->PayableFromGroupBalance(templateId);
        const int occasions = FR_berletmintak->GetOccasions(templateId);
        e_berl_real_alk->setText(QString::number(occasions));
        e_berlet_alkalmak->setText(QString::number(occasions));
        // Setting the days runs daysChanged, which moves the end date. It works only with
        // m_handlers on, so callers must not come here with it off.
        e_berlet_napok->setText(QString::number(FR_berletmintak->GetDays(templateId)));
    }
    if (!FR_listgkedv)
        return;
    bool known = true;
    // Without a client the points group is 0, and "known" keeps its starting value of true, so a
    // sale to a group goes on to the price.
    const int points = m_clientId ? FR_listgkedv->PointsGroupOf(m_clientId, &known) : 0;
    if (!known)
        return;
    const PriceOutcome p = FR_listgkedv->GetPassPrice(m_clientId, m_groupId, templateId, points);
    m_categoryPrice = p.price;
    m_rules = FR_listgkedv->lgkQ->isOpen() ? FR_listgkedv->lgkQ->recordCount() : 0;
    if (!FR_listgkedv->lgkQ->isOpen()) {
        // The rules could not be read: no price stands (an empty price field is refused at the sale),
        // never the price of the template chosen before.
        m_price = m_rebate = m_kev = m_kevo = m_vkev = m_vkevo = Money();
        for (QLineEdit* e : {e_berlet_kev, e_berlet_kevo, e_berlet_vkev, e_berlet_vkevo, e_berlet_vissza,
                             kv_berlet_ar, kv_berlet_ar_kerekitett})
            e->clear();
    }
    // Needs m_categoryPrice, set above. With the rule list closed it returns before writing any
    // field, so the fields emptied just before stay empty.
    SumGroupDiscounts();
    e_berlet_akid->setText(QString::number(p.category));
    QString name;
    // Category 0 has no row to look up, and a failed query leaves the name empty too; the price
    // does not depend on it.
    if (p.category) {
        DataSet q(F_Main->DB);
        if (q.open(Sql(QStringLiteral("SELECT ak_nev FROM kv_arkategoriak WHERE ak_id = ?"), {p.category})))
            name = q.str(QStringLiteral("ak_nev"));
    }
    e_berlet_akname->setText(name);
    // With none or one rule there is nothing to choose between, so the discount list opens by
    // itself from two rules on.
    if (m_rules > 1)
        bb_berlet_lgk->click();
    // With trainers sold with passes, the trainer is asked for at once.
    if (F_Main->PassSaleTrainer && templateId != 0) {
        openTrainerList();
        F_Main->ClearQuickFields();
        F_Main->AddQuickField(QStringLiteral("u_id"), 30, true);
        F_Main->AddQuickField(QStringLiteral("name"), 150, true);
        // Called with key 0 and no modifier, since no key was typed: the picker opens on the full
        // trainer list. An emptied template, id 0, does not ask.
        F_Main->QuickLocateKey(edzoQ, e_edzo_nev, e_edzo_id, 0, Qt::NoModifier, QStringLiteral("u_id"),
                               QStringLiteral("name"));
    }
}

void TFR_berletkezeles::openTrainerList() {
    // The staff: clients of the categories 5, 6 and 7.
    QString err;
    // IFNULL is needed because CONCAT gives NULL as soon as one part is NULL; a trainer with just
    // one of the two names would otherwise have no name in the picker.
    SqlSelect(edzoQ,
              Sql(QStringLiteral(
                  "SELECT u_id, CONCAT(IFNULL(u_vezeteknev, ''), ' ', IFNULL(u_keresztnev, '')) AS name "
                  "FROM kv_users WHERE u_kategoria IN (5, 6, 7) AND u_inaktiv = 0 ORDER BY name")),
              err);
    ShowDbErrorText(err);
}

// Works out discounts, rebate and price from the category price and the rules still kept in the
// discount list, then writes them to members and edits. TemplateChosen calls it after fetching the
// rules, and the discount list can call it through the registration made in the constructor. The
// sums are zeroed first, so a closed list leaves no old discount behind.
void TFR_berletkezeles::SumGroupDiscounts() {
    m_kev = m_kevo = m_vkev = m_vkevo = Money();
    if (!FR_listgkedv || !FR_listgkedv->lgkQ->isOpen())
        return;
    const DiscountSums s = SumDiscounts(m_categoryPrice, FR_listgkedv->KeptRules());
    m_kev = s.percent;
    m_kevo = s.amount;
    m_vkev = s.rebatePercent;
    m_vkevo = s.rebateAmount;
    m_price = s.price;
    m_rebate = s.rebate;
    if (s.negative)
        F_Main->AddMessage(QStringLiteral("e_negar"), 1, true);
    e_berlet_kev->setText(m_kev.toString(2));
    e_berlet_kevo->setText(moneyText(m_kevo));
    e_berlet_vkev->setText(m_vkev.toString(2));
    e_berlet_vkevo->setText(moneyText(m_vkevo));
    e_berlet_akar->setText(moneyText(m_categoryPrice));
    e_berlet_vissza->setText(moneyText(m_rebate));
    // Written without decimals, because priceChanged reads the field back as a whole number.
    kv_berlet_ar->setText(m_price.toString(0));
    // Written directly as well, since the price edit sends no signal when its text stays the same.
    if (F_Main->RoundTotal)
        kv_berlet_ar_kerekitett->setText(QString::number(RoundTo5(m_price.units() / Money::Scale)));
}

// Chooses a template by its barcode, searching the template screen's own list and moving its
// cursor. That list is not narrowed to active and unsold templates as the picker's is, so those
// conditions are left to the test made at the sale.
void TFR_berletkezeles::BarcodeRead(const QString& code) {
    DataSet* bmQ = FR_berletmintak ? FR_berletmintak->bmQ : nullptr;
    if (!bmQ || !bmQ->isOpen())
        return;
    // An unknown code chooses nothing: the row under the cursor is never taken for it.
    if (!bmQ->locate(QStringLiteral("bm_vonalkod"), code)) {
        F_Main->AddMessage(QStringLiteral("vk_nincs"), 0, true, code);
        return;
    }
    // Both edits are filled in silence and TemplateChosen is called once afterwards. This way the
    // price is calculated even when the same template is scanned twice, which would send no
    // signal. The handlers must be on again before that call, for the sake of the end date.
    m_handlers = false;
    e_berlet_bmid->setText(bmQ->str(QStringLiteral("bm_id")));
    e_berlet_bmname->setText(bmQ->str(QStringLiteral("bm_name")));
    m_handlers = true;
    TemplateChosen();
}

// Collects the sale as it stands, changing nothing. Owner and amounts come from the members; ids,
// counts and dates come from the edits.
PassSaleForm TFR_berletkezeles::SaleForm() const {
    PassSaleForm f;
    f.registerId = EditNumber(e_br_penztar);
    f.clientId = m_clientId;
    f.groupId = m_groupId;
    f.templateId = EditNumber(e_berlet_bmid);
    f.loadedPassId = loadedPassId();
    f.trainerId = EditNumber(e_edzo_id);
    f.occasions = EditNumber(e_berlet_alkalmak);
    f.days = EditNumber(e_berlet_napok);
    f.validFrom = dtp_berlet_tol->date();
    f.validTo = dtp_berlet_ig->date();
    f.priceCategory = EditNumber(e_berlet_akid);
    f.categoryPrice = m_categoryPrice;
    f.price = m_price;
    // The typed text goes along with the calculated price above it, so that the sale can tell an
    // operator's own price from the calculated one and an empty field from a price of 0.
    f.typedPrice = kv_berlet_ar->text();
    f.priceRequired = true;
    f.rebate = m_rebate;
    f.discountPercent = m_kev;
    f.discountAmount = m_kevo;
    f.rebatePercent = m_vkev;
    f.rebateAmount = m_vkevo;
    return f;
}

// Handed to the payment frame in FrameShown, together with SellPass, as its test that the sale has
// an owner.
bool TFR_berletkezeles::HasClientOrGroup() const {
    return m_clientId != 0 || m_groupId != 0;
}

// Sells the pass in the form with the given payment mode. The order is refusal test, price,
// amounts of a mixed payment, and only then the sale itself, so every earlier return leaves the
// database as it was. The form is copied once at the start, so the test and the sale see the same
// data.
void TFR_berletkezeles::SellPass(int mode) {
    const PassSaleForm form = SaleForm();
    bool silent = false;
    const QString refusal = Sale().SaleRefusal(form, mode, &silent);
    if (silent)
        return;
    if (!refusal.isEmpty()) {
        F_Main->AddMessage(refusal, 0, true);
        return;
    }
    const PassRounding rounding{F_Main->RoundTotal, F_Main->RoundEveryTotal};
    Money price;
    bool changed = false;
    // This price serves the message and the mixed payment dialog only. SellPass below is given the
    // form, mode and rounding again, not the result, so both calls must get the same values.
    PassSalePrice(form, mode, rounding, &price, &changed);
    if (changed)
        F_Main->AddMessage(QStringLiteral("chgbar"), 1, true);
    PassMixedParts parts;
    if (mode == PassPaymentMode::Mixed) {
        if (!VegyesFizDlg)
            return;
        VegyesFizDlg->Prepare(price, 0);
        if (!VegyesFizDlg->Execute())
            return;
        // One part is added for each payment type in the order PassCashTypeOrder gives, whatever
        // its amount.
        for (int type : PassCashTypeOrder())
            parts.append({type, VegyesFizDlg->GetAmount(type)});
    }
    // Scroll signals are held back during the sale, so that the read timer cannot start and load
    // another pass into the form.
    berletQ->setAfterScrollEnabled(false);
    const PassOutcome out = Sale().SellPass(form, mode, rounding, parts);
    berletQ->setAfterScrollEnabled(true);
    if (!out.ok) {
        // An outcome with a key is a refusal with a translated message; without one the error text
        // itself is shown. The form keeps its contents either way, so the operator can correct it
        // and try again. ModifyPass and StornoPass follow the same pattern.
        if (!out.messageKey.isEmpty())
            F_Main->AddMessage(out.messageKey, 0, true);
        else
            F_Main->AddMessage(out.error, 3, false);
        return;
    }
    afterSale(out, mode);
}

void TFR_berletkezeles::showInfos(const PassOutcome& out) {
    const QString currency = F_Main->GetLngText(QStringLiteral("penznem"));
    for (const PassInfo& i : out.infos)
        F_Main->AddMessage(F_Main->GetLngText(i.key) + QLatin1Char(' ') + wholeText(i.amount) +
                               QLatin1Char(' ') + currency,
                           1, false);
}

// Shows the results of a sale, reloads list and form, and then either opens the invoice editor or
// goes back to where the sale began. Balances are read again because the sale may have used or
// credited them.
void TFR_berletkezeles::afterSale(const PassOutcome& out, int mode) {
    showInfos(out);
    if (mode == PassPaymentMode::Balance) {
        F_Main->AddMessage(F_Main->GetLngText(QStringLiteral("uj_egyenleg")) + QLatin1Char(' ') +
                               moneyText(out.balanceAfter),
                           1, false);
    }
    showBalances();
    PassToLocate = out.passId;
    RefreshList();
    // The sold pass is the loaded one: F2 changes it, F6 shows its cash item.
    berlet_read_timer->stop();
    // Loaded by its id and not from the list, because the validity boxes, the owner filter or the
    // limit of 50 may keep the new pass out of the list.
    ShowPass(out.passId);

    // The invoice offer, when the invoice editor is there.
    const InvoiceEditorHooks& inv = InvoiceHooks();
    // Mixed and balance payments get no offer.
    const bool offer = F_Main->InvoiceAfterPassSale && inv.complete() &&
                       (mode == PassPaymentMode::Cash || mode == PassPaymentMode::Card ||
                        mode == PassPaymentMode::Voucher || mode == PassPaymentMode::HolidayCheque);
    // A voucher goes straight to the invoice without the question; the other three modes ask
    // first.
    if (offer && (mode == PassPaymentMode::Voucher || F_Main->AskYesNo(QStringLiteral("kerszla")))) {
        inv.clearInvoice(true);
        // Cash or card: a health-fund invoice for the client ("epszla"), or an ordinary one; a voucher
        // gives a health-fund invoice, a holiday cheque an ordinary one, both paid by the pass mode.
        bool fund = mode == PassPaymentMode::Voucher;
        if (mode == PassPaymentMode::Cash || mode == PassPaymentMode::Card)
            fund = F_Main->AskYesNo(QStringLiteral("epszla"));
        // Examples: card with a health-fund invoice gives InvTypeHealthFund with
        // PayModeHealthFund, card without it InvTypeNormal with PayModeNonCash. Cash keeps
        // PayModeCash for both types. Voucher and holiday cheque keep PayModePass.
        int payMode = F_Main->PayModePass;
        if (mode == PassPaymentMode::Cash)
            payMode = F_Main->PayModeCash;
        else if (mode == PassPaymentMode::Card)
            payMode = fund ? F_Main->PayModeHealthFund : F_Main->PayModeNonCash;
        inv.setInvoiceType(fund ? F_Main->InvTypeHealthFund : F_Main->InvTypeNormal);
        inv.setPaymentMode(payMode);
        // The client is filled in as customer only on a health-fund invoice paid by cash or card;
        // for a voucher or an ordinary invoice the customer is left open. The same flag tells the
        // editor where to put the focus.
        const bool named = fund && mode != PassPaymentMode::Voucher;
        if (named)
            inv.setCustomer(m_clientId);
        inv.addPassLine(out.passId, 1);
        inv.focusAfterShow(named);
        // The frames passed here match those of returnAfterSale, which is skipped on this path:
        // the reception screen for a sale begun there, this screen otherwise.
        if (FromReception)
            inv.showEditor(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
        else
            inv.showEditor(this, FR_berletkezelesbutt);
        return;
    }
    returnAfterSale();
}

// Reads both balances for the owner held in the members. ShowPass does not refresh them, so
// actions that move money call this themselves.
void TFR_berletkezeles::showBalances() {
    e_ugyf_egyen->setText(m_clientId && FR_users ? moneyText(FR_users->GetBalance(m_clientId)) : QString());
    e_ucsop_egyen->setText(m_groupId && FR_ugyfelcsop ? moneyText(FR_ugyfelcsop->GetGroupBalance(m_groupId))
                                                      : QString());
}

// A sale from the reception goes back to its screen. Otherwise this screen stays, and its own keys
// replace the payment keys.
void TFR_berletkezeles::returnAfterSale() {
    if (FromReception)
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
    else
        F_Main->ShowFrames(nullptr, FR_berletkezelesbutt);
}

// Follows the state of the main form's button, so this shortcut opens nothing while that button is
// disabled.
void TFR_berletkezeles::sb_berlet_userClick() {
    if (F_Main->sb_sF2->isEnabled())
        F_Main->ShowFrames(FR_users, FR_usersbutt);
}

void TFR_berletkezeles::sb_berlet_ucsopClick() {
    if (F_Main->sb_sF2->isEnabled() && FR_usersbutt && FR_usersbutt->sb_ucsopmodule->isEnabled())
        F_Main->ShowFrames(FR_ugyfelcsop, FR_ugyfelcsopbutt);
}

void TFR_berletkezeles::sb_ugyf_egyenClick() {
    QWidget* debts = FindForm(QStringLiteral("FR_tartozasok"));
    if (!F_Main->sb_sF2->isEnabled() || !debts || m_clientId == 0)
        return;
    // The debt screen loads a client when its id edit changes to him: emptied first.
    SetScreenEditText(QStringLiteral("FR_tartozasok"), QStringLiteral("e_tartozas_uid"), QString());
    SetScreenEditText(QStringLiteral("FR_tartozasok"), QStringLiteral("e_tartozas_uid"),
                      QString::number(m_clientId));
    // The debt screen is opened from here, so a reception mark left from an earlier opening must
    // not stay on it.
    if (auto frame = qobject_cast<TFrameBase*>(debts))
        frame->FromReception = false;
    F_Main->ShowFrames(debts, FindForm(QStringLiteral("FR_tartozasokbutt")));
}

void TFR_berletkezeles::sb_ucsop_egyenClick() {
    if (!FR_ugyfelcsopbutt || !FR_ugyfelcsopbutt->sb_ucsop6->isEnabled() || !FR_usersbutt ||
        !FR_usersbutt->sb_ucsopmodule->isEnabled() || m_groupId == 0)
        return;
    const QString screen = QStringLiteral("FR_ucsegyen");
    // The id goes to 0 first, so that writing the group's id is a change even when the same group
    // was shown before. The name is written in between, so it is already there when the final id
    // takes effect.
    SetScreenEditText(screen, QStringLiteral("e_ucse_ucsid"), QStringLiteral("0"));
    SetScreenEditText(screen, QStringLiteral("e_ucse_ucsname"), e_berlet_ucsopname->text());
    SetScreenEditText(screen, QStringLiteral("e_ucse_ucsid"), QString::number(m_groupId));
    F_Main->ShowFrames(FindForm(screen), FindForm(QStringLiteral("FR_ucsegyen_butt")));
}

// ---- The list and the loaded pass ---------------------------------------------------------------------

void TFR_berletkezeles::setRecNum() {
    // Shows rows and selected rows, for example "50 / 2". The selection model is tested because a
    // grid without a model has none.
    const int selected =
        dbg_berletek->selectionModel() ? int(dbg_berletek->selectionModel()->selectedRows().size()) : 0;
    l_berl_recnum->setText(QStringLiteral("%1 / %2").arg(berletQ->recordCount()).arg(selected));
}

// Reads the list again by the validity boxes, the owner filter and the limit, and moves to
// PassToLocate if that is set. It never loads the pass into the form: a caller that wants this
// calls ShowPass or ShowSelectedPass afterwards.
void TFR_berletkezeles::RefreshList() {
    // Opening and locating move the cursor. With the signal on, the read timer would start and
    // soon replace a sale being filled in with the first row's pass. Each way out must switch it
    // on again.
    berletQ->setAfterScrollEnabled(false);
    Sql sql(QStringLiteral("SELECT * FROM kw_berletek WHERE 1=1"));
    // With both boxes ticked, or neither, there is no condition on validity.
    if (cb_justerv->isChecked() && !cb_ervtelen->isChecked())
        sql.append(Sql(QStringLiteral(" AND erv = 1")));
    else if (cb_ervtelen->isChecked() && !cb_justerv->isChecked())
        sql.append(Sql(QStringLiteral(" AND erv = 0")));
    // The client goes before the group; with both numbers 0 the passes of all owners are listed.
    if (ClientFilter)
        sql.append(Sql(QStringLiteral(" AND b_user = ?"), {ClientFilter}));
    else if (GroupFilter)
        sql.append(Sql(QStringLiteral(" AND b_csoport = ?"), {GroupFilter}));
    // The id settles the order of passes sold at the same moment, so the 50 rows of the limit stay
    // the same from one reading to the next.
    sql.append(Sql(QStringLiteral(" ORDER BY f_eladas_date DESC, b_id DESC")));
    if (cb_limit->isChecked())
        sql.append(Sql(QStringLiteral(" LIMIT 0, 50")));
    QElapsedTimer t;
    t.start();
    QString err;
    SqlSelect(berletQ, sql, err);
    if (!err.isEmpty()) {
        F_Main->AddMessage(err, 3, false);
        berletQ->setAfterScrollEnabled(true);
        return;
    }
    l_berl_delay->setText(QStringLiteral("%1 s").arg(double(t.elapsed()) / 1000.0, 0, 'f', 3));
    // The request counts for one reading and is dropped whether or not the pass was found. After a
    // failed query it is kept for the next reading.
    if (PassToLocate) {
        berletQ->locate(QStringLiteral("b_id"), PassToLocate);
        PassToLocate = 0;
    }
    berletQ->setAfterScrollEnabled(true);
    setRecNum();
}

void TFR_berletkezeles::ReadPass(int passId) {
    // Emptied before the query, so an unknown id or a failed reading leaves b_id at 0, which is
    // what ShowPass tests. ReadPass(0) is also used to empty the record on purpose.
    CurrentPass = S_pass();
    DataSet q(F_Main->DB);
    QString err;
    if (!q.open(Sql(QStringLiteral("SELECT * FROM kw_berletek_full WHERE b_id = ?"), {passId}), &err) ||
        q.isEmpty()) {
        if (!err.isEmpty())
            F_Main->AddMessage(err, 3, false);
        return;
    }
    auto i = [&](const char* f) { return q.toInt(QString::fromLatin1(f)); };
    auto s = [&](const char* f) { return q.str(QString::fromLatin1(f)); };
    auto d = [&](const char* f) { return q.toDouble(QString::fromLatin1(f)); };
    // The values are matched to the fields of S_pass by position. Their order must follow the
    // declaration, since two exchanged numbers of the same type would compile without a word.
    CurrentPass =
        S_pass{i("b_id"),       i("b_minta"),        s("bm_name"),    i("b_user"),      s("name"),
               i("b_csoport"),  s("ucs_csoport"),    i("b_alkalmak"), i("b_napok"),     s("b_tol"),
               s("b_ig"),       i("b_arkat"),        s("ak_nev"),     i("b_akt_alk"),   i("b_edzoid"),
               i("b_elozmeny"), i("b_kovetkezmeny"), i("b_penztar"),  i("b_penztetel"), d("b_kedv"),
               d("b_kedvo"),    d("b_vkedv"),        d("b_vkedvo"),   d("b_akar"),      d("b_visszaforgat"),
               d("b_brutto")};
}

// Loads the row under the cursor. A closed list empties CurrentPass but leaves the form; an empty
// list, or one with no current row, changes nothing.
void TFR_berletkezeles::ShowSelectedPass() {
    if (!berletQ->isOpen()) {
        ReadPass(0);
        return;
    }
    if (berletQ->isEmpty() || berletQ->recNo() < 0)
        return;
    ShowPass(berletQ->toInt(QStringLiteral("b_id")));
}

// Loads a stored pass into form, members and CurrentPass. If it cannot be read the form stays as
// it was, though CurrentPass is then empty.
void TFR_berletkezeles::ShowPass(int id) {
    ReadPass(id);
    const S_pass& p = CurrentPass;
    if (p.b_id == 0)
        return;
    // Muted throughout: writing the client would otherwise clear the template, and writing the
    // template would calculate today's price over the price the pass was sold at. The owner
    // members are therefore set by hand below.
    m_handlers = false;
    m_clientId = m_groupId = 0;
    e_berlet_id->setText(QString::number(id));
    e_berlet_bmid->setText(QString::number(p.b_minta));
    e_berlet_bmname->setText(p.bm_name);
    e_edzo_id->setText(QString::number(p.b_edzoid));
    e_edzo_nev->setText(p.b_edzoid && FR_users ? FR_users->GetClientName(p.b_edzoid) : QString());
    for (QLineEdit* e : {e_berlet_uid, e_berlet_uname, e_berlet_ucsop, e_berlet_ucsopname})
        e->clear();
    if (p.b_user) {
        e_berlet_uid->setText(QString::number(p.b_user));
        e_berlet_uname->setText(p.name);
        m_clientId = p.b_user;
    }
    if (p.b_csoport) {
        e_berlet_ucsop->setText(QString::number(p.b_csoport));
        e_berlet_ucsopname->setText(p.ucs_csoport);
        m_groupId = p.b_csoport;
    }
    e_berlet_alkalmak->setText(QString::number(p.b_alkalmak));
    e_berlet_napok->setText(QString::number(p.b_napok));
    // A stored date that cannot be parsed is shown as today, because the date edits always need a
    // valid date.
    const QDate from = QDate::fromString(p.b_tol, Ymd), to = QDate::fromString(p.b_ig, Ymd);
    dtp_berlet_tol->setDate(from.isValid() ? from : Clock::today());
    dtp_berlet_ig->setDate(to.isValid() ? to : Clock::today());
    e_berlet_akid->setText(QString::number(p.b_arkat));
    e_berlet_akname->setText(p.ak_nev);
    e_berl_real_alk->setText(QString::number(p.b_akt_alk));
    // Remembers the remaining count as shown, so that ModifyPass can pass on both this number and
    // the one now in the field, for example 7 shown and 9 typed.
    m_shownLeft = p.b_akt_alk;
    e_berl_real_alk->setStyleSheet(QStringLiteral("background-color: #A8D2FF; color: black;"));
    // The stored amounts go into the members too, since SaleForm reads those; no discount rule is
    // applied again.
    m_kev = Money::fromDouble(p.b_kedv);
    m_kevo = Money::fromDouble(p.b_kedvo);
    m_vkev = Money::fromDouble(p.b_vkedv);
    m_vkevo = Money::fromDouble(p.b_vkedvo);
    m_categoryPrice = Money::fromDouble(p.b_akar);
    m_rebate = Money::fromDouble(p.b_visszaforgat);
    m_price = Money::fromDouble(p.b_brutto);
    e_berlet_kev->setText(m_kev.toString(2));
    e_berlet_kevo->setText(moneyText(m_kevo));
    e_berlet_vkev->setText(m_vkev.toString(2));
    e_berlet_vkevo->setText(moneyText(m_vkevo));
    e_berlet_akar->setText(moneyText(m_categoryPrice));
    e_berlet_vissza->setText(moneyText(m_rebate));
    kv_berlet_ar->setText(m_price.toString(0));
    m_handlers = true;
}

// Saves the changed occasions, validity and remaining count of the loaded pass. Price, owner and
// template are not passed on, so edits to them have no effect here. On success the list is read
// again, standing on the pass, and the form is loaded from that row.
void TFR_berletkezeles::ModifyPass() {
    const QDate from = dtp_berlet_tol->date(), to = dtp_berlet_ig->date();
    const PassOutcome out =
        Sale().ModifyPass(loadedPassId(), EditNumber(e_berlet_alkalmak), EditNumber(e_berlet_napok), from, to,
                          m_shownLeft, EditNumber(e_berl_real_alk));
    if (!out.ok) {
        if (!out.messageKey.isEmpty())
            F_Main->AddMessage(out.messageKey, 0, true);
        else
            F_Main->AddMessage(out.error, 3, false);
        return;
    }
    PassToLocate = out.passId;
    RefreshList();
    berlet_read_timer->stop();
    ShowSelectedPass();
    F_Main->AddMessage(QStringLiteral("berl_upd"), 1, true);
}

// Cancels the loaded pass through the register shown in the form. The question to the operator
// comes before this, in the button handler. Afterwards the list moves to the pass named in the
// outcome, and the form is loaded from that row.
void TFR_berletkezeles::StornoPass() {
    const PassOutcome out =
        Sale().StornoPass(loadedPassId(), EditNumber(e_br_penztar), F_Main->StornoOwnClubOnly);
    if (!out.ok) {
        if (!out.messageKey.isEmpty())
            F_Main->AddMessage(out.messageKey, 0, true);
        else
            F_Main->AddMessage(out.error, 3, false);
        return;
    }
    PassToLocate = out.passId;
    RefreshList();
    F_Main->AddMessage(QStringLiteral("str_berl"), 1, true);
    berlet_read_timer->stop();
    ShowSelectedPass();
    showBalances(); // a balance payment or a rebate went back
}

// Opens the pass before the one under the list cursor, for the same owner. The row is read first
// because the link is taken from the full record. Without a predecessor the id is 0: nothing is
// located, and FrameShown sets the boxes back to valid passes, at most 50.
void TFR_berletkezeles::ShowPredecessor() {
    if (!berletQ->isOpen() || berletQ->isEmpty())
        return;
    ReadPass(berletQ->toInt(QStringLiteral("b_id")));
    FromReception = false;
    OpenFor(CurrentPass.b_user, CurrentPass.b_csoport, CurrentPass.b_elozmeny, false, false, false);
}

// The same as ShowPredecessor with the link b_kovetkezmeny, including what happens when that is 0.
void TFR_berletkezeles::ShowSuccessor() {
    if (!berletQ->isOpen() || berletQ->isEmpty())
        return;
    ReadPass(berletQ->toInt(QStringLiteral("b_id")));
    FromReception = false;
    OpenFor(CurrentPass.b_user, CurrentPass.b_csoport, CurrentPass.b_kovetkezmeny, false, false, false);
}

// Puts each selected pass on a fresh invoice with quantity 1. Values are read by row number, so
// the list cursor does not move and no pass is loaded. With nothing selected the editor opens
// without lines.
void TFR_berletkezeles::InvoiceSelected() {
    const InvoiceEditorHooks& inv = InvoiceHooks();
    if (!inv.complete() || !berletQ->isOpen())
        return;
    inv.clearInvoice(true);
    for (const QModelIndex& row : dbg_berletek->selectionModel()->selectedRows())
        inv.addPassLine(berletQ->valueAt(row.row(), QStringLiteral("b_id")).toInt(), 1);
    inv.showEditor(this, FR_berletkezelesbutt);
}

// Opens the screen for an owner, optionally on one of his passes. It only stores the owner,
// filters and boxes, all muted, and leaves the reading of the list to FrameShown, so the list is
// read once. With both a client and a group given, the list follows the client.
void TFR_berletkezeles::OpenFor(int clientId, int groupId, int passId, bool justValid, bool invalid,
                                bool limit) {
    m_handlers = false;
    for (QLineEdit* e : {e_berlet_uid, e_berlet_uname, e_berlet_ucsop, e_berlet_ucsopname})
        e->clear();
    m_clientId = m_groupId = 0;
    if (clientId) {
        e_berlet_uid->setText(QString::number(clientId));
        e_berlet_uname->setText(FR_users ? FR_users->GetClientName(clientId) : QString());
        m_clientId = clientId;
    }
    if (groupId) {
        e_berlet_ucsop->setText(QString::number(groupId));
        e_berlet_ucsopname->setText(FR_ugyfelcsop ? FR_ugyfelcsop->GetGroupName(groupId) : QString());
        m_groupId = groupId;
    }
    ClientFilter = clientId;
    GroupFilter = clientId ? 0 : groupId;
    PassToLocate = passId;
    m_openedForOwner = clientId != 0 || groupId != 0;
    cb_justerv->setChecked(justValid);
    cb_ervtelen->setChecked(invalid);
    cb_limit->setChecked(limit);
    m_handlers = true;
    e_ugyf_egyen->setText(clientId && FR_users ? moneyText(FR_users->GetBalance(clientId)) : QString());
    if (F_Main->ContentFrame == this && isVisible()) {
        // Shown already (F10, F11): what showing it does, at once.
        F_Main->ShowFrames(nullptr, FR_berletkezelesbutt);
        FrameShown();
        return;
    }
    F_Main->ShowFrames(this, FR_berletkezelesbutt);
}

bool TFR_berletkezeles::GetPassNetAndVat(int passId, float* vatRate, double* net) {
    return Sale().GetPassNetAndVat(passId, vatRate, net);
}

// Prepares the screen each time it appears: list, payment callbacks, register, optional fields,
// then a new sale or the pass asked for. An owner set by OpenFor survives; a plain opening starts
// from an empty form, except that a client from the reception stays.
void TFR_berletkezeles::FrameShown() {
    // Read and cleared in one step, so the next plain opening does not count as opened for an
    // owner, even if this one ends early at the register test.
    const bool forOwner = std::exchange(m_openedForOwner, false);
    // Copied before the list is read, because RefreshList sets PassToLocate back to 0.
    const int toLocate = PassToLocate;
    const bool locating = toLocate != 0;
    // When a pass is to be located the boxes stay as OpenFor set them; the usual "valid, at most
    // 50" could hide an old pass.
    if (!locating) {
        cb_justerv->setChecked(true);
        cb_ervtelen->setChecked(false);
        cb_limit->setChecked(true);
    }
    if (F_Main->Ready && F_Main->OperatorLoggedIn())
        RefreshList();
    // The pass the list found for the owner (0: none).
    const int located = locating && berletQ->isOpen() && berletQ->recNo() >= 0 &&
                                berletQ->toInt(QStringLiteral("b_id")) == toLocate
                            ? toLocate
                            : 0;
    // BarcodeRead searches this list, and a filter left on in the template screen would make a
    // good barcode look unknown.
    if (FR_berletmintak)
        FR_berletmintak->bmQ->setFiltered(false);
    if (FR_fiz_berlet_butt)
        FR_fiz_berlet_butt->SetRoutine(
            {[this](int mode) { SellPass(mode); }, [this] { return HasClientOrGroup(); }});
    // Muted so that filling in the register does not run registerChanged; the register is tested
    // once, further down.
    m_handlers = false;
    e_br_penztar->setText(F_Main->RegisterId ? QString::number(F_Main->RegisterId) : QString());
    e_br_penztar_name->setText(F_Main->RegisterName);
    m_handlers = true;
    l_kerekitett->setVisible(F_Main->RoundTotal);
    kv_berlet_ar_kerekitett->setVisible(F_Main->RoundTotal);
    for (QWidget* w : std::initializer_list<QWidget*>{l_edzo, e_edzo_id, e_edzo_nev})
        w->setVisible(F_Main->PassSaleTrainer);
    // Everyone but root needs a register that is open or handed over. If the test fails, the form
    // and the focus are left as they are.
    if (F_Main->LoginName != QLatin1String("root") && F_Main->OperatorLoggedIn() &&
        !RegisterOpenOrHandedOver(F_Main->RegisterId, F_Main->RegisterName))
        return;
    // Closes the rules of the last sale, so that a later summing cannot apply them to a new one;
    // SumGroupDiscounts gives up on a closed list.
    if (FR_listgkedv)
        FR_listgkedv->lgkQ->close();
    if (forOwner) {
        // Opened for an owner (OpenFor), perhaps on one of his passes: the new sale keeps that owner, so that
        // the list stays on his passes, and the form shows the pass the list stands on, so that the
        // keys act on the pass the operator sees.
        const QString uid = e_berlet_uid->text(), uname = e_berlet_uname->text();
        const QString gid = e_berlet_ucsop->text(), gname = e_berlet_ucsopname->text();
        // Muted, NewSale empties the edits but leaves m_clientId, m_groupId and the list filter as
        // OpenFor set them. The texts put back afterwards therefore agree with the members again.
        m_handlers = false;
        NewSale();
        e_berlet_uid->setText(uid);
        e_berlet_uname->setText(uname);
        e_berlet_ucsop->setText(gid);
        e_berlet_ucsopname->setText(gname);
        m_handlers = true;
        if (located != 0) {
            berlet_read_timer->stop();
            ShowPass(located);
        }
    } else {
        NewSale();
    }
    // Days and end date determine each other, so the end date must be closed to changes whenever
    // the days are.
    SetControlEnabled(dtp_berlet_ig, e_berlet_napok->isEnabled());
    // The focus goes to the first thing still needed: the client, or the template once there is a
    // client.
    if (EditNumber(e_berlet_uid) == 0)
        e_berlet_uname->setFocus();
    else
        e_berlet_bmname->setFocus();
    setRecNum();
}

// ---- The button frame ---------------------------------------------------------------------------------

TFR_berletkezelesbutt::TFR_berletkezelesbutt()
    : TButtonFrameBase("TFR_berletkezelesbutt", "FR_berletkezelesbutt") {
    // The handlers reach the screen through its global pointer when a key is pressed. They act on
    // two different things: F2, F6 and F8 on the pass last loaded, F3, F10 and F11 on rows of the
    // list.
    CreateGroup("gb_berletmuv", QStringLiteral("[ Bérlet műveletek ]"));
    sb_berlet_m1 = AddKeyButton(1, "sb_berlet_m1", QStringLiteral("F1 - Keresés"), [](QObject*) {
        if (FR_filter)
            FR_filter->ToggleForGrid(FR_berletkezeles->dbg_berletek);
    });
    sb_berlet_m2 = AddKeyButton(2, "sb_berlet_m2", QStringLiteral("F2 - Módosít"),
                                [](QObject*) { FR_berletkezeles->ModifyPass(); });
    sb_berlet_m3 = AddKeyButton(3, "sb_berlet_m3", QStringLiteral("F3 - Számla készítés"),
                                [](QObject*) { FR_berletkezeles->InvoiceSelected(); });
    sb_berlet_m4 = AddKeyButton(4, "sb_berlet_m4", QStringLiteral("F4 - Új"), [](QObject*) {
        // This order is needed: emptying the template in NewSale can run TemplateChosen, which
        // writes price fields, so the prices are cleared after it.
        FR_berletkezeles->NewSale();
        FR_berletkezeles->ClearSaleFields();
    });
    sb_berlet_m5 = AddKeyButton(5, "sb_berlet_m5", QStringLiteral("F5 - Részletfizetés"), [](QObject*) {
        F_Main->ShowFrames(FR_BerletReszletfiz, FR_BerletReszletfiz_Butt);
    });
    sb_berlet_m6 = AddKeyButton(6, "sb_berlet_m6", QStringLiteral("F6 - Pénztár mozgás"), [](QObject*) {
        // A pass without a cash item has 0 here, and the key then does nothing.
        if (FR_berletkezeles->CurrentPass.b_penztetel && FR_penztar)
            FR_penztar->ShowEntry(FR_berletkezeles->CurrentPass.b_penztetel);
    });
    sb_berlet_m7 = AddKeyButton(7, "sb_berlet_m7", QStringLiteral("F7 - Bérlet minták"),
                                [](QObject*) { F_Main->ShowFrames(FR_berletmintak, FR_berletmintakbutt); });
    sb_berlet_m8 = AddKeyButton(8, "sb_berlet_m8", QStringLiteral("F8 - Stornó"),
                                [this](QObject*) { sb_berlet_m8Click(); });
    sb_berlet_m9 = AddKeyButton(9, "sb_berlet_m9", QStringLiteral("F9 - Ügyfél műveletek"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
    });
    sb_berlet_m10 = AddKeyButton(10, "sb_berlet_m10", QStringLiteral("F10 - Előzmény"),
                                 [](QObject*) { FR_berletkezeles->ShowPredecessor(); });
    sb_berlet_m11 = AddKeyButton(11, "sb_berlet_m11", QStringLiteral("F11 - Következmény"),
                                 [](QObject*) { FR_berletkezeles->ShowSuccessor(); });
    sb_berlet_m12 = AddKeyButton(12, "sb_berlet_m12", QStringLiteral("F12 - Fizetés"),
                                 [](QObject*) { F_Main->ShowFrames(nullptr, FR_fiz_berlet_butt); });
}

// Asks before cancelling the loaded pass. The state of the button is tested here too, so a
// disabled key cancels nothing, by whatever way this handler is reached.
void TFR_berletkezelesbutt::sb_berlet_m8Click() {
    if (!sb_berlet_m8->isEnabled())
        return;
    if (F_Main->AskYesNo(QStringLiteral("str_berlet")))
        FR_berletkezeles->StornoPass();
}
