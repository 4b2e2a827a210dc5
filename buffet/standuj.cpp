/*
 * Takes the counted quantities of one store in a grid and saves them as a stocktaking. Start fills
 * the grid and fixes StoreId; gridKey then handles the typing, since the cells themselves cannot
 * be edited, and productPicked adds products chosen in the pop-up. The cells are the sole store of
 * the counts until SaveStocktaking collects them through Lines and passes them to the service of
 * FR_standolas. TypedText holds the digits typed since the current cell was entered and has to be
 * cleared whenever another row becomes current.
 */
#include "standuj.h"

#include "clientutil.h"
#include "controls.h"
#include "dataset.h"
#include "goodsui.h"
#include "main.h"
#include "quicklocate.h"
#include "screenhelpers.h"
#include "standolas.h"
#include "termekek.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

TFR_standuj* FR_standuj = nullptr;
TFR_standuj_butt* FR_standuj_butt = nullptr;

namespace {
// The flags leave out Qt::ItemIsEditable, so a cell's text changes through code alone. The table
// takes ownership of the item when it is set.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}
} // namespace

TFR_standuj::TFR_standuj() : TFrameBase("TFR_standuj", "FR_standuj") {
    ::Panel(this, "p_standuj_cim", QStringLiteral("Leltár felvétele"), QRect(0, 0, 676, 20));
    sg_ujstand = StringGrid(this, "sg_ujstand", QRect(1, 22, 560, 624));
    sg_ujstand->setColumnCount(5);
    sg_ujstand->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg_ujstand->setSelectionMode(QAbstractItemView::SingleSelection);
    sg_ujstand->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg_ujstand->verticalHeader()->hide();
    // Lets gridKey see the key presses before the table does; otherwise letters would start the
    // table's own keyboard search.
    sg_ujstand->installEventFilter(this);
    // The pop-up writes the chosen product here; the edits stay hidden under the grid's corner.
    e_su_cid = Edit(this, "e_su_cid", QRect(1, 22, 40, 21));
    e_su_cname = Edit(this, "e_su_cname", QRect(1, 22, 150, 21));
    e_su_cid->hide();
    e_su_cname->hide();
    m_su_help = Memo(this, "m_su_help", QRect(564, 22, 110, 200));
    m_su_help->setReadOnly(true);
    m_su_help->setPlainText(QStringLiteral("Insert: a listában nem szereplő termék felvétele.\n\n"
                                           "Delete: a kijelölt termék törlése a listából."));
    // The pop-up reports its choice by writing the id into the hidden edit, so this signal is the
    // way a product gets onto the grid.
    connect(e_su_cid, &QLineEdit::textChanged, this, &TFR_standuj::productPicked);
    // Starts a new number on each cell entered: after typing 12 and moving down, a 5 gives 5 there
    // and not 125. It also means that typing on a row counted earlier replaces its count.
    connect(sg_ujstand, &QTableWidget::currentCellChanged, this, [this] { TypedText.clear(); });
    setHeaders();
}

void TFR_standuj::setHeaders() {
    TF_Main* m = F_Main;
    // The frame may be built before F_Main exists; the captions are then empty until Start sets
    // them again.
    auto text = [m](const char* key) { return m ? m->GetLngText(QString::fromLatin1(key)) : QString(); };
    sg_ujstand->setHorizontalHeaderLabels(
        {text("ujstand_1"), text("ujstand_2"), text("ujstand_3"), text("ujstand_4"), text("ujstand_4")});
    const bool showBook = m && m->StocktakeShowQuantities;
    const int widths[] = {40, 180, 180, 60, showBook ? 60 : 0};
    for (int c = 0; c < 5; ++c)
        sg_ujstand->setColumnWidth(c, widths[c]);
    // The book quantities stay in the cells even when hidden, so the column can be switched
    // without filling the grid again.
    sg_ujstand->setColumnHidden(ColBook, !showBook);
}

