/*
 * Keeps a row of a data set and a group of edits in step, and builds the SQL that stores the edits
 * from the layout given to SetRegister, which must come before any loading or saving. A move in
 * the data set calls ShowCurrent, which fills the edits; SaveRecord goes the other way, checking
 * and reading the edits, writing the row and then moving the list to it. The id edit carries the
 * state between them: empty or 0 makes the next save an insert. Statements, errors and messages go
 * through F_Main.
 */
#include "registerscreen.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "main.h"
#include "sqlhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TRegisterFrame::TRegisterFrame(const char* className, const char* instanceName, QWidget* parent)
    : TFrameBase(className, instanceName, parent) {
    query = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    grid = new DbGrid(this);
    grid->setDataSet(query);
    // Each move to another row refills the edits, so typed text that was not saved is replaced.
    connect(query, &DataSet::afterScroll, this, [this] { ShowCurrent(); });
}

void TRegisterFrame::SetRegister(const RegisterLayout& layout) {
    m_layout = layout;
    query->setKeyField(layout.keyColumn);
}

bool TRegisterFrame::LoadList() {
    if (m_layout.listSql) {
        // The statement must return the key and each field's column under the layout's names,
        // because ShowCurrent reads them by name.
        F_Main->SqlText = m_layout.listSql();
    } else {
        // With key "id", fields "name" and "price", table "goods" and order "name" this gives
        // "select id, name, price from goods order by name". A listOnly column is selected too, so
        // one from another table needs listSql.
        QStringList columns{m_layout.keyColumn};
        for (const RegisterField& f : std::as_const(m_layout.fields))
            columns << f.column;
        QString text =
            QStringLiteral("select %1 from %2").arg(columns.join(QStringLiteral(", ")), m_layout.table);
        if (!m_layout.orderBy.isEmpty())
            text += QStringLiteral(" order by ") + m_layout.orderBy;
        F_Main->SqlText = Sql(text);
    }
    const bool ok = F_Main->SqlRun(query);
    ShowCurrent();
    return ok;
}

QVariant TRegisterFrame::fieldValue(const RegisterField& f) const {
    QString text;
    if (auto e = qobject_cast<QLineEdit*>(f.edit))
        text = e->text();
    else if (auto m = qobject_cast<QPlainTextEdit*>(f.edit))
        text = m->toPlainText();
    else if (auto c = qobject_cast<QComboBox*>(f.edit)) {
        // The item's data wins over its text; an item without data, or no selection, falls through
        // to the number in the text.
        if (f.kind == RegisterField::Integer && c->currentData().isValid())
            return c->currentData().toInt();
        text = c->currentText();
    } else if (auto b = qobject_cast<QCheckBox*>(f.edit))
        return b->isChecked() ? 1 : 0;
    switch (f.kind) {
    case RegisterField::Integer:
        // Text that is not a whole number gives 0: " 12 " is stored as 12, "12a" as 0.
        return text.trimmed().toInt();
    case RegisterField::Flag:
        return text.trimmed().toInt() != 0 ? 1 : 0;
    case RegisterField::Text:
        break;
    }
    return text.isNull() ? QStringLiteral("") : text; // an empty edit is an empty text, not NULL
}

bool TRegisterFrame::fieldEmpty(const RegisterField& f) const {
    if (auto e = qobject_cast<QLineEdit*>(f.edit))
        return e->text().trimmed().isEmpty();
    if (auto m = qobject_cast<QPlainTextEdit*>(f.edit))
        return m->toPlainText().trimmed().isEmpty();
    // A combo box is empty only with no item selected and no text typed. Check boxes are never
    // empty, so a requiredKey on one has no effect.
    if (auto c = qobject_cast<QComboBox*>(f.edit))
        return c->currentIndex() < 0 && c->currentText().trimmed().isEmpty();
    return false;
}

void TRegisterFrame::setFieldValue(const RegisterField& f, const QVariant& value) {
    if (auto e = qobject_cast<QLineEdit*>(f.edit))
        e->setText(value.isNull() ? QString() : value.toString());
    else if (auto m = qobject_cast<QPlainTextEdit*>(f.edit))
        m->setPlainText(value.toString());
    else if (auto c = qobject_cast<QComboBox*>(f.edit)) {
        // A value that is not in the list gives -1, which clears the selection. NULL counts as 0
        // for an Integer field, so it selects the item whose data is 0 if there is one.
        const int at =
            f.kind == RegisterField::Integer ? c->findData(value.toInt()) : c->findText(value.toString());
        c->setCurrentIndex(at);
    } else if (auto b = qobject_cast<QCheckBox*>(f.edit))
        b->setChecked(value.toInt() != 0);
}

