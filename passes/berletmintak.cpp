/*
 * Keeps a template grid, an editing form and a price grid in step through the cursors of two data
 * sets. A move in bmQ runs ShowTemplate, which fills the form and narrows bmarakQ to the current
 * bm_id; a move in bmarakQ runs ShowPrice, which fills the price fields. Saving goes the other
 * way: formValues gathers the widgets' contents, PassTemplateService does the work and returns a
 * result, and after a success the list is read again and the form refilled. The button frame keeps
 * no data of its own and reaches the screen through FR_berletmintak, so that global must be set
 * before a key is pressed.
 */
#include "berletmintak.h"

#include "arkepzes.h"
#include "berletkezeles.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "gridfilter.h"
#include "login.h"
#include "main.h"
#include "pbm.h"
#include "quicklocate.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "standins.h"
#include "termekcsop.h"
#include "termekek.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimeEdit>

TFR_berletmintak* FR_berletmintak = nullptr;
TFR_berletmintakbutt* FR_berletmintakbutt = nullptr;

namespace {
// Filter text for bmarakQ: template 12 gives "bma_berletminta=12". Callers pass 0 when no saved
// template is shown, so that the grid does not go on listing the prices of the previous one.
QString priceFilter(int templateId) {
    return QStringLiteral("bma_berletminta=%1").arg(templateId);
}

// The first four characters count, read as hours and minutes: "0830" and "083000" both give 08:30.
// Text that does not parse, such as an empty field or "2460", falls back to midnight, so the time
// editors get a valid time.
QTime timeOf(const QString& hhmm) {
    const QTime t = QTime::fromString(hhmm.left(4), QStringLiteral("HHmm"));
    return t.isValid() ? t : QTime(0, 0);
}

// Inactive templates on grey, silver while selected.
class TemplateRowDelegate : public QStyledItemDelegate {
public:
    // The grid is the Qt parent, which deletes the delegate, and also the source of the data set
    // that paint looks up.
    explicit TemplateRowDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        DataSet* q = m_grid->dataSet();
        // The painted row's own bm_aktiv decides, not that of the cursor row; index.row() is taken
        // as the row number in the data set. Without a data set the row is painted plainly.
        if (!q || q->valueAt(index.row(), QStringLiteral("bm_aktiv")).toInt() != 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem o(option);
        const bool selected = o.state & QStyle::State_Selected;
        // With the selected state left on, the style would draw its highlight over
        // backgroundBrush. It is taken off, and the lighter grey shows the selection instead.
        o.state &= ~QStyle::State_Selected;
        o.backgroundBrush = selected ? QColor(0xC0, 0xC0, 0xC0) : QColor(0x80, 0x80, 0x80);
        QStyledItemDelegate::paint(painter, o, index);
    }
    // QStyledItemDelegate::paint copies the option and calls this on the copy, where the base
    // version overwrites backgroundBrush with the model's background. Putting back the brush that
    // paint chose is what lets the grey reach the screen. If no brush was set beforehand, the
    // model's value stays.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        const QBrush keep = option->backgroundBrush;
        QStyledItemDelegate::initStyleOption(option, index);
        if (keep.style() != Qt::NoBrush)
            option->backgroundBrush = keep;
    }

private:
    DbGrid* m_grid;
};
} // namespace

