/*
 * Turns the chosen period, grouping, measure and clubs into the series of a bar chart, and
 * separately fills in the figures of a single day. RefreshChart() finds the ticked measure and
 * grouping and calls the macro-generated method for that pair; it calls build(), which fills one
 * MeasureRequest and hands it to runSeries() for the own club and, when comparing, again for the
 * second club. Statements travel through the shared F_Main->SqlText, which has to be set just
 * before SqlRun(). The setting boxes, the timer and FrameShown() write to the same period pickers,
 * and build() reads whatever these hold at that moment.
 */
#include "napistat.h"

#include "barchart.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "forms.h"
#include "hulocale.h"
#include "klubok.h"
#include "main.h"
#include "penztarak.h"
#include "screenhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimeEdit>
#include <QTimer>
#include <algorithm>

TFR_napistat* FR_napistat = nullptr;
TFR_napistat_butt* FR_napistat_butt = nullptr;

namespace {

QTimeEdit* TimePicker(QWidget* parent, const char* name, const QRect& geometry) {
    auto t = Ctl<QTimeEdit>(parent, name, "TDateTimePicker", geometry);
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    return t;
}

QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto r = Ctl<QRadioButton>(parent, name, "TRadioButton", geometry);
    r->setText(caption);
    return r;
}

// A figure of the day: its caption and its right-aligned field.
QLabel* Figure(QWidget* parent, const char* labelName, const QString& caption, const char* fieldName, int x,
               int y, const QString& hint = QString()) {
    // The caption takes 100 pixels and the field the next 72, so a figure at x = 188 has its field
    // from 288 to 360, just clear of the column that starts at 368.
    Label(parent, labelName, caption, QRect(x, y + 1, 100, 16));
    QLabel* f = StaticText(parent, fieldName, QStringLiteral("0"), QRect(x + 100, y, 72, 18));
    f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setFrameShape(QFrame::StyledPanel);
    f->setToolTip(hint);
    SetShowsData(f);
    return f;
}

// The current hour and minute.
QTime HourAndMinute() {
    // Seconds are dropped to match the HH:mm pickers: 14:37:52 becomes 14:37:00, and the timer's
    // ticks within one minute set an equal time.
    const QTime t = Clock::time();
    return QTime(t.hour(), t.minute());
}

} // namespace

