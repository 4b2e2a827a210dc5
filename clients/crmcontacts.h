#pragma once

// The CRM contacts: a register of its own beside the clients (kv_crm_ugyfelek, no club column: every
// club sees every contact), its list by the folded initial of the surname with its letter bar, and
// the card's reading and saving.

#include "dataset.h"
#include "statementrunner.h"

#include <QChar>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class DbConnection;

// The columns that the card writes, in table order (every column but the id).
extern const QStringList CrmContactColumns;

// The birth date as stored: the typed text without blanks, ".", "-" and "/" ("1985. 03. 08" gives
// "19850308"); empty when the text holds "null".
QString CrmBirthDate(const QString& typed);

class CrmContactService {
public:
    explicit CrmContactService(DbConnection& connection);

    const QString& lastError() const { return m_db.error(); }

    // The contact's row into the data set; true when it was found. A failed select leaves the data set
    // as it was and the database's text in lastError().
    bool LoadContact(int contactId, DataSet* ugyfelQ);
    // Updates the contact (id not 0) or inserts a new one (id 0) with the values of CrmContactColumns
    // (texts as typed, the numbers already read). Returns the contact's id (the new one after an
    // insert), 0 when the statement failed.
    int SaveContact(int contactId, const QVariantMap& values);

private:
    StatementRunner m_db;
};

// The contact list usrQ of one surname initial (the columns the list shows: cu_id, cu_vezeteknev,
// cu_keresztnev, cu_tel, cu_email) and the letters of its bar. Initials are folded as the
// client list folds them (Á, É, Í, Ó, Ö, Ő, Ú, Ü, Ű to their plain letters) through the initial that
// the database keeps for every contact, so every surname is under a letter.
class CrmContactList : public QObject {
    Q_OBJECT
public:
    explicit CrmContactList(DbConnection& connection, QObject* parent = nullptr);

    DataSet* usrQ() { return &m_usrQ; }
    const QString& lastError() const { return m_error; }

    // '*' first, then one letter per initial in order (a null letter for contacts without a
    // surname). The current letter becomes the first initial's when there are two or more buttons
    // besides '*', else '*'. A failed read leaves no letter at all (and the current letter as it was).
    bool BuildLetterBar();
    const QList<QChar>& letters() const { return m_letters; }
    QChar currentLetter() const { return m_current; }

    // Reads the list of a key (InitialOfKey) or a letter: nothing for a letter that is not on the bar,
    // nor for the current letter unless forced; a null letter and '*' list every contact. True when
    // the list was read.
    bool FilterByInitial(int key, bool force);
    bool FilterByLetter(QChar letter, bool force);

signals:
    void letterBarChanged();

private:
    DbConnection& m_connection;
    DataSet m_usrQ;
    DataSet m_q;
    QList<QChar> m_letters;
    QChar m_current = QLatin1Char('*');
    QString m_error;
};
