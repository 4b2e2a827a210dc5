/*
 * Runs SQL that is typed, scripted or built for a chosen table, and starts the upkeep of the
 * language texts. The screen's own statements all put their result into the one data set adminQ,
 * so the grid shows whichever ran last, and the result lines must be read before the next
 * statement. Commands that end with a success message go through F_Main->SqlText and SqlRun(); the
 * script and the table check call SqlExec() and SqlSelect() and handle the error text themselves.
 * ListTables() has to run before a table command, since a chosen name counts only if m_tables
 * holds it. The button frame reaches the console through the global FR_admin at each press.
 */
#include "admin.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "main.h"
#include "sqlhelpers.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

TFR_admin* FR_admin = nullptr;
TFR_adminbutt* FR_adminbutt = nullptr;

namespace {
const QString CommandOk = QStringLiteral("Parancs OK!");

// A result's first columns go to the result lines only below this many rows.
constexpr int LinesBelow = 100;

QListWidget* ListBox(QWidget* parent, const char* name, const QRect& geometry) {
    return Ctl<QListWidget>(parent, name, "TListBox", geometry);
}
} // namespace

// One pass with one index: each branch takes its whole token and leaves i on the token's last
// character, so the loop's ++i goes on behind it. Only a ';' that the outer loop meets ends a
// statement. For example "select ';'; -- x", a line feed and "; drop t" give "select ';'" and
// "drop t"; the piece between them holds only a comment and is dropped.
QStringList SplitSqlScript(const QString& script) {
    QStringList out;
    QString current;
    bool meaningful = false; // the statement holds more than blanks and comments
    const qsizetype n = script.size();
    // Both variables are reset even when the piece is dropped, or its comment text would open the
    // next statement.
    auto finish = [&] {
        if (meaningful)
            out << current.trimmed();
        current.clear();
        meaningful = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        const QChar next = i + 1 < n ? script[i + 1] : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // A quoted text or name: its own quote doubled, or (not in a name) a backslash escape,
            // does not end it.
            meaningful = true;
            current += c;
            // A quote that is never closed takes the rest of the script, each ';' included, and
            // the loop ends with i at n.
            for (++i; i < n; ++i) {
                const QChar q = script[i];
                current += q;
                if (q == QLatin1Char('\\') && c != QLatin1Char('`') && i + 1 < n) {
                    current += script[++i];
                } else if (q == c) {
                    // In 'a''b' both middle quotes are copied and the text goes on; a single quote
                    // leaves the inner loop with i standing on it.
                    if (i + 1 < n && script[i + 1] == c)
                        current += script[++i];
                    else
                        break;
                }
            }
        } else if (c == QLatin1Char('#') || (c == QLatin1Char('-') && next == QLatin1Char('-') &&
                                             (i + 2 >= n || script[i + 2].isSpace()))) {
            // A comment to the end of the line.
            while (i < n && script[i] != QLatin1Char('\n'))
                current += script[i++];
            // The line feed is kept, as it ends the comment: without it the next line of the same
            // statement would become part of the comment.
            if (i < n)
                current += script[i];
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // A comment up to "*/"; one written "/*!" is text the server runs.
            if (i + 2 < n && script[i + 2] == QLatin1Char('!'))
                meaningful = true;
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed comment runs to the end of the script.
            const qsizetype stop = end < 0 ? n : end + 2;
            current += script.mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char(';')) {
            finish();
        } else {
            if (!c.isSpace())
                meaningful = true;
            current += c;
        }
    }
    // Text behind the last ';' is a statement too, so the last one needs no ';'.
    finish();
    return out;
}

