// The member-list import: reading generated .xls sheets, matching rows with a group's members, and
// the three operations on the database (new clients, changed birth dates, missing members marked),
// each acting on what the database holds when it runs, from any number of desks.

#include "fixture.h"
#include "killhelper.h"
#include "memberimport.h"
#include "myutil.h"
#include "sheetreader.h"
#include "xlsfile.h"
#include "xlsformulas.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <latch>
#include <thread>

namespace {

using kvtest::XlsCell;

// A row as the reading gives it (the birth date shown as its key).
ImportRow row(const char* surname, const char* given, const char* key, int sex = 1, const char* code = "") {
    // The folded names are derived from the given ones, as the matching compares names without
    // regard to accents and case. Tests pass the birth date as yyyymmdd.
    ImportRow r;
    r.surname = QString::fromUtf8(surname);
    r.foldedSurname = FoldAccents(r.surname);
    r.givenName = QString::fromUtf8(given);
    r.foldedGivenName = FoldAccents(r.givenName);
    r.birthDateKey = QString::fromLatin1(key);
    r.birthDate = r.birthDateKey;
    r.sex = sex;
    r.companyCode = *code ? QString::fromUtf8(code) : QString(); // an empty cell reads as a null text
    return r;
}

// Gives the tests an empty group, an import service on the fixture's connection and an emptied
// list of known given names. Members are put in by SQL, so the import is tested against rows it
// did not write itself.
class ImportTest : public ClientsTest {
protected:
    void SetUp() override {
        ClientsTest::SetUp();
        // A trigger belongs to the database and outlives a test run that was broken off. It is
        // dropped here as well as in TearDown, or a leftover one would refuse memberships in
        // unrelated tests.
        exec(Sql("DROP TRIGGER IF EXISTS tr_ucsusers_fail"));
        // Names in kv_nevek decide a sex that the sheet leaves open, so a test must start with
        // just the names it adds.
        exec(Sql("DELETE FROM kv_nevek"));
        group = addGroup(QStringLiteral("Cég Kft."));
        service = std::make_unique<MemberImportService>(*conn);
    }
    void TearDown() override { exec(Sql("DROP TRIGGER IF EXISTS tr_ucsusers_fail")); }

    // The client comes first because the update and the membership need his id. The birth date is
    // stored as yyyymmdd text and the company code goes to u_rendszam, the columns that
    // ApplyChanges rewrites.
    int member(const char* surname, const char* given, const char* born, const char* code = "") {
        const int id = addClient(QString::fromUtf8(surname), QString::fromUtf8(given));
        exec(Sql(QStringLiteral("UPDATE kv_users SET u_szuletett = ?, u_rendszam = ? WHERE u_id = ?"),
                 {QString::fromLatin1(born), QString::fromUtf8(code), id}));
        join(id, group);
        return id;
    }
    void knownName(const char* name) {
        exec(Sql(QStringLiteral("INSERT INTO kv_nevek (nev) VALUES (?)"), {QString::fromUtf8(name)}));
    }
    int count(const QString& sql, const QVariantList& values = {}) { return value(sql, values).toInt(); }
    int clients() { return count(QStringLiteral("SELECT count(*) FROM kv_users")); }
    int members() {
        return count(QStringLiteral("SELECT count(*) FROM kv_ucsusers WHERE uu_ucsop = ?"), {group});
    }
    bool known(const char* name) {
        return count(QStringLiteral("SELECT count(*) FROM kv_nevek WHERE nev = ?"),
                     {QString::fromUtf8(name)}) > 0;
    }

