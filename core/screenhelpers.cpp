/*
 * Gives the screens shared ways to report results, wire focus and keys, and draw flag cells.
 * Messages, focus colouring and the quick-locate pop-up run through the global F_Main:
 * ShowDbErrorText and ScreenList cope with its absence, the other callers need it to exist. Focus
 * and key behaviour is added from outside with event filters, so the widgets need no subclass.
 * PickField combines these pieces: its id edit passes the focus on, its name edit turns keys into
 * a quick locate, and each change of the id text is announced by one signal.
 */
#include "screenhelpers.h"

#include "dataset.h"
#include "dbgrid.h"
#include "deleteguard.h"
#include "forms.h"
#include "main.h"
#include "quicklocate.h"
#include "sqlhelpers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace {
// Turns a function into an event filter. The hook is a child of the widget it watches, so it is
// destroyed with it and nobody has to keep a pointer to it; since one hook serves one widget, the
// watched object is ignored.
class EventHook : public QObject {
public:
    EventHook(QWidget* widget, std::function<bool(QEvent*)> handler)
        : QObject(widget), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override { return m_handler(event); }

private:
    std::function<bool(QEvent*)> m_handler;
};
} // namespace

// ---- Messages and lists ------------------------------------------------------------------------------

void ShowDbErrorText(const QString& text) {
    if (F_Main && !text.isEmpty())
        F_Main->ShowDbError(text);
}

// Passes finished text with false as the last argument, where ShowSaveOutcome passes a message key
// with true.
void ShowReferencedBy(const QString& table) {
    F_Main->AddMessage(FormatDelRef(F_Main->GetLngText(QStringLiteral("delref")), table), 0, false);
}

bool ShowDeleteOutcome(const DeleteResult& result) {
    switch (result.outcome) {
    case DeleteOutcome::Nothing:
        return false;
    case DeleteOutcome::Failed:
        ShowDbErrorText(result.error);
        return false;
    case DeleteOutcome::Referenced:
        ShowReferencedBy(result.refTable);
        return false;
    case DeleteOutcome::Deleted:
        return true;
    }
    // Reached only by a value that none of the cases names; it counts as not deleted.
    return false;
}

bool ShowSaveOutcome(bool ok, const QString& error, const QString& refusalKey, int refusalType) {
    if (ok)
        return true;
    // The database's text wins over the refusal key. With both empty nothing is shown, yet the
    // caller still gets false.
    if (!error.isEmpty())
        ShowDbErrorText(error);
    else if (!refusalKey.isEmpty())
        F_Main->AddMessage(refusalKey, refusalType, true);
    return false;
}

// The list must not be null. An opening function reports its own failure, as only the refresh is
// checked here; without one a closed list stays closed.
void RereadList(DataSet* list, const std::function<void()>& open) {
    if (!list->isOpen()) {
        if (open)
            open();
        return;
    }
    QString err;
    list->refresh(&err);
    ShowDbErrorText(err);
}

// ---- Focus and keys -----------------------------------------------------------------------------------

void OnEvent(QWidget* widget, std::function<bool(QEvent*)> handler) {
    widget->installEventFilter(new EventHook(widget, std::move(handler)));
}

void PassFocusOnEnter(QWidget* from, QWidget* to) {
    from->setProperty("ownFocusHandlers", true);
    // Both widgets are captured as plain pointers, so the target must live as long as the first
    // one can be entered.
    OnEvent(from, [from, to](QEvent* e) {
        if (e->type() == QEvent::FocusIn) {
            // Must come before setFocus: moving the focus sends this widget its FocusOut at once,
            // so ControlExit runs inside that call and has to find the enter already done.
            F_Main->ControlEnter(from);
            to->setFocus();
        } else if (e->type() == QEvent::FocusOut) {
            F_Main->ControlExit(from);
        }
        return false;
    });
}

void ShowRowWhenEntered(DbGrid* grid, std::function<void()> show) {
    grid->setProperty("ownFocusHandlers", true);
    OnEvent(grid, [grid, show](QEvent* e) {
        if (e->type() == QEvent::FocusIn) {
            F_Main->ControlEnter(grid);
            // The zero timer runs after the focus changes now in progress, so the test below sees
            // where the focus ended up. With the grid as its context, the call is dropped if the
            // grid is destroyed first.
            QTimer::singleShot(0, grid, [grid, show] {
                if (grid->hasFocus())
                    show();
            });
        } else if (e->type() == QEvent::FocusOut) {
            F_Main->ControlExit(grid);
        }
        return false;
    });
}

// Works together with ShowRowWhenEntered: when the focus really arrives, that hook shows the row,
// and calling <show> here as well would do it twice.
void EnterGrid(DbGrid* grid, const std::function<void()>& show) {
    // Read before setFocus, since afterwards a grid that had the focus already looks the same as
    // one that has just received it.
    const bool had = grid->hasFocus();
    grid->setFocus();
    if (had || !grid->hasFocus())
        show();
}

void QuickLocateFromGrid(DbGrid* grid, const QString& keyField, const QString& displayField,
                         const QString& extraField, int extraWidth) {
    OnEvent(grid, [grid, keyField, displayField, extraField, extraWidth](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        const int vk = QuickVirtualKey(ke);
        if (vk == 38 || vk == 40)
            return false; // the grid moves by itself
        // The pop-up's columns are kept by the main form and shared by all its users, so the
        // earlier ones are cleared before these are added.
        F_Main->ClearQuickFields();
        F_Main->AddQuickField(keyField, 30, true);
        F_Main->AddQuickField(displayField, 150, true);
        if (!extraField.isEmpty())
            F_Main->AddQuickField(extraField, extraWidth, true);
        // A grid has no name or id edit to fill, hence the two nulls. The result decides whether
        // the grid still sees the key.
        return F_Main->QuickLocateKey(grid->dataSet(), nullptr, nullptr, ke, keyField, displayField, grid);
    });
}

