/*
 * Exercises the client save against a real database: a ClientForm filled as an operator would goes
 * through ValidateClient and SaveClient, and the stored row is read back column by column or with
 * ReadClient. The fixture pins the program's clock and the database session to one moment, so ages
 * and registration days do not depend on the day of the run, and gives the save a temporary
 * picture folder. The tests go from a new client and an update to refused input, balances booked
 * meanwhile, codes taken over from others, and photos. Where a save fails, the data checked must
 * be as it was before.
 */
#include "clientutil.h"
#include "clock.h"
#include "fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {
class ClientSaveTest : public ClientsTest {
protected:
    // The base SetUp comes first, as exec needs its connection. Both clocks get the same moment:
    // Clock serves the program's own calculations, and SET timestamp fixes NOW() in this database
    // session. With just one of them set, ages and registration days could disagree.
    void SetUp() override {
        ClientsTest::SetUp();
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        exec(QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2024-03-15 10:00:00')"));
        ASSERT_TRUE(pics.isValid());
        options.clubId = 2;
        options.pictureDir = pics.path() + QLatin1Char('/');
    }
    // gtest calls this also after a failed ASSERT, so the fixed time does not stay behind for the
    // next test.
    void TearDown() override { Clock::release(); }

    // A well-filled form, partly as operators type it: a surname in small letters, blanks around
    // the given name and the note, and a balance with a blank and a decimal comma, stored as
    // 1500.5. The price category and the medium come from the members, so a test that wants them
    // sets them before the call; otherwise both go in as 0.
    ClientForm fullForm() {
        ClientForm f;
        // Must not be stored for a new client, who gets a generated bar code instead.
        f.vonalkod = QStringLiteral("TYPED-IGNORED");
        f.tgsid = QStringLiteral("CARD-77");
        f.nevelotag = QStringLiteral("Dr.");
        f.vezeteknev = QStringLiteral("őry");
        f.keresztnev = QStringLiteral("  Ödön ");
        f.szuletett = BirthDateShown(QStringLiteral("19850316"));
        f.magassag = QStringLiteral("182");
        f.suly = QStringLiteral("81");
        f.orszag = QStringLiteral("Magyarország");
        f.varos = QStringLiteral("Győr");
        f.irsz = QStringLiteral("9021");
        f.ut = QStringLiteral("Baross Gábor út");
        f.hsz = QStringLiteral("12/B");
        f.tel = QStringLiteral("+36 96 123 456");
        f.fax = QStringLiteral("+36 96 123 457");
        f.mobil = QStringLiteral("+36 30 111 2222");
        f.email = QStringLiteral("ory.odon@example.hu");
        f.web = QStringLiteral("https://ory.example.hu");
        f.munkatel = QStringLiteral("+36 96 500 600");
        f.munkahely = QStringLiteral("Rába Kft.");
        f.munkacim = QStringLiteral("Győr, Martin út 1.");
        f.adoszam = QStringLiteral("12345678-1-08");
        f.rendszam = QStringLiteral("RABA-01");
        f.foglalhat = false;
        f.nyilatkozat = true;
        f.megjegyzes = QStringLiteral("  Térdsérülés, óvatosan!  ");
        f.egyenleg = QStringLiteral("1 500,50");
        f.woman = false;
        f.sorszam = QStringLiteral("17");
        f.katid = QStringLiteral("1");
        f.arkatid = QString::number(priceCategory);
        f.tagkod = QStringLiteral("T-0042");
        f.mediaid = QString::number(media);
        f.szamlaszam = QStringLiteral("11773016-12345678");
        return f;
    }
    // The whole row in table order, read through a connection of its own and not through the
    // service under test.
    QVariantList row(int id) {
        auto c = kvtest::OpenRoot();
        DataSet q(c.get());
        EXPECT_TRUE(q.open(Sql(QStringLiteral("SELECT * FROM kv_users WHERE u_id = ?"), {id})));
        QVariantList out;
        for (int i = 0; i < q.fieldCount(); ++i)
            out << q.value(i);
        return out;
    }
    // The web identifier is the MD5 of id, surname and given name run together in UTF-8 with no
    // separator, as small hex digits. For id 7 and Őry Ödön that is the hash of 7ŐryÖdön. The
    // names are the corrected ones, so a hash of the typed őry would not match.
    QString md5(int id, const QString& surname, const QString& given) {
        return QString::fromLatin1(QCryptographicHash::hash((QString::number(id) + surname + given).toUtf8(),
                                                            QCryptographicHash::Md5)
                                       .toHex());
    }

    QTemporaryDir pics;
    ClientSaveOptions options;
    int priceCategory = 0;
    int media = 0;
};
} // namespace

