// The product labels (F7 of the products screen): the list as filtered at that moment, each label with
// its name, its group and its bar code, read back from the printed PDF.

#include "screenfixture.h"

#include "preview.h"
#include "report.h"
#include "reporttesting.h"

namespace {

// Two products of one group and one of another are stored, the list is filtered to the first
// group, and F7 prints it. The handler turns the preview into a PDF, whose text and bar codes are
// then read back.
TEST_F(BuffetScreenTest, LabelsOfTheFilteredListCarryNamesGroupsAndReadableCodes) {
    const int drinks = addGroup(QStringLiteral("Italok"));
    const int food = addGroup(QStringLiteral("Ételek"));
    const int cola = addProduct(QStringLiteral("Kóla"), drinks);
    const int water = addProduct(QStringLiteral("Ásványvíz"), drinks);
    addProduct(QStringLiteral("Szendvics"), food, QStringLiteral("SZ-1"));
    // Known codes make the later comparison exact: id 5 gets "0000005".
    for (int id : {cola, water})
        exec(QStringLiteral("UPDATE kv_cikk SET c_vonalkod = ? WHERE c_id = ?"),
             {QStringLiteral("000000%1").arg(id), id});
    show(FR_termekek, FR_termekekbutt);
    FR_termekek->cikkQ->setFilter(QStringLiteral("c_csid=%1").arg(drinks));
    FR_termekek->cikkQ->setFiltered(true);

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("labels.pdf"));
    int previews = 0;
    // Runs while key(F7) is still being handled, so the PDF exists once that call returns. Dialogs
    // other than a modal preview get false and are not counted.
    Dialogs::ScopedHandler printer([&](const Dialogs::Request& r) {
        auto* preview = qobject_cast<rpt::PreviewDialog*>(r.dialog);
        if (r.kind != Dialogs::Kind::Modal || !preview)
            return false;
        ++previews;
        QString err;
        // EXPECT, since ASSERT's bare return would not compile in a lambda returning bool.
        EXPECT_TRUE(rpt::writePdf(preview->document(), pdf, &err)) << err.toStdString();
        return true;
    });
    key(Qt::Key_F7);
    ASSERT_EQ(previews, 1);

    QString err;
    const QString text = rpt::testing::pdfText(pdf, false, &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Kóla")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ásványvíz")));
    // Once per drink label; a third would mean the name is printed elsewhere too.
    EXPECT_EQ(text.count(QStringLiteral("Italok")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("Szendvics")));
    EXPECT_TRUE(text.contains(QStringLiteral("1. oldal")));
    QStringList codes;
    for (const auto& found : rpt::testing::pdfBarcodes(pdf, 300, &err)) {
        EXPECT_EQ(found.type, QStringLiteral("CODE-39"));
        codes << found.data;
    }
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    // Both lists are sorted as text, because id order can differ: "00000010" comes before
    // "0000009".
    codes.sort();
    QStringList expected{QStringLiteral("000000%1").arg(cola), QStringLiteral("000000%1").arg(water)};
    expected.sort();
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(rpt::testing::pdfInfo(pdf).pages, 1);
}

} // namespace
