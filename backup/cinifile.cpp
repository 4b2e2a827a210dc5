/*
 * Turns the bytes of an ini file into records and looks up single keys among them. ParseFile
 * decodes the bytes and passes the text to ParseText, which walks it line by line, carrying the
 * open section and the waiting comment lines along. FindEntry and ValueOf build on that and keep
 * nothing between calls, so an edited file counts from the next question.
 */
#include "cinifile.h"

#include <QFile>
#include <QStringDecoder>

namespace morvault {

namespace {
bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}
} // namespace

QString DecodeIniText(const QByteArray& bytes) {
    // Stateless makes a character cut off at the end of the bytes an error; otherwise it would be
    // held back for a next call and the fallback below would not be taken.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        // A byte order mark is no part of the first line (which may be the first section's).
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    // In windows-1250 "é" is the single byte E9, which is invalid UTF-8 before a plain letter and
    // so leads here. Without that decoder Latin-1 keeps ASCII names intact, but byte F5 reads as
    // "õ" instead of "ő".
    QStringDecoder cp1250("windows-1250");
    return cp1250.isValid() ? cp1250.decode(bytes) : QString::fromLatin1(bytes);
}

QString CIniFile::TrimSpaces(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

void CIniFile::ParseText(const QString& text, QList<Record>& records) const {
    records.clear();
    QString pending;
    QString current;
    const QStringList lines = text.split(u'\n');
    for (const QString& raw : lines) {
        QString line = TrimSpaces(raw);
        if (line.isEmpty())
            continue;
        Record rec;
        if (line.startsWith(u'#') || line.startsWith(u';')) {
            // "# nightly run" waits in pending for a later record, while "#TIME=02:00" becomes a
            // record of its own with mark "#" and key "TIME".
            if (!line.contains(u'[') && !line.contains(u'=')) {
                pending += line + u'\n';
                continue;
            }
            rec.commentMark = line[0];
            line = TrimSpaces(line.mid(1));
        }
        const bool live = rec.commentMark == u' ';
        bool made = false;
        if (line.startsWith(u'[')) {
            QString name = line.mid(1);
            const qsizetype close = name.indexOf(u']');
            if (close >= 0)
                name.truncate(close);
            // A commented-out section line is kept as a record but opens no section.
            if (live)
                current = name;
            rec.section = name;
            rec.comments = pending;
            pending.clear();
            made = true;
        }
        // "A=b=c" gives key "A" and value "b=c"; "A = b" gives key "A " with its blank, which a
        // search for "A" does not match.
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0) {
            rec.section = current;
            rec.key = line.left(eq);
            rec.value = line.mid(eq + 1);
            if (!made) {
                rec.comments = pending;
                pending.clear();
            }
        }
        if (pending.isEmpty())
            records.append(rec);
    }
}

bool CIniFile::ParseFile(const QString& fileName, QList<Record>& records) const {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    ParseText(DecodeIniText(f.readAll()), records);
    return true;
}

std::optional<CIniFile::Record> CIniFile::FindEntry(const QString& key, const QString& section,
                                                    const QString& fileName) const {
    QList<Record> records;
    if (!ParseFile(fileName, records))
        return std::nullopt;
    // With duplicate keys the first live one wins, even when the section name occurs more than
    // once.
    for (const Record& r : records) {
        if (r.commentMark != u' ')
            continue;
        if (r.section == section && r.key == key)
            return r;
    }
    return std::nullopt;
}

QString CIniFile::ValueOf(const QString& key, const QString& section, const QString& fileName) const {
    const auto rec = FindEntry(key, section, fileName);
    return rec ? rec->value : QString();
}

} // namespace morvault
