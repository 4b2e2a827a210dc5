#include "clientlist.h"

#include "clientgroups.h"
#include "clientutil.h"
#include "corecontext.h"
#include "dbconnection.h"
#include "sqlhelpers.h"

#include <QHash>

namespace {
// The list's columns besides the id and the name, read for the rows a grid shows as it scrolls (or
// that a screen reads), so that even the largest letter shows at once.
const QStringList ListDetailColumns = {QStringLiteral("id"),           QStringLiteral("u_sorszam"),
                                       QStringLiteral("u_vonalkod"),   QStringLiteral("u_tgsid"),
                                       QStringLiteral("uk_chrcode"),   QStringLiteral("u_vezeteknev"),
                                       QStringLiteral("u_keresztnev"), QStringLiteral("cim"),
                                       QStringLiteral("szul"),         QStringLiteral("u_inaktiv")};
} // namespace

ClientList::ClientList(DbConnection& connection, QObject* parent)
    : QObject(parent), m_connection(connection), m_usrQ(&connection), m_ukatQ(&connection),
      m_uuQ(&connection), m_custQ(&connection), m_fillQ(&connection) {
    m_usrQ.setKeyField(QStringLiteral("u_id"));
    m_usrQ.setFilterCaseInsensitive(true);
    m_usrQ.setDeferredColumns(
        ListDetailColumns, [this](const QVariantList& keys, std::vector<DataSet::Row>* rows,
                                  std::vector<QMetaType>* types) { return fillDetails(keys, rows, types); });
    m_ukatQ.setKeyField(QStringLiteral("uk_id"));
}

bool FillClientColumns(DataSet& scratch, const QStringList& columns, const QVariantList& keys,
                       std::vector<DataSet::Row>* rows, std::vector<QMetaType>* types, QString* error) {
    Sql sql(QStringLiteral("select u_id, ") + columns.join(QStringLiteral(", ")) +
            QStringLiteral(" from kw_ugyfelek_ossz where u_id in ("));
    for (int i = 0; i < keys.size(); ++i)
        sql.append(Sql(i == 0 ? QStringLiteral("?") : QStringLiteral(",?"), {keys[i]}));
    sql.append(Sql(QStringLiteral(")")));
    QString err;
    if (!SqlSelect(&scratch, sql, err)) {
        if (!err.isEmpty() && error)
            *error = err;
        return err.isEmpty(); // no row: the clients are gone, their columns stay empty
    }
    QHash<int, int> at; // client id -> row of the scratch set
    for (int r = 0; r < scratch.recordCount(); ++r)
        at.insert(scratch.valueAt(r, 0).toInt(), r);
    const int n = int(columns.size());
    rows->resize(size_t(keys.size()));
    for (int i = 0; i < keys.size(); ++i) {
        const auto it = at.constFind(keys[i].toInt());
        if (it == at.constEnd())
            continue;
        DataSet::Row& row = (*rows)[size_t(i)];
        row.resize(size_t(n));
        for (int c = 0; c < n; ++c)
            row[size_t(c)] = scratch.valueAt(*it, c + 1);
    }
    for (int c = 0; c < n; ++c)
        types->push_back(scratch.fieldType(c + 1));
    return true;
}

bool ClientList::fillDetails(const QVariantList& keys, std::vector<DataSet::Row>* rows,
                             std::vector<QMetaType>* types) {
    return FillClientColumns(m_fillQ, ListDetailColumns, keys, rows, types, &m_error);
}

bool ClientList::hasLetter(QChar letter) const {
    return m_letters.contains(letter);
}

