#pragma once

// The floating grid filter: one panel for the whole program that a list screen opens over its grid
// (its F1 search button) to filter the grid's rows by ranges of column values and to jump to a row by
// typing the beginning of a value. It works on the grid's data set through the data set's own
// client-side filter and locate: nothing typed here ever reaches the server.

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QVector>

class DataSet;
class DbGrid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// One filter row: the column's caption, the from and to values, the exclude box, the field and the
// term that the last filtering built for it. A column without a field has a row of null controls.
struct KV_FF {
    QLabel* label = nullptr;
    QLineEdit* from = nullptr;
    QLineEdit* to = nullptr;
    QCheckBox* exclude = nullptr;
    QString field;
    QString term;
};

// One search row: the column's caption, the search edit and the field.
struct KV_FS {
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QString field;
};

class TFR_filter : public QFrame {
    Q_OBJECT
public:
    explicit TFR_filter(QWidget* parent = nullptr);
    ~TFR_filter() override;

    QFrame* p_filter = nullptr;
    QLabel* i_kereses_fejlec = nullptr;
    QLabel* i_kereses = nullptr;
    QLabel* l_kereses_head = nullptr;
    QToolButton* sp_filter_close = nullptr;
    QPlainTextEdit* m_keres_info = nullptr;
    QGroupBox* gb_szures = nullptr;
    QToolButton* sb_clearfilter = nullptr;
    QLabel* l_filter_tol = nullptr;
    QLabel* l_filterig = nullptr;
    QGroupBox* gb_kereses = nullptr;
    QToolButton* sb_srcclear = nullptr;

    // Shows the panel for the grid, or hides it when it is shown. A grid other than the last one gets
    // rows of its own and loses its data set's filter.
    void ToggleForGrid(DbGrid* grid);
    // The next ToggleForGrid builds the rows again, even for the same grid.
    void ForgetGrid();

    DbGrid* CurrentGrid() const;
    // The filter text the last filtering set ("" when none).
    QString FilterText() const { return m_filterText; }
    // Whether the data set stands filtered by this panel now (what a printed list shows the rows of).
    bool IsFilteredBy(const DataSet* dataSet) const;
    // The rows, one per column of the current grid.
    const QVector<KV_FF>& FilterRows() const { return m_filterRows; }
    const QVector<KV_FS>& SearchRows() const { return m_searchRows; }

    // Filters the current grid's data set by the filter rows (Enter in a row, a click on an exclude
    // box). A value that does not fit its column (a number or a date column) is named on the message
    // line and nothing is filtered; returns whether the filter was set.
    bool ApplyFilter();

    void sp_filter_closeClick();
    void sb_clearfilterClick();
    void sb_srcclearClick();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildRows();
    void clearRows();
    void leave();
    void search(int row);
    void clearFilter(DataSet* ds);

    QPointer<DbGrid> m_grid;
    QString m_filterText;
    QVector<KV_FF> m_filterRows;
    QVector<KV_FS> m_searchRows;
};

extern TFR_filter* FR_filter;
