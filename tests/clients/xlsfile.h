#pragma once

// Spreadsheets made at test time: scripts/write-xls (Debian's python3 with python3-xlwt) writes an
// .xls workbook from a list of cells.

#include "testdb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <vector>

namespace kvtest {

struct XlsCell {
    int row;
    int column;
    QVariant value;        // a text or a number
    const char* kind = ""; // "text", "number", "date" ("YYYY-MM-DD"); "" by the value's type
};

struct XlsSheet {
    QString name;
    std::vector<XlsCell> cells;
};

// Writes the workbook; fails the test when the script fails.
inline void WriteXls(const QString& path, const std::vector<XlsSheet>& sheets) {
    QJsonArray list;
    for (const XlsSheet& s : sheets) {
        QJsonArray cells;
        for (const XlsCell& c : s.cells) {
            QJsonArray cell{c.row, c.column, QJsonValue::fromVariant(c.value)};
            if (*c.kind)
                cell.append(QString::fromLatin1(c.kind));
            cells.append(cell);
        }
        list.append(QJsonObject{{QStringLiteral("name"), s.name}, {QStringLiteral("cells"), cells}});
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/bin/python3"), {SourceDir() + QStringLiteral("/scripts/write-xls"), path});
    ASSERT_TRUE(p.waitForStarted(10000));
    p.write(QJsonDocument(QJsonObject{{QStringLiteral("sheets"), list}}).toJson(QJsonDocument::Compact));
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
}

} // namespace kvtest
