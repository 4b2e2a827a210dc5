/*
 * Keeps one banded report alive and reshapes it for each statistics definition. The constructor
 * makes the fixed controls once; SetUpGroups then adapts the group bands, and Build adds the
 * controls that depend on the columns, sums and filters. Build records its controls in m_runTime,
 * and ClearRunTime takes them out again, so repeated builds do not pile up. Build sets neither
 * group expressions nor group band heights, so SetUpGroups has to have run for the same
 * definition.
 */
#include "rep.h"

#include "dataset.h"
#include "statdefinition.h"

#include <cmath>

TF_rep* F_rep = nullptr;

namespace {

using rpt::px;

// A position in layout pixels, truncated to a whole pixel as a control's position is.
double at(double pixels) {
    return px(std::trunc(pixels));
}

// The width in layout pixels that a text takes in a font.
int textPixels(const QString& text, const QFont& font) {
    // The factor turns millimetres into pixels at 96 per inch: 25.4 mm give 96. Rounding up keeps
    // the box from being a fraction of a pixel narrower than the text.
    return int(std::ceil(rpt::textWidth(text, font) * 96.0 / 25.4));
}

const QColor LightGrey(0xE9, 0xE9, 0xE9);
const QColor Grey(0x80, 0x80, 0x80);

// Replaces a named expression control of a band by one with another expression (a fixed empty text
// when the expression is empty), keeping its place and font.
void setExpression(rpt::Band& band, const QString& name, const QString& expression, const QFont& font,
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
    QRectF rect;
    if (rpt::Control* old = band.control(name)) {
        rect = old->rect();
        band.remove(old);
    }
    // Expression and text controls are made by different calls, so the old one is replaced rather
    // than changed. Taking over its name lets the next call find this control again.
    rpt::Control& c =
        expression.trimmed().isEmpty() ? band.text(QString(), rect) : band.expr(expression, rect);
    c.name(name).font(font).align(align);
}

} // namespace

TF_rep::TF_rep() : TFormBase("TF_rep", "F_rep"), qr(QStringLiteral("TF_rep")) {
    qr.setPage(rpt::PageSetup::a4(12.7));
    qr.setDefaultFont(rpt::font(10));
    qr.setPrintIfEmpty(true);

    auto& header = qr.pageHeader().name(QStringLiteral("qr_header")).height(px(28)).frame(rpt::Bottom);
    header.expr(QStringLiteral("DATETIME"), {0, px(4), px(300), px(20)})
        .name(QStringLiteral("qr_datetime"))
        .font(rpt::font(12));
    header.expr(QStringLiteral("TITLE"), {px(300), px(4), 0, px(20)})
        .name(QStringLiteral("qr_reptitle"))
        .font(rpt::font(12, rpt::Bold))
        .align(Qt::AlignRight | Qt::AlignTop);

    auto& title =
        qr.title().name(QStringLiteral("qr_title")).height(px(61)).frame(rpt::Bottom, Qt::black, 0.6);
    title.text(QStringLiteral("Filter settings"), {px(8), px(8), px(400), px(24)})
        .name(QStringLiteral("l_qrfilter"))
        .className(QStringLiteral("TQRLabel"))
        .font(rpt::font(14, rpt::Bold | rpt::Italic));

    auto& outer = qr.groupHeader(2).name(QStringLiteral("qr_topgroupheader")).height(px(48));
    outer.box({0, px(21), 0, 0}).name(QStringLiteral("QRShape1")).background(Grey).pen(0, Grey);

    qr.groupHeader(1).name(QStringLiteral("qr_groupheader")).height(px(48)).frame(rpt::Left | rpt::Right);
    qr.detail().name(QStringLiteral("qr_detail")).height(px(19)).frame(rpt::Left | rpt::Right);

    auto& inner = qr.groupFooter(1).name(QStringLiteral("qr_gfooter")).height(px(24)).background(LightGrey);
    inner.text(QString(), {0, px(4), px(480), px(18)})
        .name(QStringLiteral("grplabel"))
        .font(rpt::font(10))
        .align(Qt::AlignRight | Qt::AlignTop);
    inner.text(QString(), {px(528), px(4), 0, px(18)}).name(QStringLiteral("qrgsumexpr")).font(rpt::font(10));

    auto& top = qr.groupFooter(2).name(QStringLiteral("qr_topgfooter")).height(px(24)).background(Grey);
    top.text(QString(), {0, px(3), px(506), px(19)})
        .name(QStringLiteral("topglabel"))
        .font(rpt::font(11, rpt::Bold))
        .align(Qt::AlignRight | Qt::AlignTop);
    top.text(QString(), {px(576), px(3), 0, px(19)})
        .name(QStringLiteral("qrtopgsumexpr"))
        .font(rpt::font(11, rpt::Bold));

    qr.summary()
        .name(QStringLiteral("qr_summary"))
        .height(px(45))
        .frame(rpt::Top | rpt::Bottom, Qt::black, 0.6);

    qr.pageFooter()
        .name(QStringLiteral("qr_footer"))
        .height(px(28))
        .frame(rpt::Top)
        .expr(QStringLiteral("PAGE + '. oldal'"), {0, px(4), 0, px(20)})
        .name(QStringLiteral("oldal"))
        .font(rpt::font(12))
        .align(Qt::AlignRight | Qt::AlignTop);
}

