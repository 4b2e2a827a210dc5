#pragma once

// The register opening and closing screen: the register's panel in opening or closing mode, the
// denomination counts, the list of every opening and closing with its club filter, the counts of the
// row recorded last, and the printouts. The openings and closings themselves are RegisterClosing's
// (closings.h); this screen asks its questions first, then records one of them in one unit.
//
// Also what the login and the selling screens ask of it: the open test, and the register that a
// selling screen hands over for the next opening.

#include "closings.h"
#include "frame.h"

#include <QColor>
#include <QString>
#include <memory>

class CountPanel;
class DataSet;
class DbGrid;
class KvPanel;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// The colour of a row of the list by its difference taken as a whole number: red for a negative one
// (dark red while selected), lime for a positive one (green while selected), none (the grid's own) for 0.
QColor ClosingRowColor(Money difference, bool selected);

class TFR_pzaras : public TFrameBase {
    Q_OBJECT
public:
    TFR_pzaras();
    ~TFR_pzaras() override;

    KvPanel* p_pzaras;
    QGroupBox* gb_pzaras;
    QLineEdit *e_pz_penztar, *e_pz_penztar_name, *e_pz_datum, *e_pz_login, *e_pz_tipus;
    QLineEdit *e_pz_bevetel, *e_nyitas, *e_pz_kiadas, *e_pz_egyenleg, *e_szamolt, *e_pz_elteres;
    QLineEdit *e_pz_bank, *e_pz_egeszseg, *e_pz_utalasos, *e_pz_utalvanyos, *e_pz_udul_csekk, *e_nyitasra;
    QGroupBox* gb_pz_teteles;
    CountPanel* p_penzek;
    DbGrid* dbg_pzaras;
    DbGrid* dbg_pz_teteles;
    QGroupBox* gb_pz_szures;
    QLineEdit *e_pz_klubid, *e_pz_klubname;

    DataSet* pzarasQ;    // the openings and closings
    DataSet* pztetelesQ; // the counts of the row recorded last
    DataSet* ppenzQ;     // the denominations
    DataSet* printQ;     // the counts of a printout

    // The register the screen works on.
    int CurrentRegisterId = 0;
    // A register handed over by a selling screen whose register is not open: the next activation of
    // this screen opens on it once and then sets them back to 0 and "".
    int RequestedRegisterId = 0;
    QString RequestedRegisterName;
    // The last open test: 1 puts the screen in closing mode, anything else in opening mode.
    int RegisterOpen = 0;
    // The translated "pz_zar" or "pz_nyit".
    QString TypeText;

    // Whether the register's newest opening or closing row is an opening: the same state that the
    // cash book tests before it books (CashBook::ReadRegisterState). Without any row, or when the read
    // fails (the database message shown first), "pzny_err" is shown and the answer is false.
    bool IsRegisterOpen(int registerId);
    // Records an opening or a closing of the register from the panel's fields and counts.
    void OpenRegister(int registerId);
    void CloseRegister(int registerId);
    // The list (every club, or the filter's club) and then the denominations; at login and when the
    // club filter changes.
    void LoadClosingList();
    // The counts of one row into the counts grid.
    void LoadClosingItems(int closingId);
    // Previews the list's selected row with its counts.
    void PrintClosing();
    void ShowOpeningPanel();
    void ShowClosingPanel();
    // The list filtered to the current register, the open test, the mode and its panel.
    void RefreshState();
    // The register's name ("" when there is none).
    QString GetRegisterName(int registerId);

    // Shorthands of the count panel's state.
    Money CountedTotal() const;

protected:
    // Activation (message 6025): the lists read again, the count panel built, the register chosen.
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RegisterClosing& closing();
    void ResetPanel();
    void showPanel(const QList<QWidget*>& shown, const QList<QWidget*>& hidden);
    void countChanged();
    void registerEditChanged();
    bool keyDown(QObject* watched, QKeyEvent* e);
    // Shows why RegisterClosing refused.
    void reportFailure();
    // After a recorded row (id): the list stands on it and the counts grid shows its counts; after a
    // refusal (0), why. True when it was recorded.
    bool showRecorded(int id);
    void setRegisterEdits(int id, const QString& name);

    std::unique_ptr<RegisterClosing> m_closing;
    QList<QWidget*> m_closingFields; // the fields (with their labels) of closing mode
    QList<QWidget*> m_openingFields; // and of opening mode
};

class TFR_pzaras_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_pzaras_butt();

    QGroupBox* gb_pz_muv;
    QPushButton *sb_pz_2, *sb_pz_3, *sb_pz_7, *sb_pz_8, *sb_pz_9, *sb_pz_10, *sb_pz_11, *sb_pz_12;
};

extern TFR_pzaras* FR_pzaras;
extern TFR_pzaras_butt* FR_pzaras_butt;