TFR_napistat::TFR_napistat() : TFrameBase("TFR_napistat", "FR_napistat") {
    // Each series has its own query: latogatokQ feeds series 0, the own club, and latogatokQ2
    // feeds series 1, the compared club.
    latogatokQ = ScreenList(this, "latogatokQ");
    latogatokQ2 = ScreenList(this, "latogatokQ2");

    // Period.
    gb_napi_idopont =
        GroupBox(this, "gb_napi_idopont", QStringLiteral("[ Időpont szűrés ]"), QRect(0, 0, 215, 172));
    Label(gb_napi_idopont, "l_napi_dtol", QStringLiteral("Dátumtól :"), QRect(8, 24, 82, 16));
    dt_napi_dtol = DateTimePicker(gb_napi_idopont, "dt_napi_dtol", QRect(92, 21, 112, 21));
    Label(gb_napi_idopont, "l_napi_dig", QStringLiteral("Dátumig :"), QRect(8, 53, 82, 16));
    dt_napi_dig = DateTimePicker(gb_napi_idopont, "dt_napi_dig", QRect(92, 50, 112, 21));
    Label(gb_napi_idopont, "l_napi_ttol", QStringLiteral("Időponttól :"), QRect(8, 82, 82, 16));
    dt_napi_ttol = TimePicker(gb_napi_idopont, "dt_napi_ttol", QRect(92, 79, 70, 21));
    Label(gb_napi_idopont, "l_napi_tig", QStringLiteral("Időpontig :"), QRect(8, 111, 82, 16));
    dt_napi_tig = TimePicker(gb_napi_idopont, "dt_napi_tig", QRect(92, 108, 70, 21));
    cb_eveleje =
        CheckBox(gb_napi_idopont, "cb_eveleje", QStringLiteral("Év elejétől"), QRect(6, 142, 100, 18));
    cb_followt =
        CheckBox(gb_napi_idopont, "cb_followt", QStringLiteral("Idő követés"), QRect(108, 142, 102, 18));

    // Grouping.
    gb_napi_csop =
        GroupBox(this, "gb_napi_csop", QStringLiteral("[ Csoportosítás ]"), QRect(217, 0, 200, 172));
    // Each row holds the addresses of the members that the loop below fills, next to the names and
    // the caption. The yearly grouping has no filter list, hence its null pointers, which the loop
    // tests before it creates a combo box.
    const struct {
        QRadioButton** radio;
        const char* name;
        const char* caption;
        QComboBox** list;
        const char* listName;
    } groupings[] = {{&rb_napok, "rb_napok", "Napi", &cb_napok, "cb_napok"},
                     {&rb_heti, "rb_heti", "Heti", &cb_heti, "cb_heti"},
                     {&rb_havi, "rb_havi", "Havi", &cb_havi, "cb_havi"},
                     {&rb_negyedeves, "rb_negyedeves", "Negyedéves", &cb_negyedev, "cb_negyedev"},
                     {&rb_eves, "rb_eves", "Éves", nullptr, nullptr}};
    // The rows are 29 pixels apart, at y = 22, 51, 80, 109 and 138; each list sits two pixels
    // above its radio button to line up with the text.
    int y = 22;
    for (const auto& g : groupings) {
        *g.radio = Radio(gb_napi_csop, g.name, QString::fromUtf8(g.caption), QRect(8, y, 90, 18));
        connect(*g.radio, &QRadioButton::clicked, this, &TFR_napistat::RefreshChart);
        if (g.list)
            *g.list = ComboBox(gb_napi_csop, g.listName, QRect(100, y - 2, 92, 21));
        y += 29;
    }
    // setChecked() does not emit clicked, so this default starts no chart while the constructor is
    // still running and the club fields and the chart do not exist yet.
    rb_napok->setChecked(true);
    // This signal also fires when a program changes the index. Code that refills or resets the
    // list therefore has to block its signals, as fillFilterLists() and FrameShown() do, or it
    // would run the chart's queries.
    connect(cb_napok, &QComboBox::currentIndexChanged, this, &TFR_napistat::RefreshChart);

    // Settings.
    gb_napi_beall =
        GroupBox(this, "gb_napi_beall", QStringLiteral("[ Beállítások]"), QRect(419, 0, 257, 172));
    Label(gb_napi_beall, "l_nsklub", QStringLiteral("Saját klub :"), QRect(8, 18, 160, 14));
    e_nsklubid = Edit(gb_napi_beall, "e_nsklubid", QRect(8, 33, 32, 21));
    e_nsklubname = Edit(gb_napi_beall, "e_nsklubname", QRect(42, 33, 207, 21));
    Label(gb_napi_beall, "l_nsklub2", QStringLiteral("Összehasonlított klub :"), QRect(8, 58, 160, 14));
    e_nsklubid2 = Edit(gb_napi_beall, "e_nsklubid2", QRect(8, 73, 32, 21));
    e_nsklubname2 = Edit(gb_napi_beall, "e_nsklubname2", QRect(42, 73, 207, 21));
    for (QLineEdit* e : {e_nsklubid, e_nsklubname, e_nsklubid2, e_nsklubname2}) {
        e->setReadOnly(true);
        SetShowsData(e);
    }
    rb_latogat = Radio(gb_napi_beall, "rb_latogat", QStringLiteral("Látogatók"), QRect(8, 100, 120, 18));
    rb_ujreg = Radio(gb_napi_beall, "rb_ujreg", QStringLiteral("Új regisztráltak"), QRect(8, 119, 120, 18));
    rb_bevet = Radio(gb_napi_beall, "rb_bevet", QStringLiteral("Bevétel"), QRect(8, 138, 120, 18));
    rb_kiadas = Radio(gb_napi_beall, "rb_kiadas", QStringLiteral("Kiadás"), QRect(130, 100, 120, 18));
    rb_egyenleg = Radio(gb_napi_beall, "rb_egyenleg", QStringLiteral("Egyenleg"), QRect(130, 119, 120, 18));
    rb_ns_bufe = Radio(gb_napi_beall, "rb_ns_bufe", QStringLiteral("Büfé haszon"), QRect(130, 138, 120, 18));
    // Radio buttons exclude each other within one parent. The measures live in a different group
    // box from the groupings, so one of each can be ticked at the same time.
    rb_latogat->setChecked(true);
    cb_cimkek = CheckBox(gb_napi_beall, "cb_cimkek", QStringLiteral("Cimkék"), QRect(8, 153, 120, 18));
    cb_cimkek->setChecked(true);
    cb_osszehas =
        CheckBox(gb_napi_beall, "cb_osszehas", QStringLiteral("Összehasonlítás"), QRect(130, 153, 120, 18));
    // The pick field gets a function instead of the data set itself, because the club screen may
    // not exist yet when this constructor runs; the function then returns null. The compared club
    // and the register below follow the same pattern.
    m_club = new PickField(
        e_nsklubid, e_nsklubname, [] { return FR_klubok ? FR_klubok->klubQ : nullptr; },
        QStringLiteral("ki_id"), QStringLiteral("ki_name"), this);
    m_club2 = new PickField(
        e_nsklubid2, e_nsklubname2, [] { return FR_klubok ? FR_klubok->klubQ : nullptr; },
        QStringLiteral("ki_id"), QStringLiteral("ki_name"), this);

    // Daily figures.
    gb_napi_adatok =
        GroupBox(this, "gb_napi_adatok", QStringLiteral("[ Napi adatok ]"), QRect(0, 174, 548, 122));
    dt_ns_napi = DateTimePicker(gb_napi_adatok, "dt_ns_napi", QRect(8, 18, 112, 21));
    Label(gb_napi_adatok, "l_ns_penztar", QStringLiteral("Pénztár :"), QRect(130, 21, 56, 16));
    e_penztarns = Edit(gb_napi_adatok, "e_penztarns", QRect(188, 18, 32, 21));
    e_penztar_namens = Edit(gb_napi_adatok, "e_penztar_namens", QRect(222, 18, 200, 21));
    for (QLineEdit* e : {e_penztarns, e_penztar_namens}) {
        e->setReadOnly(true);
        SetShowsData(e);
    }
    m_register = new PickField(
        e_penztarns, e_penztar_namens, [] { return FR_penztarak ? FR_penztarak->penztarakQ : nullptr; },
        QStringLiteral("pz_id"), QStringLiteral("pz_name"), this);
    QWidget* g = gb_napi_adatok;
    kv_ns_reg = Figure(g, "l_ns_reg", QStringLiteral("Új regisztráltak :"), "kv_ns_reg", 8, 46);
    kv_ns_lat = Figure(g, "l_ns_lat", QStringLiteral("Látogatók :"), "kv_ns_lat", 8, 64);
    kv_ns_bentlevok = Figure(g, "l_ns_bentlevok", QStringLiteral("Bentlévők :"), "kv_ns_bentlevok", 8, 82);
    kv_ns_bevet = Figure(g, "l_ns_bevet", QStringLiteral("KP Bevétel :"), "kv_ns_bevet", 188, 46);
    kv_ns_kiad = Figure(g, "l_ns_kiad", QStringLiteral("KP Kiadás :"), "kv_ns_kiad", 188, 64);
    kv_ns_egyenleg = Figure(g, "l_ns_egyenleg", QStringLiteral("KP Egyenleg :"), "kv_ns_egyenleg", 188, 82,
                            QStringLiteral("KP Bevétel + KP Kiadás"));
    kv_nsbankk = Figure(g, "l_nsbankk", QStringLiteral("Bankkártya :"), "kv_nsbankk", 188, 100);
    kv_ns_ep = Figure(g, "l_ns_ep", QStringLiteral("Egészségp. :"), "kv_ns_ep", 368, 46);
    kv_ns_utal = Figure(g, "l_ns_utal", QStringLiteral("Utalás :"), "kv_ns_utal", 368, 64);
    kv_ns_utalv = Figure(g, "l_ns_utalv", QStringLiteral("Utalvány :"), "kv_ns_utalv", 368, 82);
    kv_ns_udulesicsekk =
        Figure(g, "l_ns_udulesicsekk", QStringLiteral("Üdülési csekk :"), "kv_ns_udulesicsekk", 368, 100);
    Label(this, "l_ns_osszbe", QStringLiteral("Össz. bevétel :"), QRect(554, 196, 120, 16));
    kv_ns_osszbe = StaticText(this, "kv_ns_osszbe", QStringLiteral("0"), QRect(554, 214, 118, 18));
    kv_ns_osszbe->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    kv_ns_osszbe->setFrameShape(QFrame::StyledPanel);
    kv_ns_osszbe->setToolTip(
        QStringLiteral("KP Bevétel + Bankkártya + Egészségp. + Utalás + Utalvány + Üdülési csekk"));
    SetShowsData(kv_ns_osszbe);

    // The chart across the bottom, its bars per page along the bottom edge.
    dbc_latogatok = Ctl<KvBarChart>(this, "dbc_latogatok", "TDBChart", QRect(0, 298, 676, 324));
    tb_pointperpage = Ctl<QSlider>(this, "tb_pointperpage", "TTrackBar", QRect(0, 624, 676, 22));
    tb_pointperpage->setOrientation(Qt::Horizontal);
    tb_pointperpage->setRange(0, 40);
    tb_pointperpage->setValue(15);
    tb_pointperpage->setTickPosition(QSlider::TicksBelow);
    // setValue(15) ran before the slider was connected, so the starting value is passed on by hand
    // here; later moves reach the chart through the signal.
    dbc_latogatok->SetPointsPerPage(tb_pointperpage->value());
    connect(tb_pointperpage, &QSlider::valueChanged, dbc_latogatok, &KvBarChart::SetPointsPerPage);

    tidokovet = new QTimer(this);
    tidokovet->setObjectName(QStringLiteral("tidokovet"));
    // The timer is only prepared here; cb_followtClick() starts and stops it. With ticks every
    // 5000 ms the shown minute trails the clock by about five seconds at most.
    tidokovet->setInterval(5000);
    connect(tidokovet, &QTimer::timeout, this, &TFR_napistat::tidokovetTimer);
    // A tick set by the program (the settings after start-up) runs the handler as a click does.
    connect(cb_eveleje, &QCheckBox::toggled, this, &TFR_napistat::cb_evelejeClick);
    connect(cb_followt, &QCheckBox::toggled, this, &TFR_napistat::cb_followtClick);
    // Without a main form the frame is still built, but its boxes are not set from the settings
    // and its filter lists do not follow a change of language.
    if (F_Main) {
        connect(F_Main, &TF_Main::FillFramesFromSettings, this, &TFR_napistat::applySettings);
        connect(F_Main, &TF_Main::LanguageChanged, this, &TFR_napistat::fillFilterLists);
    }
}

