/*
 * Shows the statistics that definition files describe, either as a list in a grid or as a chart,
 * with filter panels above that the definition turns on. A click in the tree reads a definition,
 * lays the frame out for it and runs it through RefreshStatistic, which the reload buttons and the
 * pick fields call again later. A run executes the preparation statements first and then the main
 * statements, with the filter values filled in. List results stay in statQ and sumQ, where export
 * and print find them; chart points stay in F_Main->ChartSeries, so that the chart can be redrawn
 * without a new query. The button frame at the end passes its keys to the shared FR_statisztika or
 * opens other screens.
 */
#include "statisztika.h"

#include "azonugyfelek.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "forms.h"
#include "grafprint.h"
#include "gridfilter.h"
#include "hulocale.h"
#include "klubok.h"
#include "main.h"
#include "penztarak.h"
#include "preview.h"
#include "raktar.h"
#include "rep.h"
#include "screenhelpers.h"
#include "sqlhelpers.h"
#include "statexport.h"
#include "termekek.h"
#include "ugyfelcsop.h"
#include "users.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <cmath>
#include <limits>

// The button handlers use FR_statisztika without a null test, so it has to be set before a key or
// click can reach them.
TFR_statisztika* FR_statisztika = nullptr;
TFR_statisztikabutt* FR_statisztikabutt = nullptr;

namespace {

// Sizes are in pixels, and relayout computes every position from them. TreeWide and TreeNarrow are
// the two widths between which the mouse switches the tree; a width of 0 hides it.
constexpr int FrameWidth = 676;
constexpr int FrameHeight = 648;
constexpr int HeadHeight = 24;
constexpr int PanelHeight = 44;
constexpr int OptionBarHeight = 28;
constexpr int TreeWide = 300;
constexpr int TreeNarrow = 30;

// The tree's pictures: 0 a chosen definition, 1 a folder, 2 a definition, 3 an open folder.
QIcon treeIcon(int index) {
    QStyle* style = QApplication::style();
    switch (index) {
    case 1:
        return style->standardIcon(QStyle::SP_DirClosedIcon);
    case 3:
        return style->standardIcon(QStyle::SP_DirOpenIcon);
    // Indexes 0 and 2 both land here. The extra pixmap for the Selected mode makes a chosen
    // definition look different without any icon change on a click.
    default: {
        QIcon icon = style->standardIcon(QStyle::SP_FileIcon);
        icon.addPixmap(style->standardPixmap(QStyle::SP_FileDialogContentsView), QIcon::Selected);
        return icon;
    }
    }
}

// The place of a tree item below the definition folder ("x/y/c.ini").
constexpr int RelativePathRole = Qt::UserRole + 1;

// A whole number of 32 bits from a value of a series' result: a decimal number is rounded, NULL is 0.
bool wholeValue(const QVariant& v, int32_t* out) {
    // NULL is tested first because its text is empty, and an empty text would be refused as not
    // being a number.
    if (v.isNull()) {
        *out = 0;
        return true;
    }
    const QString text = v.toString().trimmed();
    bool ok = false;
    // Whole numbers are read as integers, and only a text that fails here goes through double:
    // "2.4000" becomes 2 and "2.5" becomes 3.
    qlonglong n = text.toLongLong(&ok);
    if (!ok) {
        // The bound of 1e15 and the test for a finite value keep the rounding inside the range of
        // a 64-bit integer.
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) > 1e15)
            return false;
        n = qRound64(d);
    }
    // A value outside 32 bits, such as 3000000000, is refused and *out keeps its old content, so
    // the caller must not use it after false.
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return false;
    *out = int32_t(n);
    return true;
}

// The size is raised to at least 1 x 1, since an image with a zero side is a null image that
// cannot be painted on. The fill is needed because a new QImage starts with undefined pixels.
QImage chartImage(const QSize& size, const QColor& fill) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

} // namespace

