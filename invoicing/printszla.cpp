/*
 * Lays out an invoice for a receipt roll or an A4 sheet, fills it from the database and prints it
 * copy by copy. The layout tables give each control a name, and that name is the only link between
 * the layout and the values: InvoiceForm creates the controls, and InvoicePrinter::Fill later
 * writes texts to them by name. The invoice lines take another path, since the detail band reads
 * them from the form's own data set, which Fill opens and leaves open for printing. Print calls
 * Fill once, then prints the copies one at a time and counts each in the database. The summary
 * band is rebuilt for every invoice, so its VAT rows must be set before its texts.
 */
#include "printszla.h"

#include "hulocale.h"
#include "invoiceservice.h"
#include "klubok.h"
#include "main.h"

#include <QPrinter>
#include <QThread>

// Both pointers start as null, so a form has to be created before anything prints through them.
TF_print_blokk_szla* F_print_blokk_szla = nullptr;
TF_print_a4_szla* F_print_a4_szla = nullptr;

namespace {

// Bits joined with |, read by place(). Bold | Centre | Title on the roll gives a bold, centred
// text of 7 + 5 = 12 points. A style with neither Centre nor RightAl is aligned left.
enum Style { Plain = 0, Bold = 1, Wrap = 2, Small = 4, Centre = 8, RightAl = 16, Title = 32 };

// A control of the form: its name, whether it shows a value of the invoice, and its place on the roll
// and on A4 (x, y, width, height in millimetres).
struct ControlLayout {
    // The key by which InvoiceForm::set() finds the control, so it must match the spelling in
    // LabelKeys and in Fill.
    const char* name;
    // Chooses only the class name the control carries; it binds no field.
    bool data;
    // place() uses one of the two rectangles, by the kind of the form.
    QRectF roll, a4;
    int style;
};

const char* const LabelClass = "TQRLabel";
const char* const DataClass = "TQRDBText";
const char* const ShapeClass = "TQRShape";

// The title band: the copy, the state, the number, the payment method, the dates, seller and buyer.
const ControlLayout TitleControls[] = {
    {"QRL_szamla_szoveg", false, {0, 0, 0, 6}, {0, 0, 0, 9}, Bold | Centre | Title},
    {"QRL_pld", false, {1, 7, 14, 3.5}, {0, 11, 22, 4.5}, Plain},
    {"QRDB_pld", true, {15, 7, 5, 3.5}, {22, 11, 8, 4.5}, RightAl},
    {"qrpld_per", false, {20, 7, 2, 3.5}, {30, 11, 3, 4.5}, Centre},
    {"qrl_perpld", false, {22, 7, 5, 3.5}, {33, 11, 8, 4.5}, Plain},
    {"qrdb_pld_name", true, {28, 7, 50, 3.5}, {45, 11, 60, 4.5}, Bold},
    {"qdb_allapot", true, {0, 11, 0, 3.5}, {110, 11, 80, 4.5}, Bold | Centre},
    {"qdb_allpotcomm", true, {0, 14.5, 0, 3.5}, {110, 15.5, 80, 4.5}, Centre},
    {"QRL_szla_szam_szoveg", false, {1, 19, 30, 3.5}, {0, 58, 40, 4.5}, Plain},
    {"QRDB_szla_szam", true, {31, 19, 47, 3.5}, {40, 58, 50, 4.5}, Bold},
    {"QRL_fiz_mod_szoveg", false, {1, 22.5, 30, 3.5}, {0, 63, 40, 4.5}, Plain},
    {"QRDB_fiz_mod", true, {31, 22.5, 47, 3.5}, {40, 63, 50, 4.5}, Plain},
    {"QRL_szla_kelt_szoveg", false, {1, 26, 30, 3.5}, {98, 58, 42, 4.5}, Plain},
    {"QRDB_szla_kelt", true, {31, 26, 47, 3.5}, {140, 58, 50, 4.5}, Plain},
    {"QRL_szla_telj_szoveg", false, {1, 29.5, 30, 3.5}, {98, 63, 42, 4.5}, Plain},
    {"QRDB_szla_telj", true, {31, 29.5, 47, 3.5}, {140, 63, 50, 4.5}, Plain},
    {"QRL_szla_fiz_hat_szoveg", false, {1, 33, 30, 3.5}, {98, 68, 42, 4.5}, Plain},
    {"QRDB_fiz_hat", true, {31, 33, 47, 3.5}, {140, 68, 50, 4.5}, Plain},
    {"QRL_elado_szoveg", false, {1, 38, 77, 3.5}, {0, 23, 92, 4.5}, Bold},
    {"qrl_cegnev", true, {1, 41.5, 77, 3.5}, {0, 28, 92, 4.5}, Plain},
    {"qrl_cegcim", true, {1, 45, 77, 6.5}, {0, 32.5, 92, 8.5}, Wrap},
    {"QRL_adoszam_szoveg", false, {1, 51.5, 30, 3.5}, {0, 41, 30, 4.5}, Plain},
    {"qrl_adosz", true, {31, 51.5, 47, 3.5}, {30, 41, 62, 4.5}, Plain},
    {"QRL_szamla_szam_szoveg", false, {1, 55, 30, 3.5}, {0, 45.5, 30, 4.5}, Plain},
    {"qrl_szlsz", true, {31, 55, 47, 3.5}, {30, 45.5, 62, 4.5}, Plain},
    {"QRL_vevo_szoveg", false, {1, 60, 77, 3.5}, {98, 23, 92, 4.5}, Bold},
    {"QRDB_vevo_cegnev", true, {1, 63.5, 77, 3.5}, {98, 28, 92, 4.5}, Plain},
    {"QRDB_vevo_cim", true, {1, 67, 77, 6.5}, {98, 32.5, 92, 8.5}, Wrap},
    {"QRDBszlsz", true, {1, 73.5, 77, 3.5}, {98, 41, 92, 4.5}, Plain},
    {"QRDB_vevo_nev", true, {1, 77, 77, 3.5}, {98, 45.5, 92, 4.5}, Plain},
    {"QRL_felirat_azonosito_szoveg_kod", false, {1, 80.5, 30, 3.5}, {98, 50, 30, 4.5}, Plain},
    {"QRDB_tagkod", true, {31, 80.5, 47, 3.5}, {128, 50, 62, 4.5}, Plain},
};

// The column heads.
const ControlLayout HeadControls[] = {
    {"qrl_tetelek", false, {1, 0.5, 77, 3.5}, {0, 0.5, 60, 4.5}, Bold},
    {"qrl_megnevezes", false, {1, 4, 52, 3.5}, {0, 5, 58, 4.5}, Bold},
    {"qrl_vtszszj", false, {53, 4, 25, 3.5}, {58, 5, 18, 4.5}, Bold},
    {"qrl_menny", false, {1, 7.5, 12, 3.5}, {76, 5, 18, 4.5}, Bold | RightAl},
    {"qrl_afap", false, {12, 7.5, 8.5, 3.5}, {94, 5, 12, 4.5}, Bold | RightAl},
    {"qrl_nettoear", false, {21, 7.5, 16, 3.5}, {106, 5, 22, 4.5}, Bold | RightAl | Small},
    {"qrl_netto", false, {37, 7.5, 14, 3.5}, {128, 5, 20, 4.5}, Bold | RightAl | Small},
    {"qrl_afa", false, {51, 7.5, 13, 3.5}, {148, 5, 20, 4.5}, Bold | RightAl | Small},
    {"qrl_brutto", false, {64, 7.5, 14.5, 3.5}, {168, 5, 22, 4.5}, Bold | RightAl | Small},
};

// The detail: one invoice line; the data set's field of each value.
struct DetailSpec {
    ControlLayout layout;
    // A column of InvoiceService::LinesSql. It need not resemble the control's name:
    // QRDB_afa_ertek shows afap, the rate, while QRDB_afa_ertek_szam shows afa, the amount.
    const char* field;
};
// The x positions and widths of the figures repeat those of HeadControls, so a column moved in one
// table must be moved in the other. On the roll the figures stand in a row of their own at 7.3 mm,
// below the name; on A4 everything but the small subtitle shares one row.
const DetailSpec DetailControls[] = {
    {{"QRDB_termek_neve", true, {1, 0.3, 52, 3.5}, {0, 0.3, 58, 4.5}, Plain}, "name"},
    {{"QRDB_vtsz", true, {53, 0.3, 25, 3.5}, {58, 0.3, 18, 4.5}, Plain}, "vtsz"},
    {{"QRDB_mennyiseg_db", true, {1, 7.3, 5, 3.5}, {76, 0.3, 8, 4.5}, RightAl}, "a_tetel_menny"},
    {{"QRDB_afa_ertek", true, {12, 7.3, 8.5, 3.5}, {94, 0.3, 12, 4.5}, RightAl}, "afap"},
    {{"QRDB_netto_egyseg_ertek", true, {21, 7.3, 16, 3.5}, {106, 0.3, 22, 4.5}, RightAl}, "nettoear"},
    {{"QRDB_netto_ertek_", true, {37, 7.3, 14, 3.5}, {128, 0.3, 20, 4.5}, RightAl}, "netto"},
    {{"QRDB_afa_ertek_szam", true, {51, 7.3, 13, 3.5}, {148, 0.3, 20, 4.5}, RightAl}, "afa"},
    {{"QRDB_brutto_ertek_szam", true, {64, 7.3, 14.5, 3.5}, {168, 0.3, 22, 4.5}, RightAl}, "brutto"},
};

// The labels and the message key of each.
const std::pair<const char*, const char*> LabelKeys[] = {
    {"QRL_szamla_szoveg", "c_szla"},
    {"QRL_pld", "c_pld"},
    {"QRL_szla_szam_szoveg", "c_szlso"},
    {"QRL_fiz_mod_szoveg", "c_fizm"},
    {"QRL_szla_kelt_szoveg", "c_kelt"},
    {"QRL_szla_telj_szoveg", "c_telj"},
    {"QRL_szla_fiz_hat_szoveg", "c_fizh"},
    {"QRL_elado_szoveg", "c_elado"},
    {"QRL_adoszam_szoveg", "c_adosz"},
    {"QRL_szamla_szam_szoveg", "c_szlsz"},
    {"QRL_vevo_szoveg", "c_vevo"},
    {"qrl_tetelek", "c_tetel"},
    {"qrl_megnevezes", "c_megnev"},
    {"qrl_vtszszj", "c_vtsz"},
    {"qrl_menny", "c_menny"},
    {"qrl_afap", "c_afap"},
    {"qrl_nettoear", "c_near"},
    {"qrl_netto", "c_nett"},
    {"qrl_afa", "c_afa"},
    {"qrl_brutto", "c_brutt"},
    {"qrl_safa", "c_afap"},
    {"qrl_snetto", "c_netts"},
    {"qrl_safae", "c_afas"},
    {"qrl_sbrutto", "c_brutts"},
    {"qrl_ossz", "c_ossz"},
    {"qrl_azaz", "c_azaz"},
    {"QRL_kiallitotta", "c_kiall"},
    {"QRL_vasarlo_signo", "c_vasarl"},
    {"QRL_alairas_belyegzo", "c_alair"},
    {"QRL_koszonjuk_stb", "c_kosz"},
    {"QRL_szoftver_cegnev", "c_cegn"},
};

// The size the other sizes are counted from: place() adds 5 for Title and takes 1 off for Small,
// which gives 12 and 6 points on the roll, 14 and 8 on A4.
double basePoints(InvoiceFormKind kind) {
    return kind == InvoiceFormKind::Roll ? 7 : 9;
}

// Adds one control to the band and returns it for further settings. Without a field the control
// holds a fixed text, empty until set() or setText() fills it; with a field it takes its value
// from the report's data set for each row.
rpt::Control& place(rpt::Band& band, const ControlLayout& s, InvoiceFormKind kind,
                    const QString& field = QString()) {
    const QRectF& r = kind == InvoiceFormKind::Roll ? s.roll : s.a4;
    rpt::Control& c = field.isEmpty() ? band.text(QString(), r) : band.field(field, r);
    const double points = basePoints(kind) + (s.style & Title ? 5 : 0) - (s.style & Small ? 1 : 0);
    c.name(QString::fromLatin1(s.name))
        .className(QLatin1String(s.data ? DataClass : LabelClass))
        .font(rpt::font(points, s.style & Bold ? rpt::Bold : rpt::Regular));
    Qt::Alignment align = Qt::AlignVCenter;
    // Centre is tested first, so it wins should a style carry RightAl too.
    align |= s.style & Centre ? Qt::AlignHCenter : s.style & RightAl ? Qt::AlignRight : Qt::AlignLeft;
    // A wrapped text starts at the top of its box, so that a one-line address stands right under
    // the line above it; the horizontal alignment is kept.
    if (s.style & Wrap)
        align = (align & ~Qt::AlignVCenter) | Qt::AlignTop;
    c.align(align);
    if (s.style & Wrap)
        c.wrap();
    return c;
}

} // namespace

