// The weekly grid editor's exports by F7 and F8, opened from the timetables list: the week as the grid
// shows it (a class placed but not saved included) against golden files, a 90-minute class in a
// 30-minute grid, a class type with a system text colour, colour printing on and off, names that are
// markup or hold a semicolon, and an export that cannot be written.

#include "screenfixture.h"

#include "pagereader.h"
#include "timetableexport.h"
#include "urlrecorder.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

// Golden texts are written with bare \n, while the exported files end their lines in \r\n. The
// argument is a copy, so the constants stay unchanged. Pass only text with bare \n: an existing
// \r\n would become \r\r\n.
QString crlf(QString s) {
    return s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

// The page's style rules of the border and the headings (B = 2).
const char* const BorderRules =
    "*.border_felso   { border-top:2px solid black; border-left:2px solid black; }\n\n"
    "*.border_left { border-left:2px solid black; }\n\n"
    "*.border_top  { border-top:2px solid black; }\n\n"
    "h1 { margin:0px;\n padding:0px 0px 20px 0px;\n text-align:center;\n font-size: 20px; }\n\n"
    "h2 { margin:0px;\n padding:20px 0px 0px 0px;\n text-align:center;\n font-size: 12px; }\n\n";

// The screen block's rules after the borders: the header cells, the free cells and the two class types
// (%1 Jóga: the default sky blue, the button text as a system colour, bold; %2 Pilates: light green on
// red, italic).
const char* const ScreenRules =
    "*.ot_fejlec { background-color: #C0C0C0;\ncolor: #000000;\nfont-family: arial;\nfont-size: 14px;\n"
    "font-weight: BOLD;\ntext-align:center;\n}\n\n"
    "*.ot_0_format { background-color: #FFFFFF; color: #000000;}\n\n"
    "*.ot_%1_format { \nbackground-color: #A6CAF0;\ncolor: #000000;\nfont-family: arial;\nfont-size: 11px;\n"
    "text-align:center;\nFONT-WEIGHT: BOLD;}\n\n"
    "*.ot_%2_format { \nbackground-color: #C0FFC0;\ncolor: #FF0000;\nfont-family: arial;\nfont-size: 12px;\n"
    "text-align:center;\nFONT-STYLE : italic;}\n\n"
    "\n}\n";

// Joined to the page only when colour printing is off. %1 takes BorderRules, so paper keeps the
// borders and font sizes but gets no background or text colours.
const char* const PrintBlock =
    "\n\n@media print { \ntd { font-size: 12px;\ntext-align:center;\n}\n\n%1"
    "*.ot_fejlec { font-size: 14px;\nfont-weight: BOLD;\ntext-align:center;\n}\n\n}\n\n";

// The document after the style block: the header, one row per grid row (Monday's 90-minute Jóga from
// 08:00, Tuesday's Pilates from 09:00 placed but not saved), the footer.
const char* const Body =
    "</style>\n</head>\n<html><body>\n<h1>Heti &lt;b&gt;órarend&lt;/b&gt;</h1>\n"
    "<table width=100% cellspacing=0 cellpadding=0 style='border:2px solid black;'>\n"
    "<tr><td class='ot_fejlec' >Idő&nbsp;</td><td class='ot_fejlec border_left' >Hétfő&nbsp;</td>"
    "<td class='ot_fejlec border_left' >Kedd&nbsp;</td><td class='ot_fejlec border_left' >Szerda&nbsp;</td>"
    "<td class='ot_fejlec border_left' >Csütörtök&nbsp;</td><td class='ot_fejlec border_left' "
    ">Péntek&nbsp;</td>"
    "<td class='ot_fejlec border_left' >Szombat&nbsp;</td><td class='ot_fejlec border_left' "
    ">Vasárnap&nbsp;</td></tr>\n"
    "<tr><td class='ot_fejlec border_top' >08:00&nbsp;</td><td class='ot_%1_format border_felso' >Lendület "
    "Zoltán&nbsp;</td>"
    "<td class='ot_0_format border_left' >&nbsp;</td><td class='ot_0_format border_left' >&nbsp;</td>"
    "<td class='ot_0_format border_left' >&nbsp;</td><td class='ot_0_format border_left' >&nbsp;</td>"
    "<td class='ot_0_format border_left' >&nbsp;</td><td class='ot_0_format border_left' >&nbsp;</td></tr>\n"
    "<tr><td class='ot_fejlec border_top' >08:30&nbsp;</td><td class='ot_%1_format border_left' "
    ">Jóga&nbsp;</td>"
    "<td class='ot_0_format border_left' >&nbsp;</td><td class='ot_0_format border_left' >&nbsp;</td>"
    "<td class='ot_0_format border_left' >&nbsp;</td><td class='ot_0_format border_left' >&nbsp;</td>"
    "<td class='ot_0_format border_left' >&nbsp;</td><td class='ot_0_format border_left' >&nbsp;</td></tr>\n"
    "<tr><td class='ot_fejlec border_top' >09:00&nbsp;</td><td class='ot_%1_format border_left' >&nbsp;</td>"
    "<td class='ot_%2_format border_felso' >Kovács &quot;Kiki&quot; Kata&nbsp;</td>"
    "<td class='ot_0_format border_left' >&nbsp;</td><td class='ot_0_format border_left' >&nbsp;</td>"
    "<td class='ot_0_format border_left' >&nbsp;</td><td class='ot_0_format border_left' >&nbsp;</td>"
    "<td class='ot_0_format border_left' >&nbsp;</td></tr>\n"
    "<tr><td class='ot_fejlec border_top' >09:30&nbsp;</td><td class='ot_0_format border_left border_top' "
    ">&nbsp;</td>"
    "<td class='ot_%2_format border_left' >Pilates; haladó&nbsp;</td>"
    "<td class='ot_0_format border_left' >&nbsp;</td><td class='ot_0_format border_left' >&nbsp;</td>"
    "<td class='ot_0_format border_left' >&nbsp;</td><td class='ot_0_format border_left' >&nbsp;</td>"
    "<td class='ot_0_format border_left' >&nbsp;</td></tr>\n"
    "</table>\n<h2>Jó edzést;\nvárunk!</h2>\n</body></html>\n";

// Fixture for the three export tests. SetUp stores one timetable with a saved Monday class, each
// test then places a second class in the editor without saving it, and the export keys write into
// a temporary directory while the recorder catches the file URLs that would otherwise open on the
// desktop.
class TimetableExportTest : public TimetableScreenTest {
protected:
    void SetUp() override {
        TimetableScreenTest::SetUp();
        // 2 March 2026 is the Monday of ISO week 10, the same week the timetable below is created
        // for.
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        savedHome = F_Main->ExeDir;
        savedColour = F_Main->TimetableColour;
        savedBorder = F_Main->TimetableBorder;
        F_Main->ExeDir = home.path() + QLatin1Char('/');
        // The golden style rules and the table tag spell out 2px, so another width here would
        // break the F7 comparison.
        F_Main->TimetableBorder = 2;
        // From here on Qt hands every file: URL to the recorder's open slot instead of starting a
        // desktop program.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");

        // 08:00 to 10:00 in steps of 30 minutes gives four grid rows, 08:00, 08:30, 09:00 and
        // 09:30, under the heading row.
        room =
            addRoom(QStringLiteral("Jógaterem"), 12, QStringLiteral("080000"), QStringLiteral("100000"), 30);
        yoga = addClassType(QStringLiteral("Jóga"), 90);
        // Only size and weight are set, so the colours expected for this type in ScreenRules are
        // the defaults.
        exec(QStringLiteral("UPDATE kv_oratipus SET ot_text_size = 11, ot_text_isbold = 1 WHERE ot_id = ?"),
             {yoga});
        pilates = addClassType(QStringLiteral("Pilates; haladó"), 60);
        // Stored colours keep red in the lowest byte: 0x0000FF must come out as #FF0000. The
        // background 0xC0FFC0 reads the same in either byte order, so only the text colour would
        // show a swap.
        exec(QStringLiteral("UPDATE kv_oratipus SET ot_color = ?, ot_text_color = ?, ot_text_size = 12,"
                            " ot_text_isitalic = 1 WHERE ot_id = ?"),
             {0xC0FFC0, 0x0000FF, pilates});
        const int zoltan =
            exec(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_kategoria)"
                                " VALUES ('Lendület', 'Zoltán', 5)"));
        // The quotes in the name exercise both escapes: doubled quotes in the CSV and &quot; in
        // the page. The id is not kept because this instructor is picked by keyboard.
        exec(QStringLiteral("INSERT INTO kv_users (u_vezeteknev, u_keresztnev, u_kategoria)"
                            " VALUES ('Kovács', '\"Kiki\" Kata', 6)"));
        week = addTimetable(room, {2026, 10}, 3);
        // The header holds markup that the page must escape and the CSV must leave alone. The
        // footer holds a semicolon and a line break, so the CSV has to quote it.
        exec(QStringLiteral("UPDATE kv_orarendek SET or_header = ?, or_footer = ? WHERE or_id = ?"),
             {QStringLiteral("Heti <b>órarend</b>"), QStringLiteral("Jó edzést;\r\nvárunk!"), week});
        // 08:00 to 09:30 covers three half-hour rows, hence the span of 3. Weekday 0 is the Monday
        // column.
        addClass(
            week, room,
            {.weekday = 0, .start = "0800", .end = "0930", .type = yoga, .instructor = zoltan, .span = 3});
    }
    // The handler is removed while the recorder it points to is still alive, and the F_Main
    // settings are put back before the base class tears down, so later tests see the original
    // values.
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        F_Main->ExeDir = savedHome;
        F_Main->TimetableColour = savedColour;
        F_Main->TimetableBorder = savedBorder;
        TimetableScreenTest::TearDown();
    }

    // The week in the editor from the timetables list (F3), with Tuesday's Pilates from 09:00 placed by
    // its keys and not saved.
    void editWeekWithAnUnsavedClass() {
        // A failed ASSERT in here leaves only this helper; the calling test carries on with its
        // next line.
        showTimetables();
        pick(FR_orarendmuv->dbg_orarendek, QStringLiteral("or_id"), week);
        key(Qt::Key_F3);
        ASSERT_EQ(F_Main->ButtonFrame, FR_orarendbutt);
        // Row 3, column 2: row 0 holds the headings and column 0 the times, so this is 09:00 on
        // Tuesday.
        click(FR_orarend->SG_orarend, 3, 2);
        // P picks Pilates over Jóga, then K picks Kovács over Lendület.
        keys(FR_orarend->SG_orarend, QStringLiteral("P"));
        choose();
        keys(FR_orarend->SG_orarend, QStringLiteral("K"));
        choose();
        // The class starts in row 3 with the instructor's name; its type name stands one row
        // lower, at 09:30.
        ASSERT_EQ(FR_orarend->Grid().CellText(4, 2), QStringLiteral("Pilates; haladó"));
        env->resetMessageLine();
    }
    // Opened without text mode, so \r\n reaches the comparison untouched. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value; a file that won't open
    // fails both checks and yields an empty string.
    QString fileText(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with its mark";
        return QString::fromUtf8(bytes.mid(3));
    }

    QTemporaryDir home;
    UrlRecorder opened;
    QString savedHome;
    bool savedColour = false;
    int savedBorder = 2;
    // Database ids filled in by SetUp. Those of the two class types also form the CSS class names,
    // as in ot_%1_format.
    int room = 0, yoga = 0, pilates = 0, week = 0;
};

