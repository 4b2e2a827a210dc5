#pragma once

// The questionnaires of the CRM module, in three levels: the questionnaire (a name, who saved it last
// and when), its questions with their answer types, and the answer options of each question. No club
// column: every club sees every questionnaire. An answer type n is the language text "ktip_<n>".

#include "sql.h"
#include "statementrunner.h"

#include <QString>
#include <QStringList>

class DbConnection;

class QuestionnaireService {
public:
    explicit QuestionnaireService(DbConnection& connection);

    const QString& lastError() const { return m_db.error(); }

    // The three lists: every questionnaire; the questions of one with their answer types' texts in
    // the language (leading blanks of a question not shown, a type without a text empty); the options
    // of one question.
    static Sql QuestionnairesSql();
    static Sql QuestionsSql(int questionnaireId, const QString& languageCode);
    static Sql AnswersSql(int questionId);

    // The answer types of the language, by their number: item n is the text of "ktip_<n>" (an empty
    // text where a number has none). Empty when the language has no answer type; a failed read leaves
    // the reason in lastError().
    QStringList AnswerTypes(const QString& languageCode);

    // Each updates the row of a non-zero id or inserts a new row (id 0); false with the database's
    // text when the statement failed. A questionnaire records the login and the server's time.
    bool SaveQuestionnaire(int id, const QString& name, const QString& login);
    bool SaveQuestion(int id, int questionnaireId, const QString& text, int type);
    bool SaveAnswer(int id, int questionId, int questionnaireId, const QString& text);

    // A questionnaire with its questions and their options, a question with its options, an option:
    // each in one transaction, so that a failure leaves everything as it was.
    bool DeleteQuestionnaire(int id);
    bool DeleteQuestion(int id);
    bool DeleteAnswer(int id);

private:
    bool save(int id, const Sql& update, const Sql& insert);
    bool deleteAll(const QList<Sql>& statements);

    StatementRunner m_db;
};