// ---- The form ------------------------------------------------------------------------------------------

InvoiceForm::InvoiceForm(InvoiceFormKind kind) : report(QStringLiteral("qr_szla1")), m_kind(kind) {
    describe();
}

// Builds the page and all the bands once, when the form is made. Afterwards only the summary is
// laid out again; the other bands just get new texts, and the detail new rows.
void InvoiceForm::describe() {
    const bool roll = m_kind == InvoiceFormKind::Roll;
    // The layout tables count on these widths: the rightmost roll column ends at 64 + 14.5 = 78.5
    // mm of the 79.1, the rightmost A4 column at 168 + 22 = 190 mm.
    if (roll)
        report.setPage(rpt::PageSetup::roll(79.1, 317.5).margins(8, 10, 0, 0));
    else
        report.setPage(rpt::PageSetup::a4(10));
    report.setTitle(QStringLiteral("Számla"));
    report.setDefaultFont(rpt::font(basePoints(m_kind)));
    // Bound while still closed. Fill opens this same object for each invoice, so the detail needs
    // no new binding.
    report.setDataSet(&lines);

    // The height must hold the lowest control of the table: 80.5 + 3.5 = 84 mm on the roll, 68 +
    // 4.5 = 72.5 mm on A4.
    rpt::Band& title = report.title().height(roll ? 85 : 74);
    for (const ControlLayout& s : TitleControls)
        place(title, s, m_kind);
    // On A4 the seller (up to 92 mm) and the buyer (from 98 mm) stand side by side, and the
    // vertical line at 95 mm runs in the gap. The roll puts them one below the other and needs no
    // lines.
    if (!roll) {
        title.hline(21).name(QStringLiteral("QRShape1")).className(QLatin1String(ShapeClass)).pen(0.3);
        title.vline(95, 22, 34)
            .name(QStringLiteral("QRShape2"))
            .className(QLatin1String(ShapeClass))
            .pen(0.3);
    }
    set("qrpld_per", QStringLiteral("/"));

    rpt::Band& heads = report.columnHeader().height(roll ? 11.5 : 10.5);
    for (const ControlLayout& s : HeadControls)
        place(heads, s, m_kind);
    heads.hline(roll ? 11.2 : 10.2).pen(0.2);

    // One row's height: the roll's figures end at 7.3 + 3.5 = 10.8 mm, the A4 subtitle at 4.5 + 4
    // = 8.5 mm.
    rpt::Band& detail = report.detail().height(roll ? 11.3 : 9);
    for (const DetailSpec& d : DetailControls)
        place(detail, d.layout, m_kind, QString::fromLatin1(d.field));
    // This text and the unit below are set here and have no entry in LabelKeys, so Fill leaves
    // them alone and they repeat on each invoice line.
    const ControlLayout alt = {"QRL_termek_alt", false, {1, 3.8, 77, 3.5}, {0, 4.5, 76, 4}, Small};
    place(detail, alt, m_kind).setText(QStringLiteral("Fiz. közérzet javító szolg."));
    const ControlLayout unit = {"QRL_mee", false, {6.5, 7.3, 7, 3.5}, {85, 0.3, 9, 4.5}, Small};
    place(detail, unit, m_kind).setText(QStringLiteral("darab"));

    // Lays out the summary without rates, so its controls exist even before the first Fill.
    setVatRows({});
}

