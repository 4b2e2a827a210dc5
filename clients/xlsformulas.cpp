/*
 * Reads the stored results of formula cells out of the first worksheet of a BIFF5 or BIFF8
 * workbook. The file is loaded whole, CompoundFile joins the sectors of the workbook stream into
 * one byte array, and Records walks that array record by record. ReadXlsFormulaCells goes over it
 * twice: the workbook globals give the encoding, date system, formats and sheet offset, which the
 * pass over the sheet needs to interpret each result. StringReader shares the caller's Records, so
 * reading a long string also moves the caller's loop past the CONTINUE records it used.
 */
#include "xlsformulas.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QVector>
#include <cmath>
#include <cstring>

namespace {

// A member list is small; a file far beyond this is no member list and is not read into memory.
constexpr qint64 MaxFileBytes = qint64(256) << 20;

// Joins single bytes, so p need not be aligned and the host's byte order does not matter: the
// bytes 34 12 give 0x1234. The casts to quint8 keep a byte above 0x7F from being sign-extended.
// The caller must have checked that two bytes are there.
quint16 u16(const char* p) {
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}
quint32 u32(const char* p) {
    return quint32(u16(p)) | (quint32(u16(p + 2)) << 16);
}

// ---- The compound file ------------------------------------------------------------------------------

constexpr quint32 EndOfChain = 0xFFFFFFFE;
// chain() has no test of its own for this value: as an index it lies beyond the table, so the
// range check there refuses it.
constexpr quint32 FreeSector = 0xFFFFFFFF;

// open() must have succeeded before stream() is called, since it fills the tables that stream()
// follows.
class CompoundFile {
public:
    bool open(const QByteArray& file, QString* why);
    // The stream of the name (compared without regard to case); false when there is none or it
    // cannot be read.
    bool stream(const QString& name, QByteArray* out, QString* why) const;

private:
    struct Entry {
        QString name;
        int type = 0; // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        quint64 size = 0;
    };
    // The sectors of a chain, joined; sizeLimit cuts the result.
    bool chain(quint32 start, const QVector<quint32>& table, bool mini, quint64 sizeLimit,
               QByteArray* out) const;
    // Points into m_file, or is null when the sector does not lie wholly inside the file.
    const char* sector(quint32 n) const;

