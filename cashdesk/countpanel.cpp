/*
 * Builds the controls the closing screens share and runs the panel in which the operator types how
 * many of each denomination there are. BuildCountPanel creates one hidden edit and label per
 * denomination, so LayoutCountPanel must follow to show them. Every text change goes through
 * CountChanged, which stores the count, totals the rows again and emits countChanged. The scroll
 * bar holds the first visible row: ScrollTo and the wheel only set its value, and its signal does
 * the layout.
 */
#include "countpanel.h"

#include "clock.h"
#include "dataset.h"
#include "dbgrid.h"
#include "hulocale.h"
#include "main.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

// Row 0 starts at 18 and row 3 at 90; the 24 pixel step leaves a gap of 3 below an edit 21 high.
int ClosingFieldTop(int row) {
    return 18 + 24 * row;
}

// When a controls list is given, the label, the edit and any currency label are added to it, so a
// caller can treat the whole field as one. The edit is returned for filling in.
QLineEdit* AddClosingField(QWidget* group, int row, const char* labelName, const QString& caption,
                           const char* editName, bool amount, QList<QWidget*>* controls) {
    const int y = ClosingFieldTop(row);
    QLabel* l = Label(group, labelName, caption, QRect(8, y + 3, 148, 16));
    QLineEdit* e = Edit(group, editName, QRect(160, y, 150, 21));
    e->setReadOnly(true);
    if (controls)
        *controls << l << e;
    if (amount) {
        e->setAlignment(Qt::AlignRight);
        QLabel* huf = Label(group, (QByteArray("l_huf_") + editName).constData(), QStringLiteral("( HUF )"),
                            QRect(316, y + 3, 50, 16));
        if (controls)
            *controls << huf;
    }
    return e;
}

// With no main form or no translation the key itself is shown, so a missing text is visible
// instead of blank.
QString ClosingText(const char* key) {
    const QString k = QString::fromLatin1(key);
    const QString t = F_Main ? F_Main->GetLngText(k) : QString();
    return t.isEmpty() ? k : t;
}

QString ClosingDateTimeText(const QDateTime& moment) {
    return moment.isValid() ? HuShortDate(moment.date()) + QLatin1Char(' ') + HuTime(moment.time())
                            : QString();
}

QString ClosingNowText() {
    return ClosingDateTimeText(Clock::now());
}

// The count column's name differs between register closings (pzt_menny) and summary closings
// (pzto_menny), so the caller passes it.
DbGrid* AddCountsGrid(QWidget* frame, DataSet* items, const char* countField) {
    DbGrid* grid = DBGrid(frame, "dbg_pz_teteles", QRect(459, 436, 215, 169));
    grid->setDataSet(items);
    grid->setColumns({{QString::fromLatin1(countField), QStringLiteral("Mennyiség"), 70},
                      {QStringLiteral("pp_megnevezes"), QStringLiteral("Összeg"), 110}});
    return grid;
}

// Both edits are handed back through pointers written without a test, so neither may be null.
QGroupBox* AddClubFilter(QWidget* frame, const char* groupName, const char* labelName, const char* idName,
                         const char* nameName, QLineEdit** idEdit, QLineEdit** nameEdit) {
    QGroupBox* group = GroupBox(frame, groupName, QStringLiteral("[ Szűrés ]"), QRect(2, 607, 672, 40));
    Label(group, labelName, QStringLiteral("Klub :"), QRect(8, 17, 40, 16));
    *idEdit = Edit(group, idName, QRect(52, 14, 40, 21));
    (*idEdit)->setReadOnly(true);
    *nameEdit = Edit(group, nameName, QRect(94, 14, 200, 21));
    return group;
}

// Takes plain amounts instead of a row, so register and summary closings can both use it. All nine
// edits must exist.
void ShowClosingAmounts(const ClosingAmountFields& f, Money income, Money expense, Money balance,
                        Money difference, const ClosingSums& sums) {
    const std::pair<QLineEdit*, Money> amounts[] = {
        {f.income, income},          {f.expense, expense},      {f.balance, balance},
        {f.difference, difference},  {f.card, sums.card},       {f.healthFund, sums.healthFund},
        {f.transfer, sums.transfer}, {f.voucher, sums.voucher}, {f.holidayCheque, sums.holidayCheque}};
    for (const auto& [edit, amount] : amounts)
        edit->setText(HuAmount(amount));
}

