#include "inifile.h"

#include <QFile>
#include <QSaveFile>

namespace {
QString sectionName(const QString& line) {
    QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return QString();
    return t.mid(1, close - 1).trimmed();
}
bool isSectionLine(const QString& line) {
    QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.indexOf(QLatin1Char(']')) > 0;
}
} // namespace

IniFile::IniFile(const QString& path) {
    load(path);
}

bool IniFile::load(const QString& path) {
    m_path = path;
    m_lines.clear();
    m_eol = QStringLiteral("\r\n");
    m_finalEol = true;
    m_encoding = TextEncoding::Utf8;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    QString text = DecodeText(bytes, &m_encoding);
    if (text.isEmpty())
        return true;
    int crlf = text.count(QStringLiteral("\r\n"));
    int lf = text.count(QLatin1Char('\n'));
    m_eol = (lf > 0 && crlf * 2 < lf) ? QStringLiteral("\n") : QStringLiteral("\r\n");
    m_finalEol = text.endsWith(QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (m_finalEol)
        lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    m_lines = lines;
    return true;
}

bool IniFile::parseKeyLine(const QString& line, QString* key, QString* value) {
    int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (key->isEmpty())
        return false;
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
            v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

int IniFile::findSection(const QString& section) const {
    const QString want = section.trimmed();
    for (int i = 0; i < m_lines.size(); ++i)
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

int IniFile::findKey(int headerLine, const QString& key) const {
    const QString want = key.trimmed();
    int end = sectionEnd(headerLine);
    for (int i = headerLine + 1; i < end; ++i) {
        QString k;
        if (parseKeyLine(m_lines[i], &k, nullptr) && k.compare(want, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::hasSection(const QString& section) const {
    return findSection(section) >= 0;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key) const {
    return value(section, key, QString());
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    int s = findSection(section);
    if (s < 0)
        return fallback;
    int k = findKey(s, key);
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
    int s = findSection(section);
    if (s < 0)
        return out;
    int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i) {
        QString k;
        if (parseKeyLine(m_lines[i], &k, nullptr))
            out << k;
    }
    return out;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    int s = findSection(section);
    if (s < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << QStringLiteral("[%1]").arg(section.trimmed());
        m_lines << key.trimmed() + QLatin1Char('=') + v;
        m_finalEol = true;
        return;
    }
    int k = findKey(s, key);
    if (k >= 0) {
        QString& line = m_lines[k];
        line = line.left(line.indexOf(QLatin1Char('=')) + 1) + v;
        return;
    }
    // After the last non-empty line of the section.
    int end = sectionEnd(s);
    int at = end;
    while (at - 1 > s && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, key.trimmed() + QLatin1Char('=') + v);
    if (at == m_lines.size() - 1)
        m_finalEol = true;
}

QString IniFile::text() const {
    QString out = m_lines.join(m_eol);
    if (m_finalEol && !m_lines.isEmpty())
        out += m_eol;
    return out;
}

bool IniFile::save(QString* error) const {
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.write(EncodeText(text(), m_encoding));
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool IniFile::writeKey(const QString& path, const QString& section, const QString& key, const QString& value,
                       QString* error) {
    IniFile ini;
    ini.load(path);
    ini.setValue(section, key, value);
    return ini.save(error);
}
