/*
 * Builds a filter and search panel for a grid and turns what is typed into it into a filter
 * expression or a jump to a matching record. ToggleForGrid opens the panel and, for a new grid,
 * creates one row of edits per column that has a field. Enter in a filter row or a click on its
 * check box runs ApplyFilter, which reads the values by column type, joins the terms and hands
 * them to the grid's DataSet. Typing in a search edit moves the current record and leaves the
 * filter alone. Row index, column index and the "Tag" property are the same number throughout, and
 * m_filterText remembers the filter last set here.
 */
#include "gridfilter.h"

#include "corecontext.h"
#include "dataset.h"
#include "dbgrid.h"
#include "filterexpr.h"
#include "framemsg.h"
#include "myutil.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>

TFR_filter* FR_filter = nullptr;

namespace {
constexpr int kPanelWidth = 672;

// Decides how termValue reads a typed value and which message ApplyFilter shows when it does not
// fit.
enum class Kind { Text, Number, Date };

Kind kindOf(const DataSet* ds, const QString& field) {
    // Without a data set, and for types not listed below, the value counts as text, which
    // termValue accepts unchanged.
    if (!ds)
        return Kind::Text;
    switch (ds->fieldType(ds->fieldIndex(field)).id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return Kind::Date;
    default:
        return Kind::Text;
    }
}

// The field as the filter grammar names it: plain when it reads as a name, else in brackets.
QString fieldRef(const QString& field) {
    // Accented letters and dots are allowed, a leading digit is not. So "2nev" becomes "[2nev]",
    // and "Null" becomes "[Null]" because it would otherwise read as a word of the grammar.
    static const QRegularExpression plain(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.]*$"));
    static const QStringList words = {QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"),
                                      QStringLiteral("is"), QStringLiteral("null")};
    if (plain.match(field).hasMatch() && !words.contains(field, Qt::CaseInsensitive))
        return field;
    return QLatin1Char('[') + field + QLatin1Char(']');
}

// The beginning of a date as the filter compares it (year-month-day): "2024.05*" gives "2024-05".
QString datePrefix(const QString& typed) {
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]+"));
    const QString s = typed.trimmed();
    QStringList groups = s.split(nonDigits, Qt::SkipEmptyParts);
    if (groups.isEmpty())
        return QString();
    QString out;
    // A single run of digits is cut by position: "202405" gives "2024-05", and digits after the
    // eighth are dropped. With separators the groups are padded to two places instead, so "2024.5"
    // gives "2024-05" as well.
    if (groups.size() == 1) {
        const QString d = groups[0];
        out = d.left(4);
        if (d.size() > 4)
            out += QLatin1Char('-') + d.mid(4, 2);
        if (d.size() > 6)
            out += QLatin1Char('-') + d.mid(6, 2);
    } else {
        out = groups[0];
        for (int i = 1; i < groups.size() && i < 3; ++i)
            out += QLatin1Char('-') + groups[i].rightJustified(2, QLatin1Char('0'));
    }
    // "2024.05." stands for the whole month.
    if (!s.isEmpty() && !s.back().isDigit() && groups.size() < 3 && out.size() < 10)
        out += QLatin1Char('-');
    // A closing separator has added a dash by now: "2024.05." gives "2024-05-". A full date such
    // as "20240501." is already ten characters long and gets none.
    return out;
}