// A name that no control bears is passed over without an error, so a misspelt one shows only as a
// missing text on the paper.
void InvoiceForm::set(const char* control, const QString& text) {
    if (rpt::Control* c = report.control(QString::fromLatin1(control)))
        c->setText(text);
}

// Lays out the whole summary again, because the number of VAT rates decides where everything below
// them stands; y is the running position. On the roll with two rates the rows start at 4.1 mm, the
// totals stand at 4.1 + 2 * 3.6 + 0.5 = 11.8 mm and the line below them at 16.4 mm.
void InvoiceForm::setVatRows(const QList<VatRow>& rows) {
    // The texts the summary holds are kept over its new layout.
    QHash<QString, QString> kept;
    rpt::Band& band = report.summary();
    // Has to run before the band is cleared, since the texts live in the controls themselves.
    for (const auto& c : band.controls())
        if (!c->name().isEmpty() && c->source() == rpt::Control::Source::Fixed)
            kept.insert(c->name(), c->text());
    band.clear();
    m_vatRows = rows;

    const bool roll = m_kind == InvoiceFormKind::Roll;
    // The columns of the VAT summary: rate, net, VAT, gross.
    const double x[4] = {roll ? 1.0 : 100.0, roll ? 15.0 : 120.0, roll ? 36.0 : 143.0, roll ? 56.0 : 166.0};
    const double w[4] = {14, roll ? 21.0 : 23.0, roll ? 20.0 : 23.0, roll ? 22.5 : 24.0};
    const double rowHeight = roll ? 3.6 : 4.5;
    // Adds a cell in one of the four columns; all but the first are aligned right. The position is
    // already that of the form's kind, so both rectangles are the same and it does not matter
    // which one place() takes.
    auto cell = [&](const QString& name, int column, double y, int style, bool data) -> rpt::Control& {
        // Keeps the characters alive while the layout points at them; place() makes its own string
        // of the name.
        const QByteArray n = name.toLatin1();
        const ControlLayout s = {n.constData(),
                                 data,
                                 {x[column], y, w[column], rowHeight},
                                 {x[column], y, w[column], rowHeight},
                                 style | (column > 0 ? RightAl : 0)};
        return place(band, s, m_kind);
    };
    const char* heads[4] = {"qrl_safa", "qrl_snetto", "qrl_safae", "qrl_sbrutto"};
    // The heads get no text here: it comes back from the kept texts or from LabelKeys.
    for (int i = 0; i < 4; ++i)
        cell(QString::fromLatin1(heads[i]), i, 0.5, Bold, false);
    double y = 0.5 + rowHeight;
    for (const VatRow& r : rows) {
        // The rate becomes part of the names, so 27 gives qrl_afa27, qrl_netto27, qrl_afas27 and
        // qrl_brutto27. This needs distinct rates, which VatGroupsSql gives with its one row per
        // rate.
        const QString rate = QString::number(r.rate);
        cell(QStringLiteral("qrl_afa") + rate, 0, y, Plain, false)
            .setText(r.rate == 0 ? QStringLiteral("TAM") : rate + QLatin1Char('%'));
        cell(QStringLiteral("qrl_netto") + rate, 1, y, Plain, false).setText(r.net);
        cell(QStringLiteral("qrl_afas") + rate, 2, y, Plain, false).setText(r.vat);
        cell(QStringLiteral("qrl_brutto") + rate, 3, y, Plain, false).setText(r.gross);
        y += rowHeight;
    }
    // The first cell is the caption, the other three are values, hence the data flag from column 1
    // on.
    const char* totals[4] = {"qrl_ossz", "qrdb_sumnetto", "qrdb_sumafa", "qrdb_sumbrutto"};
    for (int i = 0; i < 4; ++i)
        cell(QString::fromLatin1(totals[i]), i, y + 0.5, Bold, i > 0);
    y += rowHeight + 1.5;
    band.hline(y).name(QStringLiteral("qr_line")).className(QLatin1String(ShapeClass)).pen(0.3);
    y += 1;
    const double width = roll ? 79.1 : 190;
    const double line = roll ? 3.5 : 4.5;
    // Like cell(), but for a free place and width; it returns a pointer so that the remark can be
    // made to stretch.
    auto at = [&](const char* name, bool data, double left, double top, double wide, double high, int style) {
        const ControlLayout s = {name, data, {left, top, wide, high}, {left, top, wide, high}, style};
        return &place(band, s, m_kind);
    };
    at("qrl_azaz", false, roll ? 1 : 0, y, roll ? 12 : 20, line, Bold);
    // The amount in words may wrap, so it gets two lines of height and y moves on by both.
    at("qrl_azazft", false, roll ? 13 : 20, y, roll ? 65 : 170, 2 * line, Wrap);
    y += 2 * line + 1;
    at("QRL_kiallitotta", false, roll ? 1 : 0, y, roll ? 20 : 30, line, Plain);
    at("QRDB_szla_kiall", true, roll ? 21 : 30, y, roll ? 57 : 80, line, Plain);
    // Leaves room to sign: 9 mm on the roll, 13 mm on A4.
    y += line + (roll ? 9 : 13);
    // The signatures are given above their captions.
    band.hline(y - 0.5, roll ? 2 : 10, roll ? 35 : 60).pen(0.2);
    band.hline(y - 0.5, roll ? 42 : 120, roll ? 35 : 60).pen(0.2);
    at("QRL_vasarlo_signo", false, roll ? 1 : 10, y, roll ? 37 : 60, line, Centre | Small);
    at("QRL_alairas_belyegzo", false, roll ? 41 : 120, y, roll ? 37 : 60, line, Centre | Small);
    y += line + 2;
    at("QRL_koszonjuk_stb", false, 0, y, width, line, Centre | Bold);
    y += line;
    at("QRL_szoftver_cegnev", false, 0, y, width, line, Centre | Small);
    y += line + 1;
    // The remark last: it grows down with its text, and the band with it.
    at("qdb_megj", true, roll ? 1 : 0, y, roll ? 77 : 190, line, Wrap)->stretch();
    // Counts the remark as one line. On the roll the band is 48.7 mm high without rates, and each
    // rate adds 3.6 mm.
    band.height(y + line + 1);
    // Puts the kept texts back, but not into the cells of the rates: the old amount of qrl_netto27
    // would overwrite the new one. The heads (qrl_safa, qrl_snetto) and the totals do not begin
    // with these prefixes, so they do get their texts back.
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
        if (rpt::Control* c = band.control(it.key()); c && !it.key().startsWith(QLatin1String("qrl_afa")) &&
                                                      !it.key().startsWith(QLatin1String("qrl_netto")) &&
                                                      !it.key().startsWith(QLatin1String("qrl_brutto")))
            c->setText(it.value());
}

