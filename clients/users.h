#pragma once

// The client screen: the form of one client with his photo, the list of active clients of one surname
// initial with its letter bar, and the groups the shown client belongs to; its button frame with the
// twelve client operations. The one FR_users instance also answers the other screens' questions about
// clients (balances, debt tests, lookups by code, names) and holds the current-client record that the
// reception desk, the debt screen and the print screens read after TFR_users::ReadClient.

#include "clientlist.h"
#include "clientservice.h"
#include "frame.h"
#include "money.h"
#include "sclient.h"

#include <QList>
#include <QString>
#include <memory>

class BarcodeLabel;
class DataSet;
class DbGrid;
class KvPanel;
class QCheckBox;
class QEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class TFR_users : public TFrameBase {
    Q_OBJECT
public:
    TFR_users();
    ~TFR_users() override;

    // ---- Controls --------------------------------------------------------------------------------
    KvPanel* p_users_cim;
    QLabel *l_user_recnum, *l_user_delay;
    QLineEdit *e_uid, *e_ucs_sorszam, *e_uvonalkod, *e_utgsid, *e_unevelotag, *e_uvezeteknev, *e_ukeresztnev;
    QPushButton *sb_bcvalid, *sb_magnetvalid;
    QLineEdit *e_usr_katid, *e_ukchrc, *e_usr_katname;
    QLineEdit *e_ugyf_arkatid, *e_ugyf_arkatname;
    QLineEdit *e_uszl_edit, *e_uszul, *e_ueletkor;
    QLineEdit *e_magassag, *e_suly, *e_orszag;
    QLineEdit* e_md5;
    QPushButton* sb_sendmd5;
    QLineEdit* e_uegyenleg;
    QPushButton* sb_tart;
    QCheckBox *cb_foglalhat, *cb_nyilatkozat;
    QRadioButton *rb_ferfi, *rb_no;
    BarcodeLabel* l_vonalkod; // the bar code between two "*", drawn as a Code 39 bar code
    QLineEdit *e_varos, *e_irsz, *e_ut, *e_hsz, *e_tel, *e_fax, *e_mobil, *e_email;
    QPushButton* sb_email;
    QLineEdit *e_web, *e_munkatel, *e_munkahely, *e_munkacim, *e_adoszam, *e_tagkod, *e_rendszam,
        *e_szamlaszam;
    QLineEdit *e_users_media, *e_users_mediaid;
    QPlainTextEdit* m_megjegyzes;
    QGroupBox* gb_arckep;
    QLabel* i_arckep; // the photo, 160 x 120; property "tag": 0 stored photo, 1 a new picture
    QGroupBox* gb_ucsop;
    QLineEdit *e_uucsid, *e_uucsname;
    DbGrid* dbg_usucs;
    KvPanel* p_szuro; // the letter bar
    DbGrid* dbg_users;
    QTimer* user_read_timer;

    // ---- Data --------------------------------------------------------------------------------------
    DataSet* usrQ;  // the active clients of the current initial (other screens' client pop-ups use it)
    DataSet* ukatQ; // the client categories
    DataSet* uuQ;   // the group memberships of all clients, filtered to the shown client
    QList<S_betuk> Betuk;

    // The current client: filled only by ReadClient, read by the reception desk, the debt screen and
    // the print screens.
    S_client CurrentClient;
    bool PhotoPending = false;
    QString RefTable; // the table that stopped the last deletion ("" after a clean check)

    // ---- Reading and the form ----------------------------------------------------------------------
    // Fills CurrentClient with the client (resets it when there is no such client).
    void ReadClient(int clientId);
    // Shows the list's current client on the form.
    void ShowClient();
    void NewClient();
    // Validates the form, then inserts or updates the client.
    void SaveClient();
    // Validation only: shows the refusal and writes the names back as they would be saved.
    bool ValidateClient();
    // Shows this screen again and saves (the photo screen, after a picture was taken).
    void ReturnAndSave();

    // ---- The client list (loaded at login) ---------------------------------------------------------
    void OpenLists();
    void BuildLetterBar();
    void FilterByInitial(int key, bool force);
    void LocateClient(int clientId);