// The value of a term for a column: numbers and dates are read (a comma counts as the decimal point;
// dates in the forms 2024.05.01, 2024-05-01, 20240501); a trailing * stands for any ending when the
// from and to values are the same. False when the value does not fit the column.
bool termValue(Kind kind, const QString& typed, bool prefixAllowed, QString* out) {
    // Text passes untrimmed and with its asterisk, whatever prefixAllowed says.
    if (kind == Kind::Text) {
        *out = typed;
        return true;
    }
    QString s = typed.trimmed();
    const bool prefix = s.endsWith(QLatin1Char('*'));
    if (prefix) {
        if (!prefixAllowed)
            return false;
        s.chop(1);
    }
    if (kind == Kind::Number) {
        s.remove(QLatin1Char(' '));
        s.remove(QChar(0x00A0));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        if (prefix) {
            // The part before the asterisk may be unfinished, such as "-" or "12.", or empty, so a
            // lone "*" passes for a number. A date has to start with a digit, and there a lone "*"
            // is refused.
            static const QRegularExpression start(QStringLiteral("^[-+]?[0-9]*\\.?[0-9]*$"));
            if (!start.match(s).hasMatch())
                return false;
            *out = s + QLatin1Char('*');
            return true;
        }
        bool ok = false;
        s.toDouble(&ok);
        if (!ok)
            return false;
        *out = s;
        return true;
    }
    if (prefix) {
        static const QRegularExpression start(QStringLiteral("^[0-9][0-9 .\\-/]*$"));
        if (!start.match(s).hasMatch())
            return false;
        *out = datePrefix(s) + QLatin1Char('*');
        return true;
    }
    const QDate d = FilterExpr::parseDateLiteral(s);
    if (!d.isValid())
        return false;
    *out = d.toString(Qt::ISODate);
    return true;
}

QString quoted(const QString& v) {
    return EscapeQuotesStr(v);
}
} // namespace

// Creates the fixed parts; the rows per column come later from buildRows, and most positions are
// set in event() when the size changes.
TFR_filter::TFR_filter(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FR_filter"));
    SetControlClass(this, "TFR_filter");
    setAutoFillBackground(true);
    // The child widgets do not exist yet, but the Resize branch of event() uses them. Qt holds the
    // resize event of a hidden widget back until it is about to be shown, by which time they are
    // there.
    resize(kPanelWidth, 420);

    p_filter = new QFrame(this);
    p_filter->setObjectName(QStringLiteral("p_filter"));
    SetControlClass(p_filter, "TPanel");
    p_filter->setFrameShape(QFrame::Panel);
    p_filter->setFrameShadow(QFrame::Raised);
    p_filter->setAutoFillBackground(true);

    i_kereses_fejlec = new QLabel(p_filter);
    i_kereses_fejlec->setObjectName(QStringLiteral("i_kereses_fejlec"));
    SetControlClass(i_kereses_fejlec, "TImage");
    // A label does not fill its background by itself; without this the colour set below would not
    // be seen.
    i_kereses_fejlec->setAutoFillBackground(true);
    QPalette head = i_kereses_fejlec->palette();
    head.setColor(QPalette::Window, QColor(0x33, 0x55, 0x99));
    i_kereses_fejlec->setPalette(head);

    i_kereses = new QLabel(p_filter);
    i_kereses->setObjectName(QStringLiteral("i_kereses"));
    SetControlClass(i_kereses, "TImage");
    i_kereses->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));

    l_kereses_head = new QLabel(QStringLiteral("Keresés"), p_filter);
    l_kereses_head->setObjectName(QStringLiteral("l_kereses_head"));
    SetControlClass(l_kereses_head, "TLabel");
    QPalette headText = l_kereses_head->palette();
    headText.setColor(QPalette::WindowText, Qt::white);
    l_kereses_head->setPalette(headText);
    QFont bold = l_kereses_head->font();
    bold.setBold(true);
    l_kereses_head->setFont(bold);

    sp_filter_close = new QToolButton(p_filter);
    sp_filter_close->setObjectName(QStringLiteral("sp_filter_close"));
    SetControlClass(sp_filter_close, "TSpeedButton");
    sp_filter_close->setText(QStringLiteral("X"));
    // A click on the cross does not take the focus from the edit in use.
    sp_filter_close->setFocusPolicy(Qt::NoFocus);
    connect(sp_filter_close, &QToolButton::clicked, this, [this] { sp_filter_closeClick(); });

    m_keres_info = new QPlainTextEdit(p_filter);
    m_keres_info->setObjectName(QStringLiteral("m_keres_info"));
    SetControlClass(m_keres_info, "TMemo");
    m_keres_info->setReadOnly(true);
    m_keres_info->document()->setDocumentMargin(2);
    m_keres_info->setPlainText(
        QStringLiteral("A * karakter helyettesítheti a szűrési feltétel tetszőleges részét. Például a "
                       "Kov* minden Kov kezdetű értéket megtalál. Csak akkor működik, ha a - tól és a "
                       "- ig mezőben ugyanaz az érték áll."));
    QPalette yellow = m_keres_info->palette();
    yellow.setColor(QPalette::Base, QColor(0xff, 0xff, 0xc0));
    m_keres_info->setPalette(yellow);
    // Lets Escape close the panel from the hint text too. It has no "Tag", so Enter is not taken
    // as a filter row there.
    m_keres_info->installEventFilter(this);

    gb_szures = new QGroupBox(QStringLiteral("[ Szűrés ]"), p_filter);
    gb_szures->setObjectName(QStringLiteral("gb_szures"));
    SetControlClass(gb_szures, "TGroupBox");
    sb_clearfilter = new QToolButton(gb_szures);
    sb_clearfilter->setObjectName(QStringLiteral("sb_clearfilter"));
    SetControlClass(sb_clearfilter, "TSpeedButton");
    sb_clearfilter->setText(QStringLiteral("Szűrő törlése"));
    sb_clearfilter->setGeometry(10, 16, 120, 20);
    connect(sb_clearfilter, &QToolButton::clicked, this, [this] { sb_clearfilterClick(); });
    l_filter_tol = new QLabel(QStringLiteral("- tól"), gb_szures);
    l_filter_tol->setObjectName(QStringLiteral("l_filter_tol"));
    SetControlClass(l_filter_tol, "TLabel");
    l_filter_tol->move(200, 38);
    l_filterig = new QLabel(QStringLiteral("- ig"), gb_szures);
    l_filterig->setObjectName(QStringLiteral("l_filterig"));
    SetControlClass(l_filterig, "TLabel");
    l_filterig->move(328, 38);

    gb_kereses = new QGroupBox(QStringLiteral("[ Keresés ]"), p_filter);
    gb_kereses->setObjectName(QStringLiteral("gb_kereses"));
    SetControlClass(gb_kereses, "TGroupBox");
    sb_srcclear = new QToolButton(gb_kereses);
    sb_srcclear->setObjectName(QStringLiteral("sb_srcclear"));
    SetControlClass(sb_srcclear, "TSpeedButton");
    sb_srcclear->setText(QStringLiteral("Mezők törlése"));
    sb_srcclear->setGeometry(10, 16, 120, 20);
    connect(sb_srcclear, &QToolButton::clicked, this, [this] { sb_srcclearClick(); });

    // Hidden explicitly, so that the panel does not appear together with its parent; ToggleForGrid
    // shows it.
    hide();
}