// ---- Texts ---------------------------------------------------------------------------------------------

InvoiceTexts InvoiceTexts::FromLists(const QStringList& codes, const QStringList& texts) {
    InvoiceTexts t;
    // Codes and texts are paired by position, and what is left over in the longer list is ignored:
    // 3 codes with 2 texts give 2 entries.
    const qsizetype n = qMin(codes.size(), texts.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString key = codes[i].toLower();
        // Codes are compared in lower case and the first of equal ones wins.
        if (!t.m_texts.contains(key))
            t.m_texts.insert(key, texts[i]);
    }
    t.m_words = NumberWords::FromTexts(codes, texts);
    return t;
}

// Reads all the texts of one language. On a database error it returns false and leaves *texts as
// it was, so a caller keeps what it had.
bool InvoiceTexts::Read(DbConnection& connection, const QString& languageCode, InvoiceTexts* texts,
                        QString* error) {
    DataSet q(&connection);
    if (!q.open(Sql(QStringLiteral("select lt_code, lt_text from kv_lng_text where lt_lngcode = ?"),
                    {languageCode}),
                error))
        return false;
    QStringList codes, values;
    for (int r = 0; r < q.recordCount(); ++r) {
        codes << q.valueAt(r, 0).toString();
        values << q.valueAt(r, 1).toString();
    }
    *texts = FromLists(codes, values);
    return true;
}