// The lists are made before the grid that shows statQ. The tree, the grid and the chart start
// without a place, so relayout has to come last, when all the widgets it moves exist.
TFR_statisztika::TFR_statisztika() : TFrameBase("TFR_statisztika", "FR_statisztika") {
    resize(FrameWidth, FrameHeight);
    SetSilverBackground(this);

    p_stat_head = ::Panel(this, "p_stat_head", QString(), QRect(0, 0, FrameWidth, HeadHeight));
    l_stattitle = Label(p_stat_head, "l_stattitle", QString(), QRect(8, 3, 500, 18));
    SetShowsData(l_stattitle);
    QFont bold = l_stattitle->font();
    bold.setBold(true);
    l_stattitle->setFont(bold);
    l_stat_delay = Label(p_stat_head, "l_stat_delay", QString(), QRect(520, 3, 150, 18));
    l_stat_delay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetShowsData(l_stat_delay);

    statQ = ScreenList(this, "statQ");
    sumQ = ScreenList(this, "sumQ");
    temps = ScreenList(this, "temps");

    buildFilterBar();

    p_grafopt = ::Panel(this, "p_grafopt", QString(), QRect(0, 0, FrameWidth, OptionBarHeight));
    l_stat_title = Label(p_grafopt, "l_stat_title", QString(), QRect(8, 5, 300, 18));
    l_stat_title->setFont(bold);
    SetShowsData(l_stat_title);
    cb_point = CheckBox(p_grafopt, "cb_point", QStringLiteral("Pontok"), QRect(316, 5, 70, 18));
    cb_line = CheckBox(p_grafopt, "cb_line", QStringLiteral("Vonal"), QRect(390, 5, 60, 18));
    cb_lagrange =
        CheckBox(p_grafopt, "cb_lagrange", QStringLiteral("Lagrange görbe"), QRect(454, 5, 110, 18));
    cb_bezier = CheckBox(p_grafopt, "cb_bezier", QStringLiteral("Bézier görbe"), QRect(568, 5, 104, 18));
    cb_line->setChecked(true);
    // The signal is clicked and not toggled, so only the user's own click redraws the chart;
    // setChecked from code does not.
    for (QCheckBox* box : {cb_point, cb_line, cb_lagrange, cb_bezier})
        connect(box, &QCheckBox::clicked, this, [this] { cb_pointClick(); });
    p_grafopt->hide();

    tv_stat = Ctl<QTreeWidget>(this, "tv_stat", "TTreeView");
    tv_stat->setHeaderHidden(true);
    tv_stat->setColumnCount(1);
    SetShowsData(tv_stat);
    // A single gesture can send both signals. The second call does nothing then, because
    // tv_statClick compares the path with LastOpened.
    connect(tv_stat, &QTreeWidget::itemClicked, this, [this] { tv_statClick(); });
    connect(tv_stat, &QTreeWidget::itemActivated, this, [this] { tv_statClick(); });
    connect(tv_stat, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem* i) { i->setIcon(0, treeIcon(3)); });
    connect(tv_stat, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem* i) { i->setIcon(0, treeIcon(1)); });

    dbg_stat = DBGrid(this, "dbg_stat", QRect());
    dbg_stat->setDataSet(statQ);
    SetShowsData(dbg_stat);

    p_graf = ::Panel(this, "p_graf", QString(), QRect());
    I_graf = Image(p_graf, "I_graf", QRect());
    I_graf->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    p_graf->hide();

    // Without mouse tracking, moves arrive only while a button is held. The grid and the tree are
    // scroll areas, whose mouse events go to the viewport, so the filter sits there.
    for (QWidget* w : {static_cast<QWidget*>(dbg_stat->viewport()),
                       static_cast<QWidget*>(tv_stat->viewport()), static_cast<QWidget*>(I_graf)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    relayout();
}

TFR_statisztika::~TFR_statisztika() = default;

// Builds one filter panel: a small number field beside a read-only name, handed back through the
// pointers. Every panel is made at 0,0 because relayout places the shown ones. The number starts
// as "0", which FilterValues passes on while nothing is chosen.
KvPanel* TFR_statisztika::pickPanel(const char* panel, const char* label, const QString& caption,
                                    const char* idEdit, const char* nameEdit, QLabel** labelOut,
                                    QLineEdit** id, QLineEdit** name) {
    // The width follows from the panel's name: 249 leaves 198 for the name field, 227 leaves 176.
    // A renamed panel would fall back to the narrow form.
    const bool wide = QByteArray(panel) == "p_arkat" || QByteArray(panel) == "p_ugyfcsop" ||
                      QByteArray(panel) == "p_felhasznalo";
    const int w = wide ? 249 : 227;
    KvPanel* p = ::Panel(p_stat_filter, panel, QString(), QRect(0, 0, w, PanelHeight));
    *labelOut = Label(p, label, caption, QRect(4, 2, w - 8, 16));
    *id = Edit(p, idEdit, QRect(4, 19, 40, 21));
    *name = Edit(p, nameEdit, QRect(47, 19, w - 51, 21));
    (*id)->setText(QStringLiteral("0"));
    (*id)->setStyleSheet(
        QStringLiteral("QLineEdit { color: white; background: #404040; font-weight: bold; }"));
    (*name)->setReadOnly(true);
    return p;
}

void TFR_statisztika::buildFilterBar() {
    p_stat_filter =
        ::Panel(this, "p_stat_filter", QString(), QRect(0, HeadHeight, FrameWidth, PanelHeight + 4));

    p_onedate = ::Panel(p_stat_filter, "p_onedate", QString(), QRect(0, 0, 168, PanelHeight));
    l_onedate = Label(p_onedate, "l_onedate", QStringLiteral("Nap :"), QRect(4, 2, 138, 16));
    sb_onedate = SpeedButton(p_onedate, "sb_onedate", QString(), QRect(145, 1, 20, 18));
    dt_one = DateTimePicker(p_onedate, "dt_one", QRect(4, 20, 160, 21));

    p_stat_date = ::Panel(p_stat_filter, "p_stat_date", QString(), QRect(0, 0, 184, PanelHeight));
    l_stat_date = Label(p_stat_date, "l_stat_date", QStringLiteral("Időszak :"), QRect(4, 2, 154, 16));
    sb_datefresh = SpeedButton(p_stat_date, "sb_datefresh", QString(), QRect(161, 1, 20, 18));
    dt_stat_tol = DateTimePicker(p_stat_date, "dt_stat_tol", QRect(2, 20, 90, 21));
    dt_stat_ig = DateTimePicker(p_stat_date, "dt_stat_ig", QRect(93, 20, 90, 21));

    const QDate today = Clock::today();
    // All three dates start at today. No run is connected to a changed date here; the user sets
    // the dates and then presses one of the reload buttons.
    for (QDateEdit* d : {dt_one, dt_stat_tol, dt_stat_ig})
        d->setDate(today);
    for (QPushButton* b : {sb_onedate, sb_datefresh}) {
        b->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
        connect(b, &QPushButton::clicked, this, [this] { RefreshStatistic(); });
    }

    p_tanar = pickPanel("p_tanar", "l_tanar", QStringLiteral("Oktató :"), "e_tanar_id", "e_tanar_name",
                        &l_tanar, &e_tanar_id, &e_tanar_name);
    p_felhasznalo = pickPanel("p_felhasznalo", "l_felhasznalo", QStringLiteral("Felhasználó :"), "e_felhaszn",
                              "e_felhaszn_name", &l_felhasznalo, &e_felhaszn, &e_felhaszn_name);
    p_arkat = pickPanel("p_arkat", "l_arkat", QStringLiteral("Árkategória :"), "e_stat_arkatid",
                        "e_stat_arkatname", &l_arkat, &e_stat_arkatid, &e_stat_arkatname);
    psf_raktar = pickPanel("psf_raktar", "l_raktar", QStringLiteral("Raktár :"), "e_raktid", "e_raktname",
                           &l_raktar, &e_raktid, &e_raktname);
    p_ugyfcsop = pickPanel("p_ugyfcsop", "l_ugyfcsop", QStringLiteral("Ügyfélcsoport :"), "e_s_ucsop",
                           "e_s_ucsopname", &l_ugyfcsop, &e_s_ucsop, &e_s_ucsopname);
    p_cikk = pickPanel("p_cikk", "l_cikk", QStringLiteral("Termék :"), "e_scikk", "e_scikkname", &l_cikk,
                       &e_scikk, &e_scikkname);
    p_penztar = pickPanel("p_penztar", "l_penztar", QStringLiteral("Pénztár :"), "e_penztar",
                          "e_penztar_name", &l_penztar, &e_penztar, &e_penztar_name);
    p_klub = pickPanel("p_klub", "l_klub", QStringLiteral("Klub :"), "e_klubid", "e_klubname", &l_klub,
                       &e_klubid, &e_klubname);

    // The look-ups run over the lists of the screens that own them, asked for when a key opens one.
    auto pick = [this](QLineEdit* id, QLineEdit* name, std::function<DataSet*()> list, const char* key,
                       const char* display) {
        // The list is passed as a function and not as a pointer, because the screen that owns it
        // may not be built yet; most of these functions return null in that case.
        auto p = new PickField(id, name, std::move(list), QString::fromLatin1(key),
                               QString::fromLatin1(display), this);
        // Every change in a pick field runs the statistic again. Before a definition is loaded
        // this does nothing, as RefreshStatistic returns at once.
        connect(p, &PickField::changed, this, [this] { RefreshStatistic(); });
        m_picks << p;
        return p;
    };
    pick(
        e_tanar_id, e_tanar_name, [] { return FR_azon_ugyfelek ? FR_azon_ugyfelek->ao_dolgozok : nullptr; },
        "u_id", "name")
        ->setQuickFilter(QStringLiteral("uk_id=5 OR uk_id=6 OR uk_id=7"));
    pick(
        e_felhaszn, e_felhaszn_name,
        [] {
            // The logins' screen keeps the logins in its qlQ once it is built.
            return ScreenListOrOwn(
                QStringLiteral("FR_jogosultsag"), QStringLiteral("qlQ"), QStringLiteral("statistics_qlQ"),
                QStringLiteral("ql_id"),
                Sql(QStringLiteral("select ql_id, ql_name from kv_quicklogin order by ql_name")));
        },
        "ql_id", "ql_name");
    pick(
        e_stat_arkatid, e_stat_arkatname, [] { return PriceCategoryList(); }, "ak_id", "ak_nev");
    pick(
        e_raktid, e_raktname, [] { return FR_raktar ? FR_raktar->raktQ : nullptr; }, "rakt_id", "rakt_name");
    pick(
        e_s_ucsop, e_s_ucsopname, [] { return FR_ugyfelcsop ? FR_ugyfelcsop->ucsopQ : nullptr; }, "ucs_id",
        "ucs_csoport");
    pick(
        e_scikk, e_scikkname, [] { return FR_termekek ? FR_termekek->cikkQ : nullptr; }, "c_id", "c_name");
    pick(
        e_penztar, e_penztar_name, [] { return FR_penztarak ? FR_penztarak->penztarakQ : nullptr; }, "pz_id",
        "pz_name");
    pick(
        e_klubid, e_klubname, [] { return FR_klubok ? FR_klubok->klubQ : nullptr; }, "ki_id", "ki_name");

    // The whole bar stays hidden until LoadDefinition shows the panels that a definition asks for.
    for (KvPanel* p : panels())
        p->hide();
    p_stat_filter->hide();
}

// This list drives hiding and placing. A new panel missing from it would be neither hidden when
// the definition changes nor moved to its place by relayout.
QList<KvPanel*> TFR_statisztika::panels() const {
    // In the order in which they stand in the bar.
    return {p_onedate,  p_stat_date, p_tanar, p_felhasznalo, p_arkat,
            psf_raktar, p_ugyfcsop,  p_cikk,  p_penztar,     p_klub};
}

// Places everything from the top down: the head, the filter bar, the option bar, then the tree and
// the result in the height that is left. It asks isHidden and not isVisible, because isVisible is
// false for every child while the frame itself is not on screen. It has to run after any change of
// what is shown or of the tree's width.
void TFR_statisztika::relayout() {
    int y = HeadHeight;
    if (!p_stat_filter->isHidden()) {
        // The shown panels from the left, on a new line where the next does not fit.
        int x = 0, row = 0;
        for (KvPanel* p : panels()) {
            if (p->isHidden())
                continue;
            // Panels of 184, 227 and 249 reach 660 and share a line; a fourth of 227 would end at
            // 887, beyond 676, and starts the next one. The test x > 0 keeps a panel that is too
            // wide from leaving an empty line before it.
            if (x > 0 && x + p->width() > FrameWidth) {
                x = 0;
                ++row;
            }
            p->move(x, 2 + row * PanelHeight);
            x += p->width();
        }
        // Two lines of panels make the bar 2 * 44 + 4 = 92 high, so what follows starts at 24 + 92
        // = 116.
        p_stat_filter->setGeometry(0, y, FrameWidth, (row + 1) * PanelHeight + 4);
        y += p_stat_filter->height();
    }
    if (!p_grafopt->isHidden()) {
        p_grafopt->move(0, y);
        y += OptionBarHeight;
    }
    const int h = FrameHeight - y;
    const int tw = m_treeWidth;
    tv_stat->setGeometry(0, y, tw, h);
    tv_stat->setVisible(tw > 0);
    // The grid and the chart panel get the same rectangle, since LoadDefinition shows only one of
    // them at a time.
    dbg_stat->setGeometry(tw, y, FrameWidth - tw, h);
    p_graf->setGeometry(tw, y, FrameWidth - tw, h);
    I_graf->setGeometry(0, 0, p_graf->width(), p_graf->height());
}

// Moves the widgets only. The chart is a picture drawn to the label's size, so a caller that wants
// it to fit the new width has to call RedrawChart afterwards.
void TFR_statisztika::SetTreeWidth(int width) {
    m_treeWidth = width;
    relayout();
}

// Any width but 0 closes the tree, the narrow strip included; from 0 it opens to 300. While the
// width is 0 no mouse move brings the tree back, because it is hidden and the event filter does
// not count it as open.
void TFR_statisztika::ToggleTree() {
    SetTreeWidth(m_treeWidth == 0 ? TreeWide : 0);
    RedrawChart();
}

// Narrows the tree when the mouse is over the result and widens it when the mouse is over the
// tree. Events are only watched: each one goes on to the base class, so clicks and scrolling work
// as usual.
bool TFR_statisztika::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        // Open means neither closed nor already narrow, so the layout is done once on entering and
        // not on every move. The width of 20 that PrintGraph sets counts as open too.
        const bool open = m_treeWidth != 0 && m_treeWidth != TreeNarrow;
        if (watched == dbg_stat->viewport() && open) {
            SetTreeWidth(TreeNarrow);
        } else if (watched == tv_stat->viewport() && m_treeWidth != TreeWide) {
            // The chart is not redrawn here: its picture is aligned to the left and is cut off at
            // the right until the mouse returns to it.
            SetTreeWidth(TreeWide);
        } else if (watched == I_graf && open) {
            SetTreeWidth(TreeNarrow);
            RedrawChart();
        }
    }
    return TFrameBase::eventFilter(watched, event);
}

