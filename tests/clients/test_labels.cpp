// Label sheets of clients: the geometry of a sheet and of the start position, the statements that
// choose the clients (with the list and the sheet in the same order), and the printed sheet read back
// from its PDF: the text lines, the Code 39 bar codes, a label without a bar code, the same sheet from a
// database marked read-only.

#include "fixture.h"
#include "labels.h"
#include "printusers.h"
#include "reporttesting.h"
#include "settings.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Geometry {
    double top, bottom, height;
    int rows;
};

QStringList fieldValues(DataSet& ds, const char* field) {
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.valueAt(r, QString::fromLatin1(field)).toString();
    return out;
}

} // namespace

TEST(LabelGeometry, RowsPerSheetFollowTheSheetAndTheLabelHeight) {
    const Geometry cases[] = {
        {21.4, 20.0, 20.0, 12}, // the defaults
        {5.3, 14.1, 27.76, 10}, // 277.6 / 27.76 is 9.999...98 in floating point: the sheet fits 10
        {10, 10, 30, 9},        // 277 / 30
        {0, 0, 297, 1},         {20, 20, 0, 1}, // a height of 0 gives one row, not a division by zero
    };
    for (const Geometry& g : cases)
        EXPECT_EQ(LabelRowsPerSheet(g.top, g.bottom, g.height), g.rows)
            << g.top << " " << g.bottom << " " << g.height;
}

TEST(LabelGeometry, StartPositionMovesOnAndCountsTheBlankLabels) {
    const struct {
        int row, column;
        int rows, columns;
        LabelStart expected;
    } cases[] = {
        {1, 1, 12, 4, {1, 1, 0}},   // first showing: no blank labels
        {3, 2, 12, 4, {3, 2, 14}},  // row 3 of column 2: one column of 12 and two labels
        {13, 1, 12, 4, {1, 2, 12}}, // past the last row: the next column
        {13, 4, 12, 4, {1, 1, 0}},  // past the last row of the last column: back to the start
        {2, 5, 12, 4, {2, 1, 1}},   // a column beyond the sheet
        {0, 0, 12, 4, {1, 1, 0}},
    };
    for (const auto& c : cases) {
        const LabelStart s = NormalizeLabelStart(c.row, c.column, c.rows, c.columns);
        EXPECT_EQ(s.row, c.expected.row) << c.row << "/" << c.column;
        EXPECT_EQ(s.column, c.expected.column) << c.row << "/" << c.column;
        EXPECT_EQ(s.skipped, c.expected.skipped) << c.row << "/" << c.column;
    }
}

class LabelsTest : public ClientsTest {
protected:
    // The ids and the label texts the statements of the filter choose, in order.
    QStringList listIds(const LabelFilter& f) {
        DataSet count(conn.get());
        EXPECT_TRUE(count.open(LabelCountSql(f)));
        const LabelStatements st = BuildLabelStatements(f, count.toInt(QStringLiteral("c")));
        DataSet list(conn.get());
        QString err;
        EXPECT_TRUE(list.open(st.list, &err)) << err.toStdString();
        return fieldValues(list, "u_id");
    }
    QStringList labelTexts(const LabelFilter& f, int skipped = 0, bool readOnly = false) {
        DataSet count(conn.get());
        EXPECT_TRUE(count.open(LabelCountSql(f)));
        const LabelStatements st = BuildLabelStatements(f, count.toInt(QStringLiteral("c")));
        DataSet rows;
        QString err;
        conn->setReadOnly(readOnly);
        EXPECT_TRUE(ReadLabelRows(*conn, st.label, skipped, &rows, &err)) << err.toStdString();
        conn->setReadOnly(false);
        return fieldValues(rows, "pu_etikett");
    }
    int client(const QString& surname, const QString& given, const QString& street = QString(),
               int category = 1) {
        const int id = addClient(surname, given, QStringLiteral("B%1").arg(surname.size()));
        exec(Sql(QStringLiteral("UPDATE kv_users SET u_ut = ?, u_kategoria = ? WHERE u_id = ?"),
                 {street.isNull() ? QStringLiteral("") : street, category, id}));
        return id;
    }
    static QStringList ids(std::initializer_list<int> list) {
        QStringList out;
        for (int i : list)
            out << QString::number(i);
        return out;
    }
};