// ---- Printing ------------------------------------------------------------------------------------------

InvoicePrinter::InvoicePrinter(DbConnection& connection, const DeskInfo& desk, const QString& languageCode,
                               const InvoiceTexts& texts, const QString& passClassCode)
    : m_db(connection), m_desk(desk), m_language(languageCode), m_texts(texts),
      m_passClassCode(passClassCode) {}

// Writes everything the paper shows except the number of the current copy, which Print sets. It
// returns false when a read fails or the invoice does not exist; the form then must not be
// printed, as it may still hold the texts of an earlier invoice.
bool InvoicePrinter::Fill(InvoiceForm& form, int invoiceId, int copies, int run, InvoicePrintResult* result) {
    InvoiceService svc(m_db, m_desk);
    QString error;
    DataSet header(&m_db), vat(&m_db), totals(&m_db);
    // The lines belong to the form because the report reads them while printing, after Fill has
    // returned. The other three sets are local: their values are copied into texts.
    form.lines.setConnection(&m_db);
    // The chain stops at the first query that fails, so the error is that query's.
    if (!header.open(svc.HeaderSql(invoiceId, m_language), &error) ||
        !form.lines.open(svc.LinesSql(invoiceId, m_language, m_passClassCode), &error) ||
        !vat.open(svc.VatGroupsSql(invoiceId), &error) || !totals.open(svc.TotalsSql(invoiceId), &error)) {
        result->error = error;
        return false;
    }
    if (header.isEmpty()) {
        result->error = QStringLiteral("There is no invoice %1").arg(invoiceId);
        return false;
    }
    SellerData seller;
    // The seller is looked up by the club stored in the invoice, not by the desk's, so an invoice
    // printed from another club still names its own seller.
    ReadSellerData(m_db, header.toInt(QStringLiteral("kv_klubid")), &seller);

    QList<InvoiceForm::VatRow> rows;
    for (int r = 0; r < vat.recordCount(); ++r)
        rows << InvoiceForm::VatRow{vat.valueAt(r, QStringLiteral("afanum")).toInt(),
                                    vat.valueAt(r, QStringLiteral("netto")).toString(),
                                    vat.valueAt(r, QStringLiteral("afaertek")).toString(),
                                    vat.valueAt(r, QStringLiteral("brutto")).toString()};
    // Must come before the set() calls: it makes the summary's controls anew and puts back the
    // texts of the previous invoice, which the calls below then replace.
    form.setVatRows(rows);

    for (const auto& [control, key] : LabelKeys)
        form.set(control, m_texts.text(QString::fromLatin1(key)));
    auto str = [&header](const char* field) { return header.str(QString::fromLatin1(field)); };
    auto date = [&header](const char* field) { return HuShortDate(header.date(QString::fromLatin1(field))); };
    form.set("QRDB_pld", QStringLiteral("1"));
    // A single copy shows just "1"; with three copies the paper reads 1 / 3, 2 / 3 and 3 / 3.
    form.set("qrpld_per", copies < 2 ? QString() : QStringLiteral("/"));
    form.set("qrl_perpld", copies < 2 ? QString() : QString::number(copies));
    // Run 0 is the original. A certified run puts its number before the text, so run 2 begins with
    // "2. ".
    form.set("qrdb_pld_name",
             run == 0 ? m_texts.text(QStringLiteral("eredeti"))
                      : QStringLiteral("%1. %2").arg(run).arg(m_texts.text(QStringLiteral("hiteles"))));
    form.set("qdb_allapot", str("allapot"));
    form.set("qdb_allpotcomm", str("allapotcomm"));
    form.set("QRDB_szla_szam", str("szla_szam"));
    form.set("QRDB_fiz_mod", str("fiz_mod"));
    form.set("QRDB_szla_kelt", date("szla_kelt"));
    form.set("QRDB_szla_telj", date("szla_telj"));
    form.set("QRDB_fiz_hat", date("szla_hat"));
    form.set("qrl_cegnev", seller.companyName);
    form.set("qrl_cegcim", seller.address);
    form.set("qrl_adosz", seller.taxNumber);
    form.set("qrl_szlsz", seller.bankAccount);
    form.set("QRDB_vevo_cegnev", str("szla_vevo_cegnev"));
    form.set("QRDB_vevo_cim", str("szla_vevo_ugyfelcim"));
    form.set("QRDBszlsz", str("szla_vevo_szlsz"));
    // The client and his member code only on a health fund's invoice.
    const bool fund = header.toInt(QStringLiteral("szla_epid")) != 0;
    form.set("QRDB_vevo_nev", str("szla_vevo_ugyfelnev"));
    form.set("QRL_felirat_azonosito_szoveg_kod", fund ? m_texts.text(QStringLiteral("c_azonos")) : QString());
    form.set("QRDB_tagkod", str("szla_vevo_ugyfelkod"));
    // Set both ways, since the form is used again: a fund's invoice after one without a fund must
    // show these controls again. The result of control() is used untested, so the three names must
    // stay in TitleControls.
    for (const char* c : {"QRDB_vevo_nev", "QRL_felirat_azonosito_szoveg_kod", "QRDB_tagkod"})
        form.report.control(QString::fromLatin1(c))->visible(fund);
    // The totals come from their own query, not from adding up the rows of the rates.
    form.set("qrdb_sumnetto", totals.str(QStringLiteral("nettosum")));
    form.set("qrdb_sumafa", totals.str(QStringLiteral("afasum")));
    form.set("qrdb_sumbrutto", totals.str(QStringLiteral("bruttosum")));
    // The words are made from the same field as the gross figure above, taken as a whole number.
    form.set("qrl_azazft", AmountInWords(totals.toLongLong(QStringLiteral("bruttosum")), m_texts.words()));
    // Only reported to the caller: a missing word does not stop the print, and Fill still
    // succeeds.
    result->missingWord = m_texts.words().missing();
    form.set("qdb_megj", str("szla_megj"));
    form.set("QRDB_szla_kiall", str("name").trimmed());
    return true;
}