TEST_F(ClientSaveTest, InsertWritesEveryColumnAndReadClientGivesItBack) {
    // The price category and the medium must exist first, because fullForm puts their ids in the
    // form and ReadClient later looks up their names.
    priceCategory = addPriceCategory(QStringLiteral("Diák"), 0, 0, 0);
    exec(QStringLiteral("INSERT INTO kv_media (md_media) VALUES ('Szórólap')"));
    media = lastId();

    const ClientSaveResult r = svc->SaveClient(fullForm(), options);
    ASSERT_TRUE(r.ok) << r.error.toStdString() << r.messageKey.toStdString();
    EXPECT_TRUE(r.inserted);
    EXPECT_EQ(r.messageKey, QStringLiteral("user_insok"));
    // The result carries the names as stored, trimmed and with a capital first letter, not as
    // typed.
    EXPECT_EQ(r.checked.vezeteknev, QStringLiteral("Őry"));
    EXPECT_EQ(r.checked.keresztnev, QStringLiteral("Ödön"));
    const int id = r.id;
    EXPECT_EQ(r.barcode, NewClientBarcode(id));

    auto col = [&](const char* c) { return column(id, QString::fromLatin1(c)); };
    EXPECT_EQ(col("u_kategoria"), QStringLiteral("1"));
    EXPECT_EQ(col("u_arkategoria").toInt(), priceCategory);
    EXPECT_EQ(col("u_vonalkod"), NewClientBarcode(id));
    // Asked in SQL because NULL is what counts here; ReadClient gives the same column as 0 further
    // down.
    EXPECT_EQ(value(QStringLiteral("SELECT u_finger IS NULL FROM kv_users WHERE u_id = ?"), {id}).toInt(), 1);
    EXPECT_EQ(col("u_tgsid"), QStringLiteral("CARD-77"));
    EXPECT_EQ(col("u_nevelotag"), QStringLiteral("Dr."));
    EXPECT_EQ(col("u_vezeteknev"), QStringLiteral("Őry"));
    EXPECT_EQ(col("u_keresztnev"), QStringLiteral("Ödön"));
    EXPECT_EQ(col("u_szuletett"), QStringLiteral("19850316"));
    EXPECT_EQ(col("u_massag").toDouble(), 182.0);
    EXPECT_EQ(col("u_suly").toDouble(), 81.0);
    EXPECT_EQ(col("u_orszag"), QStringLiteral("Magyarország"));
    EXPECT_EQ(col("u_varos"), QStringLiteral("Győr"));
    EXPECT_EQ(col("u_irsz"), QStringLiteral("9021"));
    EXPECT_EQ(col("u_ut"), QStringLiteral("Baross Gábor út"));
    EXPECT_EQ(col("u_hsz"), QStringLiteral("12/B"));
    EXPECT_EQ(col("u_tel"), QStringLiteral("+36 96 123 456"));
    EXPECT_EQ(col("u_fax"), QStringLiteral("+36 96 123 457"));
    EXPECT_EQ(col("u_mobil"), QStringLiteral("+36 30 111 2222"));
    EXPECT_EQ(col("u_email"), QStringLiteral("ory.odon@example.hu"));
    EXPECT_EQ(col("u_web"), QStringLiteral("https://ory.example.hu"));
    EXPECT_EQ(col("u_munkatel"), QStringLiteral("+36 96 500 600"));
    EXPECT_EQ(col("u_munkahely"), QStringLiteral("Rába Kft."));
    EXPECT_EQ(col("u_munkacim"), QStringLiteral("Győr, Martin út 1."));
    EXPECT_EQ(col("u_adoszam"), QStringLiteral("12345678-1-08"));
    EXPECT_EQ(col("u_rendszam"), QStringLiteral("RABA-01"));
    EXPECT_EQ(col("u_foglalhat"), QStringLiteral("0"));
    EXPECT_EQ(col("u_fenykep"), QString());
    EXPECT_EQ(col("u_nyilatkozat"), QStringLiteral("1"));
    EXPECT_EQ(col("u_megjegyzes"), QStringLiteral("Térdsérülés, óvatosan!"));
    EXPECT_EQ(balanceOf(id), M("1500.5"));
    EXPECT_EQ(col("u_nem"), QStringLiteral("0"));
    EXPECT_EQ(col("u_sorszam"), QStringLiteral("17"));
    EXPECT_EQ(col("kv_klubid"), QStringLiteral("2"));
    EXPECT_EQ(col("u_tagkod"), QStringLiteral("T-0042"));
    EXPECT_EQ(col("u_media").toInt(), media);
    EXPECT_EQ(col("u_szamlaszam"), QStringLiteral("11773016-12345678"));
    EXPECT_EQ(col("u_md5_azon"), md5(id, QStringLiteral("Őry"), QStringLiteral("Ödön")));
    EXPECT_EQ(col("u_inaktiv"), QStringLiteral("0"));
    EXPECT_EQ(col("u_kedv_pont"), QStringLiteral("0"));
    EXPECT_EQ(col("u_reg_date"), QStringLiteral("2024-03-15"));
    // u_elso holds the first letter of the surname with its accent dropped: Őry gives O.
    EXPECT_EQ(col("u_elso"), QStringLiteral("O"));

    S_client c;
    // Old values go in on purpose: a read must replace them and not leave what the struct held.
    c.u_id = 4711;
    c.uk_name = QStringLiteral("stale");
    ASSERT_TRUE(svc->ReadClient(id, c));
    EXPECT_EQ(c.u_id, id);
    EXPECT_EQ(c.u_kategoria, 1);
    EXPECT_EQ(c.u_arkategoria, priceCategory);
    EXPECT_EQ(c.u_vonalkod, NewClientBarcode(id));
    EXPECT_EQ(c.u_finger, 0);
    EXPECT_EQ(c.u_tgsid, QStringLiteral("CARD-77"));
    EXPECT_EQ(c.u_nevelotag, QStringLiteral("Dr."));
    EXPECT_EQ(c.u_szuletett, QStringLiteral("19850316"));
    EXPECT_EQ(c.u_massag, 182.0);
    EXPECT_EQ(c.u_varos, QStringLiteral("Győr"));
    EXPECT_EQ(c.u_rendszam, QStringLiteral("RABA-01"));
    EXPECT_EQ(c.u_foglalhat, 0);
    EXPECT_EQ(c.u_nyilatkozat, 1);
    EXPECT_EQ(c.u_megjegyzes, QStringLiteral("Térdsérülés, óvatosan!"));
    EXPECT_EQ(c.u_egyenleg, M("1500.5"));
    EXPECT_EQ(c.u_sorszam, 17);
    EXPECT_EQ(c.kv_klubid, 2);
    EXPECT_FALSE(c.u_inclub);
    EXPECT_EQ(c.uk_name, QStringLiteral("Ügyfél"));
    EXPECT_EQ(c.uk_chrcode, QStringLiteral("U"));
    EXPECT_EQ(c.ak_nev, QStringLiteral("Diák"));
    EXPECT_EQ(c.name, QStringLiteral("Őry Ödön"));
    EXPECT_EQ(c.cim, QStringLiteral("9021 Baross Gábor út 12/B"));
    EXPECT_EQ(c.u_tagkod, QStringLiteral("T-0042"));
    EXPECT_EQ(c.age, 38); // the birthday is tomorrow
    EXPECT_EQ(c.md_id, media);
    EXPECT_EQ(c.md_media, QStringLiteral("Szórólap"));
    EXPECT_EQ(c.u_szamlaszam, QStringLiteral("11773016-12345678"));
    EXPECT_EQ(c.u_md5_azon, md5(id, QStringLiteral("Őry"), QStringLiteral("Ödön")));

    // The category's name depends on the language set in the service, so the same client reads
    // Ügyfél before and Client after.
    svc->setLanguageCode(QStringLiteral("EN"));
    ASSERT_TRUE(svc->ReadClient(id, c));
    EXPECT_EQ(c.uk_name, QStringLiteral("Client"));

    // c still holds the client read just before. A read that finds nobody must empty it, or a
    // caller that ignores the result would go on with the wrong person.
    EXPECT_FALSE(svc->ReadClient(999999, c));
    EXPECT_EQ(c.u_id, 0);
    EXPECT_TRUE(c.name.isEmpty());
    EXPECT_EQ(c.u_egyenleg, Money());
    EXPECT_EQ(c.age, 0);
}

