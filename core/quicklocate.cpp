/*
 * Runs two pop-up frames on a form: one searches a data set by typed text and writes fields of the
 * found row to target controls, the other just lists rows for browsing. QuickPopupHost puts
 * columns and options into the shared pop-ups, so they must be set before the call that opens one.
 * A key press becomes a numeric code, which decides whether the search pop-up opens and with what
 * text. Opening shows the frame and posts an event, whose handler Init() does the rest; closing
 * gives the data set back its scroll handling and, after a search, its filter.
 */
#include "quicklocate.h"

#include "corecontext.h"
#include "framemsg.h"
#include "gridfilter.h"
#include "myutil.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>

// Null until CreateQuickPopups() has run and again once the pop-up is destroyed, so the host's
// methods test the pointers first.
TFR_QuickLocate* FR_QuickLocate = nullptr;
TFR_QuickList* FR_QuickList = nullptr;

// ---- Keys -------------------------------------------------------------------------------------------

namespace {
// One row serves both directions: from Qt's letter to the code, and from the code to the first
// search text. An <upper> of 0 marks a key that is found by its code alone, so Ü always maps to
// 189, while 189 and 191 both type ü.
struct AccentKey {
    int vk;
    char16_t upper; // the key as Qt reports it (the upper-case letter)
    char16_t typed; // what the pop-up's edit starts with
};
// The accented letters of the Hungarian layout and the Windows codes of their keys.
constexpr AccentKey kAccentKeys[] = {
    {186, u'É', u'é'}, {187, u'Ó', u'ó'}, {189, u'Ü', u'ü'}, {191, 0, u'ü'},    {192, u'Ö', u'ö'},
    {219, u'Ő', u'ő'}, {220, u'Ű', u'ű'}, {221, u'Ú', u'ú'}, {222, u'Á', u'á'}, {226, u'Í', u'í'},
};

bool accentKeyCode(int vk) {
    for (const AccentKey& k : kAccentKeys)
        if (k.vk == vk)
            return true;
    return false;
}

// Compares in upper case, so é and É both give 186. Returns 0 when no row matches.
int accentKeyOf(QChar c) {
    const char16_t u = c.toUpper().unicode();
    for (const AccentKey& k : kAccentKeys)
        if (k.upper != 0 && k.upper == u)
            return k.vk;
    return 0;
}

// A null target is skipped, so callers may leave out either target.
void setTargetText(QWidget* target, const QString& text) {
    if (!target)
        return;
    if (auto e = qobject_cast<QLineEdit*>(target))
        e->setText(text);
    else
        SetControlText(target, text);
}

QList<DataSetModel::Column> gridColumns(const QList<QL_fileds>& fields) {
    QList<DataSetModel::Column> cols;
    for (const QL_fileds& f : fields) {
        DataSetModel::Column c;
        c.field = f.field;
        c.width = f.width;
        c.visible = f.visible;
        cols << c;
    }
    return cols;
}

bool inside(const QWidget* frame, const QWidget* w) {
    return w && (w == frame || frame->isAncestorOf(w));
}

// The focus went from inside the pop-up to a control outside it (not to a menu of its own edit).
bool leftFrame(const QWidget* frame, const QWidget* old, const QWidget* now) {
    // <now> is null when the focus leaves the program, so switching to another program does not
    // close the pop-up. isAncestorOf() is false across windows, so the edit's context menu needs
    // the window type test to count as staying.
    return inside(frame, old) && now && !inside(frame, now) && now->window()->windowType() != Qt::Popup;
}
} // namespace

