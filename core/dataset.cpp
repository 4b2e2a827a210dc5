/*
 * Keeps the rows of a query in memory, with a cursor to move through them, a search and filters.
 * The rows stand in m_rows; applyFilter lists the indexes of those that pass in m_visible, and the
 * cursor and the row numbers callers use count in m_visible, so a cell is reached through both.
 * Deferred columns are read in blocks by a callback when first needed, which is why const methods
 * write to the rows. DataSetModel passes the rows on to Qt's views and turns the set's rowsReset
 * and rowChanged signals into model signals.
 */
#include "dataset.h"

#include "dbconnection.h"
#include "hulocale.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// rowAt returns a reference, so a row number out of range needs an object that outlives the call.
const DataSet::Row& emptyRow() {
    static const DataSet::Row row;
    return row;
}
} // namespace

DataSet::DataSet(DbConnection* connection, QObject* parent) : QObject(parent), m_connection(connection) {}

bool DataSet::open(const Sql& sql, QString* error) {
    m_sql = sql;
    // A failure below sends rowsReset only when the set was open, so that views let go of rows
    // that no longer exist. On success applyFilter sends it.
    const bool wasOpen = m_open;
    m_open = false;
    m_rows.clear();
    m_visible.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    m_types.clear();
    m_cursor = -1;
    m_bof = m_eof = true;
    QElapsedTimer timer;
    timer.start();
    if (!m_connection) {
        if (error)
            *error = QStringLiteral("No database connection");
        m_lastOpenSeconds = 0;
        if (wasOpen)
            emit rowsReset();
        return false;
    }
    QSqlQuery* q = nullptr;
    QString err;
    if (!m_connection->run(sql, &q, &err)) {
        m_lastOpenSeconds = timer.elapsed() * 0.001;
        if (error)
            *error = err;
        if (wasOpen)
            emit rowsReset();
        return false;
    }
    const QSqlRecord rec = q->record();
    const int n = rec.count();
    m_fields.reserve(n);
    m_types.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        m_fields << rec.fieldName(i);
        m_types.push_back(rec.field(i).metaType());
    }
    // Deferred columns (read later, for the rows shown) come after the statement's own, then the
    // calculated ones (computed from the statement's columns as each row is read).
    m_deferredFrom = m_deferredNames.isEmpty() ? -1 : n;
    for (const QString& name : std::as_const(m_deferredNames)) {
        m_fields << name;
        // The type is unknown until fillRows gets it from the callback; an invalid type marks it
        // as still open.
        m_types.push_back(QMetaType());
    }
    // With five statement columns, two deferred names and one calculated, the columns are 0 to 4,
    // 5 to 6 and 7.
    const bool calc = q->isSelect() && m_calc && !m_calcNames.isEmpty();
    if (calc) {
        for (int i = 0; i < m_calcNames.size(); ++i) {
            m_fields << m_calcNames[i];
            m_types.push_back(m_calcTypes.value(i, QMetaType::fromType<QString>()));
        }
    }
    // Must come before the rows are read, because the calculation is handed this set and may look
    // up columns by name.
    indexFields();
    const size_t width = size_t(m_fields.size());
    if (q->isSelect()) {
        while (q->next()) {
            Row r(width);
            for (int i = 0; i < n; ++i)
                r[size_t(i)] = q->value(i);
            // The row is not in m_rows yet and its deferred columns are still empty, so a
            // calculation can use only the statement's own columns of the row it is given.
            if (calc)
                m_calc(*this, r);
            m_rows.push_back(std::move(r));
        }
    }
    // The rows end either at the end of the result or at a failed fetch: a failure is no short list.
    const QSqlError fetchError = q->lastError();
    q->finish();
    // One flag per row of m_rows, 0 until its deferred columns have been read.
    m_filled.assign(m_rows.size(), 0);
    m_lastOpenSeconds = timer.elapsed() * 0.001;
    if (fetchError.type() != QSqlError::NoError) {
        m_rows.clear();
        m_fields.clear();
        m_fieldIndex.clear();
        m_types.clear();
        // The connection is told first, because the error text is then taken from it.
        m_connection->fetchFailed(fetchError);
        if (error)
            *error = m_connection->lastErrorText();
        if (wasOpen)
            emit rowsReset();
        return false;
    }
    // Set before applyFilter sends its signals, since a handler may search the set and find
    // returns -1 while it is closed.
    m_open = true;
    // The fields may have changed with the statement: a filter text that no longer fits filters nothing.
    FilterExpr f;
    m_filter = f.parse(m_filterText, m_fields) ? std::move(f) : FilterExpr();
    applyFilter(-1);
    return true;
}