TFR_berletmintak::TFR_berletmintak() : TFrameBase("TFR_berletmintak", "FR_berletmintak") {
    RegisterListLoader(QStringLiteral("FR_berletmintak"), QStringLiteral("OpenList"), [this] { OpenList(); });
    RegisterListLoader(QStringLiteral("FR_berletmintak"), QStringLiteral("OpenPrices"),
                       [this] { OpenPrices(); });
    bmQ = ScreenList(this, "bmQ", "bm_id");
    bmarakQ = ScreenList(this, "bmarakQ", "bma_arkat");
    bmtQ = ScreenList(this, "bmtQ", "bmt_id");

    ::Panel(this, "p_bm_cim", QStringLiteral("Bérletminták"), QRect(0, 0, 676, 20));
    dbg_bm = DBGrid(this, "dbg_bm", QRect(1, 22, 673, 250));
    dbg_bm->setDataSet(bmQ);
    dbg_bm->setColumns({{QStringLiteral("bm_id"), QStringLiteral("Id"), 40},
                        {QStringLiteral("bm_name"), QStringLiteral("Név"), 200},
                        {QStringLiteral("bm_alkalmak"), QStringLiteral("Alkalom"), 60},
                        {QStringLiteral("bm_napok"), QStringLiteral("Nap"), 50},
                        {QStringLiteral("bmt_name"), QStringLiteral("Típus"), 120},
                        {QStringLiteral("ccs_name"), QStringLiteral("Csoport"), 90},
                        {QStringLiteral("bm_vonalkod"), QStringLiteral("Vonalkód"), 80}});
    dbg_bm->setItemDelegate(new TemplateRowDelegate(dbg_bm));

    // Layout of the form: labels start at L, edits at E, and row n lies at Y + n * S, so row 3 is
    // at 278 + 3 * 24 = 350. Labels sit 3 pixels lower to line up with the text in the edits.
    const int L = 2, E = 110, Y = 278, S = 24, H = 21;
    auto rowY = [&](int row) { return Y + row * S; };
    auto label = [&](const char* name, const QString& caption, int row) {
        Label(this, name, caption, QRect(L, rowY(row) + 3, 106, 16));
    };
    auto edit = [&](const char* name, int x, int row, int width) {
        return Edit(this, name, QRect(x, rowY(row), width, H));
    };
    label("lc_bm_id", QStringLiteral("Id :"), 0);
    e_bm_id = edit("e_bm_id", E, 0, 60);
    // The id decides which template is saved, priced or deleted, so it comes from the current row
    // and cannot be typed.
    e_bm_id->setReadOnly(true);
    cb_bm_aktiv = CheckBox(this, "cb_bm_aktiv", QStringLiteral("Aktív"), QRect(E + 70, rowY(0), 90, H));
    label("lc_bm_name", QStringLiteral("Név :"), 1);
    e_bm_name = edit("e_bm_name", E, 1, 300);
    label("lc_bm_alkalmak", QStringLiteral("Alkalmak :"), 2);
    e_bm_alkalmak = edit("e_bm_alkalmak", E, 2, 60);
    Label(this, "lc_bm_napok", QStringLiteral("Napok :"), QRect(E + 70, rowY(2) + 3, 50, 16));
    e_bm_napok = edit("e_bm_napok", E + 120, 2, 60);
    label("lc_bmtyp", QStringLiteral("Típus :"), 3);
    e_bmtyp_id = edit("e_bmtyp_id", E, 3, 32);
    e_bmtyp_name = edit("e_bmtyp_name", E + 34, 3, 266);
    label("lc_bm_afa", QStringLiteral("ÁFA :"), 4);
    e_bm_afaid = edit("e_bm_afaid", E, 4, 32);
    e_bm_afaname = edit("e_bm_afaname", E + 34, 4, 266);
    label("lc_bm_cikkcsop", QStringLiteral("Termékcsoport :"), 5);
    e_bm_cikkcsopid = edit("e_bm_cikkcsopid", E, 5, 32);
    e_bm_cikkcsopname = edit("e_bm_cikkcsopname", E + 34, 5, 266);
    label("lc_bm_szolg", QStringLiteral("Vezérelt szolg. :"), 6);
    e_bm_szolgid = edit("e_bm_szolgid", E, 6, 32);
    e_bm_szolgname = edit("e_bm_szolgname", E + 34, 6, 266);
    label("lc_bm_vonalkod", QStringLiteral("Vonalkód :"), 7);
    e_bm_vonalkod = edit("e_bm_vonalkod", E, 7, 150);
    label("lc_bm_tolig", QStringLiteral("Belépés ideje :"), 8);
    dtp_bm_tol = Ctl<QTimeEdit>(this, "dtp_bm_tol", "TDateTimePicker", QRect(E, rowY(8), 70, H));
    dtp_bm_ig = Ctl<QTimeEdit>(this, "dtp_bm_ig", "TDateTimePicker", QRect(E + 80, rowY(8), 70, H));
    for (QTimeEdit* t : {dtp_bm_tol, dtp_bm_ig})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    cb_csucsonkivul =
        CheckBox(this, "cb_csucsonkivul", QStringLiteral("Csúcsidőn kívül"), QRect(E + 160, rowY(8), 150, H));
    label("lc_bm_db", QStringLiteral("Eladható / eladott :"), 9);
    e_bm_ossz_db = edit("e_bm_ossz_db", E, 9, 60);
    e_bm_akt_db = edit("e_bm_akt_db", E + 70, 9, 60);
    // Display only: formValues does not collect this count, so a typed value would be lost.
    e_bm_akt_db->setReadOnly(true);
    cb_ucsope =
        CheckBox(this, "cb_ucsope", QStringLiteral("Csoport egyenlegből"), QRect(E + 160, rowY(9), 150, H));
    cb_bm_reszlet =
        CheckBox(this, "cb_bm_reszlet", QStringLiteral("Részletfizetés"), QRect(E, rowY(10), 120, H));
    Label(this, "lc_bm_reszlet_ar", QStringLiteral("Részlet :"), QRect(E + 130, rowY(10) + 3, 60, 16));
    e_bm_reszlet_ar = edit("e_bm_reszlet_ar", E + 190, 10, 80);

    // The prices of the template.
    auto* gbAr = GroupBox(this, "gb_bm_ar", QStringLiteral("[ Árak ]"), QRect(430, 278, 244, 250));
    dbg_bmar = DBGrid(gbAr, "dbg_bmar", QRect(4, 18, 236, 150));
    dbg_bmar->setDataSet(bmarakQ);
    dbg_bmar->setColumns({{QStringLiteral("ak_nev"), QStringLiteral("Árkategória"), 120},
                          {QStringLiteral("bma_brutto"), QStringLiteral("Bruttó ár"), 80, true, 2}});
    Label(gbAr, "lc_bmar", QStringLiteral("Árkategória :"), QRect(4, 177, 80, 16));
    e_bmar_id = Edit(gbAr, "e_bmar_id", QRect(84, 174, 30, H));
    e_bmar_name = Edit(gbAr, "e_bmar_name", QRect(116, 174, 124, H));
    Label(gbAr, "lc_ar", QStringLiteral("Bruttó ár :"), QRect(4, 201, 80, 16));
    e_ar = Edit(gbAr, "e_ar", QRect(84, 198, 100, H));
    // Until a template is shown the filter asks for template 0, so prices loaded before that do
    // not appear unfiltered.
    bmarakQ->setFilter(priceFilter(0));
    bmarakQ->setFiltered(true);

    // The pick fields.
    m_type = new PickField(
        e_bmtyp_id, e_bmtyp_name, [this] { return bmtQ; }, QStringLiteral("bmt_id"),
        QStringLiteral("bmt_name"), this);
    // The source lists of this and the next three pick fields belong to other screens. Each is
    // looked up through its global when needed, not stored here, and the result is null while that
    // screen does not exist.
    m_vat = new PickField(
        e_bm_afaid, e_bm_afaname, [] { return FR_termekek ? FR_termekek->afaQ : nullptr; },
        QStringLiteral("afa_id"), QStringLiteral("afa_text"), this);
    m_group = new PickField(
        e_bm_cikkcsopid, e_bm_cikkcsopname, [] { return FR_termekcsop ? FR_termekcsop->cikkcsQ : nullptr; },
        QStringLiteral("ccs_id"), QStringLiteral("ccs_name"), this);
    m_group->setQuickFilter(QStringLiteral("ccs_berletminta=1"));
    m_controlled = new PickField(
        e_bm_szolgid, e_bm_szolgname, [] { return FR_termekek ? FR_termekek->cikkQ : nullptr; },
        QStringLiteral("c_id"), QStringLiteral("c_name"), this);
    m_controlled->setQuickFilter(QStringLiteral("c_kategoria=1"));
    m_category = new PickField(
        e_bmar_id, e_bmar_name, [] { return FR_arkepzes ? FR_arkepzes->arkatQ : nullptr; },
        QStringLiteral("ak_id"), QStringLiteral("ak_nev"), this);
    // formValues and the price methods read the ids alone, so text typed into a name field would
    // have no effect.
    for (QLineEdit* e : {e_bmtyp_name, e_bm_afaname, e_bm_cikkcsopname, e_bm_szolgname, e_bmar_name})
        e->setReadOnly(true);

    // These two links drive the form. Code that must not set them off switches afterScroll off
    // around its steps, as FilterPrices and FrameShown do.
    connect(bmQ, &DataSet::afterScroll, this, &TFR_berletmintak::ShowTemplate);
    connect(bmarakQ, &DataSet::afterScroll, this, &TFR_berletmintak::ShowPrice);
    PassFocusOnEnter(e_bm_id, e_bm_name);
    ShowRowWhenEntered(dbg_bm, [this] { ShowTemplate(); });
    // ShowTemplate empties the price fields and FilterPrices holds back the scroll event, so the
    // row under the price cursor is not shown at first. Focus entering or leaving the grid fills
    // the fields from it. Returning false leaves the event to the grid as well.
    OnEvent(dbg_bmar, [this](QEvent* e) {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
            ShowPrice();
        return false;
    });
    QuickLocateFromGrid(dbg_bm, QStringLiteral("bm_id"), QStringLiteral("bm_name"),
                        QStringLiteral("bm_alkalmak"));
    // The type test has to come first, since the cast to QKeyEvent is valid only for key events.
    OnEvent(e_bm_vonalkod, [this](QEvent* e) {
        return e->type() == QEvent::KeyPress && BarcodeKeyPress(e_bm_vonalkod, static_cast<QKeyEvent*>(e));
    });
    OnEvent(e_ar, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        // Key_Return is the main Enter key and Key_Enter the one on the keypad; both store the
        // price.
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter)
            return false;
        FR_berletmintakbutt->PressKey(3); // F3's action, only while F3 may
        return true;
    });
}