// Tries the named keys first, then the ranges, the accented letters by Qt's key, and last the
// typed character. 0 means that nothing matched.
int QuickVirtualKey(const QKeyEvent* event) {
    if (!event)
        return 0;
    const int k = event->key();
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        break;
    }
    // F1 is 112, so F5 gives 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    // Qt reports the same key for both digit blocks and only the modifier tells them apart: 7
    // gives 55 on the main row and 96 + 7 = 103 on the keypad.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (event->modifiers() & Qt::KeypadModifier) ? 96 + (k - Qt::Key_0) : k;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k;
    // Qt numbers its special keys above 0xFFFF; without the limit they would be cut to 16 bits and
    // could pass for a letter.
    if (k > 0 && k < 0x10000)
        if (int vk = accentKeyOf(QChar(char16_t(k))))
            return vk;
    // A key that Qt does not name: go by the character it types.
    const QString t = event->text();
    if (t.size() == 1)
        return accentKeyOf(t[0]);
    return 0;
}

// Keypad codes become digits (103 gives 7). Plain letter codes give capitals (65 gives A) and
// accented ones small letters, which makes no difference to the search, as it ignores case. A code
// without text gives an empty string.
QString QuickKeyText(int vk) {
    if (vk >= 96 && vk <= 105)
        return QString(QChar(u'0' + (vk - 96)));
    for (const AccentKey& k : kAccentKeys)
        if (k.vk == vk)
            return QString(QChar(k.typed));
    if (vk >= 48 && vk <= 90)
        return QString(QChar(char16_t(vk)));
    return QString();
}

// 0 counts as an opening key because quickLocate() turns Up and Down into it. A key that must not
// open the pop-up therefore has to arrive as something else, such as -1.
bool QuickKeyOpens(int vk) {
    if (vk == 0 || vk == 13 || vk == QuickKeyLetter)
        return true;
    if ((vk >= 48 && vk <= 90) || (vk >= 96 && vk <= 105))
        return true;
    for (const AccentKey& k : kAccentKeys)
        if (k.vk == vk)
            return true;
    return false;
}

// ---- TFR_QuickLocate --------------------------------------------------------------------------------

TFR_QuickLocate::TFR_QuickLocate(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FR_QuickLocate"));
    SetControlClass(this, "TFR_QuickLocate");
    setAutoFillBackground(true);
    resize(416, 338);

    gb_quicklocate = new QGroupBox(QStringLiteral("[ Gyorskeresés ]"), this);
    gb_quicklocate->setObjectName(QStringLiteral("gb_quicklocate"));
    SetControlClass(gb_quicklocate, "TGroupBox");

    E_QuickLocate = new QLineEdit(gb_quicklocate);
    E_QuickLocate->setObjectName(QStringLiteral("E_QuickLocate"));
    SetControlClass(E_QuickLocate, "TEdit");
    E_QuickLocate->setGeometry(4, 18, 408, 21);
    // The filter sees the keys before the edit does, so Up, Home or Page Down can move the data
    // set's row while the focus stays in the edit.
    E_QuickLocate->installEventFilter(this);
    connect(E_QuickLocate, &QLineEdit::textChanged, this, [this] { E_QuickLocateChange(); });

    dbg_quick = new DbGrid(gb_quicklocate, QStringLiteral("dbg_quick"));
    dbg_quick->horizontalHeader()->hide();
    dbg_quick->setGeometry(2, 44, 412, 284);
    dbg_quick->installEventFilter(this);
    connect(dbg_quick, &DbGrid::rowActivated, this, [this] { CloseWith(13); });

    // Watches the focus of the whole program, but acts only once Init() has armed it, so focus
    // moves during opening do not close the frame.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (m_exitArmed && isVisible() && leftFrame(this, old, now))
            FrameExit();
    });
    // A child widget that is not hidden explicitly would appear together with its parent.
    hide();
}

// Clears the global pointer only when it still names this object, so a pop-up created later stays
// reachable.
TFR_QuickLocate::~TFR_QuickLocate() {
    if (FR_QuickLocate == this)
        FR_QuickLocate = nullptr;
}

void TFR_QuickLocate::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    gb_quicklocate->setGeometry(rect());
    // The grid follows the width with 2 pixels left free on each side; its height is fixed.
    dbg_quick->setGeometry(2, 44, qMax(0, width() - 4), 284);
}

DataSet* TFR_QuickLocate::QuickDataSet() const {
    return dbg_quick->dataSet();
}