bool DataSet::execute(const Sql& sql, QString* error) {
    // Drops the rows of an earlier query, so a set that has executed a statement counts as closed
    // and refresh refuses it.
    close();
    m_sql = sql;
    // Stays -1 when the statement fails, so that no count of an earlier one is taken for this
    // one's.
    m_rowsAffected = -1;
    if (!m_connection) {
        if (error)
            *error = QStringLiteral("No database connection");
        return false;
    }
    QString err;
    QSqlQuery* q = nullptr;
    if (!m_connection->run(sql, &q, &err)) {
        if (error)
            *error = err;
        return false;
    }
    m_rowsAffected = m_connection->lastRowsAffected();
    if (q)
        q->finish();
    return true;
}

void DataSet::setRows(const QStringList& fields, std::vector<Row> rows) {
    m_sql = Sql();
    m_fields = fields;
    indexFields();
    m_types.assign(size_t(fields.size()), QMetaType());
    // The types come from the first row alone; without rows they stay invalid.
    for (int i = 0; i < fields.size() && !rows.empty(); ++i)
        if (size_t(i) < rows.front().size())
            m_types[size_t(i)] = rows.front()[size_t(i)].metaType();
    // Rows are cut or padded to the number of fields, because valueAt checks a column against the
    // fields and not against the row.
    for (Row& r : rows)
        r.resize(size_t(fields.size()));
    m_rows = std::move(rows);
    m_visible.clear();
    m_cursor = -1;
    m_bof = m_eof = true;
    m_lastOpenSeconds = 0;
    m_open = true;
    FilterExpr f;
    m_filter = f.parse(m_filterText, m_fields) ? std::move(f) : FilterExpr();
    applyFilter(-1);
}

void DataSet::close() {
    // Closing a set that is already closed and empty sends no signal. The field names and the
    // statement are kept.
    const bool was = m_open || !m_rows.empty();
    m_open = false;
    m_rows.clear();
    m_visible.clear();
    m_cursor = -1;
    m_bof = m_eof = true;
    if (was)
        emit rowsReset();
}

bool DataSet::refresh(QString* error) {
    if (!m_open)
        return false;
    // The key must be read before open throws the rows away.
    QVariant key;
    const int keyCol = m_keyField.isEmpty() ? -1 : fieldIndex(m_keyField);
    if (keyCol >= 0 && m_cursor >= 0)
        key = value(keyCol);
    const int pos = m_cursor;
    const bool scroll = m_afterScrollEnabled;
    // open puts the cursor on the first row. With afterScroll held back meanwhile, its handlers
    // run once, for the row finally chosen, and not for a passing one.
    m_afterScrollEnabled = false;
    bool ok = open(m_sql, error);
    m_afterScrollEnabled = scroll;
    if (!ok)
        return false;
    int target = -1;
    if (key.isValid() && !key.isNull())
        target = find(m_keyField, key);
    // The key's row is gone or there was no key: the cursor keeps its position as far as it can.
    // From row 7 with five rows left it goes to min(7, 4) = 4.
    if (target < 0 && pos >= 0 && !m_visible.empty())
        target = qMin(pos, int(m_visible.size()) - 1);
    if (target < 0 && !m_visible.empty())
        target = 0;
    // With no visible rows target is still -1, and setCursor then leaves the set without a current
    // row.
    setCursor(target);
    return true;
}

void DataSet::setCalculatedFields(const QStringList& names, const QList<QMetaType>& types,
                                  CalcFunction calc) {
    m_calcNames = names;
    m_calcTypes = types;
    m_calc = std::move(calc);
}

QMetaType DataSet::fieldType(int column) const {
    return column >= 0 && size_t(column) < m_types.size() ? m_types[size_t(column)] : QMetaType();
}