bool ClientList::BuildLetterBar() {
    m_error.clear();
    m_letters.clear();
    // Every pair of activity and initial, read from the group boundaries of the index alone; the
    // inactive ones are left out here.
    QString err;
    const bool any = SqlSelect(&m_custQ,
                               Sql(QStringLiteral("select u_inaktiv, u_elso as elso from kv_users "
                                                  "group by u_inaktiv, u_elso order by u_inaktiv, u_elso")),
                               err);
    if (!err.isEmpty()) {
        // The bar stays empty (the current letter as it was) and the database's text is shown.
        m_error = err;
        emit letterBarChanged();
        return false;
    }
    m_letters << QLatin1Char('*');
    if (any)
        for (int i = 0; i < m_custQ.recordCount(); ++i) {
            if (m_custQ.valueAt(i, 0).toInt() != 0)
                continue;
            const QString initial = m_custQ.valueAt(i, 1).toString();
            m_letters << (initial.isEmpty() ? QChar() : FoldInitial(initial.at(0)));
        }
    m_current = m_letters.size() >= 3 ? m_letters.at(1) : QChar(QLatin1Char('*'));
    emit letterBarChanged();
    return true;
}

bool ClientList::FilterByInitial(int key, bool force) {
    return FilterByLetter(InitialOfKey(key), force);
}

bool ClientList::FilterByLetter(QChar letter, bool force) {
    if (!letter.isNull() && !m_letters.contains(letter))
        return false;
    // The current letter again reads nothing, unless the list holds another letter (the bar was
    // rebuilt after a save or a delete and stands on another letter now).
    if (letter == m_current && letter == m_listLetter && !force)
        return false;
    m_current = letter;
    return readList(letter);
}

bool ClientList::readList(QChar letter) {
    m_error.clear();
    // The id, the display name and whether he may book, of every client of the letter, in the order of
    // the name, from the list index; the other columns follow for the rows that are shown (fillDetails).
    const QString columns =
        QStringLiteral("select u_id, name, u_foglalhat from kw_ugyfelek_ossz where u_inaktiv = 0");
    Sql sql = letter.isNull() || letter == QLatin1Char('*')
                  ? Sql(columns + QStringLiteral(" order by name asc"))
                  : Sql(columns + QStringLiteral(" and u_elso = ? order by name asc"), {QString(letter)});
    // Prepared afresh every time: a kept plan loses the index once other statements have read clients.
    m_connection.forgetPrepared(sql.text());
    QString err;
    SqlSelect(&m_usrQ, sql, err);
    m_lastSeconds = Core().lastQuerySeconds;
    if (!err.isEmpty()) {
        m_error = err;
        return false;
    }
    m_listLetter = letter;
    emit listFiltered();
    return true;
}

bool ClientList::LocateClient(int clientId) {
    m_error.clear();
    QString err;
    if (!SqlSelect(&m_custQ, Sql(QStringLiteral("select u_elso from kv_users where u_id = ?"), {clientId}),
                   err)) {
        m_error = err;
        return false;
    }
    const QString initial = m_custQ.str(QStringLiteral("u_elso"));
    FilterByLetter(initial.isEmpty() ? QChar() : initial.at(0), false);
    return m_usrQ.isOpen() && m_usrQ.locate(QStringLiteral("u_id"), clientId);
}

bool ClientList::OpenLists() {
    m_errors.clear();
    if (!BuildLetterBar())
        m_errors << m_error;
    m_error.clear();
    if (!FilterByLetter(m_current, true) && !m_error.isEmpty())
        m_errors << m_error;
    QString err;
    SqlSelect(&m_ukatQ,
              Sql(QStringLiteral("select uk_id, lt_text as uk_name, uk_chrcode from kv_ukategoriak"
                                 " left outer join kv_lng_text on lt_code = uk_name and lt_lngcode = ?"
                                 " order by uk_name asc"),
                  {m_languageCode}),
              err);
    if (!err.isEmpty()) {
        m_error = err;
        m_errors << err;
        return false;
    }
    SqlSelect(&m_uuQ, ClientGroupService::MembershipSql(), err);
    if (!err.isEmpty()) {
        m_error = err;
        m_errors << err;
        return false;
    }
    return m_errors.isEmpty();
}
