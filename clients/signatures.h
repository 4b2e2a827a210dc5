#pragma once

// The signatures of the entries: the strokes drawn on the signature form turned into the stored
// picture, and its row in kv_alairasok. No widgets: the reception desk and the tests call these
// directly.

#include "myutil.h"

#include <QByteArray>
#include <QString>
#include <functional>

class DbConnection;

// The stored picture of a signature: a BMP file of 1 bit per pixel (file and information headers,
// the palette black then white, rows bottom-up and padded to 4 bytes), <width> pixels wide and as
// high as NormalizeSignature says. Empty (width and height 0) when there is no point to draw.
struct SignaturePicture {
    QByteArray bmp;
    int width = 0;
    int height = 0;
};
SignaturePicture SignatureBitmap(SignatureStrokes strokes, int width);

enum class SignatureSaveResult {
    Nothing,  // entry 0 or no strokes: nothing to store
    Saved,    // the row is written (committed, or part of the caller's open transaction)
    ReadOnly, // the database is marked read-only: nothing was written
    Failed    // the database refused the row; the error text says why
};

// Stores the picture of the strokes as the signature of the entry: one row of kv_alairasok (the entry
// id, the picture, its width and height) through the SQL helpers, so it is logged and refused on a
// read-only database. When the caller holds a transaction open on the connection (the reception desk
// writes the entry and its signature together) the row joins it and a failure dooms it; otherwise the
// row is its own unit. <committed> runs once the row is committed (after the caller's commit).
SignatureSaveResult StoreSignature(DbConnection& db, int entryId, const SignatureStrokes& strokes, int width,
                                   QString* error, std::function<void()> committed = {});
