// The message line, the message texts and component texts of the current language, and the rights
// to single controls.

#include "main.h"

#include "applog.h"
#include "clock.h"
#include "dataset.h"
#include "dbconnection.h"
#include "dialogs.h"
#include "forms.h"
#include "hulocale.h"
#include "logframe.h"
#include "myutil.h"
#include "sqlhelpers.h"
#include "transaction.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QTranslator>
#include <memory>

namespace {

bool isOneOf(const QString& cls, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (cls == QLatin1String(n))
            return true;
    return false;
}

const char* const FocusColorClasses[] = {"TCheckBox", "TRadioButton", "TEdit",          "TMemo",
                                         "TDBGrid",   "TComboBox",    "TDateTimePicker"};

bool isFocusColorClass(const QString& cls) {
    for (const char* n : FocusColorClasses)
        if (cls == QLatin1String(n))
            return true;
    return false;
}

} // namespace

// Focus colours: ControlEnter and ControlExit for the input controls that have no enter and exit
// handlers of their own (a screen that has them sets the property "ownFocusHandlers" and calls
// ControlEnter itself).
class FocusHook : public QObject {
public:
    explicit FocusHook(TF_Main* main) : QObject(main), m_main(main) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            m_main->ControlEnter(static_cast<QWidget*>(watched));
        else if (event->type() == QEvent::FocusOut)
            m_main->ControlExit(static_cast<QWidget*>(watched));
        return false;
    }

private:
    TF_Main* m_main;
};

// Rights-edit clicks: FormMouseDown for a press on a hooked control. A disabled control receives no
// clicks of its own: a press on it goes to the hooked container that holds it, which acts on the
// control under the mouse. A Ctrl or Shift press that the rights-edit mode acted on goes no further.
class ClickHook : public QObject {
public:
    explicit ClickHook(TF_Main* main) : QObject(main), m_main(main) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        QWidget* w = static_cast<QWidget*>(watched);
        auto me = static_cast<QMouseEvent*>(event);
        QPoint pos = me->position().toPoint();
        if (!w->isEnabled()) {
            do {
                pos = w->mapToParent(pos);
                w = w->parentWidget();
            } while (w && !w->property("kvClickHooked").toBool());
            if (!w || !w->isEnabled())
                return false;
        }
        const bool editing = m_main->RightsEditMode && !m_main->RightsEditLogin.isEmpty();
        m_main->FormMouseDown(w, me->button(), me->modifiers(), pos.x(), pos.y());
        return editing && (me->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
    }

private:
    TF_Main* m_main;
};

// ---- Message line ---------------------------------------------------------------------------------

void TF_Main::AddMessage(const QString& message, int type, bool translate, const QString& suffix) {
    const QString text = message; // a copy: the caller may pass LastError, which a type 3 empties
    if (text == LastMessageText)
        ++MessageRepeatCount;
    else
        MessageRepeatCount = 0;
    if (MessageRepeatCount >= 3)
        return;
    LastMessageText = text;
    QString shown = translate ? MessageText(text) : text;
    shown += suffix;

    if (dg_msg->rowCount() > 100) {
        MessageRow = 0;
        dg_msg->setRowCount(1);
        for (int c = 0; c < 3; ++c)
            if (QTableWidgetItem* item = dg_msg->item(0, c))
                item->setText(QString());
    }
    dg_msg->setRowCount(MessageRow + 1);
    auto cell = [this](int column, const QString& value) {
        QTableWidgetItem* item = dg_msg->item(MessageRow, column);
        if (!item) {
            item = new QTableWidgetItem();
            dg_msg->setItem(MessageRow, column, item);
        }
        item->setText(value);
    };
    cell(0, QString::number(type));
    cell(1, shown);
    cell(2, HuTime(Clock::time()));
    dg_msg->doItemsLayout();
    dg_msg->verticalScrollBar()->setValue(qMax(0, MessageRow - 1));
    ++MessageRow;

    if (type == 3)
        LastError.clear();
    static const char* const kinds[] = {"Error", "Info", "Question", "DB"};
    if (type >= 0 && type <= 3)
        WriteLog(LogFile, LoginName, QString::fromLatin1(kinds[type]), shown);
    dg_msg->viewport()->repaint();
}

bool TF_Main::AskYesNo(const QString& key) {
    const QString text = MessageText(key);
    const QString caption = MessageText(QStringLiteral("kerdes"));
    AddMessage(text, 2, false);
    return Dialogs::AskYesNo(this, caption, text);
}

void TF_Main::dg_msgDblClick() {
    ShowFrames(FR_log, FR_log_butt);
}

