#pragma once

// Small pieces that the screens of every subsystem share: messages and lists, focus and keys, the id
// and name pair of a pick field and the yes/no pictures of flag columns.

#include "registerrows.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariant>
#include <functional>

class DataSet;
class DbGrid;
class QEvent;
class QKeyEvent;
class QLineEdit;
class QWidget;

// ---- Messages and lists ------------------------------------------------------------------------------

// Shows a database error text on the message line (type 3); nothing for an empty text.
void ShowDbErrorText(const QString& text);
// The line of a refused delete: the text of "delref" and the table in brackets (type 0).
void ShowReferencedBy(const QString& table);
// A guarded delete's outcome on the message line: a failure's text, or the "delref" line of a
// referenced row. True when the row was deleted (the caller re-reads its list and says so).
bool ShowDeleteOutcome(const DeleteResult& result);
// Shows why a save or a key stored nothing: the database's text, else the refusal's message key with
// the given type. True when it stored.
bool ShowSaveOutcome(bool ok, const QString& error, const QString& refusalKey, int refusalType = 0);
// Re-reads an open list keeping its row (a failure shown), or opens it with <open>.
void RereadList(DataSet* list, const std::function<void()>& open);

// A list of a screen: a data set on the main form's connection, owned by the screen, named (as the
// language and rights tools and other screens find it) and keyed by the field (none: no key field).
DataSet* ScreenList(QObject* owner, const char* name, const char* keyField = nullptr);

// A stored amount as an edit shows it: its digits without trailing zeros ("350.5000" -> "350.5"); ""
// for NULL.
QString AmountText(const QVariant& value);

// ---- Focus and keys -----------------------------------------------------------------------------------

// Calls <handler> with every event of the widget before the widget sees it; true swallows the event.
void OnEvent(QWidget* widget, std::function<bool(QEvent*)> handler);
// A read-only edit whose entering passes the focus to another control, coloured as the main form
// colours a control that has the focus.
void PassFocusOnEnter(QWidget* from, QWidget* to);
// A grid whose entering shows its current row: <show> runs once the focus has stayed on the grid (focus
// only passes through it when a pop-up closes or a control is hidden).
void ShowRowWhenEntered(DbGrid* grid, std::function<void()> show);
// Puts the focus on the grid as a screen's activation does, showing its row when no focus event will
// (the grid had the focus already, or the window is not active).
void EnterGrid(DbGrid* grid, const std::function<void()>& show);
// Keys in a grid: Up and Down move it, every other key opens the quick-locate pop-up over its data set
// (key 30, display 150 pixels wide, and a third column when given) at the grid.
void QuickLocateFromGrid(DbGrid* grid, const QString& keyField, const QString& displayField,
                         const QString& extraField = QString(), int extraWidth = 30);

// A key pressed in a bar-code edit: bar codes hold digits and capitals, so a small letter is typed as its
// capital, a digit and Backspace pass, every other character (a capital typed with Shift among them) is
// dropped. Keys that type nothing (arrows, Delete) work as usual. True when the event was consumed.
bool BarcodeKeyPress(QLineEdit* edit, QKeyEvent* event);

// A pick field: a read-only id edit whose entering passes the focus to its name edit, and a name edit
// whose keys open the quick-locate pop-up over a list (the key column goes to the id edit, the display
// column to the name edit; Delete empties the name and sets the id to "0").
class PickField : public QObject {
    Q_OBJECT
public:
    // The list is asked for when a key opens the pop-up (it may belong to a screen created later).
    PickField(QLineEdit* idEdit, QLineEdit* nameEdit, std::function<DataSet*()> list, const QString& keyField,
              const QString& displayField, QObject* parent);

    // A data-set filter applied while the pop-up is open ("ccs_bufe=1").
    void setQuickFilter(const QString& filter) { m_filter = filter; }
    // A third column the pop-up shows after the key and the display column.
    void setExtraColumn(const QString& field, int width) {
        m_extra = field;
        m_extraWidth = width;
    }
    // The whole number in the id edit; 0 when empty or not a number.
    int id() const;
    void clear();
    void set(int id, const QString& name);
    QLineEdit* idEdit() const { return m_id; }
    QLineEdit* nameEdit() const { return m_name; }

signals:
    // The id edit's text changed (a pick, a Delete, or the program).
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_id;
    QLineEdit* m_name;
    std::function<DataSet*()> m_list;
    QString m_key, m_display, m_filter, m_extra;
    int m_extraWidth = 0;
};

// The whole number of an edit's text; 0 when it is not one.
int EditNumber(const QLineEdit* edit);

// Draws the cells of flag columns of a grid as the main form's yes/no pictures do: the cell filled
// with the selection colour (navy) on the selected row and the base colour elsewhere, the yes picture
// for 1 (and, with noPicture, the no picture for 2) 18 pixels from the cell's right edge; the value
// itself is not written. Other columns draw as usual.
class FlagColumnDelegate : public QStyledItemDelegate {
public:
    FlagColumnDelegate(DbGrid* grid, const QStringList& flagFields, bool noPicture);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    DbGrid* m_grid;
    QStringList m_fields;
    bool m_noPicture;
};
