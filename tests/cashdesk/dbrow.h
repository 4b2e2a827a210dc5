#pragma once

#include "dataset.h"
#include "testdb.h"

#include <QVariantMap>
#include <gtest/gtest.h>

// One row read on a connection of its own, so nothing of the connection under test stands between;
// its columns by name, empty when there is no row.
inline QVariantMap DbRow(const QString& sql, const QVariantList& values = {}) {
    auto c = kvtest::OpenRoot();
    DataSet q(c.get());
    QString err;
    EXPECT_TRUE(q.open(Sql(sql, values), &err)) << err.toStdString();
    QVariantMap m;
    if (!q.isEmpty())
        for (const QString& f : q.fieldNames())
            m.insert(f, q.value(f));
    return m;
}