// ---- Message texts ----------------------------------------------------------------------------------

void TF_Main::GetLngText(const QString& key, QString& text) const {
    const auto it = m_lngIndex.constFind(HuLocale().toLower(key));
    if (it != m_lngIndex.constEnd())
        text = LngTexts.value(*it);
}

QString TF_Main::GetLngText(const QString& key) const {
    QString text;
    GetLngText(key, text);
    return text;
}

bool TF_Main::HasLngText(const QString& key) const {
    return m_lngIndex.contains(HuLocale().toLower(key));
}

QString TF_Main::MessageText(const QString& key) const {
    return HasLngText(key) ? GetLngText(key) : key;
}

bool TF_Main::LoadMessageTexts(const QString& languageCode) {
    LngCodes.clear();
    LngTexts.clear();
    m_lngIndex.clear();
    m_textsLoaded = false;
    if (!DB->isOpen())
        return false;
    QString error;
    if (!SqlSelect(lngQ, Sql("select lt_code, lt_text from kv_lng_text where lt_lngcode = ?", {languageCode}),
                   error)) {
        m_textsLoaded = error.isEmpty(); // a language without texts is loaded all the same
        return m_textsLoaded;
    }
    for (int r = 0; r < lngQ->recordCount(); ++r) {
        const QString code = lngQ->valueAt(r, QStringLiteral("lt_code")).toString();
        LngCodes.append(code);
        LngTexts.append(lngQ->valueAt(r, QStringLiteral("lt_text")).toString());
        const QString lower = HuLocale().toLower(code);
        if (!m_lngIndex.contains(lower))
            m_lngIndex.insert(lower, r);
    }
    m_textsLoaded = true;
    return true;
}

void TF_Main::LoadTexts() {
    ApplyQtTranslation(LanguageCode);
    if (!LoadMessageTexts(LanguageCode))
        return;
    if (!DevelopmentMode) {
        ApplyComponentTexts(LanguageCode);
        MessagesCaption = gb_uzenetek->title();
        if (DbReadOnly)
            gb_uzenetek->setTitle(MessagesCaption + QStringLiteral(" (O)"));
    }
}

void TF_Main::cb_lngChange(int index) {
    if (index < 0 || index >= Languages.size())
        return;
    LanguageCode = Languages[index].Code;
    Ready = false;
    ApplyQtTranslation(LanguageCode);
    LoadMessageTexts(LanguageCode);
    if (!DevelopmentMode)
        ApplyComponentTexts(LanguageCode);
    Ready = true;
    emit LanguageChanged();
}

bool TF_Main::ApplyQtTranslation(const QString& languageCode) {
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator);
        delete m_qtTranslator;
        m_qtTranslator = nullptr;
    }
    // Language codes are the two letters of the language ("HU", "EN"); Qt's files are named by them.
    const QString language = languageCode.trimmed().toLower();
    if (language.isEmpty() || language == QLatin1String("en"))
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    m_qtTranslator = translator.release();
    QCoreApplication::installTranslator(m_qtTranslator);
    return true;
}

// ---- Component texts --------------------------------------------------------------------------------

QList<QWidget*> TF_Main::CollectLanguageControls() {
    QList<QWidget*> controls;
    QWidget* main = FindForm(QStringLiteral("F_Main"));
    for (QWidget* form : AllForms()) {
        if (main && form->parentWidget() == main)
            continue; // a frame on the main form is reached through the main form
        CollectChildControls(form, controls);
    }
    return controls;
}

TF_Main::LanguageRow TF_Main::LanguageRowOf(const QWidget* w) {
    LanguageRow row;
    row.component = w->objectName();
    row.className = ControlClassName(w);
    row.parents = ParentPath(w);
    // What a control that shows data holds now is no text of the language.
    if (row.className != QLatin1String("TEdit") && !ShowsData(w))
        GetControlText(w, row.text);
    row.hint = w->toolTip();
    if (!ShowsData(w))
        GetControlCaption(w, row.caption);
    // Empty texts are stored as empty texts, not as NULL.
    for (QString* v : {&row.component, &row.className, &row.parents, &row.text, &row.hint, &row.caption})
        if (v->isNull())
            *v = QStringLiteral("");
    return row;
}

namespace {
// Every descendant of a container under "<prefix><name>", in the order of FindChildWinControl's
// search (a name's first control wins), so that a run resolving thousands of controls of one container
// walks it once.
void indexDescendants(QWidget* container, const QString& prefix, QHash<QString, QWidget*>* cache) {
    for (QObject* o : container->children()) {
        QWidget* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        const QString key = prefix + w->objectName();
        if (!cache->contains(key)) // a name found earlier keeps its control
            cache->insert(key, w);
        indexDescendants(w, prefix, cache);
    }
}
} // namespace

