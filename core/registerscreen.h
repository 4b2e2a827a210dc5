#pragma once

// The register screen: the rows of one table of master data in a grid, the current row in edits, and
// the operations new (F4), save (F2) and delete (F8, after a question and the delete guard). A screen
// describes its table, columns, edits and messages once; its own file then holds only what differs.

#include "deleteguard.h"
#include "frame.h"
#include "sql.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

class DataSet;
class DbGrid;
class QLineEdit;
class QPushButton;

// What a screen tells and asks around a guarded delete (DeleteWithGuard).
struct DeleteDialogue {
    QString deletedKey;    // the information after the delete ("" none)
    QString deactivateKey; // a row that must stay: the question that offers to deactivate it instead
                           // ("" none: the refusal alone)
    // Deactivates the row of the id after Yes; false when that failed (the failure shown by it).
    std::function<bool(int id)> deactivate;
};

// The guarded delete of a screen, the one every register, client and group screen calls: runs
// GuardedDelete, then tells the operator what happened: the deletedKey after a delete; the "delref"
// text with the referring table, or the message key of the row's own condition, when the row stays,
// followed by the deactivation question when the screen has one; the database's text on a failure.
// The screen refreshes its lists from the result (deactivated tells that the row was deactivated).
DeleteResult DeleteWithGuard(const DeleteGuard& guard, int id, const DeleteDialogue& dialogue);
// The telling half of DeleteWithGuard, for a screen whose delete runs GuardedDelete in an operation of
// its own: the same messages and question for the result of that delete of the id.
DeleteResult TellDeleteResult(DeleteResult result, int id, const DeleteDialogue& dialogue);

// One column of the register and the edit that shows it.
struct RegisterField {
    enum Kind {
        Text,    // QLineEdit, QPlainTextEdit or QComboBox text
        Integer, // a whole number (QLineEdit text, or a QComboBox item's data); 0 when empty
        Flag     // QCheckBox: 1 or 0
    };
    QString column;
    QWidget* edit = nullptr;
    Kind kind = Text;
    // The message key shown (type 0) when the edit is empty on save; empty: the edit may stay empty.
    QString requiredKey;
    // Shown from the list's row but never written (a name that the list joins from another table).
    bool listOnly = false;
};

struct RegisterLayout {
    QString table;     // the program's own table name
    QString keyColumn; // auto-increment id, inserted as 0
    QString orderBy;   // order of the list ("" none)
    QLineEdit* idEdit = nullptr;
    QList<RegisterField> fields;
    // A column in which a new row stores the workstation's club (ClubId); it is not changed by later
    // saves ("" none).
    QString clubColumn;
    QString savedKey;   // information after a save ("" none)
    QString updatedKey; // information after a save of an existing row ("" the saved key)
    QString deletedKey; // information after a delete ("" none)
    QString confirmKey; // the question before a delete
    // The delete guard, in the order in which the tables are counted.
    QList<RefColumn> guards;
    // The list's statement when it is not the key and the fields of every row of the table (names
    // translated from the language tables, a name joined from another table); null: the table's own.
    std::function<Sql()> listSql;
    // Further checks of a save after the required edits, in their order: false stops the save (the
    // check has shown its message).
    std::function<bool()> validate;
    // Columns that every save writes with a fixed value (an insert and an update alike).
    QList<std::pair<QString, QVariant>> fixedValues;
};

class TRegisterFrame : public TFrameBase {
    Q_OBJECT
public:
    TRegisterFrame(const char* className, const char* instanceName, QWidget* parent = nullptr);

    // The screen's query and grid; the screen names them (SetQueryName) and lays the grid out.
    DataSet* query;
    DbGrid* grid;

    // Describes the register; call once in the screen's constructor.
    void SetRegister(const RegisterLayout& layout);
    const RegisterLayout& Register() const { return m_layout; }

    // Opens the list: the key and the columns of every row of the table.
    bool LoadList();
    // Copies the current row into the edits and its id into the id edit (empties them without a row).
    void ShowCurrent();
    // Empties the edits and the id edit; the focus goes to the first edit.
    void NewRecord();
    // Checks the required edits, then updates the row of the id edit or inserts a new row; the list
    // moves to the row saved.
    bool SaveRecord();
    // The id of the id edit, else of the current row; 0 when there is none.
    int CurrentId() const;
    // The delete guard: true (with "delref" and the table's name, type 0) when a referencing table has
    // rows of the id, or its count fails.
    bool IsReferenced(int id);
    // Deletes the row of CurrentId through DeleteWithGuard (without asking first).
    bool DeleteRecord();
    // The delete of the button frame: asks the confirmation question, then DeleteRecord.
    bool AskAndDelete();

protected:
    // Opens the list when it is not open yet and puts the focus on the grid.
    void FrameShown() override;

private:
    QVariant fieldValue(const RegisterField& field) const;
    bool fieldEmpty(const RegisterField& field) const;
    void setFieldValue(const RegisterField& field, const QVariant& value);
    RegisterLayout m_layout;
};

// The usual keys of a register's button frame: F2 save, F4 new, F8 delete (with the question).
QPushButton* AddSaveButton(TButtonFrameBase* buttons, TRegisterFrame* screen, int key, const char* name,
                           const QString& caption);
QPushButton* AddNewButton(TButtonFrameBase* buttons, TRegisterFrame* screen, int key, const char* name,
                          const QString& caption);
QPushButton* AddDeleteButton(TButtonFrameBase* buttons, TRegisterFrame* screen, int key, const char* name,
                             const QString& caption);
