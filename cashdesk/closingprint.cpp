/*
 * Lays out and previews three printed cash reports: the closing, the opening and the summary
 * closing. Each constructor builds its fixed layout from the same helpers: the page with its count
 * lines, the column captions, then a summary band made from a table of captions and field names.
 * Prepare then binds the data, the item rows to the detail band and a separate row to the summary,
 * and Preview shows the result, so Prepare has to come first. No amounts are calculated here;
 * totals and differences are read as ready fields.
 */
#include "closingprint.h"

#include "dataset.h"
#include "dialogs.h"
#include "preview.h"

// Null until other code creates the forms; nothing here assigns them.
TF_pzaras* F_pzaras = nullptr;
TF_printnyitas* F_printnyitas = nullptr;
TF_print_osszpz* F_print_osszpz = nullptr;

void PreviewThroughDialogs(const rpt::Report& report, QWidget* parent) {
    rpt::ShowPreview(report, parent);
}

namespace {
// A row of a summary band: its caption, and a field of the printed row (an amount followed by "HUF",
// or a plain value).
struct SummaryLine {
    const char* caption;
    const char* field;
    // Amounts are the default, so only plain values need the flag. A line that wants the rule must
    // spell out both flags, as in {"...", "nyit", true, true}.
    bool amount = true;
    bool ruleAfter = false; // a rule under the amount closes a subtraction
};

// Step between printed lines, shared by the count rows and the summary; the 5-high text boxes
// leave a gap of 1.
constexpr double LineHeight = 6;

// The page header (date and time, title), the page footer (page number) and the detail band of the
// counts, with or without the "*" between the count and the denomination.
void buildCountPages(rpt::Report& r, const char* countField, bool star) {
    r.setPage(rpt::PageSetup::a4(10));
    r.pageHeader().height(11).hline(9.5).pen(0.3);
    r.pageHeader().expr(QStringLiteral("DATETIME"), {0, 0, 80, 6});
    r.pageHeader()
        .expr(QStringLiteral("TITLE"), {80, 0, 0, 8})
        .align(Qt::AlignRight | Qt::AlignTop)
        .font(rpt::font(14, rpt::Bold));
    auto& d = r.detail().height(LineHeight);
    // The positions here are matched by buildColumnHeader and buildSummary: the captions start at
    // 0, 40 and 108 like the fields below them, and the amounts end at 150 (108 + 42 here, 100 +
    // 50 in the summary). Move a column in all three places.
    d.field(QString::fromLatin1(countField), {0, 0, 30, 5})
        .align(Qt::AlignRight)
        .name(QStringLiteral("qr_menny"));
    if (star)
        d.text(QStringLiteral("*"), {32, 0, 5, 5});
    d.field(QStringLiteral("pp_megnevezes"), {40, 0, 60, 5}).name(QStringLiteral("qr_penznem"));
    d.text(QStringLiteral("="), {102, 0, 5, 5});
    d.field(QStringLiteral("ossz"), {108, 0, 42, 5})
        .format(rpt::Format::money(2))
        .align(Qt::AlignRight)
        .name(QStringLiteral("qr_ossz"));
    d.text(QStringLiteral("HUF"), {152, 0, 15, 5});
    // The expression joins the page number and the text, so page 3 prints "3. oldal".
    r.pageFooter().height(7).expr(QStringLiteral("PAGE + '. oldal'"), {0, 1, 0, 5}).align(Qt::AlignRight);
}

// The column captions under a first line (the register, or the report's own caption).
void buildColumnHeader(rpt::Report& r, const QString& firstLine, const char* firstLineName) {
    auto& h = r.columnHeader().height(15);
    // The name is the handle by which Prepare can find this text later and replace it.
    h.text(firstLine, {0, 0, 0, 6}).font(rpt::font(11, rpt::Bold)).name(QString::fromLatin1(firstLineName));
    h.text(QStringLiteral("Tételes mennyiség"), {0, 8, 38, 5}).font(rpt::font(10, rpt::Bold));
    h.text(QStringLiteral("Pénznem"), {40, 8, 60, 5}).font(rpt::font(10, rpt::Bold));
    h.text(QStringLiteral("Összeg"), {108, 8, 42, 5}).align(Qt::AlignRight).font(rpt::font(10, rpt::Bold));
    h.hline(14).pen(0.3);
}

void buildSummary(rpt::Report& r, std::initializer_list<SummaryLine> lines) {
    auto& s = r.summary();
    // y is the top of the next line and grows by 6 for each, so the band's height follows from the
    // table: the opening's 5 lines end at 4 + 5 * 6 = 34, giving a height of 36.
    double y = 4;
    for (const SummaryLine& line : lines) {
        // The captions hold accented letters and are read as UTF-8; the field names are plain
        // ASCII, for which Latin-1 is enough.
        s.text(QString::fromUtf8(line.caption), {0, y, 98, 5});
        auto& value = s.field(QString::fromLatin1(line.field), {100, y, 50, 5}).align(Qt::AlignRight);
        if (line.amount) {
            value.format(rpt::Format::money(2));
            s.text(QStringLiteral("HUF"), {152, y, 15, 5});
        } else if (QByteArray(line.field).endsWith("date")) {
            // Chosen by the field's name: pz_date and pzo_date get the date format, while pz_login
            // and kv_klubid print as they come. A new date field whose name ends otherwise would
            // print unformatted.
            value.format(rpt::Format::dateTime());
        }
        // Drawn in the gap between two lines and only as wide as the amounts: for a line at y = 22
        // the box ends at 27, the rule lies at 27.6 and the next line starts at 28. The line below
        // prints its own field, whatever stands above the rule.
        if (line.ruleAfter)
            s.hline(y + 5.6, 100, 50).pen(0.3);
        y += LineHeight;
    }
    s.height(y + 2);
}
} // namespace