TFR_filter::~TFR_filter() {
    // Code that tests FR_filter for null then does not reach a deleted panel. Another panel's
    // pointer is left alone.
    if (FR_filter == this)
        FR_filter = nullptr;
}

bool TFR_filter::event(QEvent* e) {
    if (e->type() == WM_FRAMESHOWN)
        return true; // nothing to set up when shown
    // The two groups share the width: 2 to 422 for the filter and 424 to 670 for the search at the
    // usual 672. The lower bound of zero keeps sizes from going negative when the panel is smaller
    // than its header.
    if (e->type() == QEvent::Resize) {
        const int w = width(), h = height();
        p_filter->setGeometry(0, 0, w, h);
        i_kereses_fejlec->setGeometry(2, 2, w - 4, 20);
        i_kereses->setGeometry(6, 4, 16, 16);
        l_kereses_head->setGeometry(26, 4, 200, 16);
        sp_filter_close->setGeometry(w - 22, 3, 18, 18);
        m_keres_info->setGeometry(2, 24, w - 4, 36);
        gb_szures->setGeometry(2, 62, 420, qMax(0, h - 64));
        gb_kereses->setGeometry(424, 62, qMax(0, w - 426), qMax(0, h - 64));
    }
    return QFrame::event(e);
}

DbGrid* TFR_filter::CurrentGrid() const {
    return m_grid;
}

