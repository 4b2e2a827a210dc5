/*
 * Holds the building blocks of a report: text measuring in millimetres, value formatting, and the
 * bands, controls, page setup and groups that describe it. A report creates a band when it is
 * first asked for and keeps it, a band keeps its controls, and most setters return their object so
 * that calls can be chained. Format::apply chooses a date, time or number helper and falls back to
 * the value's automatic text when the value cannot be read that way. Measuring uses one off-screen
 * device of fixed resolution, so widths and heights do not depend on the screen or printer. The
 * last functions turn a printer setting into an installed printer's name.
 */
#include "report.h"

#include "dataset.h"
#include "expr.h"
#include "hulocale.h"
#include "internal.h"
#include "money.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPrinterInfo>
#include <cmath>

namespace rpt {

// ---- Fonts and measuring -----------------------------------------------------------------------------

namespace detail {

// Font metrics take only the resolution from this image, so one pixel is enough. It is built on
// the first call and shared afterwards.
const QPaintDevice* measureDevice() {
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        // An inch is 0.0254 m, and QImage keeps whole dots a metre: 300 dots an inch would become
        // 11811.
        const int dotsPerMeter = int(std::lround(MeasureDpi / 0.0254));
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        return img;
    }();
    return &device;
}

double wrappedHeight(const QString& text, const QFont& font, double width, int flags) {
    QFontMetricsF fm(font, measureDevice());
    // An empty text still takes the height of one line.
    if (text.isEmpty())
        return fm.height() / MeasureDotsPerMm;
    // The width is kept to at least one dot for zero or negative input, and the height is so large
    // that it does not limit the text.
    const QRectF box(0, 0, qMax(1.0, width * MeasureDotsPerMm), 1e7);
    return fm.boundingRect(box, flags, text).height() / MeasureDotsPerMm;
}

// Takes the page as it is laid out. A landscape 297 x 210 becomes paper of 210 x 297 with
// landscape orientation, which QPageLayout turns back to 297 x 210; without the transposing it
// would be turned twice.
QPageLayout pageLayoutFor(const QSizeF& mm, bool landscape) {
    const QSizeF paper = landscape ? mm.transposed() : mm;
    QPageLayout layout(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
    // Coordinates start at the paper's edge, so the report's own margins are the only ones.
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

} // namespace detail

QFont font(double points, int style, const QString& family) {
    QFont f(family);
    f.setPointSizeF(points);
    // The style is a set of bits, so Bold | Italic gives both.
    f.setBold(style & Bold);
    f.setItalic(style & Italic);
    f.setUnderline(style & Underline);
    // The same glyph advances on paper, in the PDF and in the preview.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont fontPx(double pixels, int style, const QString& family) {
    // 96 pixels and 72 points both make an inch: 16 pixels are 12 points.
    return font(pixels * 72.0 / 96.0, style, family);
}

// The advance of the text as a single line, with no wrapping, in millimetres.
double textWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font, detail::measureDevice()).horizontalAdvance(text) / detail::MeasureDotsPerMm;
}

double lineHeight(const QFont& font) {
    return QFontMetricsF(font, detail::measureDevice()).height() / detail::MeasureDotsPerMm;
}

// ---- Formats -----------------------------------------------------------------------------------------

Format Format::number(int decimals, bool thousands) {
    Format f;
    f.kind = Number;
    // A negative count is taken as no decimals.
    f.decimals = qMax(0, decimals);
    f.thousands = thousands;
    return f;
}

Format Format::money(int decimals, const QString& suffix) {
    Format f = number(decimals, true);
    // apply() joins the suffix directly to the number, so a space between them must be part of the
    // suffix.
    f.suffix = suffix;
    return f;
}

Format Format::date(const QString& pattern) {
    Format f;
    // With an empty pattern apply() writes the date with HuShortDate() instead.
    f.kind = Date;
    f.pattern = pattern;
    return f;
}

Format Format::time(const QString& pattern) {
    Format f;
    f.kind = Time;
    f.pattern = pattern;
    return f;
}

Format Format::dateTime(const QString& pattern) {
    Format f;
    f.kind = DateTime;
    f.pattern = pattern;
    return f;
}

Format& Format::withPrefix(const QString& text) {
    prefix = text;
    return *this;
}

Format& Format::withSuffix(const QString& text) {
    suffix = text;
    return *this;
}