    QTemporaryDir dir;
    int group = 0;
    std::unique_ptr<MemberImportService> service;
    // The 3 is the club: the insert test finds it in kv_klubid of the new clients and of their
    // memberships.
    const DeskInfo desk{QStringLiteral("anna"), 3, 1, 1, QStringLiteral("RECEPCIO1")};
};

// ---- Reading ------------------------------------------------------------------------------------------

TEST_F(ImportTest, TheFirstSheetIsReadFromItsFirstUsedRowAndColumn) {
    // Needed by the row of Tóth Ádám below: his sex cell says "x", so the name list has to decide.
    knownName("Ádám");
    // Data from B3: column A and the first two rows are empty. Columns from B: surname, given name,
    // birth date, sex, (not read), company code.
    const QString path = dir.filePath(QStringLiteral("tagok.xls"));
    // Cells are given as row, column, value, both counted from 0, so {2, 1} is B3. A fourth member
    // names the kind of the cell where the value alone does not tell it.
    kvtest::WriteXls(path, {{QStringLiteral("Tagok"),
                             {{2, 1, "Vezetéknév"},
                              {2, 2, "Keresztnév"},
                              {2, 3, "Született"},
                              {2, 4, "Nem"},
                              {2, 6, "Céges kód"},
                              {3, 1, "Kovács"},
                              {3, 2, "Péter"},
                              {3, 3, "2001.12.31"},
                              {3, 4, "F"},
                              {3, 5, 99},
                              {3, 6, "ABC-1"},
                              {4, 1, "Szabó"},
                              {4, 2, "Anna"},
                              {4, 3, "2001-12-31"},
                              {4, 4, "n"},
                              {4, 6, 12345},
                              {5, 1, "Tóth"},
                              {5, 2, "Ádám"},
                              {5, 3, "2001-12-31", "date"},
                              {5, 4, "x"},
                              {6, 1, "Kiss"},
                              {6, 2, "Éva"},
                              {6, 4, 5},
                              {7, 3, "1999.01.01"},
                              {7, 4, "f"}, // no names: skipped
                              {8, 1, "Nagy"},
                              {8, 3, 36892},
                              {8, 4, "féri"}, // a number of days
                              {9, 1, "  "},
                              {9, 2, ""}, // blanks: skipped
                              {10, 1, "Vég"},
                              {10, 2, "Elek"},
                              {10, 3, "2001.02.30"}}},
                            {QStringLiteral("Masik"), {{0, 0, "Rejtett"}, {0, 1, "Sor"}}}});
    XlsSheetReader xls;
    QString error;
    ASSERT_TRUE(xls.open(path, &error)) << error.toStdString();
    // The import columns are counted from the first used one, not from A: with firstColumn 1 the
    // surname is in column 1 and the company code in column 6.
    EXPECT_EQ(xls.firstRow(), 2);
    EXPECT_EQ(xls.firstColumn(), 1);
    EXPECT_EQ(xls.lastColumn(), 6);

    // The callback connects the reading to the database; the reader itself knows nothing of
    // kv_nevek.
    const QList<ImportRow> rows =
        ReadImportRows(xls, [this](const QString& name) { return service->NameKnown(name); });
    struct Want {
        const char* surname;
        const char* given;
        const char* key;
        int sex;
        const char* code;
    };
    // Sex 1 comes from an "F" or from a word beginning with f, 0 from "n". A date that cannot be
    // read, such as the title or 30 February, becomes 18991230, an empty one 19000101. A bare
    // number counts days from 1899-12-30: 36892 gives 20010101.
    const Want want[] = {
        {"Vezetéknév", "Keresztnév", "18991230", 0, "Céges kód"}, // the title row is a row like any other
        {"Kovács", "Péter", "20011231", 1, "ABC-1"},
        {"Szabó", "Anna", "20011231", 0, "12345"},
        {"Tóth", "Ádám", "20011231", 1, ""}, // "x": by kv_nevek
        {"Kiss", "Éva", "19000101", 0, ""},  // empty date; a number is no sex
        {"Nagy", "", "20010101", 1, ""},
        {"Vég", "Elek", "18991230", 0, ""}, // an impossible date
    };
    // Nine sheet rows, 2 to 10, less the two without names leave seven; the second sheet adds
    // none. The size is asserted because the loop indexes the rows by the table.
    ASSERT_EQ(rows.size(), qsizetype(std::size(want)));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].surname);
        EXPECT_EQ(rows[i].surname, QString::fromUtf8(want[i].surname));
        EXPECT_EQ(rows[i].givenName, QString::fromUtf8(want[i].given));
        EXPECT_EQ(rows[i].birthDateKey, QString::fromLatin1(want[i].key));
        EXPECT_EQ(rows[i].sex, want[i].sex);
        EXPECT_EQ(rows[i].companyCode, QString::fromUtf8(want[i].code));
        EXPECT_EQ(rows[i].state, ImportRow::New);
    }
    // The date for the screen is formatted, while the key stays plain digits for comparing and
    // storing.
    EXPECT_EQ(rows[1].birthDate, QStringLiteral("2001. 12. 31."));
    EXPECT_EQ(rows[4].birthDate, QStringLiteral("1900. 01. 01."));
    EXPECT_EQ(rows[3].foldedGivenName, QStringLiteral("adam"));
}