TEST_F(ClientSaveTest, UpdateWritesTheFormAndKeepsWhatItDoesNotOwn) {
    ClientForm f = fullForm();
    ClientSaveResult r = svc->SaveClient(f, options);
    ASSERT_TRUE(r.ok);
    const int id = r.id;
    // Taken before the rename, since the identifier was built from the first name and must not be
    // built again.
    const QString webId = column(id, QStringLiteral("u_md5_azon"));
    // These values go straight into the table and differ from what a new client gets, so the
    // checks below can tell a kept value from one written anew.
    exec(
        Sql(QStringLiteral("UPDATE kv_users SET u_fenykep = '/old/photo.jpg', u_finger = 31, u_kedv_pont = 9 "
                           "WHERE u_id = ?"),
            {id}));

    f.id = id;
    f.vonalkod = QStringLiteral("HAND-1");
    f.tgsid = QStringLiteral("CARD-78");
    f.vezeteknev = QStringLiteral("Ujvári");
    f.keresztnev = QStringLiteral("Ödönke");
    f.szuletett = QString();
    // Height and weight are taken as whole numbers: 175.5 is no such number and is stored as 0,
    // just like the x in the weight.
    f.magassag = QStringLiteral("175.5");
    f.suly = QStringLiteral("x");
    f.varos = QStringLiteral("Pécs");
    f.woman = true;
    f.katid = QStringLiteral("11");
    f.arkatid = QStringLiteral("0");
    f.mediaid = QString();
    f.megjegyzes = QString();
    // shownEgyenleg is the balance the form was opened with, egyenleg the box as it stands now.
    // Equal amounts mean the operator made no correction.
    f.shownEgyenleg = M("1500.5");
    f.egyenleg = QStringLiteral("1500.5");
    const QVariantList before = row(id);
    r = svc->SaveClient(f, options);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(r.inserted);
    EXPECT_EQ(r.messageKey, QStringLiteral("user_updok"));
    EXPECT_EQ(r.id, id);

    auto col = [&](const char* c) { return column(id, QString::fromLatin1(c)); };
    EXPECT_EQ(col("u_vonalkod"), QStringLiteral("HAND-1"));
    EXPECT_EQ(col("u_tgsid"), QStringLiteral("CARD-78"));
    EXPECT_EQ(col("u_vezeteknev"), QStringLiteral("Ujvári"));
    EXPECT_EQ(col("u_elso"), QStringLiteral("U"));
    EXPECT_EQ(col("u_szuletett"), QString());
    EXPECT_EQ(col("u_massag").toDouble(), 0.0);
    EXPECT_EQ(col("u_suly").toDouble(), 0.0);
    EXPECT_EQ(col("u_varos"), QStringLiteral("Pécs"));
    EXPECT_EQ(col("u_nem"), QStringLiteral("1"));
    EXPECT_EQ(col("u_kategoria"), QStringLiteral("11"));
    EXPECT_EQ(col("u_arkategoria"), QStringLiteral("0"));
    EXPECT_EQ(col("u_media"), QStringLiteral("0"));
    EXPECT_EQ(col("u_megjegyzes"), QString());
    // Kept: the club, the web identifier (also after a new name), the photo without a new picture, the
    // fingerprint, the points, the registration day and the balance the operator did not change.
    EXPECT_EQ(col("kv_klubid"), QStringLiteral("2"));
    EXPECT_EQ(col("u_md5_azon"), webId);
    EXPECT_EQ(col("u_fenykep"), QStringLiteral("/old/photo.jpg"));
    EXPECT_EQ(col("u_finger"), QStringLiteral("31"));
    EXPECT_EQ(col("u_kedv_pont"), QStringLiteral("9"));
    EXPECT_EQ(col("u_reg_date"), QStringLiteral("2024-03-15"));
    EXPECT_EQ(balanceOf(id), M("1500.5"));
    EXPECT_EQ(before.size(), row(id).size());

    S_client c;
    ASSERT_TRUE(svc->ReadClient(id, c));
    EXPECT_EQ(c.age, 54); // no birth date: counted from 1 January 1970
    EXPECT_EQ(c.uk_name, QStringLiteral("Csoporttag"));
    EXPECT_EQ(c.u_finger, 31);
    EXPECT_EQ(c.u_kedv_pont, 9);
}