// Saves the data set's filter state and shows the frame, but leaves columns, quick filter and
// first search to Init(). The state has to be saved here, before the quick filter replaces it.
void TFR_QuickLocate::Open(DataSet* query, QWidget* textTarget, QWidget* valueTarget, QWidget* returnControl,
                           const QString& valueField, const QString& searchField, int firstKey,
                           const QString& firstText, bool exact, const QPoint& pos) {
    // A pop-up still open gives its data set back before it serves another.
    if (isVisible())
        CloseWith(27);
    // These flags tell restoreDataSet() what there is to undo. They start false, so values saved
    // during an earlier opening are not put back.
    m_stateSaved = m_filterApplied = m_scrollSaved = false;
    if (query) {
        SavedFilter = query->filter();
        SavedFiltered = query->filtered();
        SavedCaseInsensitive = query->filterCaseInsensitive();
        SavedFilterFunction = query->filterFunction();
        m_stateSaved = true;
    }
    dbg_quick->setDataSet(query);
    TextTarget = textTarget;
    ValueTarget = valueTarget;
    ReturnControl = returnControl;
    ValueField = valueField;
    SearchField = searchField;
    FirstKey = firstKey;
    FirstText = firstText;
    ExactMatch = exact;
    move(pos);
    raise();
    show();
    m_initPending = true;
    // The event is delivered after control returns to the event loop, and Qt deletes it.
    // CloseWith() clears m_initPending, so an event that arrives after closing does nothing.
    QCoreApplication::postEvent(this, new QEvent(WM_FRAMESHOWN));
}

bool TFR_QuickLocate::event(QEvent* e) {
    if (e->type() == WM_FRAMESHOWN) {
        Init();
        return true;
    }
    return QFrame::event(e);
}

// Two openings in quick succession can leave two events in the queue; the first one served clears
// m_initPending and the second returns at once.
void TFR_QuickLocate::Init() {
    if (!m_initPending || !isVisible())
        return;
    m_initPending = false;
    m_exitArmed = true;
    DataSet* q = QuickDataSet();
    if (q) {
        // The screen's own row display does not follow the browsing.
        SavedAfterScroll = q->afterScrollEnabled();
        q->setAfterScrollEnabled(false);
        m_scrollSaved = true;
    } else {
        // Without a data set the message is shown but the pop-up stays open, so the steps below
        // test <q> again.
        Core().show(Core().text(QStringLiteral("e_quick")), 0);
    }
    // Comes after the scroll handler is switched off, so the screen does not react to the refresh,
    // and before the quick filter is set.
    if (q && RefreshOnShow)
        q->refresh();

    dbg_quick->setColumns(gridColumns(QuickFields));
    // Hidden columns take no room. Visible widths of 80 and 220 give an edit of 300 and a frame of
    // 340, and the resize also makes the grid 336 wide.
    int sum = 0;
    for (const QL_fileds& f : QuickFields)
        if (f.visible)
            sum += f.width;
    E_QuickLocate->setGeometry(E_QuickLocate->x(), E_QuickLocate->y(), sum, E_QuickLocate->height());
    resize(sum + 40, height());

    if (q && !QuickFilter.isEmpty()) {
        // The quick filter stands in for the data set's own filter until the pop-up closes.
        q->setFiltered(false);
        // The row test is taken off as well, as the quick filter brings its own condition;
        // SavedFilterFunction keeps it for closing.
        q->setFilterFunction(nullptr);
        QString err;
        if (q->setFilter(QuickFilter, &err)) {
            q->setFiltered(true);
            m_filterApplied = true;
        } else {
            Core().show(Core().text(QStringLiteral("e_quickfilter")) + QStringLiteral(" (") + err +
                            QLatin1Char(')'),
                        0);
            // m_filterApplied stays false on this path, so restoreDataSet() will not touch the
            // filter. What was switched off above has to be put back here.
            q->setFilterFunction(SavedFilterFunction);
            q->setFiltered(SavedFiltered);
        }
    }

    if (PresetMode) {
        if (q)
            q->first();
        {
            // The edit keeps its text from the last opening, and setting an equal text emits no
            // signal. The signal is therefore blocked and the search called directly below, so it
            // runs exactly once either way.
            const QSignalBlocker block(E_QuickLocate);
            E_QuickLocate->setText(PresetText);
        }
        E_QuickLocateChange();
        E_QuickLocate->setFocus();
        E_QuickLocate->deselect();
        E_QuickLocate->setCursorPosition(E_QuickLocate->text().size());
        return;
    }
    // FirstKey is 0 when Up or Down opened the pop-up, and then the current row stays.
    if (FirstKey != 0 && q)
        q->first();
    {
        const QSignalBlocker block(E_QuickLocate);
        E_QuickLocate->setText(FirstText);
    }
    E_QuickLocateChange();
    E_QuickLocate->setFocus();
    E_QuickLocate->deselect();
    // Puts the cursor after the first letter, so further typing continues the word; with an empty
    // text it stands at 0.
    E_QuickLocate->setCursorPosition(qMin(1, int(E_QuickLocate->text().size())));
}