TEST_F(LabelsTest, FiltersChooseTheClientsAndTheLastChoicesCountFromTheEnd) {
    QList<int> c;
    for (int i = 0; i < 20; ++i)
        c << client(QStringLiteral("Ügyfél%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Teszt"));
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_inaktiv = 1 WHERE u_id = ?"), {c[19]}));

    LabelFilter upper;
    upper.idTo = c[2];
    EXPECT_EQ(listIds(upper), ids({c[0], c[1], c[2]}));
    LabelFilter lower;
    lower.idFrom = c[17];
    EXPECT_EQ(listIds(lower), ids({c[17], c[18]})); // the inactive client prints no label

    // The last five of 19 active clients, in the chosen order; of three clients, all three.
    LabelFilter last5;
    last5.choice = 3;
    last5.order = 0;
    EXPECT_EQ(listIds(last5), ids({c[14], c[15], c[16], c[17], c[18]}));
    last5.direction = 0; // descending: the last five are the lowest ids, highest first
    EXPECT_EQ(listIds(last5), ids({c[4], c[3], c[2], c[1], c[0]}));
    LabelFilter few = last5;
    few.idTo = c[2];
    EXPECT_EQ(listIds(few), ids({c[2], c[1], c[0]}));
    LabelFilter first;
    first.choice = 5;
    EXPECT_EQ(listIds(first), ids({c[0]}));
    LabelFilter lastOne;
    lastOne.choice = 2;
    lastOne.idTo = c[1];
    EXPECT_EQ(listIds(lastOne), ids({c[1]}));

    // A group: its members only.
    const int g = addGroup(QStringLiteral("Úszók"));
    join(c[5], g);
    join(c[9], g);
    join(c[19], g);
    LabelFilter group;
    group.group = g;
    EXPECT_EQ(listIds(group), ids({c[5], c[9]}));
    EXPECT_EQ(labelTexts(group), (QStringList{QStringLiteral("%1 - Ügyfél05 Teszt").arg(c[5]),
                                              QStringLiteral("%1 - Ügyfél09 Teszt").arg(c[9])}));
}

TEST_F(LabelsTest, NamePrefixesAreLiteral) {
    const int obrien = client(QStringLiteral("O'Brien"), QStringLiteral("Kate"));
    client(QStringLiteral("Obradovic"), QStringLiteral("Ivo"));
    const int ab = client(QStringLiteral("a_b"), QStringLiteral("Ed"));
    client(QStringLiteral("axb"), QStringLiteral("Ed"));
    const int pct = client(QStringLiteral("100%"), QStringLiteral("Ed"));
    client(QStringLiteral("1000"), QStringLiteral("Ed"));
    const struct {
        const char* prefix;
        QStringList expected;
    } cases[] = {
        {"O'Br", ids({obrien})},
        {"a_b", ids({ab})},
        {"100%", ids({pct})},
        {"%", {}},
    };
    for (const auto& t : cases) {
        LabelFilter f;
        f.surname = QString::fromUtf8(t.prefix);
        EXPECT_EQ(listIds(f), t.expected) << t.prefix;
    }
    LabelFilter given;
    given.firstName = QStringLiteral("E");
    given.surname = QStringLiteral("a");
    EXPECT_EQ(listIds(given).size(), 2);
}

TEST_F(LabelsTest, TheSheetHasTheListsOrderAndTheBlankLabelsFirst) {
    // Equal addresses and equal surnames: ties keep one order in the list and on the sheet.
    const int a = client(QStringLiteral("Kiss"), QStringLiteral("Anna"), QStringLiteral("Fő utca"));
    const int b = client(QStringLiteral("Kiss"), QStringLiteral("Béla"), QStringLiteral("Árok utca"));
    const int c = client(QStringLiteral("Nagy"), QStringLiteral("Cecil"), QStringLiteral("Fő utca"));
    const int d = client(QStringLiteral("Ács"), QStringLiteral("Dénes"), QStringLiteral("Árok utca"));
    for (int order = 0; order < 5; ++order)
        for (int direction : {0, 1}) {
            LabelFilter f;
            f.order = order;
            f.direction = direction;
            QStringList expected;
            for (const QString& id : listIds(f))
                expected << id;
            QStringList printed;
            for (const QString& text : labelTexts(f))
                printed << text.section(QLatin1Char(' '), 0, 0);
            EXPECT_EQ(printed, expected) << order << " " << direction;
        }
    LabelFilter byAddress;
    byAddress.order = 4;
    EXPECT_EQ(listIds(byAddress), ids({b, d, a, c}));

    LabelFilter one;
    one.idFrom = one.idTo = d;
    EXPECT_EQ(labelTexts(one, 3),
              (QStringList{QString(), QString(), QString(), QStringLiteral("%1 - Ács Dénes").arg(d)}));
}

