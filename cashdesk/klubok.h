#pragma once

// The clubs screen: the register of the clubs that share the database, each with its name and the
// company data that its invoices name as the seller (company name, address, tax number, bank account)
// and the e-mail address its mail goes out from. Reached by F9 of the settings' button frame; F3 goes
// back there.
//
// Its list klubQ (every club by its id) is the list of every club picker of the program (key ki_id,
// display ki_name): opened at login, refreshed whenever the screen is shown. A club that entries or
// exits were booked in cannot be deleted; other tables that hold its id do not keep it.

#include "registerscreen.h"

#include <QString>

class DataSet;
class DbConnection;
class DbGrid;
class KvPanel;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// The company data of a club that its invoices name as the seller.
struct SellerData {
    QString companyName, address, taxNumber, bankAccount;
};
// Reads the seller block of the club; false, with every text empty, when there is no such club or the
// read failed (the database's text in *error).
bool ReadSellerData(DbConnection& connection, int clubId, SellerData* seller, QString* error = nullptr);

// The four edits of a seller block, in the order company name, address, tax number, bank account; any
// of them may be absent.
struct SellerControls {
    QLineEdit* companyName = nullptr;
    QLineEdit* address = nullptr;
    QLineEdit* taxNumber = nullptr;
    QLineEdit* bankAccount = nullptr;
};

class TFR_klubok : public TRegisterFrame {
    Q_OBJECT
public:
    TFR_klubok();
    ~TFR_klubok() override;

    KvPanel* p_klubok;
    QGroupBox* gb_klubok;
    DataSet* klubQ; // every column of every club by ki_id
    DbGrid* dbg_klub;
    QLabel *l_beall_klub, *l_beall_klubname, *l_cim, *l_klub_cegnev, *l_klub_adoszam, *l_klub_szamlaszam,
        *l_klub_email;
    QLineEdit *e_beall_klub, *e_beall_klubname, *e_cim, *e_klub_cegnev, *e_klub_adoszam, *e_klub_szamlaszam,
        *e_klub_email;

    // The delete guard's view of a club: its table and the entries and exits that keep it.
    static DeleteGuard Guard();

    // Opens klubQ: every club by its id (a failure is shown as a database message).
    void LoadClubs();
    // The edits from the current row of the list (emptied without one).
    void ShowClub();
    // Id 0 and empty edits; the focus goes to the name.
    void NewClub();
    // Updates the club of the id edit, or inserts a new one when the id is 0 or empty.
    void SaveClub();
    void InsertClub();
    void UpdateClub();
    // Deletes the club of the id edit at once, unless entries or exits were booked in it.
    void DeleteClub();
    // Whether entries or exits were booked in the club (true, with "delref" and the table shown, also
    // when they cannot be counted).
    bool ClubInUse(int clubId);

    // The club picker of an edit pair: a key in the name edit quick-locates over klubQ (ki_id 30,
    // ki_name 150) and puts the club's name and id into the edits. True when the key was handled.
    static bool QuickLocateClub(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key);
    // Fills the seller edits with the company data of the workstation's club (of <clubId> in the
    // second form); every edit given is emptied when the club is not found or the read fails (a
    // database error is shown).
    void FillSellerData(const SellerControls& edits);
    void FillSellerData(const SellerControls& edits, int clubId);

protected:
    // Refreshes the list once the program is ready; the name edit takes the focus.
    void FrameShown() override;
};

class TFR_klubok_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_klubok_butt();

    QGroupBox* gb_klubokmuv;
    QPushButton *sb_klub_2, *sb_klub_3, *sb_klub_4, *sb_klub_8;
};

extern TFR_klubok* FR_klubok;
extern TFR_klubok_butt* FR_klubok_butt;
