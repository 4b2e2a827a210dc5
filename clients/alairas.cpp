/*
 * Collects freehand strokes drawn with the mouse and hands them over to be stored as an entry's
 * signature. The pad keeps no data of its own: its mouse events go to the form found through
 * window(), which adds points to Strokes and asks for a repaint, and painting reads that same
 * list. Keys and shortcut actions either clear the strokes or hide the form and run the registered
 * continuation. Hiding leaves the strokes in place for SaveSignature, but showing the form empties
 * them, so saving has to come before the next show.
 */
#include "alairas.h"

#include "controls.h"
#include "dbconnection.h"
#include "main.h"
#include "signatures.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextOption>

Tf_alairas* f_alairas = nullptr;

// ---- The drawing surface ------------------------------------------------------------------------------

SignaturePad::SignaturePad(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pb_alairas"));
    SetControlClass(this, "TPaintBox");
    // Qt fills the pad with the white palette colour before paintEvent runs, so paintEvent draws
    // only the strokes, and an emptied list gives a blank surface.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::CrossCursor);
}

void SignaturePad::paintEvent(QPaintEvent*) {
    auto form = qobject_cast<Tf_alairas*>(window());
    if (!form)
        return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    for (const SignatureStroke& s : std::as_const(form->Strokes)) {
        if (s.isEmpty())
            continue;
        // The first point is drawn by itself because a one-point stroke gives the loop no line to
        // draw. A stroke of three points becomes a dot and two lines.
        painter.drawPoint(s.first());
        for (qsizetype i = 1; i < s.size(); ++i)
            painter.drawLine(s[i - 1], s[i]);
    }
}

void SignaturePad::mousePressEvent(QMouseEvent* event) {
    if (auto form = qobject_cast<Tf_alairas*>(window()))
        form->pb_alairasMouseDown(event->position().toPoint());
}

void SignaturePad::mouseMoveEvent(QMouseEvent* event) {
    if (auto form = qobject_cast<Tf_alairas*>(window()))
        form->pb_alairasMouseMove(event->position().toPoint());
}

void SignaturePad::mouseReleaseEvent(QMouseEvent* event) {
    if (auto form = qobject_cast<Tf_alairas*>(window()))
        form->pb_alairasMouseUp(event->position().toPoint());
}

// ---- The form -------------------------------------------------------------------------------------------

Tf_alairas::Tf_alairas() : TFormBase("Tf_alairas", "f_alairas") {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // A hidden widget gets its resize event only when it is about to be shown. resizeEvent uses
    // both child widgets, and by then they exist.
    resize(698, 637);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);

    pb_alairas = new SignaturePad(this);
    pb_alairas->setGeometry(rect());
    m_alairasinfo = Memo(this, "m_alairasinfo", QRect(0, height() - 30, width(), 30));
    m_alairasinfo->setReadOnly(true);
    // Neither the pad nor this text takes focus, so key presses stay with the form.
    m_alairasinfo->setFocusPolicy(Qt::NoFocus);
    m_alairasinfo->setPlainText(
        QStringLiteral("SZÜNET = Új aláírás       ENTER = Aláírás lementése       ESC = Nincs aláírás"));
    m_alairasinfo->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    QFont f = m_alairasinfo->font();
    f.setPixelSize(16);
    m_alairasinfo->setFont(f);
    QPalette mp = m_alairasinfo->palette();
    mp.setColor(QPalette::Base, Qt::yellow);
    m_alairasinfo->setPalette(mp);

    // Adding the action to the form is what makes its shortcut work, since no visible menu carries
    // it.
    auto action = [this](const char* name, const QString& text, const QKeySequence& key,
                         void (Tf_alairas::*fn)()) {
        auto a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, fn);
        addAction(a);
        return a;
    };
    newmm =
        action("newmm", QStringLiteral("New"), QKeySequence(Qt::CTRL | Qt::Key_N), &Tf_alairas::newmmClick);
    Quit = action("Quit", QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), &Tf_alairas::QuitClick);
    Save = action("Save", QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), &Tf_alairas::SaveClick);
}

void Tf_alairas::resizeEvent(QResizeEvent* event) {
    TFormBase::resizeEvent(event);
    // The surface fills the form; the legend stands at its bottom.
    pb_alairas->setGeometry(rect());
    m_alairasinfo->setGeometry(0, height() - 30, width(), 30);
}

void Tf_alairas::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    FormShow();
}

