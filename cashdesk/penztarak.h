#pragma once

// The cash registers screen: every register of every club in a grid (penztarakQ, the data set of
// every register picker of the program), the current one in two edits, and its button frame with
// save (F2), new (F4) and delete (F8, after a question and the delete guard). Shown by F7 of the
// settings' button frame.

#include "registerscreen.h"

#include <QString>
#include <memory>

class CashRegisterService;
class DataSet;
class DbGrid;
class KvPanel;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFR_penztarak : public TRegisterFrame {
    Q_OBJECT
public:
    TFR_penztarak();
    ~TFR_penztarak() override;

    KvPanel* p_penztarak;
    QGroupBox* gb_penztarak;
    DataSet* penztarakQ; // the register's query
    DbGrid* dbg_penztarak;
    QLineEdit *e_penztar, *e_penztar_name;
    // The table named by the last delete guard that refused, or "".
    QString BlockingTable;

    // Opens the list at login; true when it holds a register.
    bool OpenRegisters();
    void ShowRegister();
    void SaveRegister();
    void NewRegister();
    void DeleteRegister();
    // The delete guard with its message: true when the register must not be deleted.
    bool IsRegisterReferenced(int registerId);

protected:
    // Nothing: the list is not read again when the screen is shown.
    void FrameShown() override {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CashRegisterService& service();
    int idOfEdit() const;
    void showDelRef();
    std::unique_ptr<CashRegisterService> m_service;
};

class TFR_penztarak_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_penztarak_butt();

    QGroupBox* gb_penztarakmuv;
    QPushButton *sb_penztarak_2, *sb_penztarak_4, *sb_penztarak_8;
};

extern TFR_penztarak* FR_penztarak;
extern TFR_penztarak_butt* FR_penztarak_butt;