TEST_F(ClientSaveTest, TypedBirthDatesAreReadAsTypedOrRefused) {
    struct Case {
        const char* typed;
        const char* stored; // nullptr: refused with "err_szuldat", nothing saved
    };
    const Case cases[] = {
        {"19900517", "19900517"},      {"1990.05.17.", "19900517"},
        {"1990. 05. 17.", "19900517"}, // the short date form the form shows
        {"1990-05-17", "19900517"},    {"1990/05/17", "19900517"},
        {"19901317", "19901217"}, // a month above 12 becomes December
        {"19900231", "19900228"}, // a day past the month's end becomes its last
        {"1990", "19900101"},          {"", ""},
        {"abcdefgh", nullptr},         {"1990.o5.17", nullptr},
        {"17/05/1990x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ClientForm f;
        f.vezeteknev = QStringLiteral("Kiss");
        f.keresztnev = QStringLiteral("Anna");
        f.katid = QStringLiteral("1");
        // szuletettTyped keeps the operator's text and szuletett what BirthDateShown makes of it.
        // Both are handed over, so that an empty box, stored as no date, can be told from a text
        // that could not be read, which is refused.
        f.szuletettTyped = QString::fromUtf8(c.typed);
        f.szuletett = BirthDateShown(f.szuletettTyped);
        const int before = value(QStringLiteral("SELECT COUNT(*) FROM kv_users")).toInt();
        const ClientSaveResult r = svc->SaveClient(f, options);
        if (!c.stored) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.messageKey, QStringLiteral("err_szuldat"));
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM kv_users")).toInt(), before);
            continue;
        }
        ASSERT_TRUE(r.ok) << r.messageKey.toStdString();
        EXPECT_EQ(column(r.id, QStringLiteral("u_szuletett")), QString::fromLatin1(c.stored));
    }
}