void DataSet::indexFields() {
    m_fieldIndex.clear();
    m_fieldIndex.reserve(m_fields.size());
    // From the last, so that the first of a name wins.
    for (int i = int(m_fields.size()) - 1; i >= 0; --i)
        m_fieldIndex[m_fields[i].toCaseFolded()] = i;
}

// Folded like the keys of the index, so "Id" and "ID" name the same column. An unknown name gives
// -1, which valueAt answers with an invalid value.
int DataSet::fieldIndex(const QString& name) const {
    return m_fieldIndex.value(name.toCaseFolded(), -1);
}

const DataSet::Row& DataSet::rowAt(int row) const {
    if (row < 0 || size_t(row) >= m_visible.size())
        return emptyRow();
    const int source = m_visible[size_t(row)];
    // The caller may read any column of the row it gets, so the deferred ones are filled
    // beforehand.
    if (m_deferredFrom >= 0 && !m_filled[size_t(source)])
        fillAround(source);
    return m_rows[size_t(source)];
}

QVariant DataSet::valueAt(int row, int column) const {
    if (row < 0 || size_t(row) >= m_visible.size() || column < 0 || column >= m_fields.size())
        return QVariant();
    const int source = m_visible[size_t(row)];
    // Only a deferred column starts a read; showing the statement's own columns costs none.
    if (isDeferred(column) && !m_filled[size_t(source)])
        fillAround(source);
    return m_rows[size_t(source)][size_t(column)];
}

// Takes effect at the next open, which gives the deferred columns their places.
void DataSet::setDeferredColumns(const QStringList& columns, FillRows fill) {
    m_deferredNames = columns;
    m_fill = columns.isEmpty() ? FillRows() : std::move(fill);
}

void DataSet::fillAround(int sourceRow) const {
    // A block of rows that a grid shows or soon scrolls to: some before the row, more after it.
    constexpr int Before = 64, After = 192;
    std::vector<int> rows;
    // For row 100 of a long result this takes rows 36 to 291, at most 256 in one read, and leaves
    // out those already filled.
    const int from = qMax(0, sourceRow - Before);
    const int to = qMin(int(m_rows.size()), sourceRow + After);
    for (int r = from; r < to; ++r)
        if (!m_filled[size_t(r)])
            rows.push_back(r);
    fillRows(rows);
}

void DataSet::fillAll() const {
    if (m_deferredFrom < 0)
        return;
    constexpr size_t Block = 1000;
    std::vector<int> rows;
    // Unfilled rows are read in blocks: 2500 of them go as 1000, 1000 and 500. The last call may
    // get an empty list, which fillRows accepts.
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (m_filled[r])
            continue;
        rows.push_back(int(r));
        if (rows.size() == Block) {
            fillRows(rows);
            rows.clear();
        }
    }
    fillRows(rows);
}

void DataSet::fillRows(const std::vector<int>& sourceRows) const {
    if (sourceRows.empty())
        return;
    // Whatever happens, these rows are not read again (a failed read leaves them empty).
    for (int r : sourceRows)
        m_filled[size_t(r)] = 1;
    // Rows are asked for by the value of the key field; without a key field or a callback the
    // deferred columns stay empty.
    const int keyCol = fieldIndex(m_keyField);
    if (!m_fill || keyCol < 0)
        return;
    QVariantList keys;
    keys.reserve(qsizetype(sourceRows.size()));
    for (int r : sourceRows)
        keys << m_rows[size_t(r)][size_t(keyCol)];
    std::vector<Row> values;
    std::vector<QMetaType> types;
    if (!m_fill(keys, &values, &types))
        return;
    const size_t count = size_t(m_deferredNames.size());
    // The answer is matched by position: values[i] belongs to keys[i], so the callback must keep
    // the order of the keys. Rows or columns missing at the end of the answer are left as they
    // are.
    for (size_t i = 0; i < sourceRows.size() && i < values.size(); ++i) {
        Row& row = m_rows[size_t(sourceRows[i])];
        for (size_t c = 0; c < count && c < values[i].size(); ++c)
            row[size_t(m_deferredFrom) + c] = values[i][c];
    }
    // The first valid type given for a column stays; later blocks do not change it.
    for (size_t c = 0; c < count && c < types.size(); ++c)
        if (!m_types[size_t(m_deferredFrom) + c].isValid())
            m_types[size_t(m_deferredFrom) + c] = types[c];
}