void TFR_statisztika::FrameShown() {
    if (!statQ->isOpen())
        DrawEmptyGraph();
    F_rep->qr.setDataSet(statQ);
    for (QCheckBox* box : {cb_point, cb_line, cb_lagrange, cb_bezier}) {
        // The blocker keeps the boxes from sending any signal while they go back to the starting
        // choice, the line alone.
        const QSignalBlocker quiet(box);
        box->setChecked(box == cb_line);
    }
    BuildTree();
}

// ---- The tree -----------------------------------------------------------------------------------------

QString TFR_statisztika::DefinitionFolder() const {
    return StatDefinitionFolder(F_Main->ListDir, F_Main->LanguageCode);
}

// Clearing deletes the items and with them the current choice. Definition and LastOpened stay, so
// the loaded statistic can still be refreshed.
void TFR_statisztika::BuildTree() {
    tv_stat->clear();
    AddFolder(nullptr, DefinitionFolder());
}

// Reads the folder and, by calling itself, all folders below it, so the whole tree is filled at
// once. A null parent means the top level.
void TFR_statisztika::AddFolder(QTreeWidgetItem* parent, const QString& folder) {
    // Each item keeps its path below the definition folder: "c.ini" under "y" under "x" stores
    // "x/y/c.ini". tv_statClick puts the definition folder before it to get the file.
    const QString base = parent ? parent->data(0, RelativePathRole).toString() + QLatin1Char('/') : QString();
    for (const StatFolderEntry& e : StatFolderEntries(folder)) {
        auto item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tv_stat);
        item->setText(0, e.name);
        item->setData(0, RelativePathRole, base + e.name);
        item->setIcon(0, treeIcon(e.folder ? 1 : 2));
        if (e.folder)
            AddFolder(item, folder + QLatin1Char('/') + e.name);
    }
}

