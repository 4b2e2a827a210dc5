/*
 * Keeps a list of class types and one edit form in step, and draws a sample of a type's look in
 * the grid. A move in oratipQ fires afterScroll, which copies the current row into the edits;
 * saving goes the other way, from the edits through ClassTypeService, after which the list is read
 * again and the saved row found by its id. The text of e_ora_id carries the state between calls: 0
 * stands for a type not yet stored. The button frame holds no data and calls FR_oratipusok, so
 * that pointer must be set before a key is pressed.
 */
#include "oratipusok.h"

#include "bookingsui.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "forms.h"
#include "login.h"
#include "main.h"
#include "registerscreen.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "wincolor.h"
#include "wincolorbox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

TFR_oratipusok* FR_oratipusok = nullptr;
TFR_oratipusokbutt* FR_oratipusokbutt = nullptr;

namespace {

// The sample column: the cell in the type's background, the fixed word "Megjelenés" centred at its top
// in the type's text colour, size and style (the grid's style when neither bold nor italic is set).
class DemoColumnDelegate : public QStyledItemDelegate {
public:
    // The grid is also the QObject parent, so it deletes the delegate and m_grid stays valid for
    // as long as the delegate lives.
    DemoColumnDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The delegate serves the whole grid, so it picks its column by field name and not by
        // position; the columns can be reordered without touching this code.
        if (m_grid->fieldOf(index.column()).compare(QLatin1String("tdemo"), Qt::CaseInsensitive) != 0) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const ClassTypeDemo d = ClassTypeService::ParseDemo(index.data(Qt::EditRole).toString());
        // The view hands the same painter to the next cells, so the font and pen set below must be
        // undone by restore().
        p->save();
        p->fillRect(option.rect, WinColor(d.color).color());
        QFont font = option.font;
        // QFont accepts only point sizes above 0; with 0 or less the grid's own size stays.
        if (d.size > 0)
            font.setPointSize(d.size);
        // Both flags are set together, so a type that is only bold also clears an italic coming
        // from the grid's font.
        if (d.bold || d.italic) {
            font.setBold(d.bold);
            font.setItalic(d.italic);
        }
        p->setFont(font);
        p->setPen(WinColor(d.textColor).color());
        p->drawText(option.rect, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Megjelenés"));
        p->restore();
    }

private:
    DbGrid* m_grid;
};

} // namespace

TFR_oratipusok::TFR_oratipusok() : TFrameBase("TFR_oratipusok", "FR_oratipusok") {
    // The loader captures this, so the destructor has to take it out again under the same two
    // names.
    RegisterListLoader(QStringLiteral("FR_oratipusok"), QStringLiteral("LoadClassTypes"),
                       [this] { LoadClassTypes(); });
    oratipQ = ScreenList(this, "oratipQ", "ot_id");

    p_oratipus_cim = ::Panel(this, "p_oratipus_cim", QStringLiteral("Óratípusok"), QRect(0, 0, 676, 20));
    dbg_oratipusok = DBGrid(this, "dbg_oratipusok", QRect(1, 22, 674, 380));
    dbg_oratipusok->setDataSet(oratipQ);
    dbg_oratipusok->setColumns({{QStringLiteral("ot_id"), QStringLiteral("Id"), 30},
                                {QStringLiteral("ot_name"), QStringLiteral("Óra megnevezése"), 170},
                                {QStringLiteral("ot_hossz"), QStringLiteral("Óra idotartam"), 70},
                                {QStringLiteral("tdemo"), QStringLiteral("Megjelenés"), 90}});
    dbg_oratipusok->setItemDelegate(new DemoColumnDelegate(dbg_oratipusok));

    gb_oratipus =
        GroupBox(this, "gb_oratipus", QStringLiteral("[ Óratípus adatai ]"), QRect(0, 406, 676, 240));
    const int L = 8, E = 150, S = 26, H = 21;
    // Row n starts at 20 + 26 * n, and its label sits 3 lower to line up with the text in the
    // edit: row 2 has its colour box at 72 and its label at 75.
    auto label = [&](const char* name, const QString& caption, int row) {
        Label(gb_oratipus, name, caption, QRect(L, 20 + row * S + 3, 138, 16));
    };
    label("lc_ora_id", QStringLiteral("Azonosító :"), 0);
    e_ora_id = Edit(gb_oratipus, "e_ora_id", QRect(E, 20, 60, H));
    e_ora_id->setReadOnly(true);
    label("lc_ora_name", QStringLiteral("Óra megnevezése :"), 1);
    e_ora_name = Edit(gb_oratipus, "e_ora_name", QRect(E, 20 + S, 220, H));
    label("lc_ora_color", QStringLiteral("Háttérszín :"), 2);
    cb_ora_color = new WinColorBox(gb_oratipus, "cb_ora_color");
    cb_ora_color->setGeometry(E, 20 + 2 * S, 180, H);
    label("lc_perc", QStringLiteral("Időtartam (perc) :"), 3);
    e_perc = Edit(gb_oratipus, "e_perc", QRect(E, 20 + 3 * S, 60, H));
    label("lc_ora_textcolor", QStringLiteral("Betűszín :"), 4);
    cb_ora_textcolor = new WinColorBox(gb_oratipus, "cb_ora_textcolor");
    cb_ora_textcolor->setGeometry(E, 20 + 4 * S, 180, H);
    label("lc_text_size", QStringLiteral("Betűméret :"), 5);
    e_text_size = Edit(gb_oratipus, "e_text_size", QRect(E, 20 + 5 * S, 60, H));
    cb_bold = CheckBox(gb_oratipus, "cb_bold", QStringLiteral("Félkövér"), QRect(E, 20 + 6 * S, 100, H));
    cb_italic =
        CheckBox(gb_oratipus, "cb_italic", QStringLiteral("Dőlt"), QRect(E + 110, 20 + 6 * S, 100, H));
    for (QWidget* w : {static_cast<QWidget*>(e_ora_id), static_cast<QWidget*>(e_ora_name),
                       static_cast<QWidget*>(cb_ora_color), static_cast<QWidget*>(cb_ora_textcolor)})
        SetShowsData(w);

    // Each scroll of the list rewrites the whole form, so edits not yet saved, and the 0 id of a
    // new or copied type, are lost when the row changes.
    connect(oratipQ, &DataSet::afterScroll, this, &TFR_oratipusok::ShowClassType);
    PassFocusOnEnter(e_ora_id, e_ora_name);
    ShowRowWhenEntered(dbg_oratipusok, [this] { ShowClassType(); });
    QuickLocateFromGrid(dbg_oratipusok, QStringLiteral("ot_id"), QStringLiteral("ot_name"));
}