// Each copy is a print job of its own, so it can carry its own number and go to its own device.
// The first failure ends the run, and r.printed tells how many copies came out before it. Only
// szla_print is raised here; CountPrintRun, which counts the whole run, is left to the caller.
InvoicePrintResult InvoicePrinter::Print(InvoiceForm& form, int invoiceId, int copies, int run,
                                         const InvoicePrintOutput& output, int pause) {
    InvoicePrintResult r;
    if (!Fill(form, invoiceId, copies, run, &r))
        return r;
    InvoiceService svc(m_db, m_desk);
    QString countError;
    // Counts a copy as soon as it is printed, so copies already on paper stay counted when a later
    // one fails. The hook cannot stop the loop itself: it leaves its error in countError, which
    // the loop tests after each copy.
    form.report.setAfterPrint([&](int) {
        if (!svc.CountPrintedCopy(invoiceId))
            countError = svc.lastError();
    });
    for (int copy = 1; copy <= copies; ++copy) {
        // The pause, in milliseconds, falls only between copies: 3 copies with a pause of 500 wait
        // twice. It blocks the calling thread.
        if (copy > 1 && pause > 0)
            QThread::msleep(ulong(pause));
        form.set("QRDB_pld", QString::number(copy));
        QString error;
        bool ok = false;
        // A device function takes precedence over the printer's name and is asked again for each
        // copy; a null device counts as a failed copy.
        if (output.device) {
            QPrinter* device = output.device(copy);
            ok = device && form.report.print(*device, 1, &error);
            if (!device)
                error = QStringLiteral("No device for copy %1").arg(copy);
        } else {
            ok = form.report.print(output.printer, 1, &error);
        }
        if (!ok) {
            r.error = error;
            break;
        }
        // Raised before the counting error is looked at, because the paper is out even when the
        // database could not record it. No further copies follow, so at most one goes uncounted.
        ++r.printed;
        if (!countError.isEmpty()) {
            r.error = countError;
            break;
        }
    }
    // The hook refers to local variables of this call, so it must not outlive it.
    form.report.setAfterPrint({});
    return r;
}