void TFR_QuickLocate::E_QuickLocateChange() {
    DataSet* q = QuickDataSet();
    const QString t = E_QuickLocate->text();
    // An empty search text keeps the row (Up or Down opened the pop-up where the data set stands).
    if (!q || !q->isOpen() || t.isEmpty())
        return;
    // Searches with the whole text at each change, so deleting a letter searches again too.
    q->locate(SearchField, t, DataSet::CaseInsensitive | DataSet::Partial);
}

void TFR_QuickLocate::moveBy(int rows) {
    DataSet* q = QuickDataSet();
    if (!q || q->isEmpty())
        return;
    // Rows count from 0. With 40 rows, 15 down from row 30 stops at 39, and 15 up from row 5 stops
    // at 0. The empty case is left out above because the upper bound would be -1.
    q->moveTo(qBound(0, q->recNo() + rows, q->recordCount() - 1));
}

// Extends the search text by one word of the current row's value, taking the blank along so that
// the next press goes on to the next word. For "red wine glass", "re" becomes "red ", then "red
// wine " and then the whole value. Setting the text also runs the search again, through
// textChanged.
void TFR_QuickLocate::completeWord() {
    DataSet* q = QuickDataSet();
    if (!q)
        return;
    const QString v = q->str(SearchField);
    const QString t = E_QuickLocate->text();
    const int blank = v.indexOf(QLatin1Char(' '), t.size());
    const QString completed = blank >= 0 ? v.left(blank + 1) : v;
    E_QuickLocate->setText(completed);
    E_QuickLocate->deselect();
    E_QuickLocate->setCursorPosition(completed.size());
}

// Returning true keeps the key from the edit. Other keys, such as letters, Left and Right, return
// false and work in the edit as usual.
bool TFR_QuickLocate::E_QuickLocateKeyDown(QKeyEvent* e) {
    DataSet* q = QuickDataSet();
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CloseWith(13);
        return true;
    case Qt::Key_Escape:
        CloseWith(27);
        return true;
    case Qt::Key_End:
        if (q)
            q->last();
        break;
    case Qt::Key_Home:
        if (q)
            q->first();
        break;
    case Qt::Key_Up:
        if (q)
            q->prior();
        break;
    case Qt::Key_Down:
        if (q)
            q->next();
        break;
    case Qt::Key_PageUp:
        moveBy(-15);
        break;
    case Qt::Key_PageDown:
        moveBy(15);
        break;
    case Qt::Key_Insert:
        completeWord();
        break;
    default:
        return false; // typed into the edit
    }
    // Reached by the browsing keys and Insert, but not by typing. A row picked by browsing need
    // not equal the typed text, so the exact match is dropped for the rest of this opening.
    ExactMatch = false;
    return true;
}

bool TFR_QuickLocate::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto ke = static_cast<QKeyEvent*>(e);
        if (watched == E_QuickLocate)
            return E_QuickLocateKeyDown(ke);
        // Escape is the one grid key handled here; the others go on to the grid.
        if (watched == dbg_quick && ke->key() == Qt::Key_Escape) {
            CloseWith(27);
            return true;
        }
    }
    return QFrame::eventFilter(watched, e);
}

