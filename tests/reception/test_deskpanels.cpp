// What the reception desk shows of a client, panel by panel, for a set of clients that covers what a
// desk meets (outside, inside, with a lent item, an open cart, money rows and debt, a group's pass with
// an entry limit, an instalment pass, only an expired pass): compared with the record of what the desk
// showed of the same clients in desk_panels.txt. The record names the fixture's ids and today's date
// ({name}, {today}), so that it holds on any server and any day.

#include "deskfixture.h"

#include "controls.h"
#include "dbgrid.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <unistd.h>

namespace {

QString gridText(DbGrid* grid) {
    QStringList lines;
    const QAbstractItemModel* m = grid->model();
    if (!m)
        return QStringLiteral("(no rows)");
    QStringList header;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            header << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    lines << header.join(QLatin1Char('|'));
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                cells << m->data(m->index(r, c), Qt::DisplayRole).toString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines.join(QStringLiteral("\n    "));
}

} // namespace

class DeskPanelsTest : public DeskTest {
protected:
    // Everything the desk shows of the client on the screen, one line a control, in a fixed order.
    QString shown() const {
        QStringList lines;
        QStringList edits;
        for (QLineEdit* e : desk->p_augyf->findChildren<QLineEdit*>())
            edits << e->objectName() + QStringLiteral(" = ") + e->text();
        edits.sort();
        lines << edits;
        lines << QStringLiteral("m_aokugyfmegj = ") + desk->m_aokugyfmegj->toPlainText();
        lines << QStringLiteral("rb_no = %1").arg(desk->rb_no->isChecked());
        lines << QStringLiteral("i_aok photo = %1").arg(!desk->i_aok->pixmap().isNull());
        lines << QStringLiteral("e_aok_egyenleg colour = ") +
                     desk->e_aok_egyenleg->palette().color(QPalette::Text).name();
        for (int n = 1; n <= 7; ++n)
            lines << QStringLiteral("m_indok%1 = ").arg(n) +
                         desk->m_indok[n]->toPlainText().replace(QLatin1Char('\n'), QStringLiteral(" / "));
        QString buttons;
        for (int n = 1; n <= 14; ++n)
            buttons += desk->sb_azonmuv[n]->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        lines << QStringLiteral("sb_azonmuv enabled = ") + buttons;
        for (DbGrid* g : {desk->dbg_berletek, desk->dbg_akt_kiadott, desk->dbg_penz, desk->dbg_aok_ucsop})
            lines << g->objectName() + QStringLiteral(":\n    ") + gridText(g);
        lines << QStringLiteral("kv_sum = ") + desk->kv_sum->text();
        lines << QStringLiteral("e_ucs_egyenleg = ") + desk->e_ucs_egyenleg->text();
        lines << QStringLiteral("boxes = ") + boxes.join(QStringLiteral(" / "));
        return lines.join(QLatin1Char('\n'));
    }

