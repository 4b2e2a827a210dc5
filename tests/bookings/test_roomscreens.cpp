// The room booking grid and the booking mode chooser driven as an operator drives them: the room and the
// client picked, blocks painted with the mouse and the keys, the day saved and refused, the week and
// the calendar moving the day, a repeated booking linked, checked and stored from the grid's box, and
// the chooser's free slots of this workstation, its filter and its four ways on.

#include "screenfixture.h"

#include "bookingservice.h"
#include "csopfoglal.h"
#include "dbgrid.h"
#include "foglalaslista.h"
#include "foglalasvalaszt.h"
#include "hulocale.h"
#include "orafoglalas.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimeEdit>

namespace {

class RoomScreenTest : public TimetableScreenTest {
protected:
    void SetUp() override {
        TimetableScreenTest::SetUp();
        // Monday 2 March 2026, 09:00: week 10 of 2026.
        at(QDate(2026, 3, 2));
        court = addRoom(QStringLiteral("Squash"), 3, QStringLiteral("080000"), QStringLiteral("120000"), 30,
                        3, 0);
        tennis = addRoom(QStringLiteral("Tenisz"), 2, QStringLiteral("070000"), QStringLiteral("210000"), 60,
                         3, 0);
        anna = client("Kiss", "Anna", 1);
        bela = client("Nagy", "Béla", 1);
        kata = client("Kovács", "Kata", 0);
        FR_users->OpenLists();
        loadLists();
        env->resetMessageLine();
    }
    void TearDown() override {
        FR_FoglalasValaszt->szabadQ->close();
        FR_foglalaslista->foglistQ->close();
        TimetableScreenTest::TearDown();
    }

    static void at(const QDate& day) { Clock::setFixed(QDateTime(day, QTime(9, 0))); }
    static int client(const char* surname, const char* given, int mayBook) {
        return exec(
            QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_foglalhat) VALUES (?, ?, ?)"),
            {QString::fromUtf8(surname), QString::fromUtf8(given), mayBook});
    }
    int booking(const char* day, int subRoom, const char* from, const char* to, int rows, int who,
                int state = 0, int colour = 0, int room = 0) {
        return exec(
            QStringLiteral("INSERT INTO kv_foglalas (f_user, f_date, f_terem, f_szoba, f_tol, f_ig, f_sorok,"
                           " f_ok, f_color) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {who, QString::fromLatin1(day), room != 0 ? room : court, subRoom, QString::fromLatin1(from),
             QString::fromLatin1(to), rows, state, colour});
    }
    // The court's bookings of a day: "sub-room client from-to rows state", by sub-room and time.
    std::string day(const char* date) const {
        return value(QStringLiteral(
                         "SELECT GROUP_CONCAT(CONCAT(f_szoba, ' ', f_user, ' ', f_tol, '-', f_ig, ' ',"
                         " f_sorok, ' ', f_ok) ORDER BY f_szoba, f_tol, f_ok SEPARATOR ', ')"
                         " FROM kv_foglalas WHERE f_terem = ? AND f_date = ?"),
                     {court, QString::fromLatin1(date)})
            .toStdString();
    }
    std::string who(int id) const { return std::to_string(id); }
    // The message line's last row and a row as expected, readable when they differ.
    std::pair<int, std::string> last() const {
        const auto m = lastMessage();
        return {m.first, m.second.toStdString()};
    }
    static std::pair<int, std::string> said(int type, const QString& text) {
        return {type, text.toStdString()};
    }

