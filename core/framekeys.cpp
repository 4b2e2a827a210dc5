// Frame switching, the function-key table, the key preview of the main form and its module buttons.

#include "main.h"

#include "forms.h"
#include "framemsg.h"
#include "login.h"
#include "myutil.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// A null frame is skipped, so callers need no check. Qt owns the queued event and deletes it after
// delivery; the frame handles it once control is back in an event loop, not inside this call.
void post(QWidget* frame, QEvent::Type type) {
    if (frame)
        QCoreApplication::postEvent(frame, new QEvent(type));
}

bool isOneOf(const QString& cls, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (cls == QLatin1String(n))
            return true;
    return false;
}

// Key releases that the key preview already acted on carry this mark as their time stamp, so that the
// same release, delivered again to each parent of a control that ignores it, acts only once.
constexpr quint64 KeyMarkBase = 0xFFFF'FF00'0000'0000ULL;
} // namespace

// ---- Frames -----------------------------------------------------------------------------------------

void TF_Main::AttachFrames() {
    // Frames already on the form are left alone, so a repeated call does not hide the one on
    // display. The explicit hide keeps Qt from showing a newly attached frame along with the form.
    for (QWidget* frame : AttachableFrames()) {
        if (frame->parentWidget() != this) {
            frame->setParent(this);
            frame->hide();
        }
    }
}

// Either half may be null and then stays as it is. The old frame is hidden before the new one
// appears, so passing the frame already on display hides and shows it again, and it gets
// WM_FRAMEHIDDEN followed by WM_FRAMESHOWN.
void TF_Main::ShowFrames(QWidget* content, QWidget* buttons) {
    if (content && ContentFrame) {
        ContentFrame->hide();
        post(ContentFrame, WM_FRAMEHIDDEN);
    }
    if (buttons && ButtonFrame) {
        ButtonFrame->hide();
        post(ButtonFrame, WM_FRAMEHIDDEN);
    }
    if (content) {
        ContentFrame = content;
        if (content->parentWidget() != this)
            content->setParent(this);
        // Content up to 1000 pixels wide starts at 170; gb_uzenetek then spans 170 to 695 and
        // gb_felhasznalo starts at 696. Wider content starts at the left edge, and gb_felhasznalo
        // is aligned to the right edge of the form with 7 pixels to spare.
        if (content->width() < 1001) {
            content->move(170, 65);
            gb_felhasznalo->move(696, gb_felhasznalo->y());
            gb_uzenetek->setGeometry(170, gb_uzenetek->y(), 525, gb_uzenetek->height());
        } else {
            content->move(0, 65);
            gb_felhasznalo->move(width() - gb_felhasznalo->width() - 7, gb_felhasznalo->y());
            gb_uzenetek->setGeometry(0, gb_uzenetek->y(), 845, gb_uzenetek->height());
        }
        content->show();
        post(content, WM_FRAMESHOWN);
    }
    if (buttons) {
        ButtonFrame = buttons;
        if (buttons->parentWidget() != this)
            buttons->setParent(this);
        buttons->move(847, 273);
        buttons->show();
        post(buttons, WM_FRAMESHOWN);
    }
}

// Without a second name the button frame on display stays. A name for which FindForm gives null
// leaves its half unchanged too.
void TF_Main::showPair(const char* content, const char* buttons) {
    ShowFrames(FindForm(QString::fromLatin1(content)),
               buttons ? FindForm(QString::fromLatin1(buttons)) : nullptr);
}

// ---- Function keys ----------------------------------------------------------------------------------

void TF_Main::ClearFKeys() {
    // Handler and button keep their old values; FireFKey tests the active flag first, so clearing
    // it is enough.
    for (FKeySlot& slot : FKeySlots)
        slot.active = false;
}

void TF_Main::FireFKey(int n) {
    if (n < 1 || n > 12)
        return;
    // The slot is a reference into the table, so a handler that registers keys can overwrite the
    // very entry it was started from. The handler is therefore called through a local copy.
    const FKeySlot& slot = FKeySlots[n - 1];
    if (slot.active && slot.handler && slot.button) {
        const FKeyHandler handler = slot.handler; // the handler may register other keys
        handler(slot.button);
    }
}

bool TF_Main::AdministrationAllowed() const {
    // The login is tested first: a matching LoginName does not count while no operator is logged
    // in.
    if (!OperatorLoggedIn())
        return false;
    return LoginName == MaintenanceLogin || LoginName == QLatin1String("root") ||
           LoginName == QLatin1String("-");
}