// Climbs from the node to the top and puts each caption in front, so the list runs from the
// outermost folder to the file, as in x, y, c.ini.
QString TFR_statisztika::NodePath(const QTreeWidgetItem* node) {
    QStringList captions;
    for (const QTreeWidgetItem* n = node; n; n = n->parent())
        captions.prepend(n->text(0));
    return StatNodePath(captions);
}

void TFR_statisztika::tv_statClick() {
    QTreeWidgetItem* node = tv_stat->currentItem();
    if (!node)
        return;
    const QString nodePath = NodePath(node);
    const QString full = DefinitionFolder() + QLatin1Char('/') + node->data(0, RelativePathRole).toString();
    // Folders and files that have vanished since the tree was built are passed over. A click on
    // the definition opened last does nothing either; a new run of it comes from the reload
    // buttons or a pick field.
    if (!QFileInfo(full).isFile() || full == LastOpened)
        return;
    LastOpened = full;
    DefinitionName = StatDefinitionName(nodePath);
    LoadDefinition(full);
}

// Reads the definition, shows the widgets it needs and runs it. The layout has to come before the
// run, because a chart is drawn to the size the label has at that moment.
void TFR_statisztika::LoadDefinition(const QString& path) {
    Definition = StatDefinition::Read(path);
    // An open grid filter was made for the rows of the earlier statistic, so it is closed before
    // the new one loads.
    if (FR_filter && FR_filter->isVisible())
        FR_filter->sp_filter_closeClick();
    FilterPresent = Definition.hasFilters();
    const QList<KvPanel*> all = panels();
    // The panels in the order in which a filter entry is tested against their names.
    const QList<std::pair<StatPanel, KvPanel*>> byName = {
        {StatPanel::Arkat, p_arkat},       {StatPanel::Date, p_stat_date}, {StatPanel::Penztar, p_penztar},
        {StatPanel::Ucsop, p_ugyfcsop},    {StatPanel::Onedt, p_onedate},  {StatPanel::Rakt, psf_raktar},
        {StatPanel::Login, p_felhasznalo}, {StatPanel::Klub, p_klub},      {StatPanel::Cikk, p_cikk},
        {StatPanel::Tanar, p_tanar}};
    // All panels are hidden first; otherwise those of the earlier definition would stay beside the
    // new ones.
    for (KvPanel* p : all)
        p->hide();
    if (FilterPresent) {
        for (const auto& [panel, widget] : byName)
            if (Definition.showsPanel(panel))
                widget->show();
        p_stat_filter->show();
    } else {
        p_stat_filter->hide();
    }
    if (Definition.isChart()) {
        dbg_stat->hide();
        p_grafopt->show();
        p_graf->show();
    } else {
        p_grafopt->hide();
        p_graf->hide();
        dbg_stat->show();
    }
    relayout();
    RefreshStatistic();
}

