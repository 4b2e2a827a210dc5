#pragma once

// The member-list import screen of a client group: a spreadsheet (".xls", first sheet) of the group's
// members is read (F2), compared with the group's active members, and shown as the sheet, the members,
// the new rows, the missing members and the changed rows; F5 inserts the new rows as clients of the
// group, F7 writes the changed birth dates and company codes, F6 marks the missing members, F10 runs
// the three. The client groups screen opens it with its current group; the operator may pick another
// one here. In the sheet's grid F and N set a row's sex and Delete drops a row.

#include "frame.h"
#include "memberimport.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class DataSet;
class DbGrid;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

class TFR_ucsopimport : public TFrameBase {
    Q_OBJECT
public:
    TFR_ucsopimport();

    QLabel* l_uicsop;
    QLineEdit *e_uicsid, *e_uicsname;
    QLabel *l_ucsi_uj, *l_ucsi_torol, *l_ucsi_mod;       // the counters' captions
    QLabel *l_ucsi_ujdb, *l_ucsi_toroldb, *l_ucsi_moddb; // the counters (static texts)
    QTabWidget* pc;
    QWidget *ts1, *ts2, *ts3, *ts4, *ts5;
    QPlainTextEdit* m_ucsmportkez;
    QTableWidget* sg_excel;
    DataSet* ucstaglistaQ;
    DbGrid* dbg_ucsoptaglista;
    QTableWidget *sg_ujtagok, *sg_torlesre, *sg_modositani;

    // The group of e_uicsid, the rows read from the sheet and the group's members.
    int GroupId = 0;
    QList<ImportRow> Rows;
    QList<GroupMember> Members;

    // F2: asks for a file ("Excel Files", *.xls), reads its first sheet into the rows and shows them;
    // matches when the group's members are loaded. A file the reader cannot read leaves no rows and
    // shows the reader's reason (type 3). A cancelled dialog changes nothing.
    void OpenExcelFile();
    // Reads the file (what F2 does after the file dialog); false when it cannot be read.
    bool ReadExcelFile(const QString& path);
    // Loads the members of the group (none for group 0).
    void LoadMembers(int groupId);
    // Matches the rows with the members and fills the grids and counters.
    void RefreshLists();
    // The operations (nothing without a loaded member list or without rows). Each reports the
    // database's texts (type 3), "ui_busy" while another desk imports the same group, and otherwise
    // loads the members again, matches and shows "ui_ins", "ui_mod" or "ui_del". They return false
    // when the group was busy.
    bool InsertNewMembers();
    bool ApplyChanges();
    bool MarkMissingDeleted();
    // F10: F5, F7 and F6 in that order.
    void RunAll();

    MemberImportService& Service();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool canOperate() const;
    // Runs an operation when there is something to work on, reports its outcome and shows the lists
    // as they are now.
    bool operate(const std::function<MemberImportService::Outcome()>& operation, const char* doneKey);
    void fillSheet();
    void applyHeadings();
    bool sheetKey(QKeyEvent* event);

    std::unique_ptr<MemberImportService> m_service;
};

class TFR_ucsopimport_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_ucsopimport_butt();

    QPushButton *sb_tl_2, *sb_tl_3, *sb_tl_5, *sb_tl_6, *sb_tl_7, *sb_tl_10;

    void sb_tl_2Click(QObject* sender);
    void sb_tl_3Click(QObject* sender);
    void sb_tl_5Click(QObject* sender);
    void sb_tl_6Click(QObject* sender);
    void sb_tl_7Click(QObject* sender);
    void sb_tl_10Click(QObject* sender);
};

extern TFR_ucsopimport* FR_ucsopimport;
extern TFR_ucsopimport_butt* FR_ucsopimport_butt;