void TF_Main::FormKeyDown(int, Qt::KeyboardModifiers) {}

void TF_Main::FormKeyUp(int key, Qt::KeyboardModifiers shift) {
    const bool s = shift & Qt::ShiftModifier;
    const bool c = shift & Qt::ControlModifier;
    const bool a = shift & Qt::AltModifier;
    using Handler = void (TF_Main::*)(QObject*);
    struct Row {
        QPushButton* shifted;
        Handler shiftedClick;
        QPushButton* ctrl;
        Handler ctrlClick;
    };
    // Row n - 1 belongs to key Fn. From F8 on the Ctrl half is null, and FormKeyUp tests the
    // button before it calls the Ctrl handler.
    const Row rows[12] = {
        {sb_sF1, &TF_Main::sb_sF1Click, sb_cF1, &TF_Main::sb_cF1Click},
        {sb_sF2, &TF_Main::sb_sF2Click, sb_cF2, &TF_Main::sb_cF2Click},
        {sb_sF3, &TF_Main::sb_sF3Click, sb_cF3, &TF_Main::sb_cF3Click},
        {sb_sF4, &TF_Main::sb_sF4Click, sb_cF4, &TF_Main::sb_cF4Click},
        {sb_sF5, &TF_Main::sb_sF5Click, sb_cF5, &TF_Main::sb_cF5Click},
        {sb_sF6, &TF_Main::sb_sF6Click, sb_cF6, &TF_Main::sb_cF6Click},
        {sb_sF7, &TF_Main::sb_sF7Click, sb_cF7, &TF_Main::sb_cF7Click},
        {sb_sF8, &TF_Main::sb_sF8Click, nullptr, nullptr},
        {sb_sF9, &TF_Main::sb_sF9Click, nullptr, nullptr},
        {sb_sF10, &TF_Main::sb_sF10Click, nullptr, nullptr},
        {sb_sF11, &TF_Main::sb_sF11Click, nullptr, nullptr},
        {sb_sF12, &TF_Main::sb_sF12Click, nullptr, nullptr},
    };
    if (key == Qt::Key_Escape) {
        if (s && !c && !a)
            sb_sESCClick(sb_sESC);
        return;
    }
    if (key < Qt::Key_F1 || key > Qt::Key_F12)
        return;
    const int n = key - Qt::Key_F1 + 1;
    const Row& row = rows[n - 1];
    // The order of the tests decides. Ctrl+Shift+Alt+F1 without the right to administration falls
    // through to the Shift branch and acts as Shift+F1. F10 needs Alt for its module, so Shift+F10
    // fires the frame's own key. For the other keys Shift wins over Ctrl: Ctrl+Shift+F3 calls
    // sb_sF3Click. Ctrl+F9 has no button and ends in FireFKey(9).
    if (n == 1 && s && c && a && AdministrationAllowed()) {
        showPair("FR_admin", "FR_adminbutt");
    } else if (n == 10) {
        if (a)
            (this->*row.shiftedClick)(row.shifted);
        else
            FireFKey(n);
    } else if (s) {
        (this->*row.shiftedClick)(row.shifted);
    } else if (c && row.ctrl) {
        (this->*row.ctrlClick)(row.ctrl);
    } else {
        FireFKey(n);
    }
}

bool TF_Main::eventFilter(QObject* watched, QEvent* event) {
    // The result of the release preview is ignored on purpose: the release goes on to the control
    // either way. A press is held back when one of the two press checks returns true.
    if (event->type() == QEvent::KeyRelease)
        previewKeyRelease(watched, event);
    else if (event->type() == QEvent::KeyPress)
        return swallowFunctionKey(watched, event) || previewAccelerator(watched, event);
    return false; // the key is not swallowed: the control still receives it
}

bool TF_Main::swallowFunctionKey(QObject* watched, QEvent* event) {
    // A function key is the frame's whatever control has the focus: a box or a date picker would open
    // its list on the press (F4) and take the release with it.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return false;
    const int k = static_cast<QKeyEvent*>(event)->key();
    // Swallowing the press does not affect the release, which is an event of its own and still
    // reaches FormKeyUp.
    return k >= Qt::Key_F1 && k <= Qt::Key_F12 &&
           (qobject_cast<QComboBox*>(watched) || qobject_cast<QDateTimeEdit*>(watched));
}