// Without a current row the cursor is -1 and the result is an invalid value, so str gives an empty
// text and toInt gives 0.
QVariant DataSet::value(int column) const {
    return valueAt(m_cursor, column);
}
QVariant DataSet::value(const QString& field) const {
    return value(fieldIndex(field));
}
QString DataSet::str(const QString& field) const {
    return value(field).toString();
}
int DataSet::toInt(const QString& field) const {
    return value(field).toInt();
}
qlonglong DataSet::toLongLong(const QString& field) const {
    return value(field).toLongLong();
}
double DataSet::toDouble(const QString& field) const {
    return value(field).toDouble();
}
Money DataSet::money(const QString& field) const {
    return Money::fromVariant(value(field));
}
QDate DataSet::date(const QString& field) const {
    QVariant v = value(field);
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}
bool DataSet::isNull(const QString& field) const {
    QVariant v = value(field);
    return !v.isValid() || v.isNull();
}

// Changes the row in memory only and sends nothing to the database. The filter is not applied
// again, so the row stays visible even if it no longer passes.
void DataSet::setValue(const QString& field, const QVariant& v) {
    const int col = fieldIndex(field);
    if (col < 0 || m_cursor < 0)
        return;
    rowAt(m_cursor); // a row's deferred columns are read before one of them is changed
    m_rows[size_t(m_visible[size_t(m_cursor)])][size_t(col)] = v;
    emit rowChanged(m_cursor);
}

void DataSet::setCursor(int row) {
    if (m_visible.empty()) {
        m_cursor = -1;
        m_bof = m_eof = true;
    } else {
        // A row number out of range is brought to the nearest end: with five rows, 9 becomes 4 and
        // -1 becomes 0.
        m_cursor = qBound(0, row, int(m_visible.size()) - 1);
        m_bof = m_eof = false;
    }
    emit cursorMoved();
    // cursorMoved is sent regardless, so views can follow the cursor while refresh holds
    // afterScroll back.
    if (m_afterScrollEnabled)
        emit afterScroll();
}

void DataSet::first() {
    setCursor(0);
    // Set after setCursor, which clears both end flags when there are rows; last does the same
    // with m_eof.
    m_bof = true;
}

void DataSet::last() {
    setCursor(int(m_visible.size()) - 1);
    m_eof = true;
}

void DataSet::next() {
    // On the last row the cursor stays and only the flag changes. With three rows the third call
    // from row 0 sets m_eof, so a loop that runs until then sees each row once.
    if (m_visible.empty() || m_cursor >= int(m_visible.size()) - 1) {
        m_eof = true;
        return;
    }
    setCursor(m_cursor + 1);
}

void DataSet::prior() {
    if (m_visible.empty() || m_cursor <= 0) {
        m_bof = true;
        return;
    }
    setCursor(m_cursor - 1);
}

bool DataSet::moveTo(int row) {
    // Unlike setCursor, this refuses a row out of range and leaves the cursor where it was.
    if (row < 0 || size_t(row) >= m_visible.size())
        return false;
    setCursor(row);
    return true;
}

bool DataSet::valueMatches(const QVariant& v, const QVariant& wanted, int options) const {
    // A null matches only a null; an empty text is a different value.
    if (!v.isValid() || v.isNull())
        return !wanted.isValid() || wanted.isNull();
    if (!wanted.isValid() || wanted.isNull())
        return false;
    const Qt::CaseSensitivity cs = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const int wt = wanted.metaType().id();
    const bool wantedNumber = wt == QMetaType::Int || wt == QMetaType::LongLong || wt == QMetaType::UInt ||
                              wt == QMetaType::ULongLong || wt == QMetaType::Double;
    // Numbers are compared by value, so a field holding the text "12.50" matches 12.5, and one
    // that does not read as a number never matches. With Partial a number is compared as text: 12
    // finds 125.
    if (wantedNumber && !(options & Partial)) {
        bool ok = false;
        double d = v.toString().toDouble(&ok);
        return ok && d == wanted.toDouble();
    }
    // A date is compared in its yyyy-MM-dd form, so with Partial a wanted text yyyy-MM finds the
    // first row of that month.
    QString a = v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
    QString b = wanted.toString();
    if (options & Partial)
        return a.startsWith(b, cs);
    return a.compare(b, cs) == 0;
}

