// Three months of both demo clubs, day by day up to the day before yesterday, booked through the
// desk's own operations with the server's clock and the program's set to the moment of each: every
// morning the register opens with the float the last closing left; new clients register at the
// reception and buy a monthly pass (again when it has run out); the members come and go, some buying at
// the buffet during their visit; the buffet's goods are received at a purchase price each week, paid
// in cash from the register; now and then the register pays a cash expense; every evening it closes
// with the day's cash counted. The daily statistics and the consumption ranking read this history.

#include "buffetservice.h"
#include "cashbook.h"
#include "closings.h"
#include "dataset.h"
#include "demo.h"
#include "deskservice.h"
#include "entrydesk.h"
#include "entryrecords.h"
#include "passsale.h"
#include "priceservice.h"
#include "receiptservice.h"

#include "clock.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int HistoryDays = 90;
// The float a closing leaves for the next opening, at most.
const Money Float = Money::fromInt(20000);
// The products the buffet keeps in stock, with the purchase price of one unit and the week's delivery.
struct StockProduct {
    int product;
    int price;
    int weekly;
};
const StockProduct Stock[] = {{1, 220, 30}, {2, 90, 40},  {3, 310, 20},
                              {7, 480, 20}, {8, 300, 24}, {9, 70, 24}};

const char* const Surnames[] = {"Bakos",   "Csonka", "Dévai",   "Erdős",   "Fazekas", "Gulyás", "Hegedűs",
                                "Illyés",  "Jónás",  "Kertész", "Lengyel", "Mohácsi", "Nádas",  "Oláh",
                                "Pásztor", "Rédei",  "Sárközi", "Tordai",  "Urbán",   "Vörös"};
const char* const GivenNames[] = {"Ádám",  "Boglárka", "Csaba", "Dóra",  "Emese",   "Ferenc", "Gréta",
                                  "Hunor", "Ildikó",   "Jenő",  "Kinga", "Levente", "Mónika"};

struct Member {
    int client = 0;
    int pass = 0;
    QDate passEnds;
};

struct Club {
    DeskInfo desk;
    QList<Member> members;
    Money opening; // what the register opened with today
    int registered = 0;
};

// Something that happens at a moment of a club's day.
struct Event {
    QTime time;
    std::function<bool(QString&)> run;
};

// A number that looks random but is the same for the same arguments.
int Mix(int a, int b) {
    return int((unsigned(a) * 73856093u ^ unsigned(b) * 19349663u) % 100003u);
}

bool Refused(const QString& key, const QString& text, QString& error) {
    error = key.isEmpty() ? text : key + QStringLiteral(" ") + text;
    return false;
}

class History {
public:
    History(DemoContext& context) : m_context(context), m_clock(context.db, true) {}

    bool run(Club& club, const QDate& day, int dayIndex, QString& error) {
        QList<Event> events;
        events.append({QTime(6, 0), [&](QString& e) { return openRegister(club, day, e); }});
        if (dayIndex % 7 == 0)
            events.append(
                {QTime(7, 30), [&, dayIndex](QString& e) { return receiveGoods(club, dayIndex / 7, e); }});
        // Six members on the first day, then one on every third day.
        const int newcomers = dayIndex == 0 ? 6 : (dayIndex + club.desk.clubId) % 3 == 0 ? 1 : 0;
        for (int i = 0; i < newcomers; ++i)
            events.append(
                {QTime(8, 10 * i + 5), [&, day](QString& e) { return registerClient(club, day, e); }});
        // Members come more often on Mondays and Wednesdays, less at the weekend.
        const int weekday = day.dayOfWeek();
        const int often = weekday >= 6 ? 4 : weekday == 1 || weekday == 3 ? 2 : 3;
        for (int k = 0; k < club.members.size(); ++k) {
            const int seed = Mix(k + 31 * club.desk.clubId, dayIndex);
            if (seed % often != 0)
                continue;
            const QTime in = QTime(6, 30).addSecs(60 * (seed % 780));
            const QTime out = std::min(in.addSecs(60 * (45 + seed % 90)), QTime(20, 59));
            events.append({in, [&, k, day](QString& e) { return enter(club, k, day, e); }});
            if (seed % 5 < 2)
                events.append({in.addSecs(1800), [&, k, seed](QString& e) { return buy(club, k, seed, e); }});
            events.append({out, [&, k](QString& e) { return leave(club, k, e); }});
        }
        if (dayIndex % 10 == 5)
            events.append(
                {QTime(13, 15), [&, dayIndex](QString& e) { return payExpense(club, dayIndex, e); }});
        events.append({QTime(21, 0), [&](QString& e) { return closeRegister(club, e); }});
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
        for (const Event& event : events)
            if (!m_clock.at(day, event.time, error) || !event.run(error))
                return false;
        return true;
    }

private:
    DbConnection& db() { return m_context.db; }