class LabelSheetTest : public LabelsTest {
protected:
    // The sheet of the filter's clients as a PDF file, laid out from the settings.
    QString printSheet(const WorkstationSettings& settings, const LabelFilter& f, int skipped, bool readOnly,
                       rpt::Document* document = nullptr) {
        TF_printusers form;
        rowsPerSheet = form.LayOut(settings);
        DataSet count(conn.get());
        EXPECT_TRUE(count.open(LabelCountSql(f)));
        DataSet rows;
        QString err;
        conn->setReadOnly(readOnly);
        EXPECT_TRUE(ReadLabelRows(*conn, BuildLabelStatements(f, count.toInt(QStringLiteral("c"))).label,
                                  skipped, &rows, &err))
            << err.toStdString();
        conn->setReadOnly(false);
        const rpt::Document doc = form.Sheet(&rows, &err);
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        if (document)
            *document = doc;
        const QString path = dir.filePath(QStringLiteral("sheet%1.pdf").arg(++printed));
        EXPECT_TRUE(rpt::writePdf(doc, path, &err)) << err.toStdString();
        return path;
    }
    QTemporaryDir dir;
    int printed = 0;
    int rowsPerSheet = 0;
};

TEST_F(LabelSheetTest, NamesStandInTheirColumnAndRowWithTheirBarCodes) {
    QList<int> c;
    for (int i = 0; i < 15; ++i)
        c << client(QStringLiteral("Vevő%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Kata"));
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_vonalkod = CONCAT('000000', u_id)")));
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_vonalkod = '' WHERE u_id = ?"), {c[14]}));

    WorkstationSettings s; // the defaults: 4 columns, 12 rows
    rpt::Document doc;
    const QString pdf = printSheet(s, LabelFilter(), 14, false, &doc);
    ASSERT_EQ(rowsPerSheet, 12);
    // 14 blank labels, then the clients: the first one in row 3 of column 2, the 11th in row 1 of
    // column 3.
    const auto texts = doc.items(QStringLiteral("dbt_etikett"));
    ASSERT_EQ(texts.size(), size_t(29));
    const double columnWidth = (210 - 9.7 - 9.6 - 3 * 2.5) / 4;
    auto cell = [&](const rpt::Item* it) {
        return std::make_pair(qRound((it->rect.x() - 9.7) / (columnWidth + 2.5)) + 1,
                              int((it->rect.y() - 21.4) / 20.0) + 1);
    };
    EXPECT_EQ(cell(texts[14]), std::make_pair(2, 3));
    EXPECT_EQ(texts[14]->text, QStringLiteral("%1 - Vevő00 Kata").arg(c[0]));
    EXPECT_EQ(cell(texts[24]), std::make_pair(3, 1));
    EXPECT_EQ(texts[24]->text, QStringLiteral("%1 - Vevő10 Kata").arg(c[10]));
    // The text ends above the middle of the label, the bars begin below it.
    const auto bars = doc.items(QStringLiteral("dbt_vonalkod"));
    ASSERT_EQ(bars.size(), size_t(14)); // blank labels and the client without a code have none
    EXPECT_LT(texts[14]->rect.bottom(), 21.4 + 2 * 20 + 10);
    EXPECT_GT(bars[0]->rect.top(), 21.4 + 2 * 20 + 10);

    const QString text = rpt::testing::pdfText(pdf);
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(
            text.contains(QStringLiteral("%1 - Vevő%2 Kata").arg(c[i]).arg(i, 2, 10, QLatin1Char('0'))))
            << i;
    QString err;
    QStringList found;
    for (const auto& b : rpt::testing::pdfBarcodes(pdf, 600, &err)) {
        EXPECT_EQ(b.type, QStringLiteral("CODE-39"));
        found << b.data;
    }
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    found.sort();
    QStringList expected;
    for (int i = 0; i < 14; ++i)
        expected << QStringLiteral("000000%1").arg(c[i]);
    expected.sort();
    EXPECT_EQ(found, expected); // no "**" for the client without a code

    // A database marked read-only prints the same sheet.
    rpt::Document again;
    printSheet(s, LabelFilter(), 14, true, &again);
    EXPECT_EQ(again.dump(), doc.dump());
}

TEST_F(LabelSheetTest, TheSheetFitsTheRowsTheScreenCounts) {
    for (int i = 0; i < 11; ++i)
        client(QStringLiteral("Sor%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Ede"));
    WorkstationSettings s;
    s.LabelTop = 5.3;
    s.LabelBottom = 14.1;
    s.LabelHeight = 27.76;
    rpt::Document doc;
    printSheet(s, LabelFilter(), 0, false, &doc);
    EXPECT_EQ(rowsPerSheet, 10);
    const auto texts = doc.items(QStringLiteral("dbt_etikett"));
    ASSERT_EQ(texts.size(), size_t(11));
    // Ten labels down the first column, the eleventh at the top of the second.
    EXPECT_DOUBLE_EQ(texts[9]->rect.x(), texts[0]->rect.x());
    EXPECT_GT(texts[10]->rect.x(), texts[0]->rect.x());
    EXPECT_LT(texts[10]->rect.y(), texts[1]->rect.y());
}
