/*
 * Keeps a table view's current row and a data set's cursor in step, in both directions. A move in
 * the data set reaches followCursor() through cursorMoved; a move in the view reaches
 * currentChanged(), which calls moveTo(). Both set m_syncing while they work, so that the signal
 * one causes does not start the other. Wherever layout and cursor are both applied, the layout
 * goes first, because followCursor() looks for a column that is not hidden.
 */
#include "dbgrid.h"

#include "myutil.h"

#include <QHeaderView>
#include <QKeyEvent>

DbGrid::DbGrid(QWidget* parent, const QString& name) : QTableView(parent) {
    setObjectName(name);
    SetControlClass(this, "TDBGrid");
    setModel(&m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit rowActivated(); });
    // Connected after setModel(), so it runs after the view's own reset, which has cleared the
    // current index by then.
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnLayout();
        followCursor();
    });
}

void DbGrid::setDataSet(DataSet* dataSet) {
    // Without this a replaced data set that lives on would still move this grid's row.
    if (DataSet* old = m_model.dataSet())
        disconnect(old, nullptr, this, nullptr);
    m_model.setDataSet(dataSet);
    if (dataSet)
        connect(dataSet, &DataSet::cursorMoved, this, &DbGrid::followCursor);
    applyColumnLayout();
    followCursor();
}

void DbGrid::setColumns(const QList<DataSetModel::Column>& columns) {
    m_model.setColumns(columns);
    applyColumnLayout();
}

QString DbGrid::fieldOf(int column) const {
    const int f = m_model.fieldColumn(column);
    return f >= 0 && m_model.dataSet() ? m_model.dataSet()->fieldName(f) : QString();
}

void DbGrid::applyColumnLayout() {
    const QList<DataSetModel::Column>& cols = m_model.columns();
    for (int c = 0; c < cols.size(); ++c) {
        setColumnWidth(c, cols[c].width);
        setColumnHidden(c, !cols[c].visible);
    }
}

void DbGrid::followCursor() {
    DataSet* ds = m_model.dataSet();
    if (!ds || m_syncing)
        return;
    m_syncing = true;
    const int row = ds->recNo();
    if (row >= 0 && row < m_model.rowCount()) {
        int col = currentIndex().isValid() ? currentIndex().column() : 0;
        // With column 0 hidden and column 1 shown, col goes from 0 to 1. The search stops at the
        // last column even if that is hidden.
        while (col < m_model.columnCount() - 1 && isColumnHidden(col))
            ++col;
        QModelIndex idx = m_model.index(row, col);
        setCurrentIndex(idx);
        scrollTo(idx);
    }
    m_syncing = false;
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    DataSet* ds = m_model.dataSet();
    // A step sideways within the row leaves the data set alone.
    if (!ds || m_syncing || !current.isValid() || current.row() == ds->recNo())
        return;
    m_syncing = true;
    ds->moveTo(current.row());
    m_syncing = false;
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
    // Enter of the numeric keypad (which carries the keypad modifier) acts as the main Enter.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        emit rowActivated();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
