#pragma once

// The signature form: a full-screen white surface on which a client signs with whatever pointing
// device Qt delivers as a mouse (mouse, pen tablet, touch screen) when his group requires a signature
// on entry. The reception desk shows it, registers its continuation, and after the form is closed
// asks HasSignature and, once the entry is written, calls SaveSignature with the entry's id.
//
// Keys (the form sees every key first): Enter and Ctrl+S keep the strokes, hide the form and continue
// the entry; Esc and Ctrl+Q clear them, hide the form and continue; Space and Ctrl+N clear them.

#include "frame.h"
#include "myutil.h"

#include <QWidget>
#include <functional>

class DbConnection;
class QAction;
class QPlainTextEdit;

// The drawing surface (a paint box): its mouse events record the strokes of the form; it paints them.
class SignaturePad : public QWidget {
    Q_OBJECT
public:
    explicit SignaturePad(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class Tf_alairas : public TFormBase {
    Q_OBJECT
public:
    Tf_alairas();

    SignaturePad* pb_alairas;
    QPlainTextEdit* m_alairasinfo;
    // The hidden menu's items, whose shortcuts act while the form is in front.
    QAction *newmm, *Quit, *Save;

    // The strokes drawn since the form was shown or cleared, and whether the pen is down.
    SignatureStrokes Strokes;
    bool PenDown = false;

    // True when anything was drawn (a single click is a signature).
    bool HasSignature() const;
    // Stores the strokes as the signature of the entry (nothing for entry 0 or without strokes) on
    // the main form's connection, or on <db>. When the caller holds a transaction open on that
    // connection the row joins it: the entry and its signature are written together or not at all,
    // and the strokes are emptied only after the caller's commit (a retried unit finds them again).
    // A refusal is shown on the message line (type 3) and gives false: the database's text, or
    // "ala_ro" on a read-only database.
    bool SaveSignature(int entryId);
    bool SaveSignature(DbConnection& db, int entryId);

    // What the reception desk does when the form is closed by Enter, Esc, Ctrl+Q or Ctrl+S (its
    // EnterClient); none by default.
    void SetContinuation(std::function<void()> next);
    // Shows the form (not modal), maximised and in front.
    void ShowForSignature();

    // Handlers.
    void pb_alairasMouseDown(const QPoint& at);
    void pb_alairasMouseMove(const QPoint& at);
    void pb_alairasMouseUp(const QPoint& at);
    // True when the key was the form's.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void FormShow();
    void newmmClick();
    void QuitClick();
    void SaveClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void clear();
    void closeAndContinue();
    std::function<void()> m_continuation;
};

extern Tf_alairas* f_alairas;
