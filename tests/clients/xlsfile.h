#pragma once

// Spreadsheets made at test time: scripts/write-xls (Debian's python3 with python3-xlwt) writes an
// .xls workbook from a list of cells, formulas with the results an office program stores with them.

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
    QVariant value;        // a text or a number; a formula's text (without "=")
    const char* kind = ""; // "text", "number", "date" ("YYYY-MM-DD"), "formula", "formula-date";
                           // "" by the value's type
    // A formula's stored result: a text, a number, a truth value, {"error": code}, or null (a text
    // result whose record is missing); a "YYYY-MM-DD" text for "formula-date".
    QJsonValue result = {};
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
            if (QByteArray(c.kind).startsWith("formula"))
                cell.append(c.result);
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
