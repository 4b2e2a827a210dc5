/*
 * Lays out a one-mail composer and sends its text without blocking the screen. SendMail copies the
 * fields and the server settings, hands them to a worker thread and returns; the thread's finished
 * signal leads to sendingEnded, which reports the outcome. m_sender ties these steps together: it
 * is set while a sending is under way, refuses a second one, and tells the destructor what to wait
 * for.
 */
#include "email.h"

#include "controls.h"
#include "dataset.h"
#include "main.h"
#include "sqlhelpers.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>

#include <memory>

TFR_email* FR_email = nullptr;
TFR_email_butt* FR_email_butt = nullptr;

TFR_email::TFR_email() : TFrameBase("TFR_email", "FR_email") {
    i_mail_fejlec = Image(this, "i_mail_fejlec", QRect(0, 0, 676, 40));
    l_mail_cim = Label(this, "l_mail_cim", QStringLiteral("Levelezés"), QRect(48, 10, 300, 20));
    QFont f = l_mail_cim->font();
    f.setBold(true);
    f.setPointSize(14);
    l_mail_cim->setFont(f);
    i_mail_ikon = Image(this, "i_mail_ikon", QRect(8, 4, 32, 32));

    gb_mail_body = GroupBox(this, "gb_mail_body", QStringLiteral("Levélkészítés"), QRect(8, 48, 660, 592));
    const int L = 12, LW = 110, E = 128, W = 513;
    // Takes the member pointers by reference and fills them in itself; gb_mail_body must already
    // exist as the parent. The caption stands 3 pixels below the field's top: at 27 for the field
    // at 24.
    auto row = [&](QLabel*& label, const char* labelName, const QString& caption, QLineEdit*& edit,
                   const char* editName, int y) {
        label = Label(gb_mail_body, labelName, caption, QRect(L, y + 3, LW, 16));
        edit = Edit(gb_mail_body, editName, QRect(E, y, W, 21));
    };
    row(l_mail_from, "l_mail_from", QStringLiteral("Feladó :"), e_mail_from, "e_mail_from", 24);
    row(l_mail_to, "l_mail_to", QStringLiteral("Címzett... :"), e_mail_to, "e_mail_to", 50);
    row(l_mail_sub, "l_mail_sub", QStringLiteral("Tárgy :"), e_mail_sub, "e_mail_sub", 76);
    l_mail_msg = Label(gb_mail_body, "l_mail_msg", QStringLiteral("Üzenet :"), QRect(L, 105, LW, 16));
    e_mail_msg = Memo(gb_mail_body, "e_mail_msg", QRect(E, 102, W, 393));
    // The attachment field and its button do nothing: no attachment is sent.
    row(l_mail_att, "l_mail_att", QStringLiteral("Csatolt fájl :"), e_mail_att, "e_mail_att", 502);
    e_mail_att->setFixedWidth(W - 130);
    b_mail_att = Button(gb_mail_body, "b_mail_att", QStringLiteral("Fájl csatolása"),
                        QRect(E + W - 124, 500, 124, 25));
    b_mail_send =
        Button(gb_mail_body, "b_mail_send", QStringLiteral("Küldés"), QRect(E + W - 124, 540, 124, 30));
    connect(b_mail_send, &QPushButton::clicked, this, [this] { SendMail(); });
}

void TFR_email::PrepareMail(const QString& subject, const QString& recipient, const QString& message) {
    QString err;
    // A false result has two meanings: with an empty err no club row was found and the sender
    // keeps its text, with a filled err the read failed. The other fields are filled either way.
    if (SqlSelect(F_Main->custQ,
                  Sql(QStringLiteral("SELECT ki_email FROM kv_klubid WHERE ki_id = ?"), {F_Main->ClubId}),
                  err))
        e_mail_from->setText(F_Main->custQ->str(QStringLiteral("ki_email")));
    else if (!err.isEmpty())
        F_Main->ShowDbError(err);
    e_mail_to->setText(recipient);
    e_mail_sub->setText(subject);
    e_mail_msg->setPlainText(message);
}

MailServer TFR_email::Server() const {
    MailServer s;
    s.host = F_Main->SmtpHost;
    s.port = F_Main->SmtpPort;
    s.user = F_Main->SmtpUser;
    s.password = F_Main->SmtpPassword;
    s.ssl = F_Main->SmtpSsl;
    s.sslVersion = F_Main->SmtpSslVersion;
    s.caFile = CaFile;
    s.totalTimeoutMs = TotalTimeoutMs;
    return s;
}

void TFR_email::SendMail() {
    if (m_sender)
        return; // one sending at a time
    MailMessage m;
    m.from = e_mail_from->text();
    m.to = e_mail_to->text();
    m.subject = e_mail_sub->text();
    m.body = e_mail_msg->toPlainText();
    if (m.from.isEmpty() || m.to.isEmpty() || m.subject.isEmpty() || m.body.isEmpty())
        return;
    // The dialogue with the server may take up to its whole bound: on a thread of its own, with the
    // settings and the text as they are now.
    const MailServer server = Server();
    // Owned jointly by the two lambdas, so it outlives whichever goes first. The worker writes it
    // before finished is emitted and the handler reads it after, which is why it needs no lock.
    auto result = std::make_shared<MailResult>();
    QThread* sender = QThread::create([server, m, result] { *result = SendMailMessage(server, m); });
    m_sender = sender;
    SetControlEnabled(b_mail_send, false);
    // With this as the context object the handler runs on the frame's thread, where widgets may be
    // touched, and is dropped if the frame goes first. m_sender is cleared before the outcome is
    // reported, so IsSending is already false by then.
    connect(sender, &QThread::finished, this, [this, sender, result] {
        sender->deleteLater();
        m_sender = nullptr;
        sendingEnded(*result);
    });
    sender->start();
}

void TFR_email::sendingEnded(const MailResult& r) {
    SetControlEnabled(b_mail_send, true);
    if (r.ok)
        F_Main->AddMessage(QStringLiteral("sentmail"), 1, true);
    else
        F_Main->AddMessage(QStringLiteral("errmail"), 0, true, QStringLiteral(" - ") + r.error);
}

TFR_email::~TFR_email() {
    // A sending still under way ends within its bound; the program waits for it.
    if (m_sender) {
        m_sender->wait();
        // The finished handler can no longer run for this frame, so its deleteLater will not
        // happen and the thread object is deleted here.
        delete m_sender.data();
    }
}

// Twelve buttons without a caption or an action: showing the frame only empties the function keys.
TFR_email_butt::TFR_email_butt() : TButtonFrameBase("TFR_email_butt", "FR_email_butt") {
    QGroupBox* g = CreateGroup("gb_mailmuv", QStringLiteral("[ Köremail műveletek ]"));
    // The buttons stand edge to edge: the first at 15, the twelfth at 15 + 35 * 11 = 400.
    for (int n = 1; n <= 12; ++n) {
        const QByteArray name = "sb_mail_" + QByteArray::number(n);
        SpeedButton(g, name.constData(), QString(), QRect(5, 15 + 35 * (n - 1), 160, 35));
    }
}
