// Definition files read whole with the ini file's rules, and the folder they are found in.

#include "statdefinition.h"
#include "textcodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Has to return void because ASSERT_TRUE leaves the function with a bare return. A failed open
// therefore ends only this helper, and the calling test runs on with the failure recorded. Missing
// parent folders are made first, so a nested path such as hu/x/y/c.ini works in one call.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Puts the bytes through a real file, so decoding and parsing are both exercised. The temporary
// folder is deleted on return, so the tests see only what the returned definition itself holds.
StatDefinition read(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("def.ini"));
    write(path, bytes);
    return StatDefinition::Read(path);
}

} // namespace

TEST(StatDefinition, EveryKeyWithItsDefault) {
    // Section and key names come in mixed letter case, and some values are quoted, missing or not
    // numeric on purpose. Garph_title and Garph_num must keep this spelling: the chart title and
    // the count of three series checked below come from them.
    const StatDefinition d = read(
        "[settings]\r\ntitle = \"Napi bevétel\"\r\nGRAPH=0\r\nOrientation=Landscape\r\n"
        "[Query]\r\nQuery='select a, b from t'\r\n"
        "[Summary]\r\nSummary=select sum(b) as s from "
        "t\r\nsum_col=2\r\nsum_label1=Összesen\r\nsum_field1=s\r\n"
        "sum_width1=120\r\nsum_label2=Más\r\nsum_width2=sok\r\n"
        "[Columns]\r\nColumn_num=2\r\nColumn1_Label=A\r\nColumn1_Field=a\r\nColumn1_Width=100\r\n"
        "Column2_Label=Kép\r\nColumn2_Field=b\r\nColumn2_Blob=-1\r\nColumn2_Width=széles\r\n"
        "[Group]\r\nlevel=2\r\nl1_expression=klub\r\nl1_fields=klub\r\nl1_footer_text=Klub:\r\n"
        "l1_footer_expression=SUM(b)\r\nl2_expression=nap\r\nl2_fields=nap\r\nl2_footer_text=Nap:\r\n"
        "l2_footer_expression=COUNT(b)\r\n"
        "[Graph]\r\nGarph_title=Belépők\r\nGarph_num=3\r\nx_title=nap\r\ny_title=fő\r\nGraph1=select 1 x, 2 "
        "y\r\n"
        "Graph1_name=Első\r\nGraph1_color=255\r\nGraph2_color=piros\r\nGraph3_color=99999999999\r\n"
        "[Filter]\r\nfilter_num=2\r\nfilter1_typ=date\r\nfilter2_typ=klub penztar\r\nfilter3_typ=rakt\r\n"
        "[Temp]\r\ntemp_num=2\r\ntemp1=create temporary table x (a int)\r\n");
    EXPECT_EQ(d.title, QStringLiteral("Napi bevétel"));
    EXPECT_EQ(d.graph, QStringLiteral("0"));
    EXPECT_TRUE(d.isExportable());
    EXPECT_FALSE(d.isChart());
    EXPECT_TRUE(d.isLandscape());
    EXPECT_EQ(d.query, QStringLiteral("select a, b from t"));
    EXPECT_EQ(d.summary, QStringLiteral("select sum(b) as s from t"));
    // The count key sets the size, not the entries found: sum_col=2 gives two sums although
    // sum_field2 is absent and stays empty.
    ASSERT_EQ(d.sums.size(), 2);
    EXPECT_EQ(d.sums[0].label, QStringLiteral("Összesen"));
    EXPECT_EQ(d.sums[0].field, QStringLiteral("s"));
    EXPECT_EQ(d.sums[0].width, 120);
    EXPECT_EQ(d.sums[1].field, QString());
    // "sok" is no number, so the width falls back to 40; a column's unreadable width, "széles"
    // below, falls back to 0 instead.
    EXPECT_EQ(d.sums[1].width, 40);
    ASSERT_EQ(d.columns.size(), 2);
    EXPECT_EQ(d.columns[0].width, 100);
    EXPECT_FALSE(d.columns[0].picture);
    EXPECT_EQ(d.columns[1].width, 0);
    // Column2_Blob=-1 marks a picture; the first column has no such key and stays plain.
    EXPECT_TRUE(d.columns[1].picture);
    EXPECT_EQ(d.level, 2);
    EXPECT_EQ(d.l1Expression, QStringLiteral("klub"));
    EXPECT_EQ(d.l1FooterExpression, QStringLiteral("SUM(b)"));
    EXPECT_EQ(d.l2FooterText, QStringLiteral("Nap:"));
    EXPECT_EQ(d.chartTitle, QStringLiteral("Belépők"));
    EXPECT_EQ(d.xTitle, QStringLiteral("nap"));
    ASSERT_EQ(d.series.size(), 3);
    EXPECT_EQ(d.series[0].name, QStringLiteral("Első"));
    EXPECT_EQ(d.series[0].colour, 255u);
    EXPECT_EQ(d.series[1].sql, QString());
    // "piros" is not a number and 99999999999 exceeds 32 bits (at most 4294967295), so both series
    // take the same default colour.
    EXPECT_EQ(d.series[1].colour, 16777215u);
    EXPECT_EQ(d.series[2].colour, 16777215u);
    EXPECT_EQ(d.filterCount, 2);
    // filter3_typ lies beyond filter_num=2 and is ignored.
    EXPECT_EQ(d.filterTypes, QStringList({QStringLiteral("date"), QStringLiteral("klub penztar")}));
    // temp_num=2 with only temp1 given leaves an empty second statement, so code running these
    // must expect blanks.
    ASSERT_EQ(d.prepStatements.size(), 2);
    EXPECT_EQ(d.prepStatements[1], QString());

    // An empty file still counts as loaded: absent keys mean defaults, not failure.
    const StatDefinition empty = read("");
    EXPECT_TRUE(empty.isLoaded());
    EXPECT_FALSE(empty.isChart());
    EXPECT_FALSE(empty.isExportable()); // an absent Graph is a list that may not be exported
    EXPECT_FALSE(empty.isLandscape());
    EXPECT_EQ(empty.filterCount, 0);
    EXPECT_TRUE(empty.columns.isEmpty());
}

