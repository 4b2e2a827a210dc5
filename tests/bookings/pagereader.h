#pragma once

// A page read as a browser reads it, by tests/support/htmltable.py (Debian's python3, html.parser):
// {"lead": text before the table, "rows": [[[class, text], ...], ...], "headings": [...], "tail": ...}.

#include "testdb.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

inline QJsonObject ReadHtmlPage(const QString& path, const QString& encoding, QString* error) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {kvtest::SourceDir() + QStringLiteral("/tests/support/htmltable.py"), path,
             QStringLiteral("--encoding"), encoding});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