TEST_F(TimetableExportTest, F8WritesTheGridAsShownForASpreadsheet) {
    editWeekWithAnUnsavedClass();
    key(Qt::Key_F8);
    const QString path = TimetableCsvPath(F_Main->ExeDir, F_Main->WorkstationName);
    // Only fields with a semicolon, a quote or a line break are quoted. Each grid line has seven
    // separators for eight columns, empty days included. The third row of the long class repeats
    // Jóga here, whereas the page leaves that cell blank.
    EXPECT_EQ(fileText(path), crlf(QStringLiteral("Heti <b>órarend</b>\n"
                                                  "Idő;Hétfő;Kedd;Szerda;Csütörtök;Péntek;Szombat;Vasárnap\n"
                                                  "08:00;Lendület Zoltán;;;;;;\n"
                                                  "08:30;Jóga;;;;;;\n"
                                                  "09:00;Jóga;\"Kovács \"\"Kiki\"\" Kata\";;;;;\n"
                                                  "09:30;;\"Pilates; haladó\";;;;;\n"
                                                  "\"Jó edzést;\nvárunk!\"\n")));
    // Comparing the whole list also proves that the file was opened exactly once.
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_EQ(lastMessage(), std::make_pair(1, text("or_exp")));
    EXPECT_EQ(count(QStringLiteral("kv_hetiorarend"), QStringLiteral("ho_oratipus = ?"), {pilates}), 0)
        << "exported, not saved";
}

