/*
 * Keeps an ini file in memory as its raw lines and, in a parallel list, their line ends, so that
 * writing back reproduces what was not changed. Lookups use no index: they scan the lines for the
 * section header and then the keys up to the next header. setValue() edits or inserts lines in
 * memory, and save() joins lines and ends again in the encoding that load() found. load() comes
 * first, since it also sets the path that save() writes to.
 */
#include "inifile.h"

#include "wholefile.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QByteArray Bom("\xEF\xBB\xBF");

// A section line begins with "[" (after blanks); its name runs to the first "]", or to the end of
// the line when there is none, as the backup service reads it too.
bool isSectionLine(const QString& line) {
    return line.trimmed().startsWith(QLatin1Char('['));
}
QString sectionName(const QString& line) {
    QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    t.remove(0, 1);
    const int close = int(t.indexOf(QLatin1Char(']')));
    if (close >= 0)
        t.truncate(close);
    return t.trimmed();
}
} // namespace

IniFile::IniFile(const QString& path) {
    load(path);
}

// Resets all state first, so a failed load leaves no lines of a file loaded earlier.
bool IniFile::load(const QString& path) {
    m_path = path;
    m_lines.clear();
    m_ends.clear();
    m_eol = QStringLiteral("\r\n");
    m_bom = false;
    m_unreadable = false;
    m_encoding = TextEncoding::Utf8;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // A file that is there but cannot be read is never replaced by what little a writer knows.
        m_unreadable = QFileInfo::exists(path);
        return false;
    }
    QByteArray bytes = f.readAll();
    // A read that breaks off midway counts as unreadable: saving the part that arrived would cut
    // the file short.
    if (f.error() != QFileDevice::NoError) {
        m_unreadable = true;
        return false;
    }
    // The mark is taken off before decoding so that it cannot end up in the first line and hide a
    // section header there; bytes() puts it back.
    m_bom = bytes.startsWith(Bom);
    if (m_bom)
        bytes.remove(0, Bom.size());
    const QString text = DecodeText(bytes, &m_encoding);
    if (text.isEmpty())
        return true;
    // Every line keeps its own end, so that a file with mixed ends is written back as it was; new
    // lines take the file's most frequent end.
    int crlf = 0, lf = 0, cr = 0;
    // Each pass takes one line and its end: "a\r\nb" gives "a" with "\r\n" and "b" with "", while
    // at moves from 0 to 3 to 4. A file that closes with a line end gets no empty line after it.
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        m_lines << text.mid(at, end - at);
        QString eol;
        if (end < text.size()) {
            if (text[end] == QLatin1Char('\r') && end + 1 < text.size() && text[end + 1] == QLatin1Char('\n'))
                eol = QStringLiteral("\r\n"), ++crlf;
            else if (text[end] == QLatin1Char('\n'))
                eol = QStringLiteral("\n"), ++lf;
            else
                eol = QStringLiteral("\r"), ++cr;
        }
        m_ends << eol;
        at = end + eol.size();
    }
    // On a tie "\r\n" wins over both others, and "\n" wins over "\r".
    if (lf > crlf && lf >= cr)
        m_eol = QStringLiteral("\n");
    else if (cr > crlf && cr > lf)
        m_eol = QStringLiteral("\r");
    return true;
}

