#include "preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace rpt {

namespace {
constexpr int PageGap = 12;

// The pages one under the other at screen size; only the pages in view are painted.
class PagesView : public QWidget {
public:
    explicit PagesView(const Document& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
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
        int y = PageGap;
        for (const Page& page : m_doc.pages) {
            const QSize s = pixels(page);
            const QRect area((width() - s.width()) / 2, y, s.width(), s.height());
            if (area.intersects(event->rect())) {
                painter.fillRect(area, Qt::white);
                painter.save();
                painter.translate(area.topLeft());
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
    static QSize pixels(const Page& p) {
        return QSize(qRound(p.size.width() / 25.4 * 96), qRound(p.size.height() / 25.4 * 96));
    }
    const Document& m_doc;
};
} // namespace

PreviewDialog::PreviewDialog(const Report& report, const QString& printerName, QWidget* parent)
    : QDialog(parent), m_report(report), m_printer(printerName) {
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(report.title().isEmpty() ? report.name() : report.title());
    QString error;
    const bool ok = report.layout(&m_document, &error);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setWidget(new PagesView(m_document, m_scroll));
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("l_message"));
    m_print = new QPushButton(QStringLiteral("Nyomtatás"), this);
    m_print->setObjectName(QStringLiteral("b_print"));
    m_close = new QPushButton(QStringLiteral("Bezárás"), this);
    m_close->setObjectName(QStringLiteral("b_close"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_message, 1);
    buttons->addWidget(m_print);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(buttons);
    resize(900, 1000);

    connect(m_print, &QPushButton::clicked, this, &PreviewDialog::printReport);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    if (!ok) {
        m_message->setText(error);
        m_print->setEnabled(false);
    } else {
        m_message->setText(QStringLiteral("%1 oldal").arg(m_document.pageCount()));
        m_print->setEnabled(m_document.pageCount() > 0);
    }
}

QString PreviewDialog::message() const {
    return m_message->text();
}

bool PreviewDialog::printReport() {
    const QString name = m_printer.isEmpty() ? defaultPrinterName() : m_printer;
    if (name.isEmpty()) {
        m_message->setText(QStringLiteral("No printer is installed"));
        return false;
    }
    QString error;
    if (!m_report.print(name, 1, &error)) {
        m_message->setText(error);
        return false;
    }
    m_message->setText(QStringLiteral("Printed on \"%1\"").arg(name));
    return true;
}

} // namespace rpt