    // ---- Operations of other screens -------------------------------------------------------------
    bool IsReferenced(int clientId);
    // The client of e_uid: deleted, or made inactive after "du_ref" when something refers to him.
    void DeleteClient();
    bool AddToBalance(int clientId, Money amount);
    bool WithinDebtTolerance(int clientId, Money* balance);
    bool CanDebitBalance(int clientId, Money amount);
    Money GetBalance(int clientId);
    QString GetClientName(int clientId);
    void GetMemberCode(int clientId, QString& code);
    int GetSex(int clientId);
    int FindByBarcode(const QString& code);
    int FindByCard(const QString& cardId);
    int FindByPhone(const QString& phone);
    int FindByMobile(const QString& mobile);
    int FindByFinger(int fingerId);
    int NextFingerId();
    // The client's fingerprint id (0: none); stores one for him.
    int GetFingerId(int clientId);
    void SetFingerId(int clientId, int fingerId);
    // F6: the finger on the reader enrolled for the client of e_uid (or, when the server knows it
    // already, its id moved to him); F11: his finger removed from the server.
    void EnrollFinger();
    void RemoveFinger();
    // The membership of the client of e_uid in the group of e_uucsid, on or off.
    void ToggleGroup();

    // ---- Handlers -----------------------------------------------------------------------------------
    void usrQAfterScroll();
    void user_read_timerTimer();
    void uuQAfterScroll();
    void e_uszl_editChange();
    void e_uvonalkodChange();
    void e_usr_katidChange();
    void sb_bcvalidClick();
    void sb_magnetvalidClick();
    void sb_emailClick();
    void sb_tartClick();
    void sb_sendmd5Click();

    ClientService& Service();
    ClientList& List() { return *m_list; }

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void rebuildLetterButtons();
    void showListCounts();
    void fillForm();
    void setPhoto(const QString& file);
    ClientForm formValues() const;
    bool keyDown(QObject* watched, QKeyEvent* event);
    bool uvonalkodKeyPress(QLineEdit* edit, QKeyEvent* event);
    // After a change of a fingerprint id: the list read again, or the failure shown.
    void fingerIdChanged(bool stored);

    std::unique_ptr<ClientService> m_service;
    ClientList* m_list = nullptr;
    Money m_shownBalance; // the balance the form was filled with
};

class TFR_usersbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_usersbutt();

    QGroupBox* gb_usersmuv;
    QPushButton *sb_kereses, *sb_save, *sb_ucsadd, *sb_new, *sb_copy, *sb_users6, *sb_users7, *sb_del,
        *sb_capimage, *sb_ucsopmodule, *sb_users11, *sb_users12;

    void sb_keresesClick(QObject* sender);
    void sb_saveClick(QObject* sender);
    void sb_ucsaddClick(QObject* sender);
    void sb_newClick(QObject* sender);
    void sb_copyClick(QObject* sender);
    void sb_users6Click(QObject* sender);
    void sb_users7Click(QObject* sender);
    void sb_delClick(QObject* sender);
    void sb_capimageClick(QObject* sender);
    void sb_ucsopmoduleClick(QObject* sender);
    void sb_users11Click(QObject* sender);
    void sb_users12Click(QObject* sender);
};

extern TFR_users* FR_users;
extern TFR_usersbutt* FR_usersbutt;

// The current-client record of FR_users (an empty record before the screen exists).
const S_client& CurrentClientRecord();

// A pick list that a screen built later will own: that screen's query when the screen has it, else a
// list of the main form's own (named ownName) opened with the statement on first use.
DataSet* ScreenListOrOwn(const QString& screen, const QString& query, const QString& ownName,
                         const QString& keyField, const Sql& sql);
// The price categories that the price-category pickers offer: the pricing screen's list when it
// has one, else a list of the client screens' own.
DataSet* PriceCategoryList();

// The key of a key event as TFR_users::FilterByInitial takes it from a client-name edit: the Windows
// code of a letter key (its capital) or of an accent key of the Hungarian layout, or the typed letter
// itself; 0 for a key that types no letter (digits, function and control keys), for which a screen
// does not filter the list.
int InitialKeyOf(const QKeyEvent* event);

// A key in a client-name edit of another screen: the quick-locate pop-up over the client list (the
// client screen's usrQ, filtered first by the initial typed) with its columns u_id 40, u_tgsid 80,
// uk_chrcode 30, name 150 and cim 150; the client's id goes to the id edit, his name to the name edit.
// The focus goes afterwards to <returnControl> (the name edit when null); <filter> narrows the pop-up's
// rows ("u_foglalhat=1": the clients who may book). False when the key opens nothing (or the client
// screen does not exist).
bool ClientNameKey(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key, QWidget* returnControl = nullptr,
                   const QString& filter = QString());

// Sets the text of an edit of another screen, found by the screen's and the edit's names; false when
// the screen has no such edit (yet).
bool SetScreenEditText(const QString& screen, const QString& edit, const QString& text);