// Splits at the first "=", so "a=b=c" is the key "a" with the value "b=c". A line with nothing
// before the "=" is no key line. value may be null when only the name matters.
bool IniFile::parseKeyLine(const QString& line, QString* key, QString* value) {
    int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (key->isEmpty())
        return false;
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        // At least two characters, or a lone quote would count as both the opening and the closing
        // one.
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
            v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

int IniFile::findSection(const QString& section, int from) const {
    const QString want = section.trimmed();
    for (int i = from; i < m_lines.size(); ++i)
        if (isSectionLine(m_lines[i]) && sectionName(m_lines[i]).compare(want, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::sectionEnd(int headerLine) const {
    for (int i = headerLine + 1; i < m_lines.size(); ++i)
        if (isSectionLine(m_lines[i]))
            return i;
    return m_lines.size();
}

int IniFile::findKey(const QString& section, const QString& key) const {
    const QString want = key.trimmed();
    // In file order through every section of that name: the first line of the key wins.
    for (int s = findSection(section); s >= 0; s = findSection(section, s + 1)) {
        const int end = sectionEnd(s);
        for (int i = s + 1; i < end; ++i) {
            QString k;
            if (parseKeyLine(m_lines[i], &k, nullptr) && k.compare(want, Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    return -1;
}

bool IniFile::hasSection(const QString& section) const {
    return findSection(section) >= 0;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    return findKey(section, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key) const {
    return value(section, key, QString());
}

// The fallback stands in for a missing key only; a key that is there with nothing after "=" gives
// the empty text.
QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    const int k = findKey(section, key);
    if (k < 0)
        return fallback;
    QString name, v;
    parseKeyLine(m_lines[k], &name, &v);
    return v;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const QString& l : m_lines)
        if (isSectionLine(l))
            out << sectionName(l);
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    for (int s = findSection(section); s >= 0; s = findSection(section, s + 1)) {
        const int end = sectionEnd(s);
        for (int i = s + 1; i < end; ++i) {
            QString k;
            if (parseKeyLine(m_lines[i], &k, nullptr))
                out << k;
        }
    }
    return out;
}

// Keeps m_lines and m_ends the same length, which the code that indexes both relies on; at may be
// the line count, which appends.
void IniFile::insertLine(int at, const QString& line) {
    // The line before it gets an end, when it was the last line of a file without one.
    if (at > 0 && m_ends[at - 1].isEmpty())
        m_ends[at - 1] = m_eol;
    m_lines.insert(at, line);
    m_ends.insert(at, m_eol);
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    QString v = value;
    // A line break inside a value would start a new line of the file, so it becomes a blank.
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int k = findKey(section, key);
    if (k >= 0) {
        QString& line = m_lines[k];
        // Keeps the name as the file spells it, with the blanks before "=": "Port = 1" set to 2
        // becomes "Port =2".
        line = line.left(line.indexOf(QLatin1Char('=')) + 1) + v;
        return;
    }
    const int s = findSection(section);
    if (s < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            insertLine(m_lines.size(), QString());
        insertLine(m_lines.size(), QStringLiteral("[%1]").arg(section.trimmed()));
        insertLine(m_lines.size(), key.trimmed() + QLatin1Char('=') + v);
        return;
    }
    // After the last non-empty line of the first section of that name.
    int at = sectionEnd(s);
    // Stops at the header itself. With the header at 0, a key at 1, an empty line at 2 and the
    // next header at 3, at goes from 3 to 2, so the new key lands before the empty line.
    while (at - 1 > s && m_lines[at - 1].trimmed().isEmpty())
        --at;
    insertLine(at, key.trimmed() + QLatin1Char('=') + v);
}

QString IniFile::text() const {
    QString out;
    for (int i = 0; i < m_lines.size(); ++i)
        out += m_lines[i] + m_ends[i];
    return out;
}

QByteArray IniFile::bytes() const {
    const QByteArray body = EncodeText(text(), m_encoding);
    return m_bom ? Bom + body : body;
}

bool IniFile::save(QString* error) const {
    if (m_unreadable) {
        if (error)
            *error = QStringLiteral("%1 cannot be read, so it is not written").arg(m_path);
        return false;
    }
    return WriteFileWhole(m_path, bytes(), error);
}

bool IniFile::writeKey(const QString& path, const QString& section, const QString& key, const QString& value,
                       QString* error) {
    IniFile ini;
    // The result needs no check: a missing file starts out empty, and an unreadable one makes
    // save() refuse.
    ini.load(path);
    ini.setValue(section, key, value);
    return ini.save(error);
}
