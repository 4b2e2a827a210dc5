// F9: the spreadsheet export, read back by another reader (openpyxl of Debian's own python3).

#include "statfixture.h"

#include "dbgrid.h"
#include "filesizelimit.h"
#include "statexport.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// The sheets of a workbook: for each sheet its name and its rows of cells, each cell {"t": the type
// openpyxl gives ("int", "float", "str", "NoneType"), "v": the value}.
QJsonObject readWorkbook(const QString& path) {
    // After -c the next argument reaches the script as sys.argv[1]. The script prints the cell's
    // type beside its value because JSON alone would not keep Python's int and float reliably
    // apart for the checks.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = {}
for sheet in book.worksheets:
    out[sheet.title] = [[{"t": type(c.value).__name__, "v": c.value} for c in row] for row in sheet.iter_rows()]
print(json.dumps(out))
)"),
                                                 path});
    // waitForFinished() also returns false when the program can't be started; a script error, such
    // as a missing openpyxl, shows in the exit code. ASSERT can't be used in a function that
    // returns a value, so the failure is recorded and an empty object returned.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    // json.dumps escapes characters beyond ASCII by default, so accented text comes through
    // whatever encoding the child process uses for its output.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// A file that can't be opened reads as empty, so a caller that compares contents must first know
// that the file exists.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(StatExportCell, DecimalNumbersAsTheDatabaseWritesThemAreNumbers) {
    // A number here has an optional minus, no needless leading zero, digits on both sides of a
    // point and at most 15 digits. A double keeps 15 decimal digits exactly, so 123456789012345 is
    // a number while the 16 digits of 1234567890123456 stay text. The value column counts only
    // where number is true.
    const struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {"12", true, 12},
        {"-12", true, -12},
        {"0.5", true, 0.5},
        {"0.1", true, 0.1},
        {"1234.56", true, 1234.56},
        {"6206.0000", true, 6206},
        {"0", true, 0},
        {"123456789012345", true, 123456789012345.0},
        {"1234567890123456", false, 0},
        {"12345678901234567890", false, 0},
        {"007", false, 0},
        {"+3", false, 0},
        {"1e5", false, 0},
        {"1.", false, 0},
        {".5", false, 0},
        {"12,5", false, 0},
        {" 12", false, 0},
        {"-", false, 0},
        {"2024.01.05", false, 0},
    };
    for (const auto& c : cases) {
        const StatCell cell = StatExportCell(QString::fromLatin1(c.text));
        EXPECT_EQ(cell.number, c.number) << c.text;
        if (c.number)
            EXPECT_EQ(cell.value, c.value) << c.text;
        else
            EXPECT_EQ(cell.text, QString::fromLatin1(c.text));
    }
    EXPECT_EQ(StatExportCell(QString()).text, QStringLiteral("-"));
    EXPECT_FALSE(StatExportCell(QString()).number);
    // The backslash of a definition in a subfolder becomes an underscore, so the export is one
    // file directly in the stat folder.
    EXPECT_EQ(StatExportPath(QStringLiteral("/h"), QStringLiteral("WS"), QStringLiteral("y\\c.ini")),
              QStringLiteral("/h/stat/WS_y_c.ini_stat.xlsx"));
}