void TFR_napistat::applySettings() {
    // setChecked() emits toggled only when the state changes. A stored true therefore ticks an
    // empty box, and its handler then sets the picker and writes the same value back; a box that
    // already matches runs nothing.
    cb_eveleje->setChecked(F_Main->StatFromYearStart);
    cb_followt->setChecked(F_Main->StatFollowTime);
}

void TFR_napistat::FrameShown() {
    // Each showing resets the period, the day of the figures, the own club, the register and the
    // filter lists. The compared club, the measure and the grouping are left alone and keep the
    // last choice. No query runs here: the figures and the chart wait for their refresh methods.
    const QDate today = Clock::today();
    dt_napi_dtol->setDate(cb_eveleje->isChecked() ? QDate(today.year(), 1, 1) : today);
    // Without clock following the daily window runs from 05:00 to 23:00. With it the end is the
    // current minute, set here at once so that the screen does not wait for the next tick.
    dt_napi_tig->setTime(cb_followt->isChecked() ? HourAndMinute() : QTime(23, 0));
    dt_napi_dig->setDate(today);
    dt_ns_napi->setDate(today);
    dt_napi_ttol->setTime(QTime(5, 0));
    m_club->set(F_Main->ClubId, F_Main->ClubName);
    m_register->set(F_Main->RegisterId, F_Main->RegisterName);
    fillFilterLists();
    for (QComboBox* list : {cb_napok, cb_heti, cb_havi, cb_negyedev}) {
        // cb_napok is connected to RefreshChart(), so an unblocked reset would redraw the chart on
        // every showing that follows a weekday choice. Index 0 is the entry for no filtering.
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(0);
    }
    ShowEditsFromStart(this);
    e_nsklubname->setFocus();
}