namespace {

// Drops separators, so "2026-12-17" and "2026.12.17" both become "20261217".
QString digitsOf(const QVariant& v) {
    QString d;
    for (QChar c : v.toString())
        if (c.isDigit())
            d += c;
    return d;
}

QDate dateOf(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString d = digitsOf(v); // "YYYYMMDD", "2026-12-17", "2026.12.17 10:20:30"
    // Parts must be padded with zeros: "2026-1-7" leaves six digits and counts as no date.
    if (d.size() < 8)
        return QDate();
    // A month or day out of range, as in "20261317", gives an invalid date, which the caller tests
    // for.
    return QDate(d.mid(0, 4).toInt(), d.mid(4, 2).toInt(), d.mid(6, 2).toInt());
}

QTime timeOf(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QTime)
        return v.toTime();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().time();
    const QString d = digitsOf(v); // "HHMMSS", "10:20", "2026-12-17 10:20:30"
    // With a full date and time the first eight digits are the date: "20261217102030" leaves
    // "102030".
    const QString t = d.size() >= 14 ? d.mid(8, 6) : d;
    if (t.size() < 4)
        return QTime();
    // Seconds are optional, so "10:20" becomes 10:20:00.
    return QTime(t.mid(0, 2).toInt(), t.mid(2, 2).toInt(), t.size() >= 6 ? t.mid(4, 2).toInt() : 0);
}

QString numberText(const QVariant& value, int decimals, bool thousands, bool blankZero) {
    const QVariant n = detail::toNumber(value);
    // Something that is not a number is shown as it is, without grouping or decimals.
    if (!n.isValid())
        return detail::autoText(value);
    QString plain;
    const bool isDouble = n.metaType().id() == QMetaType::Double;
    // Up to four decimals are written by Money, unless the value is a double of 9e14 or more in
    // size. Those doubles, and any request for more decimals, go through QString::number in plain
    // notation without an exponent.
    if (decimals <= 4 && (!isDouble || std::fabs(n.toDouble()) < 9e14)) {
        plain = Money::fromVariant(n).toString(decimals);
    } else {
        plain = QString::number(n.toDouble(), 'f', decimals);
    }
    // The sign is taken off here so that the grouping below counts digits only.
    bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative)
        plain.remove(0, 1);
    const int dot = int(plain.indexOf(QLatin1Char('.')));
    QString whole = dot >= 0 ? plain.left(dot) : plain;
    const QString frac = dot >= 0 ? plain.mid(dot + 1) : QString();
    // Zero is judged by the digits to be printed, not by the value: -0.004 with two decimals
    // counts as zero. It is then left blank when blankZero asks for that, and otherwise loses its
    // minus.
    bool zero = true;
    for (QChar c : whole + frac)
        zero = zero && c == QLatin1Char('0');
    if (zero && blankZero)
        return QString();
    if (zero)
        negative = false;
    if (thousands) {
        const QString sep = HuLocale().groupSeparator();
        // Works from the right so that positions still to come do not shift: "1234567" gets a
        // separator at 4, then at 1. Stopping above 0 keeps one from standing in front of "123".
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, sep);
    }
    QString out = negative ? QStringLiteral("-") + whole : whole;
    if (!frac.isEmpty())
        out += HuLocale().decimalPoint() + frac;
    return out;
}

} // namespace

QString Format::apply(const QVariant& value) const {
    // A missing value prints nothing at all, not even the prefix or suffix.
    if (!value.isValid() || value.isNull())
        return QString();
    QString text;
    switch (kind) {
    case Auto:
        text = detail::autoText(value);
        break;
    case Number:
        text = numberText(value, decimals, thousands, blankZero);
        // A blanked zero leaves here, before a unit such as a currency could be printed alone.
        if (text.isEmpty())
            return text;
        break;
    case Date: {
        const QDate d = dateOf(value);
        // A value that is no date is shown without prefix and suffix, as those belong to a real
        // date.
        if (!d.isValid())
            return detail::autoText(value);
        text = pattern.isEmpty() ? HuShortDate(d) : d.toString(pattern);
        break;
    }
    case Time: {
        const QTime t = timeOf(value);
        if (!t.isValid())
            return detail::autoText(value);
        text = pattern.isEmpty() ? HuTime(t) : t.toString(pattern);
        break;
    }
    case DateTime: {
        const QDate d = dateOf(value);
        const QTime t = timeOf(value);
        // The date is required, but a time that cannot be read becomes midnight.
        if (!d.isValid())
            return detail::autoText(value);
        text = pattern.isEmpty() ? HuShortDate(d) + QLatin1Char(' ') + HuTime(t.isValid() ? t : QTime(0, 0))
                                 : QDateTime(d, t.isValid() ? t : QTime(0, 0)).toString(pattern);
        break;
    }
    }
    return prefix + text + suffix;
}

