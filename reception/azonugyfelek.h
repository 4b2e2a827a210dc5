#pragma once

// The reception desk: the wide content frame on which the receptionist identifies a client (typed id,
// name, bar code, card, phone, locker key, code search, fingerprint, the readers), sees at one glance
// whether he may enter, leave or has something to settle (seven buttons with a memo of reasons each),
// corrects him or records a new client in the quick client form, and jumps with him to every screen
// that serves him. It has no button frame: it fills the function-key table itself.
//
// The entry road (usable passes, the rules of F1 and F7, the entry and the exit) is EntryDesk's; a
// screen built elsewhere takes the desk's client over through its receiver (RegisterDeskReceiver) or,
// without one, through its own id and name edits.

#include "deskservice.h"
#include "entrydesk.h"
#include "frame.h"
#include "money.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class DataSet;
class DbGrid;
class KvPanel;
class QEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// What the desk hands to a screen it opens for its client.
struct DeskHandOver {
    int clientId = 0;
    QString clientName;
    // What the jump asks of the target: "" (take the client over), "NewSale" (the pass screen: a new
    // sale for him), "OpenFor" (the pass screen on the pass sourceId), "ShowSale" (the buffet list on
    // the sale sourceId), "Invoice" (the invoice editor: cleared, the invoice type, the payment mode,
    // the client as buyer and one line for each pass of items), "Classes" / "Rooms" (the booking list
    // after an entry: his pending group-class or room bookings of today).
    QString operation;
    int sourceId = 0;       // the pass or sale the jump opens; 0 none
    int type = 0;           // a money row's cash item type; the invoice type of "Invoice"
    int paymentMode = 0;    // the payment mode of "Invoice"
    QList<int> items;       // the passes of "Invoice"
    bool focusFund = false; // "Invoice": the focus goes to the health fund's name, else to the buyer's
};
using DeskReceiver = std::function<void(const DeskHandOver&)>;
// Registers how the screen of that instance name takes over the desk's client (called before the desk
// shows it). Returns the receiver registered before; an empty receiver removes the registration.
DeskReceiver RegisterDeskReceiver(const QString& frame, DeskReceiver receiver);
DeskReceiver FindDeskReceiver(const QString& frame);

class TFR_azon_ugyfelek : public TFrameBase {
    Q_OBJECT
public:
    TFR_azon_ugyfelek();
    ~TFR_azon_ugyfelek() override;

    // ---- Controls ----------------------------------------------------------------------------------
    QPushButton* sb_azonmuv[15] = {}; // 1..14: sb_azonmuv_1 .. sb_azonmuv_14
    QPlainTextEdit* m_indok[8] = {};  // 1..7: m_indok1 .. m_indok7
    QPushButton *sb_amugyf, *sb_ampenztar, *sbam_ujrafoglal, *sb_amszla, *sb_amegyenif, *sb_ambufelist,
        *sb_amvezerlostat, *sb_fizok;
    KvPanel* p_localte_ugyf;
    QLineEdit *e_azonuid, *e_azonuserlocate, *e_qs_kategoria, *e_qs_ucsop, *e_kodkereso;
    QLineEdit *e_az_katname, *e_az_katid, *e_az_katchr, *e_sucsopname, *e_sucsopid;
    QLineEdit *e_azon_vonalkod, *e_azon_tg, *e_azon_kulcs, *e_azontel, *e_azonmobil, *e_azon_uid;
    QLabel* l_azontel;
    QPushButton* sb_am_ujjlenyomat;
    KvPanel* p_augyf;
    QLabel* i_aok; // property "tag": 1 while it holds a new photo not stored yet
    QLineEdit *e_aok_id, *e_aok_usorszam, *e_aok_uvezeteknev, *e_aok_ukeresztnev, *e_aok_uvonalkod,
        *e_aok_utgsid, *e_aok_uszul, *e_aok_ueletkor, *e_aok_varos, *e_aok_irsz, *e_aok_ut, *e_aok_hsz,
        *e_aok_tel, *e_aok_mobil, *e_aoemail, *e_aotagkod, *e_aocegeskod, *e_media, *e_media_id,
        *e_aok_egyenleg;
    QPushButton *sb_readvonal, *sb_bcoff, *sb_newuser;
    QRadioButton *rb_ff, *rb_no;
    QPlainTextEdit* m_aokugyfmegj;
    DbGrid* dbg_berletek;
    QPushButton *bb_fel, *bb_le;
    QGroupBox* gb_azonalk;
    QRadioButton *rb_alk1, *rb_alk2, *rb_alk3, *rb_alk4;
    DbGrid* dbg_akt_kiadott;
    DbGrid* dbg_penz;
    QLabel* kv_sum;
    DbGrid* dbg_aok_ucsop;
    QLineEdit* e_ucs_egyenleg;

    // ---- Data --------------------------------------------------------------------------------------
    DataSet *ao_cegesugyfQ, *ao_ugyf, *ao_dolgozok, *ao_ucsopugyf, *ao_slowquick;
    DataSet* belepQ;      // the usable passes (filled by the entry road)
    DataSet* penzinfoQ;   // the money rows of the visit
    DataSet* ugyf_ucsopQ; // the client's groups
    DataSet* mediaQ;
    DataSet* csoportos_szabad;          // today's classes of the class choice
    QLineEdit *e_fg_orid, *e_fg_szabad; // hidden: the class chosen and its free places
    QLineEdit *e_ef_uid, *e_ef_uname;   // hidden: the trainer chosen