TFR_oratipusok::~TFR_oratipusok() {
    // An empty function replaces the loader, so that no call can reach the destroyed frame through
    // the captured this.
    RegisterListLoader(QStringLiteral("FR_oratipusok"), QStringLiteral("LoadClassTypes"), {});
}

// The service is made at the first call and kept, which puts off dereferencing F_Main->DB until it
// is needed; from then on it stays tied to that database object.
ClassTypeService& TFR_oratipusok::Service() {
    if (!m_service)
        m_service = std::make_unique<ClassTypeService>(*F_Main->DB);
    return *m_service;
}

void TFR_oratipusok::LoadClassTypes() {
    QString err;
    SqlSelect(oratipQ, ClassTypeService::ListSql(), err);
    ShowDbErrorText(err);
}

void TFR_oratipusok::ShowClassType() {
    if (!oratipQ->isOpen())
        return;
    // An open list without a current row gives a negative recNo; the form is then blanked and the
    // colours fall back to their defaults, so nothing of the former row remains.
    const bool row = oratipQ->recNo() >= 0;
    e_ora_id->setText(row ? oratipQ->str(QStringLiteral("ot_id")) : QString());
    e_ora_name->setText(row ? oratipQ->str(QStringLiteral("ot_name")) : QString());
    // The colour is read as 64 bits and then cut to 32, so a value stored as signed keeps its
    // bits: -16777211 becomes 4278190085.
    cb_ora_color->setValue(row ? quint32(oratipQ->toLongLong(QStringLiteral("ot_color")))
                               : ClassTypeDefaultColor);
    e_perc->setText(row ? oratipQ->str(QStringLiteral("ot_hossz")) : QString());
    cb_ora_textcolor->setValue(row ? quint32(oratipQ->toLongLong(QStringLiteral("ot_text_color")))
                                   : ClassTypeDefaultTextColor);
    e_text_size->setText(row ? oratipQ->str(QStringLiteral("ot_text_size")) : QString());
    cb_bold->setChecked(row && oratipQ->toInt(QStringLiteral("ot_text_isbold")) != 0);
    cb_italic->setChecked(row && oratipQ->toInt(QStringLiteral("ot_text_isitalic")) != 0);
    ShowEditsFromStart(gb_oratipus);
}

// Only the edits change here; the list keeps its current row until the save. The id 0 also makes
// DeleteClassType do nothing.
void TFR_oratipusok::NewClassType() {
    e_ora_id->setText(QStringLiteral("0"));
    e_ora_name->clear();
    cb_ora_color->setValue(ClassTypeDefaultColor);
    cb_ora_textcolor->setValue(ClassTypeDefaultTextColor);
    cb_bold->setChecked(false);
    cb_italic->setChecked(false);
    e_text_size->setText(QStringLiteral("10"));
    e_perc->setText(QStringLiteral("30"));
    e_ora_name->setFocus();
}

