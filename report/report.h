#pragma once

// The band-report layer: every printed slip, label sheet, card, list and invoice is a Report.
//
// A Report is a page set-up plus bands; each band holds controls placed in millimetres from the band's
// top-left corner. Laying a report out walks the rows of its data set and produces a Document: pages
// of placed items (texts, pictures, bar codes, lines and boxes), which is painted onto a PDF file, a
// printer or the preview dialog. The same Document gives tests a layout dump.
//
// Bands, in printing order:
//   pageHeader    top of every page (page number and count known)
//   title         once, on the first page, under the page header
//   columnHeader  on every page, under the page header (and under the title on the first page)
//   groupHeader   before each group, outer (level 2) before inner (level 1); printed when the group's
//                 expression changes, not repeated on a new page
//   detail        once per row of the data set (the rows that pass its filter), in columns when the
//                 page has more than one (down the first column, then the next: label sheets)
//   groupFooter   after each group, inner before outer
//   summary       once, after the last row
//   pageFooter    bottom of every page (on roll paper right under the content)
// A band with height 0 is not printed; every band starts at height 0.
//
// Values. A control shows a fixed text, a field of the current row, an expression or the result of a
// function. Expressions are the report's small language: field names (a "query." prefix is ignored),
// numbers, 'texts', + - * / and brackets ('+' joins texts), the aggregates SUM, COUNT, AVG (AVERAGE),
// MIN and MAX, and PAGE (PAGENUMBER), PAGECOUNT (PAGES), DATE, TIME, DATETIME and TITLE. An
// aggregate runs over the rows of its band's scope: the group in a group header or footer, every row
// in the title and summary, the rows so far in the detail, the page's rows in the page bands. Sums of
// DECIMAL columns are exact. A field or function of a band bound to another data set (Band::dataSet)
// reads that data set's current row.
//
// Units: millimetres. px() converts the layout pixels (1/96 inch) that screen-designed forms use;
// font() takes points, fontPx() pixels. "Arial" is Liberation Sans on this platform (same metrics).
//
// Example: a list with a page header, column headers, groups by club with sums, and a page number.
//
//     rpt::Report r("TF_lista");
//     r.setTitle("Befizetések");
//     r.setPage(rpt::PageSetup::a4(10));
//     r.setDataSet(&befizQ);
//     r.setGroup(1, "klub");
//     r.pageHeader().height(8).hline(7.5).pen(0.3);
//     r.pageHeader().expr("DATETIME", {0, 0, 60, 6});
//     r.pageHeader().expr("TITLE", {0, 0, 0, 6}).align(Qt::AlignRight).font(rpt::font(12, rpt::Bold));
//     auto& ch = r.columnHeader().height(6);
//     ch.text("Név", {0, 0, 80, 5}).font(rpt::font(10, rpt::Bold));
//     ch.text("Összeg", {150, 0, 40, 5}).align(Qt::AlignRight).font(rpt::font(10, rpt::Bold));
//     r.groupHeader(1).height(7).field("klub", {0, 1, 100, 5}).font(rpt::font(11, rpt::Bold));
//     auto& d = r.detail().height(5);
//     d.field("nev", {0, 0, 80, 5}).name("qrdb_nev");
//     d.field("osszeg", {150, 0, 40, 5}).format(rpt::Format::money(0, " Ft")).align(Qt::AlignRight);
//     r.groupFooter(1).height(6).expr("SUM(osszeg)", {150, 0, 40, 5}).format(rpt::Format::money(0, " Ft"))
//         .align(Qt::AlignRight);
//     r.summary().height(8).expr("SUM(osszeg)", {150, 1, 40, 6}).format(rpt::Format::money(0, " Ft"))
//         .align(Qt::AlignRight).font(rpt::font(10, rpt::Bold));
//     r.pageFooter().height(6).expr("PAGE + '. oldal'", {0, 0, 0, 5}).align(Qt::AlignRight);
//     r.preview(this, printerName);            // or r.print(printerName, 2), r.printToPdf(path)
//
// Printers are chosen by name; printerFromSetting() reads a stored index or name against today's list.
// Beside this header: preview.h (the preview dialog, for screens and tests that drive it), barcodelabel.h
// (a label that shows its text as a bar code), rawprinter.h
// (raw jobs to a named printer), printjob.h (form jobs to the print system) and reporttesting.h (library
// report_testing: a printed PDF read back with pdftotext, zbarimg and pdfinfo, for tests).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class DataSet;
class QIODevice;
class QPainter;
class QPrinter;
class QWidget;

