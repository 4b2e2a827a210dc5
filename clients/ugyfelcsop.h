#pragma once

// The client groups screen: the list of every group of every club (ucsopQ, the data set of every group
// picker of the program), the form of the current group, and its button frame. The one FR_ugyfelcsop
// instance also answers the other screens' questions about a group: its name and its balance, and
// whether that balance covers an amount.

#include "clientgroups.h"
#include "frame.h"
#include "money.h"
#include "registerscreen.h"

#include <QString>
#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class QCheckBox;
class QEvent;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFR_ugyfelcsop : public TRegisterFrame {
    Q_OBJECT
public:
    TFR_ugyfelcsop();
    ~TFR_ugyfelcsop() override;

    KvPanel* p_ucsop_cim;
    DataSet* ucsopQ; // the register's query
    DbGrid* dbg_ucsop;
    QLineEdit *e_ucsid, *e_ucscsoport, *e_ucsakid, *e_ucsakname, *e_ucs_maxalk, *e_ucskontakt_id,
        *e_ucskontakt_name, *e_ucsop_egy;
    QPlainTextEdit* m_ucsmegjegyzes;
    QCheckBox *cb_ucsalair, *cb_ucscegkod;
    QString RefTable; // the table that stopped the last deletion ("" after a clean check)

    // ---- Operations of other screens -------------------------------------------------------------
    QString GetGroupName(int groupId);
    Money GetGroupBalance(int groupId);
    bool CanPayFromGroupBalance(int groupId, Money amount);
    bool AddToGroupBalance(int groupId, Money amount);
    // The list, opened at login.
    void OpenList();

    // ---- The form -----------------------------------------------------------------------------------
    void ShowGroup();
    void NewGroup();
    void SaveGroup();
    bool ValidateGroup();
    // A new group with the form's fields; its balance starts at 0.
    void CopyGroup();
    bool IsReferenced(int groupId);
    void DeleteGroup();

    ClientGroupService& Service();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GroupForm formValues() const;
    void afterSave(const GroupSaveResult& r);
    bool keyDown(QObject* watched, QKeyEvent* event);

    std::unique_ptr<ClientGroupService> m_service;
    Money m_shownBalance; // the balance the form was filled with
};

class TFR_ugyfelcsopbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_ugyfelcsopbutt();

    QGroupBox* gb_ucsopmuv;
    QPushButton *sb_ucs_kereses, *sb_ucs_save, *sb_ucsop3, *sb_ucs_new, *sb_ucs_copy, *sb_ucsop6, *sb_ucsop7,
        *sb_ucs_del, *sb_ucsop9, *sb_ucsop10, *sb_ucsop11, *sb_ucsop12;

    void sb_ucs_keresesClick(QObject* sender);
    void sb_ucs_saveClick(QObject* sender);
    void sb_ucsop3Click(QObject* sender);
    void sb_ucs_newClick(QObject* sender);
    void sb_ucs_copyClick(QObject* sender);
    void sb_ucsop6Click(QObject* sender);
    void sb_ucs_delClick(QObject* sender);
    void sb_ucsop10Click(QObject* sender);
};

extern TFR_ugyfelcsop* FR_ugyfelcsop;
extern TFR_ugyfelcsopbutt* FR_ugyfelcsopbutt;