    // The text with each id of the fixture written as its name, and today's date as {today}.
    QString named(QString text) const {
        // The longest first, so that no id is replaced inside another.
        std::vector<std::pair<QString, QString>> ids(names.begin(), names.end());
        std::sort(ids.begin(), ids.end(),
                  [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        for (const auto& [id, name] : ids)
            text.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(id)),
                         QLatin1Char('{') + name + QLatin1Char('}'));
        const QDate today = Clock::today();
        for (const QString& f : {QStringLiteral("yyyyMMdd"), QStringLiteral("yyyy.MM.dd"),
                                 QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy. MM. dd.")})
            text.replace(today.toString(f), QStringLiteral("{today}"));
        return text;
    }
    int named(const QString& name, int id) {
        names[QString::number(id)] = name;
        return id;
    }

    std::map<QString, QString> names;
};

TEST_F(DeskPanelsTest, EachClientShowsOnEveryPanelAsTheDeskShowedHim) {
    const QString today = Clock::today().toString(QStringLiteral("yyyyMMdd"));
    const QString month = Clock::today().toString(QStringLiteral("yyyyMM"));
    F_Main->ClubId = 1;
    // Each table's new ids in a range of its own, so that no id of the record stands for two rows.
    int from = 810000;
    for (const char* table : {"kv_users", "kv_berletek", "kv_berletmintak", "kv_ucsoportok",
                              "kv_kibe_lepesek", "kv_arkategoriak"}) {
        exec(QStringLiteral("ALTER TABLE %1 AUTO_INCREMENT = %2").arg(QLatin1String(table)).arg(from));
        from += 10000;
    }
    exec(QStringLiteral("INSERT IGNORE INTO kv_cikk (c_id, c_name) VALUES (9001, 'Férfi öltözőkulcs')"));
    named(QStringLiteral("item"), 9001);
    const int category = exec(QStringLiteral("INSERT INTO kv_arkategoriak (ak_nev, ak_negtart, ak_default) "
                                             "VALUES ('Tűrés', 1000, 1)"));
    named(QStringLiteral("price category"), category);
    Template plain;
    const int monthly = named(QStringLiteral("monthly"), addTemplate(plain));
    Template instalment;
    instalment.instalment = true;
    const int onInstalment = named(QStringLiteral("instalment template"), addTemplate(instalment));

    auto person = [&](const QString& name, const QString& surname, const QVariantMap& extra = {}) {
        QVariantMap more = extra;
        more.insert(QStringLiteral("u_kategoria"), 1);
        more.insert(QStringLiteral("u_tel"), QStringLiteral("06-1-555-") + name.left(3));
        more.insert(QStringLiteral("u_varos"), QStringLiteral("Szeged"));
        return named(name, addClient(surname, name, more));
    };
    auto pass = [&](const QString& name, int owner, int group, int templateId, auto change) {
        Pass p;
        p.owner = owner;
        p.group = group;
        p.templateId = templateId;
        change(p);
        return named(name, addPass(p));
    };
    auto as = [](Pass&) {};

    // Outside on his own pass, with a note of his own.
    const int outside = person(QStringLiteral("Olivér"), QStringLiteral("Kint"),
                               {{QStringLiteral("u_megjegyzes"), QStringLiteral("Délután jár")}});
    pass(QStringLiteral("outside pass"), outside, 0, monthly, as);
    // Inside today on one of his two passes.
    const int inside = person(QStringLiteral("Ibolya"), QStringLiteral("Bent"));
    const int insidePass = pass(QStringLiteral("inside pass"), inside, 0, monthly, as);
    pass(QStringLiteral("inside second pass"), inside, 0, monthly, [](Pass& p) {
        p.total = 0;
        p.left = 0;
        p.to = QStringLiteral("20991130");
    });
    named(QStringLiteral("inside entry"), row(inside, 0, today, QStringLiteral("080000"), insidePass));
    // Inside with a lent locker key.
    const int lent = person(QStringLiteral("Lujza"), QStringLiteral("Kulcsos"));
    const int lentPass = pass(QStringLiteral("lent pass"), lent, 0, monthly, as);
    named(QStringLiteral("lent entry"), row(lent, 0, today, QStringLiteral("090000"), lentPass));
    exec(
        QStringLiteral("INSERT INTO kv_kiadott_termekek (kit_cikk, kit_gyariszam, kit_uid, kv_klubid) VALUES "
                       "(9001, '17', ?, 1)"),
        {lent});
    // Inside with an open cart at the buffet.
    const int cart = person(QStringLiteral("Kornél"), QStringLiteral("Kosaras"));
    const int cartPass = pass(QStringLiteral("cart pass"), cart, 0, monthly, as);
    named(QStringLiteral("cart entry"), row(cart, 0, today, QStringLiteral("100000"), cartPass));
    exec(QStringLiteral("INSERT INTO kv_bufe_temp (bt_userid, bt_cikk) VALUES (?, 9001)"), {cart});
    // Inside owing more than his tolerance, with the money rows of his visit.
    const int money =
        person(QStringLiteral("Pál"), QStringLiteral("Pénzes"), {{QStringLiteral("u_egyenleg"), -1500}});
    const int moneyPass = pass(QStringLiteral("money pass"), money, 0, monthly, as);
    named(QStringLiteral("money entry"), row(money, 0, today, QStringLiteral("110000"), moneyPass));
    exec(QStringLiteral(
             "INSERT INTO kv_penz_info (pi_uid, pi_cash, pi_type, pi_okid) VALUES (?, 12000, 1, ?), "
             "(?, 800, 2, 0)"),
         {money, moneyPass, money});
    // A member of a group with an entry limit, on the group's pass, which took two occasions this
    // month; with a group note and a group balance.
    const int member = person(QStringLiteral("Gábor"), QStringLiteral("Csoportos"));
    const int company =
        named(QStringLiteral("group"), addGroup(QStringLiteral("Cég Kft."), QStringLiteral("Számlát kér")));
    exec(
        QStringLiteral("UPDATE kv_ucsoportok SET ucs_belepeslimit = 5, ucs_egyenleg = 2500 WHERE ucs_id = ?"),
        {company});
    join(member, company);
    const int groupPass = pass(QStringLiteral("group pass"), 0, company, monthly, as);
    named(QStringLiteral("group entry"),
          row(member, 0, month + QStringLiteral("01"), QStringLiteral("070000"), groupPass, 2));
    named(QStringLiteral("group exit"),
          row(member, 1, month + QStringLiteral("01"), QStringLiteral("080000")));
    // On an instalment pass that is switched off.
    const int instalmentClient = person(QStringLiteral("Rita"), QStringLiteral("Részletes"));
    pass(QStringLiteral("instalment pass"), instalmentClient, 0, onInstalment, [](Pass& p) { p.active = 0; });
    // Only an expired pass.
    const int expired = person(QStringLiteral("Lajos"), QStringLiteral("Lejárt"));
    pass(QStringLiteral("expired pass"), expired, 0, monthly,
         [](Pass& p) { p.to = QStringLiteral("20200131"); });

    showDesk();
    QString all;
    for (int id : {outside, inside, lent, cart, money, member, instalmentClient, expired}) {
        boxes.clear();
        // Typed as a receptionist types an id, on an empty desk.
        desk->ClearDesk();
        enter(desk->e_azonuid, QString::number(id));
        ASSERT_EQ(F_Main->CurrentClientId, id);
        all += QStringLiteral("== client {%1}\n").arg(names[QString::number(id)]) + named(shown()) +
               QLatin1Char('\n');
    }

    QFile recorded(kvtest::SourceDir() + QStringLiteral("/tests/reception/desk_panels.txt"));
    const QString expected =
        recorded.open(QIODevice::ReadOnly) ? QString::fromUtf8(recorded.readAll()) : QString();
    if (all != expected) {
        // What the desk showed, for a diff with the record.
        QFile out(QDir::temp().filePath(QStringLiteral("desk_panels.%1.txt").arg(getpid())));
        if (out.open(QIODevice::WriteOnly))
            out.write(all.toUtf8());
        ADD_FAILURE() << "the desk shows otherwise than recorded; what it showed: "
                      << out.fileName().toStdString();
    }
}