    bool openRegister(Club& club, const QDate&, QString& error) {
        RegisterClosing registers(db(), club.desk);
        Money left;
        if (!registers.ReadLastClosing(club.desk.registerId, &left))
            return Refused(QString(), registers.lastError(), error);
        club.opening = left.isZero() ? Float : left;
        QList<DenominationCount> counts;
        if (!DenominationCountsOf(db(), club.opening, &counts, error))
            return false;
        return registers.OpenRegister(club.desk.registerId, club.opening, counts) != 0 ||
               Refused(registers.lastMessageKey(), registers.lastError(), error);
    }

    bool closeRegister(Club& club, QString& error) {
        RegisterClosing registers(db(), club.desk);
        int opening = 0;
        ClosingSums sums;
        if (registers.ReadRegisterState(club.desk.registerId, &opening) != CashBook::RegisterState::Open ||
            !registers.ReadShiftSums(opening, &sums))
            return Refused(registers.lastMessageKey(), registers.lastError(), error);
        // The day's cash is counted as it is; the float stays for tomorrow.
        const Money cash = club.opening + sums.cashIn + sums.cashOut;
        QList<DenominationCount> counts;
        if (!DenominationCountsOf(db(), cash, &counts, error))
            return false;
        return registers.CloseRegister(club.desk.registerId, std::min(cash, Float), counts) != 0 ||
               Refused(registers.lastMessageKey(), registers.lastError(), error);
    }

    bool receiveGoods(Club& club, int week, QString& error) {
        ReceiptService receipts(db());
        for (const StockProduct& p : Stock) {
            // The first delivery fills the shelves; the purchase price creeps up every few weeks.
            const int quantity = week == 0 ? 2 * p.weekly : p.weekly;
            const GoodsResult line =
                receipts.AddPendingLine(club.desk, club.desk.storeId, p.product, Money::fromInt(quantity),
                                        Money::fromInt(p.price + 10 * (week / 4)));
            if (!line.ok)
                return Refused(line.messageKey, line.error, error);
        }
        const GoodsResult done =
            receipts.Commit(club.desk, club.desk.registerId, ReceiptPurchase, PaidInCash);
        return done.ok || Refused(done.messageKey, done.error, error);
    }

    bool registerClient(Club& club, const QDate& day, QString& error) {
        const int n = club.registered++ + 7 * club.desk.clubId;
        QuickClientForm form;
        form.vezeteknev = QString::fromUtf8(Surnames[n % std::size(Surnames)]);
        form.keresztnev = QString::fromUtf8(GivenNames[(n / 3) % std::size(GivenNames)]);
        form.woman = n % 2 == 1;
        form.tel = QStringLiteral("+36 30 %1").arg(5550000 + club.desk.clubId * 1000 + n);
        DeskService desk(db());
        const QuickClientResult saved =
            desk.SaveQuickClient(form, 0, club.desk.clubId, m_context.home + QStringLiteral("pic/"), day);
        if (!saved.ok)
            return Refused(saved.messageKey, saved.error, error);
        club.members.append({saved.id, 0, QDate()});
        return sellPass(club, club.members.last(), day, error);
    }

    // A monthly pass, paid in cash or by card.
    bool sellPass(Club& club, Member& member, const QDate& day, QString& error) {
        PassSale sale(db(), club.desk);
        const PassSaleForm form = DemoPassForm(db(), club.desk, member.client, 0, 2, 0, 30, day);
        const int mode = member.client % 3 == 0 ? PassPaymentMode::Card : PassPaymentMode::Cash;
        const PassOutcome sold = sale.SellPass(form, mode, PassRounding());
        if (!sold.ok)
            return Refused(sold.messageKey, sold.error, error);
        member.pass = sold.passId;
        member.passEnds = form.validTo;
        return true;
    }