    // The grid screen as a new booking: no room, no client, today.
    void showGrid() {
        F_Main->ShowFrames(FR_orafoglalas, FR_foglalas_butt);
        kvtest::processEvents();
        key(Qt::Key_F4);
        env->resetMessageLine();
    }
    // A room or a client through the grid's pick-lists, by the first letter of the name.
    void pickRoom(const char* initial) {
        grid()->e_fog_terem->setFocus();
        keys(grid()->e_fog_terem, QString::fromLatin1(initial));
        choose();
    }
    void pickClient(int id) {
        grid()->e_fog_uname->setFocus();
        keys(grid()->e_fog_uname,
             value(QStringLiteral("SELECT LEFT(u_vezeteknev, 1) FROM kv_users WHERE u_id = ?"), {id}));
        ASSERT_TRUE(FR_QuickLocate->isVisible());
        ASSERT_TRUE(FR_QuickLocate->QuickDataSet()->locate(QStringLiteral("u_id"), id));
        choose();
    }
    static TFR_orafoglalas* grid() { return FR_orafoglalas; }
    static RoomGridView* view() { return FR_orafoglalas->SG_foglalas; }
    // The operator's mouse on a cell of the grid (column, row from 1): a press, a move with buttons
    // held, a release.
    static void mouse(QEvent::Type type, int column, int row, Qt::MouseButton button, Qt::MouseButtons held) {
        view()->scrollTo(view()->model()->index(row - 1, column - 1));
        const QPointF p = view()->cellRect(column, row).center();
        QMouseEvent e(type, p, view()->viewport()->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &e);
        kvtest::processEvents();
    }
    static void click(int column, int row, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, column, row, button, button);
        mouse(QEvent::MouseButtonRelease, column, row, button, Qt::NoButton);
    }
    // A drag with the button held down the column.
    static void drag(int column, int fromRow, int toRow, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, column, fromRow, button, button);
        for (int r = fromRow; r <= toRow; ++r)
            for (int twice = 0; twice < 2; ++twice)
                mouse(QEvent::MouseMove, column, r, Qt::NoButton, button);
        mouse(QEvent::MouseButtonRelease, column, toRow, button, Qt::NoButton);
    }
    static void gridKey(Qt::Key k) {
        QTest::keyClick(view(), k);
        kvtest::processEvents();
    }
    // The texts of a grid column as the model gives them, "-" for an empty cell.
    static std::string column(int c) {
        QStringList cells;
        for (int r = 0; r < view()->model()->rowCount(); ++r) {
            const QString t = view()->model()->index(r, c - 1).data().toString();
            cells << (t.isEmpty() ? QStringLiteral("-") : t);
        }
        return cells.join(QStringLiteral(" | ")).toStdString();
    }
    static QColor colourOf(int c, int r) {
        return view()->model()->index(r - 1, c - 1).data(Qt::BackgroundRole).value<QColor>();
    }

    int court = 0, tennis = 0, anna = 0, bela = 0, kata = 0;
};

