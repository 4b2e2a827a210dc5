#pragma once

#include "dataset.h"

#include <QChar>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class DbConnection;
class QAbstractButton;

// One button of an initial-letter bar: its letter ('*' for all, a null QChar for clients without a
// surname) and the button a screen made for it.
struct S_betuk {
    QChar letter;
    QAbstractButton* button = nullptr;
};

// The client list usrQ (the active clients of one surname initial, from kw_ugyfelek_ossz), the
// letters of its initial bar, and the two lists loaded with it: the client categories (ukatQ) and the
// group memberships of all clients (uuQ). The client screen shows them; the client-name edits of many
// screens filter usrQ by the letter typed and pop the quick-locate over it.
//
// Initials are compared folded (Ö, Ő, Ó count as O; Ü, Ű, Ú as U; Á, É, Í as A, E, I), through the
// folded initial that the database keeps for every client, so a surname beginning with any of them is
// reached by its plain letter.
// The columns of kw_ugyfelek_ossz for the clients of the keys, in the keys' order (an empty row for a
// client no longer found), read on the scratch data set: the deferred columns of a long client list.
// False with the database's text in *error when the read failed.
bool FillClientColumns(DataSet& scratch, const QStringList& columns, const QVariantList& keys,
                       std::vector<DataSet::Row>* rows, std::vector<QMetaType>* types, QString* error);

class ClientList : public QObject {
    Q_OBJECT
public:
    explicit ClientList(DbConnection& connection, QObject* parent = nullptr);

    DataSet* usrQ() { return &m_usrQ; }
    DataSet* ukatQ() { return &m_ukatQ; }
    DataSet* uuQ() { return &m_uuQ; }

    void setLanguageCode(const QString& code) { m_languageCode = code; }
    // The database's text of the last failed select ("" when none failed).
    const QString& lastError() const { return m_error; }
    // Every failure of the last OpenLists, in order (the bar's, the list's, the other lists').
    const QStringList& openErrors() const { return m_errors; }

    // Rebuilds the letters from the initials of the active clients: '*' first, then one letter per
    // folded initial in order (a null letter first for clients without a surname). The current letter
    // becomes the first initial when there are two or more, else '*'. False when the read failed (the
    // bar is then empty and the current letter stays).
    bool BuildLetterBar();
    const QList<QChar>& letters() const { return m_letters; }
    QChar currentLetter() const { return m_current; }
    bool hasLetter(QChar letter) const;

    // Refilters the list by a key (see InitialOfKey): nothing happens for a letter that is not on the
    // bar, nor for the current letter unless forced (or unless the list holds another letter than the
    // current one, as after a rebuilt bar). Key 0 and '*' list all active clients. True when the list
    // was read again.
    bool FilterByInitial(int key, bool force);
    // The same with the letter itself (a null QChar or '*' for all).
    bool FilterByLetter(QChar letter, bool force);
    // Filters the list by the client's initial (not forced) and moves it to him; false when there is
    // no such client or he is not in the list.
    bool LocateClient(int clientId);

    // What the title bar shows after a filter: the number of listed clients and the seconds the read
    // took.
    int recordCount() const { return m_usrQ.recordCount(); }
    double lastQuerySeconds() const { return m_lastSeconds; }

    // At login: the letter bar, the list of the current letter, the categories and the memberships.
    bool OpenLists();

signals:
    // The bar's letters changed: the screen rebuilds its buttons.
    void letterBarChanged();
    // The list was read again.
    void listFiltered();

private:
    bool readList(QChar letter);
    bool fillDetails(const QVariantList& keys, std::vector<DataSet::Row>* rows,
                     std::vector<QMetaType>* types);

    DbConnection& m_connection;
    DataSet m_usrQ;
    DataSet m_ukatQ;
    DataSet m_uuQ;
    DataSet m_custQ;
    DataSet m_fillQ;
    QList<QChar> m_letters;
    QChar m_current = QLatin1Char('*');
    QChar m_listLetter = QChar(u'\uffff'); // the letter usrQ was read with (none yet)
    QStringList m_errors;
    QString m_languageCode = QStringLiteral("HU");
    QString m_error;
    double m_lastSeconds = 0;
};
