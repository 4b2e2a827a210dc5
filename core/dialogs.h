#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Every modal question and message box of the program goes through here, so that tests can answer
// them. Without a handler a real box is shown (QMessageBox, or the dialog's own modal session).
//
// When $KELVORAT_DIALOG_LOG names a file, no box is shown at all: each request is appended to that
// file as one line "<kind>|<caption>|<text>" and answered with No / OK. Tests that run the program as
// a process use it, since nobody is there to press a button.
namespace Dialogs {

enum class Kind {
    Question, // Yes / No, question icon
    Message,  // OK, no icon
    Error,    // OK, error icon
    Modal     // a dialog of the program's own, run modally (the message box form)
};

struct Request {
    Kind kind = Kind::Message;
    QString caption;
    QString text;
    QWidget* parent = nullptr;
    // For Kind::Modal: the dialog to run. It is shown before the handler is called; the handler
    // drives it (presses its buttons) until it is hidden.
    QDialog* dialog = nullptr;
};

// Returns the answer: true for Yes (questions); ignored for the other kinds.
using Handler = std::function<bool(const Request&)>;

// Installs the handler that answers every request (an empty handler removes it). Returns the
// previous handler.
Handler SetHandler(Handler handler);

// Shows the question with the buttons Yes and No; true when Yes was chosen.
bool AskYesNo(QWidget* parent, const QString& caption, const QString& text);
// A message with one OK button and no icon.
void ShowMessage(QWidget* parent, const QString& caption, const QString& text);
// An error message with one OK button.
void ShowError(QWidget* parent, const QString& caption, const QString& text);
// Runs the dialog modally until it closes (exec() without a handler).
void RunModal(QDialog* dialog);

// Installs a handler for the lifetime of the object and restores the previous one afterwards.
class ScopedHandler {
public:
    explicit ScopedHandler(Handler handler) : m_previous(SetHandler(std::move(handler))) {}
    ~ScopedHandler() { SetHandler(m_previous); }
    ScopedHandler(const ScopedHandler&) = delete;
    ScopedHandler& operator=(const ScopedHandler&) = delete;

private:
    Handler m_previous;
};

} // namespace Dialogs