// ---- The receipt printer ---------------------------------------------------------------------------------

std::function<QPrinter*(int copy)>& InvoiceDeviceOverride() {
    // One function for the whole program, made at the first call. It is returned by reference so
    // that a caller can assign it; while it is empty, the printer of the setting is used.
    static std::function<QPrinter*(int)> device;
    return device;
}

// Chooses where receipts go. False with an empty error means that the workstation is set to have
// no receipt printer, which a caller can tell from a printer that could not be found by looking at
// the error.
bool ReceiptPrinterOutput(InvoicePrintOutput* output, QString* error) {
    *output = InvoicePrintOutput();
    error->clear();
    // Used without a test, so the main form must exist by now.
    TF_Main* m = F_Main;
    // The setting as written: a printer's name, or its index in today's list (negative: none).
    const QString setting = m->ReceiptPrinter();
    // Tested before the override, so a workstation set to no printer prints nothing even when an
    // override is given.
    if (WorkstationSettings::NoPrinter(setting))
        return false;
    if (InvoiceDeviceOverride()) {
        output->device = InvoiceDeviceOverride();
        return true;
    }
    output->printer = rpt::printerFromSetting(setting, error);
    return !output->printer.isEmpty();
}

// ---- The forms -----------------------------------------------------------------------------------------

TF_print_blokk_szla::TF_print_blokk_szla()
    : TFormBase("TF_print_blokk_szla", "F_print_blokk_szla"), form(InvoiceFormKind::Roll),
      qr_szla1(form.report) {}

// Prints the form as it stands, without Fill, on the same kinds of output as an invoice; a device
// function is asked for copy 1.
bool TF_print_blokk_szla::TestPrint(const InvoicePrintOutput& output, QString* error) {
    // Without the hook a test page cannot raise an invoice's copy counter.
    qr_szla1.setAfterPrint({});
    if (output.device) {
        QPrinter* device = output.device(1);
        return device && qr_szla1.print(*device, 1, error);
    }
    return qr_szla1.print(output.printer, 1, error);
}

// Differs from the roll form only in the kind given to InvoiceForm, which selects the page, the
// rectangles and the font sizes. Members are initialised in the order of their declaration, so
// form has to be declared before qr_szla1, which is made from its report.
TF_print_a4_szla::TF_print_a4_szla()
    : TFormBase("TF_print_a4_szla", "F_print_a4_szla"), form(InvoiceFormKind::A4), qr_szla1(form.report) {}