// The registered loaders hold this, so both names get empty functions before the frame is gone; a
// later call would otherwise run on a deleted object.
TFR_berletmintak::~TFR_berletmintak() {
    RegisterListLoader(QStringLiteral("FR_berletmintak"), QStringLiteral("OpenList"), {});
    RegisterListLoader(QStringLiteral("FR_berletmintak"), QStringLiteral("OpenPrices"), {});
}

// The service is made on first use and not in the constructor, because it needs F_Main->DB, which
// must exist by then. Later calls share the one instance, and with it its lastError.
PassTemplateService& TFR_berletmintak::Service() {
    if (!m_service)
        m_service = std::make_unique<PassTemplateService>(*F_Main->DB);
    return *m_service;
}

namespace {
// Hands the error text to ShowDbErrorText and passes the answer through. Both arguments are
// evaluated before the body runs, so lastError is read after the query that produced value,
// whichever argument came first.
template <class T> T shown(PassTemplateService& svc, T value) {
    ShowDbErrorText(svc.lastError());
    return value;
}
} // namespace

// This and the next three questions go to the service by id and do not look at bmQ, so a caller
// may ask about a template other than the one shown.
int TFR_berletmintak::GetVat(int templateId) {
    return shown(Service(), Service().GetVat(templateId));
}