void TRegisterFrame::ShowCurrent() {
    const bool row = query->isOpen() && query->recNo() >= 0;
    if (m_layout.idEdit)
        m_layout.idEdit->setText(row ? query->str(m_layout.keyColumn) : QString());
    for (const RegisterField& f : std::as_const(m_layout.fields))
        setFieldValue(f, row ? query->value(f.column) : QVariant());
    ShowEditsFromStart(this);
}

// Only the edits change: the data set stays on its row and nothing is written until SaveRecord,
// which inserts because the id edit is empty.
void TRegisterFrame::NewRecord() {
    if (m_layout.idEdit)
        m_layout.idEdit->clear();
    for (const RegisterField& f : std::as_const(m_layout.fields))
        setFieldValue(f, QVariant());
    if (!m_layout.fields.isEmpty() && m_layout.fields.first().edit)
        m_layout.fields.first().edit->setFocus();
}

int TRegisterFrame::CurrentId() const {
    if (m_layout.idEdit) {
        bool ok = false;
        // A typed "0" is a valid number and returns 0, while an empty edit fails the conversion
        // and falls back to the grid's row, also after NewRecord.
        const int id = m_layout.idEdit->text().trimmed().toInt(&ok);
        if (ok)
            return id;
    }
    if (query->isOpen() && query->recNo() >= 0)
        return query->toInt(m_layout.keyColumn);
    return 0;
}

bool TRegisterFrame::SaveRecord() {
    // Unlike CurrentId, this never falls back to the grid's row: without a number in an id edit
    // the save is an insert.
    int id = 0;
    if (m_layout.idEdit)
        id = m_layout.idEdit->text().trimmed().toInt();
    for (const RegisterField& f : std::as_const(m_layout.fields)) {
        if (!f.requiredKey.isEmpty() && fieldEmpty(f)) {
            F_Main->AddMessage(f.requiredKey, 0, true);
            if (f.edit)
                f.edit->setFocus();
            return false;
        }
    }
    if (m_layout.validate && !m_layout.validate())
        return false;
    // Columns and values must grow in pairs, since the question marks are bound by position.
    QStringList columns;
    QVariantList values;
    for (const RegisterField& f : std::as_const(m_layout.fields)) {
        if (f.listOnly)
            continue;
        columns << f.column;
        values << fieldValue(f);
    }
    for (const auto& [column, value] : std::as_const(m_layout.fixedValues)) {
        columns << column;
        values << value;
    }
    bool ok;
    if (id != 0) {
        QStringList sets;
        for (const QString& c : std::as_const(columns))
            sets << c + QStringLiteral(" = ?");
        // The id goes last because its mark stands last: "update goods set name = ?, price = ?
        // where id = ?".
        values << id;
        ok = SqlModifyRefresh(
            query,
            Sql(QStringLiteral("update %1 set %2 where %3 = ?")
                    .arg(m_layout.table, sets.join(QStringLiteral(", ")), m_layout.keyColumn),
                values),
            F_Main->LastError);
    } else {
        if (!m_layout.clubColumn.isEmpty()) {
            columns << m_layout.clubColumn;
            values << F_Main->ClubId;
        }
        // One mark for each column; the key has none, as its 0 is written into the text: "insert
        // into goods (id, name) values (0, ?)".
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        ok = SqlInsertRefresh(
            query,
            Sql(QStringLiteral("insert into %1 (%2, %3) values (0, %4)")
                    .arg(m_layout.table, m_layout.keyColumn, columns.join(QStringLiteral(", ")),
                         marks.join(QStringLiteral(", "))),
                values),
            F_Main->LastError);
    }
    if (!ok) {
        F_Main->ShowDbError(F_Main->LastError);
        return false;
    }
    const bool inserted = id == 0;
    if (inserted)
        id = F_Main->GetLastInsertId(F_Main->custQ);
    // The locate below needs an open list; a failed load does not undo the save.
    if (!query->isOpen())
        LoadList();
    F_Main->LocateInt(query, m_layout.keyColumn, id);
    // Brings the new id into the id edit, so that saving again updates the row instead of
    // inserting a second one.
    ShowCurrent();
    const QString& key = inserted || m_layout.updatedKey.isEmpty() ? m_layout.savedKey : m_layout.updatedKey;
    if (!key.isEmpty())
        F_Main->AddMessage(key, 1, true);
    return true;
}