namespace rpt {

// ---- Units and fonts -----------------------------------------------------------------------------

// Layout pixels (1/96 inch, as forms designed on a screen give them) in millimetres.
constexpr double px(double pixels) {
    return pixels * 25.4 / 96.0;
}

enum FontStyle { Regular = 0, Bold = 1, Italic = 2, Underline = 4 };
// A font of the given size in points; style is a FontStyle combination.
QFont font(double points, int style = Regular, const QString& family = QStringLiteral("Arial"));
// A font whose size is given in layout pixels.
QFont fontPx(double pixels, int style = Regular, const QString& family = QStringLiteral("Arial"));
// The width of one line of text in millimetres, and the height of a line.
double textWidth(const QString& text, const QFont& font);
double lineHeight(const QFont& font);

// ---- Display formats -----------------------------------------------------------------------------

// How a value becomes text. Auto renders a value as the data sets do (dates in the Hungarian short
// form, numbers as they come). Numbers use the Hungarian separators ("1 234,50"); amounts given as
// DECIMAL text are rounded exactly, half away from zero. Dates and times also take the program's
// text forms "YYYYMMDD" and "HHMMSS". A null value prints as nothing.
struct Format {
    enum Kind { Auto, Number, Date, Time, DateTime };
    Kind kind = Auto;
    int decimals = 0;      // Number: 0..4 exactly, more through floating point
    bool thousands = true; // Number: group the thousands
    bool blankZero = false;
    QString pattern; // Date, Time, DateTime: a QDate/QTime pattern ("yyyy.MM.dd"); empty: Hungarian form
    QString prefix, suffix;

    static Format number(int decimals = 0, bool thousands = true);
    static Format money(int decimals = 2, const QString& suffix = QString());
    static Format date(const QString& pattern = QString());
    static Format time(const QString& pattern = QString());
    static Format dateTime(const QString& pattern = QString());
    Format& withPrefix(const QString& text);
    Format& withSuffix(const QString& text);

    QString apply(const QVariant& value) const;
};

// ---- Controls and bands ---------------------------------------------------------------------------

enum class BandKind {
    PageHeader,
    Title,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter
};
enum Side { Top = 1, Bottom = 2, Left = 4, Right = 8, AllSides = 15 };
enum class Symbology { Code39, Code128, Ean13, Ean8, Interleaved2of5, QrCode, DataMatrix };
// Clip: the picture at its own size (96 pixels an inch), cut at the control's edges; Stretch: filling
// the control; Fit: as large as fits, keeping its proportions, centred.
enum class ImageFit { Clip, Stretch, Fit };

// What a value function sees: the band's data set and current row, and the page.
struct Context {
    const DataSet* dataSet = nullptr;
    int row = -1;      // among the rows that pass the data set's filter; -1 when there is none
    int page = 0;      // 1-based
    int pageCount = 0; // known in the page header and footer, 0 elsewhere
    QVariant value(const QString& field) const;
};
using ValueFunction = std::function<QVariant(const Context&)>;

class Band;
class Report;
namespace detail {
class Engine;
}

// One control of a band. The setters return the control, so a control is described in one statement.
// A width of 0 (or less) reaches the band's right edge, a height of 0 the band's bottom. A text larger
// than its control is cut at the control's edges, unless it wraps and stretches.
class Control {
public:
    enum class Kind { Text, Image, Barcode, Line, Box };
    enum class Source { Fixed, Field, Expression, Function };

    Control& name(const QString& name);
    // The class name the language and rights tables know the control by ("TQRLabel", "TQRDBText").
    Control& className(const QString& name);
    Control& font(const QFont& font);
    Control& align(Qt::Alignment alignment);
    Control& color(const QColor& color);      // text, line and bar colour
    Control& background(const QColor& color); // fill behind a text, or of a box
    Control& format(const Format& format);
    Control& wrap(bool on = true);    // word wrap within the control's width
    Control& stretch(bool on = true); // grows down with its wrapped text; the band grows along
    Control& pen(double width, const QColor& color = Qt::black); // lines and box borders
    Control& visible(bool on);
    // Shows the value as a bar code: Code 39 takes its text as a bar-code font does, asterisks at
    // both ends being the start and stop characters; showText prints the text under the bars.
    Control& barcode(Symbology symbology, bool showText = false);
    // Shows the value as a picture: a QImage, encoded bytes (a blob) or the path of a picture file.
    Control& picture(ImageFit fit = ImageFit::Clip);
    // Makes the control show a fixed text (a label's caption); setImage a fixed picture.
    Control& setText(const QString& text);
    Control& setImage(const QImage& image);
    Control& setRect(const QRectF& rect);

    const QString& name() const { return m_name; }
    const QString& className() const { return m_className; }
    Kind kind() const { return m_kind; }
    Source source() const { return m_source; }
    // The fixed text, the field name or the expression.
    const QString& text() const { return m_text; }
    const QRectF& rect() const { return m_rect; }
    bool isVisible() const { return m_visible; }

private:
    friend class Band;
    friend class detail::Engine;
    Control(Kind kind, Source source, const QString& text, const QRectF& rect);