    // ---- State -------------------------------------------------------------------------------------
    bool NameLocated = false;
    bool BarcodeCapture = false;
    bool PhotoTaken = false;
    DataSet* NameList = nullptr;
    int CategoryId = 0;
    QString CategoryCode;
    int GroupId = 0;
    QString QuickCategory;
    int QuickGroupNumber = 0;
    int LastClientShown = 0;
    DeskStatus Status;
    DeskLoad Load;                  // the entry road's load of the client shown
    std::vector<UsablePass> Passes; // the rows of belepQ
    int LastPassShown = 0;
    bool GroupClassSelected = false, RoomSelected = false;
    int TrainerPassType = 0; // the pass type of the trainer choice under way

    // ---- Interfaces --------------------------------------------------------------------------------
    void ShowClient(int clientId);
    void ClearDesk();
    void DisableEntryButtons();
    bool IsInside(int clientId);
    void CardRead(const QString& text);
    void BarcodeRead(const QString& text);
    bool OpenClientLists();
    void ChooseNameList();
    // The client's usable passes rebuilt into belepQ; their number.
    int BuildUsablePasses(int clientId);
    // The memos of F1 and F5 and the F1 rule for the pass selected (forced: even when it is the one
    // shown last).
    void ShowPassInfo(bool force);
    // The selected row of belepQ (null when none).
    const UsablePass* SelectedPass() const;
    // F1: the entry rule for the selected pass; the signature form first when the client's group asks
    // for one, else the entry at once.
    void CheckEntry();
    void EnterClient();
    // The entry request of the desk's client on the selected pass with the desk's settings.
    EnterRequest enterRequest() const;
    void ChooseGroupClass();
    void ChooseTrainer(int passType);
    void e_fg_oridChange();
    void e_ef_uidChange();
    // The entry slip of the trainer's ticket just written, on the receipt printer (none below 0), with
    // the paired mark when the setting is on and the receptionist says so.
    void PrintEntrySlip(int clientId);
    EntryDesk& Entry();

    // ---- Identification routes ----------------------------------------------------------------------
    void IdentifyById();
    void IdentifyByBarcode();
    void IdentifyByCard();
    void IdentifyByPhone();
    void IdentifyByMobile();
    void IdentifyByCode();
    void IdentifyByFinger();
    void QuickGroupEntered();
    void e_azon_uidChange();
    void e_az_katidChange();
    void e_sucsopidChange();

    // ---- Quick client form ----------------------------------------------------------------------------
    bool ValidateQuickClient();
    void SaveQuickClient();
    void ReturnAndSave();
    void NewClient();
    void sb_readvonalClick();

    // ---- Jumps ------------------------------------------------------------------------------------------
    void KeyIssue();         // F2
    void PassSale();         // F3
    void Buffet();           // F4
    void Bookings();         // F5
    void Debts();            // F6
    void Exit();             // F7
    void Consumption();      // F8
    void Photo();            // F9
    void EntryList();        // F10
    void InsideList();       // F11
    void LentList();         // F12
    void PrintCard();        // Alt+N
    void ClientRegister();   // Alt+T
    void MoneySource();      // Alt+P
    void CashDesk();         // Alt+K
    void RechooseClass();    // Alt+B
    void Invoice();          // Alt+S
    void RoomBooking();      // Alt+G
    void BuffetList();       // Alt+I
    void ControllerStatus(); // Alt+V

    DeskService& Service();

protected:
    void FrameShown() override;
    void FrameHidden() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildSearchPanel();
    void buildClientPanel();
    void buildGrids();
    // Empties the search edits but <keep>, and the category and group choosers with the filters they
    // set (unless <keep> is one of them).
    void clearSearchEdits(QLineEdit* keep = nullptr);
    void fillClientPanel();
    void loadPhoto();
    // The picture of the file as the photo shows it (decoded at the photo's size), kept for the clients
    // shown last while the file stays as it was.
    QImage photoOf(const QString& file);
    void loadStatus(int clientId);
    // The desk's grids from the load: his groups, the money rows of his visit, the items he holds.
    void fillGrids();
    // Writes the list of his passes that the load kept for later.
    void writeList();
    // belepQ from Passes, on its first row; the number of rows.
    int fillPassGrid();
    void writeMemos();
    Sql moneyInfoSql(int clientId) const;
    void openMoneyInfo(int clientId);
    void languageChanged();
    void applyButtonRules();
    void popupNotes(int clientId);
    // What the desk says and does after an entry was tried: the name-day box, the refusal, or the
    // follow-up by the pass type.
    void afterEntry(const EnterOutcome& out);
    bool nameKey(QKeyEvent* event);
    bool lockerKey(QKeyEvent* event);
    bool chooserKey(QLineEdit* edit, QKeyEvent* event);
    bool mediaKey(QKeyEvent* event);
    void quickCategoryTyped(const QString& text);
    QuickClientForm quickForm() const;
    // Shows a target pair and hands the client over: the receiver registered for the frame, else the
    // target's own edits (id and name) when it has them.
    void jump(const char* content, const char* buttons, const DeskHandOver& handOver,
              const char* idEdit = nullptr, const char* nameEdit = nullptr);
    DeskHandOver handOver(const QString& operation = QString(), int source = 0, int type = 0) const;
    bool keyEnabled(int n) const;
    QString text(const QString& key) const;

    struct ShownPhoto {
        QString file;
        QDateTime modified;
        qint64 size = 0;
        QImage image;
    };
    std::vector<ShownPhoto> m_photos; // the photos shown last, the newest last
    std::unique_ptr<DeskService> m_service;
    std::unique_ptr<EntryDesk> m_entry;
    DbConnection* m_entryDb = nullptr;
    DeskInfo m_entryDesk;
};

extern TFR_azon_ugyfelek* FR_azon_ugyfelek;
