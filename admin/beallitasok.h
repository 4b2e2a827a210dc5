#pragma once

// The settings screen of the workstation (module button Ctrl+F3): one scrolling page with every setting
// of the workstation's ini file that an operator may change. A change is used and written at once
// (the live member of the main form and its key in the file, one step); there is no save and no
// cancel. The page also shows what the card and bar-code readers read, reopens a reader when its port
// changes, lays the label sheet out again when a label size changes and prints test slips on the
// receipt printer. Its button frame is the hub of the administration's other screens.
//
// Every control that writes a key is a row of one table (beallitasok.cpp): its section, key and kind
// drive both the fill at start-up (while the main form is not Ready, so that filling writes nothing)
// and the common change handler; the handlers that do more sit on top of it.

#include "frame.h"

#include <QList>
#include <QString>

class DataSet;
class KvPanel;
class PickField;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimeEdit;
class ReaderMonitor;

class TFR_beallitasok : public TFrameBase {
    Q_OBJECT
public:
    TFR_beallitasok();

    // The kinds of the table's rows: how a control shows its key and what a change writes.
    enum class Kind {
        YesNo,      // check box: "igen" / "nem"
        Text,       // edit: the text as typed
        TextNumber, // edit: the text as typed, the live member its number (the core's fallback)
        Number,     // edit: the text converted to a whole number (the row's fallback) is written
        Decimal,    // edit: a decimal in the Hungarian notation, the row's fallback when it is none
        Position,   // list: the position of the chosen entry, -1 for none
        Port,       // port list COM1..COM8: the position + 1, after the reader is reopened
        LineText,   // list of a serial parameter: the entry's text
        Password    // edit showing "#": the password, protected in the file
    };

    QScrollArea* sb_beallitasok;
    KvPanel* p_beallitasok;
    QGroupBox *gb_prgbeall, *gb_kamera, *gb_tgs, *gb_vonalkod, *gb_erkezes, *gb_archiv, *gb_ikondir,
        *gb_finger, *gb_alairas, *gb_orarendprint, *gb_etikett, *gb_munkaall, *gb_nyomtatok, *gb_nyomtbeall,
        *gb_reszletfiz, *gb_mkkinezet, *gb_tcp, *gb_udp, *gb_ftp, *gb_email, *gb_szamlazas;