bool TFR_berletmintak::PayableFromGroupBalance(int templateId) {
    return shown(Service(), Service().PayableFromGroupBalance(templateId));
}

int TFR_berletmintak::GetOccasions(int templateId) {
    return shown(Service(), Service().GetOccasions(templateId));
}

int TFR_berletmintak::GetDays(int templateId) {
    return shown(Service(), Service().GetDays(templateId));
}

// The two selects are independent: an error in the first is reported and the types are still read.
// The language code goes into both statements, so the lists have to be opened again to follow a
// change of language.
void TFR_berletmintak::OpenList() {
    QString err;
    SqlSelect(bmQ, PassTemplateService::ListSql(F_Main->LanguageCode), err);
    ShowDbErrorText(err);
    SqlSelect(bmtQ, PassTemplateService::TypeListSql(F_Main->LanguageCode), err);
    ShowDbErrorText(err);
}

// The statement takes no template id. The filter on bmarakQ picks out the current template's rows,
// so moving to another template needs no query.
void TFR_berletmintak::OpenPrices() {
    QString err;
    SqlSelect(bmarakQ, PassTemplateService::PriceListSql(), err);
    ShowDbErrorText(err);
}

// Fills the form from the current bmQ row, or empties it when there is none. Whatever was typed
// and not saved is overwritten, so a plain cursor move drops pending edits.
void TFR_berletmintak::ShowTemplate() {
    const bool row = bmQ->isOpen() && bmQ->recNo() >= 0;
    // Without a row these two helpers give blank text and an unchecked box, so most of the lines
    // below need no test of their own.
    auto text = [&](const char* field) { return row ? bmQ->str(QString::fromLatin1(field)) : QString(); };
    auto flag = [&](const char* field) { return row && bmQ->toInt(QString::fromLatin1(field)) == 1; };
    e_bm_id->setText(text("bm_id"));
    e_bm_name->setText(text("bm_name"));
    e_bm_alkalmak->setText(text("bm_alkalmak"));
    e_bm_napok->setText(text("bm_napok"));
    // Id and name both come from the bmQ row, so nothing has to be looked up in the pick lists
    // here.
    m_type->set(bmQ->toInt(QStringLiteral("bm_csoportos")), text("bmt_name"));
    m_vat->set(bmQ->toInt(QStringLiteral("bm_afa")), text("afa_text"));
    m_group->set(bmQ->toInt(QStringLiteral("bm_cikkcsop")), text("ccs_name"));
    m_controlled->set(bmQ->toInt(QStringLiteral("bm_vezerlo_szolg")), text("c_name"));
    // The ids above are read without testing row, so with no row the four pick fields are emptied
    // again.
    if (!row) {
        for (PickField* p : {m_type, m_vat, m_group, m_controlled})
            p->clear();
    }
    e_bm_vonalkod->setText(text("bm_vonalkod"));
    cb_bm_aktiv->setChecked(flag("bm_aktiv"));
    dtp_bm_tol->setTime(timeOf(text("bm_tol")));
    dtp_bm_ig->setTime(timeOf(text("bm_ig")));
    cb_csucsonkivul->setChecked(flag("bm_csucsidon_kivul"));
    cb_ucsope->setChecked(flag("bm_ucsop_egyenleg"));
    e_bm_ossz_db->setText(text("bm_ossz_db"));
    e_bm_akt_db->setText(text("bm_akt_db"));
    cb_bm_reszlet->setChecked(flag("bm_reszlet"));
    e_bm_reszlet_ar->setText(text("bm_reszlet_ar"));
    // These fields still hold the previous template's category and amount. Left in place, F3 or F6
    // would apply them to the template now shown.
    m_category->clear();
    e_bmar_id->clear();
    e_ar->clear();
    FilterPrices(row ? bmQ->toInt(QStringLiteral("bm_id")) : 0);
}