    Kind m_kind;
    Source m_source;
    QString m_text;
    ValueFunction m_function;
    QImage m_image;
    QRectF m_rect;
    QString m_name;
    QString m_className;
    QFont m_font;
    bool m_hasFont = false;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignTop;
    QColor m_color = Qt::black;
    QColor m_background;
    Format m_format;
    bool m_wrap = false;
    bool m_stretch = false;
    bool m_vertical = false; // lines: down the band instead of across it
    double m_penWidth = 0.2;
    bool m_visible = true;
    Symbology m_symbology = Symbology::Code39;
    bool m_showText = false;
    ImageFit m_fit = ImageFit::Clip;
};

class Band {
public:
    BandKind kind() const { return m_kind; }
    int level() const { return m_level; } // group bands: 1 inner, 2 outer
    const QString& name() const { return m_name; }
    Band& name(const QString& name);
    double height() const { return m_height; }
    Band& height(double mm);
    // Lines on the given sides (a Side combination; 0 for none) and a fill behind the band.
    Band& frame(int sides, const QColor& color = Qt::black, double width = 0.2);
    Band& background(const QColor& color);
    // Fields and functions of this band read the current row of another data set.
    Band& dataSet(DataSet* dataSet);

    Control& text(const QString& text, const QRectF& rect);
    Control& field(const QString& field, const QRectF& rect);
    Control& expr(const QString& expression, const QRectF& rect);
    Control& value(ValueFunction function, const QRectF& rect);
    Control& image(const QImage& image, const QRectF& rect);
    // A line across the band at y (from x, width 0: to the right edge), a line down it at x (height 0:
    // to the bottom), and a rectangle (pen() its border, background() its fill).
    Control& hline(double y, double x = 0, double width = 0);
    Control& vline(double x, double y = 0, double height = 0);
    Control& box(const QRectF& rect);

    Control* control(const QString& name) const;
    const std::vector<std::unique_ptr<Control>>& controls() const { return m_controls; }
    // Removes one control or every control (objects made for one print).
    void remove(Control* control);
    void clear();

private:
    friend class Report;
    friend class detail::Engine;
    Band(BandKind kind, int level, const QString& name) : m_kind(kind), m_level(level), m_name(name) {}
    Control& add(Control* control);

    BandKind m_kind;
    int m_level;
    QString m_name;
    double m_height = 0;
    int m_frameSides = 0;
    QColor m_frameColor = Qt::black;
    double m_frameWidth = 0.2;
    QColor m_background;
    DataSet* m_dataSet = nullptr;
    std::vector<std::unique_ptr<Control>> m_controls;
};

// ---- Pages ----------------------------------------------------------------------------------------

// The paper in millimetres, as it comes out of the printer in portrait; landscape turns it. A height of
// 0 is roll paper whose page is as long as its content (no page breaks).
struct PageSetup {
    double width = 210;
    double height = 297;
    bool landscape = false;
    double top = 10, bottom = 10, left = 10, right = 10;
    int columns = 1; // detail columns
    double columnGap = 0;

