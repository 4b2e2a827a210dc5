#pragma once

#include "textcodec.h"

#include <QString>
#include <QStringList>

// An ini file with the rules of the Windows profile-string calls: section and key names are found
// without regard to case or surrounding blanks, the first of duplicate sections or keys wins,
// a value is trimmed and loses one pair of enclosing quotes, and writing a key changes that one line
// (or adds it at the end of its section, or adds the section at the end of the file) and leaves every
// other byte of the file as it was. The file keeps its encoding and its line ends.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& path);

    // Reads the file; a missing or unreadable file gives an empty one. Returns whether it was read.
    bool load(const QString& path);
    const QString& path() const { return m_path; }

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    // The value, or the empty text when the section or key is missing.
    QString value(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Changes the value in memory; save() writes it.
    void setValue(const QString& section, const QString& key, const QString& value);
    bool save(QString* error = nullptr) const;
    // Reads the file as it is now, sets one key and writes it back at once.
    static bool writeKey(const QString& path, const QString& section, const QString& key,
                         const QString& value, QString* error = nullptr);

    TextEncoding encoding() const { return m_encoding; }
    QString text() const;

private:
    int findSection(const QString& section) const;         // line index of the header or -1
    int sectionEnd(int headerLine) const;                  // index of the next header or size
    int findKey(int headerLine, const QString& key) const; // line index or -1
    static bool parseKeyLine(const QString& line, QString* key, QString* value);

    QString m_path;
    QStringList m_lines;
    QString m_eol = QStringLiteral("\r\n");
    bool m_finalEol = true;
    TextEncoding m_encoding = TextEncoding::Utf8;
};
