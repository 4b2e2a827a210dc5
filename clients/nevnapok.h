#pragma once

// The name-day register: for each given name the days of the year on which it has its name day
// (kv_nevnapok), with its button frame (F2 save, F4 new, F8 delete). Reached with F12 from the client
// screen; the reception desk asks NameDayStatus when a client enters (see namedays.h).

#include "frame.h"
#include "registerscreen.h"

#include <QString>

class DataSet;
class DbGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFR_nevnapok : public TRegisterFrame {
    Q_OBJECT
public:
    TFR_nevnapok();
    ~TFR_nevnapok() override;

    QGroupBox* gb_nevnap;
    QLabel *l_nevnap_nev, *l_nevnap_datum;
    QLineEdit *e_nev_id, *e_nevnap_nev, *e_nevnap_datum;
    DataSet* nevnapQ; // the register's query
    DbGrid* dbg_nevnap;

    // The list, loaded at login: true when it holds rows.
    bool LoadNameDays();
    // 1 when today is the given name's marked name day, 0 when an unmarked one, 2 otherwise (today by
    // the program's clock).
    int NameDayStatus(const QString& givenName);
    void ShowNameDay();
    void NewNameDay();
    // Checks the name ("er_nnnev") and the date list ("er_nndat"), then inserts ("nn_sav") or updates
    // ("nn_upd") the row of the id edit.
    void SaveNameDay();
    bool ValidateNameDay();
    // Deletes the row ("nn_del"); a refusal of the database is shown with its text.
    void DeleteNameDay(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TFR_nevnapok_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_nevnapok_butt();

    QGroupBox* gb_nevnapmuv;
    QPushButton *sb_nevnap1, *sb_nevnap2, *sb_nevnap3, *sb_nevnap4, *sb_nevnap5, *sb_nevnap6, *sb_nevnap7,
        *sb_nevnap8, *sb_nevnap9, *sb_nevnap10, *sb_nevnap11, *sb_nevnap12;

    void sb_nevnap2Click(QObject* sender);
    void sb_nevnap4Click(QObject* sender);
    // Asks "del_nevn" when the id edit holds an id, and deletes on yes.
    void sb_nevnap8Click(QObject* sender);
};

extern TFR_nevnapok* FR_nevnapok;
extern TFR_nevnapok_butt* FR_nevnapok_butt;
