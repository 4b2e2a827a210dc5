#pragma once

// The quick-locate pop-up (find a row of a screen's data set by typing and write it back into the
// screen's edits) and the quick-list pop-up (browse a data set beside a grid cell), both created once
// at start-up on the main form, and the main form's operations that the screens call to use them.

#include "dataset.h"
#include "dbgrid.h"

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>

class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QTableView;

// One column of a pop-up: field name, display width in pixels, visible.
struct QL_fileds {
    QString field;
    int width = 0;
    bool visible = true;
};

// The key that opened the pop-up when it is a letter without a Windows key code of its own (an
// accented letter of another layout): its text comes from the key event.
inline constexpr int QuickKeyLetter = 0x10000;

// The Windows virtual-key code of a key event as a Hungarian keyboard gives it: letters 65-90, digits
// 48-57, keypad digits 96-105, the accented letters on the codes 186 (é), 187 (ó), 189 (ü), 192 (ö),
// 219 (ő), 220 (ű), 221 (ú), 222 (á), 226 (í), and the control keys (Enter 13, Esc 27, Page Up 33 ..
// Down 40, Insert 45, Delete 46, F1 112 ...). 0 for a key without one.
int QuickVirtualKey(const QKeyEvent* event);
// The text that a key puts into the search edit when it opens the pop-up: keypad digits their digit,
// 48-90 the character of that code (a digit or an upper-case letter), the accented-letter codes their
// lower-case letter (191 gives "ü" too); "" for any other code.
QString QuickKeyText(int virtualKey);
// Whether a key code opens the quick-locate pop-up (0, Enter, 48-90, 96-105, the accented letters).
bool QuickKeyOpens(int virtualKey);

// The quick-locate pop-up, titled "[ Gyorskeresés ]".
class TFR_QuickLocate : public QFrame {
    Q_OBJECT
public:
    explicit TFR_QuickLocate(QWidget* parent = nullptr);
    ~TFR_QuickLocate() override;

    QGroupBox* gb_quicklocate = nullptr;
    QLineEdit* E_QuickLocate = nullptr;
    DbGrid* dbg_quick = nullptr;

    QList<QL_fileds> QuickFields; // the columns of the next pop-up
    QString QuickFilter;          // filter text applied to the data set while the pop-up is open
    bool RefreshOnShow = true;    // refresh the data set when the pop-up is shown
    bool PresetMode = false;      // open with PresetText instead of a typed character
    QString PresetText;
    bool ExactMatch = false; // Enter accepts only a row whose search field equals the typed text
    QPointer<QWidget> ReturnControl, TextTarget, ValueTarget;
    int FirstKey = 0;  // the key that opened the pop-up, 0 for none
    QString FirstText; // the text that key types
    QString SearchField, ValueField;

    // The data set's filter as it stood before the pop-up: it comes back exactly when the pop-up closes.
    QString SavedFilter;
    bool SavedFiltered = false;
    bool SavedCaseInsensitive = false;
    std::function<bool(const DataSet&, const DataSet::Row&)> SavedFilterFunction;
    bool SavedAfterScroll = true;

    // The data set the pop-up works on (the grid's data source).
    DataSet* QuickDataSet() const;

    // Binds the data set, stores the targets and the key, places the pop-up at <pos> on the main form,
    // shows it and posts the frame-shown message that sets it up.
    void Open(DataSet* query, QWidget* textTarget, QWidget* valueTarget, QWidget* returnControl,
              const QString& valueField, const QString& searchField, int firstKey, const QString& firstText,
              bool exact, const QPoint& pos);
    // Sets the pop-up up (the frame-shown message).
    void Init();
    // Closes with Enter (13: write the row back) or Esc (27); a second close is ignored.
    void CloseWith(int key);

    void E_QuickLocateChange();
    void FrameExit();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool E_QuickLocateKeyDown(QKeyEvent* e);
    void restoreDataSet();
    void completeWord();
    void moveBy(int rows);