int DataSet::find(const QString& field, const QVariant& wanted, int options) const {
    const int col = fieldIndex(field);
    if (col < 0 || !m_open)
        return -1;
    // The loop reads m_rows directly and would otherwise see unread deferred columns as nulls.
    if (isDeferred(col))
        fillAll();
    // Searches from the top wherever the cursor stands, among visible rows only, and returns a
    // visible row number that setCursor can take.
    for (size_t i = 0; i < m_visible.size(); ++i)
        if (valueMatches(m_rows[size_t(m_visible[i])][size_t(col)], wanted, options))
            return int(i);
    return -1;
}

bool DataSet::locate(const QString& field, const QVariant& wanted, int options) {
    int row = find(field, wanted, options);
    if (row < 0)
        return false;
    setCursor(row);
    return true;
}

bool DataSet::passes(const Row& row) const {
    if (!m_filtered)
        return true;
    // A row must pass both the filter text and the filter function; the cheaper exit comes first,
    // and setFiltered(false) switches both off.
    if (!m_filter.matches(row, m_types, m_filterCi))
        return false;
    return !m_filterFn || m_filterFn(*this, row);
}

void DataSet::applyFilter(int keepSourceRow) {
    // A filter may test any column: the deferred ones are read first.
    if (m_filtered && (!m_filter.isEmpty() || m_filterFn))
        fillAll();
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    int target = -1;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (passes(m_rows[i])) {
            // Turns the source index to keep into its new visible number: if only rows 1 and 4
            // pass and 4 is to be kept, target becomes 1.
            if (int(i) == keepSourceRow)
                target = int(m_visible.size());
            m_visible.push_back(int(i));
        }
    }
    // Sent before the cursor moves, so that views know the new rows when cursorMoved names one of
    // them.
    emit rowsReset();
    setCursor(target < 0 ? 0 : target);
    // The kept row is gone or none was given, so the set stands at its beginning, as after first.
    if (target < 0)
        m_bof = true;
}

bool DataSet::setFilter(const QString& text, QString* error) {
    // Parsed into a local filter, so a text with an error leaves the current filter in force.
    FilterExpr f;
    if (!f.parse(text, m_fields, error))
        return false;
    m_filter = std::move(f);
    // Kept because open and setRows parse it again against their new fields.
    m_filterText = text;
    if (m_open)
        applyFilter(m_cursor >= 0 ? m_visible[size_t(m_cursor)] : -1);
    return true;
}

void DataSet::setFiltered(bool on) {
    if (on == m_filtered)
        return;
    // The index into m_rows is remembered, not the visible number, because applyFilter rebuilds
    // m_visible.
    const int keep = m_cursor >= 0 ? m_visible[size_t(m_cursor)] : -1;
    m_filtered = on;
    if (m_open)
        applyFilter(keep);
}

void DataSet::setFilterCaseInsensitive(bool on) {
    if (on == m_filterCi)
        return;
    const int keep = m_cursor >= 0 ? m_visible[size_t(m_cursor)] : -1;
    m_filterCi = on;
    if (m_open)
        applyFilter(keep);
}

void DataSet::setFilterFunction(std::function<bool(const DataSet&, const Row&)> test) {
    // Two functions cannot be compared, so the filter is applied again at every call, without the
    // early return of the other setters.
    const int keep = m_cursor >= 0 ? m_visible[size_t(m_cursor)] : -1;
    m_filterFn = std::move(test);
    if (m_open)
        applyFilter(keep);
}

// ---- DataSetModel -----------------------------------------------------------------------------------

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent) : QAbstractTableModel(parent) {
    setDataSet(dataSet);
}

