// Lays a report out into pages: walks the rows, groups and bands, breaks pages and columns, and fills
// the page bands once the page count is known.

#include "barcode.h"
#include "dataset.h"
#include "expr.h"
#include "internal.h"
#include "report.h"

#include <QFile>
#include <QHash>
#include <limits>

namespace rpt::detail {

namespace {
// Positions are sums of many heights, so they are compared with this slack; a band that fills the
// page exactly would otherwise break because of a rounding error.
constexpr double Eps = 1e-6;

// A control made ready once, before the rows are walked. The control stays owned by its band. Only
// an Expression source has expr compiled, and column stays -1 for other sources and for a data set
// that is not open, which valueOf() turns into a null value.
struct Prepared {
    const Control* control = nullptr;
    Expression expr;
    int column = -1;
};

struct PreparedBand {
    const Band* band = nullptr;
    const DataSet* dataSet = nullptr;
    // When set, the band's values come from the current record of its own data set, and the row
    // and range passed to scopeFor() are ignored.
    bool ownDataSet = false;
    std::vector<Prepared> controls;
};

// A page band waiting for the page count, and a text that needs it.
struct PendingPageBand {
    const PreparedBand* band;
    int page; // 0-based
    double y;
    bool footer;
    int row = -1;         // the current row the band shows
    int from = 0, to = 0; // the page's detail rows
};

struct PendingText {
    int page;
    // Counts within the band's own items until append() or placeTall() makes it an index into the
    // page's items; size_t(-1) marks a text whose item is not stored yet.
    size_t item;
    const Prepared* prepared;
    // A copy of the scope the text was built with, so that finalize() can evaluate it again for
    // the same row and range with the page count added.
    Scope scope;
};
} // namespace

// Serves one layout: run() adds to m_bands and m_pageBands without clearing them, so
// Report::layout() makes a new engine for each document.
class Engine {
public:
    explicit Engine(const Report& report) : m_r(report) {}
    bool run(Document* doc, QString* error);

private:
    bool prepare(const Band* band, PreparedBand* out, QString* error);
    const PreparedBand* bandOf(BandKind kind, int level = 0) const;
    Scope scopeFor(const PreparedBand& pb, int row, int from, int to) const;
    QVariant valueOf(const Prepared& p, const Scope& s) const;
    QImage imageOf(const QVariant& v);
    double build(const PreparedBand& pb, const Scope& s, double width, std::vector<Item>& out,
                 bool deferPageCount);

    void newPage();
    void finishPage();
    void advance();
    void placeFull(const PreparedBand* pb, const Scope& s);
    void placeFlow(const PreparedBand* pb, int row, int from, int to, bool isDetail);
    // A band taller than the room left on a fresh page (a long stretched text): what fits goes on this
    // page, the rest continues on the next ones (a text split between its lines). The band's items
    // are in m_scratch; returns the height the band takes on the last page.
    double placeTall(double h, double x, bool full);
    void append(std::vector<Item>& items, double x, double y);
    void finalize();

    const Report& m_r;
    Document* m_doc = nullptr;
    // bandOf() and the pending lists keep pointers into this vector, so run() fills it completely
    // before the first page is opened; growing it later would leave them dangling.
    std::vector<PreparedBand> m_bands;
    const DataSet* m_ds = nullptr;
    int m_rows = 0;

    QSizeF m_size;
    bool m_roll = false;
    double m_left = 0, m_contentWidth = 0, m_columnWidth = 0, m_gap = 0;
    int m_columns = 1;
    // m_y is where the next band goes and m_bottom is the limit above the footer. m_columnTop is
    // where the columns begin under the last full-width band, and m_maxY is the lowest point a
    // column has reached.
    double m_y = 0, m_bottom = 0, m_columnTop = 0, m_maxY = 0;
    int m_column = 0;
    // First and last detail row placed on the current page, -1 until there is one. m_currentRow is
    // the row being laid out and stands in for them on a page without details.
    int m_pageFirstRow = -1, m_pageLastRow = -1, m_currentRow = -1;

