#pragma once

// The skeleton of every screen: a content frame and its button frame, switched as a pair by the main
// form (TF_Main::ShowFrames), each told by the posted window messages 6025 (shown) and 6026 (hidden).
// Also the small bases of the program's other forms (print forms, dialogs).

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractButton;
class QGroupBox;
class QPushButton;

// A handler of a button frame: called with the button as sender, by a click or by its function key.
using FKeyHandler = std::function<void(QObject* sender)>;

// One slot of the function-key table (F1 to F12): it fires only while active, with a handler and a
// button set; the handler receives the button as sender.
struct FKeySlot {
    bool active = false;
    FKeyHandler handler;
    QPointer<QAbstractButton> button;
};

// A content or button frame. The constructor sets the instance name (the class name without its
// leading T) and the class name that the language and rights tables store; a frame is created once,
// hidden, and placed on the main form by TF_Main::AttachFrames. Its event() is the frame's Dispatch:
// message 6025 calls FrameShown, 6026 calls FrameHidden.
//
// A content frame is designed 676 x 648 pixels with a silver background; a screen whose Part gives
// other sizes sets them in its constructor.
class TFrameBase : public QFrame {
    Q_OBJECT
public:
    TFrameBase(const char* className, const char* instanceName, QWidget* parent = nullptr);

    // Set by the reception desk when it opens this screen for its client; the module buttons of the
    // main form clear it before they show the screen (the pass and buffet screens read it).
    bool FromReception = false;

protected:
    bool event(QEvent* event) override;
    // The frame was shown (message 6025): activate the screen.
    virtual void FrameShown() {}
    // The frame was hidden (message 6026).
    virtual void FrameHidden() {}
};

// A button frame: 170 x 439 pixels, a group box titled with the screen's operations filling it, and
// one speed button of 160 x 35 pixels per key F1..F12 that the screen uses, 5 pixels from the left,
// from the top 15 in steps of 35. Its FrameShown clears the function-key table and registers the keys
// of its buttons; each handler returns at once while its button is disabled, so a button disabled by
// the login's rights blocks its key too.
class TButtonFrameBase : public TFrameBase {
    Q_OBJECT
public:
    TButtonFrameBase(const char* className, const char* instanceName, QWidget* parent = nullptr);

    // The group box of the operations (none until CreateGroup).
    QGroupBox* group() const { return m_group; }
    QGroupBox* CreateGroup(const char* name, const QString& title);
    // Gives the button of key Fn (1..12) of the group box its name, caption ("F2 - Mentés") and
    // handler, which both a click and the key call. The group holds twelve buttons from the start;
    // those of keys the screen does not use stay blank, without a handler.
    QPushButton* AddKeyButton(int n, const char* name, const QString& caption, FKeyHandler handler);
    // A button in the place of key Fn that registers no key (no caption: an unused place).
    QPushButton* AddPlainButton(int n, const char* name, const QString& caption = QString());
    // The button of key Fn (1..12), blank or not; null before the group exists.
    QPushButton* KeyButton(int n) const;
    // Names the button of slot n (1..12) and gives it a caption, without a key handler: a button that
    // the screen names although the key does nothing (blank, or one that works by mouse only).
    QPushButton* NameKeyButton(int n, const char* name, const QString& caption = QString());
    // The handler registered for key Fn, guarded by its button's enabled state (empty when none).
    FKeyHandler KeyHandler(int n) const;
    // Runs the action of key Fn through that guard, as the key or a click on its button would: nothing
    // while the button is disabled (by its screen or by the operator's rights). Every other way to a
    // button's action (a double click, Enter in a grid, another screen handing over) goes through it.
    // True when the action ran.
    bool PressKey(int n) const;

protected:
    void FrameShown() override;

private:
    struct Key {
        int n;
        QPushButton* button;
        FKeyHandler handler;
    };
    void createSlots();
    QGroupBox* m_group = nullptr;
    QList<QPushButton*> m_slots; // the twelve buttons, F1 first
    QList<Key> m_keys;
};

// A form of the program other than the main form (print forms and the like): a hidden top-level
// widget with its instance and class names.
class TFormBase : public QWidget {
    Q_OBJECT
public:
    TFormBase(const char* className, const char* instanceName, QWidget* parent = nullptr);
};

// A dialog of the program.
class TDialogBase : public QDialog {
    Q_OBJECT
public:
    TDialogBase(const char* className, const char* instanceName, QWidget* parent = nullptr);
};