bool TF_Main::previewAccelerator(QObject* watched, QEvent* event) {
    // Alt with a button's letter ("a&I") presses that button. The shortcut system does so while the
    // main form is the active window and swallows the key; a key that reaches the form all the same
    // (sent to it while a closed box still held the activation) is matched here against the same
    // buttons: visible and enabled on the main form, the one whose caption marks the letter.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return false;
    auto ke = static_cast<QKeyEvent*>(event);
    // A held key would otherwise click again with each repeat. Ctrl is excluded because AltGr
    // arrives as Ctrl+Alt on Windows and is used for typing characters.
    if (ke->isAutoRepeat() || (ke->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) ||
        !(ke->modifiers() & Qt::AltModifier))
        return false;
    const int key = ke->key();
    if (!((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)))
        return false;
    QAbstractButton* match = nullptr;
    // The search goes through all levels below the form, frames included. Buttons of a hidden
    // frame drop out, since isVisible is false as soon as a parent is hidden.
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled())
            continue;
        // For the caption "a&I" the mnemonic is Alt+I, and key() takes the Alt off again, leaving
        // Key_I to compare. A caption without a marked letter gives an empty sequence.
        const QKeySequence mnemonic = QKeySequence::mnemonic(b->text());
        if (mnemonic.isEmpty() || mnemonic[0].key() != Qt::Key(key))
            continue;
        if (match)
            return false; // two buttons share the letter: neither is meant
        match = b;
    }
    if (!match)
        return false;
    match->click();
    return true;
}

bool TF_Main::previewKeyRelease(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return false;
    auto ke = static_cast<QKeyEvent*>(event);
    if (ke->isAutoRepeat())
        return false; // a held key acts once, at its real release
    // Zero means that no release has been marked yet. The first release gets KeyMarkBase as its
    // time stamp, and when Qt hands the same event to the parent, the stamp equals m_keyMark and
    // nothing happens. The next release arrives with its own time and gets KeyMarkBase + 1. The
    // mark has to be set before FormKeyUp runs.
    if (m_keyMark != 0 && ke->timestamp() == m_keyMark)
        return false; // the same release, passed on to a parent
    m_keyMark = m_keyMark == 0 ? KeyMarkBase : m_keyMark + 1;
    ke->setTimestamp(m_keyMark);
    FormKeyUp(ke->key(), ke->modifiers());
    return true;
}

// ---- Module buttons ---------------------------------------------------------------------------------

QList<QPushButton*> TF_Main::ModuleButtons() const {
    // sb_sESC is not in the list, so logging out stays possible while the module buttons are
    // disabled.
    return {sb_sF1,  sb_sF2,  sb_sF3, sb_sF4, sb_sF5, sb_sF6, sb_sF7, sb_sF8, sb_sF9, sb_sF10,
            sb_sF11, sb_sF12, sb_cF1, sb_cF2, sb_cF3, sb_cF4, sb_cF5, sb_cF6, sb_cF7};
}

void TF_Main::DisableModuleButtons() {
    for (QPushButton* b : ModuleButtons())
        b->setEnabled(false);
}

void TF_Main::EnableModuleButtons() {
    for (QPushButton* b : ModuleButtons())
        b->setEnabled(true);
}

// FormKeyUp calls these handlers directly, past the button, and a disabled button would not stop
// it. The test of isEnabled makes DisableModuleButtons work for the keyboard as well as for the
// mouse.
#define KV_MODULE(handler, button, content, buttons)                                                         \
    void TF_Main::handler(QObject*) {                                                                        \
        if (!button->isEnabled())                                                                            \
            return;                                                                                          \
        showPair(content, buttons);                                                                          \
    }

