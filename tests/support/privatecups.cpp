/*
 * Brings up a throwaway print server and reads back what its queues print. The constructor writes
 * the configuration, starts the server and waits for its port; a failure on the way leaves the
 * object not running, with the reason kept. The queue methods then call the CUPS command-line
 * tools against that port. A queue and the reading of its result meet in one PDF file, whose path
 * both derive from the queue's name. A test makes a queue, prints, waits until it is idle and then
 * reads the result.
 */
#include "privatecups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <cups/cups.h>

namespace kvtest {

namespace {

// A PDF printer that takes A4 and any paper from 1.27 to 21.6 cm wide and up to 127 cm long, as a
// roll printer's driver does; the print system's filters make the PDF it gets.
const char* const TestPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KVTEST.PPD"
*Manufacturer: "Kelvorat"
*Product: "(Kelvorat test printer)"
*ModelName: "Kelvorat test printer"
*ShortNickName: "Kelvorat test printer"
*NickName: "Kelvorat test printer, PDF out"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "application/vnd.cups-pdf 0 -"
*VariablePaperSize: True
*MaxMediaWidth: "612"
*MaxMediaHeight: "3600"
*HWMargins: 0 0 0 0
*CustomPageSize True: "pop pop pop pop pop"
*ParamCustomPageSize Width: 1 points 36 612
*ParamCustomPageSize Height: 2 points 36 3600
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 3
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)PPD";

// A short write counts as a failure too, so a file that took just part of its text does not pass
// as written.
bool writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// Looks in these four folders instead of PATH, because an ordinary user's PATH may lack the sbin
// folders where administration tools live. Returns an empty string when none of them has the
// program.
QString tool(const QString& name) {
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                                 QStringLiteral("/sbin"), QStringLiteral("/bin")});
}

} // namespace

// The steps build on each other: folder, port, configuration files, process, then the client
// setting. Each early return sets m_error first and leaves m_running false, so a caller must check
// isRunning() before using the queues.
PrivateCups::PrivateCups() {
    const QString cupsd = tool(QStringLiteral("cupsd"));
    if (cupsd.isEmpty() || tool(QStringLiteral("lpadmin")).isEmpty()) {
        m_error =
            QStringLiteral("cupsd or lpadmin is not installed (Debian packages cups-daemon, cups-client)");
        return;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // The filters run as the print system's own user: they must reach the spool and write the output.
    const QString d = m_dir.path();
    // QTemporaryDir makes its folder for the owner alone. Others get the right to read and pass
    // through it here, but not to write in it; the two folders that need writing are opened
    // separately below.
    QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                 QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                 QFileDevice::ExeOther);
    // The names must match the paths in the configuration below and in output(); "ppd" is the one
    // that neither mentions.
    for (const char* sub : {"spool", "cache", "state", "tmp", "log", "out", "ppd"}) {
        QDir(d).mkpath(QString::fromLatin1(sub));
        if (qstrcmp(sub, "tmp") == 0 || qstrcmp(sub, "out") == 0)
            QFile::setPermissions(QDir(d).filePath(QString::fromLatin1(sub)),
                                  QFileDevice::Permissions(0x7777));
    }
    {
        // Port 0 lets the system pick a free port. The probe lives in a block of its own so that
        // it is closed, and the port given up, before cupsd binds the same number.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            m_error = QStringLiteral("no free loopback port");
            return;
        }
        m_port = probe.serverPort();
    }
    const QByteArray conf =
        QStringLiteral("Listen 127.0.0.1:%1\n"
                       "ServerAlias *\n"
                       "LogLevel warn\n"
                       "WebInterface No\n"
                       "Browsing No\n"
                       "DefaultAuthType None\n"
                       "PreserveJobHistory Yes\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                       "</Policy>\n")
            .arg(m_port)
            .toLatin1();
    // One arg() call replaces every %1, so a folder /tmp/x gives the spool /tmp/x/spool and the
    // error log /tmp/x/log/error_log. FileDevice must be on because the queues print to file:
    // addresses, which cupsd otherwise refuses.
    const QByteArray files =
        QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                       "StateDir %1/state\nTempDir %1/tmp\nAccessLog %1/log/access_log\n"
                       "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\nFileDevice Yes\n")
            .arg(d)
            .toLocal8Bit();
    if (!writeFile(QDir(d).filePath(QStringLiteral("cupsd.conf")), conf) ||
        !writeFile(QDir(d).filePath(QStringLiteral("cups-files.conf")), files) ||
        !writeFile(QDir(d).filePath(QStringLiteral("kvtest.ppd")), TestPpd)) {
        m_error = QStringLiteral("the print server's configuration cannot be written");
        return;
    }
    // With both channels merged, readAll() below also returns what the server wrote to standard
    // error.
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground. Without it the server would detach, and m_cupsd would no
    // longer stand for the process that the destructor has to stop.
    m_cupsd.start(cupsd,
                  {QStringLiteral("-f"), QStringLiteral("-c"), QDir(d).filePath(QStringLiteral("cupsd.conf")),
                   QStringLiteral("-s"), QDir(d).filePath(QStringLiteral("cups-files.conf"))});
    if (!m_cupsd.waitForStarted(10000)) {
        m_error = QStringLiteral("cupsd does not start: %1").arg(m_cupsd.errorString());
        return;
    }
    // Ready once it listens.
    const QDeadlineTimer ready(15000);
    while (!ready.hasExpired()) {
        if (m_cupsd.state() != QProcess::Running) {
            QFile log(QDir(d).filePath(QStringLiteral("log/error_log")));
            log.open(QIODevice::ReadOnly);
            m_error =
                QStringLiteral("cupsd ended at once: %1 %2")
                    .arg(QString::fromLocal8Bit(m_cupsd.readAll()), QString::fromLocal8Bit(log.readAll()))
                    .trimmed();
            return;
        }
        // A fresh socket for each try; a refused or slow connection leads to another round after
        // 100 ms, until the 15 seconds are over.
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        if (s.waitForConnected(200)) {
            m_running = true;
            break;
        }
        QThread::msleep(100);
    }
    if (!m_running) {
        m_error = QStringLiteral("cupsd does not listen on port %1").arg(m_port);
        return;
    }
    // From here the CUPS calls of this thread that use the default connection go to the private
    // server. It is set last, so a failed start leaves the thread's setting alone.
    cupsSetServer(server().toLatin1().constData());
}