void TFR_filter::ForgetGrid() {
    // The rows stay, but ApplyFilter and search do nothing without a grid. The next ToggleForGrid
    // builds them anew even when it gets the same grid.
    m_grid = nullptr;
}

bool TFR_filter::IsFilteredBy(const DataSet* ds) const {
    // The text is compared as well, so a filter that other code has put on the data set does not
    // count as this panel's.
    return ds && m_grid && m_grid->dataSet() == ds && !m_filterText.isEmpty() && ds->filtered() &&
           ds->filter() == m_filterText;
}

void TFR_filter::ToggleForGrid(DbGrid* grid) {
    if (!grid)
        return;
    // An open panel is just closed, even when the call comes for another grid.
    if (isVisible()) {
        hide();
        return;
    }
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    // With 6 columns h is 270 and the groups are 206 high; the last edit ends at 54 + 125 + 21 =
    // 200, so it fits. If the grid's top is less than h, the panel's bottom is put at 712, here
    // with top 442; otherwise its top is 65.
    const int h = 25 * columns + 120;
    const int top = grid->y() - h < 0 ? 712 - h : 65;
    setGeometry(170, top, kPanelWidth, h);
    // For the same grid the typed values and the filter are kept. For a new one m_grid has to be
    // set first, because buildRows reads it, and the new data set starts unfiltered.
    if (grid != m_grid) {
        m_grid = grid;
        buildRows();
        clearFilter(grid->dataSet());
    }
    raise();
    show();
    // The first column may have no field and so no edit.
    if (!m_searchRows.isEmpty() && m_searchRows[0].edit)
        m_searchRows[0].edit->setFocus();
}

void TFR_filter::clearRows() {
    // The pointers of a column without a field are null, which delete accepts. Deleting a widget
    // also ends its connections, so the lambdas tied to it do not run afterwards. Do not call this
    // from a signal of one of these widgets.
    for (KV_FF& r : m_filterRows) {
        delete r.from;
        delete r.to;
        delete r.label;
        delete r.exclude;
    }
    for (KV_FS& r : m_searchRows) {
        delete r.edit;
        delete r.label;
    }
    m_filterRows.clear();
    m_searchRows.clear();
}

void TFR_filter::buildRows() {
    clearRows();
    if (!m_grid || !m_grid->model())
        return;
    QAbstractItemModel* model = m_grid->model();
    const int n = model->columnCount();
    // Both lists get their full length before the loop, so the references f and s stay valid. A
    // skipped column keeps an empty entry, and row i remains column i.
    m_filterRows.resize(n);
    m_searchRows.resize(n);
    for (int i = 0; i < n; ++i) {
        const QString field = m_grid->fieldOf(i);
        if (field.isEmpty())
            continue; // a column without a field gets no row
        const QString caption =
            model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() + QStringLiteral(" :");
        const int top = 58 + 25 * i;
        const int editTop = 54 + 25 * i;

        KV_FF& f = m_filterRows[i];
        f.field = field;
        f.label = new QLabel(caption, gb_szures);
        SetControlClass(f.label, "TLabel");
        f.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        f.label->setGeometry(10, top, 88, 17);
        f.from = new QLineEdit(gb_szures);
        SetControlClass(f.from, "TEdit");
        f.from->setGeometry(102, editTop, 121, 21);
        f.to = new QLineEdit(gb_szures);
        SetControlClass(f.to, "TEdit");
        f.to->setGeometry(226, editTop, 121, 21);
        f.exclude = new QCheckBox(Core().text(QStringLiteral("kizar")), gb_szures);
        SetControlClass(f.exclude, "TCheckBox");
        f.exclude->setGeometry(350, top, 60, 17);
        for (QWidget* w :
             {static_cast<QWidget*>(f.from), static_cast<QWidget*>(f.to), static_cast<QWidget*>(f.exclude)}) {
            // eventFilter finds the row of a key press through this number.
            w->setProperty("Tag", i);
            w->installEventFilter(this);
        }
        // Typing in "from" copies the value to "to", which makes an exact match or a * pattern the
        // normal case. For a range, "to" is changed afterwards; another edit of "from" overwrites
        // it. Using "to" as the context ends the connection when it is deleted.
        QLineEdit* to = f.to;
        connect(f.from, &QLineEdit::textChanged, to, [to](const QString& t) { to->setText(t); });
        // The clicked signal comes from the operator's click, not from setChecked, so setting the
        // box in code would not filter.
        connect(f.exclude, &QCheckBox::clicked, this, [this] { ApplyFilter(); });

        KV_FS& s = m_searchRows[i];
        s.field = field;
        s.label = new QLabel(caption, gb_kereses);
        SetControlClass(s.label, "TLabel");
        s.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        s.label->setGeometry(10, top, 88, 17);
        s.edit = new QLineEdit(gb_kereses);
        SetControlClass(s.edit, "TEdit");
        s.edit->setGeometry(108, editTop, 121, 21);
        s.edit->setProperty("Tag", i);
        s.edit->installEventFilter(this);
        connect(s.edit, &QLineEdit::textChanged, this, [this, i] { search(i); });

        // Qt does not show a child added to an already visible parent by itself, so the row does
        // not rely on the state of the panel.
        for (QWidget* w : {static_cast<QWidget*>(f.label), static_cast<QWidget*>(f.from),
                           static_cast<QWidget*>(f.to), static_cast<QWidget*>(f.exclude),
                           static_cast<QWidget*>(s.label), static_cast<QWidget*>(s.edit)})
            w->show();
    }
}