QWidget* TF_Main::ResolveControl(const QString& parents, const QString& name,
                                 QHash<QString, QWidget*>* cache) {
    // A descendant of the container of a path, through the index of the container's descendants.
    auto find = [cache](QWidget* container, const QString& path, const QString& child) -> QWidget* {
        if (!cache || !container)
            return FindChildWinControl(container, child);
        // Keys of their own: no name holds these characters.
        const QString prefix = path + QChar(0x1f), indexed = path + QChar(0x1e);
        if (!cache->contains(indexed)) {
            cache->insert(indexed, container);
            indexDescendants(container, prefix, cache);
        }
        return cache->value(prefix + child);
    };
    QWidget* container = nullptr;
    QString path;
    const QStringList parts = parents.split(QLatin1Char(';'));
    for (const QString& part : parts) {
        const QString containerPath = path;
        path += QLatin1Char(';') + part;
        if (cache) {
            const auto it = cache->constFind(path);
            if (it != cache->constEnd()) {
                container = *it;
                if (!container)
                    return nullptr;
                continue;
            }
        }
        container = find(container, containerPath, part);
        if (cache)
            cache->insert(path, container);
        if (!container)
            return nullptr;
    }
    return find(container, path, name);
}

void TF_Main::ApplyComponentTexts(const QString& languageCode) {
    QString error;
    if (!SqlSelect(lngQ,
                   Sql("select l_component, l_classname, l_parents, l_text, l_hint, l_caption from kv_lng "
                       "where l_lngcode = ? order by l_id",
                       {languageCode}),
                   error)) {
        if (!error.isEmpty())
            AddMessage(error, 3, false);
        return;
    }
    QHash<QString, QWidget*> cache;
    for (int r = 0; r < lngQ->recordCount(); ++r) {
        auto v = [&](const char* field) { return lngQ->valueAt(r, QString::fromLatin1(field)).toString(); };
        QWidget* control = ResolveControl(v("l_parents"), v("l_component"), &cache);
        if (!control)
            continue;
        const QString cls = v("l_classname");
        const bool data = ShowsData(control);
        if (cls != QLatin1String("TEdit") && !data)
            SetControlText(control, v("l_text"));
        const QString hint = v("l_hint");
        if (!hint.isEmpty())
            control->setToolTip(hint);
        if (cls != QLatin1String("TStaticText") && !data)
            SetControlCaption(control, v("l_caption"));
        HookPrivilegeClicks(control);
        HookFocusColors(control);
    }
}

void TF_Main::RebuildLanguageTable(const QString& languageCode) {
    const QList<QWidget*> controls = CollectLanguageControls();
    const QString codeLanguage = QStringLiteral("code");
    const bool codeOnly = languageCode.compare(codeLanguage, Qt::CaseInsensitive) == 0;
    QList<QVariantList> rows;
    rows.reserve(controls.size() * 2);
    int number = 0;
    for (QWidget* w : controls) {
        const LanguageRow row = LanguageRowOf(w);
        if (!codeOnly)
            rows.append({0, row.component, row.className, row.parents, languageCode, row.text, row.hint,
                         row.caption});
        rows.append({0, row.component, row.className, row.parents, codeLanguage, row.component,
                     QString::number(number), row.component});
        ++number;
    }
    QString error;
    // The rows of the rebuilt language and of "code" are replaced in one transaction, many rows to a
    // statement; the texts of every other language stay, and a failure leaves the table as it was.
    const bool ok = RunInTransaction(
        *DB,
        [&](Transaction&) {
            if (!SqlExec(lngQ,
                         Sql("delete from kv_lng where l_lngcode = ? or l_lngcode = ?",
                             {languageCode, codeLanguage}),
                         error))
                return false;
            if (DB->readOnly())
                return true; // the delete did not run either
            return InsertRowGroups(*DB,
                                   QStringLiteral("insert into kv_lng (l_id, l_component, l_classname, "
                                                  "l_parents, l_lngcode, l_text, l_hint, l_caption) values "),
                                   8, rows, &error);
        },
        error);
    if (!ok) {
        if (!error.isEmpty())
            AddMessage(error, 3, false);
        return;
    }
    if (!DB->readOnly())
        WriteLog(LogFile, LoginName, QStringLiteral("SQL"),
                 QStringLiteral("kv_lng rebuilt: %1 rows of %2 and %3")
                     .arg(rows.size())
                     .arg(languageCode, codeLanguage));
}

