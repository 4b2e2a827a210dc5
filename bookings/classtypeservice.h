#pragma once

// The class types (kv_oratipus): the register that the class types screen keeps, and the list from
// which the timetable grid places a class with its duration and the look of its block. Plain
// operations on a connection, without widgets.

#include "deleteguard.h"
#include "registerrows.h"
#include "statementrunner.h"
#include "timetablegrid.h"

#include <QString>

class DataSet;

// The class type form as typed.
struct ClassTypeForm {
    int id = 0; // 0 inserts a new class type
    QString name;
    quint32 color = 0;
    QString duration; // minutes; 30 when it is no number
    quint32 textColor = 0;
    QString size; // points; 10 when it is no number
    bool bold = false;
    bool italic = false;
};

// The look that the list's display column tdemo holds: "color;textcolor;size;bold;italic;".
struct ClassTypeDemo {
    quint32 color = 15780518u;
    quint32 textColor = 0x80000012u;
    int size = 10;
    bool bold = false;
    bool italic = false;
};

class ClassTypeService {
public:
    explicit ClassTypeService(DbConnection& connection);

    const QString& error() const { return m_db.error(); }

    // The list (oratipQ): every class type of every club (the club left out) by name, with tdemo.
    static Sql ListSql();
    // A row of the list as the placement takes it.
    static ClassTypeLook LookOf(const DataSet& list);
    // The five values of tdemo; a missing one, or one that is no number, keeps its default.
    static ClassTypeDemo ParseDemo(const QString& tdemo);

    // "err_otnam" for an empty name; "" when the form may be saved.
    static QString Validate(const ClassTypeForm& form);
    // Validates, then inserts ("orat_save", with the workstation's club) or updates the class type
    // ("orat_upd"; its club stays).
    RegisterSaveResult Save(const ClassTypeForm& form, int clubId);

    // What keeps a class type: the timetable entries of any club and week that use it.
    static const DeleteGuard& Guard();
    // The guard alone: true, *table naming the table, when the class type is used or the count
    // failed.
    bool InUse(int id, QString* table = nullptr);
    DeleteResult Delete(int id);

private:
    StatementRunner m_db;
};