// ---- Context -------------------------------------------------------------------------------------

QVariant Context::value(const QString& field) const {
    // Rows count from 0. With no data set or a row outside it the result is invalid, which
    // Format::apply prints as an empty text.
    if (!dataSet || row < 0 || row >= dataSet->recordCount())
        return QVariant();
    return dataSet->valueAt(row, field);
}

// ---- Controls ------------------------------------------------------------------------------------

Control::Control(Kind kind, Source source, const QString& text, const QRectF& rect)
    : m_kind(kind), m_source(source), m_text(text), m_rect(rect) {
    // The default class name follows from the kind and, for texts, the source; expressions and
    // functions share TQRExpr. Later calls such as className() can replace it.
    switch (kind) {
    case Kind::Text:
        m_className = source == Source::Fixed   ? QStringLiteral("TQRLabel")
                      : source == Source::Field ? QStringLiteral("TQRDBText")
                                                : QStringLiteral("TQRExpr");
        break;
    case Kind::Image:
        m_className = QStringLiteral("TQRImage");
        break;
    case Kind::Barcode:
    case Kind::Line:
    case Kind::Box:
        m_className = QStringLiteral("TQRShape");
        break;
    }
}

Control& Control::name(const QString& name) {
    m_name = name;
    return *this;
}
Control& Control::className(const QString& name) {
    m_className = name;
    return *this;
}
Control& Control::font(const QFont& font) {
    m_font = font;
    // Keeps a font set here distinguishable from the default one.
    m_hasFont = true;
    return *this;
}
Control& Control::align(Qt::Alignment alignment) {
    // A missing direction is filled in: AlignRight alone becomes right and top, AlignVCenter alone
    // becomes left and centred.
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignTop;
    if (!(alignment & Qt::AlignHorizontal_Mask))
        alignment |= Qt::AlignLeft;
    m_align = alignment;
    return *this;
}
Control& Control::color(const QColor& color) {
    m_color = color;
    return *this;
}
Control& Control::background(const QColor& color) {
    m_background = color;
    return *this;
}
Control& Control::format(const Format& format) {
    m_format = format;
    return *this;
}
Control& Control::wrap(bool on) {
    m_wrap = on;
    return *this;
}
Control& Control::stretch(bool on) {
    m_stretch = on;
    return *this;
}
Control& Control::pen(double width, const QColor& color) {
    m_penWidth = width;
    // Shares its field with color(), so the later of the two calls decides.
    m_color = color;
    return *this;
}
Control& Control::visible(bool on) {
    m_visible = on;
    return *this;
}
Control& Control::barcode(Symbology symbology, bool showText) {
    // Only the kind changes. The source stays, so a field, expression or function can supply the
    // content of the barcode.
    m_kind = Kind::Barcode;
    m_symbology = symbology;
    m_showText = showText;
    return *this;
}
Control& Control::picture(ImageFit fit) {
    m_kind = Kind::Image;
    m_fit = fit;
    // A picture from a field gets its own class name; with other sources the name is left alone.
    if (m_source == Source::Field)
        m_className = QStringLiteral("TQRDBImage");
    return *this;
}
Control& Control::setText(const QString& text) {
    // Cuts the control off from its field, expression or function; from now on it shows this text.
    // The kind stays, so a barcode remains a barcode with fixed content.
    m_source = Source::Fixed;
    m_text = text;
    m_function = nullptr;
    return *this;
}
Control& Control::setImage(const QImage& image) {
    // Kind and source change together, so the control shows this picture whatever it held before;
    // its class name stays.
    m_kind = Kind::Image;
    m_source = Source::Fixed;
    m_image = image;
    return *this;
}
Control& Control::setRect(const QRectF& rect) {
    m_rect = rect;
    return *this;
}

// ---- Bands ---------------------------------------------------------------------------------------

Band& Band::name(const QString& name) {
    m_name = name;
    return *this;
}
Band& Band::height(double mm) {
    // A negative height counts as 0.
    m_height = qMax(0.0, mm);
    return *this;
}
Band& Band::frame(int sides, const QColor& color, double width) {
    // Bits that stand for no side are dropped.
    m_frameSides = sides & AllSides;
    m_frameColor = color;
    m_frameWidth = width;
    return *this;
}
Band& Band::background(const QColor& color) {
    m_background = color;
    return *this;
}
Band& Band::dataSet(DataSet* dataSet) {
    m_dataSet = dataSet;
    return *this;
}