void TFR_statisztika::RefreshStatistic() {
    if (!Definition.isLoaded())
        return;
    if (Definition.isChart())
        LoadChart();
    else
        LoadList();
}

// ---- A run --------------------------------------------------------------------------------------------

StatFilterValues TFR_statisztika::FilterValues() const {
    // The values of all panels are read, the hidden ones too, and a hidden panel keeps what was
    // entered under an earlier definition. The login is passed as the name shown, while the other
    // pick fields give their number.
    StatFilterValues v;
    v.arkat = EditNumber(e_stat_arkatid);
    v.penztar = EditNumber(e_penztar);
    v.ucsop = EditNumber(e_s_ucsop);
    v.rakt = EditNumber(e_raktid);
    v.klub = EditNumber(e_klubid);
    v.cikk = EditNumber(e_scikk);
    v.tanar = EditNumber(e_tanar_id);
    v.tol = dt_stat_tol->date();
    v.ig = dt_stat_ig->date();
    v.onedt = dt_one->date();
    v.login = e_felhaszn_name->text();
    return v;
}

// Fills the current filter values into one statement. On a refusal it has already shown the
// message, with the file, the key and the refused part, so callers only have to stop. The key
// serves the message alone.
bool TFR_statisztika::FillPlaceholders(const QString& text, const QString& key, Sql* out) {
    QString refused;
    if (StatSql::Fill(text, FilterValues(), out, &refused))
        return true;
    F_Main->AddMessage(
        QStringLiteral("stat_glued"), 0, true,
        QStringLiteral(" (%1, %2: %3)").arg(QFileInfo(Definition.path).fileName(), key, refused));
    return false;
}

// Runs the preparation statements in order and stops at the first that fails; those before it have
// been executed by then. One entry may hold several statements, so it is split and each is filled
// and run by itself.
bool TFR_statisztika::RunPrepStatements() {
    for (int i = 0; i < Definition.prepStatements.size(); ++i) {
        // Entries are counted from 1 in messages: the first is "temp1".
        const QString key = QStringLiteral("temp%1").arg(i + 1);
        for (const QString& statement : StatSql::Split(Definition.prepStatements[i])) {
            Sql sql;
            if (!FillPlaceholders(statement, key, &sql))
                return false;
            QString error;
            temps->connection()->forgetPrepared(sql.text());
            if (!temps->execute(sql, &error)) {
                // When the database gives no reason, the message shows the key and the statement
                // with its values instead of an empty text.
                ShowDbErrorText(error.isEmpty() ? QStringLiteral("%1: %2").arg(key, sql.rendered()) : error);
                return false;
            }
        }
    }
    return true;
}

void TFR_statisztika::showSeconds(double seconds) {
    l_stat_delay->setText(HuLocale().toString(seconds, 'f', 3));
}

// Closes both results, so that export and print, which ask whether statQ is open, do not take rows
// of an earlier run for the current one.
void TFR_statisztika::listFailed() {
    statQ->close();
    sumQ->close();
}

