/*
 * Runs command-line tools on a finished PDF or picture and turns their printed output into text,
 * bar codes and page data that a test can compare. Every function goes through one process runner,
 * which waits for the tool to end and hands over its standard output only on success. Bar codes
 * take a longer path: the PDF is first drawn into one picture per page, and each picture is then
 * scanned. On failure the functions return an empty or partial result and write the reason to
 * error if one was given, so a caller must look there to tell a failure from an empty document.
 */
#include "reporttesting.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace rpt::testing {

namespace {
// Runs a tool with an argument list; its standard output, or false with the reason.
bool run(const QString& program, const QStringList& args, QByteArray* out, QString* error,
         const QList<int>& okCodes = {0}) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("%1 cannot be started").arg(program);
        return false;
    }
    // Closing the input gives a tool that reads standard input an end of file instead of leaving
    // it waiting until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it
        // still runs.
        p.waitForFinished();
        if (error)
            *error = QStringLiteral("%1 did not finish").arg(program);
        return false;
    }
    // The exit status is tested first because the exit code means nothing after a crash.
    if (p.exitStatus() != QProcess::NormalExit || !okCodes.contains(p.exitCode())) {
        if (error)
            *error = QStringLiteral("%1 failed (%2): %3")
                         .arg(program)
                         .arg(p.exitCode())
                         .arg(QString::fromUtf8(p.readAllStandardError()).trimmed());
        return false;
    }
    *out = p.readAllStandardOutput();
    return true;
}

// The symbols zbarimg finds in one picture, appended with their page number.
bool scanImage(const QString& path, int page, QList<FoundBarcode>* found, QString* error) {
    QByteArray out;
    // zbarimg ends with 4 when it finds no symbol in the picture.
    if (!run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), path}, &out, error, {0, 4}))
        return false;
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Only the first colon separates type from content, so "CODE-39:A:1" gives "CODE-39" and
        // "A:1".
        const int colon = int(line.indexOf(QLatin1Char(':')));
        if (colon <= 0)
            continue;
        found->append({page, line.left(colon), line.mid(colon + 1)});
    }
    return true;
}
} // namespace

QString pdfText(const QString& pdfPath, bool layout, QString* error) {
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    // The final "-" makes pdftotext write to standard output, where run() collects it, instead of
    // to a file.
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << pdfPath << QStringLiteral("-");
    QByteArray out;
    if (!run(QStringLiteral("pdftotext"), args, &out, error))
        return QString();
    return QString::fromUtf8(out);
}

QList<FoundBarcode> pdfBarcodes(const QString& pdfPath, int dpi, QString* error) {
    QList<FoundBarcode> found;
    // The page pictures live here and are deleted with the folder on every return.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        if (error)
            *error = QStringLiteral("no temporary folder");
        return found;
    }
    QByteArray out;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    if (!run(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
              pdfPath, prefix},
             &out, error))
        return found;
    QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    // pdftoppm numbers the pages with as many digits as the last page needs.
    std::sort(pages.begin(), pages.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    static const QRegularExpression number(QStringLiteral("(\\d+)\\.png$"));
    for (const QString& png : pages) {
        // The page number comes from the file name: "page-07.png" gives 7.
        const int page = number.match(png).captured(1).toInt();
        // A failed scan ends the loop, but the symbols of earlier pages are still returned.
        if (!scanImage(dir.filePath(png), page, &found, error))
            return found;
    }
    return found;
}

QList<FoundBarcode> imageBarcodes(const QString& imagePath, QString* error) {
    QList<FoundBarcode> found;
    scanImage(imagePath, 1, &found, error);
    return found;
}

PdfInfo pdfInfo(const QString& pdfPath, QString* error) {
    PdfInfo info;
    QByteArray out;
    // With a page range pdfinfo prints a size line for each page, the form the size pattern below
    // expects; the high last page covers the whole document.
    if (!run(QStringLiteral("pdfinfo"),
             {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("100000"),
              pdfPath},
             &out, error))
        return info;
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression size(
        QStringLiteral("^Page\\s+\\d+\\s+size:\\s+([0-9.]+) x ([0-9.]+) pts"),
        QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(out);
    info.pages = pages.match(text).captured(1).toInt();
    auto it = size.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Points are 1/72 inch, so 595.28 x 841.89 becomes about 210 x 297 mm.
        info.pageSizes << QSizeF(m.captured(1).toDouble() * 25.4 / 72.0,
                                 m.captured(2).toDouble() * 25.4 / 72.0);
    }
    return info;
}

} // namespace rpt::testing
