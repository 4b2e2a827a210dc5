#pragma once

// The e-mail screen: a composer of one plain-text mail (sender, recipients, subject, text) that sends
// it through the workstation's mail server (clients/mailer.h). The client screen's web-identifier
// button fills it (PrepareMail); the CRM list and the statistics screen show it as it was left: its
// fields live as long as the program.

#include "frame.h"
#include "mailer.h"

#include <QPointer>
#include <QString>
#include <QThread>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QGroupBox;

class TFR_email : public TFrameBase {
    Q_OBJECT
public:
    TFR_email();

    QLabel *i_mail_fejlec, *l_mail_cim, *i_mail_ikon;
    QGroupBox* gb_mail_body;
    QLabel *l_mail_from, *l_mail_to, *l_mail_sub, *l_mail_msg, *l_mail_att;
    QLineEdit *e_mail_from, *e_mail_to, *e_mail_sub, *e_mail_att;
    QPlainTextEdit* e_mail_msg;
    QPushButton *b_mail_att, *b_mail_send;

    // Fills the composer: the sender becomes the club's address when the club's row is found (else
    // it keeps its text), then the recipient, the subject and the message.
    void PrepareMail(const QString& subject, const QString& recipient, const QString& message);
    // Sends the composed mail: nothing at all while the sender, the recipient, the subject or the
    // message is empty; else "sentmail" or "errmail" (with the reason) once the sending ended. The
    // sending runs off the main thread, so the screen answers meanwhile; the send button waits
    // until it has ended. The fields keep their texts.
    void SendMail();
    // Whether a sending is under way.
    bool IsSending() const { return m_sender != nullptr; }

    // The server as the workstation's settings give it. CaFile, when set, is trusted in place of the
    // system's certificates.
    MailServer Server() const;
    QString CaFile;
    // The whole sending's bound, QUIT included (the mailer's 30 s; tests shorten it).
    int TotalTimeoutMs = MailServer().totalTimeoutMs;

    ~TFR_email() override;

private:
    void sendingEnded(const MailResult& result);
    QPointer<QThread> m_sender;
};

class TFR_email_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_email_butt();
};

extern TFR_email* FR_email;
extern TFR_email_butt* FR_email_butt;
