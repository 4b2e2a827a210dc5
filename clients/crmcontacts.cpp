/*
 * Reads and stores single contacts of kv_crm_ugyfelek for the card, and reads the short contact
 * list of one surname initial together with the letters that lead to it. Saving walks
 * CrmContactColumns for the SQL text and for the bound values alike, so the two stay in step. The
 * list works in two steps: BuildLetterBar() fetches the initials and picks the current one without
 * reading contacts, then a filter call reads them into usrQ. Both classes clear the old error
 * before a statement, so lastError() speaks of the latest one.
 */
#include "crmcontacts.h"

#include "clientutil.h"
#include "sqlhelpers.h"

// The order here is the order of the placeholders in SaveContact(). A number column must also be
// named in the numbers list there, or it is bound as text.
const QStringList CrmContactColumns = {
    QStringLiteral("cu_nevelotag"),
    QStringLiteral("cu_vezeteknev"),
    QStringLiteral("cu_keresztnev"),
    QStringLiteral("cu_szuletett_datum"),
    QStringLiteral("cu_szuletett_varos"),
    QStringLiteral("cu_massag"),
    QStringLiteral("cu_suly"),
    QStringLiteral("cu_orszag"),
    QStringLiteral("cu_varos"),
    QStringLiteral("cu_irsz"),
    QStringLiteral("cu_ut"),
    QStringLiteral("cu_hsz"),
    QStringLiteral("cu_tel"),
    QStringLiteral("cu_fax"),
    QStringLiteral("cu_mobil"),
    QStringLiteral("cu_email"),
    QStringLiteral("cu_web"),
    QStringLiteral("cu_munkatel"),
    QStringLiteral("cu_munkahely"),
    QStringLiteral("cu_munkacim"),
    QStringLiteral("cu_adoszam"),
    QStringLiteral("cu_rendszam"),
    QStringLiteral("cu_szamlaszam"),
    QStringLiteral("cu_nem"),
    QStringLiteral("cu_media"),
};

QString CrmBirthDate(const QString& typed) {
    // The word counts anywhere in the text and in any case, so "NULL" too gives an empty date.
    if (typed.contains(QLatin1String("null"), Qt::CaseInsensitive))
        return QString();
    QString s = typed;
    for (const char* c : {" ", ".", "-", "/"})
        s.remove(QLatin1String(c));
    return s;
}

// ---- The card --------------------------------------------------------------------------------------

CrmContactService::CrmContactService(DbConnection& connection) : m_db(connection) {}

bool CrmContactService::LoadContact(int contactId, DataSet* ugyfelQ) {
    m_db.clearError();
    QString err;
    const bool found = SqlSelect(
        ugyfelQ, Sql(QStringLiteral("SELECT * FROM kv_crm_ugyfelek WHERE cu_id = ?"), {contactId}), err);
    if (!err.isEmpty())
        m_db.setError(err);
    // A contact that does not exist gives false with an empty lastError(), which tells it from a
    // failed select.
    return found;
}

int CrmContactService::SaveContact(int contactId, const QVariantMap& values) {
    m_db.clearError();
    QVariantList bound;
    // A value left out is 0 for a number column and an empty text for the others.
    static const QStringList numbers = {QStringLiteral("cu_massag"), QStringLiteral("cu_suly"),
                                        QStringLiteral("cu_irsz"), QStringLiteral("cu_nem")};
    for (const QString& c : CrmContactColumns) {
        const QVariant v = values.value(c);
        if (numbers.contains(c))
            bound << v.toInt();
        else {
            const QString t = v.toString();
            bound << (t.isNull() ? QStringLiteral("") : t); // an empty text, never NULL
        }
    }
    if (contactId != 0) {
        QStringList sets;
        for (const QString& c : CrmContactColumns)
            sets << c + QStringLiteral(" = ?");
        // The id is bound last because its placeholder follows those of the 25 columns: it is
        // value 26.
        bound << contactId;
        if (!m_db.modify(Sql(QStringLiteral("UPDATE kv_crm_ugyfelek SET %1 WHERE cu_id = ?")
                                 .arg(sets.join(QStringLiteral(", "))),
                             bound)))
            return 0;
        return contactId;
    }
    QStringList marks;
    for (int i = 0; i < CrmContactColumns.size(); ++i)
        marks << QStringLiteral("?");
    if (!m_db.insert(
            Sql(QStringLiteral("INSERT INTO kv_crm_ugyfelek (cu_id, %1) VALUES (0, %2)")
                    .arg(CrmContactColumns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                bound)))
        return 0;
    return m_db.lastInsertId();
}

// ---- The list ------------------------------------------------------------------------------------------

CrmContactList::CrmContactList(DbConnection& connection, QObject* parent)
    : QObject(parent), m_connection(connection), m_usrQ(&connection), m_q(&connection) {
    m_usrQ.setKeyField(QStringLiteral("cu_id"));
}

bool CrmContactList::BuildLetterBar() {
    m_error.clear();
    m_letters.clear();
    QString err;
    const bool any = SqlSelect(
        &m_q,
        Sql(QStringLiteral("select cu_elso as elso from kv_crm_ugyfelek group by cu_elso order by cu_elso")),
        err);
    if (!err.isEmpty()) {
        m_error = err;
        // The letters were cleared above, so listeners find an empty bar instead of the old
        // letters.
        emit letterBarChanged();
        return false;
    }
    m_letters << QLatin1Char('*');
    if (any)
        for (int i = 0; i < m_q.recordCount(); ++i) {
            const QString initial = m_q.valueAt(i, 0).toString();
            m_letters << (initial.isEmpty() ? QChar() : initial.at(0));
        }
    // With the initials A and B the list is '*', A, B (size 3) and A becomes current; with A alone
    // it is '*', A (size 2) and '*' is taken. No contacts are read here, so the first filter call
    // for this letter has to be forced.
    m_current = m_letters.size() >= 3 ? m_letters.at(1) : QChar(QLatin1Char('*'));
    emit letterBarChanged();
    return true;
}

bool CrmContactList::FilterByInitial(int key, bool force) {
    return FilterByLetter(InitialOfKey(key), force);
}

bool CrmContactList::FilterByLetter(QChar letter, bool force) {
    // A null letter passes even when it is not on the bar, since it lists every contact as '*'
    // does.
    if (!letter.isNull() && !m_letters.contains(letter))
        return false;
    if (letter == m_current && !force)
        return false;
    m_current = letter;
    m_error.clear();
    // The columns the list shows, by surname and given name: the order of the index that holds them.
    const QString columns = QStringLiteral("select cu_id, cu_vezeteknev, cu_keresztnev, cu_tel, cu_email "
                                           "from kv_crm_ugyfelek ");
    const Sql sql =
        letter.isNull() || letter == QLatin1Char('*')
            ? Sql(columns + QStringLiteral("order by cu_vezeteknev, cu_keresztnev"))
            : Sql(columns + QStringLiteral("where cu_elso = ? order by cu_vezeteknev, cu_keresztnev"),
                  {QString(letter)});
    QString err;
    // The returned flag is not used: a list without contacts has still been read. Only an error
    // text means failure.
    SqlSelect(&m_usrQ, sql, err);
    if (!err.isEmpty()) {
        m_error = err;
        return false;
    }
    return true;
}