// Runs a list statistic: preparation statements, main query, optional summary, then the columns
// and the report's groups. A failure at any of the statements leaves both results closed.
void TFR_statisztika::LoadList() {
    const StatDefinition& d = Definition;
    // A filter left from the earlier result could name fields that the new one lacks, so it is
    // removed before the query runs.
    statQ->setFilter(QString());
    statQ->setFiltered(false);
    l_stattitle->setText(QStringLiteral("( %1 )").arg(d.title));
    if (!RunPrepStatements())
        return listFailed();

    Sql query;
    if (d.hasFilters()) {
        if (!FillPlaceholders(d.query, QStringLiteral("Query"), &query))
            return listFailed();
    } else {
        // Without filter entries the statement runs as it is written.
        query = Sql(d.query);
    }
    QElapsedTimer timer;
    timer.start();
    QString error;
    statQ->connection()->forgetPrepared(query.text());
    SqlSelect(statQ, query, error);
    // Only the selects are timed, not the preparation statements. The timer starts again for the
    // summary and its time is added: 800 ms and 450 ms give 1.25 seconds.
    double seconds = timer.elapsed() * 0.001;
    if (!error.isEmpty()) {
        ShowDbErrorText(error);
        return listFailed();
    }
    if (!d.summary.trimmed().isEmpty()) {
        Sql summary;
        if (!FillPlaceholders(d.summary, QStringLiteral("Summary"), &summary))
            return listFailed();
        timer.restart();
        sumQ->connection()->forgetPrepared(summary.text());
        SqlSelect(sumQ, summary, error);
        seconds += timer.elapsed() * 0.001;
        if (!error.isEmpty()) {
            ShowDbErrorText(error);
            return listFailed();
        }
    } else {
        // Without a summary the one of the earlier definition must go, as PrintList hands sumQ to
        // the report.
        sumQ->close();
    }
    showSeconds(seconds);

    QList<DataSetModel::Column> columns;
    // Picture columns are left out of the grid.
    for (const S_stat_cols& c : d.columns)
        if (!c.picture)
            columns.append({c.field, c.label, c.width});
    // A definition without list columns shows every field of its result.
    dbg_stat->setColumns(columns);
    F_rep->SetUpGroups(d);
}

void TFR_statisztika::ExportToXls() {
    if (!Definition.isExportable()) {
        F_Main->AddMessage(QStringLiteral("stat_egr"), 0, true);
        return;
    }
    if (!statQ->isOpen())
        return;
    int rows = statQ->recordCount();
    // A sheet holds 1048575 rows below its title row. A longer result is announced and cut to that
    // number, and the export goes on.
    if (rows > StatExportMaxRows) {
        F_Main->AddMessage(QStringLiteral("stat_oe"), 1, true);
        rows = StatExportMaxRows;
    }
    const QString path = StatExportPath(F_Main->ExeDir, F_Main->WorkstationName, DefinitionName);
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = WriteStatWorkbook(path, *statQ, StatExportTitles(*statQ, dbg_stat), rows, &error);
    // The cursor is restored before any message appears, so that the user does not meet the
    // message under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!written) {
        F_Main->AddMessage(QStringLiteral("stat_experr"), 0, true, QStringLiteral(" (%1)").arg(error));
        return;
    }
    // The file is already written here, so a failure to open it is reported but does not stop the
    // message that the export is done.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        F_Main->AddMessage(QStringLiteral("stat_nopen"), 0, true, QStringLiteral(" (%1)").arg(path));
    F_Main->AddMessage(QStringLiteral("stat_exp"), 1, true);
}

// Prints the open list through F_rep. The filters in force are collected as lines of label and
// value, those of the grid filter apart from those of the panels. Nothing happens for a chart or
// without an open result.
void TFR_statisztika::PrintList() {
    if (Definition.isChart() || !statQ->isOpen())
        return;
    QList<TF_rep::FilterLine> gridLines, panelLines;
    const bool gridFiltered = FR_filter && FR_filter->IsFilteredBy(statQ);
    if (gridFiltered)
        for (const KV_FF& row : FR_filter->FilterRows())
            if (row.label && row.from && row.to)
                gridLines.append(
                    {row.label->text(), row.from->text() + QStringLiteral(" - ") + row.to->text()});
    // Hidden panels are skipped, since their values do not belong to this definition. Of the shown
    // ones the teacher, period, customer group and club panels give a line.
    if (!p_stat_filter->isHidden()) {
        auto idName = [](QLineEdit* id, QLineEdit* name) {
            return id->text() + QStringLiteral(" - ") + name->text();
        };
        if (!p_tanar->isHidden())
            panelLines.append(
                {F_Main->GetLngText(QStringLiteral("sta_tanar")), idName(e_tanar_id, e_tanar_name)});
        if (!p_stat_date->isHidden())
            panelLines.append(
                {F_Main->GetLngText(QStringLiteral("datum")),
                 HuShortDate(dt_stat_tol->date()) + QStringLiteral(" - ") + HuShortDate(dt_stat_ig->date())});
        if (!p_ugyfcsop->isHidden())
            panelLines.append(
                {F_Main->GetLngText(QStringLiteral("ucsop")), idName(e_s_ucsop, e_s_ucsopname)});
        if (!p_klub->isHidden())
            panelLines.append({F_Main->GetLngText(QStringLiteral("sta_klub")), idName(e_klubid, e_klubname)});
    }
    QString missing;
    F_rep->qr.setDataSet(statQ);
    if (!F_rep->Build(Definition, sumQ, gridFiltered, gridLines, panelLines, F_Main->SignatureSize,
                      &missing)) {
        F_Main->AddMessage(QStringLiteral("stat_nofld"), 0, true, QStringLiteral(" (%1)").arg(missing));
        return;
    }
    {
        // The block destroys the dialog before ClearRunTime changes the report, because the dialog
        // works on F_rep->qr.
        rpt::PreviewDialog dialog(F_rep->qr, QString(), F_Main);
        dialog.setWindowTitle(Definition.title);
        // With no pages the dialog is not opened; its own message tells the user why.
        if (dialog.pageCount() == 0)
            F_Main->AddMessage(QStringLiteral("stat_rep"), 0, true,
                               QStringLiteral(" (%1)").arg(dialog.message()));
        else
            Dialogs::RunModal(&dialog);
    }
    F_rep->ClearRunTime();
}

