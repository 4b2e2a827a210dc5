#pragma once

// The discount picker: a panel that the pass sale (mode 1) and the buffet sale (mode 0) lay over
// themselves after a price lookup left more than one rule, so that the operator can drop rules. Its
// list lgkQ holds the rules that apply to the sale at hand; it is the program's one rule list, which
// every price lookup replaces (through the lookups below).
//
// Keys in its grid: Delete hides the current rule, Escape brings every rule back, and Enter (or the
// close button) has the seller of the mode sum the rules still shown, then hides the panel. Neither
// Delete nor Escape sums. Each seller registers its summing routine once (RegisterSummer); it reads the
// rules the operator kept with KeptRules().

#include "frame.h"
#include "priceservice.h"

#include <functional>
#include <memory>

class DbGrid;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFR_listgkedv : public TFrameBase {
    Q_OBJECT
public:
    enum Mode { BuffetSale = 0, PassSale = 1 };

    TFR_listgkedv();
    ~TFR_listgkedv() override;

    DataSet* lgkQ;
    DbGrid* dbg_lgkedv;
    QLineEdit *e_lgk_kezd, *e_lgk_veg;
    QPlainTextEdit* m_gkedv_info;
    QPushButton* sb_close;
    int PickerMode = BuffetSale;

    // The seller's routine that sums the rules left in the list (an empty one removes it).
    static void RegisterSummer(int mode, std::function<void()> summer);

    // ---- The sellers' lookups: each fills lgkQ; a failed statement shows on the message line ---------
    int PointsGroupOf(int clientId, bool* found = nullptr);
    PriceOutcome GetPassPrice(int clientId, int groupId, int templateId, int pointsGroup);
    PriceOutcome GetArticlePrice(int clientId, int productId, int pointsGroup);
    // The rules the operator kept: the rows of lgkQ that pass its filter.
    QList<DiscountRule> KeptRules() const;
    PriceService& Prices();

    // ---- The panel --------------------------------------------------------------------------------
    // Lays the panel over the selling screen: centred across it, its top at <top>, in the mode; the
    // grid takes the focus.
    void ShowOver(QWidget* seller, int top, int mode);
    // Delete: the current rule no longer shows nor counts.
    void HideRule();
    // Escape: every rule shows again.
    void ShowAllRules();
    // Enter, close: the mode's seller sums the rules shown; the panel hides.
    void Close();
    // The dates of a date-bound rule into the two edits (empty for any other rule).
    void ShowRuleDates();

protected:
    void FrameShown() override;

private:
    bool gridKey(QEvent* event);
    std::unique_ptr<PriceService> m_prices;
};

extern TFR_listgkedv* FR_listgkedv;