void DataSetModel::setDataSet(DataSet* dataSet) {
    // Otherwise the former set would go on resetting this model.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    beginResetModel();
    m_ds = dataSet;
    if (m_ds) {
        connect(m_ds, &DataSet::rowsReset, this, &DataSetModel::reset);
        // Model rows are the set's visible rows, so the number needs no conversion; the whole row
        // is reported, since the signal does not name the column.
        connect(m_ds, &DataSet::rowChanged, this,
                [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    }
    m_autoTitles = m_ds ? m_ds->fieldNames() : QStringList();
    endResetModel();
}

void DataSetModel::reset() {
    beginResetModel();
    // Titles are taken anew only when the number of fields changes, so those given through
    // setHeaderData survive a refresh.
    if (m_auto && m_ds && m_autoTitles.size() != m_ds->fieldCount())
        m_autoTitles = m_ds->fieldNames();
    endResetModel();
}

void DataSetModel::setColumns(const QList<Column>& columns) {
    beginResetModel();
    m_columns = columns;
    // An empty list switches back to showing the set's fields as they come.
    m_auto = columns.isEmpty();
    endResetModel();
}

int DataSetModel::fieldColumn(int modelColumn) const {
    if (!m_ds)
        return -1;
    if (m_auto)
        return modelColumn < m_ds->fieldCount() ? modelColumn : -1;
    if (modelColumn < 0 || modelColumn >= m_columns.size())
        return -1;
    // Looked up by name each time, so configured columns find their fields even when a new
    // statement orders them differently. An unknown field gives -1 and empty cells.
    return m_ds->fieldIndex(m_columns[modelColumn].field);
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return m_auto ? (m_ds ? m_ds->fieldCount() : 0) : int(m_columns.size());
}

QString DataSetModel::displayText(const QVariant& v, QMetaType type, int decimals) {
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return HuShortDate(v.toDate());
    case QMetaType::QDateTime:
        return HuShortDate(v.toDateTime().date()) + QLatin1Char(' ') + HuTime(v.toDateTime().time());
    default:
        break;
    }
    Money m;
    // A value that does not read as an amount falls through and is shown as plain text.
    if (decimals >= 0 && Money::parse(v.toString(), &m))
        return HuNumber(m, decimals);
    // A DECIMAL column (the driver names it a double and hands its exact text over) is an amount or a
    // quantity: shown the Hungarian way, with two decimals or as many as the value needs.
    if (decimals < 0 && type.id() == QMetaType::Double && Money::parse(v.toString(), &m)) {
        // Raises the decimals until rounding no longer changes the value, up to four: 2.5 is shown
        // with two, 0.125 with three.
        int shown = 2;
        while (shown < 4 && m.rounded(shown) != m)
            ++shown;
        return HuNumber(m, shown);
    }
    return v.toString();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!m_ds || !index.isValid())
        return QVariant();
    const int col = fieldColumn(index.column());
    if (col < 0)
        return QVariant();
    if (role == Qt::DisplayRole) {
        int decimals = m_auto ? -1 : m_columns[index.column()].decimals;
        return displayText(m_ds->valueAt(index.row(), col), m_ds->fieldType(col), decimals);
    }
    // Editors and other readers get the raw value, not the formatted text.
    if (role == Qt::EditRole)
        return m_ds->valueAt(index.row(), col);
    if (role == Qt::TextAlignmentRole) {
        // A column with fixed decimals is aligned right whatever type its field has.
        if (!m_auto && m_columns[index.column()].decimals >= 0)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        switch (m_ds->fieldType(col).id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return QVariant();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers and other roles are left to Qt's default, which numbers the rows.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (m_auto)
        return m_autoTitles.value(section);
    if (section < 0 || section >= m_columns.size())
        return QVariant();
    return m_columns[section].title.isEmpty() ? m_columns[section].field : m_columns[section].title;
}

bool DataSetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    // EditRole is accepted too because it is the default role of setHeaderData, so callers may
    // leave the role out.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    if (m_auto) {
        if (section < 0 || section >= m_autoTitles.size())
            return false;
        m_autoTitles[section] = value.toString();
    } else {
        if (section < 0 || section >= m_columns.size())
            return false;
        m_columns[section].title = value.toString();
    }
    emit headerDataChanged(orientation, section, section);
    return true;
}