// Moving the focus elsewhere counts as Escape: the targets keep their contents.
void TFR_QuickLocate::FrameExit() {
    CloseWith(27);
}

void TFR_QuickLocate::restoreDataSet() {
    DataSet* q = QuickDataSet();
    if (!q)
        return;
    // If the pop-up closes before Init() ran, SavedAfterScroll belongs to an earlier opening, so
    // the data set's present setting is kept instead.
    const bool scroll = m_scrollSaved ? SavedAfterScroll : q->afterScrollEnabled();
    if (m_filterApplied && m_stateSaved) {
        // The filter comes back exactly as it stood: text, switch, case rule and row test. Switched off
        // first, so the located row stays current when it passes the filter again.
        q->setAfterScrollEnabled(false);
        q->setFiltered(false);
        q->setFilterFunction(SavedFilterFunction);
        q->setFilterCaseInsensitive(SavedCaseInsensitive);
        q->setFilter(SavedFilter);
        q->setFiltered(SavedFiltered);
        // The screen's handler comes back without being called: the screen shows the located row
        // when its grid gets the focus back.
        q->setAfterScrollEnabled(scroll);
    } else {
        // The quick filter was not applied, so the scroll handling is all there is to put back.
        q->setAfterScrollEnabled(scroll);
    }
    m_filterApplied = m_stateSaved = m_scrollSaved = false;
    SavedFilterFunction = nullptr;
}

// 13 accepts the current row; any other key closes without writing to the targets. A call while
// the pop-up is hidden does nothing, so closing twice is harmless.
void TFR_QuickLocate::CloseWith(int key) {
    if (!isVisible())
        return;
    // Disarmed before hiding, because hide() and the setFocus() calls below move the focus and
    // would otherwise come back here through focusChanged as a cancel.
    m_exitArmed = false;
    m_initPending = false;
    hide();
    DataSet* q = QuickDataSet();
    if (q) {
        if (ReturnControl)
            ReturnControl->setFocus();
        else if (TextTarget)
            TextTarget->setFocus();
        if (key == 13) {
            // The fields are read before restoreDataSet(), since putting the old filter back may
            // change the current row.
            const QString found = q->str(SearchField);
            // With an exact match asked for, "ab" accepts "AB" but not "abc". A mismatch empties
            // both targets instead of leaving their old contents.
            const bool accepted = !ExactMatch || found.toLower() == E_QuickLocate->text().toLower();
            setTargetText(TextTarget, accepted ? found : QString());
            setTargetText(ValueTarget, accepted ? q->str(ValueField) : QString());
        }
    }
    restoreDataSet();
    // Done after a cancel too: a text longer than the field shows from its beginning.
    if (auto e = qobject_cast<QLineEdit*>(TextTarget.data())) {
        e->deselect();
        e->setCursorPosition(0);
    }
}

// ---- TFR_QuickList ----------------------------------------------------------------------------------

TFR_QuickList::TFR_QuickList(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FR_QuickList"));
    SetControlClass(this, "TFR_QuickList");
    setAutoFillBackground(true);
    resize(299, 338);

    gb_quicklist = new QGroupBox(QStringLiteral("[ Gyors Lista ]"), this);
    gb_quicklist->setObjectName(QStringLiteral("gb_quicklist"));
    SetControlClass(gb_quicklist, "TGroupBox");

    dbg_quicklist = new DbGrid(gb_quicklist, QStringLiteral("dbg_quicklist"));
    dbg_quicklist->horizontalHeader()->hide();
    dbg_quicklist->setGeometry(2, 18, 295, 312);
    dbg_quicklist->installEventFilter(this);
    // Choosing a row writes nothing. The list browses the caller's own data set, so the chosen row
    // is simply the current one afterwards.
    connect(dbg_quicklist, &DbGrid::rowActivated, this, [this] { FrameExit(); });

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (m_exitArmed && isVisible() && leftFrame(this, old, now))
            FrameExit();
    });
    hide();
}