TEST_F(ImportTest, FormulaCellsReadAsTheResultsTheFileStoresAndRowsWithoutOneAreReported) {
    // Ő lies outside Latin-1 and takes two bytes, so 5000 of them are 10 000 bytes, more than the
    // 8224 that one BIFF8 record can hold.
    const QString longName(5000, QChar(0x0150)); // its STRING record goes on in a CONTINUE record
    const QString path = dir.filePath(QStringLiteral("kepletek.xls"));
    // 42 is the code Excel stores for #N/A.
    const QJsonObject na{{QStringLiteral("error"), 42}};
    // For a formula the third member is its text and the last one the result stored with it. The
    // reader takes the stored result and does not calculate: the company code 1000+234 reads as
    // 1234 because 1234 is in the file.
    kvtest::WriteXls(path,
                     {{QStringLiteral("Tagok"),
                       {{0, 0, "PROPER(\"kovács\")", "formula", QStringLiteral("Kovács")},
                        {0, 1, "PROPER(\"anna\")", "formula", QStringLiteral("Anna")},
                        {0, 2, "DATE(1985,3,8)", "formula-date", QStringLiteral("1985-03-08")},
                        {0, 3, "f"},
                        {0, 5, "1000+234", "formula", 1234},
                        {1, 0, "PROPER(\"őry\")", "formula", QString::fromUtf8("Őry")},
                        {1, 1, "PROPER(\"ágnes\")", "formula", QString::fromUtf8("Ágnes")},
                        {1, 2, "DATE(1985,3,8)", "formula", 31114}, // a day number without a date format
                        {1, 3, "LEFT(\"férfi\",1)", "formula", QStringLiteral("f")},
                        {1, 5, "1>0", "formula", true},
                        {2, 0, "NA()", "formula", na}, // an error: the row is read and reported
                        {2, 1, "Béla"},
                        {3, 0, "\"x\"", "formula", QJsonValue()}, // a text whose record is missing
                        {3, 1, "NA()", "formula", na},            // no name at all: skipped, but reported
                        {4, 0, "REPT(\"Ő\",5000)", "formula", longName},
                        {4, 1, "\"\"", "formula", QStringLiteral("")},
                        {4, 2, "DATE(2001,2,3)", "formula-date", QStringLiteral("2001-02-03")}}}});
    XlsSheetReader xls;
    QString error;
    ASSERT_TRUE(xls.open(path, &error)) << error.toStdString();
    EXPECT_EQ(xls.lastRow(), 4);
    EXPECT_TRUE(xls.isText(0, 0));
    EXPECT_EQ(xls.cellText(0, 2), QStringLiteral("1985-03-08"));
    EXPECT_EQ(xls.cellDate(0, 2), QDate(1985, 3, 8));
    // A numeric result is not a text, though cellText can still give it as one; a true value reads
    // as "1" and so becomes the company code of the second row.
    EXPECT_FALSE(xls.isText(0, 5));
    EXPECT_EQ(xls.cellText(1, 5), QStringLiteral("1"));
    // An unreadable cell has an empty text, just as a blank one does. Only isUnreadable tells them
    // apart, and without it a lost name would look like a name nobody filled in.
    EXPECT_TRUE(xls.isUnreadable(2, 0));
    EXPECT_EQ(xls.cellText(2, 0), QString());
    EXPECT_TRUE(xls.isUnreadable(3, 0));
    EXPECT_FALSE(xls.isUnreadable(2, 1));

    QList<int> unreadable;
    // No name is known here, so the sexes expected below come from the cells alone.
    const QList<ImportRow> rows = ReadImportRows(
        xls, [](const QString&) { return false; }, &unreadable);
    // Row numbers are reported as Excel shows them, counted from 1: indexes 2 and 3 become 3 and
    // 4. Row 4 is listed although it gives no ImportRow.
    EXPECT_EQ(unreadable, (QList<int>{3, 4}));
    struct Want {
        QString surname, given;
        const char* key;
        int sex;
        const char* code;
    };
    // Day 31114 without a date format gives the same key as the formatted DATE(1985,3,8). Béla
    // keeps his row with an empty surname, and the long name must arrive with all its 5000
    // characters.
    const Want want[] = {
        {QStringLiteral("Kovács"), QStringLiteral("Anna"), "19850308", 1, "1234"},
        {QString::fromUtf8("Őry"), QString::fromUtf8("Ágnes"), "19850308", 1, "1"},
        {QString(), QStringLiteral("Béla"), "19000101", 0, ""},
        {longName, QString(), "20010203", 0, ""},
    };
    ASSERT_EQ(rows.size(), qsizetype(std::size(want)));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].surname, want[i].surname);
        EXPECT_EQ(rows[i].givenName, want[i].given);
        EXPECT_EQ(rows[i].birthDateKey, QString::fromLatin1(want[i].key));
        EXPECT_EQ(rows[i].sex, want[i].sex);
        EXPECT_EQ(rows[i].companyCode, QString::fromUtf8(want[i].code));
    }
}