void TFR_standuj::Start(int storeId, const QList<StocktakingRow>& rows) {
    StoreId = storeId;
    TypedText.clear();
    // Drops the rows and counts of an earlier stocktaking, including one that was left without
    // saving.
    sg_ujstand->setRowCount(0);
    for (const StocktakingRow& row : rows)
        appendRow(row);
    F_Main->ShowFrames(this, FR_standuj_butt);
    // Repeated here because the language and the setting for the book quantities may have changed
    // since the frame was built.
    setHeaders();
    if (sg_ujstand->rowCount() > 0)
        sg_ujstand->setCurrentCell(0, ColCount);
    // The focus has to be on the grid, as the digits are caught by its event filter.
    sg_ujstand->setFocus();
}

void TFR_standuj::appendRow(const StocktakingRow& row) {
    const int r = sg_ujstand->rowCount();
    sg_ujstand->insertRow(r);
    sg_ujstand->setItem(r, ColId, cell(QString::number(row.productId)));
    sg_ujstand->setItem(r, ColName, cell(row.name));
    sg_ujstand->setItem(r, ColGroup, cell(row.group));
    // Empty rather than 0, so the user can tell the products not counted yet from those counted as
    // 0.
    sg_ujstand->setItem(r, ColCount, cell(QString()));
    // A product without a stock record shows an empty book quantity instead of a 0 that would look
    // like a recorded balance.
    sg_ujstand->setItem(r, ColBook, cell(row.hasStock ? BalanceText(row.stock) : QString()));
}

QList<CountedLine> TFR_standuj::Lines() const {
    QList<CountedLine> lines;
    for (int r = 0; r < sg_ujstand->rowCount(); ++r) {
        // A missing item reads as empty text, so it takes the same path as an empty cell.
        auto text = [&](int c) {
            return sg_ujstand->item(r, c) ? sg_ujstand->item(r, c)->text().trimmed() : QString();
        };
        CountedLine l;
        bool ok = false;
        l.productId = text(ColId).toInt(&ok);
        if (!ok)
            l.productId = 0;
        // An uncounted product is saved as counted 0.
        if (!Money::parse(text(ColCount), &l.counted))
            l.counted = Money();
        lines << l;
    }
    return lines;
}

// ---- Keys on the grid --------------------------------------------------------------------------------

bool TFR_standuj::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sg_ujstand && event->type() == QEvent::KeyPress)
        return gridKey(static_cast<QKeyEvent*>(event));
    return TFrameBase::eventFilter(watched, event);
}

// Returns true when the key is used up here and false when the table should handle it.
bool TFR_standuj::gridKey(QKeyEvent* e) {
    const int row = sg_ujstand->currentRow();
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false; // the grid moves by itself
    case Qt::Key_Delete:
        // The selected product leaves the list; the rows below move up.
        if (row >= 0)
            sg_ujstand->removeRow(row);
        // Otherwise the digits typed for the deleted row would be continued on the row that moves
        // into its place.
        TypedText.clear();
        return true;
    case Qt::Key_Backspace:
        // Works on the digits typed since the cell was entered: 125 becomes 12. On a row counted
        // earlier TypedText is empty, so its count stays as it is.
        if (row >= 0 && !TypedText.isEmpty()) {
            TypedText.chop(1);
            sg_ujstand->item(row, ColCount)->setText(TypedText);
        }
        return true;
    default:
        break;
    }
    // Leaves key combinations to the shortcuts of the program. The keys of the switch above have
    // been dealt with by now, whatever their modifiers.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString text = e->text();
    // isDigit also accepts the digits of other scripts; the limit of 128 narrows it to 0 to 9. A
    // comma or point fails the test and goes on to the product pop-up.
    if (text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128) {
        // Counts are whole numbers typed digit by digit.
        if (row >= 0) {
            TypedText += text;
            sg_ujstand->item(row, ColCount)->setText(TypedText);
        }
        return true;
    }
    // Insert, a letter, punctuation or Enter: the product pop-up (Insert with no text).
    DataSet* products = FR_termekek ? FR_termekek->cikkQ : nullptr;
    if (!products)
        return true;
    {
        // Without clearing, choosing the same product twice in a row would leave the text
        // unchanged and send no textChanged. The blocker keeps the clearing itself from counting
        // as a choice, and its scope ends before the pop-up can write.
        const QSignalBlocker quiet(e_su_cid);
        e_su_cid->clear();
    }
    TF_Main* m = F_Main;
    // The field list is kept in F_Main, so the fields left by an earlier search have to go before
    // these two are added.
    m->ClearQuickFields();
    m->AddQuickField(QStringLiteral("c_id"), 30, true);
    m->AddQuickField(QStringLiteral("c_name"), 150, true);
    if (e->key() == Qt::Key_Insert) {
        m->QuickLocateKey(products, e_su_cname, e_su_cid, 0, Qt::NoModifier, QStringLiteral("c_id"),
                          QStringLiteral("c_name"), sg_ujstand);
        return true;
    }
    m->QuickLocateKey(products, e_su_cname, e_su_cid, e, QStringLiteral("c_id"), QStringLiteral("c_name"),
                      sg_ujstand);
    return true;
}