DataSet* ScreenList(QObject* owner, const char* name, const char* keyField) {
    auto q = new DataSet(F_Main ? F_Main->DB : nullptr, owner);
    q->setObjectName(QString::fromLatin1(name));
    if (keyField)
        q->setKeyField(QString::fromLatin1(keyField));
    return q;
}

QString AmountText(const QVariant& value) {
    if (value.isNull())
        return QString();
    return PlainAmountText(Money::fromVariant(value));
}

bool BarcodeKeyPress(QLineEdit* edit, QKeyEvent* event) {
    const QString t = event->text();
    // Delete may carry a character of its own, so it is recognised by its key and not by its text.
    if (t.isEmpty() || event->key() == Qt::Key_Delete)
        return false;
    const char16_t c = t.at(0).unicode();
    if (c == 8 || (c >= u'0' && c <= u'9'))
        return false;
    // The capital is inserted by hand and the event then consumed, otherwise the small letter
    // would be typed too: for "c", 'c' - 'a' is 2, and 'A' + 2 gives "C".
    if (c >= u'a' && c <= u'z')
        edit->insert(QString(QChar(char16_t(c - u'a' + u'A'))));
    return true;
}

// The two edits are used, not owned, and must outlive the use of this object.
PickField::PickField(QLineEdit* idEdit, QLineEdit* nameEdit, std::function<DataSet*()> list,
                     const QString& keyField, const QString& displayField, QObject* parent)
    : QObject(parent), m_id(idEdit), m_name(nameEdit), m_list(std::move(list)), m_key(keyField),
      m_display(displayField) {
    m_id->setReadOnly(true);
    PassFocusOnEnter(m_id, m_name);
    m_name->installEventFilter(this);
    connect(m_id, &QLineEdit::textChanged, this, &PickField::changed);
}

int PickField::id() const {
    return EditNumber(m_id);
}

// The name is written before the id because the id edit's textChanged emits changed(), and its
// listeners should find both values in place. An id text that is already "0" emits nothing.
void PickField::clear() {
    m_name->clear();
    m_id->setText(QStringLiteral("0"));
}

// Same order as in clear(). Setting a new name under the id already shown changes the name without
// a changed() signal.
void PickField::set(int id, const QString& name) {
    m_name->setText(name);
    m_id->setText(QString::number(id));
}

bool PickField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_name && event->type() == QEvent::KeyPress) {
        // Without a list the key goes on to the name edit as ordinary typing.
        DataSet* list = m_list ? m_list() : nullptr;
        if (!list)
            return false;
        TF_Main* m = F_Main;
        m->ClearQuickFields();
        m->AddQuickField(m_key, 30, true);
        m->AddQuickField(m_display, 150, true);
        if (!m_extra.isEmpty())
            m->AddQuickField(m_extra, m_extraWidth, true);
        if (!m_filter.isEmpty())
            m->SetQuickFilter(m_filter);
        return m->QuickLocateKey(list, m_name, m_id, static_cast<QKeyEvent*>(event), m_key, m_display);
    }
    return false;
}

// Spaces around the number are allowed: " 12 " gives 12, while "12a" or a number too large for an
// int gives 0.
int EditNumber(const QLineEdit* edit) {
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

// ---- Flag columns -----------------------------------------------------------------------------------

namespace {
// The yes picture (a green tick) and the no picture (a red cross), 16 x 16.
const QPixmap& yesNoPicture(bool yes) {
    // Each picture is drawn at its first use and then kept. Being local, the array is not built
    // before the application object exists, which a QPixmap needs.
    static QPixmap pictures[2];
    QPixmap& p = pictures[yes ? 1 : 0];
    if (p.isNull()) {
        p = QPixmap(16, 16);
        p.fill(Qt::transparent);
        // The painter ends with this block, so the pixmap is no longer being painted on when it is
        // returned.
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        if (yes) {
            painter.setPen(QPen(QColor(0, 128, 0), 2.5));
            painter.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 3)}));
        } else {
            painter.setPen(QPen(QColor(192, 0, 0), 2.5));
            painter.drawLine(QPointF(4, 4), QPointF(12, 12));
            painter.drawLine(QPointF(12, 4), QPointF(4, 12));
        }
    }
    return p;
}
} // namespace

FlagColumnDelegate::FlagColumnDelegate(DbGrid* grid, const QStringList& flagFields, bool noPicture)
    : QStyledItemDelegate(grid), m_grid(grid), m_fields(flagFields), m_noPicture(noPicture) {}

void FlagColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (!m_fields.contains(m_grid->fieldOf(index.column()), Qt::CaseInsensitive)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Goes by the grid's current row, not by the option's selected state, so the whole row is
    // coloured alike.
    const bool selected = m_grid->currentIndex().row() == index.row();
    // 0x800000 as the grid colours it: blue 128, green 0, red 0.
    painter->fillRect(option.rect, selected ? QColor(0, 0, 128) : option.palette.color(QPalette::Base));
    // An empty or non-numeric value becomes 0 and leaves the cell with its background only.
    const int v = index.data(Qt::EditRole).toInt();
    if (v == 1 || (m_noPicture && v == 2)) {
        const QPixmap& pic = yesNoPicture(v == 1);
        // In a cell 60 wide and 20 high at 0,0, right() is 59, so the picture starts at x 41 and,
        // with (20 - 16) / 2, at y 2.
        painter->drawPixmap(option.rect.right() - 18,
                            option.rect.top() + (option.rect.height() - pic.height()) / 2, pic);
    }
}