TEST_F(ImportTest, TheFormulaReaderRefusesCutAndLoopingFilesWithoutReadingPastThem) {
    const QString path = dir.filePath(QStringLiteral("ep.xls"));
    kvtest::WriteXls(
        path, {{QStringLiteral("Tagok"), {{0, 0, "PROPER(\"kiss\")", "formula", QStringLiteral("Kiss")}}}});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    QList<XlsFormulaCell> cells;
    QString error;
    // The whole file has to be readable first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(ReadXlsFormulaCells(path, &cells, &error)) << error.toStdString();
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(cells[0].text, QStringLiteral("Kiss"));

    // Each damaged version replaces the one before in a second file. The list of cells is shared
    // with the good reading, so it still holds Kiss when the first cut is tried and must be
    // emptied by the failure.
    auto damaged = [&](const QByteArray& bytes) {
        const QString bad = dir.filePath(QStringLiteral("rossz.xls"));
        QFile out(bad);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        return ReadXlsFormulaCells(bad, &cells, &error);
    };
    // The cuts leave nothing, part of the 512-byte header, the header alone, the header with one
    // sector, half the file, and all but the last 512 bytes.
    for (const qsizetype cut : {qsizetype(0), qsizetype(100), qsizetype(512), qsizetype(1024),
                                whole.size() / 2, whole.size() - 512}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(damaged(whole.left(cut)));
        EXPECT_TRUE(cells.isEmpty());
    }
    // The first sector of the directory's chain pointing to itself: a loop, not an endless walk.
    QByteArray loop = whole;
    // In the header of a compound file, 0x30 holds the first sector of the directory and 0x4C the
    // first sector of the allocation table.
    const quint32 dirSector = qFromLittleEndian<quint32>(loop.constData() + 0x30);
    const quint32 fatSector = qFromLittleEndian<quint32>(loop.constData() + 0x4C);
    // Sector n starts at 512 * (n + 1), after the header, and the table has four bytes for each
    // sector. With the table in sector 0 and the directory in sector 1, the entry at 512 + 4 = 516
    // is set to 1, its own number. This holds while the directory's sector is below 128, the
    // number of entries in one table sector.
    qToLittleEndian<quint32>(dirSector, loop.data() + 512 * (fatSector + 1) + 4 * dirSector);
    EXPECT_FALSE(damaged(loop));
}