void TFR_napistat::fillFilterLists() {
    auto text = [](const char* key) { return F_Main->GetLngText(QString::fromLatin1(key)); };
    // The order of these keys is part of the logic, since build() passes on the position of an
    // entry and not its text. With the "mind" entry in front, Monday is 1 and Sunday 7 in the
    // weekday list, and April is 4 in the month list.
    QStringList weekdays, months;
    for (const char* k :
         {"or_hetfo", "or_kedd", "or_szerda", "or_csut", "or_pentek", "or_szombat", "or_vasarna"})
        weekdays << text(k);
    for (const char* k :
         {"jan", "febr", "marc", "apr", "maj", "jun", "jul", "aug", "szept", "okt", "nov", "dec"})
        months << text(k);
    const QStringList phases{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                             QStringLiteral("4")};
    // The weekly and the quarterly list share the entries 1 to 4, whose positions equal their
    // numbers because "mind" takes position 0.
    const std::pair<QComboBox*, QStringList> lists[] = {
        {cb_napok, weekdays}, {cb_heti, phases}, {cb_havi, months}, {cb_negyedev, phases}};
    for (const auto& [list, items] : lists) {
        const QSignalBlocker quiet(list);
        // The choice is kept by position, because the texts may differ after a change of language
        // while the number of entries stays the same. An empty list reports -1, which becomes 0,
        // so the first filling selects "mind".
        const int kept = qMax(0, list->currentIndex());
        list->clear();
        list->addItem(text("mind"));
        list->addItems(items);
        list->setCurrentIndex(kept);
    }
}

