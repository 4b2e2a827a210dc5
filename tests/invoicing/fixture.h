#pragma once

// The invoicing on the test database: the invoices, their numbers and counters, the passes and buffet
// sales emptied before each test; a desk of club 1 on a connection of its own; VAT rates, a pass
// template and a product to invoice; passes and buffet sale lines written as plain rows.

#include "dataset.h"
#include "invoiceservice.h"
#include "testdb.h"

#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <utility>

class InvoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = kvtest::OpenRoot();
        ASSERT_TRUE(db && db->isOpen());
        clean();
        vat5 = insert(QStringLiteral("INSERT INTO kv_afa (afa_percent, afa_text) VALUES (0.05, '5%')"));
        vat27 = insert(QStringLiteral("INSERT INTO kv_afa (afa_percent, afa_text) VALUES (0.27, '27%')"));
        passTemplate = insert(QStringLiteral("INSERT INTO kv_berletmintak (bm_name) VALUES ('Havi bérlet')"));
        product = insert(QStringLiteral("INSERT INTO kv_cikk (c_name, c_vtsz) VALUES ('Ásványvíz', 2201)"));
        desk = deskOf(QStringLiteral("anna"), QStringLiteral("pult1"), 1);
    }
    void TearDown() override { clean(); }

    void clean() {
        for (const char* t :
             {"kv_szla_tetelek", "kv_szla_szam", "kv_szla_sorozat", "kv_szla_fej", "kv_berletek", "kv_bufe",
              "kv_bufehead", "kv_afa", "kv_berletmintak", "kv_cikk", "kv_ep"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // The built-in payment methods and types as the database brings them.
        exec(QStringLiteral("DELETE FROM kv_szla_tipus"));
        exec(QStringLiteral("DELETE FROM kv_fiz_mod"));
        QFile seed(kvtest::SourceDir() + QStringLiteral("/db/seed/09_invoicing.sql"));
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
        QString out;
        ASSERT_TRUE(kvtest::TestDb::get().runScript(QString::fromUtf8(seed.readAll()), &out))
            << out.toStdString();
    }

    // No invoice, no number given and no item marked, on a connection of the test's own (the fixture of
    // the kill helper's runs); the counters are left as they are.
    static void emptyInvoices() {
        auto root = kvtest::OpenRoot();
        for (const char* s : {"DELETE FROM kv_szla_tetelek", "DELETE FROM kv_szla_szam",
                              "DELETE FROM kv_szla_fej", "UPDATE kv_berletek SET b_szamla = 0",
                              "UPDATE kv_bufe SET b_szamla = 0", "UPDATE kv_bufehead SET bh_szamla = 0"})
            ASSERT_TRUE(root->run(Sql(QString::fromLatin1(s))));
    }

    static DeskInfo deskOf(const QString& login, const QString& workstation, int club) {
        DeskInfo d;
        d.login = login;
        d.workstation = workstation;
        d.clubId = club;
        d.registerId = 1;
        d.storeId = 1;
        return d;
    }

    void exec(const Sql& sql) {
        QString err;
        ASSERT_TRUE(db->run(sql, nullptr, &err)) << err.toStdString() << " " << sql.rendered().toStdString();
    }
    int insert(const QString& sql, const QVariantList& values = {}) {
        exec(Sql(sql, values));
        return value(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
    }
    QVariant value(const QString& sql, const QVariantList& values = {}) {
        DataSet q(db.get());
        QString err;
        EXPECT_TRUE(q.open(Sql(sql, values), &err)) << err.toStdString();
        return q.isEmpty() ? QVariant() : q.value(0);
    }
    QString text(const QString& sql, const QVariantList& values = {}) {
        return value(sql, values).toString();
    }
    int count(const QString& sql, const QVariantList& values = {}) { return value(sql, values).toInt(); }

    // A pass of the template at a net price and a VAT rate.
    int addPass(const char* net = "10000", int vat = 0) {
        return insert(QStringLiteral("INSERT INTO kv_berletek (b_minta, b_netto, b_afa) VALUES (?, ?, ?)"),
                      {passTemplate, QString::fromLatin1(net), vat ? vat : vat27});
    }
    // A buffet sale of its own with one line of the product: the line's id.
    int addSaleLine(const char* unitNet = "200", int vat = 0, int quantity = 1) {
        const int head = insert(QStringLiteral("INSERT INTO kv_bufehead (bh_date) VALUES (NOW())"));
        return insert(QStringLiteral("INSERT INTO kv_bufe (b_head, b_cikk, b_enetto, b_afa, b_menny) VALUES "
                                     "(?, ?, ?, ?, ?)"),
                      {head, product, QString::fromLatin1(unitNet), vat ? vat : vat27, quantity});
    }
    int headOf(int saleLine) {
        return count(QStringLiteral("SELECT b_head FROM kv_bufe WHERE b_id = ?"), {saleLine});
    }

    // A complete header of an ordinary invoice.
    static InvoiceHeader header(int type = 1, int paymentMode = 1) {
        InvoiceHeader h;
        h.typeId = type;
        h.paymentMode = paymentMode;
        h.issue = h.fulfilment = h.due = QDate(2026, 3, 2);
        h.buyerName = QStringLiteral("Kovács Kft.");
        h.buyerAddress = QStringLiteral("Budapest, Fő utca 1.");
        return h;
    }
    // The staged lines of the desk: "type:item" by line number.
    QString staged(const DeskInfo& d) {
        return text(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(a_tetel_tipus, ':', a_tetel_kod) ORDER BY "
                                   "a_tetel_sorszam) FROM kv_szla_tetelek WHERE a_tetel_fej_id = 0 AND "
                                   "a_tetel_login = ? AND a_tetel_workstation = ? AND kv_klubid = ?"),
                    {d.login, d.workstation, d.clubId});
    }
    // Stages a pass and a buffet line at the desk and saves them: the result.
    SaveResult saveOne(InvoiceService& svc, int pass, int saleLine, const InvoiceHeader& h = header()) {
        if (pass) {
            EXPECT_TRUE(svc.AddPassLine(pass, 1).ok);
        }
        if (saleLine) {
            EXPECT_TRUE(svc.AddBuffetLine(saleLine, product, 1).ok);
        }
        return svc.SaveInvoice(0, h);
    }

    // Runs one operation at this test's desk (on db) and at a second desk at once: the second desk starts
    // when the first is about to commit and meets the first one's locks. The results of both.
    std::pair<SaveResult, SaveResult>
    atTwoDesks(const DeskInfo& second, const std::function<SaveResult(InvoiceService&)>& operation) {
        QSemaphore locked, waited;
        db->setStatementHook([&](DbConnection::HookPoint point, const Sql&) {
            if (point == DbConnection::HookPoint::Commit) {
                locked.release();
                waited.tryAcquire(1, 5000);
                QThread::msleep(200);
            }
            return false;
        });
        SaveResult first, other;
        std::thread desk2([&] {
            locked.acquire();
            auto conn = kvtest::OpenRoot();
            InvoiceService there(*conn, second);
            waited.release(); // its operation starts now and waits on the first desk's rows
            other = operation(there);
        });
        InvoiceService here(*db, desk);
        first = operation(here);
        desk2.join();
        db->setStatementHook({});
        return {first, other};
    }

    std::unique_ptr<DbConnection> db;
    DeskInfo desk;
    int vat5 = 0, vat27 = 0, passTemplate = 0, product = 0;
};
