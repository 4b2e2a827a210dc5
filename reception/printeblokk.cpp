/*
 * Builds the entry slip once, as a page with eight named labels, and then reuses it for each
 * print. Prepare writes one entry's data into those labels by name, and PrintOnReceiptPrinter
 * sends the result out, so Prepare must run first or the slip carries empty or earlier texts. The
 * free function of the same name does the real printing for any report.
 */
#include "printeblokk.h"

#include "main.h"

TF_print_eblokk* F_print_eblokk = nullptr;

TF_print_eblokk::TF_print_eblokk()
    : TFormBase("TF_print_eblokk", "F_print_eblokk"), qr_blokk(QStringLiteral("qr_blokk")) {
    qr_blokk.setPage(rpt::PageSetup::roll(79.1, 72.2).margins(8, 0, 0, 0));
    auto& t = qr_blokk.title().height(64);
    struct Line {
        const char* name;
        double px;
        int style;
        bool inverted;
        double y, h;
    } const lines[] = {
        {"qrl_berletminta", 29, rpt::Regular, true, 0, 9}, {"qrl_tanar", 29, rpt::Regular, true, 10, 9},
        {"qrl_datum", 24, rpt::Regular, false, 20, 8},     {"qrl_ugyfel_id", 13, rpt::Regular, false, 29, 5},
        {"qrl_ugyfel", 16, rpt::Regular, false, 34, 6},    {"qrl_paros", 13, rpt::Bold, false, 41, 5},
        {"qrm_uzenet", 16, rpt::Regular, false, 47, 6},    {"qrl_aktalk", 16, rpt::Regular, false, 54, 6}};
    // Texts stay empty here; the name given to each label is the key by which Prepare finds it
    // again.
    for (const Line& l : lines) {
        auto& c = t.text(QString(), {0, l.y, 79.1, l.h})
                      .name(QString::fromLatin1(l.name))
                      .font(rpt::fontPx(l.px, l.style))
                      .align(Qt::AlignHCenter | Qt::AlignVCenter);
        if (l.inverted)
            c.color(Qt::white).background(Qt::black);
    }
}

void TF_print_eblokk::Prepare(const EntrySlip& s) {
    auto set = [this](const char* name, const QString& text) {
        // A name without a control is passed over silently, so a label renamed in the constructor
        // must be renamed in Prepare too.
        if (rpt::Control* c = qr_blokk.control(QString::fromLatin1(name)))
            c->setText(text);
    };
    auto text = [](const char* key) { return F_Main->GetLngText(QString::fromLatin1(key)); };
    set("qrl_berletminta", s.passName);
    set("qrl_tanar", s.trainer);
    set("qrl_datum", s.date);
    set("qrl_ugyfel_id", QString::number(s.clientId));
    set("qrl_ugyfel", s.clientName);
    set("qrl_paros", s.paired ? text("strparos") : QString());
    set("qrm_uzenet", text("eblkm1") + QLatin1Char(' ') + text("eblkm2"));
    set("qrl_aktalk", QStringLiteral("%1 %2 / %3").arg(text("eblkha")).arg(s.left).arg(s.validTo));
}

bool TF_print_eblokk::PrintOnReceiptPrinter(const QString& setting, QString* error) {
    bool isIndex = false;
    // "-1" converts and is below zero, so nothing is printed; a printer name fails to convert and
    // goes on. ReceiptOutput is not called for a negative setting either.
    if (setting.toInt(&isIndex) < 0 && isIndex)
        return true;
    if (ReceiptOutput)
        return ReceiptOutput(qr_blokk, setting, error);
    // The leading :: is needed: without it the member of the same name would hide the free
    // function.
    return ::PrintOnReceiptPrinter(qr_blokk, setting, error);
}

bool PrintOnReceiptPrinter(const rpt::Report& report, const QString& setting, QString* error) {
    bool isIndex = false;
    if (setting.toInt(&isIndex) < 0 && isIndex)
        return true;
    const QString printer = rpt::printerFromSetting(setting, error);
    if (printer.isEmpty())
        return false;
    return report.print(printer, 1, error);
}
