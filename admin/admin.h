#pragma once

// The administrator's SQL console and language tools: SQL typed into the memo and run on the
// operator's own connection (Ctrl+Enter, F5, or as a script with F8), the database's tables with their
// table commands (F9-F12), the language tables rebuilt from the running program or applied again
// (F1-F3), single message texts added or changed (F6, F7) and every module button enabled (F4).
//
// Shown only by the main form's administration keys, and only for the maintenance login; every
// handler asks that rule itself, so a screen left on view after another operator logged in runs
// nothing for him.

#include "frame.h"

#include <QStringList>

class DataSet;
class DbGrid;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QGroupBox;
class QPushButton;

// The statements of a script: split at each ";" that stands outside quotes ('...', "...", `...`) and
// comments ("-- ", "#", "/* */"); statements of nothing but blanks and comments are left out. Each is
// given trimmed, without its ";".
QStringList SplitSqlScript(const QString& script);

class TFR_admin : public TFrameBase {
    Q_OBJECT
public:
    TFR_admin();

    QPlainTextEdit* mQ;      // the SQL to run
    QListWidget* lb_tables;  // the database's tables, listed at every showing
    QListWidget* lb_cmds;    // the history of this run
    DataSet* adminQ;         // the result of the last statement
    DbGrid* DBGrid1;         // shows it, read-only
    QPlainTextEdit* m_datas; // result lines
    QLabel *l_lng, *l_lngcode, *l_text;
    QLineEdit *e_lng, *e_lngcode, *e_text;

    // Whether the operator logged in may use the console (the main form's administration rule).
    static bool Allowed();

    // Ctrl+Enter in the memo: the trimmed text into the history, then run; "Parancs OK!" on success.
    bool RunTyped();
    // The keys of the button frame (F12 by click only).
    void RebuildLanguage(); // F1
    void ApplyLanguage();   // F2
    void LoadMessages();    // F3
    void EnableMenus();     // F4
    void RunWithLines();    // F5
    void SaveNewMessage();  // F6
    void ChangeMessage();   // F7
    void RunScript();       // F8
    void RepairTable();     // F9
    void QueryTable();      // F10
    void ShowColumns();     // F11
    void CheckAllTables();  // F12
    // Lists the tables (the screen is shown).
    void ListTables();
    // Double clicks: a table's name as a new last line of the memo; a history entry into the memo.
    void lb_tablesDblClick();
    void lb_cmdsDblClick();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The table chosen in the list, in backquotes, when it is one that SHOW TABLES listed; empty when
    // none is chosen.
    QString chosenTable() const;
    bool runText(const QString& text);
    // F10 and F11: the statement for the chosen table, into the history and run, its result lines.
    void tableCommand(const char* format);
    void resultLines();
    bool messageFieldsFilled();
    QStringList m_tables; // as SHOW TABLES gave them last
};

class TFR_adminbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_adminbutt();

    QGroupBox* gb_admin;
    QPushButton *sb_admin_1, *sb_admin_2, *sb_admin_3, *sb_admin_4, *sb_admin_5, *sb_admin_6, *sb_admin_7,
        *sb_admin_8, *sb_admin_9, *sb_admin_10, *sb_admin_11, *sb_admin_12;
};

extern TFR_admin* FR_admin;
extern TFR_adminbutt* FR_adminbutt;
