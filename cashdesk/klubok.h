#pragma once

// The clubs screen. Its own work (the clubs' register) comes with the administration; for now it holds
// the clubs' list klubQ, which every club picker of the program runs over (key ki_id, display
// ki_name), opened at login, and the seller block of a club's invoices.

#include "frame.h"

#include <QString>

class DataSet;
class DbConnection;
class QKeyEvent;
class QLineEdit;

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

class TFR_klubok : public TFrameBase {
    Q_OBJECT
public:
    TFR_klubok();
    ~TFR_klubok() override;

    DataSet* klubQ;

    // Opens klubQ: every club (kv_klubid) by its id.
    void LoadClubs();
    // The club picker of an edit pair: a key in the name edit quick-locates over klubQ (ki_id 30,
    // ki_name 150) and puts the club's name and id into the edits. True when the key was handled.
    static bool QuickLocateClub(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key);
    // Fills the seller edits with the company data of the workstation's club (of <clubId> in the
    // second form); every edit given is emptied when the club is not found or the read fails (a
    // database error is shown).
    void FillSellerData(const SellerControls& edits);
    void FillSellerData(const SellerControls& edits, int clubId);
};

extern TFR_klubok* FR_klubok;