TEST_F(RoomScreenTest, TheGridIsBuiltForTheRoomAndPaintedByTheMouseAndTheKeys) {
    showGrid();
    pickRoom("S");
    TFR_orafoglalas* s = grid();
    ASSERT_TRUE(s->GridReady);
    EXPECT_EQ(s->e_fog_teremid->text(), QString::number(court));
    EXPECT_EQ(s->e_szoba->text(), QStringLiteral("3"));
    EXPECT_EQ(s->dt_fog_tol->time(), QTime(8, 0));
    EXPECT_EQ(s->dt_fog_ig->time(), QTime(12, 0));
    // 08:00-12:00 by 30 minutes in three sub-rooms: eight rows and three columns.
    QAbstractItemModel* m = view()->model();
    ASSERT_EQ(m->rowCount(), 8);
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), QStringLiteral("08:00"));
    EXPECT_EQ(m->headerData(7, Qt::Vertical).toString(), QStringLiteral("11:30"));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Squash3"));
    EXPECT_EQ(view()->horizontalHeader()->sectionSize(0), 530 / 3);
    EXPECT_EQ(view()->verticalHeader()->sectionSize(0), 18);
    EXPECT_EQ(view()->verticalHeader()->width(), 45);
    EXPECT_EQ(view()->cornerText(), text("or_ido"));

    // Without a client nothing is booked.
    click(1, 1);
    EXPECT_EQ(last(), said(0, text("fog_nou")));
    EXPECT_EQ(column(1), "- | - | - | - | - | - | - | -");
    pickClient(anna);
    EXPECT_EQ(s->ChosenClientId, anna);
    EXPECT_EQ(s->e_fog_uname->text(), QStringLiteral("Kiss Anna"));
    const int colour = s->ColourIndex;

    // A drag down the column paints one block: the client and the block's rows in every cell.
    env->resetMessageLine();
    drag(1, 2, 6);
    EXPECT_EQ(column(1),
              "- | Kiss Anna (5) | Kiss Anna (5) | Kiss Anna (5) | Kiss Anna (5) | Kiss Anna (5) | - | -");
    EXPECT_EQ(colourOf(1, 4), BlockColour(colour));
    EXPECT_EQ(colourOf(1, 1), QColor(Qt::white));
    EXPECT_TRUE(env->messages().isEmpty());
    EXPECT_EQ(s->dt_fog_tol->time(), QTime(8, 30));
    EXPECT_EQ(s->dt_fog_ig->time(), QTime(11, 0));
    // A left click on a booked cell is refused; a right click frees it and splits the block.
    click(1, 4);
    EXPECT_EQ(last(), said(0, text("e_usedfog")));
    EXPECT_EQ(column(1),
              "- | Kiss Anna (5) | Kiss Anna (5) | Kiss Anna (5) | Kiss Anna (5) | Kiss Anna (5) | - | -");
    click(1, 4, Qt::RightButton);
    EXPECT_EQ(column(1), "- | Kiss Anna (2) | Kiss Anna (2) | - | Kiss Anna (2) | Kiss Anna (2) | - | -");
    EXPECT_EQ(view()->currentColumn(), 1);
    EXPECT_EQ(view()->currentRow(), 4);
    // The cell below the lower block joins it.
    click(1, 7);
    EXPECT_EQ(column(1),
              "- | Kiss Anna (2) | Kiss Anna (2) | - | Kiss Anna (3) | Kiss Anna (3) | Kiss Anna (3) | -");

    // Insert books the current cell and moves down; Delete frees it and moves down; Up moves up.
    click(2, 1, Qt::RightButton);
    gridKey(Qt::Key_Insert);
    gridKey(Qt::Key_Insert);
    EXPECT_EQ(view()->currentRow(), 3);
    gridKey(Qt::Key_Up);
    gridKey(Qt::Key_Insert);
    EXPECT_EQ(last(), said(0, text("e_usedfog")));
    EXPECT_EQ(column(2), "Kiss Anna (2) | Kiss Anna (2) | - | - | - | - | - | -");
    gridKey(Qt::Key_Delete);
    EXPECT_EQ(column(2), "Kiss Anna (1) | - | - | - | - | - | - | -");
    EXPECT_EQ(view()->currentRow(), 3);

    // A letter on the grid chooses the next client, in the next colour, and gives the grid back.
    view()->setFocus();
    keys(view(), QStringLiteral("N"));
    ASSERT_TRUE(FR_QuickLocate->isVisible());
    ASSERT_TRUE(FR_QuickLocate->QuickDataSet()->locate(QStringLiteral("u_id"), bela));
    choose();
    EXPECT_EQ(s->ChosenClientId, bela);
    EXPECT_EQ(s->ColourIndex, NextColourIndex(colour));
    EXPECT_EQ(QApplication::focusWidget(), view());
    click(1, 8);
    EXPECT_EQ(column(1), "- | Kiss Anna (2) | Kiss Anna (2) | - | Kiss Anna (3) | Kiss Anna (3) | Kiss Anna "
                         "(3) | Nagy Béla (1)");
    EXPECT_EQ(colourOf(1, 8), BlockColour(NextColourIndex(colour)));

    // F2 saves the blocks as the day's bookings.
    key(Qt::Key_F2);
    EXPECT_EQ(last(), said(1, text("sav_fogl")));
    const std::string a = who(anna), b = who(bela);
    EXPECT_EQ(day("20260302"), "1 " + a + " 0830-0930 2 0, 1 " + a + " 1000-1130 3 0, 1 " + b +
                                   " 1130-1200 1 0, 2 " + a + " 0800-0830 1 0");
    EXPECT_EQ(
        value(QStringLiteral("SELECT CONCAT(MIN(f_het), MAX(f_het), MIN(f_nap), MAX(f_nap), MIN(kv_klubid))"
                             " FROM kv_foglalas")),
        QStringLiteral("101011%1").arg(F_Main->ClubId));
    // Saved again unchanged: the same day.
    key(Qt::Key_F2);
    EXPECT_EQ(last(), said(1, text("sav_fogl")));
    EXPECT_EQ(count(QStringLiteral("kv_foglalas")), 4);
}