// With no button frame named, the one of the previous module stays on display.
KV_MODULE(sb_sF1Click, sb_sF1, "FR_azon_ugyfelek", nullptr)
KV_MODULE(sb_sF2Click, sb_sF2, "FR_users", "FR_usersbutt")
KV_MODULE(sb_sF5Click, sb_sF5, "FR_FoglalasValaszt", "FR_FoglalasValaszt_butt")
KV_MODULE(sb_sF6Click, sb_sF6, "FR_penztar", "FR_penztarbutt")
KV_MODULE(sb_sF7Click, sb_sF7, "FR_raktar", "FR_raktar_butt")
KV_MODULE(sb_sF8Click, sb_sF8, "FR_termekek", "FR_termekekbutt")
KV_MODULE(sb_sF9Click, sb_sF9, "FR_bevtelezes", "FR_bevetelezes_butt")
KV_MODULE(sb_sF10Click, sb_sF10, "FR_standolas", "FR_standolas_butt")
KV_MODULE(sb_sF11Click, sb_sF11, "FR_termekmozgas", "FR_termekmozgas_butt")
KV_MODULE(sb_sF12Click, sb_sF12, "FR_orarendmuv", "FR_orarendmuv_butt")
KV_MODULE(sb_cF1Click, sb_cF1, "FR_pzaras", "FR_pzaras_butt")
KV_MODULE(sb_cF2Click, sb_cF2, "FR_statisztika", "FR_statisztikabutt")
KV_MODULE(sb_cF3Click, sb_cF3, "FR_beallitasok", "FR_beallitasokbutt")
KV_MODULE(sb_cF4Click, sb_cF4, "FR_jogosultsag", "FR_jogosultsagbutt")
KV_MODULE(sb_cF5Click, sb_cF5, "FR_kedvezmenyek", "FR_kedvezmenyekbutt")
KV_MODULE(sb_cF6Click, sb_cF6, "FR_Irattar", "FR_Irattar_Butt")
KV_MODULE(sb_cF7Click, sb_cF7, "FR_CRM", "FR_CRM_Butt")

#undef KV_MODULE

void TF_Main::sb_sF3Click(QObject*) {
    if (!sb_sF3->isEnabled())
        return;
    // The flag is cleared before the frame is shown, so it is already false when the queued
    // WM_FRAMESHOWN arrives. The cast gives null for a missing frame or one of another type.
    if (auto frame = qobject_cast<TFrameBase*>(FindForm(QStringLiteral("FR_berletkezeles"))))
        frame->FromReception = false;
    showPair("FR_berletkezeles", "FR_berletkezelesbutt");
}

void TF_Main::sb_sF4Click(QObject*) {
    if (!sb_sF4->isEnabled())
        return;
    if (auto frame = qobject_cast<TFrameBase*>(FindForm(QStringLiteral("FR_bufe"))))
        frame->FromReception = false;
    showPair("FR_bufe", "FR_bufebutt");
}

void TF_Main::sb_sESCClick(QObject*) {
    if (!sb_sESC->isEnabled())
        return;
    // ShowFrames accepts null for either frame, but the focus needs the check. The login frame is
    // brought up first; the operator's name, password and rights state are cleared after it.
    ShowFrames(FR_login, FR_loginbutt);
    if (FR_login)
        FR_login->e_user->setFocus();
    Logout();
    SetLoginName(QString());
    LoginPassword.clear();
    l_felhasznalo->setText(QStringLiteral("-"));
    RightsEditMode = false;
    RightsEditLogin.clear();
    RightsAdmin = false;
    l_visualfelhaszn->setText(QStringLiteral("-"));
}

// ---- Focus colours ----------------------------------------------------------------------------------

void TF_Main::ControlEnter(QWidget* control) {
    if (!control)
        return;
    const QString cls = ControlClassName(control);
    QColor color;
    if (isOneOf(cls, {"TCheckBox", "TRadioButton", "TEdit", "TMemo", "TComboBox", "TDateTimePicker"}))
        color = FocusColor();
    else if (cls == QLatin1String("TDBGrid"))
        color = GridFocusColor();
    else
        return;
    // Check boxes and radio buttons show the form's background behind their text, so their colour
    // is the Window role; edits and grids paint their area with Base.
    const QPalette::ColorRole role =
        isOneOf(cls, {"TCheckBox", "TRadioButton"}) ? QPalette::Window : QPalette::Base;
    QPalette pal = control->palette();
    // One saved colour serves the whole form. ControlExit has to run for this control before
    // ControlEnter runs for the next, or the focus colour of one ends up as the normal colour of
    // another.
    SavedControlColor = pal.color(role);
    pal.setColor(role, color);
    // A child widget does not paint its Window colour unless this is switched on.
    if (role == QPalette::Window)
        control->setAutoFillBackground(true);
    control->setPalette(pal);
}

void TF_Main::ControlExit(QWidget* control) {
    if (!control)
        return;
    const QString cls = ControlClassName(control);
    // The list has to name the same classes as ControlEnter. A class missing there would get the
    // colour saved from some other control.
    if (!isOneOf(cls,
                 {"TCheckBox", "TRadioButton", "TEdit", "TMemo", "TComboBox", "TDateTimePicker", "TDBGrid"}))
        return;
    const QPalette::ColorRole role =
        isOneOf(cls, {"TCheckBox", "TRadioButton"}) ? QPalette::Window : QPalette::Base;
    QPalette pal = control->palette();
    pal.setColor(role, SavedControlColor);
    control->setPalette(pal);
}
