#pragma once

// The entry grid of a stocktaking: one row per product to count with its id, name, group, the count
// typed and the book quantity (shown only with STANDMENNY). Digits type the count of the selected row,
// Backspace takes one back, Delete drops the row, Insert (or a letter) adds a product through the
// product pop-up. F2 saves the counts as an open stocktaking, F8 leaves without saving.

#include "frame.h"
#include "stocktakingservice.h"

#include <QList>
#include <QString>

class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QGroupBox;
class QTableWidget;

class TFR_standuj : public TFrameBase {
    Q_OBJECT
public:
    TFR_standuj();

    // Grid columns.
    enum Column { ColId = 0, ColName = 1, ColGroup = 2, ColCount = 3, ColBook = 4 };

    QTableWidget* sg_ujstand;
    QLineEdit *e_su_cid, *e_su_cname; // hidden: the product chosen in the pop-up
    QPlainTextEdit* m_su_help;

    int StoreId = 0;     // the store being counted
    QString TypedText;   // the digits typed into the current count cell
    int LastSavedId = 0; // the stocktaking saved last

    // Fills the grid with the products of the store and shows the entry pair (F4 of the list).
    void Start(int storeId, const QList<StocktakingRow>& rows);
    // F2 after its question: the grid saved as an open stocktaking; the list shows it.
    void SaveStocktaking();
    // F8 after its question: back to the list without saving.
    void Discard();
    // The lines the grid holds as they would be saved.
    QList<CountedLine> Lines() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool gridKey(QKeyEvent* e);
    void appendRow(const StocktakingRow& row);
    void productPicked();
    void setHeaders();
};

class TFR_standuj_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_standuj_butt();

    QGroupBox* gb_standuj_muv;
    QPushButton *sb_standuj2, *sb_standuj8;
};

extern TFR_standuj* FR_standuj;
extern TFR_standuj_butt* FR_standuj_butt;