void TF_rep::SetUpGroups(const StatDefinition& d) {
    // Everything is first put back to the state without groups, so that a definition with fewer
    // levels does not inherit bands, expressions or sums from the one before it.
    qr.groupHeader(2).height(0);
    qr.groupFooter(2).height(0);
    qr.groupFooter(1).height(0);
    qr.setGroup(1, QString());
    qr.setGroup(2, QString());
    setExpression(qr.groupFooter(1), QStringLiteral("qrgsumexpr"), QString(), rpt::font(10));
    setExpression(qr.groupFooter(2), QStringLiteral("qrtopgsumexpr"), QString(), rpt::font(11, rpt::Bold));
    // Any level other than 0 opens the inner group, and only exactly 2 adds the outer one: level 3
    // behaves like level 1.
    if (d.level != 0) {
        qr.groupFooter(1).control(QStringLiteral("grplabel"))->setText(d.l1FooterText);
        qr.setGroup(1, d.l1Expression);
        qr.groupFooter(1).height(px(24));
        setExpression(qr.groupFooter(1), QStringLiteral("qrgsumexpr"), d.l1FooterExpression, rpt::font(10));
    }
    if (d.level == 2) {
        qr.groupFooter(2).control(QStringLiteral("topglabel"))->setText(d.l2FooterText);
        qr.setGroup(2, d.l2Expression);
        qr.groupHeader(2).height(px(48));
        qr.groupFooter(2).height(px(24));
        setExpression(qr.groupFooter(2), QStringLiteral("qrtopgsumexpr"), d.l2FooterExpression,
                      rpt::font(11, rpt::Bold));
    }
    // The inner group header carries the column headers: without an expression of its own the inner
    // group is every row, and its header prints once.
    if (qr.group(1).isEmpty())
        qr.setGroup(1, QStringLiteral("1"));
}

rpt::Control& TF_rep::runTime(rpt::Band& band, rpt::Control& control) {
    // A control left out of this list survives ClearRunTime and prints again beside its successor
    // after the next build. The controls made by setExpression are not recorded: they belong to
    // the loaded definition and outlive single builds.
    m_runTime.append({&band, &control});
    return control;
}

void TF_rep::AddFilterLine(int y, const QString& caption, const QString& value) {
    rpt::Band& title = qr.title();
    const QFont bold = rpt::font(10, rpt::Bold);
    runTime(title, title.text(caption, {at(20), at(y + 40), px(178), px(17)}))
        .font(bold)
        .name(QStringLiteral("qrf_caption"));
    runTime(title, title.text(value, {at(200), at(y + 40), 0, px(17)}))
        .font(rpt::font(10))
        .name(QStringLiteral("qrf_value"));
}

