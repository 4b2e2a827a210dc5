/*
 * Turns signature strokes into a 1-bit BMP and stores it as a row of kv_alairasok.
 * StoreSignature() draws the picture through SignatureBitmap() before it begins a transaction, so
 * an empty picture ends the call without touching the database. The insert, the check for a
 * skipped write and the commit then follow in that order.
 */
#include "signatures.h"

#include "dataset.h"
#include "dbconnection.h"
#include "sqlhelpers.h"
#include "transaction.h"

#include <QBuffer>
#include <QImage>
#include <cstring>

SignaturePicture SignatureBitmap(SignatureStrokes strokes, int width) {
    SignaturePicture picture;
    int height = 0;
    // A false result returns the default picture, whose empty bytes tell StoreSignature() that
    // there is nothing to store.
    if (!NormalizeSignature(strokes, width, height))
        return picture;
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Filling sets the pixels only: the padding at the end of each row would keep whatever the memory
    // held, and go into the stored file.
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    DrawSignature(strokes, image, width);
    QBuffer buffer(&picture.bmp);
    buffer.open(QIODevice::WriteOnly);
    // A failed save may leave part of a file in the buffer. Clearing it keeps a broken picture out
    // of the table.
    if (!image.save(&buffer, "BMP")) {
        picture.bmp.clear();
        return picture;
    }
    picture.width = width;
    picture.height = height;
    return picture;
}

SignatureSaveResult StoreSignature(DbConnection& db, int entryId, const SignatureStrokes& strokes, int width,
                                   QString* error, std::function<void()> committed) {
    if (error)
        error->clear();
    if (entryId == 0)
        return SignatureSaveResult::Nothing;
    const SignaturePicture picture = SignatureBitmap(strokes, width);
    if (picture.bmp.isEmpty())
        return SignatureSaveResult::Nothing;

    Transaction tx(db); // joins the caller's transaction when one is open
    QString err;
    if (!tx.isActive()) {
        if (error)
            *error = tx.error();
        return SignatureSaveResult::Failed;
    }
    DataSet alairasQ(&db);
    if (!SqlInsert(
            &alairasQ,
            Sql(QStringLiteral("insert into kv_alairasok (ala_belepid, ala_alairas, ala_width, ala_height) "
                               "values (?, ?, ?, ?)"),
                {entryId, picture.bmp, picture.width, picture.height}),
            err)) {
        if (error)
            *error = err.isEmpty() ? db.lastErrorText() : err;
        return SignatureSaveResult::Failed; // the transaction rolls back (and dooms the caller's)
    }
    // An insert can succeed without writing. Returning here leaves <committed> unregistered, so it
    // does not run for a row that does not exist.
    if (LastWriteSkipped(&db))
        return SignatureSaveResult::ReadOnly;
    // Registered before commit(), since a callback added afterwards would come too late for it.
    if (committed)
        tx.afterCommit(std::move(committed));
    if (!tx.commit(&err)) {
        if (error)
            *error = err;
        return SignatureSaveResult::Failed;
    }
    return SignatureSaveResult::Saved;
}