PrivateCups::~PrivateCups() {
    // The setting belongs to the calling thread, so the object must be destroyed on the thread
    // that built it for the system's server to come back there.
    cupsSetServer(nullptr);
    if (m_cupsd.state() != QProcess::NotRunning) {
        // The server is stopped here, in the body, because the members are destroyed afterwards
        // and m_dir takes the spool and logs with it. A server that ignores the request for 10
        // seconds is killed.
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
}

QString PrivateCups::server() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

// Runs one CUPS tool and waits up to 30 seconds for it. The server option goes ahead of the
// caller's arguments, so that it already applies when the tool acts on them. A time-out, a crash
// and a non-zero exit code all count as failure. m_error then holds the command and its output; a
// later success does not clear it.
bool PrivateCups::run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool(program), QStringList{QStringLiteral("-h"), server()} + arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("%1 %2: %3")
                      .arg(program, arguments.join(QLatin1Char(' ')),
                           QString::fromLocal8Bit(p.readAll()).trimmed());
        return false;
    }
    return true;
}

// Builds the path whether or not the file exists: queue "a" gives out/a.pdf in the temporary
// folder. The name goes in unchanged, so it must be usable as a file name.
QString PrivateCups::output(const QString& name) const {
    return QDir(m_dir.path()).filePath(QStringLiteral("out/%1.pdf").arg(name));
}

bool PrivateCups::addPdfQueue(const QString& name) {
    return run(QStringLiteral("lpadmin"),
               {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("file://") + output(name), QStringLiteral("-P"),
                QDir(m_dir.path()).filePath(QStringLiteral("kvtest.ppd"))});
}

bool PrivateCups::setDefault(const QString& name) {
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
}

bool PrivateCups::reject(const QString& name) {
    // The text after -r is the reason the server reports for the closed queue.
    return run(QStringLiteral("cupsreject"),
               {QStringLiteral("-r"), QStringLiteral("closed for the test"), name});
}

bool PrivateCups::remove(const QString& name) {
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name});
}

// Asks the server every 100 ms. The query uses the thread's default server, so it must run on the
// thread that built the object. With ms at 0 it returns false without asking.
bool PrivateCups::waitIdle(const QString& name, int ms) {
    const QByteArray queue = name.toUtf8();
    const QDeadlineTimer until(ms);
    while (!until.hasExpired()) {
        cups_job_t* jobs = nullptr;
        // The 0 asks for the jobs of all users, not just the caller's. A failed query gives -1,
        // which is not taken for an empty queue, so the loop tries again.
        const int active =
            cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(active, jobs);
        if (active == 0)
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Reads the file as it stands at the moment, so waitIdle() belongs before it. A missing or empty
// file is reported as nothing printed.
PrivateCups::Printed PrivateCups::printed(const QString& name) const {
    Printed out;
    const QString file = output(name);
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0) {
        out.error = QStringLiteral("nothing reached the printer of %1").arg(name);
        return out;
    }
    QProcess info;
    info.start(QStringLiteral("pdfinfo"),
               {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), file});
    info.waitForFinished(30000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // Asked for a page range, pdfinfo puts the page number in its lines, as in "Page 1 size: 595 x
    // 842 pts", and the patterns rely on that number.
    static const QRegularExpression size(QStringLiteral("Page\\s+1\\s+size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    static const QRegularExpression rot(QStringLiteral("Page\\s+1\\s+rot:\\s+(\\d+)"));
    const auto m = size.match(text);
    if (!m.hasMatch()) {
        out.error = QStringLiteral("pdfinfo: %1").arg(text + QString::fromUtf8(info.readAllStandardError()));
        return out;
    }
    // Without a rotation line the capture is empty and toInt() gives 0, an unturned page.
    out.rotation = rot.match(text).captured(1).toInt();
    // Points become millimetres at 72 points to 25.4 mm: 595 x 842 gives about 209.9 x 297.0. With
    // a rotation of 90 or 270 the sides are swapped to 297.0 x 209.9; 0 and 180 leave them.
    // Compare with a tolerance, since the results are not whole numbers.
    const QSizeF box(m.captured(1).toDouble() * 25.4 / 72.0, m.captured(2).toDouble() * 25.4 / 72.0);
    out.paper = out.rotation % 180 == 0 ? box : box.transposed();
    QProcess pdftotext;
    // The final "-" sends the text to standard output instead of a file.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    pdftotext.waitForFinished(30000);
    out.text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    out.ok = true;
    return out;
}

} // namespace kvtest
