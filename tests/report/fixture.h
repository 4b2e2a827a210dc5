#pragma once

#include "dataset.h"
#include "dbconnection.h"
#include "money.h"
#include "report.h"
#include "reporttesting.h"
#include "testdb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Report tests: data sets from the test database, files in a temporary folder.
class ReportTest : public ::testing::Test {
protected:
    static DbConnection& db() {
        static std::unique_ptr<DbConnection> connection = kvtest::OpenRoot();
        return *connection;
    }

    static void exec(const Sql& sql) {
        QString error;
        ASSERT_TRUE(db().run(sql, nullptr, &error)) << qPrintable(error);
    }

    static std::unique_ptr<DataSet> select(const Sql& sql) {
        auto ds = std::make_unique<DataSet>(&db());
        QString error;
        EXPECT_TRUE(ds->open(sql, &error)) << qPrintable(error);
        return ds;
    }

    // rpt_befiz: 100 payments of three clubs, A (ids 1-30), B (31-75) and C (76-100); the amount of id n
    // is n * 1.05.
    static void createPayments() {
        static bool done = false;
        if (done)
            return;
        exec(Sql("create table rpt_befiz (id int primary key, klub varchar(20), nev varchar(60), "
                 "osszeg decimal(15,4))"));
        QString text = QStringLiteral("insert into rpt_befiz values ");
        QVariantList values;
        for (int id = 1; id <= 100; ++id) {
            text += id == 1 ? QStringLiteral("(?,?,?,?)") : QStringLiteral(",(?,?,?,?)");
            values << id
                   << QString(id <= 30   ? "A"
                              : id <= 75 ? "B"
                                         : "C")
                   << QStringLiteral("Tag %1").arg(id, 3, 10, QLatin1Char('0'))
                   << Money::fromUnits(id * 10500).toVariant();
        }
        exec(Sql(text, values));
        done = true;
    }

    // The amount of the ids from..to as the Hungarian money format prints it with two decimals.
    static Money paymentsSum(int from, int to) {
        Money m;
        for (int id = from; id <= to; ++id)
            m += Money::fromUnits(id * 10500);
        return m;
    }

    // A file in the test's folder; KV_KEEP_PDF=<folder> writes them there instead, to look at them.
    QString file(const QString& name) const {
        if (qEnvironmentVariableIsSet("KV_KEEP_PDF"))
            return qEnvironmentVariable("KV_KEEP_PDF") + QLatin1Char('/') + name;
        return m_dir.filePath(name);
    }

    QTemporaryDir m_dir;
};

// Money with two decimals in the Hungarian form ("2 504,25", the group separator a no-break space).
inline QString huMoney(const QString& plain) {
    QString s = plain;
    s.replace(QLatin1Char(' '), QChar(0x00A0));
    return s;
}

// A text without any blanks: pdftotext guesses the spaces between words from the gaps.
inline QString squeezed(const QString& text) {
    QString s;
    for (QChar c : text)
        if (!c.isSpace())
            s += c;
    return s;
}

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
