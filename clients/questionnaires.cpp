/*
 * Builds the SQL for a three-level tree of questionnaires, questions and answer options, and runs
 * the writes to it. The three list statements are only built here, for the caller to run; the type
 * lookup, the saves and the deletes run through the shared m_db. Each of these clears the runner's
 * error first, so lastError() afterwards speaks of the latest call alone. Saves share a helper
 * that picks one of two prepared statements, and deletes share one that runs a list of them in a
 * single transaction.
 */
#include "questionnaires.h"

#include "dbconnection.h"
#include "transaction.h"

#include <QMap>

namespace {
// Answer types above this number are not listed (a stray text must not make a list of millions).
constexpr int MaxAnswerType = 999;
} // namespace

QuestionnaireService::QuestionnaireService(DbConnection& connection) : m_db(connection) {}

Sql QuestionnaireService::QuestionnairesSql() {
    return Sql(QStringLiteral("SELECT * FROM kv_crm_kerdoiv_fejlec ORDER BY ckf_id"));
}

Sql QuestionnaireService::QuestionsSql(int questionnaireId, const QString& languageCode) {
    // The language test belongs to the join, not to WHERE: there it would drop the questions whose
    // type has no text. The parameters follow the order of the placeholders, so the language comes
    // before the questionnaire.
    return Sql(QStringLiteral("SELECT ck_id, LTRIM(ck_kerdes) AS ck_kerdes, lt_text AS tipus, ck_tipus "
                              "FROM kv_crm_kerdes LEFT OUTER JOIN kv_lng_text "
                              "ON lt_code = CONCAT('ktip_', ck_tipus) AND lt_lngcode = ? "
                              "WHERE ckf_id = ? ORDER BY ck_id"),
               {languageCode, questionnaireId});
}

Sql QuestionnaireService::AnswersSql(int questionId) {
    return Sql(QStringLiteral("SELECT * FROM kv_crm_kerdes_tipus WHERE ck_id = ? ORDER BY ckt_id"),
               {questionId});
}

QStringList QuestionnaireService::AnswerTypes(const QString& languageCode) {
    m_db.clearError();
    QStringList items;
    // The database receives \_, a literal underscore; a bare _ in LIKE would match any character.
    if (!m_db.select(Sql(QStringLiteral("SELECT lt_code, lt_text AS text FROM kv_lng_text "
                                        "WHERE lt_code LIKE 'ktip\\_%' AND lt_lngcode = ?"),
                         {languageCode})))
        return items;
    // Sorted by number, so that lastKey() below is the highest type found.
    QMap<int, QString> byNumber;
    DataSet& q = m_db.q();
    for (int i = 0; i < q.recordCount(); ++i) {
        const QString code = q.valueAt(i, QStringLiteral("lt_code")).toString();
        bool ok = false;
        const int n = code.mid(5).toInt(&ok);
        // Comparing with the number's own spelling rejects codes such as "ktip_07", which would
        // otherwise parse as 7 and take the place of "ktip_7".
        if (ok && n >= 0 && n <= MaxAnswerType && code.mid(5) == QString::number(n))
            byNumber.insert(n, q.valueAt(i, QStringLiteral("text")).toString());
    }
    // lastKey() must not be called on an empty map.
    if (byNumber.isEmpty())
        return items;
    // Gaps are filled so that an item's index equals its type number: types 0, 1 and 3 give four
    // items, with item 2 empty.
    for (int n = 0; n <= byNumber.lastKey(); ++n)
        items << byNumber.value(n);
    return items;
}

bool QuestionnaireService::save(int id, const Sql& update, const Sql& insert) {
    m_db.clearError();
    return id != 0 ? m_db.modify(update) : m_db.insert(insert);
}

bool QuestionnaireService::SaveQuestionnaire(int id, const QString& name, const QString& login) {
    return save(id,
                Sql(QStringLiteral("UPDATE kv_crm_kerdoiv_fejlec SET ckf_kerdoiv_neve = ?, ckf_login = ?, "
                                   "ckf_datum = NOW() WHERE ckf_id = ?"),
                    {name, login, id}),
                Sql(QStringLiteral("INSERT INTO kv_crm_kerdoiv_fejlec (ckf_id, ckf_kerdoiv_neve, ckf_login, "
                                   "ckf_datum) VALUES (0, ?, ?, NOW())"),
                    {name, login}));
}

// questionnaireId is used for a new question only; an update leaves the question in the
// questionnaire it belongs to.
bool QuestionnaireService::SaveQuestion(int id, int questionnaireId, const QString& text, int type) {
    return save(id,
                Sql(QStringLiteral("UPDATE kv_crm_kerdes SET ck_kerdes = ?, ck_tipus = ? WHERE ck_id = ?"),
                    {text, type, id}),
                Sql(QStringLiteral("INSERT INTO kv_crm_kerdes (ck_id, ckf_id, ck_kerdes, ck_tipus) "
                                   "VALUES (0, ?, ?, ?)"),
                    {questionnaireId, text, type}));
}

// An option also stores its questionnaire's id, which lets DeleteQuestionnaire remove options
// without going through their questions. An update changes the text alone.
bool QuestionnaireService::SaveAnswer(int id, int questionId, int questionnaireId, const QString& text) {
    return save(
        id, Sql(QStringLiteral("UPDATE kv_crm_kerdes_tipus SET ckt_szoveg = ? WHERE ckt_id = ?"), {text, id}),
        Sql(QStringLiteral("INSERT INTO kv_crm_kerdes_tipus (ckt_id, ck_id, ckf_id, ckt_szoveg) "
                           "VALUES (0, ?, ?, ?)"),
            {questionId, questionnaireId, text}));
}

bool QuestionnaireService::deleteAll(const QList<Sql>& statements) {
    m_db.clearError();
    QString err;
    const bool ok = RunInTransaction(
        m_db.connection(),
        [&](Transaction&) {
            // The first statement that fails ends the run, and false tells RunInTransaction that
            // the work did not succeed.
            for (const Sql& s : statements)
                if (!m_db.remove(s))
                    return false;
            return true;
        },
        err);
    // A failed statement has already left its own text in m_db; the transaction's text is used
    // only when there is none.
    if (!ok && m_db.error().isEmpty())
        m_db.setError(err);
    return ok;
}

// The children go first: the foreign keys refuse a parent that still has any.
bool QuestionnaireService::DeleteQuestionnaire(int id) {
    return deleteAll({Sql(QStringLiteral("DELETE FROM kv_crm_kerdes_tipus WHERE ckf_id = ?"), {id}),
                      Sql(QStringLiteral("DELETE FROM kv_crm_kerdes WHERE ckf_id = ?"), {id}),
                      Sql(QStringLiteral("DELETE FROM kv_crm_kerdoiv_fejlec WHERE ckf_id = ?"), {id})});
}

bool QuestionnaireService::DeleteQuestion(int id) {
    return deleteAll({Sql(QStringLiteral("DELETE FROM kv_crm_kerdes_tipus WHERE ck_id = ?"), {id}),
                      Sql(QStringLiteral("DELETE FROM kv_crm_kerdes WHERE ck_id = ?"), {id})});
}

bool QuestionnaireService::DeleteAnswer(int id) {
    return deleteAll({Sql(QStringLiteral("DELETE FROM kv_crm_kerdes_tipus WHERE ckt_id = ?"), {id})});
}
