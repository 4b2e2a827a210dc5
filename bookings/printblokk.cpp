/*
 * Lays out a slip for roll paper in a single title band and fills it from a BookingSlip. The
 * constructor creates empty named controls at fixed heights, Prepare writes their texts, and the
 * print call sends the report as it then stands, so Prepare must come first.
 */
#include "printblokk.h"

#include "main.h"
#include "printeblokk.h"

TF_print_blokk* F_print_blokk = nullptr;

namespace {
constexpr double PaperWidth = 79.0;
constexpr double FieldWidth = 70.6; // every field, centred on the paper
constexpr double TopMargin = 8.0;
} // namespace

TF_print_blokk::TF_print_blokk()
    : TFormBase("TF_print_blokk", "F_print_blokk"), qr_blokk(QStringLiteral("qr_blokk")) {
    qr_blokk.setPage(rpt::PageSetup::roll(PaperWidth, 95).margins(TopMargin, 0, 0, 0));
    // The band takes all that the top margin leaves of the length: 95 - 8 = 87.
    auto& t = qr_blokk.title().height(95 - TopMargin);
    struct Field {
        const char* name;
        double top, points;
        bool inverted;
    } const fields[] = {{"qrl_oratipus", 0, 22, true},    {"qrl_tanar", 10.1, 22, true},
                        {"qrl_datum", 23.3, 18, false},   {"qrl_orakezdes", 32.8, 18, false},
                        {"qrl_terem", 42.3, 22, false},   {"qrl_sorszam", 55.0, 12, false},
                        {"qrl_ugyf_id", 61.4, 10, false}, {"qrl_ugyfel", 65.6, 12, false}};
    // Centres the fields on the paper: (79 - 70.6) / 2 = 4.2 on each side.
    const double left = (PaperWidth - FieldWidth) / 2;
    for (const Field& f : fields) {
        // The box is as high as one line of its font, while the tops are fixed; a larger font
        // needs the tops below it moved too.
        const QFont font = rpt::font(f.points);
        auto& c = t.text(QString(), {left, f.top, FieldWidth, rpt::lineHeight(font)})
                      .name(QString::fromLatin1(f.name))
                      .className(QStringLiteral("TQRLabel"))
                      .font(font)
                      .align(Qt::AlignHCenter | Qt::AlignTop);
        if (f.inverted)
            c.color(Qt::white).background(Qt::black);
    }
    // The message gets what is left under the last field, 95 - 8 - 72 = 15, and wraps within it.
    t.text(QString(), {left, 72.0, FieldWidth, 95 - TopMargin - 72.0})
        .name(QStringLiteral("qrm_uzenet"))
        .className(QStringLiteral("TQRMemo"))
        .font(rpt::font(12))
        .align(Qt::AlignHCenter | Qt::AlignTop)
        .wrap();
}

void TF_print_blokk::Prepare(const BookingSlip& s) {
    auto set = [this](const char* name, const QString& text) {
        if (rpt::Control* c = qr_blokk.control(QString::fromLatin1(name)))
            c->setText(text);
    };
    // The texts are looked up at each call, so the slip follows a change of language without being
    // rebuilt.
    auto text = [](const char* key) { return F_Main->GetLngText(QString::fromLatin1(key)); };
    set("qrl_oratipus", s.classType);
    set("qrl_tanar", s.instructor);
    set("qrl_datum", s.date);
    set("qrl_orakezdes", s.start);
    set("qrl_terem", s.room);
    set("qrl_sorszam", text("blokksr") + s.serial);
    set("qrl_ugyf_id", s.clientId);
    set("qrl_ugyfel", s.clientName);
    set("qrm_uzenet", text("blokkmsg") + QLatin1Char(' ') + text("blokkm2"));
}

bool TF_print_blokk::PrintOnReceiptPrinter(const QString& setting, QString* error) {
    // The leading :: is needed because the member of the same name hides the free function.
    return ::PrintOnReceiptPrinter(qr_blokk, setting, error);
}