TFR_admin::TFR_admin() : TFrameBase("TFR_admin", "FR_admin") {
    // Without a main form the data set has no connection; Allowed() is false then, and the
    // handlers stop before they use F_Main.
    adminQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    adminQ->setObjectName(QStringLiteral("adminQ"));

    mQ = Memo(this, "mQ", QRect(4, 4, 440, 150));
    mQ->installEventFilter(this);
    lb_tables = ListBox(this, "lb_tables", QRect(450, 4, 222, 150));
    lb_cmds = ListBox(this, "lb_cmds", QRect(4, 158, 668, 80));
    connect(lb_tables, &QListWidget::itemDoubleClicked, this, [this] { lb_tablesDblClick(); });
    connect(lb_cmds, &QListWidget::itemDoubleClicked, this, [this] { lb_cmdsDblClick(); });
    DBGrid1 = DBGrid(this, "DBGrid1", QRect(4, 242, 668, 250));
    DBGrid1->setDataSet(adminQ);
    m_datas = Memo(this, "m_datas", QRect(4, 496, 440, 148));
    SetShowsData(m_datas);
    l_lng = Label(this, "l_lng", QStringLiteral("Nyelv :"), QRect(450, 500, 60, 16));
    e_lng = Edit(this, "e_lng", QRect(512, 497, 60, 21));
    e_lng->setText(QStringLiteral("hu"));
    l_lngcode = Label(this, "l_lngcode", QStringLiteral("Kód :"), QRect(450, 526, 60, 16));
    e_lngcode = Edit(this, "e_lngcode", QRect(512, 523, 160, 21));
    l_text = Label(this, "l_text", QStringLiteral("Szöveg :"), QRect(450, 552, 60, 16));
    e_text = Edit(this, "e_text", QRect(512, 549, 160, 21));
}

// False without a main form as well, so a caller that got true may use F_Main without a test of
// its own.
bool TFR_admin::Allowed() {
    return F_Main && F_Main->AdministrationAllowed();
}

void TFR_admin::FrameShown() {
    ListTables();
}

// When the query fails, the old names stay both on the screen and in m_tables. The two are
// replaced together because chosenTable() compares them.
void TFR_admin::ListTables() {
    if (!Allowed())
        return;
    F_Main->SqlText = Sql("show tables");
    if (!F_Main->SqlRun(adminQ))
        return;
    lb_tables->clear();
    m_tables.clear();
    for (int r = 0; r < adminQ->recordCount(); ++r)
        m_tables << adminQ->valueAt(r, 0).toString();
    lb_tables->addItems(m_tables);
}

bool TFR_admin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mQ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            RunTyped();
            // The key counts as handled even when the run fails, so no line break enters the memo.
            return true;
        }
    }
    return TFrameBase::eventFilter(watched, event);
}

// The caller must have asked Allowed(), as F_Main is used untested. The text enters the history
// before it runs, so a failed statement can be fetched back and corrected. Blank text gives false,
// and the callers then show no success message.
bool TFR_admin::runText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    lb_cmds->addItem(trimmed);
    // Typed SQL runs as it stands on the operator's connection; the log masks its passwords.
    F_Main->SqlText = Sql(text);
    return F_Main->SqlRun(adminQ);
}

bool TFR_admin::RunTyped() {
    if (!Allowed())
        return false;
    if (!runText(mQ->toPlainText()))
        return false;
    F_Main->AddMessage(CommandOk, 1, false);
    return true;
}

// Reads adminQ, so it has to follow the statement directly. From 100 rows on it returns before the
// clear and the lines of an earlier result stay; 99 rows are still listed.
void TFR_admin::resultLines() {
    if (adminQ->recordCount() >= LinesBelow)
        return;
    m_datas->clear();
    QStringList lines;
    for (int r = 0; r < adminQ->recordCount(); ++r)
        lines << adminQ->valueAt(r, 0).toString();
    m_datas->setPlainText(lines.join(QLatin1Char('\n')));
}

// F1 to F4 share one pattern: the rule, a message, then the work in the main form. The message
// therefore tells that the work begins, not that it succeeded.
void TFR_admin::RebuildLanguage() {
    if (!Allowed())
        return;
    F_Main->AddMessage(QStringLiteral("Exporting!"), 1, false);
    // F1 to F3 work on the main form's language; the code typed in e_lng counts only for F6 and
    // F7.
    F_Main->RebuildLanguageTable(F_Main->LanguageCode);
}

void TFR_admin::ApplyLanguage() {
    if (!Allowed())
        return;
    F_Main->AddMessage(QStringLiteral("Importing!"), 1, false);
    F_Main->ApplyComponentTexts(F_Main->LanguageCode);
}

