// The demo's definitions (db/demo/list), in both languages, on a few days of a club's business: each
// runs without a fault, filters, prints, exports or draws.

#include "statfixture.h"

#include <QDirIterator>

namespace {

// QFile::copy neither creates folders nor overwrites, so each target's folder is made first and a
// file already there fails the copy. ASSERT_TRUE returns from this function only: the failure is
// recorded and the caller runs on.
void copyFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // What is left after cutting the source root keeps its leading slash, so the target root
        // is passed without one at its end.
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
    }
}

} // namespace

// The parameter is the language code, which is also the name of the folder the definitions are
// copied from and read in.
class DemoDefinitionTest : public StatScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DemoDefinitionTest, EveryDefinitionRunsFiltersPrintsExportsAndDraws) {
    const QString language = QString::fromLatin1(GetParam());
    const int anna = addClient(QStringLiteral("Kovács"), QStringLiteral("Anna"));
    const int bela = addClient(QStringLiteral("Nagy"), QStringLiteral("Béla"));
    const QByteArray bmp = signatureBmp(80, 30);
    // Three days of entries, exits and takings at club 1.
    auto db = kvtest::OpenRoot();
    QString err;
    kvtest::MainFormEnv::sql(QStringLiteral(
        "DELETE FROM kv_alairasok; DELETE FROM kv_kibe_lepesek; DELETE FROM kv_ptetel; DELETE FROM kv_pzaras;"
        "DELETE FROM kv_penztarak;"
        "INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES (1, 'Recepció', 1);"
        "INSERT INTO kv_pzaras (pz_id, pz_date, pz_nyitas, pz_penztar, kv_klubid) VALUES (1, NOW(), 1, 1, "
        "1);"));
    for (int day = 0; day < 3; ++day) {
        // Each day gets three movements at 10:15, Anna in, Béla in and Anna out, so the loop
        // leaves nine rows, six of them entries.
        for (const auto& [client, direction] : {std::pair{anna, 0}, {bela, 0}, {anna, 1}})
            ASSERT_TRUE(
                db->run(Sql(QStringLiteral("INSERT INTO kv_kibe_lepesek (kb_user, kb_irany, kb_datum, "
                                           "kb_idopont, kv_klubid) VALUES (?, ?, DATE_FORMAT(CURDATE() - "
                                           "INTERVAL ? DAY, '%Y%m%d'), '101500', 1)"),
                            {client, direction, day}),
                        nullptr, &err))
                << err.toStdString();
        // One taking a day at nine in the morning: 4500 from Anna today, 5500 from Béla yesterday
        // and 6500 from Béla the day before.
        ASSERT_TRUE(db->run(
            Sql(QStringLiteral("INSERT INTO kv_ptetel (pt_date, pt_uid, pt_cash, pt_login, pt_type, "
                               "pt_penztar, kv_klubid, pt_nyitasid) VALUES (CURDATE() - INTERVAL ? DAY + "
                               "INTERVAL 9 HOUR, ?, ?, 'anna', 1, 1, 1, 1)"),
                {day, day == 0 ? anna : bela, 4500 + 1000 * day}),
            nullptr, &err))
            << err.toStdString();
    }
    // Only today's two entries get a signature, and the stored width and height must match the 80
    // by 30 bitmap made above.
    ASSERT_TRUE(db->run(
        Sql(QStringLiteral("INSERT INTO kv_alairasok (ala_belepid, ala_alairas, ala_width, ala_height) "
                           "SELECT kb_id, ?, 80, 30 FROM kv_kibe_lepesek WHERE kb_datum = "
                           "DATE_FORMAT(CURDATE(), '%Y%m%d') AND kb_irany = 0"),
            {bmp}),
        nullptr, &err))
        << err.toStdString();

    copyFolder(kvtest::SourceDir() + QStringLiteral("/db/demo/list/") + language, F_Main->ListDir + language);
    F_Main->LanguageCode = language;
    TFR_statisztika* s = FR_statisztika;
    // Five days back to today takes in all three days of rows, so the period itself hides none of
    // them.
    s->dt_stat_tol->setDate(QDate::currentDate().addDays(-5));
    s->dt_stat_ig->setDate(QDate::currentDate());
    s->dt_one->setDate(QDate::currentDate());
    showStatScreen();

    QStringList definitions;
    QDirIterator it(F_Main->ListDir + language, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        definitions << it.next().mid(F_Main->ListDir.size() + language.size() + 1);
    // The directory iterator promises no order; sorting makes the runs follow the same one
    // everywhere.
    definitions.sort();
    // Five is the four lists and one chart counted at the end; adding a demo definition means
    // changing these numbers together.
    ASSERT_EQ(definitions.size(), 5);
    int lists = 0, charts = 0;
    for (const QString& relative : definitions) {
        SCOPED_TRACE(relative.toStdString());
        // Messages and opened addresses pile up over the loop, so both are emptied before the
        // click for the checks below to concern this definition alone.
        env->resetMessageLine();
        opened.urls.clear();
        click(relative.split(QLatin1Char('/')));
        ASSERT_EQ(s->Definition.path, F_Main->ListDir + language + QLatin1Char('/') + relative);
        EXPECT_TRUE(messages().isEmpty()) << messages().value(0).second.toStdString();
        Previews previews;
        if (s->Definition.isChart()) {
            ++charts;
            // Three series of three points each are expected; a chart has no use for the list
            // checks below, hence the continue.
            EXPECT_EQ(F_Main->ChartSeries.count(), 3);
            for (int i = 0; i < F_Main->ChartSeries.count(); ++i)
                EXPECT_EQ(F_Main->ChartSeries.at(i).graph.count, 3u);
            key(Qt::Key_F6);
            ASSERT_EQ(previews.documents.size(), 1u);
            continue;
        }
        ++lists;
        ASSERT_TRUE(s->statQ->isOpen());
        key(Qt::Key_F7);
        ASSERT_EQ(previews.documents.size(), 1u);
        EXPECT_GE(previews.documents[0].pageCount(), 1);
        key(Qt::Key_F9);
        EXPECT_EQ(opened.urls.size(), 1);
        // value(0) gives an empty URL when nothing was opened, so this check fails instead of
        // reading past the list.
        EXPECT_TRUE(QFileInfo::exists(opened.urls.value(0).toLocalFile()));
        EXPECT_EQ(messages().last(), std::make_pair(1, line("stat_exp")));
        // The club's filter: another club has none of these rows.
        if (!s->p_klub->isHidden() && rows() > 0) {
            // The rows must vanish for club 2 and come back for 0, which shows that the filter
            // emptied the list and not a broken query. Events are processed after each change so
            // that the screen can react before the rows are counted.
            s->e_klubid->setText(QStringLiteral("2"));
            kvtest::processEvents();
            EXPECT_EQ(rows(), 0);
            s->e_klubid->setText(QStringLiteral("0"));
            kvtest::processEvents();
            EXPECT_GT(rows(), 0);
        }
    }
    EXPECT_EQ(lists, 4);
    EXPECT_EQ(charts, 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoDefinitionTest, ::testing::Values("HU", "EN"));
