/*
 * Builds the widgets of the screens, mostly through Ctl, which gives a new widget its name, class
 * name and place before the factory here adds caption or behaviour. The parent passed in owns the
 * widget, so callers keep plain pointers. KvPanel and KvRadioGroup supply what plain Qt widgets
 * lack: a frame with a painted caption, and a group whose choice can be read, set and cleared by
 * index.
 */
#include "controls.h"

#include "hulocale.h"

#include "dbgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>

KvPanel::KvPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
}

bool KvPanel::event(QEvent* event) {
    // The caption is a dynamic property, and setting one does not repaint a widget by itself;
    // without this the panel would go on showing the old text.
    if (event->type() == QEvent::DynamicPropertyChange)
        update();
    return QFrame::event(event);
}

void KvPanel::paintEvent(QPaintEvent* event) {
    // The frame is drawn first, so that the caption lies on top of it.
    QFrame::paintEvent(event);
    const QString caption = property(CaptionProperty).toString();
    if (caption.isEmpty())
        return;
    QPainter p(this);
    p.drawText(contentsRect(), Qt::AlignCenter, caption);
}

KvRadioGroup::KvRadioGroup(QWidget* parent) : QGroupBox(parent) {}

void KvRadioGroup::SetItems(const QStringList& items) {
    // The old buttons are deleted at once, not later. A Click handler runs inside the clicked
    // signal of one of them, so it must not call SetItems directly.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    const int top = 18, step = 19;
    for (int i = 0; i < items.size(); ++i) {
        auto b = new QRadioButton(items[i], this);
        // Qt refuses to uncheck the checked button of an auto-exclusive group, so SetItemIndex(-1)
        // could not clear the choice. SetItemIndex keeps the buttons exclusive instead.
        b->setAutoExclusive(false);
        // The width is read now and not followed later, so the group needs its geometry before its
        // items. In a group 185 wide, item 2 stands at y = 18 + 2 * 19 = 56 and is 169 wide.
        b->setGeometry(8, top + i * step, qMax(20, width() - 16), 18);
        // A child added to a parent that is already visible stays hidden until it is shown.
        b->show();
        connect(b, &QRadioButton::clicked, this, [this, i] {
            // A click on the chosen button has just unchecked it, since it is not auto-exclusive;
            // this checks it again and clears the others before Click is sent, so a handler reads
            // the right ItemIndex.
            SetItemIndex(i);
            emit Click();
        });
        m_buttons << b;
    }
}

QStringList KvRadioGroup::Items() const {
    QStringList items;
    for (const QAbstractButton* b : m_buttons)
        items << b->text();
    return items;
}

int KvRadioGroup::ItemIndex() const {
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return i;
    return -1;
}

void KvRadioGroup::SetItemIndex(int index) {
    // An index without a button, such as -1, unchecks them all. setChecked does not send clicked,
    // so no Click follows.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == index);
}

QAbstractButton* KvRadioGroup::Button(int index) const {
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

KvRadioGroup* RadioGroup(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto g = Ctl<KvRadioGroup>(parent, name, "TRadioGroup", geometry);
    g->setTitle(caption);
    return g;
}

void SetSilverBackground(QWidget* widget) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    widget->setPalette(pal);
    // A child widget normally lets its parent's background show through; the palette colour is
    // painted only with this set.
    widget->setAutoFillBackground(true);
}

QPushButton* SpeedButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto b = Ctl<QPushButton>(parent, name, "TSpeedButton", geometry);
    b->setText(caption);
    // A click leaves the focus in the field where the operator was working.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton* BitBtn(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto b = Ctl<QPushButton>(parent, name, "TBitBtn", geometry);
    b->setText(caption);
    return b;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto b = Ctl<QPushButton>(parent, name, "TButton", geometry);
    b->setText(caption);
    return b;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto l = Ctl<QLabel>(parent, name, "TLabel", geometry);
    l->setText(caption);
    return l;
}

QLabel* StaticText(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto l = Ctl<QLabel>(parent, name, "TStaticText", geometry);
    l->setText(text);
    return l;
}

KvPanel* Panel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto p = Ctl<KvPanel>(parent, name, "TPanel", geometry);
    p->setProperty(CaptionProperty, caption);
    return p;
}

QGroupBox* GroupBox(QWidget* parent, const char* name, const QString& title, const QRect& geometry) {
    auto g = Ctl<QGroupBox>(parent, name, "TGroupBox", geometry);
    g->setTitle(title);
    return g;
}

QLineEdit* Edit(QWidget* parent, const char* name, const QRect& geometry) {
    return Ctl<QLineEdit>(parent, name, "TEdit", geometry);
}

void ShowEditsFromStart(QWidget* container) {
    if (!container)
        return;
    // The search goes down through nested panels and pages, not just the direct children.
    for (QLineEdit* e : container->findChildren<QLineEdit*>())
        if (!e->hasFocus())
            e->setCursorPosition(0);
}

QPlainTextEdit* Memo(QWidget* parent, const char* name, const QRect& geometry) {
    auto m = Ctl<QPlainTextEdit>(parent, name, "TMemo", geometry);
    // A memo's text stands close to its frame, so that the lines its design height gives show whole.
    m->document()->setDocumentMargin(2);
    return m;
}

QTextEdit* RichEdit(QWidget* parent, const char* name, const QRect& geometry) {
    auto t = Ctl<QTextEdit>(parent, name, "TRichEdit", geometry);
    t->setAcceptRichText(false);
    return t;
}

QComboBox* ComboBox(QWidget* parent, const char* name, const QRect& geometry) {
    return Ctl<QComboBox>(parent, name, "TComboBox", geometry);
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto c = Ctl<QCheckBox>(parent, name, "TCheckBox", geometry);
    c->setText(caption);
    return c;
}

DbGrid* DBGrid(QWidget* parent, const char* name, const QRect& geometry) {
    // The grid takes its name in its constructor, so it does not go through Ctl, and the test for
    // an empty rectangle is repeated here.
    auto g = new DbGrid(parent, QString::fromLatin1(name));
    if (!geometry.isNull())
        g->setGeometry(geometry);
    return g;
}

QTableWidget* StringGrid(QWidget* parent, const char* name, const QRect& geometry) {
    return Ctl<QTableWidget>(parent, name, "TStringGrid", geometry);
}

QLabel* Image(QWidget* parent, const char* name, const QRect& geometry) {
    return Ctl<QLabel>(parent, name, "TImage", geometry);
}

QProgressBar* ProgressBar(QWidget* parent, const char* name, const QRect& geometry) {
    return Ctl<QProgressBar>(parent, name, "TProgressBar", geometry);
}

QTabWidget* PageControl(QWidget* parent, const char* name, const QRect& geometry) {
    return Ctl<QTabWidget>(parent, name, "TPageControl", geometry);
}

QWidget* TabSheet(QTabWidget* pages, const char* name, const QString& caption) {
    // Made without a parent, because addTab puts the page into the tab widget, which then owns it.
    auto w = new QWidget();
    w->setObjectName(QString::fromLatin1(name));
    SetControlClass(w, "TTabSheet");
    pages->addTab(w, caption);
    return w;
}

QDateEdit* DateTimePicker(QWidget* parent, const char* name, const QRect& geometry) {
    auto d = Ctl<QDateEdit>(parent, name, "TDateTimePicker", geometry);
    d->setCalendarPopup(true);
    SetHungarianDatePicker(d);
    return d;
}
