// The stored picture of a signature (size rule, BMP layout, strokes kept apart) and its row in
// kv_alairasok: logged, refused on a read-only database, and written together with the caller's
// entry or not at all.

#include "fixture.h"
#include "killhelper.h"
#include "signatures.h"
#include "transaction.h"

#include <QImage>
#include <QtEndian>

namespace {

quint32 u32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
bool black(const QImage& image, int x, int y) {
    return image.pixelColor(x, y) == QColor(Qt::black);
}
int blackCount(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += black(image, x, y);
    return n;
}

// A line of points from a to b, as the pad records a drag: the press, every move, the release.
SignatureStroke drag(QPoint a, QPoint b, int steps = 8) {
    SignatureStroke s;
    for (int i = 0; i <= steps; ++i)
        s << a + (b - a) * i / steps;
    return s;
}

TEST(Signature, StrokesSpanning400By100AtWidth200MakeA200By50BitmapWithItsLeftmostColumn) {
    // The top edge and the left edge of a 400 x 100 box; the left edge lies on the leftmost column,
    // which a pen-up mark in the stroke list would have swallowed.
    const SignatureStrokes strokes{drag({30, 40}, {429, 40}), drag({30, 40}, {30, 139})};
    const SignaturePicture p = SignatureBitmap(strokes, 200);
    ASSERT_EQ(p.width, 200);
    ASSERT_EQ(p.height, 50);

    const QByteArray& b = p.bmp;
    ASSERT_EQ(b.size(), 1462); // 62 bytes of headers and palette, 50 rows of 28 bytes
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    EXPECT_EQ(u32(b, 2), 1462u);
    EXPECT_EQ(u32(b, 10), 62u); // pixels after the palette
    EXPECT_EQ(u32(b, 14), 40u); // information header
    EXPECT_EQ(qint32(u32(b, 18)), 200);
    EXPECT_EQ(qint32(u32(b, 22)), 50); // positive: rows bottom-up
    EXPECT_EQ(u16(b, 26), 1);
    EXPECT_EQ(u16(b, 28), 1);                                         // one bit per pixel
    EXPECT_EQ(b.mid(54, 8), QByteArray::fromHex("00000000ffffff00")); // black, then white

    // The first stored row is the picture's bottom row: only its leftmost pixel is black (bit 7 of
    // the first byte, index 0). The last stored row is the top edge: 200 black pixels in 25 bytes.
    const int rowBytes = 28;
    EXPECT_EQ(quint8(b[62]), 0x7f);
    EXPECT_EQ(quint8(b[63]), 0xff);
    for (int row = 0; row < 50; ++row) // the padding holds zeros, never leftover memory
        EXPECT_EQ(b.mid(62 + row * rowBytes + 25, 3), QByteArray(3, '\0')) << "row " << row;
    EXPECT_EQ(b.mid(62 + 49 * rowBytes, 25), QByteArray(25, '\0'));

    const QImage image = QImage::fromData(b, "BMP");
    ASSERT_EQ(image.size(), QSize(200, 50));
    for (int y = 0; y < 50; ++y)
        EXPECT_TRUE(black(image, 0, y)) << "leftmost column, row " << y;
    for (int x = 0; x < 200; ++x)
        EXPECT_TRUE(black(image, x, 0)) << "top row, column " << x;
    EXPECT_EQ(blackCount(image), 200 + 49);
}

TEST(Signature, DotsCornersAndFlatStrokesAreStoredAsDrawn) {
    struct Case {
        const char* what;
        SignatureStrokes strokes;
        QSize size;
        QList<QPoint> black; // pixels that must be black; no other pixel is
    };
    const Case cases[] = {
        // A single click: press and release at one spot. Its one point is the largest X, drawn at the
        // last column (the width's scale puts it there), on a square picture.
        {"click", {{{5, 7}, {5, 7}}}, {200, 200}, {{199, 199}}},
        // A release that reached the surface without a press: a list of one point.
        {"one point", {{{3, 4}}}, {200, 200}, {{199, 199}}},
        // A press in the corner (0, 0) is a point like any other.
        {"corner", {{{0, 0}, {0, 0}}, {{2, 0}, {2, 0}}}, {200, 66}, {{66, 65}, {199, 65}}},
        // A flat stroke is one pixel high.
        {"flat", {drag({0, 9}, {399, 9})}, {200, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SignaturePicture p = SignatureBitmap(c.strokes, 200);
        ASSERT_FALSE(p.bmp.isEmpty());
        const QImage image = QImage::fromData(p.bmp, "BMP");
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(QSize(p.width, p.height), c.size);
        if (QString::fromLatin1(c.what) == QLatin1String("flat")) {
            EXPECT_EQ(blackCount(image), 200); // the whole row
            continue;
        }
        for (const QPoint& at : c.black)
            EXPECT_TRUE(black(image, at.x(), at.y())) << at.x() << "," << at.y();
        EXPECT_EQ(blackCount(image), int(c.black.size()));
    }
    // Nothing drawn: no picture, and the height is left alone.
    EXPECT_TRUE(SignatureBitmap({}, 200).bmp.isEmpty());
    EXPECT_TRUE(SignatureBitmap({{}}, 200).bmp.isEmpty());
    SignatureStrokes none;
    int height = -7;
    EXPECT_FALSE(NormalizeSignature(none, 200, height));
    EXPECT_EQ(height, -7);
}

class SignatureStoreTest : public ClientsTest {
protected:
    void SetUp() override {
        ClientsTest::SetUp();
        exec(Sql("DROP TRIGGER IF EXISTS tr_alairas_fail"));
        exec(Sql("DELETE FROM kv_alairasok"));
    }
    void TearDown() override { exec(Sql("DROP TRIGGER IF EXISTS tr_alairas_fail")); }
    int rows() { return value(QStringLiteral("SELECT count(*) FROM kv_alairasok")).toInt(); }

    const SignatureStrokes box{drag({30, 40}, {429, 40}), drag({30, 40}, {30, 139})};
};

TEST_F(SignatureStoreTest, TheRowHoldsTheEntryAndThePictureAndTheStatementIsLogged) {
    QString error;
    EXPECT_EQ(StoreSignature(*conn, 0, box, 200, &error), SignatureSaveResult::Nothing);
    EXPECT_EQ(StoreSignature(*conn, 42, {}, 200, &error), SignatureSaveResult::Nothing);
    EXPECT_EQ(rows(), 0);

    bool committed = false;
    ASSERT_EQ(StoreSignature(*conn, 42, box, 200, &error, [&] { committed = true; }),
              SignatureSaveResult::Saved)
        << error.toStdString();
    EXPECT_TRUE(committed);
    auto c = kvtest::OpenRoot();
    DataSet q(c.get());
    ASSERT_TRUE(q.open(Sql("SELECT ala_belepid, ala_alairas, ala_width, ala_height FROM kv_alairasok")));
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.toInt(QStringLiteral("ala_belepid")), 42);
    EXPECT_EQ(q.toInt(QStringLiteral("ala_width")), 200);
    EXPECT_EQ(q.toInt(QStringLiteral("ala_height")), 50);
    EXPECT_EQ(q.value(QStringLiteral("ala_alairas")).toByteArray(), SignatureBitmap(box, 200).bmp);
    EXPECT_TRUE(logs.readLog().contains(QLatin1String("insert into kv_alairasok")))
        << logs.readLog().toStdString();
    EXPECT_TRUE(logs.readLog().contains(QLatin1String("(1462 bytes)")));
}

TEST_F(SignatureStoreTest, AReadOnlyDatabaseAndARefusedInsertWriteNothingAndSaySo) {
    QString error;
    conn->setReadOnly(true);
    EXPECT_EQ(StoreSignature(*conn, 7, box, 200, &error), SignatureSaveResult::ReadOnly);
    conn->setReadOnly(false);
    EXPECT_EQ(rows(), 0);

    exec(Sql("CREATE TRIGGER tr_alairas_fail BEFORE INSERT ON kv_alairasok FOR EACH ROW "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'disk full'"));
    bool committed = false;
    EXPECT_EQ(StoreSignature(*conn, 7, box, 200, &error, [&] { committed = true; }),
              SignatureSaveResult::Failed);
    EXPECT_TRUE(error.contains(QLatin1String("disk full"))) << error.toStdString();
    EXPECT_FALSE(committed);
    EXPECT_TRUE(logs.readDbErrorLog().contains(QLatin1String("kv_alairasok")));
}

// The reception writes the entry and its signature in one unit: a refused signature undoes the entry,
// and the strokes are let go only once the unit is committed.
TEST_F(SignatureStoreTest, InsideTheCallersUnitTheSignatureStandsOrFallsWithTheEntry) {
    auto entry = [&] {
        EXPECT_TRUE(conn->run(Sql("INSERT INTO kv_kibe_lepesek (kb_user, kb_irany) VALUES (5, 0)")));
        DataSet q(conn.get());
        EXPECT_TRUE(q.open(Sql("SELECT LAST_INSERT_ID() AS id")));
        return q.toInt(QStringLiteral("id"));
    };
    auto entries = [&] { return value(QStringLiteral("SELECT count(*) FROM kv_kibe_lepesek")).toInt(); };

    // Committed together; the strokes' release waits for the commit.
    bool released = false;
    QString error;
    ASSERT_TRUE(RunInTransaction(
        *conn,
        [&](Transaction&) {
            const int id = entry();
            const bool ok = StoreSignature(*conn, id, box, 200, &error, [&] { released = true; }) ==
                            SignatureSaveResult::Saved;
            EXPECT_FALSE(released);
            return ok;
        },
        error))
        << error.toStdString();
    EXPECT_TRUE(released);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(rows(), 1);

    // The caller's unit rolled back (its own failure after the signature): nothing stays, nothing is
    // released.
    released = false;
    EXPECT_FALSE(RunInTransaction(
        *conn,
        [&](Transaction&) {
            StoreSignature(*conn, entry(), box, 200, &error, [&] { released = true; });
            error = QStringLiteral("printer out of paper");
            return false;
        },
        error));
    EXPECT_FALSE(released);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(rows(), 1);

    // A refused signature dooms the unit even when the caller goes on to commit.
    exec(Sql("CREATE TRIGGER tr_alairas_fail BEFORE INSERT ON kv_alairasok FOR EACH ROW "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no room'"));
    EXPECT_FALSE(RunInTransaction(
        *conn,
        [&](Transaction&) {
            EXPECT_EQ(StoreSignature(*conn, entry(), box, 200, &error), SignatureSaveResult::Failed);
            return true;
        },
        error));
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(rows(), 1);
}

// The entry and its signature with the desk's connection cut at every point: both or neither, the
// strokes let go exactly when both were stored.
TEST_F(SignatureStoreTest, EntryAndSignatureAreStoredTogetherWhereverTheConnectionIsCut) {
    bool released = false;
    kvtest::ForEachKillPoint(
        *conn,
        [&] {
            exec(Sql("DELETE FROM kv_alairasok"));
            exec(Sql("DELETE FROM kv_kibe_lepesek"));
            released = false;
        },
        [&](QString& error) {
            return RunInTransaction(
                *conn,
                [&](Transaction&) {
                    QString e;
                    if (!conn->run(Sql("INSERT INTO kv_kibe_lepesek (kb_user, kb_irany) VALUES (5, 0)"),
                                   nullptr, &e))
                        return false;
                    DataSet q(conn.get());
                    if (!q.open(Sql("SELECT LAST_INSERT_ID() AS id"), &e))
                        return false;
                    return StoreSignature(*conn, q.toInt(QStringLiteral("id")), box, 200, &e,
                                          [&] { released = true; }) == SignatureSaveResult::Saved;
                },
                error);
        },
        [&](const kvtest::KillRun& run) {
            const std::string where = run.describe().toStdString();
            EXPECT_TRUE(run.ok) << where;
            const QString state =
                value(QStringLiteral("SELECT CONCAT((SELECT count(*) FROM kv_kibe_lepesek), '|', "
                                     "(SELECT count(*) FROM kv_alairasok a JOIN kv_kibe_lepesek k "
                                     "ON a.ala_belepid = k.kb_id))"))
                    .toString();
            EXPECT_EQ(state, run.ok ? QStringLiteral("1|1") : QStringLiteral("0|0")) << where;
            EXPECT_EQ(released, run.ok) << where;
        });
}

} // namespace