    // [ Program működési beállítások ]
    QCheckBox *cb_bufemod, *cb_development, *cb_bcvalid, *cb_magnet, *cb_lassu, *cb_nhstand, *cb_proxymagnes,
        *cb_nevnapell, *cb_berletszamlazas, *cb_checkfogl, *cb_penztarautovalid, *cb_uidmagnet,
        *cb_magnetvalid, *cb_bufenob, *cb_slowquick, *cb_autocsopfogl, *cb_autoegyeni, *cb_szulnapell,
        *cb_bufeszamlazas, *cb_paros_blokk, *cb_termekmin, *cb_mozg_neg, *cb_standnull, *cb_vegosszegkerekit,
        *cb_allKerekit, *cb_storno_own_club, *cb_berleteladas;
    QLabel *l_fogperc, *l_keses, *l_msgpopup, *l_defmeny, *l_amode;
    QLineEdit *e_fogperc, *e_keses, *e_msgpopup;
    QComboBox *cb_defmeny, *cb_amode;
    // Cameras, readers
    QComboBox* cb_viddriver;
    QCheckBox* cb_beall_video;
    QComboBox *cb_tgscom, *CB_vonalkodport, *cb_baud, *cb_bits, *cb_parity, *cb_stopbits, *cb_tgserkcom;
    QLabel *i_tgscom, *i_vonalkodcom, *i_tgserkcom;
    QCheckBox *cb_tgs_enter, *cb_bc_enterre;
    QLabel *l_tgs_read, *l_tgsertelmezett, *l_bc_read, *l_bc_ert;
    QPlainTextEdit *m_tgs_read, *m_bc_read;
    QLabel *kv_tgsertelmezett, *kv_bc_ert, *kv_tgserkin;
    // Backup, folders, servers, signature, timetable print
    QTimeEdit* backup_time;
    QCheckBox* cb_archiv;
    QLineEdit* e_ikondir;
    QPushButton* sb_getikondir;
    QLineEdit *e_fingerip, *e_fingerport, *e_alairas_meret, *e_keret_meret;
    QLabel *l_fingerip, *l_fingerport, *l_alairas_meret, *l_keret_meret;
    QCheckBox* cb_szinesprint;
    // Label sheet
    QLineEdit *e_et_cols, *e_et_colsspace, *e_cimke_height, *e_topm, *e_bottm, *e_leftm, *e_rightm, *e_kods,
        *e_vonals;
    QLabel *l_et_cols, *l_et_colsspace, *l_cimke_height, *l_topm, *l_bottm, *l_leftm, *l_rightm, *l_kods,
        *l_vonals;
    QCheckBox* cb_etikett;
    // The workstation's register, store and club
    QLabel *l_base_penztar, *l_alaprakt, *l_klubid;
    QLineEdit *e_base_penztar, *e_base_penztar_name, *e_alaprakt_id, *e_alaprakt_name, *e_klubid, *e_klubname;
    // Printers
    QLabel *l_def_blokk, *l_def_magnetic, *l_szamlameret;
    QComboBox *cb_def_blokk, *cb_def_magnetic, *cb_szamlameret;
    QPushButton *sb_blokk_test, *sb_szla_teszt, *sb_magnet_test;
    // Instalment run
    QLabel *l_beallitas_nap, *l_beallitas_munkaallomas;
    QLineEdit *e_beallitas_nap, *e_beallitas_munkaallomas;
    QCheckBox* cb_beallitas_rbaktiv;
    // Card look
    QLabel *l_color, *l_hattermagnet;
    QComboBox* cb_color;
    KvPanel* p_mc;
    QLineEdit* e_hattermagnet;
    QPushButton* sb_magnet_locate;
    QCheckBox *cb_magnet_ell, *cb_magnet_magnesezes;
    // Listeners, upload, mail, invoicing
    QLabel *l_tcpip, *l_tcpport, *l_udpip, *l_udpport;
    QLineEdit *e_tcpip, *e_tcpport, *e_udpip, *e_udpport;
    QLabel *l_ftp_address, *l_ftp_user, *l_ftp_pass, *l_ftp_ido;
    QLineEdit *e_ftp_address, *e_ftp_user, *e_ftp_pass, *e_ftp_ido;
    QLabel *l_mail_host, *l_mail_port, *l_mail_user, *l_mail_pswd;
    QLineEdit *e_mail_host, *e_mail_port, *e_mail_user, *e_mail_pswd;
    QCheckBox* cb_mail_ssl;
    QComboBox* cb_mail_sslversion;
    QLabel* l_szaml_fiz_szj;
    QLineEdit* e_szaml_fiz_szj;

    // The texts of the occasion and search-mode lists in the language in use.
    DataSet *defmennyQ, *amodeQ;

    // The fill from the live settings (FillFramesFromSettings, while Ready is off).
    void FillFromSettings();
    // The activation of a showing: the camera entry, the database connections of the update screen, the
    // two lists of message texts at their stored positions.
    void Activate();

    // One row of the table of the controls that write a key (beallitasok.cpp).
    struct Row;

    // The handlers that do more than the common one (the operator's ways in; also for other screens).
    void sb_getikondirClick();
    void sb_magnet_locateClick();
    // The test prints on the receipt printer: the booking slip filled with "test", the roll invoice
    // form as it stands; nothing without a receipt printer.
    void sb_blokk_testClick();
    void sb_szla_tesztClick();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static const QList<Row>& rows();
    QWidget* control(const char* name) const;
    void fillRow(const Row& row);
    void changed(const Row& row);
    // Shows the writer's reason when a write failed; true when it did not.
    bool written(bool ok, const QString& error);
    void portChanged(const Row& row, int index);
    void pairChanged(QLineEdit* id, QLineEdit* name, const char* idKey, const char* nameKey);
    void applyLabelSheet();
    void colorChanged(int index);
    void setCardColorBox(const QColor& color);
    void backupTimeChanged();
    void fillPrinters();
    void showReader(ReaderMonitor* monitor, QLabel* image, QPlainTextEdit* memo, QLabel* interpreted);
    void fillMessageList(QComboBox* list, DataSet* query, const char* prefix, int position);

    QList<PickField*> m_pairs;
};

class TFR_beallitasokbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_beallitasokbutt();

    QGroupBox* gb_beallmuv;

    // F12: the copy of the workstation log beside it, ".csv" in the place of the name's first ".log",
    // opened with the desktop's program; "fopenerr" when it cannot be copied or opened.
    void OpenLogCopy();
    // The copy's name for a log file's.
    static QString LogCopyName(const QString& logFile);
};

extern TFR_beallitasok* FR_beallitasok;
extern TFR_beallitasokbutt* FR_beallitasokbutt;
