#pragma once

#include <QByteArray>
#include <QString>

// Files that older workstations wrote in the Windows code page 1250 (ini files, language files,
// definition files) are read as UTF-8 when their bytes are valid UTF-8 and as windows-1250
// otherwise, and written back in the encoding they already had.
enum class TextEncoding { Utf8, Cp1250 };

bool IsValidUtf8(const QByteArray& bytes);
// Decodes bytes as described above; reports which encoding it took.
QString DecodeText(const QByteArray& bytes, TextEncoding* detected = nullptr);
QString DecodeCp1250(const QByteArray& bytes);
// Characters that code page 1250 lacks become '?'.
QByteArray EncodeCp1250(const QString& text);
QByteArray EncodeText(const QString& text, TextEncoding encoding);