// Runs on each show event, so a new signing never starts with the strokes of the previous one.
void Tf_alairas::FormShow() {
    Strokes.clear();
    PenDown = false;
    pb_alairas->update();
    activateWindow();
    setFocus();
}

void Tf_alairas::ShowForSignature() {
    showMaximized();
    raise();
    activateWindow();
}

void Tf_alairas::SetContinuation(std::function<void()> next) {
    // Replaces the earlier continuation. It is kept after it has run, so it runs again at each
    // close until another is set.
    m_continuation = std::move(next);
}

bool Tf_alairas::HasSignature() const {
    return !Strokes.isEmpty();
}

void Tf_alairas::pb_alairasMouseDown(const QPoint& at) {
    // Each press opens a new stroke. A press at (10,10), a move to (12,11) and a release there
    // give one stroke of three points.
    Strokes.append(SignatureStroke{at});
    PenDown = true;
    pb_alairas->update();
}

void Tf_alairas::pb_alairasMouseMove(const QPoint& at) {
    // Moves count only between press and release; last() also needs a non-empty list.
    if (!PenDown || Strokes.isEmpty())
        return;
    Strokes.last().append(at);
    pb_alairas->update();
}

void Tf_alairas::pb_alairasMouseUp(const QPoint& at) {
    // A release without a press on the surface (the press came before the form was shown) is a dot
    // of its own, never a line from the last stroke.
    if (PenDown && !Strokes.isEmpty())
        Strokes.last().append(at);
    else
        Strokes.append(SignatureStroke{at});
    PenDown = false;
    pb_alairas->update();
}

void Tf_alairas::clear() {
    Strokes.clear();
    PenDown = false;
    pb_alairas->update();
}

void Tf_alairas::closeAndContinue() {
    // Hiding comes first, so a continuation that shows the form again does not have it hidden
    // afterwards.
    hide();
    if (m_continuation)
        m_continuation();
}

bool Tf_alairas::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
    // With Ctrl held only N, Q and S are taken; Ctrl+Enter, for example, returns false and does
    // not close the form.
    if (shift & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_N:
            newmmClick();
            return true;
        case Qt::Key_Q:
            QuitClick();
            return true;
        case Qt::Key_S:
            SaveClick();
            return true;
        default:
            return false;
        }
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        PenDown = false;
        closeAndContinue();
        return true;
    case Qt::Key_Space:
        clear();
        return true;
    case Qt::Key_Escape:
        // Clearing before closing makes HasSignature false by the time the continuation asks.
        clear();
        closeAndContinue();
        return true;
    default:
        return false;
    }
}

void Tf_alairas::keyPressEvent(QKeyEvent* event) {
    // The menu's shortcuts take Ctrl+N, Ctrl+Q and Ctrl+S while the form is the active window; the
    // same keys arrive here when it is not.
    if (event->isAutoRepeat() || !FormKeyDown(event->key(), event->modifiers()))
        TFormBase::keyPressEvent(event);
}

void Tf_alairas::newmmClick() {
    clear();
}

void Tf_alairas::QuitClick() {
    clear();
    closeAndContinue();
}

void Tf_alairas::SaveClick() {
    PenDown = false;
    closeAndContinue();
}

bool Tf_alairas::SaveSignature(int entryId) {
    if (!F_Main || !F_Main->DB)
        return false;
    return SaveSignature(*F_Main->DB, entryId);
}

bool Tf_alairas::SaveSignature(DbConnection& db, int entryId) {
    QString error;
    // The strokes are emptied in a callback, not here after the call, because the caller's
    // transaction may still be open. The callback captures this form, which must therefore still
    // exist when it runs. Without a main form the size passed is 200.
    const SignatureSaveResult r =
        StoreSignature(db, entryId, Strokes, F_Main ? F_Main->SignatureSize : 200, &error, [this] {
            Strokes.clear();
            PenDown = false;
            pb_alairas->update();
        });
    switch (r) {
    // Having nothing to store counts as success, so a caller need not check for strokes first.
    case SignatureSaveResult::Nothing:
    case SignatureSaveResult::Saved:
        return true;
    case SignatureSaveResult::ReadOnly:
        if (F_Main)
            F_Main->AddMessage(QStringLiteral("ala_ro"), 3, true);
        return false;
    case SignatureSaveResult::Failed:
        if (F_Main)
            F_Main->ShowDbError(error);
        return false;
    }
    return false;
}