// Changing the filter can move the cursor. With the event on, ShowPrice would then refill the
// price fields that ShowTemplate and NewTemplate have just emptied.
void TFR_berletmintak::FilterPrices(int templateId) {
    bmarakQ->setAfterScrollEnabled(false);
    bmarakQ->setFilter(priceFilter(templateId));
    bmarakQ->setFiltered(true);
    bmarakQ->setAfterScrollEnabled(true);
}

// Without a current price the fields are left as they are. A category and amount entered for a
// template that has no prices yet therefore survive the focus events of the grid.
void TFR_berletmintak::ShowPrice() {
    if (!bmarakQ->isOpen() || bmarakQ->recNo() < 0)
        return;
    m_category->set(bmarakQ->toInt(QStringLiteral("bma_arkat")), bmarakQ->str(QStringLiteral("ak_nev")));
    e_ar->setText(AmountText(bmarakQ->value(QStringLiteral("bma_brutto"))));
}

// Prepares an empty form without touching bmQ or the database. The empty e_bm_id is what makes the
// next save create a template; moving in the grid brings an existing one back.
void TFR_berletmintak::NewTemplate() {
    for (QLineEdit* e : {e_bm_id, e_bm_name, e_bm_alkalmak, e_bm_napok, e_bm_vonalkod, e_bm_reszlet_ar, e_ar})
        e->clear();
    for (PickField* p : {m_type, m_vat, m_group, m_controlled, m_category})
        p->clear();
    e_bmtyp_id->clear();
    e_bm_afaid->clear();
    e_bm_cikkcsopid->clear();
    e_bm_szolgid->clear();
    e_bmar_id->clear();
    cb_bm_aktiv->setChecked(true);
    cb_csucsonkivul->setChecked(false);
    cb_ucsope->setChecked(false);
    cb_bm_reszlet->setChecked(false);
    // Midnight in both fields is also what ShowTemplate displays for a template without readable
    // times.
    dtp_bm_tol->setTime(QTime(0, 0));
    dtp_bm_ig->setTime(QTime(0, 0));
    e_bm_ossz_db->setText(QStringLiteral("0"));
    e_bm_akt_db->setText(QStringLiteral("0"));
    FilterPrices(0);
    e_bm_name->setFocus();
}