// Takes the filter off the data set and forgets its text and terms; what is typed in the edits
// stays. A null data set still resets the panel's own record.
void TFR_filter::clearFilter(DataSet* ds) {
    if (ds) {
        ds->setFilter(QString());
        ds->setFiltered(false);
    }
    m_filterText.clear();
    for (KV_FF& r : m_filterRows)
        r.term.clear();
}

// Rebuilds the whole expression from the rows. True means the filter was set, or removed because
// the edits are empty; false means there is no data set or the input was refused, and in the
// latter case the data set is left unfiltered.
bool TFR_filter::ApplyFilter() {
    DataSet* ds = m_grid ? m_grid->dataSet() : nullptr;
    if (!ds)
        return false;
    QString text;
    for (int i = 0; i < m_filterRows.size(); ++i) {
        KV_FF& r = m_filterRows[i];
        r.term.clear();
        if (!r.from)
            continue;
        const QString a = r.from->text();
        const QString b = r.to->text();
        if (a.isEmpty() && b.isEmpty())
            continue;
        const Kind kind = kindOf(ds, r.field);
        // Equal values are compared as typed, and then only "from" is read. An asterisk in a
        // number or date column is accepted in that case alone: "12*" to "15" is reported as a bad
        // value.
        const bool equal = a == b;
        QString va, vb;
        const QString* bad = nullptr;
        if (!a.isEmpty() && !termValue(kind, a, equal, &va))
            bad = &a;
        else if (!b.isEmpty() && !equal && !termValue(kind, b, false, &vb))
            bad = &b;
        if (bad) {
            // Nothing is filtered on a value that does not fit its column: the operator is told which.
            clearFilter(ds);
            const QString key = kind == Kind::Date ? QStringLiteral("e_fdate") : QStringLiteral("e_fnum");
            QString caption = r.label ? r.label->text() : r.field;
            // Removes the ending that buildRows put on the caption, so that the message shows the
            // bare column title.
            if (caption.endsWith(QStringLiteral(" :")))
                caption.chop(2);
            Core().show(QStringLiteral("%1 (%2: %3)").arg(Core().text(key), caption, *bad), 0);
            return false;
        }
        const QString f = fieldRef(r.field);
        const bool neg = r.exclude && r.exclude->isChecked();
        // For a number field ar, 10 to 20 gives " ((ar>='10') AND (ar<='20')) ", and the check box
        // puts "not" in front. One empty side leaves the range open there. The values go into one
        // arg() call together, so a "%1" typed by the operator is not replaced a second time.
        if (!a.isEmpty() && !b.isEmpty() && equal)
            r.term = (neg ? QStringLiteral(" not ((%1='%2')) ") : QStringLiteral(" (%1='%2') "))
                         .arg(f, quoted(va));
        else if (!a.isEmpty() && !b.isEmpty())
            r.term = (neg ? QStringLiteral(" not ((%1>='%2') AND (%1<='%3')) ")
                          : QStringLiteral(" ((%1>='%2') AND (%1<='%3')) "))
                         .arg(f, quoted(va), quoted(vb));
        else if (!a.isEmpty())
            r.term = (neg ? QStringLiteral(" not (%1>='%2') ") : QStringLiteral(" (%1>='%2') "))
                         .arg(f, quoted(va));
        else
            r.term = (neg ? QStringLiteral(" not (%1<='%2') ") : QStringLiteral(" (%1<='%2') "))
                         .arg(f, quoted(vb));
        if (!text.isEmpty())
            text += QStringLiteral(" and ");
        text += r.term;
    }
    if (text.isEmpty()) {
        clearFilter(ds);
        return true;
    }
    // Set before the expression is handed over. If that is refused, clearFilter removes what was
    // there, so no earlier filter stays in force behind the error message.
    ds->setFilterCaseInsensitive(true);
    QString err;
    if (!ds->setFilter(text, &err)) {
        clearFilter(ds);
        Core().show(QStringLiteral("%1 (%2)").arg(Core().text(QStringLiteral("e_filter")), err), 0);
        return false;
    }
    ds->setFiltered(true);
    // Recorded after success only, because IsFilteredBy compares it with the data set's filter.
    m_filterText = text;
    return true;
}