// Ages here are the difference of the years alone, with 2024 as the fixed year: 2020 gives 4 and
// is refused, 2019 gives 5 and passes, 1874 gives 150 and passes, 1873 gives 151 and is refused. A
// birth date of 31 December 2019 also counts as 5, whereas ReadClient counts to the day. An empty
// key marks a row that must pass.
TEST_F(ClientSaveTest, ValidationRefusesAndWritesNothing) {
    struct Case {
        const char* what;
        const char* surname;
        const char* given;
        const char* category;
        const char* typedBirth;
        const char* key;
    };
    const Case cases[] = {
        {"no surname", "", "Anna", "1", "", "err_nev"},
        {"no given name", "Kiss", "", "1", "", "err_nev"},
        {"no category", "Kiss", "Anna", "0", "", "err_ukat"},
        {"category not a number", "Kiss", "Anna", "x", "", "err_ukat"},
        {"4 years old", "Kiss", "Anna", "1", "2020", "err_eletko"},
        {"5 years old", "Kiss", "Anna", "1", "2019", ""},
        {"150 years old", "Kiss", "Anna", "1", "1874", ""},
        {"151 years old", "Kiss", "Anna", "1", "1873", "err_eletko"},
        {"calendar years only", "Kiss", "Anna", "1", "20191231", ""},
        {"no birth date", "Kiss", "Anna", "1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientForm f;
        f.vezeteknev = QString::fromUtf8(c.surname);
        f.keresztnev = QString::fromUtf8(c.given);
        f.katid = QString::fromLatin1(c.category);
        f.szuletett = BirthDateShown(QString::fromLatin1(c.typedBirth));
        // ValidateClient is asked on its own first. For refused rows the save must then give the
        // same key and leave the number of clients as it was; accepted rows are not saved.
        EXPECT_EQ(ValidateClient(f).messageKey, QString::fromLatin1(c.key));
        if (*c.key) {
            const int before = value(QStringLiteral("SELECT COUNT(*) FROM kv_users")).toInt();
            const ClientSaveResult r = svc->SaveClient(f, options);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.messageKey, QString::fromLatin1(c.key));
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM kv_users")).toInt(), before);
        }
    }
    ClientForm f;
    f.vezeteknev = QStringLiteral(" kovács");
    f.keresztnev = QStringLiteral("béla");
    f.katid = QStringLiteral("1");
    f.magassag = QStringLiteral("175");
    f.suly = QStringLiteral("80.5");
    const ClientChecked checked = ValidateClient(f);
    EXPECT_EQ(checked.vezeteknev, QStringLiteral("kovács")); // the blank took the capital
    EXPECT_EQ(checked.keresztnev, QStringLiteral("Béla"));
    EXPECT_EQ(checked.height, 175);
    EXPECT_EQ(checked.weight, 0);
}

