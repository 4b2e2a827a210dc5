#pragma once

// A pseudo-terminal pair made by socat for the serial readers' tests: the reader's device (a link in
// the folder) on which the program reads, and the end where the test writes what a reader sends.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

// A pseudo-terminal pair: the reader's device (a link in the folder) and the end where the test writes.
class PtyPair {
public:
    PtyPair(const QString& folder, const QString& name)
        : device(QDir(folder).filePath(name)), input(QDir(folder).filePath(name + QStringLiteral("-in"))) {
        start();
    }
    ~PtyPair() {
        m_in.close();
        stop();
    }
    bool start() {
        QFile::remove(device);
        QFile::remove(input);
        m_socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + device,
                                                QStringLiteral("pty,raw,echo=0,link=") + input});
        if (!m_socat.waitForStarted(5000))
            return false;
        for (int i = 0; i < 500 && !(QFileInfo::exists(device) && QFileInfo::exists(input)); ++i)
            QThread::msleep(10);
        m_in.setFileName(input);
        return m_in.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    void stop() {
        m_in.close();
        if (m_socat.state() != QProcess::NotRunning) {
            m_socat.kill();
            m_socat.waitForFinished(5000);
        }
    }
    // One block as the reader sends it.
    void send(const QByteArray& bytes) {
        m_in.write(bytes);
        QTest::qWait(80); // read before the next write: it arrives as a block of its own
    }

    const QString device;
    const QString input;

private:
    QProcess m_socat;
    QFile m_in;
};