void TFR_napistat::cb_evelejeClick() {
    // Unticking leaves the from-date as it stands; the next FrameShown() puts it back to the
    // current day. The setting is saved in both cases.
    if (cb_eveleje->isChecked())
        dt_napi_dtol->setDate(QDate(Clock::today().year(), 1, 1));
    F_Main->WriteBool(QStringLiteral("STAT"), QStringLiteral("EVELEJETOL"), cb_eveleje->isChecked());
}

void TFR_napistat::cb_followtClick() {
    if (cb_followt->isChecked()) {
        // The time is set at once because the first tick comes only after a full interval.
        // Unticking stops the timer and leaves the last time in the picker.
        dt_napi_tig->setTime(HourAndMinute());
        tidokovet->start();
    } else {
        tidokovet->stop();
    }
    F_Main->WriteBool(QStringLiteral("STAT"), QStringLiteral("IDOKOVETES"), cb_followt->isChecked());
}

void TFR_napistat::tidokovetTimer() {
    // Only the picker moves. The chart is not redrawn by a tick and takes the new end time at its
    // next build().
    dt_napi_tig->setTime(HourAndMinute());
}

void TFR_napistat::RefreshDailyData() {
    // A fresh object is filled for every refresh. When the statement fails, ReadRow() is skipped
    // and the object's initial values are written out, so the figures of the previously shown day
    // do not stay on screen under the new date.
    DailyFigures figures;
    F_Main->custQ->setConnection(F_Main->DB);
    // The day comes from dt_ns_napi, which is separate from the chart's period; the club is the
    // own club, shared with the chart, and the compared club plays no part.
    F_Main->SqlText = DailyFigures::FiguresSql(dt_ns_napi->date(), m_club->id(), m_register->id());
    if (F_Main->SqlRun(F_Main->custQ))
        figures.ReadRow(*F_Main->custQ);
    // The counts are wrapped in Money so that one table and one formatting call serve them
    // together with the amounts.
    const std::pair<QLabel*, Money> fields[] = {
        {kv_ns_reg, Money::fromInt(figures.registrations)},
        {kv_ns_lat, Money::fromInt(figures.visitors)},
        {kv_ns_bentlevok, Money::fromInt(figures.inside)},
        {kv_ns_bevet, figures.cashIncome},
        {kv_ns_kiad, figures.cashExpense},
        {kv_nsbankk, figures.card},
        {kv_ns_ep, figures.healthFund},
        {kv_ns_utal, figures.transfer},
        {kv_ns_utalv, figures.voucher},
        {kv_ns_udulesicsekk, figures.holidayCheque},
        {kv_ns_egyenleg, figures.cashBalance()},
        {kv_ns_osszbe, figures.totalIncome()},
    };
    for (const auto& [field, value] : fields)
        field->setText(HuNumber(value, 0));
}