void TFR_filter::search(int row) {
    if (row < 0 || row >= m_searchRows.size() || !m_grid)
        return;
    DataSet* ds = m_grid->dataSet();
    // An emptied search edit leaves the row where it is.
    if (!ds || !ds->isOpen() || m_searchRows[row].edit->text().isEmpty())
        return;
    // Moves to a record whose field matches the typed part, ignoring case, so the position follows
    // the typing letter by letter.
    ds->locate(m_searchRows[row].field, m_searchRows[row].edit->text(),
               DataSet::CaseInsensitive | DataSet::Partial);
}

void TFR_filter::leave() {
    // The focus moves before the panel is hidden; otherwise Qt would choose the next widget
    // itself.
    if (m_grid)
        m_grid->setFocus();
    hide();
}

bool TFR_filter::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, e);
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Escape) {
        leave();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int row = watched->property("Tag").isValid() ? watched->property("Tag").toInt() : -1;
        // The number alone is not enough: the search edit of row 3 carries 3 as well. Comparing
        // the widgets lets Enter in a search edit pass through.
        if (row >= 0 && row < m_filterRows.size() &&
            (watched == m_filterRows[row].from || watched == m_filterRows[row].to ||
             watched == m_filterRows[row].exclude)) {
            ApplyFilter();
            return true;
        }
    }
    return QFrame::eventFilter(watched, e);
}

void TFR_filter::sp_filter_closeClick() {
    hide();
}

void TFR_filter::sb_clearfilterClick() {
    // The filter goes first. Clearing the edits below does not filter again, since their
    // textChanged signal just copies "from" to "to". The check boxes keep their state.
    clearFilter(m_grid ? m_grid->dataSet() : nullptr);
    // Both values go: a to edit whose from edit was empty already would otherwise keep its value.
    for (KV_FF& r : m_filterRows)
        if (r.from) {
            r.from->clear();
            r.to->clear();
        }
}

void TFR_filter::sb_srcclearClick() {
    // Clearing calls search with an empty text, which returns at once, so the current record does
    // not move.
    for (KV_FS& r : m_searchRows)
        if (r.edit)
            r.edit->clear();
}