    bool enter(Club& club, int k, const QDate& day, QString& error) {
        Member& m = club.members[k];
        if (m.passEnds <= day && !sellPass(club, m, day, error))
            return false;
        EntryRecords records(db(), club.desk);
        return records.RecordEntry(m.client, m.pass, 1) != 0 ||
               Refused(records.key(), records.error(), error);
    }

    bool leave(Club& club, int k, QString& error) {
        EntryDesk desk(db(), club.desk);
        return desk.ExitClient(club.members[k].client) == EntryDesk::ExitOutcome::Done ||
               Refused(desk.key(), desk.error(), error);
    }

    // One to three products of the stock from the club's store, paid in cash.
    bool buy(Club& club, int k, int seed, QString& error) {
        const int client = club.members[k].client;
        BuffetService buffet(db());
        PriceService prices(db());
        const int items = 1 + seed % 3;
        for (int i = 0; i < items; ++i) {
            CartLineInput line;
            const int product = Stock[(seed / 7 + 2 * i) % std::size(Stock)].product;
            if (!buffet.PriceProduct(prices, client, product, &line))
                return Refused(QString(), QStringLiteral("product %1 not priced").arg(product), error);
            line.storeId = club.desk.storeId;
            line.quantity = Money::fromInt(1);
            const AddItemResult added = buffet.AddItem(club.desk, line, true);
            if (!added.ok)
                return Refused(added.messageKey, added.error, error);
        }
        SaleRequest request;
        request.clientId = client;
        request.registerId = club.desk.registerId;
        request.mode = BuffetMode::Cash;
        const SaleResult sold = buffet.Sell(club.desk, request);
        return sold.ok || Refused(sold.messageKey, sold.error, error);
    }

    bool payExpense(Club& club, int dayIndex, QString& error) {
        CashBook book(db(), club.desk);
        const QString what =
            dayIndex % 20 == 5 ? QStringLiteral("Takarítószer") : QStringLiteral("Irodaszer");
        return book.AddManualCash(club.desk.registerId, 0, Money::fromInt(-(1500 + 100 * (dayIndex % 7))),
                                  what, 0) != 0 ||
               Refused(book.lastMessageKey(), book.lastError(), error);
    }

    DemoContext& m_context;
    DemoClock m_clock;
};

// The first register and store of a club (the demo's second club has one of each).
bool FirstOfClub(DbConnection& db, const char* table, const char* id, int club, int* out, QString& error) {
    DataSet q(&db);
    if (!q.open(Sql(QStringLiteral("select %1 from %2 where kv_klubid = ? order by %1 limit 1")
                        .arg(QLatin1String(id), QLatin1String(table)),
                    {club}),
                &error))
        return false;
    *out = q.toInt(QString::fromLatin1(id));
    if (*out == 0)
        error = QStringLiteral("club %1 has no row in %2").arg(club).arg(QLatin1String(table));
    return *out != 0;
}

} // namespace

KV_DEMO_STEP(380, "statistics: three months of both clubs' business") {
    // Club 1 at its buffet register (register 2, whose shift of yesterday another step books), club 2 at
    // its own register and store.
    Club first, second;
    first.desk = context.desk;
    first.desk.registerId = 2;
    second.desk = context.desk;
    second.desk.clubId = 2;
    second.desk.login = QStringLiteral("bela");
    second.desk.workstation = QStringLiteral("FIOK1");
    if (!FirstOfClub(context.db, "kv_penztarak", "pz_id", 2, &second.desk.registerId, error) ||
        !FirstOfClub(context.db, "kv_raktarak", "rakt_id", 2, &second.desk.storeId, error))
        return false;
    const QDate start = Clock::today().addDays(-1 - HistoryDays);
    History history(context);
    for (int d = 0; d < HistoryDays; ++d)
        for (Club* club : {&first, &second})
            if (!history.run(*club, start.addDays(d), d, error)) {
                error = QStringLiteral("%1, club %2: %3")
                            .arg(start.addDays(d).toString(Qt::ISODate))
                            .arg(club->desk.clubId)
                            .arg(error);
                return false;
            }
    return true;
}