ClosingPrintForm::ClosingPrintForm(const char* className, const char* instanceName)
    : TFormBase(className, instanceName), report(QString::fromLatin1(className)) {}

void ClosingPrintForm::Prepare(DataSet* items, DataSet* row, const QString& title, const QString& caption) {
    report.setTitle(title);
    // The detail band runs through the items, while the summary reads its fields from the other
    // data set; every field named in the form's summary table is looked up there.
    report.setDataSet(items);
    report.summary().dataSet(row);
    // Only the closing and the opening have a control of this name. The summary closing names its
    // first line qr_osszpz, so the caption passed for it is ignored and its fixed heading stays.
    if (rpt::Control* c = report.control(QStringLiteral("qr_penztar")))
        c->setText(caption);
}

void ClosingPrintForm::Preview(QWidget* parent) {
    PreviewThroughDialogs(report, parent);
}

// ---- The closing -------------------------------------------------------------------------------------

TF_pzaras::TF_pzaras() : ClosingPrintForm("TF_pzaras", "F_pzaras") {
    buildCountPages(report, "pzt_menny", true);
    // Left empty on purpose: Prepare puts the caption here for each print.
    buildColumnHeader(report, QString(), "qr_penztar");
    // Two subtractions, each closed by a rule: the counted total less the cash left for the next
    // opening is the accounted amount; the income less the expense, less the same cash, the balance.
    buildSummary(report, {
                             {"Pénztár zárás dátuma :", "pz_date", false},
                             {"Pénztár zárást készítette :", "pz_login", false},
                             {"Tételes Összeg :", "pz_teteles"},
                             {"Nyitásra pénztárban maradt :", "nyit", true, true},
                             {"Elszámolt összeg :", "elszamolt"},
                             {"Előző nyitásra benthagyott :", "pz_elozonyitas"},
                             {"Tényleges bevétel : ", "real_be"},
                             {"Tényleges kiadás : ", "real_ki"},
                             {"Bevételt okozó stornózott : ", "pz_stornozott_be"},
                             {"Bevételt okozó stornó : ", "pz_storno_be"},
                             {"Kiadást okozó stornó : ", "pz_storno_ki"},
                             {"Kiadást okzó stornózott : ", "pz_stornozott_ki"},
                             {"Bevétel : ", "pz_bevetel"},
                             {"Kiadás :", "pz_kiadas"},
                             {"Bevétel - Kiadás :", "pz_egyenleg"},
                             {"Nyitásra pénztárban maradt :", "nyit", true, true},
                             {"Egyenleg :", "egyen"},
                             {"Eltérés :", "pz_elteres"},
                             {"Egészségpénztár : ", "pz_egeszseg"},
                             {"Bankártyás vásárlások : ", "pz_bank"},
                             {"Utalásos : ", "pz_utalasos"},
                             {"Utalványos : ", "pz_utalvanyos"},
                             {"Bevételt okozó stornózott :", "pz_bank_sttbe"},
                             {"Kiadást okozó stornó :", "pz_bank_stki"},
                             {"Üdülési csekk : ", "pz_udul_csekk"},
                         });
}