    std::vector<PendingPageBand> m_pageBands;
    std::vector<PendingText> m_pendingTexts;
    // Entries of m_pendingTexts before this mark already hold page indexes; those from it on
    // belong to the band in m_scratch and still count within that band.
    size_t m_pendingMark = 0;
    QHash<QString, QImage> m_images;
    // Items of the band being placed, in the band's own coordinates. It has to be empty before
    // another band is built into it.
    std::vector<Item> m_scratch;
};

namespace {
QString where(const Report& r, const Band& b, const Control& c) {
    QString w = r.name().isEmpty() ? QString() : r.name() + QLatin1Char(':');
    w += b.name();
    if (!c.name().isEmpty())
        w += QLatin1Char('.') + c.name();
    return w;
}
} // namespace

// Binds a band to its data set and resolves its controls, so that a wrong field name or expression
// stops the layout before a page exists. Field names are checked only against an open data set;
// without one the controls simply show nothing.
bool Engine::prepare(const Band* band, PreparedBand* out, QString* error) {
    out->band = band;
    out->ownDataSet = band->m_dataSet != nullptr;
    out->dataSet = out->ownDataSet ? band->m_dataSet : m_r.m_dataSet;
    const DataSet* ds = out->dataSet;
    const bool open = ds && ds->isOpen();
    for (const auto& c : band->m_controls) {
        Prepared p;
        p.control = c.get();
        if (c->m_source == Control::Source::Field) {
            if (open) {
                p.column = ds->fieldIndex(c->m_text);
                if (p.column < 0) {
                    if (error)
                        *error =
                            QStringLiteral("%1: unknown field '%2'").arg(where(m_r, *band, *c), c->m_text);
                    return false;
                }
            }
        } else if (c->m_source == Control::Source::Expression) {
            QString why;
            if (!p.expr.compile(c->m_text, ds, &why)) {
                if (error)
                    *error = QStringLiteral("%1: %2").arg(where(m_r, *band, *c), why);
                return false;
            }
        }
        out->controls.push_back(std::move(p));
    }
    return true;
}

// Returns the first band of the kind and level, or null. Bands that run() leaves out, such as
// those without height, are not found either, so callers need no further test before placing one.
const PreparedBand* Engine::bandOf(BandKind kind, int level) const {
    for (const PreparedBand& pb : m_bands)
        if (pb.band->m_kind == kind && pb.band->m_level == level)
            return &pb;
    return nullptr;
}

Scope Engine::scopeFor(const PreparedBand& pb, int row, int from, int to) const {
    Scope s;
    s.title = &m_r.m_title;
    // The number of pages so far equals the 1-based number of the page being filled; finalize()
    // and the retries after a break set it again.
    s.page = int(m_doc->pages.size());
    s.dataSet = pb.dataSet;
    // Aggregates in such a band run over its whole data set, and its fields show the record that
    // is current at the moment of the call.
    if (pb.ownDataSet) {
        s.row = pb.dataSet->recNo();
        s.from = 0;
        s.to = pb.dataSet->isOpen() ? pb.dataSet->recordCount() : 0;
    } else {
        s.row = row;
        s.from = from;
        s.to = to;
    }
    return s;
}

QVariant Engine::valueOf(const Prepared& p, const Scope& s) const {
    const Control& c = *p.control;
    switch (c.m_source) {
    case Control::Source::Fixed:
        return c.m_text;
    case Control::Source::Field:
        // A row of -1 is a normal case, as in a title over an empty data set, and gives a null
        // value rather than a read outside the data.
        if (!s.dataSet || p.column < 0 || s.row < 0 || s.row >= s.dataSet->recordCount())
            return QVariant();
        return s.dataSet->valueAt(s.row, p.column);
    case Control::Source::Expression:
        return p.expr.eval(s);
    case Control::Source::Function: {
        if (!c.m_function)
            return QVariant();
        Context ctx;
        ctx.dataSet = s.dataSet;
        ctx.row = s.row;
        ctx.page = s.page;
        ctx.pageCount = s.pageCount;
        return c.m_function(ctx);
    }
    }
    return QVariant();
}

// Takes a ready image, encoded image bytes, or else the path of a file. Only files go through the
// cache.
QImage Engine::imageOf(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QImage();
    if (v.metaType().id() == QMetaType::QImage)
        return v.value<QImage>();
    if (v.metaType().id() == QMetaType::QByteArray)
        return QImage::fromData(v.toByteArray());
    const QString path = v.toString();
    if (path.isEmpty())
        return QImage();
    // A missing file is stored as a null image too, so a path repeated on every row is looked up
    // on disk once per layout.
    auto it = m_images.find(path);
    if (it == m_images.end())
        it = m_images.insert(path, QFile::exists(path) ? QImage(path) : QImage());
    return *it;
}

// Turns a band into items with the band's top left corner as origin, and returns its height. The
// first pass makes the contents and lets stretched texts raise the height; the second gives
// open-ended controls their size, which needs the final height. New items go behind those already
// in out.
double Engine::build(const PreparedBand& pb, const Scope& s, double width, std::vector<Item>& out,
                     bool deferPageCount) {
    const Band& b = *pb.band;
    double h = b.m_height;
    const size_t first = out.size();
    // Runs parallel to the items from first on. Skipped controls add to neither list, so i - first
    // finds the control of item i.
    std::vector<const Control*> owners;
    for (const Prepared& p : pb.controls) {
        const Control& c = *p.control;
        if (!c.m_visible)
            continue;
        Item it;
        it.kind = c.m_kind;
        it.band = b.m_name;
        it.control = c.m_name;
        it.color = c.m_color;
        it.background = c.m_background;
        it.font = c.m_hasFont ? c.m_font : m_r.m_font;
        it.align = c.m_align;
        it.wrap = c.m_wrap;
        QRectF r = c.m_rect;
        switch (c.m_kind) {
        case Control::Kind::Line:
        case Control::Kind::Box:
            it.penWidth = c.m_penWidth;
            // A box without pen width gets no sides, which leaves just its background.
            it.sides = c.m_kind == Control::Kind::Box && c.m_penWidth > 0 ? AllSides : 0;
            break;
        case Control::Kind::Text: {
            // The width has to be settled here and not in the second pass, because the wrapped
            // height below depends on it.
            if (r.width() <= 0)
                r.setWidth(width - r.x());
            it.text = c.m_format.apply(valueOf(p, s));
            // The text made now lacks the page count, so it is noted for finalize(). Its item does
            // not exist yet; the index is filled in just before the item is stored.
            if (deferPageCount && p.expr.usesPageCount())
                m_pendingTexts.push_back({int(m_doc->pages.size()) - 1, size_t(-1), &p, s});
            if (c.m_stretch) {
                const int flags = int(c.m_align) | (c.m_wrap ? int(Qt::TextWordWrap) : 0);
                const double need = wrappedHeight(it.text, it.font, r.width(), flags);
                // A text grows but never shrinks below its designed height. In a band 10 high, a
                // text at 2 that needs 12 ends at 14 and the band becomes 14; controls below it
                // keep their places.
                if (need > r.height())
                    r.setHeight(need);
                h = qMax(h, r.bottom());
            }
            break;
        }
        case Control::Kind::Image: {
            // A fixed image without text is the picture held by the control itself; otherwise the
            // value supplies the picture or its path.
            if (c.m_source == Control::Source::Fixed && c.m_text.isEmpty()) {
                it.image = c.m_image;
            } else {
                const QVariant v = valueOf(p, s);
                it.image = imageOf(v);
                if (v.metaType().id() == QMetaType::QString)
                    it.text = v.toString();
            }
            // Without a picture there is no item at all, so not even the control's background
            // appears.
            if (it.image.isNull())
                continue;
            it.fit = c.m_fit;
            break;
        }
        case Control::Kind::Barcode: {
            const QString text = c.m_format.apply(valueOf(p, s));
            it.barcode = encodeBarcode(c.m_symbology, text);
            if (!it.barcode)
                continue;
            it.text = it.barcode->text;
            it.showText = c.m_showText;
            break;
        }
        }
        it.rect = r;
        // The size before push_back() is the index this item is about to get. A Text control
        // always reaches this point, so the open entry can only be its own.
        if (!m_pendingTexts.empty() && m_pendingTexts.back().item == size_t(-1))
            m_pendingTexts.back().item = out.size();
        out.push_back(std::move(it));
        owners.push_back(&c);
    }
    // Sizes that reach the band's edges, now that its height is known.
    for (size_t i = first; i < out.size(); ++i) {
        Item& it = out[i];
        const Control& c = *owners[i - first];
        QRectF r = it.rect;
        // A line without length runs to the band's edge: a horizontal one at 10 in a band 190 wide
        // becomes 180 long. The size across the line is set to zero, which placeTall() uses to
        // tell vertical lines from horizontal ones.
        if (c.m_kind == Control::Kind::Line) {
            if (c.m_vertical)
                it.rect = QRectF(r.x(), r.y(), 0, r.height() > 0 ? r.height() : h - r.y());
            else
                it.rect = QRectF(r.x(), r.y(), r.width() > 0 ? r.width() : width - r.x(), 0);
            continue;
        }
        if (r.width() <= 0)
            r.setWidth(width - r.x());
        // Uses the stretched height, so a box without height follows a growing text beside it.
        if (r.height() <= 0)
            r.setHeight(h - r.y());
        it.rect = r;
        // Notes whether a text is larger than its rectangle, beyond a margin of 0.01. A text that
        // may take several lines is measured by height, a single line by width; a stretched text
        // has already been given the height it needs.
        if (c.m_kind == Control::Kind::Text && !it.text.isEmpty() && !c.m_stretch) {
            if (c.m_wrap || it.text.contains(QLatin1Char('\n')))
                it.clip =
                    wrappedHeight(it.text, it.font, r.width(),
                                  int(it.align) | (c.m_wrap ? int(Qt::TextWordWrap) : 0)) > r.height() + 0.01;
            else
                it.clip = textWidth(it.text, it.font) > r.width() + 0.01;
        }
    }
    if (b.m_background.isValid()) {
        Item bg;
        bg.kind = Control::Kind::Box;
        bg.band = b.m_name;
        bg.rect = QRectF(0, 0, width, h);
        bg.background = b.m_background;
        // The background goes in front of the band's other items and moves each of them up by one
        // index, so this band's pending texts must move along. Entries before m_pendingMark hold
        // page indexes and are left alone.
        out.insert(out.begin() + std::ptrdiff_t(first), std::move(bg));
        for (PendingText& t : m_pendingTexts)
            if (t.item != size_t(-1) && t.item >= first &&
                size_t(&t - m_pendingTexts.data()) >= m_pendingMark)
                ++t.item;
    }
    // The frame goes in last, over the final height, and so shifts no index.
    if (b.m_frameSides && b.m_frameWidth > 0) {
        Item fr;
        fr.kind = Control::Kind::Box;
        fr.band = b.m_name;
        fr.rect = QRectF(0, 0, width, h);
        fr.sides = b.m_frameSides;
        fr.penWidth = b.m_frameWidth;
        fr.color = b.m_frameColor;
        out.push_back(std::move(fr));
    }
    return h;
}

// Moves a band's items to the current page at the given place. Pending indexes become page indexes
// here: with 40 items on the page, the band's item 3 becomes 43. Moving the mark keeps them from
// being shifted again by the next band.
void Engine::append(std::vector<Item>& items, double x, double y) {
    Page& page = m_doc->pages.back();
    const size_t base = page.items.size();
    for (size_t i = m_pendingMark; i < m_pendingTexts.size(); ++i)
        m_pendingTexts[i].item += base;
    m_pendingMark = m_pendingTexts.size();
    for (Item& it : items) {
        it.rect.translate(x, y);
        page.items.push_back(std::move(it));
    }
    items.clear();
}

// Opens a page and resets the state kept per page. Any previous page must have gone through
// finishPage() first, because the row numbers it needs are wiped here.
void Engine::newPage() {
    Page p;
    p.size = m_size;
    p.landscape = m_r.m_page.landscape && !m_roll;
    m_doc->pages.push_back(std::move(p));
    const PageSetup& ps = m_r.m_page;
    m_y = ps.top;
    m_column = 0;
    m_pageFirstRow = m_pageLastRow = -1;
    double footer = 0;
    if (const PreparedBand* f = bandOf(BandKind::PageFooter))
        footer = f->band->m_height;
    // The footer's room is held back from the start: a page 297 high with a bottom margin of 10
    // and a footer of 15 ends at 272. A roll has no end, so nothing breaks on it.
    m_bottom = m_roll ? std::numeric_limits<double>::max() : m_size.height() - ps.bottom - footer;
    if (const PreparedBand* h = bandOf(BandKind::PageHeader)) {
        // Only the header's place is recorded and its designed height reserved; its rows become
        // known in finishPage() and its contents are built in finalize().
        m_pageBands.push_back({h, int(m_doc->pages.size()) - 1, m_y, false});
        m_y += h->band->m_height;
    }
    m_columnTop = m_maxY = m_y;
}

// Closes the current page: tells its header which detail rows the page holds, records the footer,
// and cuts a roll to its length. The range from..to leaves out its end, and it is empty on a page
// without details.
void Engine::finishPage() {
    const int page = int(m_doc->pages.size()) - 1;
    const bool hasRows = m_pageFirstRow >= 0;
    const int from = hasRows ? m_pageFirstRow : 0;
    const int to = hasRows ? m_pageLastRow + 1 : 0;
    for (PendingPageBand& pb : m_pageBands) {
        if (pb.page == page && !pb.footer) {
            // The header shows the first row of the page and the footer, below, the last one, as
            // in a list headed by its first name and closed by its last.
            pb.row = hasRows ? m_pageFirstRow : m_currentRow;
            pb.from = from;
            pb.to = to;
        }
    }
    const PageSetup& ps = m_r.m_page;
    // With several columns the last one may be shorter than an earlier one, so the lowest point of
    // them all counts.
    const double end = qMax(m_y, m_maxY);
    double footerHeight = 0;
    if (const PreparedBand* f = bandOf(BandKind::PageFooter)) {
        footerHeight = f->band->m_height;
        PendingPageBand fb{f, page, m_roll ? end : m_size.height() - ps.bottom - footerHeight, true};
        fb.row = hasRows ? m_pageLastRow : m_currentRow;
        fb.from = from;
        fb.to = to;
        m_pageBands.push_back(fb);
    }
    if (m_roll)
        m_doc->pages.back().size.setHeight(end + footerHeight + ps.bottom);
}

// Goes to the next column, which starts level with the others, or after the last column to a new
// page with the column header repeated.
void Engine::advance() {
    if (m_column + 1 < m_columns) {
        ++m_column;
        m_y = m_columnTop;
        return;
    }
    finishPage();
    newPage();
    if (const PreparedBand* ch = bandOf(BandKind::ColumnHeader))
        placeFull(ch, scopeFor(*ch, m_currentRow, 0, m_rows));
}

// Places a band across the full width, below whatever the columns hold, and lets the columns start
// again under it.
void Engine::placeFull(const PreparedBand* pb, const Scope& scope) {
    m_y = qMax(m_y, m_maxY);
    m_column = 0;
    double h = build(*pb, scope, m_contentWidth, m_scratch, true);
    // The second test is false when nothing has been placed since the columns last began. Without
    // it a band taller than the page would leave an empty page behind before being split.
    if (!m_roll && m_y + h > m_bottom + Eps && m_y > m_columnTop + Eps) {
        // The failed attempt is thrown away with its pending texts, which would otherwise point at
        // items never stored. It must go before the column header is placed, as that uses the same
        // buffers.
        m_pendingTexts.resize(m_pendingMark);
        m_scratch.clear();
        finishPage();
        newPage();
        // The column header does not call for itself here, otherwise it would be placed twice on
        // the new page.
        if (pb->band->m_kind != BandKind::ColumnHeader)
            if (const PreparedBand* ch = bandOf(BandKind::ColumnHeader))
                placeFull(ch, scopeFor(*ch, m_currentRow, 0, m_rows));
        Scope again = scope;
        // The band is built again rather than moved, since its texts may show the page number.
        again.page = int(m_doc->pages.size());
        h = build(*pb, again, m_contentWidth, m_scratch, true);
    }
    // placeTall() puts all but the last part on pages and moves m_y, so what follows treats the
    // remainder as an ordinary band.
    if (!m_roll && m_y + h > m_bottom + Eps)
        h = placeTall(h, m_left, true);
    append(m_scratch, m_left, m_y);
    m_y += h;
    m_columnTop = m_maxY = m_y;
}

// Places a band in the current column, and on overflow in the next column or page. The row and
// range go into the scope; isDetail marks the bands that count as rows of the page.
void Engine::placeFlow(const PreparedBand* pb, int row, int from, int to, bool isDetail) {
    Scope s = scopeFor(*pb, row, from, to);
    double h = build(*pb, s, m_columnWidth, m_scratch, true);
    if (!m_roll && m_y + h > m_bottom + Eps && m_y > m_columnTop + Eps) {
        m_pendingTexts.resize(m_pendingMark);
        m_scratch.clear();
        advance();
        s.page = int(m_doc->pages.size());
        h = build(*pb, s, m_columnWidth, m_scratch, true);
    }
    if (!m_roll && m_y + h > m_bottom + Eps)
        h = placeTall(h, m_left + m_column * (m_columnWidth + m_gap), false);
    // Noted after any break, so a row that did not fit counts for the page it, or its last part,
    // lands on and not for the one it was first tried on.
    if (isDetail) {
        if (m_pageFirstRow < 0)
            m_pageFirstRow = row;
        m_pageLastRow = row;
    }
    // The column is read again because advance() may have changed it. With columns 60 wide and a
    // gap of 5, column 2 starts 130 right of the margin.
    append(m_scratch, m_left + m_column * (m_columnWidth + m_gap), m_y);
    m_y += h;
    m_maxY = qMax(m_maxY, m_y);
}

double Engine::placeTall(double h, double x, bool full) {
    // The pending page-count texts of this band, by their index among the band's items.
    std::vector<PendingText> pending(m_pendingTexts.begin() + std::ptrdiff_t(m_pendingMark),
                                     m_pendingTexts.end());
    // The band's texts and items are taken out of the shared buffers, because advance() may place
    // a column header, which builds into m_scratch and appends whatever is pending.
    m_pendingTexts.resize(m_pendingMark);
    std::vector<Item> rest = std::move(m_scratch);
    m_scratch.clear();
    // Kept in step with the items as they are divided between pages, so each deferred text can be
    // found again after its index has changed.
    std::vector<int> restPending(rest.size(), -1); // index into pending, or -1
    for (size_t i = 0; i < pending.size(); ++i)
        if (pending[i].item < rest.size())
            restPending[pending[i].item] = int(i);

    double offset = 0; // the band's coordinate at the top of the current page
    for (;;) {
        const double room = m_bottom - m_y;
        // Ends when the remainder fits. It also ends when the page has no room at all, since a cut
        // there would make no progress and the loop would not stop.
        if (h - offset <= room + Eps || room <= Eps)
            break;
        // With a band 500 high and 200 left, the first cut is at 200; a next page with room for
        // 250 cuts at 450, and the last 50 are what is returned.
        const double cut = offset + room;
        std::vector<Item> here, later;
        std::vector<int> herePending, laterPending;
        for (size_t i = 0; i < rest.size(); ++i) {
            Item& it = rest[i];
            const int pend = restPending[i];
            if (it.rect.bottom() <= cut + Eps) {
                here.push_back(std::move(it));
                herePending.push_back(pend);
                continue;
            }
            if (it.rect.top() >= cut - Eps) {
                later.push_back(std::move(it));
                laterPending.push_back(pend);
                continue;
            }
            // Across the page's end.
            const int flags = int(it.align) | (it.wrap ? int(Qt::TextWordWrap) : 0);
            if (it.kind == Control::Kind::Box || (it.kind == Control::Kind::Line && it.rect.height() > 0)) {
                // Backgrounds, frames and vertical lines are drawn on both pages.
                Item top = it;
                top.rect.setBottom(cut);
                it.rect.setTop(cut);
                here.push_back(std::move(top));
                herePending.push_back(-1);
                later.push_back(std::move(it));
                laterPending.push_back(-1);
                continue;
            }
            if (it.kind == Control::Kind::Text && it.rect.top() > offset - Eps) {
                // The lines that fit stay; the rest of the text goes on with the next page. The split
                // falls between words (or lines) of the text.
                const double roomForText = cut - it.rect.top();
                const QStringList words = it.text.split(QLatin1Char(' '));
                // Binary search for the largest number of words that fits. Of 10 words with room
                // for 6 it tries 5, 7 and 6. The upper limit leaves at least one word for the next
                // page, so a text of one word is not split here.
                int fit = 0, lo = 1, hi = int(words.size()) - 1;
                while (lo <= hi) {
                    const int mid = (lo + hi) / 2;
                    const QString head = words.mid(0, mid).join(QLatin1Char(' '));
                    if (wrappedHeight(head, it.font, it.rect.width(), flags) <= roomForText + Eps) {
                        fit = mid;
                        lo = mid + 1;
                    } else {
                        hi = mid - 1;
                    }
                }
                if (fit > 0) {
                    Item top = it;
                    top.text = words.mid(0, fit).join(QLatin1Char(' '));
                    top.rect.setBottom(cut);
                    it.text = words.mid(fit).join(QLatin1Char(' '));
                    // The remainder is measured anew and may need more than was left of the
                    // rectangle; h grows with it so that the loop does not end too early.
                    const double need = wrappedHeight(it.text, it.font, it.rect.width(), flags);
                    it.rect = QRectF(it.rect.x(), cut, it.rect.width(), qMax(it.rect.bottom() - cut, need));
                    h = qMax(h, it.rect.bottom());
                    here.push_back(std::move(top));
                    herePending.push_back(-1); // its text is final now
                    later.push_back(std::move(it));
                    laterPending.push_back(-1);
                    continue;
                }
            }
            // Moved on, such an item would again start at the top of the next page and not fit
            // there, and the loop would go on for ever.
            if (it.rect.top() <= offset + Eps) {
                // Taller than a whole page and unsplittable: it stays, cut at the page's edge.
                here.push_back(std::move(it));
                herePending.push_back(pend);
                continue;
            }
            // A picture, a bar code or a text without room for a line: whole on the next page.
            const double shift = cut - it.rect.top();
            it.rect.translate(0, shift);
            h = qMax(h, it.rect.bottom());
            later.push_back(std::move(it));
            laterPending.push_back(pend);
        }
        // This page's part, at the top of the room left.
        Page& page = m_doc->pages.back();
        const int pageIndex = int(m_doc->pages.size()) - 1;
        for (size_t i = 0; i < here.size(); ++i) {
            if (herePending[i] >= 0) {
                PendingText t = pending[size_t(herePending[i])];
                t.page = pageIndex;
                // These items bypass append(), so the deferred text gets its page index directly.
                t.item = page.items.size();
                m_pendingTexts.push_back(t);
            }
            // The band's coordinate offset falls on m_y: with offset 200 and m_y 30, an item at
            // 210 lands at 40.
            here[i].rect.translate(x, m_y - offset);
            page.items.push_back(std::move(here[i]));
        }
        m_pendingMark = m_pendingTexts.size();
        m_y = m_bottom;
        m_maxY = qMax(m_maxY, m_y);
        rest = std::move(later);
        restPending = std::move(laterPending);
        offset = cut;
        // A full-width band goes straight on to a fresh page; unlike advance(), this path does not
        // repeat the column header.
        if (full) {
            finishPage();
            newPage();
        } else {
            m_columnTop = m_maxY = m_y; // the next column, or the next page, starts at its top
            advance();
        }
    }
    // The last part, shifted to the band's top; its pending texts go back in front of append().
    for (Item& it : rest)
        it.rect.translate(0, -offset);
    for (size_t i = 0; i < rest.size(); ++i)
        if (restPending[i] >= 0) {
            PendingText t = pending[size_t(restPending[i])];
            t.page = int(m_doc->pages.size()) - 1;
            // Back to an index within the band, with the mark behind it, which is the form
            // append() expects.
            t.item = i;
            m_pendingTexts.push_back(t);
        }
    m_scratch = std::move(rest);
    return h - offset;
}

// Fills in what had to wait for the page count. The pending texts come first, because putting the
// headers in front of a page's items would shift the indexes they rely on.
void Engine::finalize() {
    const int pageCount = int(m_doc->pages.size());
    for (const PendingText& t : m_pendingTexts) {
        Scope s = t.scope;
        s.pageCount = pageCount;
        Item& it = m_doc->pages[size_t(t.page)].items[t.item];
        it.text = t.prepared->control->m_format.apply(t.prepared->expr.eval(s));
    }
    m_pendingTexts.clear();
    m_pendingMark = 0;
    std::vector<std::vector<Item>> headers(static_cast<size_t>(pageCount));
    std::vector<std::vector<Item>> footers(static_cast<size_t>(pageCount));
    for (const PendingPageBand& pb : m_pageBands) {
        // The scope is rebuilt from the rows finishPage() noted, so a total in a page band covers
        // just that page's detail rows.
        Scope s = scopeFor(*pb.band, pb.row < m_rows ? pb.row : -1, pb.from, pb.to);
        s.page = pb.page + 1;
        s.pageCount = pageCount;
        std::vector<Item>& out = pb.footer ? footers[size_t(pb.page)] : headers[size_t(pb.page)];
        const size_t from = out.size();
        build(*pb.band, s, m_contentWidth, out, false);
        for (size_t i = from; i < out.size(); ++i)
            out[i].rect.translate(m_left, pb.y);
    }
    // Headers go before and footers after the page's other items, once per page, after all of them
    // have been built.
    for (int p = 0; p < pageCount; ++p) {
        auto& items = m_doc->pages[size_t(p)].items;
        auto& h = headers[size_t(p)];
        items.insert(items.begin(), std::make_move_iterator(h.begin()), std::make_move_iterator(h.end()));
        auto& f = footers[size_t(p)];
        items.insert(items.end(), std::make_move_iterator(f.begin()), std::make_move_iterator(f.end()));
    }
}

// Lays out the whole report: checks the page, prepares the bands, works out the groups, walks the
// rows, then closes the last page and fills the page bands. An empty report that is not to be
// printed succeeds with no pages.
bool Engine::run(Document* doc, QString* error) {
    m_doc = doc;
    doc->title = m_r.m_title;
    doc->pages.clear();
    const PageSetup& ps = m_r.m_page;
    m_size = ps.pageSize();
    // A page without height is a roll: one page that grows with its contents and gets its height
    // in finishPage().
    m_roll = m_size.height() <= 0;
    m_left = ps.left;
    m_contentWidth = m_size.width() - ps.left - ps.right;
    m_columns = qMax(1, ps.columns);
    m_columnWidth = ps.columnWidth();
    m_gap = qMax(0.0, ps.columnGap);
    if (m_contentWidth <= 0 || m_columnWidth <= 0 || (!m_roll && m_size.height() - ps.top - ps.bottom <= 0)) {
        if (error)
            *error = QStringLiteral("%1: the page has no room between its margins").arg(m_r.m_name);
        return false;
    }
    m_ds = m_r.m_dataSet;
    m_rows = m_ds && m_ds->isOpen() ? m_ds->recordCount() : 0;
    if (m_rows == 0 && !m_r.m_printIfEmpty)
        return true;

    m_bands.reserve(m_r.m_bands.size());
    for (const auto& b : m_r.m_bands) {
        if (b->m_height <= 0)
            continue;
        // Levels count from 1 and m_groups from 0. A group band whose group has no expression
        // would have no rows to belong to, so it is dropped.
        if ((b->m_kind == BandKind::GroupHeader || b->m_kind == BandKind::GroupFooter) &&
            m_r.m_groups[b->m_level - 1].isEmpty())
            continue;
        PreparedBand pb;
        if (!prepare(b.get(), &pb, error))
            return false;
        m_bands.push_back(std::move(pb));
    }

    // Group keys, outer (index 1) and inner (index 0).
    std::vector<QString> keys[2];
    bool grouped[2] = {false, false};
    for (int l = 0; l < 2; ++l) {
        if (m_r.m_groups[l].isEmpty())
            continue;
        Expression e;
        QString why;
        if (!e.compile(m_r.m_groups[l], m_ds, &why)) {
            if (error)
                *error = QStringLiteral("%1: group %2: %3").arg(m_r.m_name).arg(l + 1).arg(why);
            return false;
        }
        grouped[l] = true;
        // The keys of all rows are worked out in advance, because a group header must know where
        // its group ends before those rows are placed.
        keys[l].resize(size_t(m_rows));
        Scope s;
        s.dataSet = m_ds;
        s.title = &m_r.m_title;
        for (int i = 0; i < m_rows; ++i) {
            s.row = i;
            // An aggregate inside a group expression sees just its own row.
            s.from = i;
            s.to = i + 1;
            // Keys are compared as text. autoText() drops trailing zeros of decimals, so 5 and
            // 5.00 fall into the same group.
            keys[l][size_t(i)] = autoText(e.eval(s));
        }
    }
    auto changes = [&](int level, int i) { // does a group of the level (1 inner, 2 outer) start at row i?
        if (i == 0)
            return true;
        // A change of the outer key starts a new inner group as well, even when the inner key
        // stays the same.
        for (int l = level - 1; l < 2; ++l)
            if (grouped[l] && keys[l][size_t(i)] != keys[l][size_t(i - 1)])
                return true;
        return false;
    };
    // The row after the last one of the group that row i belongs to, filled from the end
    // backwards. Keys A, A, B give 2, 2, 3.
    std::vector<int> groupEnd[2];
    for (int l = 0; l < 2; ++l) {
        if (!grouped[l])
            continue;
        groupEnd[l].resize(size_t(m_rows));
        for (int i = m_rows - 1; i >= 0; --i)
            groupEnd[l][size_t(i)] =
                (i + 1 < m_rows && !changes(l + 1, i + 1)) ? groupEnd[l][size_t(i + 1)] : i + 1;
    }

    const PreparedBand* title = bandOf(BandKind::Title);
    const PreparedBand* columnHeader = bandOf(BandKind::ColumnHeader);
    const PreparedBand* detail = bandOf(BandKind::Detail);
    const PreparedBand* summary = bandOf(BandKind::Summary);
    const PreparedBand* gh[2] = {bandOf(BandKind::GroupHeader, 1), bandOf(BandKind::GroupHeader, 2)};
    const PreparedBand* gf[2] = {bandOf(BandKind::GroupFooter, 1), bandOf(BandKind::GroupFooter, 2)};

    m_currentRow = m_rows > 0 ? 0 : -1;
    newPage();
    if (title)
        placeFull(title, scopeFor(*title, m_currentRow, 0, m_rows));
    if (columnHeader)
        placeFull(columnHeader, scopeFor(*columnHeader, m_currentRow, 0, m_rows));

    int groupStart[2] = {0, 0};
    for (int i = 0; i < m_rows; ++i) {
        m_currentRow = i;
        // Rows need not be sorted by the keys; a key that comes back after another one simply
        // starts a new group.
        const bool starts[2] = {grouped[0] && changes(1, i), grouped[1] && changes(2, i)};
        if (i > 0) {
            for (int l = 0; l < 2; ++l) // footers of the groups that ended, inner first
                if (starts[l] && gf[l])
                    placeFlow(gf[l], i - 1, groupStart[l], i, false);
        }
        for (int l = 1; l >= 0; --l) { // headers of the groups that begin, outer first
            if (!starts[l])
                continue;
            // The header gets the range of its whole group, so a sum in it already shows the
            // group's total.
            groupStart[l] = i;
            if (gh[l])
                placeFlow(gh[l], i, i, groupEnd[l][size_t(i)], false);
        }
        // The range runs from the first row to this one, which makes a sum in a detail band a
        // running total: on row 4 it covers rows 0 to 4.
        if (detail)
            placeFlow(detail, i, 0, i + 1, true);
    }
    // The loop closes a group when the next one starts, so the last groups still need their
    // footers, again inner first.
    if (m_rows > 0) {
        for (int l = 0; l < 2; ++l)
            if (grouped[l] && gf[l])
                placeFlow(gf[l], m_rows - 1, groupStart[l], m_rows, false);
    }
    if (summary)
        placeFull(summary, scopeFor(*summary, m_rows - 1, 0, m_rows));
    // Records the last page's footer, so it has to come before finalize(), which builds the page
    // bands.
    finishPage();
    finalize();
    return true;
}

} // namespace rpt::detail

namespace rpt {

// Works on a local document, so the caller's document keeps its contents when the layout fails.
bool Report::layout(Document* document, QString* error) const {
    detail::Engine engine(*this);
    Document doc;
    if (!engine.run(&doc, error))
        return false;
    *document = std::move(doc);
    return true;
}

// On failure the result is an empty document; an unprinted empty report gives no pages either, so
// error is what tells the two apart.
Document Report::layout(QString* error) const {
    Document doc;
    layout(&doc, error);
    return doc;
}

} // namespace rpt
