// Times the program update of a 50 MB package from a web server on this machine: F2 of the update
// screen to its end message (download of update.md5 and update.zip, md5sum -b, the listing of the
// entries, unzip into the staging folder, the move into the update folder), and the longest time the
// main thread did not answer meanwhile (a 1 ms timer's longest gap, the screen's progress and the end
// handler's move included).
//
//   bench_update [rounds, default 5]
//
// The package (five text files of 13.5 MB each that deflate to three quarters: 50 MB) is made by Python's
// zipfile and served by Debian's python3 -m http.server; nothing else is needed.

#include "benchsupport.h"
#include "frissites.h"
#include "main.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
using kvbench::loadAverage;

bool makePackage(const QString& folder) {
    const char* script = R"(
import base64, os, sys, zipfile
with zipfile.ZipFile(os.path.join(sys.argv[1], 'update.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('version.log', 'bench\n')
    for i in range(5):
        z.writestr('data/part%d.txt' % i, base64.encodebytes(os.urandom(10 * 1024 * 1024)))
)";
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), folder});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return false;
    QFile zip(QDir(folder).filePath(QStringLiteral("update.zip")));
    QCryptographicHash h(QCryptographicHash::Md5);
    if (!zip.open(QIODevice::ReadOnly) || !h.addData(&zip))
        return false;
    QFile md5(QDir(folder).filePath(QStringLiteral("update.md5")));
    return md5.open(QIODevice::WriteOnly) && md5.write(h.result().toHex() + " *update.zip\n") > 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("KELVORAT_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const int rounds = app.arguments().size() > 1 ? std::max(1, app.arguments().at(1).toInt()) : 5;

    QTemporaryDir site;
    if (!makePackage(site.path())) {
        std::fprintf(stderr, "the package could not be made\n");
        return 1;
    }
    QProcess server;
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                  QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                  QStringLiteral("--directory"), site.path()});
    QString first;
    while (!first.contains(QLatin1Char('\n')) && server.waitForReadyRead(15000))
        first += QString::fromUtf8(server.readAllStandardOutput());
    const QRegularExpressionMatch port = QRegularExpression(QStringLiteral("port (\\d+)")).match(first);
    if (!port.hasMatch()) {
        std::fprintf(stderr, "no web server: %s\n", qPrintable(first));
        return 1;
    }

    // The main form and the update screen alone.
    new TF_Main();
    F_Main->ExeDir = home.path() + QLatin1Char('/');
    F_Main->UtilDir = F_Main->ExeDir + QStringLiteral("util/");
    F_Main->LogFile = F_Main->ExeDir + QStringLiteral("bench.log");
    F_Main->UpdateHost = QStringLiteral("127.0.0.1:") + port.captured(1);
    FR_frissites = new TFR_frissites();

    const qint64 size = QFileInfo(QDir(site.path()).filePath(QStringLiteral("update.zip"))).size();
    std::printf("load average: %s\n", qPrintable(loadAverage()));
    std::printf("package: %.1f MB\n", size / 1048576.0);
    std::vector<double> total, stall;
    int failed = 0;
    for (int r = 0; r < rounds; ++r) {
        QDir(F_Main->UpdateDir()).removeRecursively();
        QElapsedTimer gap;
        double longest = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.nsecsElapsed() / 1e6);
            gap.restart();
        });
        QElapsedTimer t;
        t.start();
        gap.start();
        beat.start();
        FR_frissites->StartInternetUpdate();
        while (FR_frissites->property("updateThreadRunning").toBool())
            app.processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double ms = t.nsecsElapsed() / 1e6;
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        beat.stop();
        if (!QFileInfo::exists(F_Main->UpdateDir() + QStringLiteral("data/part4.txt")))
            ++failed;
        total.push_back(ms);
        stall.push_back(longest);
        std::printf("round %d: %.0f ms, longest main-thread gap %.1f ms\n", r + 1, ms, longest);
    }
    const double longestGap = *std::max_element(stall.begin(), stall.end());
    const kvbench::Figures run = kvbench::figuresOf(total), gap = kvbench::figuresOf(stall);
    std::printf("F2 to the end message: median %.0f ms, p95 %.0f ms (%d rounds, %d not unpacked)\n",
                run.median, run.p95, rounds, failed);
    std::printf("longest main-thread gap: median %.1f ms, max %.1f ms\n", gap.median, longestGap);
    std::printf("load average: %s\n", qPrintable(loadAverage()));
    server.kill();
    server.waitForFinished(5000);
    return failed == 0 ? 0 : 1;
}
