/*
 * Routes each question, message, error box and modal dialog through dispatch, which decides who
 * answers it. The log file named by the environment comes first, then the installed handler, and
 * only when neither takes the request does the calling function show a real box. The handler is
 * one value for the whole process, which SetHandler swaps.
 */
#include "dialogs.h"

#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QVariant>

namespace Dialogs {

namespace {
// The static is built on first use, so a handler can be set even while other static objects are
// being initialised.
Handler& current() {
    static Handler handler;
    return handler;
}

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Question:
        return "question";
    case Kind::Message:
        return "message";
    case Kind::Error:
        return "error";
    case Kind::Modal:
        return "modal";
    }
    return "";
}

// The pair CR LF must be replaced first: it becomes one escape that way, and would become two if
// the single characters went first.
QString flat(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return text;
}

// The unattended answer of $KELVORAT_DIALOG_LOG: the request is recorded and answered No / OK.
bool logged(const Request& r) {
    const QString path = qEnvironmentVariable("KELVORAT_DIALOG_LOG");
    if (path.isEmpty())
        return false;
    auto record = [&](const QString& caption, const QString& text) {
        QFile f(path);
        if (f.open(QIODevice::Append | QIODevice::Text))
            f.write(QStringLiteral("%1|%2|%3\n")
                        .arg(QLatin1String(kindName(r.kind)), flat(caption), flat(text))
                        .toUtf8());
    };
    if (r.kind == Kind::Modal && r.dialog) {
        // The dialog shows one message after the other; each is recorded and acknowledged.
        r.dialog->show();
        // done() may make the dialog show its next message, so the loop runs on while it is
        // visible; the bound of 10000 ends it for a dialog that never closes.
        for (int guard = 0; r.dialog->isVisible() && guard < 10000; ++guard) {
            record(r.dialog->windowTitle(), r.dialog->property("messageText").toString());
            r.dialog->done(QDialog::Accepted);
        }
        r.dialog->hide();
        return true;
    }
    record(r.caption, r.text);
    return true;
}

// True means the request is answered and no box may follow; false leaves it to the caller.
bool dispatch(const Request& r, bool* answer) {
    if (logged(r)) {
        *answer = false;
        return true;
    }
    if (const Handler& h = current()) {
        if (r.kind == Kind::Modal && r.dialog)
            r.dialog->show();
        *answer = h(r);
        // A handler may return without closing the dialog; hiding it here keeps it from staying on
        // screen.
        if (r.kind == Kind::Modal && r.dialog && r.dialog->isVisible())
            r.dialog->hide();
        return true;
    }
    return false;
}
} // namespace

Handler SetHandler(Handler handler) {
    Handler previous = std::move(current());
    current() = std::move(handler);
    return previous;
}

bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
    bool answer = false;
    if (dispatch(Request{Kind::Question, caption, text, parent, nullptr}, &answer))
        return answer;
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Enter chooses Yes in the real box, unlike the logged run, which answers No.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void ShowMessage(QWidget* parent, const QString& caption, const QString& text) {
    bool answer = false;
    if (dispatch(Request{Kind::Message, caption, text, parent, nullptr}, &answer))
        return;
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void ShowError(QWidget* parent, const QString& caption, const QString& text) {
    bool answer = false;
    if (dispatch(Request{Kind::Error, caption, text, parent, nullptr}, &answer))
        return;
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void RunModal(QDialog* dialog) {
    if (!dialog)
        return;
    bool answer = false;
    if (dispatch(Request{Kind::Modal, dialog->windowTitle(), dialog->property("messageText").toString(),
                         dialog->parentWidget(), dialog},
                 &answer))
        return;
    dialog->exec();
}

} // namespace Dialogs
