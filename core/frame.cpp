/*
 * Implements the bases of the screens, mainly the button frame that ties twelve buttons to the
 * function keys. Adding a key button stores a guarded handler in m_keys and connects it to the
 * click. When the shown message arrives, event() calls FrameShown, which copies those entries into
 * the main form's key table, so key and click run the same handler.
 */
#include "frame.h"

#include "controls.h"
#include "framemsg.h"
#include "main.h"
#include "myutil.h"

#include <QGroupBox>
#include <QPushButton>

TFrameBase::TFrameBase(const char* className, const char* instanceName, QWidget* parent) : QFrame(parent) {
    setObjectName(QString::fromLatin1(instanceName));
    SetControlClass(this, className);
    resize(676, 648);
    SetSilverBackground(this);
    hide();
}

bool TFrameBase::event(QEvent* event) {
    if (event->type() == WM_FRAMESHOWN) {
        FrameShown();
        return true;
    }
    if (event->type() == WM_FRAMEHIDDEN) {
        FrameHidden();
        return true;
    }
    return QFrame::event(event);
}

TButtonFrameBase::TButtonFrameBase(const char* className, const char* instanceName, QWidget* parent)
    : TFrameBase(className, instanceName, parent) {
    resize(170, 439);
}

// Call this before naming or adding key buttons: the slots are created once, and without a group
// they become children of the frame itself.
QGroupBox* TButtonFrameBase::CreateGroup(const char* name, const QString& title) {
    m_group = GroupBox(this, name, title, QRect(0, 0, 170, 439));
    createSlots();
    return m_group;
}

void TButtonFrameBase::createSlots() {
    if (!m_slots.isEmpty())
        return;
    QWidget* parent = m_group ? static_cast<QWidget*>(m_group) : this;
    // Twelve buttons, one per key F1 to F12; a key that the screen does not use keeps a blank
    // button without a handler (unnamed, so the language and rights tables do not list it).
    for (int n = 1; n <= 12; ++n) {
        // The buttons touch without gaps: F1 starts at 15, F2 at 50 and F12 at 400, ending at 435
        // within the 439 pixel height.
        QPushButton* b = SpeedButton(parent, "", QString(), QRect(5, 15 + 35 * (n - 1), 160, 35));
        m_slots.append(b);
    }
}

QPushButton* TButtonFrameBase::KeyButton(int n) const {
    return n >= 1 && n <= m_slots.size() ? m_slots[n - 1] : nullptr;
}

QPushButton* TButtonFrameBase::NameKeyButton(int n, const char* name, const QString& caption) {
    createSlots();
    QPushButton* b = KeyButton(n);
    if (!b)
        return nullptr;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    return b;
}

QPushButton* TButtonFrameBase::AddKeyButton(int n, const char* name, const QString& caption,
                                            FKeyHandler handler) {
    createSlots();
    QPushButton* b = KeyButton(n);
    if (!b) {
        QWidget* parent = m_group ? static_cast<QWidget*>(m_group) : this;
        b = SpeedButton(parent, name, caption, QRect(5, 15 + 35 * (n - 1), 160, 35));
    }
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    // The enabled state is read at each call, not when the key is added, so disabling the button
    // later also stops copies of the handler already in the key table.
    FKeyHandler guarded = [b, handler](QObject* sender) {
        if (!b->isEnabled())
            return;
        handler(sender);
    };
    m_keys.append(Key{n, b, guarded});
    connect(b, &QPushButton::clicked, this, [b, guarded] { guarded(b); });
    return b;
}

// The new button enters neither m_slots nor m_keys, so KeyButton and PressKey do not find it.
QPushButton* TButtonFrameBase::AddPlainButton(int n, const char* name, const QString& caption) {
    QWidget* parent = m_group ? static_cast<QWidget*>(m_group) : this;
    return SpeedButton(parent, name, caption, QRect(5, 15 + 35 * (n - 1), 160, 35));
}

FKeyHandler TButtonFrameBase::KeyHandler(int n) const {
    for (const Key& k : m_keys)
        if (k.n == n)
            return k.handler;
    return FKeyHandler();
}

bool TButtonFrameBase::PressKey(int n) const {
    for (const Key& k : m_keys)
        if (k.n == n) {
            // The guarded handler makes the same test but returns nothing; testing here lets the
            // caller learn that the action did not run.
            if (!k.button->isEnabled())
                return false;
            k.handler(k.button);
            return true;
        }
    return false;
}

void TButtonFrameBase::FrameShown() {
    if (!F_Main)
        return;
    // Clearing comes first, so a key this frame does not use keeps no handler from the frame shown
    // before.
    F_Main->ClearFKeys();
    for (const Key& k : m_keys) {
        // The table counts from zero: F1 goes to slot 0 and F12 to slot 11.
        FKeySlot& slot = F_Main->FKeySlots[k.n - 1];
        slot.button = k.button;
        slot.handler = k.handler;
        slot.active = true;
    }
}

TFormBase::TFormBase(const char* className, const char* instanceName, QWidget* parent) : QWidget(parent) {
    setObjectName(QString::fromLatin1(instanceName));
    SetControlClass(this, className);
    hide();
}

TDialogBase::TDialogBase(const char* className, const char* instanceName, QWidget* parent) : QDialog(parent) {
    setObjectName(QString::fromLatin1(instanceName));
    SetControlClass(this, className);
}