void TFR_napistat::RefreshChart() {
    // This table and the next one translate the ticked radio button into an enum value. Three
    // buttons map to Cash, and build() looks at the buttons again to tell income, expense and
    // balance apart.
    const std::pair<QRadioButton*, DailyGrouping> groupings[] = {{rb_napok, DailyGrouping::Day},
                                                                 {rb_heti, DailyGrouping::Week},
                                                                 {rb_havi, DailyGrouping::Month},
                                                                 {rb_negyedeves, DailyGrouping::Quarter},
                                                                 {rb_eves, DailyGrouping::Year}};
    // Income, expense and balance share the cash builders.
    const std::pair<QRadioButton*, DailyMeasure> measures[] = {
        {rb_latogat, DailyMeasure::Visitors}, {rb_ujreg, DailyMeasure::Registrations},
        {rb_bevet, DailyMeasure::Cash},       {rb_kiadas, DailyMeasure::Cash},
        {rb_egyenleg, DailyMeasure::Cash},    {rb_ns_bufe, DailyMeasure::BuffetProfit}};
    const auto grouping = std::find_if(std::begin(groupings), std::end(groupings),
                                       [](const auto& g) { return g.first->isChecked(); });
    const auto measure = std::find_if(std::begin(measures), std::end(measures),
                                      [](const auto& m) { return m.first->isChecked(); });
    // Both tables must give a hit before their iterators are used below; if either has none
    // ticked, the chart stays as it was.
    if (grouping == std::end(groupings) || measure == std::end(measures))
        return;
    dbc_latogatok->FirstPage();
// Expands to one test for each pair in KV_DAILY_BUILDERS, and the matching one calls its method
// and returns. Income with the monthly grouping, for example, ends in CashByMonth(). A pair left
// out of the list would match nothing, and the click would draw no new series.
#define KV_CALL_BUILDER(m, g)                                                                                \
    if (measure->second == DailyMeasure::m && grouping->second == DailyGrouping::g)                          \
        return m##By##g();
    KV_DAILY_BUILDERS(KV_CALL_BUILDER)
#undef KV_CALL_BUILDER
}

// Generates the method bodies from the same list that declares them in the header and dispatches
// them above, so the three cannot drift apart. The entry (Visitors, Week) becomes
// VisitorsByWeek(), which calls build(DailyMeasure::Visitors, DailyGrouping::Week).
#define KV_DEFINE_BUILDER(measure, grouping)                                                                 \
    void TFR_napistat::measure##By##grouping() {                                                             \
        build(DailyMeasure::measure, DailyGrouping::grouping);                                               \
    }
KV_DAILY_BUILDERS(KV_DEFINE_BUILDER)
#undef KV_DEFINE_BUILDER