void TFR_standuj::productPicked() {
    bool ok = false;
    const int id = e_su_cid->text().trimmed().toInt(&ok);
    // Empty or non-numeric text and the id 0 are not a choice.
    if (!ok || id == 0)
        return;
    // Keeps one row per product: if product 7 is already listed, its row becomes current with its
    // count unchanged, and no second row is added.
    for (int r = 0; r < sg_ujstand->rowCount(); ++r) {
        if (sg_ujstand->item(r, ColId) && sg_ujstand->item(r, ColId)->text().toInt() == id) {
            sg_ujstand->setCurrentCell(r, ColCount);
            return;
        }
    }
    StocktakingRow row;
    // StoreId goes along so that the row is read for the store being counted, not for one picked
    // on the list since.
    if (!FR_standolas->Service().ProductRow(StoreId, id, &row)) {
        ShowDbErrorText(FR_standolas->Service().lastError());
        return; // a product that does not exist adds nothing
    }
    appendRow(row);
    // The new row goes to the end, whatever the order of the others, and becomes current so that
    // its count can be typed at once.
    sg_ujstand->setCurrentCell(sg_ujstand->rowCount() - 1, ColCount);
}

// ---- Save and discard ------------------------------------------------------------------------------------

void TFR_standuj::SaveStocktaking() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const GoodsResult r = FR_standolas->Service().Save(CurrentDesk(), StoreId, Lines());
    // Restored before the outcome is examined, so both the refusal and the success message appear
    // with the normal cursor.
    QApplication::restoreOverrideCursor();
    if (!r.ok) {
        // Nothing was saved: the counts stay on the grid for another try.
        ShowGoodsOutcome(r);
        return;
    }
    LastSavedId = r.id;
    F_Main->ShowFrames(FR_standolas, FR_standolas_butt);
    // The list is read again because the new stocktaking is not among the rows loaded earlier, and
    // then positioned on it. The day and club filters of the list still apply to this load.
    FR_standolas->LoadStocktakingList();
    F_Main->LocateInt(FR_standolas->standQ, QStringLiteral("kv_id"), r.id);
    ShowGoodsOutcome(r);
}

// Nothing has to be undone, as the counts exist in the grid alone; its rows stay until the next
// Start empties it.
void TFR_standuj::Discard() {
    F_Main->ShowFrames(FR_standolas, FR_standolas_butt);
}

// ---- The button frame ---------------------------------------------------------------------------------

TFR_standuj_butt::TFR_standuj_butt() : TButtonFrameBase("TFR_standuj_butt", "FR_standuj_butt") {
    gb_standuj_muv = CreateGroup("gb_standuj_muv", QStringLiteral("[ Leltár felvétele ]"));
    // The question is asked here, so SaveStocktaking and Discard act at once when called from
    // elsewhere. A "no" leaves the grid as it is.
    sb_standuj2 = AddKeyButton(2, "sb_standuj2", QStringLiteral("F2 - Mentés"), [](QObject*) {
        if (F_Main->AskYesNo(QStringLiteral("close_st")))
            FR_standuj->SaveStocktaking();
    });
    sb_standuj8 = AddKeyButton(8, "sb_standuj8", QStringLiteral("F8 - Kilépés mentés nélkül"), [](QObject*) {
        if (F_Main->AskYesNo(QStringLiteral("discard_st")))
            FR_standuj->Discard();
    });
}