TEST_F(ImportTest, AFileTheReaderCannotReadGivesItsReasonAndNoRows) {
    // A plain text under the .xls name: the content has to be judged, not the extension.
    const QString text = dir.filePath(QStringLiteral("tagok.xls"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Vezetéknév;Keresztnév\nKovács;Péter\n");
    f.close();
    XlsSheetReader xls;
    QString error;
    EXPECT_FALSE(xls.open(text, &error));
    EXPECT_TRUE(error.contains(QLatin1String("tagok.xls"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("not an Excel"))) << error.toStdString();
    // After a failed open the reader has no rows, so the reading ends before it needs the empty
    // callback passed here.
    EXPECT_EQ(xls.firstRow(), -1);
    EXPECT_TRUE(ReadImportRows(xls, {}).isEmpty());

    // The same reader is used again, and the reason must now be that of the second file.
    EXPECT_FALSE(xls.open(dir.filePath(QStringLiteral("nincs.xls")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("cannot be opened"))) << error.toStdString();
}

// ---- Matching -----------------------------------------------------------------------------------------

TEST(ImportMatch, RowsFindTheirMembersExactlyOrSwappedAndMarkedMembersAreSkipped) {
    auto m = [](int id, const char* s, const char* g, const char* born) {
        GroupMember x;
        x.clientId = id;
        x.surname = QString::fromUtf8(s);
        x.foldedSurname = FoldAccents(x.surname);
        x.givenName = QString::fromUtf8(g);
        x.foldedGivenName = FoldAccents(x.givenName);
        x.birthDate = QString::fromLatin1(born);
        return x;
    };
    // Member 3 carries the X and Y prefixes that MarkMissingDeleted writes. Member 5 has the names
    // of member 2 the other way round, so one row can fit both.
    QList<GroupMember> group{m(1, "Kovács", "Péter", "20011231"),  m(2, "Szabó", "Anna", "19900101"),
                             m(3, "X Tóth", "Y Ádám", "19800101"), m(4, "Kiss", "Éva", "19800101"),
                             m(5, "Anna", "Szabó", "19700101"),    m(6, "Nagy", "Béla", "19600101")};
    QList<ImportRow> rows{row("Kovács", "Péter", "20011231"),
                          row(" KOVACS ", "peter", "20011231"), // folded and trimmed
                          row("Anna", "Szabó", "20011231"),     // swapped: member 2 comes first
                          row("X Tóth", "Y Ádám", "19800101"),  // the marked member is no match
                          row("Nagy", "Béla", "19600102")};
    rows[0].state = ImportRow::Changed; // states and ids of an earlier match are replaced
    // No member has the id 99; if it survived the matching, the row would point to a stranger.
    rows[4].clientId = 99;
    MatchImport(rows, group);

    struct Want {
        int clientId;
        int state;
        bool swapped;
    };
    // The third row fits member 5 as written and member 2 swapped; the order of the group decides,
    // so it goes to 2, and 20011231 against 19900101 makes it changed. The fourth has the very
    // names and date of member 3 and is still new, as that member is marked.
    const Want want[] = {{1, ImportRow::Unchanged, false},
                         {1, ImportRow::Unchanged, false},
                         {2, ImportRow::Changed, true},
                         {0, ImportRow::New, false},
                         {6, ImportRow::Changed, false}};
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].clientId, want[i].clientId);
        EXPECT_EQ(rows[i].state, want[i].state);
        EXPECT_EQ(rows[i].swapped, want[i].swapped);
    }
    // The real names undo the swap, so the surname is the member's and not the one in the sheet's
    // first column.
    EXPECT_EQ(rows[2].realSurname(), QStringLiteral("Szabó"));
    EXPECT_EQ(rows[2].realGivenName(), QStringLiteral("Anna"));
    // The marked member 3 counts as matched although no row found him, which keeps him from being
    // marked again. Member 5 is missing because his row went to member 2.
    const int states[] = {GroupMember::Matched, GroupMember::Changed, GroupMember::Matched,
                          GroupMember::Missing, GroupMember::Missing, GroupMember::Changed};
    for (int i = 0; i < group.size(); ++i)
        EXPECT_EQ(group[i].state, states[i]) << "member " << group[i].clientId;
}

// ---- Writing ------------------------------------------------------------------------------------------

TEST_F(ImportTest, NewRowsBecomeClientsOfTheGroupOnceAndTheirNamesAreLearned) {
    const int kiss = member("Kiss", "Éva", "19800101");
    knownName("Anna"); // a row says "n": forgotten
    QList<ImportRow> rows{row("Kovács", "Péter", "20011231", 1, "ABC-1"), row("Szabó", "Anna", "19900101", 0),
                          row("Kiss", "Éva", "19800101", 0)};
    // The rows are matched with the database inside the call and their client ids are filled in:
    // Kiss is found there and is not inserted, which leaves two to write.
    MemberImportService::Outcome o = service->InsertNewMembers(group, rows, desk);
    ASSERT_TRUE(o.completed);
    EXPECT_TRUE(o.errors.isEmpty()) << o.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(o.written, 2);
    EXPECT_EQ(rows[2].clientId, kiss);

    // A second connection sees what was committed, not what the service's own connection still
    // holds open.
    auto c = kvtest::OpenRoot();
    DataSet q(c.get());
    // The server works out the web identifier from the id and the two names, to be compared with
    // the stored u_md5_azon. Ordering by id gives the clients in the order of the rows, which the
    // loop below relies on.
    ASSERT_TRUE(q.open(
        Sql("SELECT u.*, uu.kv_klubid AS uu_klub, MD5(CONCAT(u_id, u_vezeteknev, u_keresztnev)) AS md5 "
            "FROM kv_users u JOIN kv_ucsusers uu ON uu_userid = u_id AND uu_ucsop = ? "
            "WHERE u_id <> ? ORDER BY u_id",
            {group, kiss})));
    ASSERT_EQ(q.recordCount(), 2);
    struct Want {
        const char* surname;
        const char* given;
        const char* born;
        int nem;
        const char* code;
    };
    // u_nem runs opposite to the row's sex: 1 in the row is stored as 0, and 0 as 1.
    const Want want[] = {{"Kovács", "Péter", "20011231", 0, "ABC-1"}, {"Szabó", "Anna", "19900101", 1, ""}};
    for (const Want& w : want) {
        SCOPED_TRACE(w.surname);
        EXPECT_EQ(q.str(QStringLiteral("u_vezeteknev")), QString::fromUtf8(w.surname));
        EXPECT_EQ(q.str(QStringLiteral("u_keresztnev")), QString::fromUtf8(w.given));
        EXPECT_EQ(q.str(QStringLiteral("u_szuletett")), QString::fromLatin1(w.born));
        EXPECT_EQ(q.toInt(QStringLiteral("u_nem")), w.nem);
        EXPECT_EQ(q.str(QStringLiteral("u_rendszam")), QString::fromUtf8(w.code));
        EXPECT_EQ(q.toInt(QStringLiteral("u_kategoria")), 11);
        EXPECT_EQ(q.toInt(QStringLiteral("kv_klubid")), 3);
        EXPECT_EQ(q.toInt(QStringLiteral("uu_klub")), 3);
        EXPECT_EQ(q.str(QStringLiteral("u_md5_azon")), q.str(QStringLiteral("md5")));
        q.next();
    }
    // A given name on a row of sex 1 is learned, and one on a row of sex 0 is taken out of the
    // list.
    EXPECT_TRUE(known("Péter"));
    EXPECT_FALSE(known("Anna"));

    // The same rows again, as a screen that was not refreshed holds them: matched anew, nobody twice.
    o = service->InsertNewMembers(group, rows, desk);
    EXPECT_TRUE(o.completed);
    EXPECT_EQ(o.written, 0);
    // Kiss and the two new clients; a second insert of the same rows would make it five.
    EXPECT_EQ(clients(), 3);
    EXPECT_EQ(members(), 3);
}

TEST_F(ImportTest, AFailedMembershipUndoesItsRowAndStopsThereKeepingTheRowsBefore) {
    // The group takes one more member; the second one is refused.
    exec(Sql("CREATE TRIGGER tr_ucsusers_fail BEFORE INSERT ON kv_ucsusers FOR EACH ROW "
             "IF (SELECT count(*) FROM kv_ucsusers WHERE uu_ucsop = NEW.uu_ucsop) >= 1 THEN "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'group full'; END IF"));
    // The trigger counts before the insert: Kovács finds 0 members and passes, Szabó finds 1 and
    // is refused.
    QList<ImportRow> rows{row("Kovács", "Péter", "20011231", 1), row("Szabó", "Béla", "19900101", 1),
                          row("Tóth", "Ádám", "19900101", 1)};
    const MemberImportService::Outcome o = service->InsertNewMembers(group, rows, desk);
    // The import as a whole is not complete, yet one row is written: rows are committed one by
    // one, so a failure takes back its own row and none before it.
    EXPECT_FALSE(o.completed);
    EXPECT_EQ(o.written, 1);
    ASSERT_FALSE(o.errors.isEmpty());
    EXPECT_TRUE(o.errors.last().contains(QLatin1String("group full"))) << o.errors.last().toStdString();
    // Kovács is in; Szabó is not a client outside the group, and his name was not learned; Tóth was
    // never tried.
    EXPECT_EQ(clients(), 1);
    // One client and one membership: had Szabó's client been kept without his membership, there
    // would be two clients here.
    EXPECT_EQ(members(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT u_vezeteknev FROM kv_users")).toString(),
              QStringLiteral("Kovács"));
    EXPECT_TRUE(known("Péter"));
    EXPECT_FALSE(known("Béla"));
    EXPECT_FALSE(known("Ádám"));
}

// F5 with the desk's connection cut at every statement, around every COMMIT and in the lock's reads:
// every row is a client of the group once, whole (client, web identifier, membership, learned name),
// and the operation reports it so.
TEST_F(ImportTest, F5BooksEveryRowWhollyOnceWhereverTheConnectionIsCut) {
    // Kept constant and copied for each run, because the import writes client ids and states into
    // the rows it is given.
    const QList<ImportRow> list{row("Kovács", "Péter", "20011231", 1, "K-1"),
                                row("Szabó", "Anna", "19900101", 0)};
    // One text holds the clients, those with a correct web identifier, the memberships and whether
    // Péter was learned. All rows whole give 2|2|2|1. A sum over no rows is null, hence the
    // ifnull, without which the empty state would be no text at all.
    const QString state =
        QStringLiteral("select concat(count(*), '|', ifnull(sum(u_md5_azon = md5(concat(u_id, u_vezeteknev, "
                       "u_keresztnev))), 0), "
                       "'|', (select count(*) from kv_ucsusers where uu_ucsop = ?), '|', "
                       "(select count(*) from kv_nevek where nev = 'Péter')) from kv_users");
    QList<ImportRow> rows;
    kvtest::ForEachKillPoint(
        *conn,
        [&] {
            // Each run has to start from nothing: members left from the run before would be
            // matched, and the import would have no statement left to cut.
            exec(Sql("DELETE FROM kv_ucsusers"));
            exec(Sql("DELETE FROM kv_users"));
            exec(Sql("DELETE FROM kv_nevek"));
            rows = list;
        },
        [&](QString& error) {
            const MemberImportService::Outcome o = service->InsertNewMembers(group, rows, desk);
            error = o.errors.join(QLatin1Char('\n'));
            // Complete but with errors counts as a failure too; the operator must not see an error
            // for rows that are in.
            return o.completed && o.errors.isEmpty();
        },
        [&](const kvtest::KillRun& run) {
            const std::string where = run.describe().toStdString();
            EXPECT_TRUE(run.ok) << where;
            // A run that reports failure fails the test above, but the database is compared all
            // the same: it must then hold nothing, as a half-written client is worse than none.
            EXPECT_EQ(value(state, {group}).toString(),
                      run.ok ? QStringLiteral("2|2|2|1") : QStringLiteral("0|0|0|0"))
                << where;
        });
}

TEST_F(ImportTest, TwoDesksImportingTheSameListAtOnceInsertEachMemberOnce) {
    const QList<ImportRow> list{row("Kovács", "Péter", "20011231"), row("Szabó", "Anna", "19900101", 0),
                                row("Tóth", "Ádám", "19850505")};
    // Both threads wait here until the other has connected and copied its rows, so that the two
    // imports really overlap.
    std::latch start(2);
    int written[2] = {0, 0};
    bool completed[2] = {false, false};
    // The name hides the fixture's desk, which is why that one is written as this->desk. Each
    // thread has its own connection and service and writes to its own array elements, which are
    // read after the joins.
    auto desk = [&](int i) {
        auto c = kvtest::OpenRoot();
        MemberImportService s(*c);
        QList<ImportRow> rows = list; // each desk read the file before the other wrote
        start.arrive_and_wait();
        const MemberImportService::Outcome o = s.InsertNewMembers(group, rows, this->desk);
        written[i] = o.written;
        completed[i] = o.completed;
    };
    std::thread a(desk, 0), b(desk, 1);
    a.join();
    b.join();
    EXPECT_TRUE(completed[0] && completed[1]);
    // Which desk writes how many is open; the sum is not. The desk whose turn comes later matches
    // its rows with what the first has written.
    EXPECT_EQ(written[0] + written[1], 3);
    EXPECT_EQ(clients(), 3);
    EXPECT_EQ(members(), 3);

    // A desk that cannot get the group's turn in time writes nothing and says so.
    auto other = kvtest::OpenRoot();
    // The test takes the group's lock under the same name on another connection and holds it to
    // the end, like a desk in the middle of an import.
    LockRow lock(*other, MemberImportService::LockName(group), MemberImportService::LockLeaseSeconds);
    ASSERT_EQ(lock.take(5), LockRow::Result::Taken) << lock.error().toStdString();
    // No waiting: the import gives up at once instead of holding up the test.
    service->lockWaitSeconds = 0;
    QList<ImportRow> more{row("Új", "Tag", "20000101")};
    const MemberImportService::Outcome o = service->InsertNewMembers(group, more, this->desk);
    // Busy tells the caller that another desk has the group, as opposed to an import that began
    // and failed.
    EXPECT_TRUE(o.busy);
    EXPECT_FALSE(o.completed);
    EXPECT_EQ(clients(), 3);
}

TEST_F(ImportTest, ChangesWriteOnlyTheBirthDateAndTheCompanyCode) {
    const int szabo = member("Szabó", "Anna", "19900101", "OLD");
    const int kiss = member("Kiss", "Éva", "19800101", "KEEP");
    // The telephone number stands for the columns the import has no business with; it has to
    // survive the update.
    exec(Sql(QStringLiteral("UPDATE kv_users SET u_tel = '555' WHERE u_id = ?"), {szabo}));
    knownName("Anna");
    // Szabó comes swapped and born later; Kiss is unchanged but with another company code.
    QList<ImportRow> rows{row("Anna", "Szabó", "20011231", 0, "NEW"),
                          row("Kiss", "Éva", "19800101", 0, "OTHER")};
    const MemberImportService::Outcome o = service->ApplyChanges(group, rows);
    EXPECT_TRUE(o.completed);
    // Kiss matches with the same birth date, so her row is unchanged and her other company code is
    // ignored. The code is written along with a changed date, not by itself.
    EXPECT_EQ(o.written, 1);
    EXPECT_EQ(column(szabo, QStringLiteral("u_szuletett")), QStringLiteral("20011231"));
    EXPECT_EQ(column(szabo, QStringLiteral("u_rendszam")), QStringLiteral("NEW"));
    // The database keeps its own order of the names; the swapped ones of the sheet are used for
    // finding the member and are not written back.
    EXPECT_EQ(column(szabo, QStringLiteral("u_vezeteknev")), QStringLiteral("Szabó"));
    EXPECT_EQ(column(szabo, QStringLiteral("u_keresztnev")), QStringLiteral("Anna"));
    EXPECT_EQ(column(szabo, QStringLiteral("u_tel")), QStringLiteral("555"));
    EXPECT_EQ(column(kiss, QStringLiteral("u_rendszam")), QStringLiteral("KEEP"));
    EXPECT_FALSE(known("Anna")); // the given name with the swap undone
}

TEST_F(ImportTest, MissingMembersAreMarkedOnceAndStayInTheGroup) {
    // One list of rows against three members: Kovács is in it, Tóth is not, and Xavér is not
    // either but has a surname that begins with X.
    const int toth = member("Tóth", "Ádám", "19800101");
    const int xaver = member("Xavér", "Béla", "19800101");
    const int kovacs = member("Kovács", "Péter", "20011231");
    QList<ImportRow> rows{row("Kovács", "Péter", "20011231")};
    MemberImportService::Outcome o = service->MarkMissingDeleted(group, rows);
    EXPECT_TRUE(o.completed);
    EXPECT_EQ(column(toth, QStringLiteral("u_vezeteknev")), QStringLiteral("X Tóth"));
    EXPECT_EQ(column(toth, QStringLiteral("u_keresztnev")), QStringLiteral("Y Ádám"));
    EXPECT_EQ(column(xaver, QStringLiteral("u_vezeteknev")),
              QStringLiteral("Xavér")); // begins with X already
    EXPECT_EQ(column(kovacs, QStringLiteral("u_vezeteknev")), QStringLiteral("Kovács"));
    // The mark is in the names alone: the client is not made inactive, and his membership remains.
    EXPECT_EQ(column(toth, QStringLiteral("u_inaktiv")), QStringLiteral("0"));
    EXPECT_EQ(members(), 3);

    // Again: the marked member is skipped by the matching and never gets a second prefix.
    o = service->MarkMissingDeleted(group, rows);
    EXPECT_EQ(column(toth, QStringLiteral("u_vezeteknev")), QStringLiteral("X Tóth"));
    EXPECT_EQ(column(toth, QStringLiteral("u_keresztnev")), QStringLiteral("Y Ádám"));
}

} // namespace