void TFR_admin::LoadMessages() {
    if (!Allowed())
        return;
    F_Main->AddMessage(QStringLiteral("Loading!"), 1, false);
    F_Main->LoadMessageTexts(F_Main->LanguageCode);
}

void TFR_admin::EnableMenus() {
    if (!Allowed())
        return;
    F_Main->AddMessage(QStringLiteral("Enabling!"), 1, false);
    F_Main->EnableModuleButtons();
}

void TFR_admin::RunWithLines() {
    if (!Allowed() || !runText(mQ->toPlainText()))
        return;
    resultLines();
    F_Main->AddMessage(CommandOk, 1, false);
}

// Only an empty text counts as missing; a blank passes.
bool TFR_admin::messageFieldsFilled() {
    if (!e_lng->text().isEmpty() && !e_lngcode->text().isEmpty() && !e_text->text().isEmpty())
        return true;
    F_Main->AddMessage(QStringLiteral("Minden mezőt ki kell tölteni!"), 0, false);
    return false;
}

void TFR_admin::SaveNewMessage() {
    if (!Allowed() || !messageFieldsFilled())
        return;
    F_Main->SqlText = Sql("insert into kv_lng_text (lt_lngcode, lt_code, lt_text) values (?, ?, ?)",
                          {e_lng->text(), e_lngcode->text(), e_text->text()});
    if (F_Main->SqlRun(adminQ))
        F_Main->AddMessage(CommandOk, 1, false);
}

void TFR_admin::ChangeMessage() {
    if (!Allowed() || !messageFieldsFilled())
        return;
    // The values follow the placeholders: the new text first, then the language and code that
    // select the row.
    F_Main->SqlText = Sql("update kv_lng_text set lt_text = ? where lt_lngcode = ? and lt_code = ?",
                          {e_text->text(), e_lng->text(), e_lngcode->text()});
    if (F_Main->SqlRun(adminQ))
        F_Main->AddMessage(CommandOk, 1, false);
}

void TFR_admin::RunScript() {
    if (!Allowed())
        return;
    // Statement by statement, without a transaction, as far as the first error, which a box shows.
    for (const QString& statement : SplitSqlScript(mQ->toPlainText())) {
        QString error;
        if (!SqlExec(adminQ, Sql(statement), error)) {
            // The error text may quote the statement, so its passwords are masked before the box
            // shows it. The statements before it have run, those behind it are not tried.
            Dialogs::ShowError(window(), QStringLiteral("Kelvorat"), MaskPasswords(error));
            return;
        }
    }
}

QString TFR_admin::chosenTable() const {
    const QListWidgetItem* item = lb_tables->currentItem();
    // The name becomes part of the statement's text, because a table name cannot be a bound value;
    // hence the check against m_tables and the doubled backquotes, which turn a`b into `a``b`.
    if (!item || !m_tables.contains(item->text()))
        return QString();
    QString name = item->text();
    name.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + name + QLatin1Char('`');
}

// Unlike the commands of tableCommand(), this one enters neither the history nor the result lines;
// the answer shows in the grid.
void TFR_admin::RepairTable() {
    if (!Allowed())
        return;
    const QString table = chosenTable();
    if (table.isEmpty())
        return;
    F_Main->SqlText = Sql(QStringLiteral("REPAIR TABLE ") + table);
    if (F_Main->SqlRun(adminQ))
        F_Main->AddMessage(CommandOk, 1, false);
}

// The format holds %1 where the quoted table goes: "show columns from %1 " becomes "show columns
// from `t` " for a table t.
void TFR_admin::tableCommand(const char* format) {
    if (!Allowed())
        return;
    const QString table = chosenTable();
    if (table.isEmpty() || !runText(QString::fromLatin1(format).arg(table)))
        return;
    resultLines();
    F_Main->AddMessage(CommandOk, 1, false);
}

void TFR_admin::QueryTable() {
    tableCommand("select * from %1 ");
}

void TFR_admin::ShowColumns() {
    tableCommand("show columns from %1 ");
}