    bool m_initPending = false;
    bool m_exitArmed = false;
    bool m_stateSaved = false;    // SavedFilter.. hold the data set's filter
    bool m_filterApplied = false; // the quick filter stands in for it now
    bool m_scrollSaved = false;   // SavedAfterScroll holds the switch
};

// The quick-list pop-up, titled "[ Gyors Lista ]".
class TFR_QuickList : public QFrame {
    Q_OBJECT
public:
    explicit TFR_QuickList(QWidget* parent = nullptr);
    ~TFR_QuickList() override;

    QGroupBox* gb_quicklist = nullptr;
    DbGrid* dbg_quicklist = nullptr;

    QList<QL_fileds> QuickListFields;
    QPointer<QWidget> ReturnControl; // the grid beside whose cell the list stands
    bool SavedAfterScroll = true;

    DataSet* ListDataSet() const;
    void Open(DataSet* query, QWidget* grid, const QPoint& pos);
    void Init();
    // Closes the list (Enter, Esc, a double click, or the focus leaving it); nothing is written back.
    void FrameExit();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool m_initPending = false;
    bool m_exitArmed = false;
    bool m_scrollSaved = false;
};

extern TFR_QuickLocate* FR_QuickLocate;
extern TFR_QuickList* FR_QuickList;

// Creates the quick-locate and quick-list pop-ups and the grid filter panel (FR_filter), hidden, on
// the main form, and sets their global pointers. Called once by the main form at start-up.
void CreateQuickPopups(QWidget* mainForm);

// The main form's operations for the pop-ups; the main form inherits them. The pop-ups are placed in
// the coordinates of the form given by SetQuickPopupForm (by default the form they were created on).
class QuickPopupHost {
public:
    virtual ~QuickPopupHost() = default;

    void SetQuickPopupForm(QWidget* mainForm) { m_popupForm = mainForm; }
    QWidget* QuickPopupForm() const;

    // Empties the columns, the quick filter and the preset text; refresh on, preset off.
    void ClearQuickFields();
    void AddQuickField(const QString& field, int width, bool visible);
    // A filter text applied to the data set while the pop-up is open (the data set's own filter comes
    // back when it closes).
    void SetQuickFilter(const QString& filter);
    // The next pop-up uses the data set without refreshing it.
    void QuickNoRefresh();
    // The next pop-up opens with this search text instead of the typed character.
    void SetQuickText(const QString& text);

    // Called from a screen's key handler after the columns are set. With Shift or Alt held nothing
    // happens (true), unless the key types a letter: that letter opens the pop-up, so the first letter
    // of a capitalised name is not lost; Delete empties the text target and puts "0" into the value
    // target (true); Up,
    // Down, Enter, letters (accented ones included), digits and keypad digits open the pop-up under the
    // text target (else at the return control) and give true; other keys give false. On true the
    // caller does not pass the key on.
    bool QuickLocateKey(DataSet* query, QWidget* textTarget, QWidget* valueTarget, const QKeyEvent* key,
                        const QString& valueField, const QString& searchField,
                        QWidget* returnControl = nullptr, bool exact = false);
    // The same with a Windows key code and the shift state (key 0 opens the pop-up without a text).
    bool QuickLocateKey(DataSet* query, QWidget* textTarget, QWidget* valueTarget, int key,
                        Qt::KeyboardModifiers shift, const QString& valueField, const QString& searchField,
                        QWidget* returnControl = nullptr, bool exact = false);

    void ClearQuickListFields();
    void AddQuickListField(const QString& field, int width, bool visible);
    // Shows the quick list of the data set beside a cell of the grid (cell position and width in the
    // grid's coordinates): right of the cell when it fits, else left of it; at the cell's row when it
    // fits, else above it.
    void ShowQuickList(DataSet* query, QTableView* grid, int cellLeft, int cellTop, int cellWidth);

private:
    bool quickLocate(DataSet* query, QWidget* textTarget, QWidget* valueTarget, int key, const QString& text,
                     Qt::KeyboardModifiers shift, bool letter, const QString& valueField,
                     const QString& searchField, QWidget* returnControl, bool exact);
    QPointer<QWidget> m_popupForm;
};
