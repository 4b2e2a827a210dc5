#pragma once

// The summary closing screen: the day's totals of every register of a club with the cash counted and the
// cash left in the registers, the list of summary closings with its club filter, their counts, and the
// printout. The recording itself is SummaryClosing's (closings.h); this screen asks its questions first.

#include "closings.h"
#include "frame.h"

#include <QString>
#include <memory>

class CountPanel;
class DataSet;
class DbGrid;
class KvPanel;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

class TFR_osszpenztar : public TFrameBase {
    Q_OBJECT
public:
    TFR_osszpenztar();
    ~TFR_osszpenztar() override;

    KvPanel* p_osszpz;
    QGroupBox* gb_osszpz;
    QLineEdit *e_opklubid, *e_opklubname;
    QDateEdit* dt_osszzaras;
    QLineEdit *e_osszpz_datum, *e_osszpz_login;
    QLineEdit *e_osszpz_bank, *e_osszpz_egeszseg, *e_osszpz_utalasos, *e_osszpz_utalvanyos,
        *e_osszpz_udulcsekk;
    QLineEdit *e_osszpz_bevetel, *e_osszpz_kiadas, *e_osszpz_egyenleg, *e_osszp_nyitasra, *e_osszszamolt,
        *e_osszpz_elteres;
    QGroupBox* gb_osszpz_teteles;
    CountPanel* p_osszpenzek;
    DbGrid* dbg_oszzpz;
    DbGrid* dbg_pz_teteles;
    QGroupBox* gb_osszpz_szures;
    QLineEdit *e_osszpz_klubid, *e_osszpz_klubname;

    DataSet* osszpzQ;  // the summary closings
    DataSet* osszpztQ; // the counts of every summary closing, filtered to the one shown

    // The club of the next summary closing.
    int ClosingClubId = 0;
    // The summary closing shown in the fields, or 0 while a new one is being prepared.
    int ShownSummaryId = 0;

    // The list (every club, or the filter's club); at login and when the club filter changes.
    void LoadSummaryList();
    // The counts of every summary closing; at login.
    void OpenSummaryItems();
    // Records a summary closing from the fields and the counts (F2).
    void CloseAllRegisters();
    // Prepares a new one (F4).
    void NewSummaryClosing();
    // Shows the list's current row.
    void ShowSummary();
    // Previews the shown summary closing (F7).
    void PrintSummary();

    Money CountedTotal() const;

protected:
    // Activation (message 6025): today, the workstation's club, the count panel built again, the list's
    // current row shown.
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SummaryClosing& closing();
    void showRow(const SummaryClosingRow& row);
    void filterCounts(int summaryId);
    bool keyDown(QObject* watched, QKeyEvent* e);

    std::unique_ptr<SummaryClosing> m_closing;
    DataSet* m_printRow;
};

class TFR_osszpenztar_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_osszpenztar_butt();

    QGroupBox* gb_osszp_muv;
    QPushButton *sb_osszp_1, *sb_osszp_2, *sb_osszp_4, *sb_osszp_7;
};

extern TFR_osszpenztar* FR_osszpenztar;
extern TFR_osszpenztar_butt* FR_osszpenztar_butt;