// For a saved client the box is not stored as it stands; its difference from the shown balance is
// added to what the table holds at that moment: new = stored + (egyenleg - shownEgyenleg). Money
// booked by others while the form is open is therefore kept.
TEST_F(ClientSaveTest, SavingKeepsMoneyBookedWhileTheFormWasOpen) {
    ClientForm f = fullForm();
    ClientSaveResult r = svc->SaveClient(f, options);
    ASSERT_TRUE(r.ok);
    const int id = r.id;
    EXPECT_EQ(balanceOf(id), M("1500.5")); // the opening balance

    // The form shows 1500.5; meanwhile another workstation books a pay-in of 500.
    f.id = id;
    f.shownEgyenleg = M("1500.5");
    f.egyenleg = QStringLiteral("1500,50");
    {
        // A second connection with a service of its own plays the other workstation; the form is
        // not told of the booking.
        auto other = kvtest::OpenRoot();
        ClientService desk(*other);
        ASSERT_TRUE(desk.AddToBalance(id, M("500")));
    }
    ASSERT_TRUE(svc->SaveClient(f, options).ok);
    EXPECT_EQ(balanceOf(id), M("2000.5")); // the unchanged edit changed nothing

    // The operator corrects the shown balance by +100: the correction adds to what is stored now.
    {
        auto other = kvtest::OpenRoot();
        ClientService desk(*other);
        ASSERT_TRUE(desk.AddToBalance(id, M("-20")));
    }
    // The form still goes by 1500.5. The table holds 2000.5 - 20 = 1980.5, the difference is
    // 1600.5 - 1500.5 = 100, and the sum is 2080.5.
    f.egyenleg = QStringLiteral("1600.5");
    ASSERT_TRUE(svc->SaveClient(f, options).ok);
    EXPECT_EQ(balanceOf(id), M("2080.5"));

    // A text that is no number changes nothing.
    f.egyenleg = QStringLiteral("12a");
    ASSERT_TRUE(svc->SaveClient(f, options).ok);
    EXPECT_EQ(balanceOf(id), M("2080.5"));

    // A new client whose balance is no number opens at 0.
    ClientForm g = fullForm();
    g.egyenleg = QStringLiteral("sok");
    r = svc->SaveClient(g, options);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(balanceOf(r.id), Money());
}