TEST(StatDefinition, LongValuesAreCutAndOldFilesReadInTheirCodePage) {
    // The value is 8 + 5000 + 1 = 5009 characters long, so the cut to 4095 also drops its closing
    // quote.
    const QByteArray longQuery = "select '" + QByteArray(5000, 'x') + "'";
    EXPECT_EQ(read("[Query]\nQuery=" + longQuery + "\n").query.size(), 4095);
    EXPECT_EQ(read("[Query]\nQuery=" + longQuery + "\n").query, QString::fromLatin1(longQuery.left(4095)));
    // In code page 1250 Ő is a single byte which, followed by "s", is not valid UTF-8, so the
    // title survives only if the reader falls back to the code page.
    const StatDefinition cp = read(EncodeCp1250(QStringLiteral("[Settings]\r\nTitle=Őszi bérletek\r\n")));
    EXPECT_EQ(cp.title, QStringLiteral("Őszi bérletek"));
}

TEST(StatDefinition, FilterEntriesNamePanelsAnywhereInTheirValue) {
    // Panel names are found as substrings, whatever separates them, and in lower case only: DATE
    // shows nothing. With filter_num=0 even filled entries show nothing.
    const struct {
        const char* filter;
        QList<StatPanel> shown;
    } cases[] = {
        {"filter_num=2\nfilter1_typ=date\nfilter2_typ=klub", {StatPanel::Date, StatPanel::Klub}},
        {"filter_num=1\nfilter1_typ=date klub", {StatPanel::Date, StatPanel::Klub}},
        {"filter_num=0\nfilter1_typ=date\nfilter2_typ=klub", {}},
        {"filter_num=1\nfilter1_typ=onedt,penztar,tanar",
         {StatPanel::Onedt, StatPanel::Penztar, StatPanel::Tanar}},
        {"filter_num=1\nfilter1_typ=ucsop_login_cikk_rakt_arkat",
         {StatPanel::Ucsop, StatPanel::Login, StatPanel::Cikk, StatPanel::Rakt, StatPanel::Arkat}},
        {"filter_num=1\nfilter1_typ=DATE", {}},
    };
    for (const auto& c : cases) {
        const StatDefinition d = read(QByteArray("[Filter]\n") + c.filter + "\n");
        // Goes through every panel, so one shown without being named fails too.
        for (int p = 0; p < StatPanelCount; ++p)
            EXPECT_EQ(d.showsPanel(StatPanel(p)), c.shown.contains(StatPanel(p)))
                << c.filter << " / " << StatPanelName(StatPanel(p)).toStdString();
    }
}

TEST(StatDefinition, TheFolderOfALanguageItsEntriesAndTheNamesOfNodes) {
    QTemporaryDir list;
    write(list.filePath(QStringLiteral("hu/stat/a.ini")), "");
    write(list.filePath(QStringLiteral("hu/b.ini")), "");
    write(list.filePath(QStringLiteral("hu/x/y/c.ini")), "");
    write(list.filePath(QStringLiteral("hu/.rejtett.ini")), "");
    write(list.filePath(QStringLiteral("hu/.git/d.ini")), "");
    write(list.filePath(QStringLiteral("EN/e.ini")), "");

    // The language's folder in any letter case.
    const QString hu = StatDefinitionFolder(list.path(), QStringLiteral("HU"));
    // The result carries the folder's spelling on disk, not the one asked for: HU finds hu, and en
    // finds EN.
    EXPECT_EQ(hu, list.filePath(QStringLiteral("hu")));
    EXPECT_EQ(StatDefinitionFolder(list.path(), QStringLiteral("en")), list.filePath(QStringLiteral("EN")));
    // Neither a language without a folder nor a missing path is an error; both give an empty list.
    EXPECT_TRUE(StatFolderEntries(StatDefinitionFolder(list.path(), QStringLiteral("DE"))).isEmpty());
    EXPECT_TRUE(StatFolderEntries(list.filePath(QStringLiteral("nincs"))).isEmpty());

    QStringList names;
    // Only the folder's direct children are listed: a.ini and c.ini stay out, as do the names
    // starting with a dot. The slash tells folders from files in the comparison.
    for (const StatFolderEntry& e : StatFolderEntries(hu))
        names << e.name + (e.folder ? QStringLiteral("/") : QString());
    // Sorted so that the check doesn't depend on the order in which entries are returned.
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("b.ini"), QStringLiteral("stat/"), QStringLiteral("x/")}));

    // The path joins the captions from the root down with backslashes. The name drops the first
    // folder only, so x\y\c.ini becomes y\c.ini, while b.ini, directly in the root, stays whole.
    const struct {
        QStringList captions;
        const char* path;
        const char* name;
    } nodes[] = {
        {{"stat", "a.ini"}, "stat\\a.ini", "a.ini"},
        {{"b.ini"}, "b.ini", "b.ini"},
        {{"x", "y", "c.ini"}, "x\\y\\c.ini", "y\\c.ini"},
    };
    for (const auto& n : nodes) {
        EXPECT_EQ(StatNodePath(n.captions), QString::fromLatin1(n.path));
        EXPECT_EQ(StatDefinitionName(StatNodePath(n.captions)), QString::fromLatin1(n.name));
    }
}