TFR_QuickList::~TFR_QuickList() {
    if (FR_QuickList == this)
        FR_QuickList = nullptr;
}

void TFR_QuickList::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    // Only the group box follows the frame; the grid keeps the size set in the constructor.
    gb_quicklist->setGeometry(rect());
}

DataSet* TFR_QuickList::ListDataSet() const {
    return dbg_quicklist->dataSet();
}

// Works in the same two steps as the search pop-up, but leaves the filter alone, so the scroll
// handling is the only state to save, and Init() does that.
void TFR_QuickList::Open(DataSet* query, QWidget* grid, const QPoint& pos) {
    if (isVisible())
        FrameExit();
    m_scrollSaved = false;
    dbg_quicklist->setDataSet(query);
    move(pos);
    ReturnControl = grid;
    raise();
    show();
    m_initPending = true;
    QCoreApplication::postEvent(this, new QEvent(WM_FRAMESHOWN));
}

bool TFR_QuickList::event(QEvent* e) {
    if (e->type() == WM_FRAMESHOWN) {
        Init();
        return true;
    }
    return QFrame::event(e);
}

void TFR_QuickList::Init() {
    if (!m_initPending || !isVisible())
        return;
    m_initPending = false;
    // From here on, moving the focus out of the list closes it; the setFocus() below moves it in,
    // which does not count as leaving.
    m_exitArmed = true;
    if (DataSet* q = ListDataSet()) {
        SavedAfterScroll = q->afterScrollEnabled();
        q->setAfterScrollEnabled(false);
        m_scrollSaved = true;
    }
    dbg_quicklist->setFocus();
    dbg_quicklist->setColumns(gridColumns(QuickListFields));
}

bool TFR_QuickList::eventFilter(QObject* watched, QEvent* e) {
    if (watched == dbg_quicklist && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        FrameExit();
        return true;
    }
    return QFrame::eventFilter(watched, e);
}

void TFR_QuickList::FrameExit() {
    if (!isVisible())
        return;
    // Must come before setFocus(), which would otherwise call this method again through
    // focusChanged while the frame is still visible.
    m_exitArmed = false;
    m_initPending = false;
    if (ReturnControl)
        ReturnControl->setFocus();
    // When the list closes before Init() ran, nothing was saved and the data set keeps its
    // setting.
    if (DataSet* q = ListDataSet(); q && m_scrollSaved)
        q->setAfterScrollEnabled(SavedAfterScroll);
    m_scrollSaved = false;
    hide();
}

// ---- Creation and the main form's operations -------------------------------------------------------

void CreateQuickPopups(QWidget* mainForm) {
    // The form becomes the parent of the pop-ups and so destroys them along with itself.
    FR_QuickLocate = new TFR_QuickLocate(mainForm);
    FR_QuickList = new TFR_QuickList(mainForm);
    FR_filter = new TFR_filter(mainForm);
}

// The form whose coordinates the positions below are worked out in: the host's own if set, else
// the pop-up's parent.
QWidget* QuickPopupHost::QuickPopupForm() const {
    if (m_popupForm)
        return m_popupForm;
    return FR_QuickLocate ? FR_QuickLocate->parentWidget() : nullptr;
}

// Must come first when a search is set up. Fields, filter and options stay in the shared pop-up
// after it closes, so without this the next caller would inherit them.
void QuickPopupHost::ClearQuickFields() {
    if (!FR_QuickLocate)
        return;
    FR_QuickLocate->QuickFields.clear();
    FR_QuickLocate->QuickFilter.clear();
    FR_QuickLocate->PresetText.clear();
    FR_QuickLocate->RefreshOnShow = true;
    FR_QuickLocate->PresetMode = false;
}

void QuickPopupHost::AddQuickField(const QString& field, int width, bool visible) {
    if (FR_QuickLocate)
        FR_QuickLocate->QuickFields.append({field, width, visible});
}

