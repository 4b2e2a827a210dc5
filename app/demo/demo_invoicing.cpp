// The demo club's invoices, made as the invoice editor makes them: an ordinary invoice of a pass sold
// for cash, a health fund's invoice of a pass sold by card, and an advance invoice (a type that shares
// the ordinary invoices' series) of a buffet sale; then the first one printed, the fund's reversed and
// copied as the invoice list does.

#include "clock.h"
#include "dataset.h"
#include "demo.h"
#include "invoiceservice.h"
#include "printszla.h"

#include <QPrinter>
#include <memory>
#include <vector>

namespace {

// The client's name and address as the buyer of an invoice.
bool buyer(DemoContext& context, int clientId, InvoiceHeader* h, QString& error) {
    DataSet q(&context.db);
    if (!q.open(Sql(QStringLiteral("select concat(u_vezeteknev, ' ', u_keresztnev) as name, "
                                   "concat(u_irsz, ' ', u_varos, ', ', u_ut, ' ', u_hsz) as address "
                                   "from kv_users where u_id = ?"),
                    {clientId}),
                &error) ||
        q.isEmpty()) {
        error = QStringLiteral("client %1 not found %2").arg(clientId).arg(error);
        return false;
    }
    h->buyerName = q.str(QStringLiteral("name"));
    h->buyerAddress = q.str(QStringLiteral("address"));
    return true;
}

// The first pass of the client that no invoice holds yet (0 when there is none).
int passOf(DemoContext& context, int clientId) {
    DataSet q(&context.db);
    q.open(
        Sql(QStringLiteral("select b_id from kv_berletek where b_user = ? and b_allapot = 0 and b_szamla = 0 "
                           "order by b_id limit 1"),
            {clientId}));
    return q.isEmpty() ? 0 : q.toInt(QStringLiteral("b_id"));
}

bool save(InvoiceService& invoices, const InvoiceHeader& h, QString& error) {
    const SaveResult r = invoices.SaveInvoice(0, h);
    if (!r.ok)
        error = r.messageKey.isEmpty() ? r.error : r.messageKey;
    return r.ok;
}

bool staged(const StageResult& r, QString& error) {
    if (!r.ok)
        error = r.messageKey.isEmpty() ? r.error : r.messageKey;
    return r.ok;
}

} // namespace

KV_DEMO_STEP(780, "invoicing: invoices of passes and of a buffet sale") {
    InvoiceService invoices(context.db, context.desk);
    InvoiceHeader h;
    h.issue = h.fulfilment = h.due = Clock::today();

    // Kovács (1) asks for an ordinary invoice of his pass bought for cash.
    const int cashPass = passOf(context, 1);
    if (cashPass == 0) {
        error = QStringLiteral("no pass of client 1");
        return false;
    }
    h.typeId = 1;
    h.paymentMode = 1;
    if (!staged(invoices.AddPassLine(cashPass, 1), error) || !buyer(context, 1, &h, error) ||
        !save(invoices, h, error))
        return false;

    // Kovácsné (2) has her card-paid pass invoiced to her health fund, under her member code there.
    const int cardPass = passOf(context, 2);
    if (cardPass == 0) {
        error = QStringLiteral("no pass of client 2");
        return false;
    }
    InvoiceHeader fund = h;
    fund.typeId = 2;
    fund.paymentMode = 2;
    fund.fundId = 1;
    fund.clientId = 2;
    fund.clientName = QStringLiteral("Kovácsné Tóth Judit");
    fund.memberCode = QStringLiteral("VE-100234");
    fund.buyerName = QStringLiteral("Vitalitás Egészségpénztár");
    fund.buyerAddress = QStringLiteral("1055 Budapest, Falk Miksa utca 12.");
    fund.buyerAccount = QStringLiteral("11700000-20000000-00000001");
    if (!staged(invoices.AddPassLine(cardPass, 1), error) || !save(invoices, fund, error))
        return false;

    // Kovács's buffet sale on an advance invoice: its number follows his pass's in their shared series.
    DataSet lines(&context.db);
    if (!lines.open(
            Sql(QStringLiteral("select b.b_id, b.b_cikk, b.b_menny from kv_bufe b join kv_bufehead h on "
                               "h.bh_id = b.b_head where h.bh_user = 1 and h.bh_storno = 0 and "
                               "h.bh_stornozott = 0 and b.b_szamla = 0 order by b.b_id")),
            &error))
        return false;
    if (lines.isEmpty()) {
        error = QStringLiteral("no buffet sale of client 1");
        return false;
    }
    for (int r = 0; r < lines.recordCount(); ++r)
        if (!staged(invoices.AddBuffetLine(lines.valueAt(r, 0).toInt(), lines.valueAt(r, 1).toInt(),
                                           int(lines.valueAt(r, 2).toDouble())),
                    error))
            return false;
    h.typeId = 3;
    h.remark = QStringLiteral("Előleg a havi büféfogyasztásra");
    return save(invoices, h, error);
}

// The first invoice printed on the A4 form, its two copies as PDF files in the demo's home
// ("szamla-1-1.pdf", "szamla-1-2.pdf"); the health fund's invoice reversed by a storno invoice, and the
// reversed invoice copied into a new one that takes its pass again.
KV_DEMO_STEP(790, "invoicing: an invoice printed, a storno and a copy") {
    InvoiceTexts texts;
    if (!InvoiceTexts::Read(context.db, QStringLiteral("HU"), &texts, &error))
        return false;
    DataSet q(&context.db);
    if (!q.open(Sql(QStringLiteral(
                        "select szla_id, szla_tipus_id, szla_szam from kv_szla_fej where kv_klubid = ? "
                        "order by szla_id"),
                    {context.desk.clubId}),
                &error))
        return false;
    if (q.recordCount() < 2) {
        error = QStringLiteral("the demo's invoices are missing");
        return false;
    }
    const int printed = q.valueAt(0, 0).toInt(), number = q.valueAt(0, 2).toInt();
    const int fundInvoice = q.valueAt(1, 0).toInt();

    InvoiceForm form(InvoiceFormKind::A4);
    std::vector<std::unique_ptr<QPrinter>> files;
    InvoicePrintOutput output;
    output.device = [&](int copy) {
        files.push_back(std::make_unique<QPrinter>(QPrinter::HighResolution));
        files.back()->setOutputFormat(QPrinter::PdfFormat);
        files.back()->setOutputFileName(context.home +
                                        QStringLiteral("szamla-%1-%2.pdf").arg(number).arg(copy));
        return files.back().get();
    };
    InvoicePrinter printer(context.db, context.desk, QStringLiteral("HU"), texts, QStringLiteral("93.04.1"));
    const InvoicePrintResult run = printer.Print(form, printed, 2, 0, output, 0);
    InvoiceService invoices(context.db, context.desk);
    if (run.printed != 2 || !invoices.CountPrintRun(printed)) {
        error = run.error.isEmpty() ? invoices.lastError() : run.error;
        return false;
    }
    for (int sign : {-1, 1}) {
        const SaveResult r = invoices.CopyInvoice(fundInvoice, sign);
        if (!r.ok) {
            error = r.messageKey.isEmpty() ? r.error : r.messageKey;
            return false;
        }
    }
    return true;
}