// A snapshot of the form for the service. Apart from the id, the numbers are passed on as typed
// and no check is made here.
PassTemplateForm TFR_berletmintak::formValues() const {
    PassTemplateForm f;
    f.id = EditNumber(e_bm_id);
    f.name = e_bm_name->text();
    f.occasions = e_bm_alkalmak->text();
    f.days = e_bm_napok->text();
    f.type = e_bmtyp_id->text();
    f.vat = e_bm_afaid->text();
    f.barcode = e_bm_vonalkod->text();
    f.productGroup = e_bm_cikkcsopid->text();
    f.active = cb_bm_aktiv->isChecked();
    f.service = e_bm_szolgid->text();
    f.from = dtp_bm_tol->time();
    f.to = dtp_bm_ig->time();
    f.offPeak = cb_csucsonkivul->isChecked();
    f.groupBalance = cb_ucsope->isChecked();
    f.instalment = cb_bm_reszlet->isChecked();
    f.total = e_bm_ossz_db->text();
    f.instalmentPrice = e_bm_reszlet_ar->text();
    return f;
}

void TFR_berletmintak::SaveTemplate() {
    const PassTemplateSaveResult r = Service().SaveTemplate(formValues(), F_Main->ClubId);
    // The bar code is taken over before the outcome is tested, so a code returned together with a
    // failed save also appears in the form.
    if (!r.barcode.isEmpty())
        e_bm_vonalkod->setText(r.barcode);
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey))
        return;
    RereadList(bmQ, [this] { OpenList(); });
    // The cursor may stand elsewhere after the re-read. The id from the result finds the row
    // again, for a new template too, whose form id was empty. ShowTemplate is then called
    // directly, so the refill does not depend on a scroll event.
    F_Main->LocateInt(bmQ, QStringLiteral("bm_id"), r.id);
    ShowTemplate();
    F_Main->AddMessage(r.messageKey, 1, true);
}

// The ordinary save does the copying: with the id emptied it creates a template from what the form
// shows, edits not yet saved included. If the save fails, the id stays empty and the next F2 again
// tries to create one.
void TFR_berletmintak::CopyTemplate() {
    // The copy is a template of its own: it gets a new id and a bar code of its own.
    e_bm_id->clear();
    e_bm_vonalkod->clear();
    SaveTemplate();
}

// RefTable is filled by the service during the check, and the message shown afterwards is built
// from that same value.
bool TFR_berletmintak::TemplateInUse(int templateId) {
    const bool used = Service().IsReferenced(templateId, &RefTable);
    if (used)
        ShowReferencedBy(RefTable);
    return used;
}

void TFR_berletmintak::DeleteTemplate() {
    const DeleteResult r = Service().DeleteTemplate(EditNumber(e_bm_id));
    // Stored before the outcome is tested, so RefTable describes this attempt whether it succeeded
    // or not.
    RefTable = r.refTable;
    if (!ShowDeleteOutcome(r))
        return;
    RereadList(bmQ, nullptr);
    // The prices are loaded without regard to template and only hidden by the filter, so this list
    // has to be read again too.
    RereadList(bmarakQ, nullptr);
    ShowTemplate();
    F_Main->AddMessage(r.messageKey, 1, true);
}

void TFR_berletmintak::SetPrice() {
    // Kept in a variable because the re-read can scroll bmarakQ, and ShowPrice would then
    // overwrite e_bmar_id before the row is located.
    const int category = EditNumber(e_bmar_id);
    const PriceResult r = Service().SetPrice(EditNumber(e_bm_id), category, e_ar->text());
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey, 3))
        return;
    RereadList(bmarakQ, [this] { OpenPrices(); });
    // The category alone is enough to find the row, since the filter leaves the prices of one
    // template.
    F_Main->LocateInt(bmarakQ, QStringLiteral("bma_arkat"), category);
    ShowPrice();
    F_Main->AddMessage(r.messageKey, 1, true);
}