// Only stored here; Init() applies it at the next opening.
void QuickPopupHost::SetQuickFilter(const QString& filter) {
    if (FR_QuickLocate)
        FR_QuickLocate->QuickFilter = filter;
}

void QuickPopupHost::QuickNoRefresh() {
    if (FR_QuickLocate)
        FR_QuickLocate->RefreshOnShow = false;
}

// The preset text replaces the text of the opening key, and the cursor goes to its end. It also
// turns off the refresh on opening.
void QuickPopupHost::SetQuickText(const QString& text) {
    if (!FR_QuickLocate)
        return;
    FR_QuickLocate->PresetText = text;
    FR_QuickLocate->PresetMode = true;
    FR_QuickLocate->RefreshOnShow = false;
}

bool QuickPopupHost::QuickLocateKey(DataSet* query, QWidget* textTarget, QWidget* valueTarget,
                                    const QKeyEvent* key, const QString& valueField,
                                    const QString& searchField, QWidget* returnControl, bool exact) {
    if (!key)
        return false;
    int vk = QuickVirtualKey(key);
    QString text = QuickKeyText(vk);
    // A key that types a letter opens the pop-up with that letter whatever modifier produced it
    // (Shift for a capital, AltGr, which arrives as Ctrl+Alt on some systems); Alt alone types nothing.
    const QString typed = key->text();
    const Qt::KeyboardModifiers mods = key->modifiers();
    // AltGr can arrive as Ctrl+Alt, so Alt together with Ctrl still counts as typing.
    const bool altOnly = (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier);
    const bool letter = typed.size() == 1 && typed[0].isLetter() && !altOnly;
    // For é with Shift the table gives "é", but the key typed "É", so the typed text is taken.
    if (letter && vk != 0 && (mods & (Qt::ShiftModifier | Qt::AltModifier)))
        text = typed;
    if (vk == 0) {
        // A letter that has no key code of its own still opens the pop-up with what it types.
        const QString t = key->text();
        if (t.size() == 1 && t[0].isLetterOrNumber()) {
            vk = QuickKeyLetter;
            text = t;
        } else {
            // 0 would be taken for Up or Down and open the pop-up.
            vk = -1; // not a key that opens the pop-up
        }
    }
    return quickLocate(query, textTarget, valueTarget, vk, text, key->modifiers(), letter, valueField,
                       searchField, returnControl, exact);
}

// For callers that have just a key code. No typed text is at hand, so the letter is derived from
// the code: 186 with Shift gives "É". Alt rules out a letter here, even together with Ctrl.
bool QuickPopupHost::QuickLocateKey(DataSet* query, QWidget* textTarget, QWidget* valueTarget, int key,
                                    Qt::KeyboardModifiers shift, const QString& valueField,
                                    const QString& searchField, QWidget* returnControl, bool exact) {
    // Shift with a letter key types a capital letter.
    const bool letter = !(shift & Qt::AltModifier) && ((key >= 65 && key <= 90) || accentKeyCode(key));
    QString text = QuickKeyText(key);
    if (letter && (shift & Qt::ShiftModifier))
        text = text.toUpper();
    return quickLocate(query, textTarget, valueTarget, key, text, shift, letter, valueField, searchField,
                       returnControl, exact);
}