Control& Band::add(Control* control) {
    // The band takes over the control. The reference returned stays good while others are added,
    // because the list holds pointers, and ends with remove() or clear().
    m_controls.emplace_back(control);
    return *control;
}

Control& Band::text(const QString& text, const QRectF& rect) {
    return add(new Control(Control::Kind::Text, Control::Source::Fixed, text, rect));
}
// The field's name goes into the same text member that holds a fixed text or an expression; the
// source tells which one it is.
Control& Band::field(const QString& field, const QRectF& rect) {
    return add(new Control(Control::Kind::Text, Control::Source::Field, field, rect));
}
Control& Band::expr(const QString& expression, const QRectF& rect) {
    return add(new Control(Control::Kind::Text, Control::Source::Expression, expression, rect));
}
Control& Band::value(ValueFunction function, const QRectF& rect) {
    Control& c = add(new Control(Control::Kind::Text, Control::Source::Function, QString(), rect));
    c.m_function = std::move(function);
    return c;
}
Control& Band::image(const QImage& image, const QRectF& rect) {
    Control& c = add(new Control(Control::Kind::Image, Control::Source::Fixed, QString(), rect));
    c.m_image = image;
    return c;
}
// Takes y first, unlike vline(), which takes x first. The line is a rectangle without height.
Control& Band::hline(double y, double x, double width) {
    return add(new Control(Control::Kind::Line, Control::Source::Fixed, QString(), QRectF(x, y, width, 0)));
}
Control& Band::vline(double x, double y, double height) {
    Control& c =
        add(new Control(Control::Kind::Line, Control::Source::Fixed, QString(), QRectF(x, y, 0, height)));
    // Marks the direction explicitly, so it need not be guessed from a rectangle without width.
    c.m_vertical = true;
    return c;
}
Control& Band::box(const QRectF& rect) {
    return add(new Control(Control::Kind::Box, Control::Source::Fixed, QString(), rect));
}

Control* Band::control(const QString& name) const {
    // An empty name finds nothing, although unnamed controls exist; of several with the same name
    // the first added is returned.
    for (const auto& c : m_controls)
        if (!name.isEmpty() && c->m_name == name)
            return c.get();
    return nullptr;
}

void Band::remove(Control* control) {
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it) {
        if (it->get() == control) {
            // Erasing destroys the control and makes the iterator unusable, hence the return at
            // once. A control that is not in this band is ignored.
            m_controls.erase(it);
            return;
        }
    }
}

void Band::clear() {
    m_controls.clear();
}

// ---- Pages ---------------------------------------------------------------------------------------

PageSetup PageSetup::a4(double margin) {
    PageSetup p;
    // Only the margins are set; width and height keep the defaults of PageSetup.
    p.top = p.bottom = p.left = p.right = margin;
    return p;
}

PageSetup PageSetup::roll(double width, double height) {
    PageSetup p;
    p.width = width;
    p.height = height;
    // A roll has no margins, so the full width can be used.
    p.top = p.bottom = p.left = p.right = 0;
    return p;
}

// The order is top, bottom, left, right.
PageSetup& PageSetup::margins(double t, double b, double l, double r) {
    top = t;
    bottom = b;
    left = l;
    right = r;
    return *this;
}

PageSetup& PageSetup::setLandscape(bool on) {
    // Width and height stay those of the upright paper; pageSize() swaps them when asked.
    landscape = on;
    return *this;
}

PageSetup& PageSetup::setColumns(int count, double gap) {
    columns = qMax(1, count);
    columnGap = qMax(0.0, gap);
    return *this;
}

QSizeF PageSetup::pageSize() const {
    // Without a height there is nothing to swap, so landscape has no effect and the page reports
    // height 0.
    if (height <= 0)
        return QSizeF(width, 0);
    return landscape ? QSizeF(height, width) : QSizeF(width, height);
}

double PageSetup::columnWidth() const {
    const int n = qMax(1, columns);
    // Three columns on a 210 mm page with side margins of 10 and gaps of 5 are (210 - 20 - 10) / 3
    // = 60 mm wide. In landscape the turned width counts.
    return (pageSize().width() - left - right - (n - 1) * columnGap) / n;
}

// ---- Reports -------------------------------------------------------------------------------------

Report::Report(const QString& name) : m_name(name), m_font(font(10)) {}