TEST_F(RoomScreenTest, ADayShowsWhatFitsReportsTheRestAndIsSavedOnlyWhileUnchanged) {
    booking("20260302", 1, "0800", "0900", 2, anna, 1, 3);
    const int odd = booking("20260302", 2, "0810", "0910", 2, bela);
    booking("20260302", 2, "0930", "1000", 1, bela, 0, 6);
    const int beyond = booking("20260302", 5, "1000", "1100", 2, anna);
    const int cancelled = booking("20260302", 1, "1000", "1100", 2, bela, 3, 8);
    // A client handed over before the screen is shown, as the desk and the chooser do.
    grid()->e_fog_uname->setText(QStringLiteral("Nagy Béla"));
    grid()->e_fog_uid->setText(QString::number(bela));
    F_Main->ShowFrames(FR_orafoglalas, FR_foglalas_butt);
    kvtest::processEvents();
    env->resetMessageLine();
    pickRoom("S");
    // Two of them do not fit: the one at 08:10 and the one in a sub-room the court has not; the rest load.
    QStringList lerr;
    for (const auto& msg : env->messages())
        if (msg.second.startsWith(text("fog_lerr")))
            lerr << msg.second;
    EXPECT_EQ(lerr, QStringList({text("fog_lerr") + QStringLiteral(" (2, 08:10-09:10)"),
                                 text("fog_lerr") + QStringLiteral(" (5, 10:00-11:00)")}));
    EXPECT_EQ(column(1), "Kiss Anna (2) | Kiss Anna (2) | - | - | - | - | - | -");
    EXPECT_EQ(column(2), "- | - | - | Nagy Béla (1) | - | - | - | -");
    // The handed client paints in the colour of the day's highest colour.
    EXPECT_EQ(grid()->ChosenClientId, bela);
    EXPECT_EQ(grid()->ColourIndex, 6);
    click(3, 1);
    EXPECT_EQ(colourOf(3, 1), BlockColour(6));

    // Saved: the shown ones replaced, the ones left off and the cancelled one kept as they were.
    key(Qt::Key_F2);
    EXPECT_EQ(last(), said(1, text("sav_fogl")));
    EXPECT_EQ(
        count(QStringLiteral("kv_foglalas"), QStringLiteral("f_id IN (?, ?, ?)"), {odd, beyond, cancelled}),
        3);
    const std::string a = who(anna), b = who(bela);
    const std::string saved = "1 " + a + " 0800-0900 2 1, 1 " + b + " 1000-1100 2 3, 2 " + b +
                              " 0810-0910 2 0, 2 " + b + " 0930-1000 1 0, 3 " + b + " 0800-0830 1 0, 5 " + a +
                              " 1000-1100 2 0";
    EXPECT_EQ(day("20260302"), saved);

    // A block over the booking at 08:10 is refused with its time.
    click(2, 1);
    key(Qt::Key_F2);
    EXPECT_EQ(last(), said(0, text("e_usedfog") + QStringLiteral(" 08:10-09:10")));
    EXPECT_EQ(day("20260302"), saved);
    click(2, 1, Qt::RightButton);

    // Another desk books the court meanwhile: this desk's save is refused and the day loaded again.
    booking("20260302", 3, "1100", "1200", 2, anna);
    click(1, 8);
    key(Qt::Key_F2);
    EXPECT_EQ(lastMessage().first, 0);
    EXPECT_TRUE(env->messages().contains(std::make_pair(0, text("fog_valt"))));
    EXPECT_EQ(column(3), "Nagy Béla (1) | - | - | - | - | - | Kiss Anna (2) | Kiss Anna (2)");
    EXPECT_EQ(column(1), "Kiss Anna (2) | Kiss Anna (2) | - | - | - | - | - | -");
    EXPECT_EQ(count(QStringLiteral("kv_foglalas")), 7);
}

