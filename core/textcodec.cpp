/*
 * Converts between bytes and text in UTF-8 or Windows-1250. DecodeText tries strict UTF-8 first
 * and falls back to the code page, so plain ASCII and empty input count as UTF-8.
 */
#include "textcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works only when its result is turned into a QString, so this assignment must
    // precede hasError(). Being stateless, it also reports a sequence cut off at the end.
    QString s = dec.decode(bytes);
    return !dec.hasError();
}

QString DecodeCp1250(const QByteArray& bytes) {
    QStringDecoder dec("windows-1250");
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

QByteArray EncodeCp1250(const QString& text) {
    QStringEncoder enc("windows-1250", QStringConverter::Flag::Default);
    if (!enc.isValid())
        return text.toLatin1();
    // Encode one character at a time only when the whole text does not convert cleanly, so that an
    // unknown character becomes a single '?'.
    QByteArray out = enc.encode(text);
    if (!enc.hasError())
        return out;
    out.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        QStringEncoder one("windows-1250");
        // A surrogate pair is encoded as one unit, so an emoji gives one '?' and not two.
        qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QByteArray b = one.encode(QStringView(text).mid(i, len));
        out += one.hasError() || b.isEmpty() ? QByteArray("?") : b;
        i += len - 1;
    }
    return out;
}

QString DecodeText(const QByteArray& bytes, TextEncoding* detected) {
    if (IsValidUtf8(bytes)) {
        if (detected)
            *detected = TextEncoding::Utf8;
        QByteArray b = bytes;
        // The byte order mark is dropped here; EncodeText does not write one back.
        if (b.startsWith("\xEF\xBB\xBF"))
            b.remove(0, 3);
        return QString::fromUtf8(b);
    }
    if (detected)
        *detected = TextEncoding::Cp1250;
    return DecodeCp1250(bytes);
}

QByteArray EncodeText(const QString& text, TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? text.toUtf8() : EncodeCp1250(text);
}