TEST_F(StatScreenTest, TheExportHoldsEveryFieldUnderItsGridTitleWithExactNumbers) {
    kvtest::MainFormEnv::sql(QStringLiteral(
        "INSERT INTO stat_minta (id, nev, osszeg, login) VALUES (1, 'Árvíztűrő tükörfúrógép', 6206, '007'),"
        " (2, '', 0.1, '+3')"));
    TFR_statisztika* s = FR_statisztika;
    showStatScreen();
    // The grid shows two of the fields, in another order than the result's.
    const QString definition = QStringLiteral(
        "[Settings]\nTitle=Export\nGraph=%1\n[Query]\nQuery=select id, 12 as egesz, 0.5 as fel, osszeg, "
        "cast(osszeg as char) as tized, nev, login as kod, '12345678901234567890' as hosszu, null as semmi, "
        "-12 "
        "as neg from stat_minta order by "
        "id\n[Columns]\nColumn_num=2\nColumn1_Label=Megnevezés\nColumn1_Field=nev\n"
        "Column1_Width=150\nColumn2_Label=Sorszám\nColumn2_Field=id\nColumn2_Width=40\n");
    // The definition's one marker is the value of Graph. It is 0 here and left empty at the end of
    // the test, where the export must be refused.
    run(QStringLiteral("export.ini"), definition.arg(QStringLiteral("0")));
    ASSERT_EQ(rows(), 2);
    key(Qt::Key_F9);
    const QString path = F_Main->ExeDir + QStringLiteral("stat/TESTWS_export.ini_stat.xlsx");
    ASSERT_TRUE(QFileInfo::exists(path));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(path));
    EXPECT_EQ(messages().last(), std::make_pair(1, line("stat_exp")));

    const QJsonObject book = readWorkbook(path);
    ASSERT_EQ(book.keys(), QStringList({QStringLiteral("Stat")}));
    const QJsonArray sheet = book[QStringLiteral("Stat")].toArray();
    ASSERT_EQ(sheet.size(), 3);
    // Row 0 holds the titles, so the data starts at row 1. Columns follow the order of the select
    // list, not that of the grid.
    auto cell = [&](int row, int col) { return sheet[row].toArray()[col].toObject(); };
    QStringList titles;
    for (const QJsonValue& c : sheet[0].toArray())
        titles << c.toObject()[QStringLiteral("v")].toString();
    // The two fields shown on the grid take their labels, id as Sorszám and nev as Megnevezés. The
    // other eight keep their field names.
    EXPECT_EQ(titles, QStringList({"Sorszám", "egesz", "fel", "osszeg", "tized", "Megnevezés", "kod",
                                   "hosszu", "semmi", "neg"}));
    // The text decides the type, not the column: 0.1 cast to char is still a float, while the
    // login 007 stays text and keeps its zeros. An empty name and a null both become "-".
    const struct {
        int row, col;
        const char* type;
        QVariant value;
    } cells[] = {
        {1, 0, "int", 1},
        {1, 1, "int", 12},
        {1, 2, "float", 0.5},
        {1, 3, "int", 6206},
        {2, 3, "float", 0.1},
        {2, 4, "float", 0.1},
        {1, 5, "str", QStringLiteral("Árvíztűrő tükörfúrógép")},
        {2, 5, "str", QStringLiteral("-")},
        {1, 6, "str", QStringLiteral("007")},
        {2, 6, "str", QStringLiteral("+3")},
        {1, 7, "str", QStringLiteral("12345678901234567890")},
        {1, 8, "str", QStringLiteral("-")},
        {1, 9, "int", -12},
    };
    for (const auto& c : cells) {
        const QJsonObject o = cell(c.row, c.col);
        EXPECT_EQ(o[QStringLiteral("t")].toString(), QString::fromLatin1(c.type)) << c.row << "," << c.col;
        EXPECT_EQ(o[QStringLiteral("v")].toVariant(), c.value) << c.row << "," << c.col;
    }

    // Columns moved on the grid: their titles follow their fields.
    s->dbg_stat->horizontalHeader()->moveSection(1, 0);
    key(Qt::Key_F9);
    EXPECT_EQ(
        readWorkbook(path)[QStringLiteral("Stat")].toArray()[0].toArray()[0].toObject()[QStringLiteral("v")],
        QStringLiteral("Sorszám"));

    // A full disk: the reason, nothing opened, the earlier file as it was.
    const QByteArray before = fileBytes(path);
    env->resetMessageLine();
    opened.urls.clear();
    // The data is changed so that a new workbook would differ from the old one. Otherwise equal
    // bytes could also mean that the file had been written again.
    kvtest::MainFormEnv::sql(QStringLiteral("UPDATE stat_minta SET nev = REPEAT('x', 60) WHERE id = 2"));
    s->RefreshStatistic();
    {
        // Files can't grow beyond 2048 bytes inside this block, which is too little for the
        // workbook. The limit must end with the block, before the later steps write files.
        kvtest::FileSizeLimit full(2048);
        key(Qt::Key_F9);
    }
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().last().first, 0);
    // Only the start is compared, since the reason after the bracket comes from the system.
    EXPECT_TRUE(messages().last().second.startsWith(line("stat_experr", QStringLiteral(" ("))))
        << messages().last().second.toStdString();
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_EQ(fileBytes(path), before);
    // Hidden files are listed too, so a partly written temporary file left behind would fail the
    // check.
    EXPECT_EQ(QDir(F_Main->ExeDir + QStringLiteral("stat")).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("TESTWS_export.ini_stat.xlsx")}));

    // A folder that cannot be made: the reason, nothing opened.
    ASSERT_TRUE(QDir(F_Main->ExeDir + QStringLiteral("stat")).removeRecursively());
    // A plain file named stat takes the folder's place, so the folder can't be created. It must be
    // removed again below: while it stands no export could be written, and the later check that no
    // file appears would prove nothing.
    QFile blocker(F_Main->ExeDir + QStringLiteral("stat"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    env->resetMessageLine();
    key(Qt::Key_F9);
    EXPECT_TRUE(messages().last().second.startsWith(line("stat_experr", QStringLiteral(" ("))));
    EXPECT_TRUE(opened.urls.isEmpty());
    ASSERT_TRUE(blocker.remove());

    // A definition whose Graph is not exactly "0" is not exported.
    run(QStringLiteral("lista.ini"), definition.arg(QString()));
    // The rows still show in the grid with an empty Graph, so the refusal comes from the setting
    // and not from a lack of data.
    ASSERT_EQ(rows(), 2);
    env->resetMessageLine();
    key(Qt::Key_F9);
    EXPECT_EQ(messages(), (QList<std::pair<int, QString>>{{0, line("stat_egr")}}));
    EXPECT_FALSE(QFileInfo::exists(F_Main->ExeDir + QStringLiteral("stat/TESTWS_lista.ini_stat.xlsx")));
    EXPECT_TRUE(opened.urls.isEmpty());
}