Report::~Report() = default;

void Report::setGroup(int level, const QString& expression) {
    // Groups have levels 1 and 2; any other level is ignored. Trimming turns an expression of
    // spaces into an empty one.
    if (level == 1 || level == 2)
        m_groups[level - 1] = expression.trimmed();
}

QString Report::group(int level) const {
    return level == 1 || level == 2 ? m_groups[level - 1] : QString();
}

// One band exists for each kind and level: the first request creates it and later ones return the
// same object. New bands go to the end, so the list is in order of first request, not of printing.
Band& Report::bandOf(BandKind kind, int level) {
    for (const auto& b : m_bands)
        if (b->m_kind == kind && b->m_level == level)
            return *b;
    QString name;
    switch (kind) {
    case BandKind::PageHeader:
        name = QStringLiteral("pageHeader");
        break;
    case BandKind::Title:
        name = QStringLiteral("title");
        break;
    case BandKind::ColumnHeader:
        name = QStringLiteral("columnHeader");
        break;
    case BandKind::GroupHeader:
        name = QStringLiteral("groupHeader%1").arg(level);
        break;
    case BandKind::Detail:
        name = QStringLiteral("detail");
        break;
    case BandKind::GroupFooter:
        name = QStringLiteral("groupFooter%1").arg(level);
        break;
    case BandKind::Summary:
        name = QStringLiteral("summary");
        break;
    case BandKind::PageFooter:
        name = QStringLiteral("pageFooter");
        break;
    }
    m_bands.emplace_back(new Band(kind, level, name));
    return *m_bands.back();
}

// Like the functions below, it adds an empty band when there is none yet; band() looks one up
// without creating it.
Band& Report::pageHeader() {
    return bandOf(BandKind::PageHeader, 0);
}
Band& Report::title() {
    return bandOf(BandKind::Title, 0);
}
Band& Report::columnHeader() {
    return bandOf(BandKind::ColumnHeader, 0);
}
Band& Report::groupHeader(int level) {
    // Any level but 2 means 1, whereas setGroup() ignores levels it does not know.
    return bandOf(BandKind::GroupHeader, level == 2 ? 2 : 1);
}
Band& Report::detail() {
    return bandOf(BandKind::Detail, 0);
}
Band& Report::groupFooter(int level) {
    return bandOf(BandKind::GroupFooter, level == 2 ? 2 : 1);
}
Band& Report::summary() {
    return bandOf(BandKind::Summary, 0);
}
Band& Report::pageFooter() {
    return bandOf(BandKind::PageFooter, 0);
}

Band* Report::band(const QString& name) const {
    for (const auto& b : m_bands)
        if (b->m_name == name)
            return b.get();
    return nullptr;
}

Control* Report::control(const QString& name) const {
    // Bands are searched in the order they were created, and the first control of that name wins.
    for (const auto& b : m_bands)
        if (Control* c = b->control(name))
            return c;
    return nullptr;
}

// ---- Printers ------------------------------------------------------------------------------------

QStringList printerNames() {
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinterName() {
    return QPrinterInfo::defaultPrinterName();
}

QString printerFromSetting(const QString& setting, QString* error) {
    // The other overload does the work on a list it is given, so it can run without asking the
    // system.
    return printerFromSetting(setting, printerNames(), error);
}

QString printerFromSetting(const QString& setting, const QStringList& printers, QString* error) {
    const QString value = setting.trimmed();
    // Cleared at the start because an empty result alone is ambiguous: with no error it means that
    // no printer was named, with an error that the named one is missing.
    if (error)
        error->clear();
    if (value.isEmpty())
        return QString();
    bool isIndex = false;
    const int index = value.toInt(&isIndex);
    // A whole number is always a position, counted from 0: with printers "A" and "B", "1" gives
    // "B" and "2" an error. A printer whose name is just a number can therefore be reached only by
    // position.
    if (isIndex) {
        // A negative number means no particular printer, the same as an empty setting.
        if (index < 0)
            return QString();
        if (index < printers.size())
            return printers[index];
        if (error)
            *error = QStringLiteral("There is no printer number %1; %2 printers are installed")
                         .arg(index)
                         .arg(printers.size());
        return QString();
    }
    for (const QString& p : printers)
        if (p.compare(value, Qt::CaseInsensitive) == 0)
            return p;
    if (error)
        *error = QStringLiteral("The printer \"%1\" is not installed").arg(value);
    return QString();
}

} // namespace rpt