    QByteArray m_file;
    int m_sectorSize = 512;
    int m_miniSectorSize = 64;
    // A stream shorter than this is read from the mini stream through m_miniFat, any other from
    // the file's sectors through m_fat.
    quint32 m_miniCutoff = 4096;
    // Entry n holds the number of the sector that follows sector n in its chain.
    QVector<quint32> m_fat, m_miniFat;
    QByteArray m_miniStream;
    QList<Entry> m_entries;
};

// The header takes the place of one sector, so sector 0 starts one sector size into the file: with
// 512 bytes, sector 2 starts at 1536. The sum is done in 64 bits because n comes from the file and
// may be any 32-bit number.
const char* CompoundFile::sector(quint32 n) const {
    const qint64 offset = (qint64(n) + 1) * m_sectorSize;
    if (offset + m_sectorSize > m_file.size())
        return nullptr;
    return m_file.constData() + offset;
}

// Follows the links in the table from start and appends each sector. With sizeLimit 1000 and
// 512-byte sectors it reads two, 1024 bytes, and cuts them to 1000. A chain that ends before the
// limit still answers true, so a caller that needs the full size must compare it.
bool CompoundFile::chain(quint32 start, const QVector<quint32>& table, bool mini, quint64 sizeLimit,
                         QByteArray* out) const {
    out->clear();
    const int unit = mini ? m_miniSectorSize : m_sectorSize;
    quint32 n = start;
    // A chain visits each sector at most once: coming back to one is a loop of a damaged file.
    QVector<bool> seen(table.size(), false);
    while (n != EndOfChain) {
        // The range check has to come first, because seen[n] and the later table[n] are not valid
        // for a number outside the table.
        if (n >= quint32(table.size()) || seen[n])
            return false;
        seen[n] = true;
        if (mini) {
            const qint64 offset = qint64(n) * unit;
            if (offset + unit > m_miniStream.size())
                return false;
            out->append(m_miniStream.constData() + offset, unit);
        } else {
            const char* s = sector(n);
            if (!s)
                return false;
            out->append(s, unit);
        }
        // Stops before the next link is looked up, so a bad link after the last needed sector does
        // no harm.
        if (quint64(out->size()) >= sizeLimit)
            break;
        n = table[n];
    }
    if (quint64(out->size()) > sizeLimit)
        out->truncate(qsizetype(sizeLimit));
    return true;
}

// The order is fixed by what each step needs: the header locates the FAT's sectors, the FAT gives
// the directory's chain, and the directory's first entry gives the mini stream.
bool CompoundFile::open(const QByteArray& file, QString* why) {
    m_file = file;
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // The 512 bytes also cover the header reads below: the last of the 109 FAT sector numbers ends
    // at 0x4C + 4 * 109 = 512.
    if (m_file.size() < 512 || memcmp(m_file.constData(), signature, 8) != 0) {
        *why = QStringLiteral("not an Excel (.xls) file");
        return false;
    }
    const char* h = m_file.constData();
    const int shift = u16(h + 0x1E), miniShift = u16(h + 0x20);
    // Only 512-byte (shift 9) and 4096-byte (shift 12) sectors with 64-byte mini sectors are
    // accepted, which also keeps the shifts below in range.
    if ((shift != 9 && shift != 12) || miniShift != 6) {
        *why = QStringLiteral("the file is damaged");
        return false;
    }
    m_sectorSize = 1 << shift;
    m_miniSectorSize = 1 << miniShift;
    m_miniCutoff = u32(h + 0x38);
    const quint32 fatSectors = u32(h + 0x2C), firstDir = u32(h + 0x30), firstMiniFat = u32(h + 0x3C),
                  miniFatSectors = u32(h + 0x40);
    quint32 difat = u32(h + 0x44);
    const quint32 difatSectors = u32(h + 0x48);
    // An upper bound for the counts in the header, so that a damaged count cannot drive the loops
    // and sizes below: a file of 10240 bytes with 512-byte sectors gives 20.
    const quint32 sectorsInFile = quint32(m_file.size() / m_sectorSize);
    if (fatSectors > sectorsInFile || difatSectors > sectorsInFile || miniFatSectors > sectorsInFile) {
        *why = QStringLiteral("the file is damaged");
        return false;
    }

    // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
    QVector<quint32> fatList;
    for (int i = 0; i < 109 && quint32(fatList.size()) < fatSectors; ++i)
        fatList << u32(h + 0x4C + 4 * i);
    // The last four bytes of a DIFAT sector link to the next one: a 512-byte sector holds 127 FAT
    // sector numbers and has the link at offset 508.
    const int perDifat = m_sectorSize / 4 - 1;
    for (quint32 d = 0; d < difatSectors && quint32(fatList.size()) < fatSectors; ++d) {
        const char* s = difat < sectorsInFile ? sector(difat) : nullptr;
        if (!s) {
            *why = QStringLiteral("the file is damaged");
            return false;
        }
        for (int i = 0; i < perDifat && quint32(fatList.size()) < fatSectors; ++i)
            fatList << u32(s + 4 * i);
        difat = u32(s + 4 * perDifat);
    }
    m_fat.clear();
    for (quint32 f : std::as_const(fatList)) {
        const char* s = f < sectorsInFile ? sector(f) : nullptr;
        if (!s) {
            *why = QStringLiteral("the file is damaged");
            return false;
        }
        // The FAT sectors must be appended in list order, since an entry's position is the sector
        // number it speaks for: with 512-byte sectors the second FAT sector starts at entry 128.
        for (int i = 0; i < m_sectorSize / 4; ++i)
            m_fat << u32(s + 4 * i);
    }

    QByteArray dir;
    // No size is taken from the header for the directory, so the file's size serves as the limit.
    if (!chain(firstDir, m_fat, false, quint64(m_file.size()), &dir)) {
        *why = QStringLiteral("the file is damaged");
        return false;
    }
    const bool version3 = u16(h + 0x1A) == 3;
    m_entries.clear();
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        const char* e = dir.constData() + at;
        Entry entry;
        // The stored length counts bytes with the closing null: 18 for "Workbook", and 18 / 2 - 1
        // = 8 characters. The cap of 64 keeps the read inside the name field, and a length of 0
        // must not become -1, which fromUtf16 takes as "read up to a null".
        const int nameBytes = qMin<int>(u16(e + 0x40), 64);
        entry.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), qMax(0, nameBytes / 2 - 1));
        entry.type = quint8(e[0x42]);
        entry.start = u32(e + 0x74);
        // In version 3 files only the low half of the size counts; the high half is left out.
        entry.size = version3 ? u32(e + 0x78) : (quint64(u32(e + 0x78)) | (quint64(u32(e + 0x7C)) << 32));
        m_entries << entry;
    }
    if (m_entries.isEmpty() || m_entries.first().type != 5) {
        *why = QStringLiteral("the file is damaged");
        return false;
    }
    // The small streams live in the mini stream, which is the root's own data.
    m_miniFat.clear();
    m_miniStream.clear();
    const Entry& root = m_entries.first();
    // A root without data is no error: the mini stream stays empty, and larger streams can still
    // be read.
    if (root.size > 0 && root.start != EndOfChain && root.start != FreeSector) {
        QByteArray miniFat;
        if (!chain(root.start, m_fat, false, qMin<quint64>(root.size, quint64(m_file.size())),
                   &m_miniStream) ||
            (miniFatSectors > 0 &&
             !chain(firstMiniFat, m_fat, false, quint64(miniFatSectors) * m_sectorSize, &miniFat))) {
            *why = QStringLiteral("the file is damaged");
            return false;
        }
        for (qsizetype at = 0; at + 4 <= miniFat.size(); at += 4)
            m_miniFat << u32(miniFat.constData() + at);
    }
    return true;
}