bool TF_rep::Build(const StatDefinition& d, DataSet* sumQ, bool gridFiltered,
                   const QList<FilterLine>& gridLines, const QList<FilterLine>& panelLines, int signatureSize,
                   QString* error) {
    ClearRunTime();
    qr.setTitle(d.title);
    qr.page().setLandscape(d.isLandscape());

    // Columns: headers in the inner group header, texts or pictures in the detail band.
    rpt::Band& header = qr.groupHeader(1);
    rpt::Band& detail = qr.detail();
    // A picture column in an earlier build may have raised this height, so it starts again from
    // the text row's 19.
    detail.height(px(19));
    const QFont headerFont = rpt::font(10, rpt::Bold | rpt::Italic);
    double x = 0;
    for (const S_stat_cols& c : d.columns) {
        runTime(header,
                header.text(c.label, {at(x + 4), at(30), px(textPixels(c.label, headerFont) + 2), px(18)}))
            .font(headerFont)
            .name(QStringLiteral("qrh_") + c.field);
        if (c.picture) {
            runTime(detail, detail.field(c.field, {at(x + 4), at(2), px(signatureSize), px(signatureSize)}))
                .picture(rpt::ImageFit::Clip)
                .name(QStringLiteral("qrd_") + c.field);
            detail.height(px(signatureSize));
        } else {
            // x stays fractional while the edges are truncated, so rounding does not add up over
            // the columns. With a width of 100 in the first column, next is 110 and the text runs
            // from 4 to 110, 106 wide; the next column's text begins at 114. A width of 0 would
            // give -4, which is why 1 is the least.
            const double next = x + c.width * 1.1;
            const double width = qMax(1.0, std::trunc(next) - std::trunc(x + 4));
            runTime(detail, detail.field(c.field, {at(x + 4), at(2), px(width), px(15)}))
                .font(rpt::font(8))
                .name(QStringLiteral("qrd_") + c.field);
        }
        x += c.width * 1.1;
    }

    // Summary.
    rpt::Band& summary = qr.summary();
    // A summary statement alone does not suffice: when its query is absent or closed, the same
    // sums go to the other branch, which hands their fields to the report as expressions.
    if (!d.summary.trimmed().isEmpty() && sumQ && sumQ->isOpen()) {
        for (const S_sum_cols& s : d.sums) {
            // Every field is looked up before a summary control is made. On a miss the column
            // controls already added are removed too, and error receives just the name of the
            // field.
            if (!sumQ->hasField(s.field)) {
                ClearRunTime();
                if (error)
                    *error = s.field;
                return false;
            }
        }
        const QFont captionFont = rpt::font(12, rpt::Bold | rpt::Italic);
        // Left edges of the sums, kept so that the values stand under their captions. Two sums of
        // width 40 start at 10 and 100; their boxes are 80 wide, which leaves 10 pixels between
        // them.
        QList<int> lefts;
        double xs = 0;
        for (const S_sum_cols& s : d.sums) {
            const int left = int(std::trunc(xs + 10));
            lefts << left;
            runTime(summary, summary.text(s.label, {at(left), at(30), px(qMax(1, s.width + 40)), px(20)}))
                .font(captionFont)
                .name(QStringLiteral("qrs_caption"));
            xs += s.width + 50;
        }
        int y = 0;
        for (int r = 0; r < sumQ->recordCount(); ++r) {
            // y moves on between rows only, so it ends at the last row's offset: three rows put
            // values at 60, 83 and 106 and leave y at 46.
            if (r > 0)
                y += 23;
            for (int i = 0; i < d.sums.size(); ++i) {
                const int column = sumQ->fieldIndex(d.sums[i].field);
                const QString value =
                    DataSetModel::displayText(sumQ->valueAt(r, column), sumQ->fieldType(column), -1);
                runTime(summary, summary.text(value, {at(lefts[i]), at(y + 60),
                                                      px(qMax(1, d.sums[i].width + 40)), px(17)}))
                    .font(rpt::font(10, rpt::Bold))
                    .name(QStringLiteral("qrs_value"));
            }
        }
        summary.height(px(y + 70));
    } else {
        const QFont captionFont = rpt::font(12, rpt::Bold | rpt::Italic);
        int y = 0;
        for (const S_sum_cols& s : d.sums) {
            const int w = textPixels(s.label, captionFont);
            // The caption's box ends at 200 for every sum, so the captions line up on the right:
            // one 60 pixels wide starts at 140.
            runTime(summary, summary.text(s.label, {at(200 - w), at(y + 30), px(w), px(20)}))
                .font(captionFont)
                .name(QStringLiteral("qrs_caption"));
            rpt::Control& value = s.field.trimmed().isEmpty()
                                      ? summary.text(QString(), {at(200 + w), at(y + 33), px(200), px(17)})
                                      : summary.expr(s.field, {at(200 + w), at(y + 33), px(200), px(17)});
            runTime(summary, value).font(rpt::font(10, rpt::Bold)).name(QStringLiteral("qrs_value"));
            y += 23;
        }
        // Here y is already past the last line: two sums give 46 and a height of 86.
        summary.height(d.sums.isEmpty() ? 0 : px(y + 40));
    }

    // The title band: the grid filter's lines, then the panels'.
    int y = 0;
    if (gridFiltered) {
        for (const FilterLine& l : gridLines) {
            AddFilterLine(y, l.caption, l.value);
            y += 20;
        }
    }
    for (const FilterLine& l : panelLines) {
        AddFilterLine(y, l.caption, l.value);
        y += 20;
    }
    // The heading alone needs 61, and each line adds 20: three lines give 121, with the last one
    // at top 80. A grid filter without lines still shows the heading; with neither source the band
    // closes.
    qr.title().height(gridFiltered || y != 0 ? px(y + 61) : 0);

    // Group fields.
    const QFont groupFont = rpt::font(12, rpt::Bold);
    // Group fields are placed by their own keys, not by level. At level 1 an outer field is still
    // made, but its header has height 0.
    if (!d.l2Fields.trimmed().isEmpty())
        runTime(qr.groupHeader(2), qr.groupHeader(2).field(d.l2Fields.trimmed(), {at(4), at(26), 0, px(20)}))
            .font(groupFont)
            .name(QStringLiteral("qrg_outer"));
    if (!d.l1Fields.trimmed().isEmpty())
        runTime(header, header.field(d.l1Fields.trimmed(), {at(4), at(2), 0, px(20)}))
            .font(groupFont)
            .name(QStringLiteral("qrg_inner"));
    return true;
}

void TF_rep::ClearRunTime() {
    for (const auto& [band, control] : std::as_const(m_runTime))
        band->remove(control);
    // The pointers are dropped at once, so a second call cannot remove the same controls twice.
    m_runTime.clear();
}
