#pragma once

// The cash register screen: the cash items of one register, a day interval, a client and a club; the
// manual entry (money in or out for a client, with a comment); the storno command; the walk along the
// reversal links; the document behind an item; and pending invoice lines from selected pass and buffet
// items. Other screens call ShowEntry to show one cash item here.
//
// Its members of the writers' names (AddPassCash, ...) book through the cash book (cashbook.h) on the
// main form's connection as the current desk, and show why a booking was refused. Domain code books
// through CashBook directly.

#include "cashbook.h"
#include "frame.h"
#include "money.h"

#include <QColor>
#include <QString>
#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class QCheckBox;
class QDateEdit;
class QEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The colour of a list row: a reversing item red (dark red while selected); otherwise an item without
// client yellow (olive while selected); an invalid colour for the grid's own.
QColor CashRowColor(bool storno, int clientId, bool selected);

class TFR_penztar : public TFrameBase {
    Q_OBJECT
public:
    TFR_penztar();
    ~TFR_penztar() override;

    KvPanel* p_penztar;
    QLabel* l_pt_hint;
    DataSet* ptQ;
    DbGrid* dbg_ptetel;
    QGroupBox *gb_pt_szures, *gb_pt_tetel;
    QDateEdit *dtp_pl_start, *dtp_pl_stop;
    QCheckBox* cb_pl_interval;
    QLineEdit *e_ppenztar, *e_ppenztar_name;
    QLineEdit *e_penztar_uid, *e_penztar_uname;
    QPushButton* sb_pzusrfilter;
    QLineEdit *e_penztar_klubid, *e_penztar_klubname;
    QLineEdit *e_penztar_osszeg, *e_penztar_irany;
    QPlainTextEdit* m_penz_comment;
    QLabel *l_pt_recnum, *l_pt_delay;

    // The screen's state.
    int RegisterFilter = 0; // the register listed
    int ClientFilter = 0;   // the client listed, 0 all
    int ShownItemId = 0;    // the item the editor shows, 0 none
    bool NewEntryFlag = false;
    QString InText, OutText; // "bevetel" and "kiadas" in the current language

    // ---- The list and the editor ------------------------------------------------------------------
    // Reloads the list with its filters (at login, by every filter, by ShowEntry, after a booking).
    void RefreshList();
    void ShowRowInEditor();
    void NewEntry();
    void SaveManualEntry();
    void GoToPredecessor();
    void GoToSuccessor();
    // The document behind the selected item (F6).
    void OpenSource();
    // Shows one cash item: the filters follow its register, client and day, and the list stands on it.
    void ShowEntry(int itemId);
    // F8 after the question: reverses the selected item or hands it to its document's screen.
    void StornoEntry();
    // Reverses a manual entry: on its register while open, else on the listed register while open.
    void StornoManualEntry(int itemId);
    // F3: pending invoice lines from the selected pass and buffet items, then the invoice editor.
    void MakeInvoice();

    // ---- The writers, for screens that book through this one ---------------------------------------
    int AddEntry(int registerId, int clientId, Money amount, const QString& text, int type, int documentId);
    int AddGroupEntry(int registerId, int groupId, Money amount, const QString& text, int type,
                      int documentId);
    bool MarkStorno(int reversedId, int reversingId);
#define KV_PENZTAR_WRITER(name, type)                                                                        \
    int name(int registerId, int partyId, Money amount, const QString& text, int documentId);
    KV_CASH_CLIENT_WRITERS(KV_PENZTAR_WRITER)
    KV_CASH_GROUP_WRITERS(KV_PENZTAR_WRITER)
#undef KV_PENZTAR_WRITER

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A cash book of the current desk on the main form's connection.
    CashBook& book();
    // Shows why the cash book refused (a message key as an error, a database text as a database
    // message); <id> is what the booking gave.
    int reported(int id);
    bool reported(bool ok);
    bool keyDown(QObject* watched, QKeyEvent* e);
    void registerEditChanged();
    void clientEditChanged();
    void amountEdited(const QString& text);
    void rowDoubleClicked();
    void cellClicked();
    CashItem selectedItem() const;
    // Sets the edits without their change handlers.
    void setEditQuietly(QLineEdit* edit, const QString& text);

    std::unique_ptr<CashBook> m_book;
    int m_listener = 0;
    bool m_showingEntry = false; // ShowEntry showed the screen: its activation keeps the filters
};

class TFR_penztarbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_penztarbutt();

    QGroupBox* gb_pm;
    QPushButton *sb_pm_1, *sb_pm_2, *sb_pm_3, *sb_pm_4, *sb_pm_5, *sb_pm_6, *sb_pm_7, *sb_pm_8, *sb_pm_9,
        *sb_pm_10, *sb_pm_11, *sb_pm_12;

    void sb_pm_3Click(QObject* sender);

protected:
    // F3 stays disabled until the invoice editor has set its hooks.
    void FrameShown() override;
};

extern TFR_penztar* FR_penztar;
extern TFR_penztarbutt* FR_penztarbutt;