// ---- Charts -------------------------------------------------------------------------------------------

uint32_t TFR_statisztika::CurveFlags() const {
    // The boxes are independent and their flags are joined, so one series can be drawn as points
    // and several curves at once. With no box ticked the result is 0.
    uint32_t flags = 0;
    if (cb_point->isChecked())
        flags |= GRAPH_CROSSES;
    if (cb_line->isChecked())
        flags |= GRAPH_POLYLINE;
    if (cb_lagrange->isChecked())
        flags |= GRAPH_LAGRANGE;
    if (cb_bezier->isChecked())
        flags |= GRAPH_BEZIER;
    return flags;
}

// Removes the series loaded so far, so a chart is never left half filled, and keeps PrintGraph
// from running until a load succeeds.
void TFR_statisztika::chartFailed() {
    F_Main->ChartSeries.clear();
    m_chartReady = false;
    DrawEmptyGraph();
}

// Loads each series of the definition into F_Main->ChartSeries and draws them. m_chartReady is
// false during the load and turns true only at the end, so every early return leaves the chart
// unprintable.
void TFR_statisztika::LoadChart() {
    const StatDefinition& d = Definition;
    l_stat_title->setText(d.chartTitle);
    l_stattitle->setText(QStringLiteral("( %1 )").arg(d.title));
    m_chartReady = false;
    if (!RunPrepStatements())
        return chartFailed();
    ChartSeriesList& series = F_Main->ChartSeries;
    series.clear();
    series.xTitle = d.xTitle;
    series.yTitle = d.yTitle;
    DataSet* q = F_Main->grafQ;
    for (int i = 0; i < d.series.size(); ++i) {
        const S_stat_series& s = d.series[i];
        const QString key = QStringLiteral("Graph%1").arg(i + 1);
        // The statement is taken as written, and only a definition with filter entries has it
        // replaced by the filled form.
        Sql sql(s.sql);
        if (d.hasFilters() && !FillPlaceholders(s.sql, key, &sql))
            return chartFailed();
        QElapsedTimer timer;
        timer.start();
        QString error;
        q->connection()->forgetPrepared(sql.text());
        SqlSelect(q, sql, error);
        // Each series overwrites the time of the one before, unlike a list, where the times are
        // added.
        showSeconds(timer.elapsed() * 0.001);
        if (!error.isEmpty()) {
            ShowDbErrorText(error);
            return chartFailed();
        }
        const int rows = q->isOpen() ? q->recordCount() : 0;
        // A series needs at least three rows. A shorter one is reported and skipped while the
        // others still load, so a chart can be ready with no series in it; it is then drawn empty.
        if (rows <= 2) {
            F_Main->AddMessage(QStringLiteral("e_nedat"), 0, true, QStringLiteral(" (%1)").arg(s.name));
            continue;
        }
        // The columns are found by the names x and y, so their order in the select does not
        // matter. A missing one fails the whole chart.
        const int xi = q->fieldIndex(QStringLiteral("x")), yi = q->fieldIndex(QStringLiteral("y"));
        if (xi < 0 || yi < 0) {
            F_Main->AddMessage(QStringLiteral("stat_xy"), 0, true,
                               QStringLiteral(" (%1: %2)").arg(key, s.name));
            return chartFailed();
        }
        if (!series.append(rows, s.colour, s.name, CurveFlags())) {
            F_Main->AddMessage(QStringLiteral("e_nomem"), 0, true);
            return chartFailed();
        }
        std::vector<GRAPHPOINT>& points = series.at(series.count() - 1).points;
        for (int r = 0; r < rows; ++r) {
            // One value that is no number or does not fit 32 bits fails the whole chart, while a
            // NULL is taken as 0.
            if (!wholeValue(q->valueAt(r, xi), &points[size_t(r)].x) ||
                !wholeValue(q->valueAt(r, yi), &points[size_t(r)].y)) {
                F_Main->AddMessage(QStringLiteral("stat_xy"), 0, true,
                                   QStringLiteral(" (%1: %2)").arg(key, s.name));
                return chartFailed();
            }
        }
    }
    q->close();
    m_chartReady = true;
    RedrawChart();
}

// Draws again from the points kept in memory without running a query. It is needed after each
// change of the label's size or of the curve flags.
void TFR_statisztika::RedrawChart() {
    if (F_Main->ChartSeries.isEmpty())
        DrawEmptyGraph();
    else
        DrawGraph();
}

void TFR_statisztika::DrawGraph() {
    QImage image = chartImage(I_graf->size(), Qt::black);
    {
        // The block ends the canvas before the image is turned into a pixmap, so that nothing is
        // still painting on it.
        diraraze::PainterCanvas canvas(&image);
        F_Main->DrawAllGraphs(&image, &canvas);
    }
    I_graf->setPixmap(QPixmap::fromImage(image));
}

void TFR_statisztika::DrawEmptyGraph() {
    I_graf->setPixmap(QPixmap::fromImage(chartImage(I_graf->size(), Qt::black)));
}