// ---- Rights to controls -----------------------------------------------------------------------------

void TF_Main::EnableAllComponents() {
    QString error;
    if (!SqlSelect(
            lngQ,
            Sql("select l_component, l_parents from kv_lng where l_lngcode = ?", {QStringLiteral("code")}),
            error)) {
        if (!error.isEmpty())
            AddMessage(error, 3, false);
        return;
    }
    // Every control is free of the rights again; one that its screen switched off stays off.
    QHash<QString, QWidget*> cache;
    for (int r = 0; r < lngQ->recordCount(); ++r)
        if (QWidget* w = ResolveControl(lngQ->valueAt(r, QStringLiteral("l_parents")).toString(),
                                        lngQ->valueAt(r, QStringLiteral("l_component")).toString(), &cache))
            SetRightsDisabled(w, false);
}

void TF_Main::ApplyVisualPrivileges(const QString& login) {
    QString error;
    if (!SqlSelect(lngQ,
                   Sql("select vp_component, vp_parents from kv_visual_priv where vp_loginname = ?", {login}),
                   error)) {
        if (!error.isEmpty())
            AddMessage(error, 3, false);
        return;
    }
    // Marked, so that no screen enables them again while this list is in force (SetControlEnabled).
    QHash<QString, QWidget*> cache;
    for (int r = 0; r < lngQ->recordCount(); ++r)
        if (QWidget* w = ResolveControl(lngQ->valueAt(r, QStringLiteral("vp_parents")).toString(),
                                        lngQ->valueAt(r, QStringLiteral("vp_component")).toString(), &cache))
            SetRightsDisabled(w, true);
}

void TF_Main::HookFocusColors(QWidget* control) {
    if (!control || !isFocusColorClass(ControlClassName(control)))
        return;
    if (control->property("ownFocusHandlers").toBool() || control->property("kvFocusHooked").toBool())
        return;
    if (!m_focusHook)
        m_focusHook = new FocusHook(this);
    control->installEventFilter(m_focusHook);
    control->setProperty("kvFocusHooked", true);
}

void TF_Main::HookPrivilegeClicks(QWidget* control) {
    if (!control || control->property("kvClickHooked").toBool())
        return;
    if (!isOneOf(ControlClassName(control),
                 {"TLabel", "TButton", "TCheckBox", "TRadioButton", "TGroupBox", "TPanel", "TBitBtn",
                  "TSpeedButton", "TStaticText", "TEdit", "TMemo", "TDBGrid"}))
        return;
    if (!m_clickHook)
        m_clickHook = new ClickHook(this);
    control->installEventFilter(m_clickHook);
    control->setProperty("kvClickHooked", true);
}

void TF_Main::FormMouseDown(QWidget* sender, Qt::MouseButton, Qt::KeyboardModifiers shift, int x, int y) {
    if (!sender || sender == this || !RightsEditMode || RightsEditLogin.isEmpty())
        return;
    if (shift & Qt::ControlModifier) {
        const QString cls = ControlClassName(sender);
        if (isOneOf(cls, {"TGroupBox", "TPanel", "TDBGrid"}))
            return; // containers and data grids cannot be restricted
        SetRightsDisabled(sender, true);
        if (!SqlInsert(lngQ,
                       Sql("insert into kv_visual_priv (vp_id, vp_component, vp_classname, vp_parents, "
                           "vp_loginname) "
                           "values (0, ?, ?, ?, ?)",
                           {sender->objectName(), cls, ParentPath(sender), RightsEditLogin}),
                       LastError))
            ShowDbError(LastError);
        return;
    }
    if (!(shift & Qt::ShiftModifier))
        return;
    // The child under the mouse, disabled ones included (they receive no clicks of their own).
    QWidget* child = sender->childAt(x, y);
    while (child && child->parentWidget() != sender)
        child = child->parentWidget();
    if (!child)
        return;
    const QString name = child->objectName();
    const QString cls = ControlClassName(child);
    const QString path = ParentPath(child);
    SqlText =
        Sql("select vp_id from kv_visual_priv where vp_component = ? and vp_classname = ? and vp_parents = ? "
            "and vp_loginname = ?",
            {name, cls, path, LoginName});
    if (SqlRun(custQ)) {
        AddMessage(QStringLiteral("ojnem"), 0, true);
        return;
    }
    SetRightsDisabled(child, false);
    if (!SqlDelete(
            lngQ,
            Sql("delete from kv_visual_priv where vp_component = ? and vp_classname = ? and vp_parents = ? "
                "and vp_loginname = ?",
                {name, cls, path, RightsEditLogin}),
            LastError))
        ShowDbError(LastError);
}