TEST_F(ClientSaveTest, DuplicateCodesAreTakenFromOthersInTheSavesTransaction) {
    options.cardAutoValidate = true;
    options.barcodeAutoValidate = true;
    const int other = addClient(QStringLiteral("Más"), QStringLiteral("Valaki"), QStringLiteral("BC-1"),
                                QStringLiteral("CARD-77"));

    // A new client takes the card, but not the bar code: he gets a generated one.
    ClientForm f = fullForm();
    f.vonalkod = QStringLiteral("BC-1");
    // The form has no id, so this is an insert. cardAutoValidate moves the card over, but the
    // typed bar code counts for nothing in an insert, so BC-1 is not claimed and stays where it
    // is.
    ClientSaveResult r = svc->SaveClient(f, options);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const int id = r.id;
    EXPECT_EQ(column(other, QStringLiteral("u_tgsid")), QString());
    EXPECT_EQ(column(other, QStringLiteral("u_vonalkod")), QStringLiteral("BC-1"));
    EXPECT_EQ(column(id, QStringLiteral("u_tgsid")), QStringLiteral("CARD-77"));

    // An update keeps the client's own codes and takes them from the other one.
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_tgsid = 'CARD-77' WHERE u_id = ?"), {other}));
    f.id = id;
    f.shownEgyenleg = M("1500.5");
    f.egyenleg = QStringLiteral("1500.5");
    f.vonalkod = QStringLiteral("BC-1");
    r = svc->SaveClient(f, options);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(column(id, QStringLiteral("u_vonalkod")), QStringLiteral("BC-1"));
    EXPECT_EQ(column(id, QStringLiteral("u_tgsid")), QStringLiteral("CARD-77"));
    EXPECT_EQ(column(other, QStringLiteral("u_vonalkod")), QString());
    EXPECT_EQ(column(other, QStringLiteral("u_tgsid")), QString());

    // A save that fails gives nobody's codes away.
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_tgsid = 'CARD-9', u_vonalkod = 'BC-9' WHERE u_id = ?"),
             {other}));
    f.tgsid = QStringLiteral("CARD-9");
    f.vonalkod = QStringLiteral("BC-9");
    // The overlong post code makes the save of this client fail. Taking the codes from the other
    // one belongs to the same transaction and is undone with it; as a separate step it would cost
    // him CARD-9 and BC-9 for a save that never happened.
    f.irsz = QString(300, QLatin1Char('9')); // longer than the column holds
    r = svc->SaveClient(f, options);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(column(other, QStringLiteral("u_tgsid")), QStringLiteral("CARD-9"));
    EXPECT_EQ(column(other, QStringLiteral("u_vonalkod")), QStringLiteral("BC-9"));
    EXPECT_EQ(column(id, QStringLiteral("u_vonalkod")), QStringLiteral("BC-1"));

    // With the settings off nothing is taken.
    options.cardAutoValidate = false;
    options.barcodeAutoValidate = false;
    f.irsz = QStringLiteral("9021");
    ASSERT_TRUE(svc->SaveClient(f, options).ok);
    EXPECT_EQ(column(other, QStringLiteral("u_tgsid")), QStringLiteral("CARD-9"));
    EXPECT_EQ(column(id, QStringLiteral("u_tgsid")), QStringLiteral("CARD-9"));
}

TEST_F(ClientSaveTest, APhotoIsWrittenBeforeItsPathIsStored) {
    QImage photo(160, 120, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);

    ClientForm f = fullForm();
    f.photo = photo;
    ClientSaveResult r = svc->SaveClient(f, options);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const int id = r.id;
    // The file is named after the client's id, which a new client has only once the database has
    // given him one.
    const QString path = pics.filePath(QString::number(id) + QStringLiteral(".jpg"));
    EXPECT_EQ(r.photoPath, path);
    EXPECT_EQ(column(id, QStringLiteral("u_fenykep")), path);
    QImage stored(path);
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.size(), QSize(160, 120));

    // A new picture replaces the file; a save without one keeps it.
    f.id = id;
    f.shownEgyenleg = M("1500.5");
    f.egyenleg = QStringLiteral("1500.5");
    // Another size than the first photo, so a file left as it was would be noticed.
    f.photo = QImage(80, 60, QImage::Format_RGB32);
    f.photo.fill(Qt::yellow);
    ASSERT_TRUE(svc->SaveClient(f, options).ok);
    EXPECT_EQ(QImage(path).size(), QSize(80, 60));
    // A null image means no new picture, not that the old one is to go: the stored path must
    // remain.
    f.photo = QImage();
    ASSERT_TRUE(svc->SaveClient(f, options).ok);
    EXPECT_EQ(column(id, QStringLiteral("u_fenykep")), path);

    // A photo that cannot be written stores nothing: no new client, no change of a saved one.
    QFile blocker(pics.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    options.pictureDir = blocker.fileName() + QStringLiteral("/");
    const int clients = value(QStringLiteral("SELECT COUNT(*) FROM kv_users")).toInt();
    ClientForm g = fullForm();
    g.photo = photo;
    // No row may remain for the new client when his picture fails, so the count must be the one
    // taken before.
    r = svc->SaveClient(g, options);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM kv_users")).toInt(), clients);

    f.photo = photo;
    f.varos = QStringLiteral("Sopron");
    // Town and balance are changed along with the photo to show that the save is all or nothing. A
    // correction that went through would add 2000 - 1500.5 = 499.5 and leave 2000 in the table.
    f.egyenleg = QStringLiteral("2000");
    r = svc->SaveClient(f, options);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(column(id, QStringLiteral("u_varos")), QStringLiteral("Győr"));
    EXPECT_EQ(column(id, QStringLiteral("u_fenykep")), path);
    EXPECT_EQ(balanceOf(id), M("1500.5"));
}