// ---- The opening -------------------------------------------------------------------------------------

TF_printnyitas::TF_printnyitas() : ClosingPrintForm("TF_printnyitas", "F_printnyitas") {
    buildCountPages(report, "pzt_menny", true);
    buildColumnHeader(report, QString(), "qr_penztar");
    // The opening shares field names with the closing but prints them under other captions: egyen
    // is the itemised total here and the balance there, elszamolt the amount left from the
    // previous day here and the accounted amount there. The row given to Prepare must therefore be
    // the one made for this form.
    buildSummary(report, {
                             {"Pénztár nyitás átuma :", "pz_date", false},
                             {"Pénztár nyitást készítette :", "pz_login", false},
                             {"Tételes Összeg :", "egyen"},
                             {"Előző napról nyitásra hagyott összeg:", "elszamolt"},
                             {"Eltérés :", "pz_elteres"},
                         });
}

// ---- The summary closing -----------------------------------------------------------------------------

TF_print_osszpz::TF_print_osszpz() : ClosingPrintForm("TF_print_osszpz", "F_print_osszpz") {
    // The counts come from pzto_menny instead of pzt_menny, and no "*" is printed; the items still
    // need pp_megnevezes and ossz like the other two reports.
    buildCountPages(report, "pzto_menny", false);
    buildColumnHeader(report, QStringLiteral("Összesítő Pénztár Zárás"), "qr_osszpz");
    // No line asks for a rule, so the amounts run on without subtraction marks. Here elszamolt is
    // the itemised total, and the accounted amount comes from pzo_teteles.
    buildSummary(report, {
                             {"Klub :", "kv_klubid", false},
                             {"Pénztár zárás átuma :", "pzo_date", false},
                             {"Pénztár zárást készítette :", "pzo_login", false},
                             {"Elszámolt összeg összesen :", "pzo_teteles"},
                             {"Nyitásra pénztárakban maradt :", "pzo_ossznyitasra"},
                             {"Tételes összeg összesen :", "elszamolt"},
                             {"Előző nyitásra benthagyott :", "pzo_nykapottpenz"},
                             {"Tényleges bevétel : ", "real_be"},
                             {"Tényleges kiadás : ", "real_ki"},
                             {"Bevételt okozó stornózott : ", "pzo_stornozott_be"},
                             {"Bevételt okozó stornó : ", "pzo_storno_be"},
                             {"Kiadást okozó stornó : ", "pzo_storno_ki"},
                             {"Kiadást okzó stornózott : ", "pzo_stornozott_ki"},
                             {"Bevétel összesen : ", "pzo_ossz_be"},
                             {"Kiadás összesen :", "pzo_ossz_ki"},
                             {"Egyenleg (Bevétel - Kiadás):", "pzo_egyenleg"},
                             {"Eltérés (Tételes összeg összesen - Egyenleg):", "pzo_elteres"},
                             {"Egészségpénztár : ", "pzo_osszegeszseg"},
                             {"Bankártyás vásárlások : ", "pzo_osszbank"},
                             {"Utalásos : ", "pzo_osszutalasos"},
                             {"Utalványos : ", "pzo_osszutalvanyos"},
                             {"Bevételt okozó stornózott :", "pzo_bank_sttbe"},
                             {"Kiadást okozó stornó :", "pzo_bank_stki"},
                             {"Üdülési csekk : ", "pzo_osszudulcsekk"},
                         });
}
