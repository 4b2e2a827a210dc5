#pragma once

#include "dbconnection.h"
#include "filterexpr.h"
#include "money.h"
#include "sql.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// The rows of one select held in memory with a cursor: what a screen's query is. Field names are
// found without regard to case. The cursor, the record count and locate work on the rows that pass
// the client-side filter. afterScroll() is emitted whenever the cursor is set (open, refresh, moves,
// a new filter) unless it is switched off.
class DataSet : public QObject {
    Q_OBJECT
public:
    using Row = std::vector<QVariant>;

    explicit DataSet(DbConnection* connection = nullptr, QObject* parent = nullptr);

    DbConnection* connection() const { return m_connection; }
    void setConnection(DbConnection* connection) { m_connection = connection; }

    // Runs the select and holds its rows; the cursor goes to the first row. On failure (of the
    // statement, or of reading its rows) the data set is closed and the error text set.
    bool open(const Sql& sql, QString* error = nullptr);
    // Holds rows that the program made instead of a select's (the fields' types are those of the first
    // row's values); the cursor goes to the first row. refresh() then fails, as there is no statement.
    void setRows(const QStringList& fields, std::vector<Row> rows);
    // Runs a statement that returns no rows; the data set is left closed.
    bool execute(const Sql& sql, QString* error = nullptr);
    void close();
    bool isOpen() const { return m_open; }
    const Sql& sql() const { return m_sql; }
    void setSql(const Sql& sql) { m_sql = sql; }
    // Runs the select again and keeps the cursor on the same row: the row with the same key value when
    // a key field is set, else the same position.
    bool refresh(QString* error = nullptr);
    void setKeyField(const QString& field) { m_keyField = field; }
    const QString& keyField() const { return m_keyField; }
    // Rows changed by the last statement that execute() ran.
    int rowsAffected() const { return m_rowsAffected; }
    // Seconds the last open took.
    double lastOpenSeconds() const { return m_lastOpenSeconds; }

    // Fields.
    int fieldCount() const { return int(m_fields.size()); }
    QString fieldName(int column) const { return m_fields.value(column); }
    const QStringList& fieldNames() const { return m_fields; }
    QMetaType fieldType(int column) const;
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // Values of the current row (a null QVariant when there is none or the field is unknown).
    QVariant value(const QString& field) const;
    QVariant value(int column) const;
    QString str(const QString& field) const;
    int toInt(const QString& field) const;
    qlonglong toLongLong(const QString& field) const;
    double toDouble(const QString& field) const;
    Money money(const QString& field) const;
    QDate date(const QString& field) const;
    bool isNull(const QString& field) const;
    // Changes a value of the current row in memory only (a screen that shows a change it saved).
    void setValue(const QString& field, const QVariant& value);

    // Rows that pass the filter.
    int recordCount() const { return int(m_visible.size()); }
    bool isEmpty() const { return m_visible.empty(); }
    QVariant valueAt(int row, int column) const;
    QVariant valueAt(int row, const QString& field) const { return valueAt(row, fieldIndex(field)); }
    const Row& rowAt(int row) const;
    // Every row held, filtered or not.
    int totalCount() const { return int(m_rows.size()); }

    // The cursor: index among the rows that pass the filter, -1 when there are none.
    int recNo() const { return m_cursor; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int row);

    enum LocateOption { Exact = 0, CaseInsensitive = 1, Partial = 2 };
    // Moves to the first row whose field equals the value (Partial: begins with it); the cursor stays
    // where it was when no row matches.
    bool locate(const QString& field, const QVariant& value, int options = Exact);
    // The index of the first row that would match, or -1.
    int find(const QString& field, const QVariant& value, int options = Exact) const;

    // The client-side filter as a filter text; an empty text shows every row. A text that cannot be
    // read changes nothing and returns false with the reason.
    bool setFilter(const QString& text, QString* error = nullptr);
    QString filter() const { return m_filterText; }
    // A filter only applies while filtered is on, as a grid expects.
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    void setFilterCaseInsensitive(bool on);
    bool filterCaseInsensitive() const { return m_filterCi; }
    // An extra row test in code, applied with the filter text.
    void setFilterFunction(std::function<bool(const DataSet&, const Row&)> test);
    const std::function<bool(const DataSet&, const Row&)>& filterFunction() const { return m_filterFn; }

