/*
 * Builds a list of a class's bookings whose detail band takes its rows from a data set, under a
 * title band with named, empty controls for the class itself. Prepare binds the rows and writes
 * those texts by control name, so it must run before the report is shown, and again for another
 * class.
 */
#include "printcsoplista.h"

#include "dataset.h"

TF_printcsoplista* F_printcsoplista = nullptr;

TF_printcsoplista::TF_printcsoplista()
    : TFormBase("TF_printcsoplista", "F_printcsoplista"), qr_csoplista(QStringLiteral("qr_csoplista")) {
    rpt::Report& r = qr_csoplista;
    r.setTitle(QStringLiteral("Foglalás Lista"));
    r.setPage(rpt::PageSetup::a4(10));
    r.pageHeader()
        .height(10)
        .text(QStringLiteral("Foglalás Lista"), {0, 0, 0, 8})
        .font(rpt::font(14, rpt::Bold))
        .align(Qt::AlignHCenter | Qt::AlignTop);
    auto& t = r.title().height(22);
    const QFont bold = rpt::font(11, rpt::Bold);
    t.text(QStringLiteral("Terem :"), {0, 2, 20, 6}).font(bold);
    t.text(QString(), {21, 2, 120, 6}).name(QStringLiteral("qrl_terem")).font(rpt::font(11));
    t.text(QStringLiteral("Óra :"), {0, 9, 20, 6}).font(bold);
    t.text(QString(), {21, 9, 90, 6}).name(QStringLiteral("qrl_ora")).font(rpt::font(11));
    t.text(QString(), {112, 9, 30, 6}).name(QStringLiteral("qrl_tol")).font(rpt::font(11));
    t.text(QString(), {145, 9, 30, 6}).name(QStringLiteral("qrl_ig")).font(rpt::font(11));
    t.hline(20).pen(0.3);
    auto& ch = r.columnHeader().height(7);
    auto& d = r.detail().height(5.5);
    struct Col {
        const char* caption;
        const char* field;
        double x, w;
        // Headings and values are both placed from this table. The right-aligned ids end at 35 and
        // the next column starts at 45, which keeps the two numbers apart.
        bool right;
    } const cols[] = {{"Foglalás azonosító", "f_id", 0, 35, true},
                      {"Ügyfél azonosító", "f_user", 45, 35, false},
                      {"Név", "name", 85, 105, false}};
    for (const Col& c : cols) {
        const Qt::Alignment align = (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
        ch.text(QString::fromUtf8(c.caption), {c.x, 1, c.w, 5}).font(rpt::font(9, rpt::Bold)).align(align);
        // The bound data set must supply these field names.
        d.field(QString::fromLatin1(c.field), {c.x, 0, c.w, 5})
            .font(rpt::font(9))
            .align(align)
            .name(QStringLiteral("qrdb_") + QString::fromLatin1(c.field));
    }
}

void TF_printcsoplista::Prepare(DataSet* bookers, const QString& room, const QString& classType,
                                const QString& from, const QString& to) {
    qr_csoplista.setDataSet(bookers);
    auto set = [this](const char* name, const QString& text) {
        // An unknown name is passed over without an error, so names here and in the constructor
        // must match exactly. Each call overwrites all four texts, so nothing of the former class
        // stays.
        if (rpt::Control* c = qr_csoplista.control(QString::fromLatin1(name)))
            c->setText(text);
    };
    set("qrl_terem", room);
    set("qrl_ora", classType);
    set("qrl_tol", from + QStringLiteral(" - tól"));
    set("qrl_ig", to + QStringLiteral(" - ig"));
}
