/*
 * Collects messages in a queue and shows them one at a time in a single modal session. AddMessage
 * translates, measures and queues a message; the call that finds the box idle also runs the
 * session, while later calls only append. OK closes the box, and done then puts the next waiting
 * message into the same window, ending the session only when the queue is empty.
 */
#include "msgbox.h"

#include "controls.h"
#include "dialogs.h"
#include "main.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextLayout>

Tf_msg* f_msg = nullptr;

Tf_msg::Tf_msg() : TDialogBase("Tf_msg", "f_msg") {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    resize(400, 141);
    auto memo = [this](const char* name) {
        QPlainTextEdit* m = Memo(this, name, QRect(0, 0, 400, 100));
        m->setReadOnly(true);
        m->setFrameShape(QFrame::NoFrame);
        // The text takes no focus, so the keyboard stays with the OK button.
        m->setFocusPolicy(Qt::NoFocus);
        QTextOption option = m->document()->defaultTextOption();
        option.setAlignment(Qt::AlignHCenter);
        m->document()->setDefaultTextOption(option);
        QPalette pal = m->palette();
        pal.setColor(QPalette::Text, Qt::red);
        pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        m->setPalette(pal);
        m->setFont(MessageFont(12));
        return m;
    };
    m_msg = memo("m_msg");
    m_size = memo("m_size");
    m_size->hide();
    msg_panel = Panel(this, "msg_panel", QString(), QRect(0, 100, 400, 41));
    bb_ok = BitBtn(msg_panel, "bb_ok", QStringLiteral("&Ok"), QRect(0, 0, 400, 41));
    bb_ok->setDefault(true);
    bb_ok->setAutoDefault(true);
    connect(bb_ok, &QPushButton::clicked, this, [this] { bb_okClick(); });
}

QFont Tf_msg::MessageFont(int fontSize) const {
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    if (fontSize > 0)
        f.setPointSize(fontSize);
    return f;
}

int Tf_msg::FontPixelHeight(const QFont& font) {
    return QFontMetrics(font).height();
}

int Tf_msg::MeasureHeight(const QString& text, int fontSize, int width) const {
    const QFont font = MessageFont(fontSize);
    // At least one pixel is kept, since a width of 8 or less would leave no line width at all.
    const int lineWidth = qMax(1, width - 8);
    int lines = 0;
    const QStringList paragraphs =
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        int here = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(lineWidth);
            ++here;
        }
        layout.endLayout();
        // An empty paragraph still takes up one line.
        lines += qMax(1, here);
    }
    // Two lines in a font 20 pixels high give 2 * 23 + 60 = 106; showNext gives 41 of these to the
    // button and 65 to the text.
    return lines * (FontPixelHeight(font) + 3) + 60;
}

void Tf_msg::AddMessage(const QString& title, const QString& text, bool translate, int fontSize, int width,
                        const QString& extra) {
    if (translate && F_Main && !F_Main->DbOpen && !F_Main->OperatorLoggedIn())
        return;
    S_MSG entry;
    // Without a main window there are no texts to look up, so title and text are shown as passed.
    if (translate && F_Main) {
        entry.title = F_Main->HasLngText(title) ? F_Main->GetLngText(title) : title;
        entry.text = F_Main->HasLngText(text) ? F_Main->GetLngText(text) : text;
    } else {
        entry.title = title;
        entry.text = text;
    }
    if (!extra.isEmpty())
        entry.text += extra;
    entry.width = width;
    entry.fontSize = fontSize;
    // Measured only now, so that the translated text and the appended extra are both counted.
    entry.height = MeasureHeight(entry.text, fontSize, width);
    m_queue.append(entry);
    // A call made from inside the running session stops here; done picks the entry up later.
    // Running the box again would nest a second modal loop in the first.
    if (m_running || isVisible())
        return;
    showNext();
    m_running = true;
    Dialogs::RunModal(this);
    m_running = false;
}

void Tf_msg::showNext() {
    if (m_queue.isEmpty())
        return;
    // The shown message leaves the queue at once, so the queue holds only waiting ones, which is
    // what done tests.
    const S_MSG entry = m_queue.takeFirst();
    setWindowTitle(entry.title);
    setProperty("messageText", entry.text);
    m_msg->setFont(MessageFont(entry.fontSize));
    m_msg->setPlainText(entry.text);
    setFixedSize(entry.width, entry.height);
    m_msg->setGeometry(0, 0, entry.width, entry.height - 41);
    msg_panel->setGeometry(0, entry.height - 41, entry.width, 41);
    bb_ok->setGeometry(0, 0, entry.width, 41);
    if (F_Main) {
        const QRect main = F_Main->frameGeometry();
        move(main.x() + (main.width() - entry.width) / 2, main.y() + (main.height() - entry.height) / 2);
    }
}

void Tf_msg::bb_okClick() {
    close();
}

void Tf_msg::done(int result) {
    // Returning without the base call keeps the modal loop running, so the AddMessage that opened
    // the box stays blocked until the last message is acknowledged.
    if (!m_queue.isEmpty()) {
        showNext();
        return;
    }
    TDialogBase::done(result);
}
