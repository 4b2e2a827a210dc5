#pragma once

// The message box for messages that the operator must acknowledge: callers queue a title, a text, a
// font size and a width; the box shows the queued messages one after the other in one modal session,
// each until OK is pressed.

#include "frame.h"

#include <QList>
#include <QString>

class KvPanel;
class QPlainTextEdit;
class QPushButton;

// One queued message.
struct S_MSG {
    QString title;
    QString text;
    int width = 0;
    int height = 0; // client height, computed when the message is queued
    int fontSize = 0;
};

class Tf_msg : public TDialogBase {
    Q_OBJECT
public:
    Tf_msg();

    QPlainTextEdit* m_msg;
    QPlainTextEdit* m_size;
    KvPanel* msg_panel;
    QPushButton* bb_ok;

    // Queues one message (title and text translated when <translate> is set, a key without a text
    // showing as the key; <extra> appended untranslated) and, when the box is not on screen, shows it
    // modally until the queue is empty: the call then returns only after the last OK. While the box is
    // on screen the call returns at once and the message waits its turn.
    //
    // A translated message is dropped while no texts can have been loaded: the pre-login connection
    // failed at start-up and no operator has logged in since.
    void AddMessage(const QString& title, const QString& text, bool translate, int fontSize, int width,
                    const QString& extra = QString());
    void bb_okClick();

    const QList<S_MSG>& Queue() const { return m_queue; }
    // The client height of a message: its lines, word-wrapped at width - 8 in the message font of that
    // size, times (the font's pixel height + 3), plus 60.
    int MeasureHeight(const QString& text, int fontSize, int width) const;
    static int FontPixelHeight(const QFont& font);
    QFont MessageFont(int fontSize) const;

protected:
    // The close test of every way of closing: while messages wait, the next one is shown instead.
    void done(int result) override;

private:
    void showNext();
    QList<S_MSG> m_queue;
    bool m_running = false;
};

extern Tf_msg* f_msg;