// Goes through the entries in stored order and not through the directory tree, so the first stream
// of that name is taken, whichever storage it belongs to.
bool CompoundFile::stream(const QString& name, QByteArray* out, QString* why) const {
    for (const Entry& e : m_entries) {
        if (e.type != 2 || e.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (e.size > quint64(MaxFileBytes)) {
            *why = QStringLiteral("the file is damaged");
            return false;
        }
        const bool mini = e.size < m_miniCutoff;
        // An empty stream succeeds without a look at its start sector, which need not name a real
        // one.
        if (e.size == 0) {
            out->clear();
            return true;
        }
        // The size is compared as well because chain() also answers true for a chain that ends
        // early.
        if (!chain(e.start, mini ? m_miniFat : m_fat, mini, e.size, out) || quint64(out->size()) < e.size) {
            *why = QStringLiteral("the file is damaged");
            return false;
        }
        return true;
    }
    *why = QStringLiteral("the file holds no workbook");
    return false;
}

// ---- BIFF records -------------------------------------------------------------------------------------

enum : quint16 {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecFilePass = 0x002F,
    RecContinue = 0x003C,
    RecCodePage = 0x0042,
    RecBoundSheet = 0x0085,
    RecXf = 0x00E0,
    RecString = 0x0207,
    RecArray = 0x0221,
    RecTable = 0x0236,
    RecFormat = 0x041E,
    RecSharedFormula = 0x04BC,
    RecBof = 0x0809,
};

// Once next() or peek() has answered true, at + size lies within the stream.
struct Record {
    quint16 id = 0;
    qsizetype at = 0; // of the data
    int size = 0;
};

// Keeps a reference to the stream, which must outlive it and stay unchanged.
class Records {
public:
    Records(const QByteArray& stream, qsizetype from) : m_s(stream), m_next(from) {}
    // A record cut off by the end of the stream ends the walk just like the end itself. The
    // position then stays where it was, but r may already be overwritten.
    bool next(Record* r) {
        if (m_next + 4 > m_s.size())
            return false;
        r->id = u16(m_s.constData() + m_next);
        r->size = u16(m_s.constData() + m_next + 2);
        r->at = m_next + 4;
        if (r->at + r->size > m_s.size())
            return false;
        m_next = r->at + r->size;
        return true;
    }
    // The record after the current one, without moving on.
    bool peek(Record* r) const {
        Records copy(m_s, m_next);
        return copy.next(r);
    }

private:
    const QByteArray& m_s;
    qsizetype m_next;
};

// Reads the characters of a BIFF8 string that may go on in CONTINUE records, each of which starts
// again with the flag byte that says whether its characters take one byte or two.
class StringReader {
public:
    // Takes the caller's own Records, not a copy, so that the caller's loop goes on after the
    // CONTINUE records read here.
    StringReader(const QByteArray& stream, Records& records) : m_s(stream), m_records(records) {}
    // chars characters from data[at..end) of the current record, the first flag byte at at.
    bool read(qsizetype at, qsizetype end, int chars, QString* out) {
        out->clear();
        // An empty string may lack even its flag byte.
        if (at >= end)
            return chars == 0;
        bool wide = quint8(m_s[at]) & 1;
        ++at;
        while (out->size() < chars) {
            if (at >= end) {
                Record r;
                // Peeks first, so that a record of another kind is left for the caller's loop to
                // handle.
                if (!m_records.peek(&r) || r.id != RecContinue || r.size < 1)
                    return false;
                m_records.next(&r);
                at = r.at;
                end = r.at + r.size;
                // The width can change in mid-string: a text may begin with one byte per character
                // and go on with two.
                wide = quint8(m_s[at]) & 1;
                ++at;
                continue;
            }
            if (wide) {
                // A two-byte character is expected whole within one record; a single byte left
                // over fails the read.
                if (at + 2 > end)
                    return false;
                *out += QChar(u16(m_s.constData() + at));
                at += 2;
            } else {
                *out += QChar(quint8(m_s[at]));
                ++at;
            }
        }
        return true;
    }

private:
    const QByteArray& m_s;
    Records& m_records;
};

// Whether a number format shows a date: the built-in date formats, or a format of its own whose code
// (quoted texts, escaped characters and colours left out) holds a day, month or year.
bool isDateFormat(int id, const QString& code) {
    // These ids decide by themselves, so a cell with format 14 is a date even when the file has no
    // FORMAT record for it.
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
        (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // Without these states the d in [Red]0.00 or in 0 "days" would pass for a day.
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (bracket) {
            bracket = c != QLatin1Char(']');
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = true;
        else if (c == QLatin1Char('['))
            bracket = true;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++i; // the next character stands for itself
        else if (QStringLiteral("dmyDMY").contains(c))
            return true;
    }
    return false;
}

} // namespace

bool ReadXlsFormulaCells(const QString& path, QList<XlsFormulaCell>* cells, QString* error) {
    cells->clear();
    QString why;
    // Every failure goes through here, so a false result comes with an empty list; error may be
    // null.
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        cells->clear();
        return false;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the file cannot be opened"));
    if (f.size() > MaxFileBytes)
        return fail(QStringLiteral("the file is too large for a member list"));
    CompoundFile cfb;
    if (!cfb.open(f.readAll(), &why))
        return fail(why);
    QByteArray book;
    // Excel 5 and 95 call the stream "Book", later versions "Workbook".
    if (!cfb.stream(QStringLiteral("Workbook"), &book, &why) &&
        !cfb.stream(QStringLiteral("Book"), &book, &why))
        return fail(why);

    // The workbook's globals: the version, the number formats, the cell formats, the date system and
    // where the first worksheet begins.
    Records globals(book, 0);
    Record r;
    if (!globals.next(&r) || r.id != RecBof || r.size < 4)
        return fail(QStringLiteral("the file is damaged"));
    // Stays valid for both passes because book is not changed from here on.
    const char* d = book.constData();
    const quint16 version = u16(d + r.at);
    const bool biff8 = version == 0x0600;
    if (!biff8 && version != 0x0500)
        return fail(QStringLiteral("the file's Excel version cannot be read"));
    // Used for BIFF5 texts only; it holds until a CODEPAGE record names an encoding that Qt can
    // decode.
    QStringDecoder codePage("windows-1252");
    QHash<int, QString> formats;
    QVector<int> xfFormat;
    bool date1904 = false;
    qint64 sheetAt = -1;
    for (bool more = globals.next(&r); more && r.id != RecEof; more = globals.next(&r)) {
        const char* p = d + r.at;
        switch (r.id) {
        case RecFilePass:
            return fail(QStringLiteral("the file is protected by a password"));
        case RecCodePage:
            if (r.size >= 2 && !biff8) {
                const int cp = u16(p);
                // Code page 1250 asks for "windows-1250"; if the decoder is not valid, the earlier
                // one stays.
                QStringDecoder wanted(cp == 1200 ? "UTF-16LE"
                                                 : QByteArray("windows-") + QByteArray::number(cp));
                if (wanted.isValid())
                    codePage = std::move(wanted);
            }
            break;
        case RecDateMode:
            date1904 = r.size >= 2 && u16(p) == 1;
            break;
        case RecXf:
            // A record that is too short still gets an entry, because cells refer to these records
            // by position and a gap would shift all later ones.
            xfFormat << (r.size >= 4 ? int(u16(p + 2)) : 0);
            break;
        case RecFormat:
            // BIFF8 has the id, a two-byte character count and the flag byte, hence at least 5
            // bytes; BIFF5 has the id and a one-byte length, hence 3.
            if (biff8 && r.size >= 5) {
                StringReader sr(book, globals);
                QString code;
                if (sr.read(r.at + 4, r.at + r.size, u16(p + 2), &code))
                    formats.insert(u16(p), code);
            } else if (!biff8 && r.size >= 3) {
                const int n = qMin(int(quint8(p[2])), r.size - 3);
                formats.insert(u16(p), codePage.decode(QByteArray(p + 3, n)));
            }
            break;
        case RecBoundSheet:
            // The first worksheet (type 0), as the sheets are listed.
            if (sheetAt < 0 && r.size >= 6 && quint8(p[5]) == 0)
                sheetAt = u32(p);
            break;
        default:
            break;
        }
    }
    if (sheetAt < 0 || sheetAt >= book.size())
        return fail(QStringLiteral("the workbook has no sheet"));

    // Excel counts a 29 February 1900 that never was; starting from 30 December 1899 makes up for
    // it, so day 61 is 1900-03-01 and day 45292 is 2024-01-01.
    const QDate dayZero = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    Records sheet(book, qsizetype(sheetAt));
    if (!sheet.next(&r) || r.id != RecBof)
        return fail(QStringLiteral("the file is damaged"));
    // An index, since appending may move the cells. Shared formula, array, table and CONTINUE
    // records may stand between a formula and its STRING record and leave it set; other records
    // clear it.
    int pendingText = -1; // the formula cell whose text result the next STRING record holds
    for (bool more = sheet.next(&r); more && r.id != RecEof; more = sheet.next(&r)) {
        const char* p = d + r.at;
        if (r.id == RecFormula && r.size >= 20) {
            pendingText = -1;
            XlsFormulaCell c;
            c.row = u16(p);
            c.column = u16(p + 2);
            const int xf = u16(p + 4);
            const char* result = p + 6;
            // As a double, these two high bytes would make a NaN, so no finite number is mistaken
            // for this mark. Byte 0 then tells the kind of result and byte 2 holds a truth value
            // or error code.
            if (u16(result + 6) == 0xFFFF) {
                switch (quint8(result[0])) {
                case 0: // a text: the STRING record that follows holds it
                    c.kind = XlsFormulaCell::Kind::Missing;
                    pendingText = int(cells->size());
                    break;
                case 1:
                    c.kind = XlsFormulaCell::Kind::Boolean;
                    c.number = quint8(result[2]) ? 1 : 0;
                    break;
                case 2:
                    c.kind = XlsFormulaCell::Kind::Error;
                    c.number = quint8(result[2]);
                    break;
                case 3:
                    c.kind = XlsFormulaCell::Kind::Text; // an empty text
                    break;
                default:
                    c.kind = XlsFormulaCell::Kind::Missing;
                    break;
                }
            } else {
                double v = 0;
                // Copied, because the result may stand at an unaligned address.
                memcpy(&v, result, sizeof v); // IEEE 754, little-endian like the file
                c.number = v;
                c.kind = XlsFormulaCell::Kind::Number;
                // An unknown cell format falls back to format 0, which is no date, so the value
                // stays a number.
                const int format = xf < xfFormat.size() ? xfFormat[xf] : 0;
                // A value below 1 has no day part and stays a number, and the upper bound keeps
                // addDays within sensible years. The text drops the time while number keeps it:
                // 45292.75 gives 2024-01-01.
                if (std::isfinite(v) && v >= 1 && v < 3.0e6 && isDateFormat(format, formats.value(format))) {
                    c.kind = XlsFormulaCell::Kind::Date;
                    c.text = dayZero.addDays(qint64(std::floor(v))).toString(Qt::ISODate);
                }
            }
            cells->append(c);
        } else if (r.id == RecString) {
            if (pendingText >= 0 && r.size >= 2) {
                XlsFormulaCell& c = (*cells)[pendingText];
                const int chars = u16(p);
                bool ok = false;
                if (biff8) {
                    StringReader sr(book, sheet);
                    ok = sr.read(r.at + 2, r.at + r.size, chars, &c.text);
                } else if (r.size >= 2 + chars) {
                    c.text = codePage.decode(QByteArray(p + 2, chars));
                    ok = true;
                }
                c.kind = ok ? XlsFormulaCell::Kind::Text : XlsFormulaCell::Kind::Missing;
                // A failed read can leave the first part of the text behind, which must not stay
                // in a Missing cell.
                if (!ok)
                    c.text.clear();
            }
            pendingText = -1;
        } else if (r.id != RecSharedFormula && r.id != RecArray && r.id != RecTable && r.id != RecContinue) {
            pendingText = -1; // another record: a text result without its STRING record stays missing
        }
    }
    // A sheet without formula cells is a success with an empty list, and so is one whose records
    // run out before an EOF.
    return true;
}