// The ids in the fields name the price, not the grid cursor, so a category picked by hand is the
// one removed. If it was the last price, ShowPrice finds no row and the fields keep the removed
// values, which F3 can store again.
void TFR_berletmintak::DeletePrice() {
    const PriceResult r = Service().DeletePrice(EditNumber(e_bm_id), EditNumber(e_bmar_id));
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey, 3))
        return;
    RereadList(bmarakQ, [this] { OpenPrices(); });
    ShowPrice();
    F_Main->AddMessage(r.messageKey, 1, true);
}

// Works on bmQ as it stands; with the list closed or no F_pbm, the key does nothing.
void TFR_berletmintak::PrintList() {
    if (bmQ->isOpen() && F_pbm)
        F_pbm->Preview(bmQ);
}

void TFR_berletmintak::FrameShown() {
    if (F_Main->Ready) {
        // With events off, reading bmQ again does not run ShowTemplate in between; the form is
        // filled through EnterGrid at the end, when both lists are up to date. The functions
        // handed to RereadList open a list only while an operator is logged in.
        bmQ->setAfterScrollEnabled(false);
        RereadList(bmarakQ, [this] {
            if (F_Main->OperatorLoggedIn())
                OpenPrices();
        });
        RereadList(bmQ, [this] {
            if (F_Main->OperatorLoggedIn())
                OpenList();
        });
        bmQ->setAfterScrollEnabled(true);
    }
    EnterGrid(dbg_bm, [this] { ShowTemplate(); });
}

// ---- The button frame ---------------------------------------------------------------------------------

TFR_berletmintakbutt::TFR_berletmintakbutt()
    : TButtonFrameBase("TFR_berletmintakbutt", "FR_berletmintakbutt") {
    CreateGroup("gb_bmmuv", QStringLiteral("[ Bérletminta műveletek ]"));
    // The lambdas look up the globals when pressed, so this frame may be built before the screen
    // it serves. The first argument is the key number, by which the price field's PressKey(3)
    // reaches sb_bm3.
    sb_bm1 = AddKeyButton(1, "sb_bm1", QStringLiteral("F1 - Keresés"), [](QObject*) {
        if (FR_filter)
            FR_filter->ToggleForGrid(FR_berletmintak->dbg_bm);
    });
    sb_bm2 = AddKeyButton(2, "sb_bm2", QStringLiteral("F2 - Mentés"),
                          [](QObject*) { FR_berletmintak->SaveTemplate(); });
    sb_bm3 = AddKeyButton(3, "sb_bm3", QStringLiteral("F3 - Ár hozzáadás"),
                          [](QObject*) { FR_berletmintak->SetPrice(); });
    sb_bm4 = AddKeyButton(4, "sb_bm4", QStringLiteral("F4 - Új"),
                          [](QObject*) { FR_berletmintak->NewTemplate(); });
    sb_bm5 = AddKeyButton(5, "sb_bm5", QStringLiteral("F5 - Másolás"),
                          [](QObject*) { FR_berletmintak->CopyTemplate(); });
    sb_bm6 = AddKeyButton(6, "sb_bm6", QStringLiteral("F6 - Ár eltávolítás"),
                          [](QObject*) { FR_berletmintak->DeletePrice(); });
    sb_bm7 = AddKeyButton(7, "sb_bm7", QStringLiteral("F7 - Nyomtatás"),
                          [](QObject*) { FR_berletmintak->PrintList(); });
    sb_bm8 = AddKeyButton(8, "sb_bm8", QStringLiteral("F8 - Törlés"), [](QObject*) {
        // The question is asked only here; DeleteTemplate called from elsewhere would start the
        // delete at once.
        if (F_Main->AskYesNo(QStringLiteral("del_bm")))
            FR_berletmintak->DeleteTemplate();
    });
    sb_bm12 = AddKeyButton(12, "sb_bm12", QStringLiteral("F12 - Bérletek"), [](QObject*) {
        FR_berletkezeles->FromReception = false;
        F_Main->ShowFrames(FR_berletkezeles, FR_berletkezelesbutt);
    });
}
