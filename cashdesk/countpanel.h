#pragma once

// What the register closing screen and the summary closing screen share: the denomination count panel
// (one row per denomination, a count edit and the denomination's name, 14 rows in view at a time and an
// up-down control beside them that scrolls the rows when there are more denominations; every row is
// counted and written, shown or not), the rows of their panels' fields, and their texts.

#include "closings.h"
#include "controls.h"
#include "money.h"

#include <QDateTime>
#include <QList>
#include <QString>

class DataSet;
class QLabel;
class QLineEdit;
class QKeyEvent;
class QScrollBar;

// One row of a closing panel's fields: a label, a read-only edit and, for an amount, the currency label
// "( HUF )" (named "l_huf_" and the edit's name), 24 pixels below the row before; the row's controls are
// added to <controls> when given.
QLineEdit* AddClosingField(QWidget* group, int row, const char* labelName, const QString& caption,
                           const char* editName, bool amount, QList<QWidget*>* controls = nullptr);
// The top of a row of the fields.
int ClosingFieldTop(int row);
// A message text in the current language, or the key itself while there is none.
QString ClosingText(const char* key);
// A moment as the date and time fields show it, and now.
QString ClosingDateTimeText(const QDateTime& moment);
QString ClosingNowText();
// The grid of a row's counts (dbg_pz_teteles: the count field "Mennyiség" and the denomination "Összeg")
// below the count panel.
DbGrid* AddCountsGrid(QWidget* frame, DataSet* items, const char* countField);
// The list's club filter at the frame's foot: a group "[ Szűrés ]" with "Klub :", the read-only id edit and
// the name edit of the club picker.
QGroupBox* AddClubFilter(QWidget* frame, const char* groupName, const char* labelName, const char* idName,
                         const char* nameName, QLineEdit** idEdit, QLineEdit** nameEdit);
// The fields that a recorded closing or summary closing fills, each an amount as AmountText writes it.
struct ClosingAmountFields {
    QLineEdit *income, *expense, *balance, *difference;
    QLineEdit *card, *healthFund, *transfer, *voucher, *holidayCheque;
};
void ShowClosingAmounts(const ClosingAmountFields& fields, Money income, Money expense, Money balance,
                        Money difference, const ClosingSums& sums);
// A whole number typed into an edit, 0 when it is none.
int WholeNumberOf(const QString& text);
// Lets through what an amount edit takes: digits, Backspace, '-' and '.' (keys that type nothing pass);
// true when the key is swallowed.
bool RefuseAmountKey(const QKeyEvent* e);

// One count row of the panel, in this order: the label (the denomination's name followed by " x "), the
// count edit, the face value, the count and the denomination's id.
struct KV_Penzek {
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    Money faceValue;
    int count = 0;
    int id = 0;
};

class CountPanel : public KvPanel {
    Q_OBJECT
public:
    static constexpr int VisibleRows = 14;

    // The panel and its up-down control ("TUpDown") at the given places in the parent.
    CountPanel(QWidget* parent, const char* name, const QRect& geometry, const char* upDownName,
               const QRect& upDownGeometry);

    // The rows, in the order of the denominations' data set; the panel owns their controls.
    QList<KV_Penzek> Counts;
    // The first row in view.
    int FirstCountRow = 0;
    // Face value times count over every row.
    Money CountedTotal;

    QScrollBar* upDown() const { return m_upDown; }

    // Builds one row per denomination of the open data set (pp_id, pp_osszeg, pp_megnevezes), every
    // count 0; nothing happens while the data set is closed. The rows come hidden: LayoutCountPanel
    // shows them.
    void BuildCountPanel(DataSet* denominations);
    // Shows rows FirstCountRow to FirstCountRow + 13: the edit at left 10, top 10 + 25 k, width 80, the
    // label at left 92, top 12 + 25 k; hides the others.
    void LayoutCountPanel();
    // Scrolls so that the row is the first in view (as far as the rows reach).
    void ScrollTo(int firstRow);
    // Every count edit back to "0".
    void ResetCounts();
    // The rows as they are written.
    QList<DenominationCount> counts() const;

signals:
    // A count changed and CountedTotal with it.
    void countChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The count edit's text became the row's count (0 with "pzt_int" when it is not a whole number) and
    // the total follows.
    void CountChanged(QLineEdit* edit);

    QScrollBar* m_upDown;
};
