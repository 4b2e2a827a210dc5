/*
 * Shows a laid-out report in a scrolling window and lets the user print it or save it as a PDF.
 * The dialog lays the report out once in its constructor; the page widget then paints from that
 * stored document by reference, while printing and saving call the report again instead of handing
 * over the painted pages. Both actions write their outcome into the one message label under the
 * pages. Button and message texts go through a lookup with a Hungarian fallback, so the dialog can
 * also be built before the main window exists.
 */
#include "preview.h"

#include "dialogs.h"
#include "main.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace rpt {

namespace {
constexpr int PageGap = 12;

// A message text of the interface language; the Hungarian one while the texts are not loaded.
QString text(const char* key, const char* hungarian) {
    const QString k = QString::fromLatin1(key);
    if (F_Main && F_Main->HasLngText(k))
        return F_Main->GetLngText(k);
    return QString::fromUtf8(hungarian);
}

// A file name made of the title: the characters a file name cannot hold become "_".
QString fileNameOf(const QString& title) {
    // The title " Lista: 2024/5 " becomes "Lista_ 2024_5.pdf"; a title that is empty or only
    // spaces gives "report.pdf".
    QString name = title.trimmed();
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            c = QLatin1Char('_');
    return (name.isEmpty() ? QStringLiteral("report") : name) + QStringLiteral(".pdf");
}

// The pages one under the other at screen size; only the pages in view are painted.
class PagesView : public QWidget {
public:
    explicit PagesView(const Document& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
        // The height starts with one gap and each page adds its own height and one gap more. Two
        // A4 pages of 794 x 1123 pixels give a widget of 818 x 2282.
        int w = 0, h = PageGap;
        for (const Page& p : m_doc.pages) {
            const QSize s = pixels(p);
            w = qMax(w, s.width());
            h += s.height() + PageGap;
        }
        setFixedSize(w + 2 * PageGap, h);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
        // This walk must add up exactly as the constructor did, so y moves on for skipped pages
        // too.
        int y = PageGap;
        for (const Page& page : m_doc.pages) {
            const QSize s = pixels(page);
            const QRect area((width() - s.width()) / 2, y, s.width(), s.height());
            if (area.intersects(event->rect())) {
                painter.fillRect(area, Qt::white);
                painter.save();
                painter.translate(area.topLeft());
                // Set before the scaling, so the rectangle is in widget pixels; content running
                // over the page edge is cut there instead of being drawn on the grey or the next
                // page.
                painter.setClipRect(QRect(QPoint(0, 0), s));
                // Page millimetres follow the widget's resolution; scale to 96 dots an inch.
                painter.scale(96.0 / logicalDpiX(), 96.0 / logicalDpiY());
                paintPage(painter, page);
                painter.restore();
            }
            y += s.height() + PageGap;
        }
    }

private:
    // Millimetres to pixels at 96 dots an inch: 210 mm / 25.4 * 96 is 793.7, rounded to 794. Both
    // the widget's size and the painting use it, so they agree to the pixel.
    static QSize pixels(const Page& p) {
        return QSize(qRound(p.size.width() / 25.4 * 96), qRound(p.size.height() / 25.4 * 96));
    }
    // Not a copy: the document must be complete before the view is built, because the size is
    // fixed then, and must stay in place as long as the view can paint.
    const Document& m_doc;
};
} // namespace

// The report is kept by reference and used again by both buttons, so it must live longer than the
// dialog.
PreviewDialog::PreviewDialog(const Report& report, const QString& printerName, QWidget* parent)
    : QDialog(parent), m_report(report), m_printer(printerName) {
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(report.title().isEmpty() ? report.name() : report.title());
    QString error;
    // Must come before the page view is created, which takes its size from these pages.
    const bool ok = report.layout(&m_document, &error);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setWidget(new PagesView(m_document, m_scroll));
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("l_message"));
    m_print = new QPushButton(text("prev_print", "Nyomtatás"), this);
    m_print->setObjectName(QStringLiteral("b_print"));
    m_pdf = new QPushButton(text("prev_pdf", "Mentés PDF-be"), this);
    m_pdf->setObjectName(QStringLiteral("b_pdf"));
    m_close = new QPushButton(text("prev_close", "Bezárás"), this);
    m_close->setObjectName(QStringLiteral("b_close"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_message, 1);
    buttons->addWidget(m_print);
    buttons->addWidget(m_pdf);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(buttons);
    resize(900, 1000);

    // A click drops the slot's bool result; the user learns the outcome from the message label
    // alone.
    connect(m_print, &QPushButton::clicked, this, &PreviewDialog::printReport);
    connect(m_pdf, &QPushButton::clicked, this, &PreviewDialog::savePdf);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    // After a failed layout the buttons stay off and the label holds the reason. A layout that
    // succeeds with no pages turns them off as well.
    if (!ok) {
        m_message->setText(error);
        m_print->setEnabled(false);
        m_pdf->setEnabled(false);
    } else {
        m_message->setText(text("prev_pages", "%1 oldal").arg(m_document.pageCount()));
        m_print->setEnabled(m_document.pageCount() > 0);
        m_pdf->setEnabled(m_document.pageCount() > 0);
    }
}

QString PreviewDialog::message() const {
    return m_message->text();
}

bool PreviewDialog::printReport() {
    // The default printer is looked up at each call, so a change of the system's default counts
    // without reopening the preview.
    const QString name = m_printer.isEmpty() ? defaultPrinterName() : m_printer;
    if (name.isEmpty()) {
        m_message->setText(text("prev_noprinter", "Nincs telepített nyomtató"));
        return false;
    }
    QString error;
    if (!m_report.print(name, 1, &error)) {
        m_message->setText(error);
        return false;
    }
    m_message->setText(text("prev_printed", "Kinyomtatva: %1").arg(name));
    return true;
}

bool PreviewDialog::savePdf() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents folder that is not set or does not exist on disk would leave the chooser without
    // a useful start, so the home folder takes its place.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QFileDialog chooser(this, text("prev_pdftitle", "Mentés PDF-be"), folder, QStringLiteral("PDF (*.pdf)"));
    chooser.setObjectName(QStringLiteral("pdfFileDialog"));
    // With Qt's own dialog the window on screen is this very object, which can be found by its
    // object name.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setDefaultSuffix(QStringLiteral("pdf"));
    // The proposal comes from the window title, so a caption given to ShowPreview() names the file
    // too.
    chooser.selectFile(fileNameOf(windowTitle()));
    Dialogs::RunModal(&chooser);
    // Cancelling returns false as an error does, but leaves the message as it was.
    if (chooser.result() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return false;
    const QString path = chooser.selectedFiles().constFirst();
    QString error;
    if (!m_report.printToPdf(path, &error)) {
        m_message->setText(error);
        return false;
    }
    m_message->setText(text("prev_pdfsaved", "Elmentve: %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void ShowPreview(const Report& report, QWidget* parent, const QString& caption) {
    PreviewDialog dialog(report, QString(), parent);
    // Set after the constructor has put the report's title or name there, so a given caption wins.
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    Dialogs::RunModal(&dialog);
}

} // namespace rpt