    static PageSetup a4(double margin = 10);
    static PageSetup roll(double width, double height = 0);
    PageSetup& margins(double top, double bottom, double left, double right);
    PageSetup& setLandscape(bool on = true);
    PageSetup& setColumns(int count, double gap = 0);
    // The page as laid out (turned when landscape).
    QSizeF pageSize() const;
    // The width of one detail column.
    double columnWidth() const;
};

// ---- Laid-out documents -----------------------------------------------------------------------------

struct BarcodeShape;

// One placed item; rect in millimetres from the page's top-left corner. A line runs from the rect's
// top-left to its bottom-right corner.
struct Item {
    Control::Kind kind = Control::Kind::Text;
    QString band;    // band name
    QString control; // control name (empty for band backgrounds and frames)
    QRectF rect;
    QString text; // texts; the encoded text of a bar code; a picture's source
    QFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    bool clip = false; // a text larger than its rect is cut at the rect's edges
    QColor color = Qt::black;
    QColor background;
    double penWidth = 0;
    int sides = 0; // boxes: the sides drawn
    QImage image;
    ImageFit fit = ImageFit::Clip;
    std::shared_ptr<const BarcodeShape> barcode;
    bool showText = false;
};

struct Page {
    QSizeF size; // millimetres, as laid out
    // The paper turned: the page is the paper's length wide (a landscape list). Otherwise the page
    // is the paper as it comes out of the printer, also when it is wider than long (a slip).
    bool landscape = false;
    std::vector<Item> items;
};

struct Document {
    QString title;
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // One line per item: page, band, control, kind, position and size, text.
    QString dump() const;
    // The items of a named control (or band, for its background and frame), page by page.
    std::vector<const Item*> items(const QString& name) const;
    QStringList texts(const QString& controlName) const;
};

// Paints one page; one millimetre is the device's dots per inch / 25.4 (a painter's own scaling, as
// the preview's zoom, applies on top).
void paintPage(QPainter& painter, const Page& page);
// Writes the document as a PDF file (the fonts embedded, so the text can be searched and read back).
bool writePdf(const Document& document, const QString& path, QString* error = nullptr);
bool writePdf(const Document& document, QIODevice* device, QString* error = nullptr);
// Prints the document on a prepared printer as one job. A printer of the system goes as a job of the
// print system (printjob.h): reported as printed only once the print system holds it.
bool printDocument(const Document& document, QPrinter& printer, QString* error = nullptr);

// ---- Reports --------------------------------------------------------------------------------------

class Report {
public:
    explicit Report(const QString& name = QString());
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const QString& name() const { return m_name; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    const PageSetup& page() const { return m_page; }
    PageSetup& page() { return m_page; }
    void setPage(const PageSetup& page) { m_page = page; }
    // The font of controls that set none (Arial 10 unless changed).
    const QFont& defaultFont() const { return m_font; }
    void setDefaultFont(const QFont& font) { m_font = font; }
    DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(DataSet* dataSet) { m_dataSet = dataSet; }
    // Printed even when the data set has no rows (the default); otherwise such a run prints nothing.
    void setPrintIfEmpty(bool on) { m_printIfEmpty = on; }
    bool printIfEmpty() const { return m_printIfEmpty; }
    // The grouping expression of level 1 (inner) or 2 (outer); empty: no group.
    void setGroup(int level, const QString& expression);
    QString group(int level) const;

    Band& pageHeader();
    Band& title();
    Band& columnHeader();
    Band& groupHeader(int level = 1);
    Band& detail();
    Band& groupFooter(int level = 1);
    Band& summary();
    Band& pageFooter();
    Band* band(const QString& name) const;
    Control* control(const QString& name) const;

    // Called after each copy that went to a printer (not for PDF files or the preview's display);
    // the copy number starts at 1. What it changes shows on the next copy.
    void setAfterPrint(std::function<void(int copy)> callback) { m_afterPrint = std::move(callback); }

    // Lays the report out. Fails, with the reason, on an expression that cannot be read or a field
    // that the data set does not have.
    bool layout(Document* document, QString* error = nullptr) const;
    Document layout(QString* error = nullptr) const;
    bool printToPdf(const QString& path, QString* error = nullptr) const;
    // Prints on the named printer, each copy as a job of its own, laid out again for every copy. An
    // empty or unknown name prints nothing and says so; a job the print system refuses gives its
    // reason (printjob.h).
    bool print(const QString& printerName, int copies = 1, QString* error = nullptr) const;
    bool print(QPrinter& printer, int copies = 1, QString* error = nullptr) const;
    // The preview dialog (modal); its print button prints on the named printer (the system's default
    // when empty). Returns the dialog's result.
    int preview(QWidget* parent = nullptr, const QString& printerName = QString()) const;

private:
    friend class detail::Engine;
    Band& bandOf(BandKind kind, int level);

    QString m_name;
    QString m_title;
    PageSetup m_page;
    QFont m_font;
    DataSet* m_dataSet = nullptr;
    bool m_printIfEmpty = true;
    QString m_groups[2];
    std::vector<std::unique_ptr<Band>> m_bands;
    std::function<void(int)> m_afterPrint;
};

// ---- Bar codes outside a report --------------------------------------------------------------------

// The width of the symbol of a text in modules (quiet zones included); 0 when the text is empty or
// cannot be encoded. Code 39 takes the text as a bar-code font does: asterisks at the ends are the
// start and stop characters.
double BarcodeModules(Symbology symbology, const QString& text);
// Paints the symbol of a text filling the rectangle; a text that cannot be encoded is written as
// text. False when there was nothing to encode.
bool PaintBarcode(QPainter& painter, const QRectF& rect, Symbology symbology, const QString& text,
                  const QColor& color = Qt::black);

// ---- Printers --------------------------------------------------------------------------------------

// The installed printers in the order the system lists them, and the default one ("" when none).
QStringList printerNames();
QString defaultPrinterName();
// A printer setting read against a list of printers (today's list unless given): a whole number is an
// index into it (a negative one means none), anything else a printer name (matched without regard to
// case). Gives the printer's name as listed, or "" when the setting names none; error says why when
// the setting names a printer that is not there.
QString printerFromSetting(const QString& setting, QString* error = nullptr);
QString printerFromSetting(const QString& setting, const QStringList& printers, QString* error = nullptr);

} // namespace rpt