TEST_F(RoomScreenTest, TheWeekAndTheCalendarMoveTheDayAndLoadIt) {
    struct Case {
        const char* name;
        QDate today;
        const char* typed;
        const char* shown;
        QDate day;
    } const cases[] = {
        {"week 60 in 2026", {2026, 3, 2}, "60", "53", {2026, 12, 28}},
        {"week 60 in 2025", {2025, 6, 2}, "60", "52", {2025, 12, 22}},
        {"week 1 typed on 30 December 2025", {2025, 12, 30}, "1", "1", {2025, 12, 29}},
        {"week 11", {2026, 3, 2}, "11", "11", {2026, 3, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        at(c.today);
        exec(QStringLiteral("DELETE FROM kv_foglalas"));
        booking(c.day.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData(), 1, "0900", "1000", 2,
                anna);
        showGrid();
        EXPECT_EQ(grid()->Date().toString(Qt::ISODate).toStdString(),
                  c.today.toString(Qt::ISODate).toStdString());
        pickRoom("S");
        EXPECT_EQ(column(1), "- | - | - | - | - | - | - | -");
        type(grid()->e_fogl_week, QString::fromLatin1(c.typed));
        EXPECT_EQ(grid()->e_fogl_week->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(grid()->Date(), c.day);
        EXPECT_EQ(grid()->mc_fogdate->selectedDate(), c.day);
        EXPECT_EQ(grid()->e_fog_date->text(), HuShortDate(c.day));
        // The day of the week moved to is loaded.
        EXPECT_EQ(column(1), "- | - | Kiss Anna (2) | Kiss Anna (2) | - | - | - | -");
    }
    // A week below 1 changes nothing.
    const QDate before = grid()->Date();
    grid()->e_fogl_week->setText(QStringLiteral("-3"));
    EXPECT_EQ(last(), said(0, text("het_min")));
    EXPECT_EQ(grid()->Date(), before);
    // The calendar's day: its ISO week in the week field, the day loaded.
    grid()->mc_fogdate->setFocus();
    grid()->mc_fogdate->setSelectedDate(QDate(2027, 1, 1));
    kvtest::processEvents();
    EXPECT_EQ(grid()->e_fogl_week->text(), QStringLiteral("53"));
    EXPECT_EQ(grid()->e_fog_date->text(), HuShortDate(QDate(2027, 1, 1)));
    EXPECT_EQ(column(1), "- | - | - | - | - | - | - | -");
}

TEST_F(RoomScreenTest, ARoomWithoutACompleteGridIsNeitherPaintedNorSaved) {
    addRoom(QStringLiteral("Rossz pálya"), 2, QStringLiteral("200000"), QStringLiteral("080000"), 30, 3, 0);
    FR_Termek->LoadRooms();
    showGrid();
    key(Qt::Key_F2);
    EXPECT_EQ(last(), said(0, text("fog_nte")));
    pickRoom("S");
    pickClient(anna);
    drag(1, 1, 2);
    // The room with its closing before its opening: no grid, and the old one is not saved under it.
    env->resetMessageLine();
    pickRoom("R");
    EXPECT_EQ(last(), said(1, text("fg_ned")));
    EXPECT_FALSE(grid()->GridReady);
    click(2, 1);
    EXPECT_EQ(column(2), "- | - | - | - | - | - | - | -");
    key(Qt::Key_F2);
    EXPECT_EQ(last(), said(1, text("fg_ned")));
    EXPECT_EQ(count(QStringLiteral("kv_foglalas")), 0);
    // F4: no room, no client, today.
    key(Qt::Key_F4);
    EXPECT_EQ(grid()->e_fog_terem->text(), QString());
    EXPECT_EQ(grid()->e_szoba->text(), QStringLiteral("0"));
    EXPECT_EQ(grid()->ChosenClientId, 0);
    EXPECT_EQ(grid()->RoomId(), 0);
    EXPECT_EQ(grid()->dt_fog_tol->time(), QTime(0, 0));
    EXPECT_EQ(grid()->Date(), QDate(2026, 3, 2));
    EXPECT_EQ(QApplication::focusWidget(), grid()->e_fog_terem);
}

TEST_F(RoomScreenTest, ARepetitionIsLinkedCheckedAndStoredFromTheGrid) {
    showGrid();
    TFR_orafoglalas* s = grid();
    // New has emptied the sub-room; showing the screen (here from the chooser) puts 1 there.
    EXPECT_EQ(s->e_teremszam->text(), QString());
    key(Qt::Key_F10);
    key(Qt::Key_F2);
    EXPECT_EQ(s->e_teremszam->text(), QStringLiteral("1"));
    pickRoom("S");
    pickClient(anna);
    // The block painted gives the times; the interval and count give the days and the end date.
    drag(1, 3, 4);
    EXPECT_EQ(s->dt_fog_tol->time(), QTime(9, 0));
    EXPECT_EQ(s->dt_fog_ig->time(), QTime(10, 0));
    EXPECT_FALSE(s->dt_fog_tol->isEnabled());
    type(s->e_fog_ism, QStringLiteral("7"));
    type(s->e_ims_alk, QStringLiteral("4"));
    EXPECT_EQ(s->e_ims_nap->text(), QStringLiteral("28"));
    EXPECT_EQ(s->dt_ism_ig->date(), QDate(2026, 3, 30));
    s->dt_ism_ig->setDate(QDate(2026, 3, 16));
    EXPECT_EQ(s->e_ims_nap->text(), QStringLiteral("14"));
    EXPECT_EQ(s->e_ims_alk->text(), QStringLiteral("2"));
    type(s->e_ims_alk, QStringLiteral("4"));

    // The third occasion taken: its day with "ism_err", nothing stored.
    const int taken = booking("20260316", 1, "0930", "1030", 2, bela, 1);
    const QString refusal = HuShortDate(QDate(2026, 3, 16)) + QLatin1Char(' ') + text("ism_err");
    key(Qt::Key_F3);
    EXPECT_EQ(last(), said(0, refusal));
    EXPECT_EQ(QApplication::focusWidget(), s->e_ims_nap);
    key(Qt::Key_F5);
    EXPECT_EQ(last(), said(0, refusal));
    EXPECT_EQ(count(QStringLiteral("kv_foglalas"), QStringLiteral("f_user = ?"), {anna}), 0);

    // Free again: checked, stored as pending with the grid's colour, and the day loaded again.
    exec(QStringLiteral("UPDATE kv_foglalas SET f_ok = 3 WHERE f_id = ?"), {taken});
    key(Qt::Key_F3);
    EXPECT_EQ(last(), said(1, text("ism_ok")));
    // The booking list stands open on today's bookings.
    FR_foglalaslista->ResetFilters();
    FR_foglalaslista->cb_fog_dtszur->setChecked(true);
    FR_foglalaslista->LoadBookingList();
    EXPECT_EQ(FR_foglalaslista->foglistQ->recordCount(), 0);
    const int colour = s->ColourIndex;
    env->resetMessageLine();
    key(Qt::Key_F5);
    EXPECT_EQ(last(), said(1, text("ism_sav")));
    EXPECT_EQ(value(QStringLiteral(
                        "SELECT GROUP_CONCAT(CONCAT(f_date, ' ', f_tol, '-', f_ig, ' ', f_sorok, ' ', f_ok,"
                        " ' ', f_color) ORDER BY f_date) FROM kv_foglalas WHERE f_user = ?"),
                    {anna})
                  .toStdString(),
              "20260302 0900-1000 2 0 " + std::to_string(colour) + ",20260309 0900-1000 2 0 " +
                  std::to_string(colour) + ",20260316 0900-1000 2 0 " + std::to_string(colour) +
                  ",20260323 0900-1000 2 0 " + std::to_string(colour));
    EXPECT_EQ(column(1), "- | - | Kiss Anna (2) | Kiss Anna (2) | - | - | - | -");
    EXPECT_EQ(colourOf(1, 3), BlockColour(colour));
    // The booking list open meanwhile lists the first occasion, today's.
    EXPECT_EQ(FR_foglalaslista->foglistQ->recordCount(), 1);

    // A count below one is refused.
    type(s->e_ims_alk, QStringLiteral("-1"));
    key(Qt::Key_F5);
    EXPECT_EQ(last(), said(0, text("efg_alk")));
    EXPECT_EQ(count(QStringLiteral("kv_foglalas"), QStringLiteral("f_user = ?"), {anna}), 4);
}

TEST_F(RoomScreenTest, TheChooserListsThisWorkstationsFreeSlotsOfTheRoomPicked) {
    // Another workstation lists the squash court's slots; the court is full at 10:00-11:00 today.
    DeskInfo other;
    other.workstation = QStringLiteral("MASIK");
    ASSERT_TRUE(BookingService(*F_Main->DB, other).BuildFreeSlots(court, 3, 8, 0, 4, 30));
    for (int sub = 1; sub <= 3; ++sub)
        booking("20260302", sub, "1000", "1100", 2, anna);
    key(Qt::Key_F5, Qt::ShiftModifier);
    TFR_FoglalasValaszt* s = FR_FoglalasValaszt;
    ASSERT_EQ(F_Main->ContentFrame, s);
    ASSERT_EQ(F_Main->ButtonFrame, FR_FoglalasValaszt_butt);
    EXPECT_EQ(QApplication::focusWidget(), s->e_fv_teremname);
    DataSet* q = s->szabadQ;
    auto listed = [&] {
        QStringList out;
        for (int r = 0; r < q->recordCount(); ++r)
            out << QStringLiteral("%1-%2 %3")
                       .arg(q->valueAt(r, QStringLiteral("szid_tol")).toString(),
                            q->valueAt(r, QStringLiteral("szid_ig")).toString(),
                            q->valueAt(r, QStringLiteral("szabad")).toString());
        return out.join(QStringLiteral(", ")).toStdString();
    };
    keys(s->e_fv_teremname, QStringLiteral("S"));
    choose();
    // From the present hour, each with its free places.
    EXPECT_EQ(listed(),
              "09:00-09:30 3, 09:30-10:00 3, 10:00-10:30 0, 10:30-11:00 0, 11:00-11:30 3, 11:30-12:00 3");
    EXPECT_EQ(q->valueAt(0, QStringLiteral("terem_name")).toString(), QStringLiteral("Squash"));
    // A slot without a free place is drawn on grey.
    auto cell = [&](int row) {
        const QRect r = s->dbg_szabad->visualRect(s->dbg_szabad->model()->index(row, 0));
        return s->dbg_szabad->viewport()->grab(r.adjusted(1, 1, -1, -1)).toImage().pixelColor(1, 1);
    };
    s->dbg_szabad->setCurrentIndex(s->dbg_szabad->model()->index(0, 0));
    EXPECT_EQ(cell(2), QColor(128, 128, 128));
    EXPECT_NE(cell(1), QColor(128, 128, 128));
    s->dbg_szabad->setCurrentIndex(s->dbg_szabad->model()->index(2, 0));
    EXPECT_EQ(cell(2), QColor(96, 96, 96));

    // The times typed compared with the slots' own.
    type(s->e_szf_tol, QStringLiteral("09:30"));
    EXPECT_EQ(listed(), "09:30-10:00 3, 10:00-10:30 0, 10:30-11:00 0, 11:00-11:30 3, 11:30-12:00 3");
    type(s->e_szf_ig, QStringLiteral("11:00"));
    EXPECT_EQ(listed(), "09:30-10:00 3, 10:00-10:30 0, 10:30-11:00 0");
    s->e_szf_tol->clear();
    s->e_szf_ig->clear();
    EXPECT_EQ(q->recordCount(), 6);

    // Another room: only its slots here; the other workstation keeps its own.
    s->e_fv_teremname->setFocus();
    keys(s->e_fv_teremname, QStringLiteral("T"));
    choose();
    EXPECT_EQ(q->recordCount(), 12);
    EXPECT_EQ(q->valueAt(0, QStringLiteral("szid_tol")).toString(), QStringLiteral("09:00"));
    EXPECT_EQ(q->valueAt(11, QStringLiteral("szid_ig")).toString(), QStringLiteral("21:00"));
    EXPECT_EQ(count(QStringLiteral("kv_szabadidok"),
                    QStringLiteral("szid_munkaallomas = 'MASIK' AND szid_terem = ?"), {court}),
              6);
    EXPECT_EQ(count(QStringLiteral("kv_szabadidok"),
                    QStringLiteral("szid_munkaallomas <> 'MASIK' AND szid_terem = ?"), {court}),
              0);
    // Delete on the room: no slot here.
    QTest::keyClick(s->e_fv_teremname, Qt::Key_Delete);
    kvtest::processEvents();
    EXPECT_EQ(q->recordCount(), 0);
    EXPECT_EQ(count(QStringLiteral("kv_szabadidok")), 6);
    // The login's loader lists them again.
    EXPECT_FALSE(s->LoadFreeSlots());
}

TEST_F(RoomScreenTest, TheChooserSendsItsClientOnFourWays) {
    booking("20260302", 1, "1000", "1100", 2, kata, 0);
    booking("20260302", 2, "1000", "1100", 2, kata, 1);
    booking("20260303", 1, "1000", "1100", 2, kata, 0);
    booking("20260302", 3, "1000", "1100", 2, anna, 0);
    key(Qt::Key_F5, Qt::ShiftModifier);
    TFR_FoglalasValaszt* s = FR_FoglalasValaszt;
    s->e_fogmod_uname->clear();
    s->e_fogmod_uid->clear();

    // No client: the grid has none and books nothing.
    key(Qt::Key_F2);
    ASSERT_EQ(F_Main->ContentFrame, FR_orafoglalas);
    ASSERT_EQ(F_Main->ButtonFrame, FR_foglalas_butt);
    EXPECT_EQ(grid()->ChosenClientId, 0);
    pickRoom("S");
    click(1, 1);
    EXPECT_EQ(last(), said(0, text("fog_nou")));

    // Every client is offered here, also one who may not book; the grid takes her.
    key(Qt::Key_F10);
    ASSERT_EQ(F_Main->ContentFrame, s);
    s->e_fogmod_uname->setFocus();
    keys(s->e_fogmod_uname, QStringLiteral("K"));
    ASSERT_TRUE(FR_QuickLocate->QuickDataSet()->locate(QStringLiteral("u_id"), kata));
    choose();
    EXPECT_EQ(s->e_fogmod_uid->text(), QString::number(kata));
    QTest::mouseClick(s->sb_fvfogmod_2, Qt::LeftButton);
    kvtest::processEvents();
    ASSERT_EQ(F_Main->ContentFrame, FR_orafoglalas);
    EXPECT_EQ(grid()->ChosenClientId, kata);
    EXPECT_EQ(grid()->e_fog_uname->text(), QStringLiteral("Kovács Kata"));

    // F3: her pending bookings of today in every room.
    key(Qt::Key_F10);
    key(Qt::Key_F3);
    TFR_foglalaslista* list = FR_foglalaslista;
    ASSERT_EQ(F_Main->ContentFrame, list);
    ASSERT_EQ(F_Main->ButtonFrame, FR_foglist_butt);
    EXPECT_EQ(list->e_fogl_uid->text(), QString::number(kata));
    EXPECT_EQ(list->e_fogl_uname->text(), QStringLiteral("Kovács Kata"));
    EXPECT_TRUE(list->cb_fog_dtszur->isChecked() && list->cb_fuggo->isChecked() &&
                list->cb_csopterem->isChecked() && list->cb_egyeni->isChecked());
    EXPECT_EQ(list->e_fogl_teremid->text(), QString());
    ASSERT_EQ(list->foglistQ->recordCount(), 1);
    EXPECT_EQ(list->foglistQ->toInt(QStringLiteral("f_user")), kata);
    EXPECT_EQ(list->foglistQ->toInt(QStringLiteral("f_ok")), 0);
    // F4: every client's bookings of today.
    key(Qt::Key_F10);
    key(Qt::Key_F4);
    ASSERT_EQ(F_Main->ContentFrame, list);
    EXPECT_EQ(list->e_fogl_uid->text(), QString());
    EXPECT_FALSE(list->cb_fuggo->isChecked());
    EXPECT_EQ(list->foglistQ->recordCount(), 3);
    // F1: the group booking with the client.
    key(Qt::Key_F10);
    key(Qt::Key_F1);
    ASSERT_EQ(F_Main->ContentFrame, FR_csopfoglal);
    ASSERT_EQ(F_Main->ButtonFrame, FR_csopfoglal_butt);
    EXPECT_EQ(FR_csopfoglal->e_csf_uid->text(), QString::number(kata));
    EXPECT_EQ(FR_csopfoglal->e_csf_uname->text(), QStringLiteral("Kovács Kata"));
}

} // namespace