void TFR_napistat::build(DailyMeasure measure, DailyGrouping grouping) {
    MeasureRequest r;
    r.measure = measure;
    r.grouping = grouping;
    // Whatever is neither income nor expense gets Balance, and that includes the measures that are
    // not about cash.
    r.direction = rb_bevet->isChecked()    ? CashDirection::Income
                  : rb_kiadas->isChecked() ? CashDirection::Expense
                                           : CashDirection::Balance;
    r.from = dt_napi_dtol->date();
    r.to = dt_napi_dig->date();
    r.fromTime = dt_napi_ttol->time();
    r.toTime = dt_napi_tig->time();
    r.clubId = m_club->id();
    // The array is indexed by the enum's number, so its order must follow DailyGrouping, with Day
    // as 0 and Year as 4. The null in the last place gives the yearly grouping the filter value 0,
    // the same as "mind" in the other lists.
    const QComboBox* filters[] = {cb_napok, cb_heti, cb_havi, cb_negyedev, nullptr};
    const QComboBox* filter = filters[int(grouping)];
    r.filter = filter ? qMax(0, filter->currentIndex()) : 0;
    dbc_latogatok->SetMarks(cb_cimkek->isChecked());
    runSeries(r, latogatokQ, 0);
    // A ticked comparison with no club chosen compares with every club together.
    if (cb_osszehas->isChecked() || m_club2->id() != 0) {
        // The request is reused with only the club changed, so both series cover the same period,
        // hours, filter and measure. Choosing a second club is enough to compare; the box need not
        // be ticked.
        r.clubId = m_club2->id();
        runSeries(r, latogatokQ2, 1);
    } else {
        // Without this the bars of an earlier comparison would stay beside the new series.
        latogatokQ2->close();
        dbc_latogatok->ClearSeries(1);
    }
    dbc_latogatok->FirstPage();
}

void TFR_napistat::runSeries(const MeasureRequest& request, DataSet* query, int series) {
    // The query is closed before anything else so that a failed run leaves no rows of the previous
    // request for RowsOf() to pick up.
    query->close();
    query->setConnection(F_Main->DB);
    F_Main->SqlText = DailyMeasures::SeriesSql(request);
    // The call identifies the statement by its text, so it has to stand after SqlText is set and
    // before SqlRun() executes it.
    F_Main->DB->forgetPrepared(F_Main->SqlText.text());
    F_Main->SqlRun(query);
    // This line runs whether or not the statement succeeded, so the series is replaced in both
    // cases. The measure goes along because the rows are read according to it.
    dbc_latogatok->SetSeries(series, DailyMeasures::RowsOf(*query, request.measure));
}

void TFR_napistat::PrintChart() {
    QString error;
    // Print() returns false on failure, and the reason it puts into error is appended to the
    // message after a space.
    if (!dbc_latogatok->Print(&error))
        F_Main->AddMessage(QStringLiteral("ns_prnerr"), 0, true, QStringLiteral(" ") + error);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_napistat_butt::TFR_napistat_butt() : TButtonFrameBase("TFR_napistat_butt", "FR_napistat_butt") {
    CreateGroup("gb_napistat_muv", QStringLiteral("[ Napi statisztika ]"));
    // This handler and the next two read the global FR_napistat when the key is pressed, without a
    // test for null, so the statistics frame must have been created and assigned by then.
    sb_ns_1 = AddKeyButton(1, "sb_ns_1", QStringLiteral("F1 - Napi adat frissít"),
                           [](QObject*) { FR_napistat->RefreshDailyData(); });
    sb_ns_2 = AddKeyButton(2, "sb_ns_2", QStringLiteral("F2 - Diraraze frissít"),
                           [](QObject*) { FR_napistat->RefreshChart(); });
    sb_ns_7 = AddKeyButton(7, "sb_ns_7", QStringLiteral("F7 - Nyomtatás"),
                           [](QObject*) { FR_napistat->PrintChart(); });
    // Both target frames are found by name at the key press, so this button frame does not depend
    // on the order in which the screens are created.
    sb_ns_10 = AddKeyButton(10, "sb_ns_10", QStringLiteral("F10 - Statisztika"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_statisztika")),
                           FindForm(QStringLiteral("FR_statisztikabutt")));
    });
}