void TFR_oratipusok::CopyClassType() {
    // The other edits stay as they are, including changes not yet saved, and go into the new type
    // with the next save.
    e_ora_id->setText(QStringLiteral("0"));
}

void TFR_oratipusok::SaveClassType() {
    ClassTypeForm form;
    // Duration and size are passed on as the typed text, with no conversion here; only the id is
    // turned into a number.
    form.id = EditNumber(e_ora_id);
    form.name = e_ora_name->text();
    form.color = cb_ora_color->value();
    form.duration = e_perc->text();
    form.textColor = cb_ora_textcolor->value();
    form.size = e_text_size->text();
    form.bold = cb_bold->isChecked();
    form.italic = cb_italic->isChecked();
    const RegisterSaveResult r = Service().Save(form, F_Main->ClubId);
    // After a failed save the list is not read again, so the user's input stays in the edits for
    // another try.
    if (!ShowSaveOutcome(r.ok, r.error, r.messageKey))
        return;
    RereadList(oratipQ, [this] { LoadClassTypes(); });
    // A new type's id is known only from the result, so the row is sought by r.id and not by the
    // edit, which still holds 0. The form is then filled explicitly, whether or not the search
    // moved the row.
    F_Main->LocateInt(oratipQ, QStringLiteral("ot_id"), r.id);
    ShowClassType();
    F_Main->AddMessage(r.messageKey, 1, true);
}

// DeleteClassType does not go through this method; it hands ClassTypeService::Guard() to
// DeleteWithGuard.
bool TFR_oratipusok::ClassTypeInUse(int id) {
    QString table;
    if (!Service().InUse(id, &table))
        return false;
    ShowReferencedBy(table);
    return true;
}

void TFR_oratipusok::DeleteClassType() {
    // The id comes from the form and not from the list's current row, so after F4 or F5 there is
    // nothing to delete even though a row is still selected.
    const int id = EditNumber(e_ora_id);
    if (id == 0)
        return;
    const DeleteResult r =
        DeleteWithGuard(ClassTypeService::Guard(), id, DeleteDialogue{QStringLiteral("orat_del"), {}, {}});
    // Any outcome other than a deletion leaves both the list and the form untouched.
    if (r.outcome != DeleteOutcome::Deleted)
        return;
    RereadList(oratipQ, nullptr);
    ShowClassType();
}

void TFR_oratipusok::FrameShown() {
    // Before the main form is ready the list is not touched, and the loader itself runs the query
    // only for a logged-in operator. The grid is entered in either case.
    if (F_Main->Ready)
        RereadList(oratipQ, [this] {
            if (F_Main->OperatorLoggedIn())
                LoadClassTypes();
        });
    EnterGrid(dbg_oratipusok, [this] { ShowClassType(); });
}

// ---- The button frame -----------------------------------------------------------------------------------

TFR_oratipusokbutt::TFR_oratipusokbutt() : TButtonFrameBase("TFR_oratipusokbutt", "FR_oratipusokbutt") {
    CreateGroup("gb_oratipusmuv", QStringLiteral("[ Óratípus muveletek ]"));
    sb_otm_1 = AddKeyButton(1, "sb_otm_1", QStringLiteral("F1 - Keresés"), [](QObject*) {});
    // The handlers read FR_oratipusok when the key is pressed and not when the button is made, so
    // the two frames can be constructed in either order.
    sb_otm_2 = AddKeyButton(2, "sb_otm_2", QStringLiteral("F2 - Mentés"),
                            [](QObject*) { FR_oratipusok->SaveClassType(); });
    sb_otm_4 = AddKeyButton(4, "sb_otm_4", QStringLiteral("F4 - Új"),
                            [](QObject*) { FR_oratipusok->NewClassType(); });
    sb_otm_5 = AddKeyButton(5, "sb_otm_5", QStringLiteral("F5 - Másolás"),
                            [](QObject*) { FR_oratipusok->CopyClassType(); });
    sb_otm_8 = AddKeyButton(8, "sb_otm_8", QStringLiteral("F8 - Törlés"), [](QObject*) {
        // The question is asked here, before the call; DeleteClassType itself does not check for
        // this answer.
        if (F_Main->AskYesNo(QStringLiteral("del_oratip")))
            FR_oratipusok->DeleteClassType();
    });
    sb_otm_9 = AddKeyButton(9, "sb_otm_9", QStringLiteral("F9 - Órarend készítés"),
                            ShowScreenKey("FR_orarendmuv", "FR_orarendmuv_butt"));
    sb_otm_11 = AddKeyButton(11, "sb_otm_11", QStringLiteral("F11 - Termek"),
                             ShowScreenKey("FR_Termek", "FR_Termekbutt"));
    sb_otm_12 = AddKeyButton(12, "sb_otm_12", QStringLiteral("F12 - Óratípusok"),
                             ShowScreenKey("FR_oratipusok", "FR_oratipusokbutt"));
}