    // Calculated fields: fields that the program computes from each row as it is read (translated texts
    // of codes, say), appended after the select's own fields with the given types. Every open and
    // refresh calls <calc> once for each row read, with the row's own fields filled in; filters,
    // locate and grids see them like any other field.
    using CalcFunction = std::function<void(const DataSet& ds, Row& row)>;
    void setCalculatedFields(const QStringList& names, const QList<QMetaType>& types, CalcFunction calc);

    void setAfterScrollEnabled(bool on) { m_afterScrollEnabled = on; }
    bool afterScrollEnabled() const { return m_afterScrollEnabled; }

    // Columns read as they are needed, so that a long list shows at once: open() reads the columns of
    // its statement for every row, and these columns follow them, empty until <fill> reads them for a
    // block of rows, when one of their values is first wanted (a grid showing rows as it scrolls, a
    // screen reading the current row). <fill> gets the key field's values of the rows and gives back
    // the values of these columns for each key, in that order (an empty row for a key it no longer
    // finds), and their types. find, locate and the filter read them for every row first. Kept across
    // open() and refresh(); an empty list ends it. Needs the key field.
    using FillRows =
        std::function<bool(const QVariantList& keys, std::vector<Row>* rows, std::vector<QMetaType>* types)>;
    void setDeferredColumns(const QStringList& columns, FillRows fill);

signals:
    void afterScroll();
    // The cursor was set, whether afterScroll is switched on or not: what grids follow.
    void cursorMoved();
    // The rows or the rows that pass the filter changed (open, refresh, close, filter).
    void rowsReset();
    // A value of one row changed in memory.
    void rowChanged(int row);

private:
    bool isDeferred(int column) const {
        return m_deferredFrom >= 0 && column >= m_deferredFrom && column < m_deferredFrom + int(m_deferredNames.size());
    }
    // Reads the deferred columns of a block of rows around a source row, or of every row.
    void fillAround(int sourceRow) const;
    void fillAll() const;
    void fillRows(const std::vector<int>& sourceRows) const;
    void applyFilter(int keepSourceRow);
    // Indexes the field names for fieldIndex(), after m_fields changed.
    void indexFields();
    bool passes(const Row& row) const;
    void setCursor(int row);
    bool valueMatches(const QVariant& v, const QVariant& wanted, int options) const;

    QPointer<DbConnection> m_connection;
    Sql m_sql;
    bool m_open = false;
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex; // case-folded name -> its first column
    mutable std::vector<QMetaType> m_types;
    mutable std::vector<Row> m_rows; // deferred columns are filled in on reading
    QStringList m_deferredNames;
    FillRows m_fill;
    int m_deferredFrom = -1;            // the first deferred column, -1 when there is none
    mutable std::vector<char> m_filled; // per row: its deferred columns are read
    std::vector<int> m_visible;         // indexes into m_rows
    int m_cursor = -1;
    bool m_bof = true;
    bool m_eof = true;
    QString m_keyField;
    int m_rowsAffected = -1;
    double m_lastOpenSeconds = 0;

    QString m_filterText;
    FilterExpr m_filter;
    bool m_filtered = true;
    bool m_filterCi = false;
    std::function<bool(const DataSet&, const Row&)> m_filterFn;
    bool m_afterScrollEnabled = true;
    QStringList m_calcNames;
    QList<QMetaType> m_calcTypes;
    CalcFunction m_calc;
};

// A table model over a data set for grids: the listed columns (or every field), their titles and
// display formats. Dates show in the Hungarian short form; numbers align right.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        int width = 80;
        bool visible = true;
        // For numbers: the decimals shown (-1: as the value comes).
        int decimals = -1;
    };

    explicit DataSetModel(DataSet* dataSet = nullptr, QObject* parent = nullptr);
    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return m_ds; }
    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return m_columns; }
    // The data set's field shown in a model column, or -1.
    int fieldColumn(int modelColumn) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    static QString displayText(const QVariant& value, QMetaType type, int decimals = -1);

private:
    void reset();
    QPointer<DataSet> m_ds;
    QList<Column> m_columns;
    QStringList m_autoTitles;
    bool m_auto = true;
};
