#pragma once

#include "textcodec.h"

#include <QString>
#include <QStringList>

// An ini file with the rules of the Windows profile-string calls: section and key names are found
// without regard to case or surrounding blanks, a value is trimmed and loses one pair of enclosing
// quotes, and writing a key changes that one line (or adds it at the end of its section, or adds the
// section at the end of the file) and leaves every other byte of the file as it was: its encoding, a
// UTF-8 byte order mark, and the end of every line.
//
// The desk and the backup service read one file, so on the points where the profile-string rules are
// loose the reader follows the service's: a key is looked for in file order through every section of
// its name (the first line of it wins), and a section line without its "]" names the section with the
// rest of the line.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& path);

    // Reads the file; a missing file gives an empty one. Returns whether it was read. A file that is
    // there but cannot be read is never written (save fails), so its content is not lost.
    bool load(const QString& path);
    const QString& path() const { return m_path; }

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    // The value, or the empty text when the section or key is missing.
    QString value(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Changes the value in memory; save() writes it (whole or not at all: a failed write leaves the
    // file as it was and says why).
    void setValue(const QString& section, const QString& key, const QString& value);
    bool save(QString* error = nullptr) const;
    // Reads the file as it is now, sets one key and writes it back at once.
    static bool writeKey(const QString& path, const QString& section, const QString& key,
                         const QString& value, QString* error = nullptr);

    TextEncoding encoding() const { return m_encoding; }
    // The lines with their ends, without the byte order mark; bytes() is the file as save() writes it.
    QString text() const;
    QByteArray bytes() const;

private:
    int findSection(const QString& section, int from = 0) const;   // line index of a header or -1
    int sectionEnd(int headerLine) const;                          // index of the next header or size
    int findKey(const QString& section, const QString& key) const; // line index or -1
    void insertLine(int at, const QString& line);
    static bool parseKeyLine(const QString& line, QString* key, QString* value);

    QString m_path;
    QStringList m_lines;
    QStringList m_ends;                     // the end of each line ("" for a last line without one)
    QString m_eol = QStringLiteral("\r\n"); // the end of new lines
    bool m_bom = false;
    bool m_unreadable = false;
    TextEncoding m_encoding = TextEncoding::Utf8;
};