bool TRegisterFrame::IsReferenced(int id) {
    const QString table = FirstReferencingTable(F_Main->custQ, m_layout.guards, id, &F_Main->LastError);
    if (table.isEmpty())
        return false;
    // This text is already translated and complete, so the last argument is false; calls that pass
    // a message key give true.
    F_Main->AddMessage(FormatDelRef(F_Main->GetLngText(QStringLiteral("delref")), table), 0, false);
    return true;
}

bool TRegisterFrame::DeleteRecord() {
    const int id = CurrentId();
    if (id == 0)
        return false;
    const DeleteResult r =
        DeleteWithGuard(DeleteGuard{m_layout.table, m_layout.keyColumn, m_layout.guards, {}}, id,
                        DeleteDialogue{m_layout.deletedKey, QString(), {}});
    if (r.outcome != DeleteOutcome::Deleted)
        return false;
    QString err;
    // A failed refresh is shown, but the result stays true because the row is already deleted.
    if (query->isOpen() && !query->refresh(&err))
        F_Main->ShowDbError(err);
    ShowCurrent();
    return true;
}

DeleteResult DeleteWithGuard(const DeleteGuard& guard, int id, const DeleteDialogue& dialogue) {
    return TellDeleteResult(GuardedDelete(*F_Main->DB, guard, id), id, dialogue);
}

// The outcome stays Referenced after a deactivation; the caller learns of it from deactivated.
DeleteResult TellDeleteResult(DeleteResult r, int id, const DeleteDialogue& dialogue) {
    switch (r.outcome) {
    case DeleteOutcome::Nothing:
        break;
    case DeleteOutcome::Failed:
        F_Main->ShowDbError(r.error);
        break;
    case DeleteOutcome::Deleted:
        if (!dialogue.deletedKey.isEmpty())
            F_Main->AddMessage(dialogue.deletedKey, 1, true);
        break;
    case DeleteOutcome::Referenced:
        if (!r.reasonKey.isEmpty())
            F_Main->AddMessage(r.reasonKey, 0, true);
        else
            F_Main->AddMessage(FormatDelRef(F_Main->GetLngText(QStringLiteral("delref")), r.refTable), 0,
                               false);
        // The question is asked only when there is also a function to carry out a Yes.
        if (!dialogue.deactivateKey.isEmpty() && dialogue.deactivate &&
            F_Main->AskYesNo(dialogue.deactivateKey))
            r.deactivated = dialogue.deactivate(id);
        break;
    }
    return r;
}

bool TRegisterFrame::AskAndDelete() {
    // Checked first so that no question appears when there is no row to delete.
    if (CurrentId() == 0)
        return false;
    if (!F_Main->AskYesNo(m_layout.confirmKey))
        return false;
    return DeleteRecord();
}

void TRegisterFrame::FrameShown() {
    // A list that is already open keeps its rows and position when the screen is shown again.
    if (!query->isOpen())
        LoadList();
    grid->setFocus();
}

QPushButton* AddSaveButton(TButtonFrameBase* buttons, TRegisterFrame* screen, int key, const char* name,
                           const QString& caption) {
    // The button holds a plain pointer to the screen, so the screen must outlive it.
    return buttons->AddKeyButton(key, name, caption, [screen](QObject*) { screen->SaveRecord(); });
}

QPushButton* AddNewButton(TButtonFrameBase* buttons, TRegisterFrame* screen, int key, const char* name,
                          const QString& caption) {
    return buttons->AddKeyButton(key, name, caption, [screen](QObject*) { screen->NewRecord(); });
}

QPushButton* AddDeleteButton(TButtonFrameBase* buttons, TRegisterFrame* screen, int key, const char* name,
                             const QString& caption) {
    // Calls AskAndDelete, since DeleteRecord would delete without the question.
    return buttons->AddKeyButton(key, name, caption, [screen](QObject*) { screen->AskAndDelete(); });
}