// True means that the key was dealt with: the pop-up opened, the targets were cleared, or the key
// was ignored because of Shift or Alt. False means that the key does not open the pop-up or that
// there is none.
bool QuickPopupHost::quickLocate(DataSet* query, QWidget* textTarget, QWidget* valueTarget, int key,
                                 const QString& text, Qt::KeyboardModifiers shift, bool letter,
                                 const QString& valueField, const QString& searchField,
                                 QWidget* returnControl, bool exact) {
    // Shift or Alt held: nothing happens, unless the key typed a letter (a capital with Shift), which
    // would otherwise be lost from the search.
    if ((shift & (Qt::ShiftModifier | Qt::AltModifier)) && !letter)
        return true;
    // Delete empties the choice without opening anything: the text becomes blank and the value
    // "0". It has to be tested before QuickKeyOpens(), which refuses 46.
    if (key == 46) {
        setTargetText(textTarget, QString());
        setTargetText(valueTarget, QStringLiteral("0"));
        return true;
    }
    QString first = text;
    // As key 0 with an empty text, the pop-up opens on the row where the data set stands.
    if (key == 38 || key == 40) {
        key = 0;
        first.clear();
    }
    if (key == 13)
        first.clear(); // Enter opens on the first row with an empty search text
    if (!QuickKeyOpens(key))
        return false;
    TFR_QuickLocate* popup = FR_QuickLocate;
    if (!popup)
        return false;

    // Under the text target, else at the return control's top left corner, in the main form's
    // coordinates; never lower than the form's height less 360.
    QWidget* form = QuickPopupForm();
    // mapTo() needs an ancestor of the widget, so a control outside the form is converted through
    // screen coordinates.
    auto inForm = [form](QWidget* w, const QPoint& p) {
        if (!form)
            return w->mapTo(w->window(), p);
        if (form->isAncestorOf(w))
            return w->mapTo(form, p);
        return form->mapFromGlobal(w->mapToGlobal(p));
    };
    QPoint pos(0, 0);
    if (textTarget)
        pos = inForm(textTarget, QPoint(0, textTarget->height()));
    else if (returnControl)
        pos = inForm(returnControl, QPoint(0, 0));
    // On a form 768 high the top is at most 408, so the frame of 338 ends at 746, 22 pixels above
    // the lower edge.
    if (form && pos.y() > form->height() - 360)
        pos.setY(form->height() - 360);
    QWidget* parent = popup->parentWidget();
    // move() counts from the frame's parent, so a position worked out for another form is
    // converted first.
    if (form && parent && parent != form)
        pos = parent->mapFromGlobal(form->mapToGlobal(pos));

    popup->Open(query, textTarget, valueTarget, returnControl, valueField, searchField, key, first, exact,
                pos);
    return true;
}

void QuickPopupHost::ClearQuickListFields() {
    if (FR_QuickList)
        FR_QuickList->QuickListFields.clear();
}

void QuickPopupHost::AddQuickListField(const QString& field, int width, bool visible) {
    if (FR_QuickList)
        FR_QuickList->QuickListFields.append({field, width, visible});
}

// Places the list beside the given cell, whose position is counted from the grid's corner, and
// gives the focus back to the grid on closing.
void QuickPopupHost::ShowQuickList(DataSet* query, QTableView* grid, int cellLeft, int cellTop,
                                   int cellWidth) {
    TFR_QuickList* list = FR_QuickList;
    if (!list || !grid)
        return;
    // The offsets 170 and 65 are where a content frame stands on the main form: the list stays inside
    // the 848 x 713 area that the content frame covers.
    const int gridLeft = grid->x();
    const int gridTop = grid->y();
    // Right of the cell if the list fits, else left of it. With a list 299 wide, a grid at 10 and
    // a cell 80 wide, a cell at 500 (799 in all) puts it at 500 + 10 + 80 + 170 = 760, and one at
    // 600 (899) at 600 + 10 - 299 + 170 = 481.
    const int left = cellLeft + list->width() <= 847 ? cellLeft + gridLeft + cellWidth + 170
                                                     : cellLeft + gridLeft - list->width() + 170;
    // The same choice by height. With a list 338 high and a grid at 40 the limit is 673: a cell at
    // 300 (638) gives 300 + 40 + 65 = 405, and one at 400 (738) moves the list up to 400 + 40 -
    // 338 + 65 = 167.
    const int top = cellTop + list->height() <= 713 - gridTop ? cellTop + gridTop + 65
                                                              : cellTop + gridTop - list->height() + 65;
    QPoint pos(left, top);
    QWidget* form = QuickPopupForm();
    QWidget* parent = list->parentWidget();
    if (form && parent && parent != form)
        pos = parent->mapFromGlobal(form->mapToGlobal(pos));
    list->Open(query, grid, pos);
}