// Draws for paper: on white instead of black, through DrawLastGraph where the screen uses
// DrawAllGraphs. The picture goes to the print form and takes its size from the label on screen.
void TFR_statisztika::DrawPrintGraph() {
    QImage image = chartImage(I_graf->size(), Qt::white);
    {
        diraraze::PainterCanvas canvas(&image);
        F_Main->DrawLastGraph(&image, &canvas);
    }
    F_grafprint->SetPicture(image);
}

void TFR_statisztika::DrawEmptyPrintGraph() {
    F_grafprint->SetPicture(chartImage(I_graf->size(), Qt::white));
}

// Serves all four boxes. The new flags go to the series already loaded, so the curves change
// without a query.
void TFR_statisztika::cb_pointClick() {
    F_Main->ChartSeries.setFlags(CurveFlags());
    RedrawChart();
}

void TFR_statisztika::PrintGraph() {
    // A list definition, or a chart whose last load failed, is not printed.
    if (Definition.isExportable() || !m_chartReady)
        return;
    F_grafprint->SetTitle(Definition.chartTitle);
    // The tree shrinks to 20 so that the chart label grows to 676 - 20 = 656, the width of the
    // printed picture. This has to come before the drawing, which reads the label's size.
    SetTreeWidth(20);
    RedrawChart();
    if (F_Main->ChartSeries.isEmpty())
        DrawEmptyPrintGraph();
    else
        DrawPrintGraph();
    rpt::PreviewDialog dialog(F_grafprint->qr_graph, QString(), F_Main);
    dialog.setWindowTitle(Definition.chartTitle);
    Dialogs::RunModal(&dialog);
}

// ---- The button frame ---------------------------------------------------------------------------------

TFR_statisztikabutt::TFR_statisztikabutt() : TButtonFrameBase("TFR_statisztikabutt", "FR_statisztikabutt") {
    // Buttons 5 and 8 get a name but no action. The handlers look up FR_statisztika when a key is
    // pressed, not when this frame is built.
    gb_statmuv = CreateGroup("gb_statmuv", QStringLiteral("[ Statisztika műveletek ]"));
    sb_stat_1 = AddKeyButton(1, "sb_stat_1", QStringLiteral("F1 - Keresés"),
                             [this](QObject* s) { sb_stat_1Click(s); });
    sb_stat_2 = AddKeyButton(2, "sb_stat_2", QStringLiteral("F2 - Óraadók statisztika"),
                             [this](QObject* s) { sb_stat_2Click(s); });
    sb_stat_3 = AddKeyButton(3, "sb_stat_3", QStringLiteral("F3 - Statisztikák Lista "),
                             [](QObject*) { FR_statisztika->ToggleTree(); });
    sb_stat_4 = AddKeyButton(4, "sb_stat_4", QStringLiteral("F4 - Újrarajzolás"),
                             [](QObject*) { FR_statisztika->RedrawChart(); });
    sb_stat_5 = NameKeyButton(5, "sb_stat_5");
    sb_stat_6 = AddKeyButton(6, "sb_stat_6", QStringLiteral("F6 - Diraraze nyomtatás"),
                             [](QObject*) { FR_statisztika->PrintGraph(); });
    sb_stat_7 = AddKeyButton(7, "sb_stat_7", QStringLiteral("F7 - Nyomtatás"),
                             [](QObject*) { FR_statisztika->PrintList(); });
    sb_stat_8 = NameKeyButton(8, "sb_stat_8");
    sb_stat_9 = AddKeyButton(9, "sb_stat_9", QStringLiteral("F9 - Statisztika exportálás"),
                             [](QObject*) { FR_statisztika->ExportToXls(); });
    // F10 and F11 act on a click only: they stay out of the function-key table.
    sb_stat_10 = NameKeyButton(10, "sb_stat_10", QStringLiteral("F10 - Napi statisztika"));
    connect(sb_stat_10, &QPushButton::clicked, this, [this] { sb_stat_10Click(sb_stat_10); });
    sb_stat_11 = NameKeyButton(11, "sb_stat_11", QStringLiteral("F11 - Körlevél"));
    connect(sb_stat_11, &QPushButton::clicked, this, [this] { sb_stat_11Click(sb_stat_11); });
    sb_stat_12 = AddKeyButton(12, "sb_stat_12", QStringLiteral("F12 - Média"),
                              [this](QObject* s) { sb_stat_12Click(s); });
}

void TFR_statisztikabutt::sb_stat_1Click(QObject*) {
    // The filter works on the rows of the list, so without an open result the key does nothing.
    if (!FR_statisztika->statQ->isOpen())
        return;
    FR_filter->ForgetGrid();
    FR_filter->ToggleForGrid(FR_statisztika->dbg_stat);
}

void TFR_statisztikabutt::sb_stat_2Click(QObject*) {
    F_Main->ShowFrames(FindForm(QStringLiteral("FR_OraadokStat")),
                       FindForm(QStringLiteral("FR_OraadokStat_Butt")));
}

void TFR_statisztikabutt::sb_stat_10Click(QObject*) {
    // A disabled button sends no click by itself; the test also covers a direct call of the
    // handler. The same holds for sb_stat_11Click.
    if (sb_stat_10->isEnabled())
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_napistat")),
                           FindForm(QStringLiteral("FR_napistat_butt")));
}

void TFR_statisztikabutt::sb_stat_11Click(QObject*) {
    if (sb_stat_11->isEnabled())
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_email")), FindForm(QStringLiteral("FR_email_butt")));
}

void TFR_statisztikabutt::sb_stat_12Click(QObject*) {
    F_Main->ShowFrames(FindForm(QStringLiteral("FR_Media")), FindForm(QStringLiteral("FR_Media_Butt")));
}