// Works on the names of the last ListTables(), one statement each, and keeps one row of each
// answer as a line such as "db.t;check;status;OK". The memo is filled after the loop, so it stays
// empty while the checks run.
void TFR_admin::CheckAllTables() {
    if (!Allowed())
        return;
    m_datas->clear();
    QStringList lines;
    for (const QString& name : std::as_const(m_tables)) {
        QString quoted = name;
        quoted.replace(QLatin1Char('`'), QStringLiteral("``"));
        QString error;
        if (!SqlSelect(adminQ, Sql(QStringLiteral("CHECK TABLE `%1` MEDIUM").arg(quoted)), error))
            continue; // a table that cannot be checked does not stop the others
        lines << QStringLiteral("%1;%2;%3;%4")
                     .arg(adminQ->value(0).toString(), adminQ->value(1).toString(),
                          adminQ->value(2).toString(), adminQ->value(3).toString());
    }
    m_datas->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFR_admin::lb_tablesDblClick() {
    if (!Allowed() || !lb_tables->currentItem())
        return;
    const QString text = mQ->toPlainText();
    const QString name = lb_tables->currentItem()->text();
    // An empty memo takes the name alone, so that it does not begin with an empty line. The name
    // goes in without backquotes.
    mQ->setPlainText(text.isEmpty() ? name : text + QLatin1Char('\n') + name);
}

void TFR_admin::lb_cmdsDblClick() {
    if (!Allowed() || !lb_cmds->currentItem())
        return;
    mQ->setPlainText(lb_cmds->currentItem()->text());
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_adminbutt::TFR_adminbutt() : TButtonFrameBase("TFR_adminbutt", "FR_adminbutt") {
    gb_admin = CreateGroup("gb_admin", QStringLiteral("[ Adminisztrátori műveletek ]"));
    // One row for each key. The last field is the address of the member, because the button itself
    // is made only in the loop below.
    struct Key {
        int n;
        const char* name;
        const char* caption;
        void (TFR_admin::*action)();
        QPushButton** button;
    };
    const Key keys[] = {
        {1, "sb_admin_1", "F1 - Nyelvi csomag összeállítás", &TFR_admin::RebuildLanguage, &sb_admin_1},
        {2, "sb_admin_2", "F2 - Nyelvi csomag betöltése", &TFR_admin::ApplyLanguage, &sb_admin_2},
        {3, "sb_admin_3", "F3 - Üzenetek betöltése", &TFR_admin::LoadMessages, &sb_admin_3},
        {4, "sb_admin_4", "F4 - Menüpontok\nengedélyezése", &TFR_admin::EnableMenus, &sb_admin_4},
        {5, "sb_admin_5", "F5 - Parancs futtatás", &TFR_admin::RunWithLines, &sb_admin_5},
        {6, "sb_admin_6", "F6 - Új üzenet mentése", &TFR_admin::SaveNewMessage, &sb_admin_6},
        {7, "sb_admin_7", "F7 - Üzenet módosítása", &TFR_admin::ChangeMessage, &sb_admin_7},
        {8, "sb_admin_8", "F8 - Script", &TFR_admin::RunScript, &sb_admin_8},
        {9, "sb_admin_9", "F9 - Repair table", &TFR_admin::RepairTable, &sb_admin_9},
        {10, "sb_admin_10", "F10 - Tábla lekérdezés", &TFR_admin::QueryTable, &sb_admin_10},
        {11, "sb_admin_11", "F11 - Show columns from ...", &TFR_admin::ShowColumns, &sb_admin_11},
    };
    for (const Key& k : keys) {
        // Copied out of the row, because k refers to a local table that is gone by the time the
        // button is pressed.
        const auto action = k.action;
        *k.button = AddKeyButton(k.n, k.name, QString::fromUtf8(k.caption), [action](QObject*) {
            if (FR_admin)
                (FR_admin->*action)();
        });
    }
    // F12 works by click only: its key is not entered in the function-key table.
    sb_admin_12 = NameKeyButton(12, "sb_admin_12", QStringLiteral("F12 - Check all table"));
    connect(sb_admin_12, &QPushButton::clicked, this, [this] {
        if (sb_admin_12->isEnabled() && FR_admin)
            FR_admin->CheckAllTables();
    });
}
