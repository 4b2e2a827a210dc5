#pragma once

#include "dataset.h"

#include <QPointer>
#include <QTableView>

// A read-only grid over a data set: its rows are the data set's rows that pass the filter, its current
// row is the data set's cursor (moving either moves the other), and its columns are the model's
// columns with their titles, widths and visibility. Carries the control class "TDBGrid".
class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr, const QString& name = QString());

    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return m_model.dataSet(); }
    DataSetModel* dataModel() { return &m_model; }
    // The columns to show (an empty list shows every field).
    void setColumns(const QList<DataSetModel::Column>& columns);
    // The data set's field of a grid column, or "".
    QString fieldOf(int column) const;

signals:
    // A double click or Enter on a row (the data set already stands on it).
    void rowActivated();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void followCursor();
    void applyColumnLayout();
    DataSetModel m_model;
    bool m_syncing = false;
};
