#pragma once

// The lending screen ("Kiad / Visszavesz"): issues a locker key or another lendable item to a client
// (F5) and takes it back (F6); lists the items out in the workstation's club (kintQ) and, for the
// client on the screen, the free items meant for his gender (sorozatszamokQ).
//
// What the reception desk and the buffet use of it:
// - OpenFor(clientId): the screen for the desk's client, shown with its button frame;
// - ClientHasItems(clientId): whether the client holds any item (the desk's exit rule);
// - kintQ and LockerKeyPicker: a key typed into a locker-key edit pops the list of keys out (client
//   filter switched off) and puts the holder's id into the id edit;
// - ShowReceptionDesk(): back to the desk (its frame FR_azon_ugyfelek, no button frame), as the
//   screen does itself after an issue and after taking back a client's last item.

#include "frame.h"
#include "lendables.h"

#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

// Shows the reception desk (its content frame alone).
void ShowReceptionDesk();

class TFR_oltozokulcs : public TFrameBase {
    Q_OBJECT
public:
    TFR_oltozokulcs();
    ~TFR_oltozokulcs() override;

    KvPanel* p_oltozokulcs_cim;
    QGroupBox* gb_kint;
    DbGrid* dbg_kint;
    DataSet* kintQ;          // the items out in the workstation's club, with product and client names
    DataSet* sorozatszamokQ; // the free items for the client on the screen
    QLineEdit *e_kint_cid, *e_kint_cname, *e_kint_serial, *e_kint_uid, *e_kint_uname;

    // ---- Operations of other screens -------------------------------------------------------------
    // True when the client holds at least one item, in any club; false also when it cannot be read.
    bool ClientHasItems(int clientId);
    // The screen for the client (his items and the free items of his gender), shown with its buttons;
    // the client stands in its edits once the showing has re-run the lists.
    void OpenFor(int clientId);
    // The locker-key picker of a key edit: a key pops the keys out of the club (kintQ with its client
    // filter off: kit_gyariszam 90, c_name 180, name 180, kit_uid hidden); the chosen key's serial
    // goes to <keyEdit>, its holder's id to <uidEdit>. True when the key was handled.
    static bool LockerKeyPicker(QWidget* keyEdit, QWidget* uidEdit, const QKeyEvent* key,
                                QWidget* returnControl = nullptr);

    // ---- The screen ---------------------------------------------------------------------------------
    // Opens kintQ (the items out in the club, by serial); called at login.
    void RefreshList();
    // Opens sorozatszamokQ with the free items of the club for the gender and for anyone.
    void LoadFreeItems(int gender);
    // kintQ narrowed to the client of e_kint_uid, or every row for client 0.
    void FilterByClient();
    // The current row of kintQ into the edits; without a row the product and serial are emptied.
    void ShowLentItem();
    // F5 and F6.
    void IssueKey();
    void TakeBackKey();

    void e_kint_uidChange();
    void e_kint_cidChange();

    LendingService& Service();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The three edits of an issue or take-back; false (with its message) when one is missing.
    bool readEdits(int& productId, int& clientId, QString& serial);
    // The lists again after a write: the items out, the free items and the catalogue.
    void afterWrite(int clientId);

    // The client into e_kint_uid (emptied first, so that the same client loads again).
    void showClient(int clientId);

    std::unique_ptr<LendingService> m_service;
    bool m_showing = false;
    int m_openFor = 0; // the client OpenFor writes again once the screen is shown
};

class TFR_oltozokulcsbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_oltozokulcsbutt();

    QPushButton *sb_oltoz_1, *sb_oltoz_5, *sb_oltoz_6, *sb_oltoz_9;
};

extern TFR_oltozokulcs* FR_oltozokulcs;
extern TFR_oltozokulcsbutt* FR_oltozokulcsbutt;
