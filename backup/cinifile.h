#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <optional>

namespace morvault {

// The service's own reader of the workstation ini file. It parses the whole file into records and
// finds a key by its section and key name, both compared exactly (with case); a key line is split
// at its first "=" and neither side is trimmed further. Lines commented out with "#" or ";" are
// kept as records with their mark but are never found, and a commented-out section line does not
// open a section. Each question reads and parses the file again.
class CIniFile {
public:
    struct Record {
        QString comments;         // the pure comment lines before this record, each with "\n"
        QChar commentMark = u' '; // '#' or ';' for a commented-out line, a blank otherwise
        QString section;          // the section the line belongs to
        QString key;              // empty for a section line
        QString value;            // empty for a section line
    };

    virtual ~CIniFile() = default;

    // Reads the file into <records>; false when it cannot be opened (<records> then stays as it was).
    bool ParseFile(const QString& fileName, QList<Record>& records) const;
    // Parses ini text that is already in memory into <records>.
    void ParseText(const QString& text, QList<Record>& records) const;
    // The first live (not commented-out) record with this section and key.
    std::optional<Record> FindEntry(const QString& key, const QString& section,
                                    const QString& fileName) const;
    // Its value, or the empty text when there is none or the file cannot be read.
    QString ValueOf(const QString& key, const QString& section, const QString& fileName) const;
    // Removes blanks, tabs, line feeds and carriage returns from both ends.
    static QString TrimSpaces(const QString& text);
};

// Ini files from older workstations are in code page 1250: bytes that are valid UTF-8 are read as
// UTF-8 (a byte order mark at the start dropped), anything else as windows-1250.
QString DecodeIniText(const QByteArray& bytes);

} // namespace morvault