// " 12 " gives 12; "12a", an empty text or a number too large for int gives 0.
int WholeNumberOf(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

namespace {
// True for keys that type no visible character, such as arrows, Tab or most Ctrl combinations.
// These must pass, or moving and editing in the field would stop working.
bool plainKey(const QKeyEvent* e) {
    const QString text = e->text();
    return text.isEmpty() || e->key() == Qt::Key_Backspace || !text.at(0).isPrint();
}
bool isDigit(QChar c) {
    // Compares with the ASCII digits because QChar::isDigit also accepts digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

// True means the key is to be swallowed. Only the single character is judged, not its place in the
// text.
bool RefuseAmountKey(const QKeyEvent* e) {
    if (plainKey(e))
        return false;
    const QChar c = e->text().at(0);
    return !(isDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('.'));
}

CountPanel::CountPanel(QWidget* parent, const char* name, const QRect& geometry, const char* upDownName,
                       const QRect& upDownGeometry)
    : KvPanel(parent) {
    setObjectName(QString::fromLatin1(name));
    SetControlClass(this, "TPanel");
    setGeometry(geometry);
    // The scroll bar is a child of the panel's parent, so it sits beside the panel and its
    // geometry is in the parent's coordinates.
    m_upDown = Ctl<QScrollBar>(parent, upDownName, "TUpDown", upDownGeometry);
    m_upDown->setOrientation(Qt::Vertical);
    m_upDown->setRange(0, 0);
    m_upDown->setSingleStep(1);
    m_upDown->setPageStep(VisibleRows);
    connect(m_upDown, &QScrollBar::valueChanged, this, [this](int first) {
        FirstCountRow = first;
        LayoutCountPanel();
    });
}

void CountPanel::BuildCountPanel(DataSet* denominations) {
    // A missing or closed data set leaves the present rows and counts as they are.
    if (!denominations || !denominations->isOpen())
        return;
    for (KV_Penzek& row : Counts) {
        delete row.edit;
        delete row.label;
    }
    Counts.clear();
    for (int r = 0; r < denominations->recordCount(); ++r) {
        KV_Penzek row;
        row.faceValue = Money::fromVariant(denominations->valueAt(r, QStringLiteral("pp_osszeg")));
        row.id = denominations->valueAt(r, QStringLiteral("pp_id")).toInt();
        row.edit = new QLineEdit(this);
        SetControlClass(row.edit, "TEdit");
        // The tag is the row's index in Counts, by which CountChanged finds the row again.
        row.edit->setProperty("tag", r);
        // Set before the signal is connected, so CountChanged does not run for a row that is not
        // yet in Counts.
        row.edit->setText(QStringLiteral("0"));
        row.edit->setAlignment(Qt::AlignRight);
        row.edit->hide();
        row.edit->installEventFilter(this);
        QLineEdit* edit = row.edit;
        connect(row.edit, &QLineEdit::textChanged, this, [this, edit] { CountChanged(edit); });
        row.label = new QLabel(denominations->valueAt(r, QStringLiteral("pp_megnevezes")).toString() +
                                   QStringLiteral(" x "),
                               this);
        SetControlClass(row.label, "TLabel");
        row.label->hide();
        Counts.append(row);
    }
    CountedTotal = Money();
    FirstCountRow = 0;
    {
        // The signal is blocked so that setting the range and value does not start a layout. With
        // VisibleRows + 4 rows the range is 0 to 4, and the last position still fills the panel.
        const QSignalBlocker quiet(m_upDown);
        m_upDown->setRange(0, std::max(0, int(Counts.size()) - VisibleRows));
        m_upDown->setValue(0);
    }
    SetControlEnabled(m_upDown, Counts.size() > VisibleRows);
}

void CountPanel::LayoutCountPanel() {
    for (int i = 0; i < Counts.size(); ++i) {
        const KV_Penzek& row = Counts[i];
        // k is the place within the visible window. With FirstCountRow 2, row 2 is drawn at y 10
        // and row 3 at y 35, while rows 0 and 1 are hidden.
        const int k = i - FirstCountRow;
        if (k < 0 || k >= VisibleRows) {
            row.edit->hide();
            row.label->hide();
            continue;
        }
        row.edit->setGeometry(10, 10 + 25 * k, 80, 21);
        row.label->setGeometry(92, 12 + 25 * k, std::max(20, width() - 96), 17);
        row.edit->show();
        row.label->show();
    }
}

void CountPanel::ScrollTo(int firstRow) {
    // The scroll bar limits the value to its range. Setting the value it already has sends no
    // signal and so causes no layout.
    m_upDown->setValue(firstRow);
}

void CountPanel::ResetCounts() {
    // Edits that already show "0" send no textChanged, so only changed rows are totalled again; if
    // none changed, countChanged is not emitted.
    for (const KV_Penzek& row : std::as_const(Counts))
        row.edit->setText(QStringLiteral("0"));
}

// Rows keep panel order and those with a count of 0 are included.
QList<DenominationCount> CountPanel::counts() const {
    QList<DenominationCount> list;
    list.reserve(Counts.size());
    for (const KV_Penzek& row : Counts)
        list.append({row.id, row.faceValue, row.count});
    return list;
}

void CountPanel::CountChanged(QLineEdit* edit) {
    const int index = edit->property("tag").toInt();
    // Guards against a tag that no longer matches the rows, so a change is never credited to
    // another denomination.
    if (index < 0 || index >= Counts.size() || Counts[index].edit != edit)
        return;
    bool whole = false;
    const int count = edit->text().toInt(&whole);
    Counts[index].count = whole ? count : 0;
    // Catches text that is no whole number and also text that reads as 0 without being "0", such
    // as an empty edit or "00".
    if (Counts[index].count == 0 && edit->text() != QLatin1String("0")) {
        if (F_Main)
            F_Main->AddMessage(QStringLiteral("pzt_int"), 0, true);
        edit->setText(QStringLiteral("0")); // comes back here with a count of 0
        // The nested call has already totalled the rows and emitted the signal, so going on would
        // do both twice.
        return;
    }
    // Totalled from all rows each time instead of adding the change, so the total cannot drift
    // from the counts.
    Money total;
    for (const KV_Penzek& row : std::as_const(Counts))
        total += row.faceValue * row.count;
    CountedTotal = total;
    emit countChanged();
}

bool CountPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // A count takes digits and the minus sign; Backspace and the keys that type nothing pass.
        const auto* e = static_cast<QKeyEvent*>(event);
        if (plainKey(e))
            return false;
        const QChar c = e->text().at(0);
        // Returning true stops the key before the edit sees it.
        return !(isDigit(c) || c == QLatin1Char('-'));
    }
    return KvPanel::eventFilter(watched, event);
}

void CountPanel::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units; smaller movements round to 0 steps. Turning the wheel up is
    // positive and moves towards the first row.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0 && m_upDown->isEnabled())
        m_upDown->setValue(m_upDown->value() - steps);
    // Accepted even when nothing scrolls, so that the wheel does not move a surrounding widget.
    event->accept();
}
