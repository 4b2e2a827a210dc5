/*
 * Lays out the pay list once and fills it anew for each printing. The constructor places the fixed
 * captions and leaves empty, named controls for the variable texts; Prepare finds those controls
 * by name and binds the data set whose fields the detail band prints. The names are therefore the
 * only link between the two, and must be changed in both places together. Prepare has to run
 * before the report is shown.
 */
#include "printberezes.h"

#include "dataset.h"

TF_PrintBerezes* F_PrintBerezes = nullptr;

namespace {
// Turns YYYYMMDD into YYYY.MM.DD by cutting it at 4 and 6. Text of another length, including an
// empty one, is returned unchanged; the characters are not checked for being digits.
QString dotted(const QString& ymd) {
    return ymd.size() == 8 ? ymd.left(4) + QLatin1Char('.') + ymd.mid(4, 2) + QLatin1Char('.') + ymd.mid(6, 2)
                           : ymd;
}
} // namespace

TF_PrintBerezes::TF_PrintBerezes()
    : TFormBase("TF_PrintBerezes", "F_PrintBerezes"), qr_berezes(QStringLiteral("qr_berezes")) {
    rpt::Report& r = qr_berezes;
    r.setTitle(QStringLiteral("Bérszámítás"));
    r.setPage(rpt::PageSetup::a4(10));
    const QFont bold = rpt::font(11, rpt::Bold), plain = rpt::font(11);

    r.pageHeader().height(7).expr(QStringLiteral("DATETIME"), {0, 0, 80, 5}).font(rpt::font(8));

    auto& t = r.title().height(30);
    t.text(QStringLiteral("Bérszámítás"), {0, 0, 0, 9})
        .font(rpt::font(16, rpt::Bold))
        .align(Qt::AlignHCenter | Qt::AlignTop);
    // Puts a caption and an empty value control side by side at height y. The caption holds
    // accented letters in a plain char array, hence fromUtf8; the control name is plain ASCII.
    auto line = [&](const char* caption, const char* name, double y) {
        t.text(QString::fromUtf8(caption), {0, y, 35, 6}).font(bold);
        t.text(QString(), {36, y, 150, 6})
            .name(QString::fromLatin1(name))
            .className(QStringLiteral("TQRLabel"))
            .font(plain);
    };
    line("Időintervallum :", "qrl_idointervallum", 11);
    line("Edző :", "qrl_edzo", 17);
    line("Készítette :", "qrl_keszitette", 23);

    auto& ch = r.columnHeader().height(7);
    ch.hline(6.5).pen(0.3);
    auto& d = r.detail().height(5.5);
    struct Col {
        const char* caption;
        const char* field;
        double x, w;
        // One table drives both bands, so a heading and its values share place, width and
        // alignment. The last column ends at 161 + 29 = 190, the same right edge as the total and
        // the memo in the summary.
        bool right;
    } const cols[] = {{"Dátum", "dt", 0, 22, false},         {"Nap", "nap", 23, 20, false},
                      {"-tól", "tol", 44, 12, false},        {"-ig", "ig", 57, 12, false},
                      {"Terem", "terem", 70, 35, false},     {"Óratípus", "ot_name", 106, 38, false},
                      {"Létszám", "letszam", 145, 15, true}, {"Összeg", "dj_penz", 161, 29, true}};
    for (const Col& c : cols) {
        const Qt::Alignment align = (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
        ch.text(QString::fromUtf8(c.caption), {c.x, 0.5, c.w, 5}).font(rpt::font(9, rpt::Bold)).align(align);
        // The field name must exist in the data set given to Prepare; the control itself is named
        // after it, for example qrdb_tol.
        d.field(QString::fromLatin1(c.field), {c.x, 0, c.w, 5})
            .font(rpt::font(9))
            .align(align)
            .name(QStringLiteral("qrdb_") + QString::fromLatin1(c.field));
    }

    auto& s = r.summary().height(62);
    s.hline(1).pen(0.3);
    s.text(QStringLiteral("Végösszeg :"), {110, 3, 40, 6}).font(bold);
    s.text(QString(), {150, 3, 40, 6})
        .name(QStringLiteral("qrl_vegosszeg"))
        .className(QStringLiteral("TQRLabel"))
        .font(bold)
        .align(Qt::AlignRight | Qt::AlignTop);
    s.text(QStringLiteral("Összesítés"), {0, 11, 60, 6}).font(bold);
    struct Figure {
        const char* caption;
        const char* name;
    } const figures[] = {{"Összes órák száma :", "qrl_osszes"},
                         {"Megtartott órák száma :", "qrl_tartott"},
                         {"Elmaradt órák száma :", "qrl_elmaradt"},
                         {"Összes látogatók száma :", "qrl_latogatok"},
                         {"Átlag látogató :", "qrl_atlag"}};
    // The five figures stand 5.5 apart, at 18, 23.5, 29, 34.5 and 40, so the last ends at 45, well
    // inside the band's 62.
    double y = 18;
    for (const Figure& f : figures) {
        s.text(QString::fromUtf8(f.caption), {0, y, 55, 5}).font(rpt::font(10));
        s.text(QString(), {56, y, 30, 5})
            .name(QString::fromLatin1(f.name))
            .className(QStringLiteral("TQRLabel"))
            .font(rpt::font(10))
            .align(Qt::AlignRight | Qt::AlignTop);
        y += 5.5;
    }
    // The memo starts level with the first figure and to the right of them. Its 40 reach down to
    // 58; wrap and stretch are there for longer lists of amounts.
    s.text(QString(), {100, 18, 90, 40})
        .name(QStringLiteral("qrm_tetelek"))
        .className(QStringLiteral("TQRMemo"))
        .font(rpt::font(10))
        .wrap()
        .stretch();

    r.pageFooter()
        .height(6)
        .expr(QStringLiteral("PAGE + '. oldal'"), {0, 0, 0, 5})
        .font(rpt::font(8))
        .align(Qt::AlignRight | Qt::AlignTop);
}

void TF_PrintBerezes::Prepare(DataSet* detail, const PayrollHead& h) {
    qr_berezes.setDataSet(detail);
    auto set = [this](const char* name, const QString& text) {
        // A name without a control is skipped silently, so a mistyped name shows up only as an
        // empty place on the paper.
        if (rpt::Control* c = qr_berezes.control(QString::fromLatin1(name)))
            c->setText(text);
    };
    set("qrl_idointervallum", dotted(h.from) + QStringLiteral(" - ") + dotted(h.to));
    set("qrl_edzo", h.instructor);
    set("qrl_keszitette", h.madeBy);
    set("qrl_vegosszeg", QString::number(h.total));
    set("qrl_osszes", h.classes);
    set("qrl_tartott", h.held);
    set("qrl_elmaradt", h.notHeld);
    set("qrl_latogatok", h.visitors);
    set("qrl_atlag", h.average);
    set("qrm_tetelek", h.memo.join(QLatin1Char('\n')));
}