TEST_F(TimetableExportTest, F7WritesThePageWithAStyleRuleForEveryClassType) {
    editWeekWithAnUnsavedClass();
    const QString path = TimetableHtmlPath(F_Main->ExeDir, F_Main->WorkstationName);
    // Each arg() fills every occurrence of the lowest numbered marker left, so the Jóga id must
    // come first. The "100% " in Body stays as it is, since no digit follows the percent sign.
    const QString screenRules = QString::fromUtf8(ScreenRules).arg(yoga).arg(pilates);
    const QString body = QString::fromUtf8(Body).arg(yoga).arg(pilates);
    // Without colour the main rules apply to the screen alone and PrintBlock follows them; with
    // colour one block serves both media and there is no PrintBlock.
    struct Case {
        bool colour;
        QString expected;
    } const cases[] = {
        {false, QStringLiteral("<head>\n<style>\n@media screen { \n\n") + QString::fromUtf8(BorderRules) +
                    screenRules + QString::fromUtf8(PrintBlock).arg(QString::fromUtf8(BorderRules)) + body},
        {true, QStringLiteral("<head>\n<style>\n@media screen, print { \n\n") +
                   QString::fromUtf8(BorderRules) + screenRules + body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour ? "colour printing" : "black and white printing");
        F_Main->TimetableColour = c.colour;
        // Both passes write to the same path, so the list is emptied to make each pass show its
        // own single opening.
        opened.urls.clear();
        key(Qt::Key_F7);
        EXPECT_EQ(fileText(path), crlf(c.expected));
        EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
        EXPECT_EQ(lastMessage(), std::make_pair(1, text("or_exp")));
    }
    // As a browser shows it: the texts as typed, the unsaved class in its cells.
    QString error;
    // Reads the file left by the last pass, the colour one; the body is the same in both. The
    // encoding name stands for UTF-8 with a leading mark, which fileText has already checked.
    const QJsonObject page = ReadHtmlPage(path, QStringLiteral("utf-8-sig"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QJsonArray headings = page.value(QStringLiteral("headings")).toArray();
    ASSERT_EQ(headings.size(), 2);
    EXPECT_EQ(headings.at(0).toString(), QStringLiteral("Heti <b>órarend</b>"));
    EXPECT_EQ(headings.at(1).toString(), QStringLiteral("Jó edzést;\r\nvárunk!"));
    const QJsonArray rows = page.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 5);
    // A cell arrives as a pair of CSS class and text, joined here as "class|text". An index out of
    // range gives just "|", because QJsonArray::at returns an undefined value instead of failing.
    auto cell = [&](int r, int c) {
        const QJsonArray a = rows.at(r).toArray().at(c).toArray();
        return a.at(0).toString() + QLatin1Char('|') + a.at(1).toString();
    };
    // The first row of a class carries border_felso, top and left; its further rows carry only the
    // left border.
    EXPECT_EQ(cell(3, 2), QStringLiteral("ot_%1_format border_felso|Kovács \"Kiki\" Kata").arg(pilates));
    EXPECT_EQ(cell(4, 2), QStringLiteral("ot_%1_format border_left|Pilates; haladó").arg(pilates));
    // Monday 09:30 is the free cell right under Jóga, and its border_top draws the lower edge of
    // that class.
    EXPECT_EQ(cell(4, 1), QStringLiteral("ot_0_format border_left border_top|"));
}

// An export whose file cannot be written says so and opens nothing; the file there stays.
TEST_F(TimetableExportTest, AnExportThatCannotBeWrittenIsNamed) {
    editWeekWithAnUnsavedClass();
    const QString path = TimetableCsvPath(F_Main->ExeDir, F_Main->WorkstationName);
    // A directory standing at the export's own path makes opening it for writing fail, whatever
    // rights the user running the test has.
    ASSERT_TRUE(QDir().mkpath(path));
    key(Qt::Key_F8);
    EXPECT_TRUE(opened.urls.isEmpty());
    const auto m = lastMessage();
    EXPECT_EQ(m.first, 0);
    // Only the beginning is compared, so the message may go on after the path.
    EXPECT_TRUE(m.second.startsWith(text("or_expnw") + QLatin1Char(' ') + path)) << m.second.toStdString();
    EXPECT_TRUE(QFileInfo(path).isDir());
}

} // namespace
