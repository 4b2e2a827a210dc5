#pragma once

// What the cash register screen does with its list of cash items, apart from its widgets: the list's
// statement with its filters, the columns computed from each row, the storno command's choice by
// type, the invoice lines that F3 takes from the selected items, and the screens behind an item's
// document that the passes, buffet and goods-receipt screens register.

#include "cashbook.h"
#include "dataset.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

class DbConnection;

// ---- The list ---------------------------------------------------------------------------------------

// The filters of the list; 0 is "all" for the register, the client and the club.
struct CashListFilter {
    bool byDay = true; // the day interval applies
    QDate from, to;    // both days included
    int registerId = 0;
    int clientId = 0;
    int clubId = 0;
};

// Every column of kv_ptetel, newest first, with
//   name       the client's surname and given name, or the group's name for an item without client;
//   pd, pt     the booking's day "YYYY.MM.DD" and time "HH:MM:SS";
//   type       '1' for the pass types, '2' for the others;
//   ptyp_key   the message key of the type's name.
// The day interval is a range of pt_date (from the first day's start to the day after the last), so
// that a register's day is read from the (register, date) index.
Sql CashListSql(const CashListFilter& filter);

// The columns computed from each row as it is read (in the language of <translate>): irany ("bevetel"
// or "kiadas"), allapot ("storno", "stornozott" or "normal") and ptyp_name (the type's name).
void SetCashListFields(DataSet* list, std::function<QString(const QString& key)> translate);

// An item as the list's ShowEntry needs it: its client and name, register and name, and day.
struct CashItemPlace {
    int id = 0;
    int clientId = 0;
    QString clientName;
    int registerId = 0;
    QString registerName;
    QDate day;
};
// False when there is no such item (a database error in *error).
bool ReadCashItemPlace(DbConnection& connection, int itemId, CashItemPlace* place, QString* error);

// ---- The storno command -------------------------------------------------------------------------------

// What F8 does with a selected item.
enum class StornoAction {
    None,        // nothing (an unknown type)
    Refused,     // "er_pzs": reversed already, or itself a reversal
    ManualEntry, // reversed here (CashBook::StornoManualEntry)
    Balance,     // "ugyfens": reversed on the balance screens
    Document     // "psredir_br", "psredir_bu" or "psredir_be": handed to the document's screen
};
struct StornoChoice {
    StornoAction action = StornoAction::None;
    QString messageKey;
    CashDocument document = CashDocument::None;
};
StornoChoice ChooseStorno(int type, bool storno, bool stornozott);

// The screen of a kind of document behind cash items (a pass, a buffet sale, a goods receipt): the
// passes, buffet and goods-receipt screens register it when they are built. show: the document's
// screen pair shown on it (F6); storno: shown on it, and its own storno command run, which asks its
// own question and books its own counter-rows (F8).
struct DocumentScreen {
    std::function<void(const CashItem& item)> show;
    std::function<void(const CashItem& item)> storno;
};
void RegisterDocumentScreen(CashDocument kind, DocumentScreen screen);
// The registered screen of a kind, or null.
const DocumentScreen* FindDocumentScreen(CashDocument kind);

// ---- The invoice from selected items (F3) -------------------------------------------------------------

// The documents that the selected items (type, document id) put on an invoice, in the order of the
// items: each pass once, each buffet sale once; every other item (manual, balance, group balance and
// goods-receipt items, whose document id is no sale) adds nothing.
QList<std::pair<CashDocument, int>>
ChooseInvoiceDocuments(const QList<std::pair<int, int>>& selectedTypeAndDocument);

// One line of a buffet sale, as the invoice takes it.
struct SaleLine {
    int lineId = 0;
    int productId = 0;
    int quantity = 0; // whole pieces
};
// The lines of a sale (kv_bufe of the head); false on a database error (its text in *error).
bool ReadSaleLines(DbConnection& connection, int saleId, QList<SaleLine>* lines, QString* error);

// The invoice editor's staging operations that the selling screens call (F3, the pass sale's invoice
// offer); the invoice editor sets them when it is built. While they are not complete the selling
// screens' invoice keys are disabled. An opening screen clears, sets what it knows (type, payment
// method, customer), stages its lines, names the focus and shows the editor.
struct InvoiceEditorHooks {
    // Resets the editor to a new invoice; with the flag, drops the pending lines of this login,
    // workstation and club.
    std::function<void(bool dropPending)> clearInvoice;
    // Stage a line; an item already invoiced (or staged) only gives its message.
    std::function<void(int passId, int quantity)> addPassLine;
    std::function<void(int lineId, int productId, int quantity)> addBuffetLine;
    // Preselect the invoice type, then the payment method (overriding the type's default), and name
    // the client on a health-fund invoice.
    std::function<void(int typeId)> setInvoiceType;
    std::function<void(int paymentMode)> setPaymentMode;
    std::function<void(int clientId)> setCustomer;
    // Where the focus goes once the editor is shown: the health fund's name, else the buyer's name.
    std::function<void(bool fundName)> focusAfterShow;
    // Sets the pair the editor returns to, and shows the editor.
    std::function<void(QWidget* returnContent, QWidget* returnButtons)> showEditor;

    bool complete() const {
        return clearInvoice && addPassLine && addBuffetLine && setInvoiceType && setPaymentMode &&
               setCustomer && focusAfterShow && showEditor;
    }
};
InvoiceEditorHooks& InvoiceHooks();
