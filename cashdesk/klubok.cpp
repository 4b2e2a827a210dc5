/*
 * Runs the clubs register on top of TRegisterFrame: the constructor builds the controls and
 * describes the table in a RegisterLayout, and the inherited list, save and delete calls work from
 * that description. The id edit carries the state: 0 or no number means a new club, another number
 * the club being edited, and SaveClub and DeleteClub decide by it. QuickLocateClub serves other
 * screens from klubQ, so it needs FR_klubok to exist. The seller functions read the database by
 * club id and do not depend on the list.
 */
#include "klubok.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "forms.h"
#include "login.h"
#include "main.h"
#include "screenhelpers.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFR_klubok* FR_klubok = nullptr;
TFR_klubok_butt* FR_klubok_butt = nullptr;

TFR_klubok::TFR_klubok() : TRegisterFrame("TFR_klubok", "FR_klubok") {
    // Second names for the base class's own data set and grid, not new objects: the inherited list
    // code and this class work on the same pair.
    klubQ = query;
    dbg_klub = grid;
    klubQ->setObjectName(QStringLiteral("klubQ"));
    dbg_klub->setObjectName(QStringLiteral("dbg_klub"));
    RegisterListLoader(QStringLiteral("FR_klubok"), QStringLiteral("LoadClubs"), [this] { LoadClubs(); });

    p_klubok = ::Panel(this, "p_klubok", QStringLiteral("Klubok"), QRect(0, 0, 676, 20));
    gb_klubok = GroupBox(this, "gb_klubok", QStringLiteral("[ Klubok ]"), QRect(4, 24, 668, 620));
    dbg_klub->setParent(gb_klubok);
    dbg_klub->setGeometry(8, 18, 652, 400);
    dbg_klub->setColumns({{QStringLiteral("ki_id"), QStringLiteral("Id"), 40},
                          {QStringLiteral("ki_name"), QStringLiteral("Klub neve"), 180},
                          {QStringLiteral("ki_cegnev"), QStringLiteral("Cég neve"), 190},
                          {QStringLiteral("ki_cim"), QStringLiteral("Cím"), 220}});

    // Holds the addresses of the member pointers, so the loop can create the controls and store
    // them in the frame.
    struct Row {
        QLabel** label;
        const char* labelName;
        const char* caption;
        QLineEdit** edit;
        const char* editName;
        int width, maxLength;
    } const rows[] = {
        {&l_beall_klub, "l_beall_klub", "Azonosító :", &e_beall_klub, "e_beall_klub", 60, 0},
        {&l_beall_klubname, "l_beall_klubname", "Klub neve :", &e_beall_klubname, "e_beall_klubname", 300,
         100},
        {&l_cim, "l_cim", "Cím :", &e_cim, "e_cim", 500, 200},
        {&l_klub_cegnev, "l_klub_cegnev", "Cég neve :", &e_klub_cegnev, "e_klub_cegnev", 500, 200},
        {&l_klub_adoszam, "l_klub_adoszam", "Adószám :", &e_klub_adoszam, "e_klub_adoszam", 200, 40},
        {&l_klub_szamlaszam, "l_klub_szamlaszam", "Számlaszám :", &e_klub_szamlaszam, "e_klub_szamlaszam",
         300, 60},
        {&l_klub_email, "l_klub_email", "E-mail :", &e_klub_email, "e_klub_email", 300, 200},
    };
    // The grid ends at 18 + 400 = 418, so the first row starts 12 below it. Seven rows at a step
    // of 26 run from 430 to 586, and the last edit ends at 607, inside the box height of 620.
    int y = 430;
    for (const Row& r : rows) {
        *r.label = Label(gb_klubok, r.labelName, QString::fromUtf8(r.caption), QRect(8, y + 3, 140, 16));
        *r.edit = Edit(gb_klubok, r.editName, QRect(152, y, r.width, 21));
        // setMaxLength(0) would cut the text to nothing, so the id row, with 0, must skip the
        // call.
        if (r.maxLength > 0)
            (*r.edit)->setMaxLength(r.maxLength);
        y += 26;
    }
    e_beall_klub->setReadOnly(true);

    RegisterLayout layout;
    layout.table = QStringLiteral("kv_klubid");
    layout.keyColumn = QStringLiteral("ki_id");
    layout.orderBy = QStringLiteral("ki_id");
    layout.idEdit = e_beall_klub;
    layout.fields = {{QStringLiteral("ki_name"), e_beall_klubname, RegisterField::Text, QString()},
                     {QStringLiteral("ki_cim"), e_cim, RegisterField::Text, QString()},
                     {QStringLiteral("ki_cegnev"), e_klub_cegnev, RegisterField::Text, QString()},
                     {QStringLiteral("ki_adoszam"), e_klub_adoszam, RegisterField::Text, QString()},
                     {QStringLiteral("ki_szamlaszam"), e_klub_szamlaszam, RegisterField::Text, QString()},
                     {QStringLiteral("ki_email"), e_klub_email, RegisterField::Text, QString()}};
    layout.savedKey = QStringLiteral("klb_sav");
    layout.updatedKey = QStringLiteral("klb_upd");
    layout.deletedKey = QStringLiteral("klb_del");
    layout.guards = Guard().refs;
    SetRegister(layout);

    PassFocusOnEnter(e_beall_klub, e_beall_klubname);
    ShowRowWhenEntered(dbg_klub, [this] { ShowClub(); });
}

TFR_klubok::~TFR_klubok() {
    // The registered function captures this, so an empty one takes its place before the frame is
    // gone.
    RegisterListLoader(QStringLiteral("FR_klubok"), QStringLiteral("LoadClubs"), {});
}

DeleteGuard TFR_klubok::Guard() {
    // Entries and exits have no foreign key on the club (0 is no club), so an entry that another desk
    // is booking is not held up by the club's lock: the count itself is a locking read.
    return DeleteGuard{QStringLiteral("kv_klubid"),
                       QStringLiteral("ki_id"),
                       {RefColumn{QStringLiteral("kv_kibe_lepesek"), QStringLiteral("kv_klubid"), true}},
                       {}};
}

void TFR_klubok::LoadClubs() {
    LoadList(); // a failure is shown as a database message
}

void TFR_klubok::FrameShown() {
    if (F_Main->Ready) {
        // Until the main form is ready nothing is read and only the focus is set. Afterwards the
        // list is reread first, so that ShowClub fills the edits from fresh rows; text typed but
        // not saved is replaced.
        RereadList(klubQ, [this] { LoadClubs(); });
        ShowClub();
    }
    e_beall_klubname->setFocus();
}

void TFR_klubok::ShowClub() {
    ShowCurrent();
}

void TFR_klubok::NewClub() {
    e_beall_klub->setText(QStringLiteral("0"));
    for (QLineEdit* e :
         {e_beall_klubname, e_cim, e_klub_cegnev, e_klub_adoszam, e_klub_szamlaszam, e_klub_email})
        e->clear();
    e_beall_klubname->setFocus();
}

void TFR_klubok::SaveClub() {
    // toInt gives 0 for text that is no number, so "12" updates club 12, while "0" and an empty
    // edit both insert.
    if (e_beall_klub->text().trimmed().toInt() != 0)
        UpdateClub();
    else
        InsertClub();
}

void TFR_klubok::InsertClub() {
    // Trimmed for the test, so a name of blanks counts as missing. Only new clubs are checked.
    if (e_beall_klubname->text().trimmed().isEmpty()) {
        F_Main->AddMessage(QStringLiteral("klb_nerr"), 0, true);
        e_beall_klubname->setFocus();
        return;
    }
    SaveRecord();
}

void TFR_klubok::UpdateClub() {
    // An existing club keeps whatever name it is given, an empty one too.
    SaveRecord();
}

bool TFR_klubok::ClubInUse(int clubId) {
    return IsReferenced(clubId);
}

void TFR_klubok::DeleteClub() {
    // The count and the delete are one unit (DeleteRecord's guarded delete), without a question.
    if (e_beall_klub->text().trimmed().toInt() == 0)
        return;
    DeleteRecord();
}

bool TFR_klubok::QuickLocateClub(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key) {
    // Without the screen or the main form there is no list to search; false tells the caller that
    // the key was not used.
    if (!FR_klubok || !F_Main)
        return false;
    // The quick fields live in the main form, so what an earlier caller added is cleared before
    // these two are set.
    F_Main->ClearQuickFields();
    F_Main->AddQuickField(QStringLiteral("ki_id"), 30, true);
    F_Main->AddQuickField(QStringLiteral("ki_name"), 150, true);
    return F_Main->QuickLocateKey(FR_klubok->klubQ, nameEdit, idEdit, key, QStringLiteral("ki_id"),
                                  QStringLiteral("ki_name"));
}

bool ReadSellerData(DbConnection& connection, int clubId, SellerData* seller, QString* error) {
    *seller = SellerData();
    DataSet q(&connection);
    QString err;
    // The row is looked at only after a successful open, because && stops at the first failure. A
    // missing club and a failed read both give false; the error text tells them apart.
    const bool found =
        q.open(Sql(QStringLiteral("select ki_cegnev, ki_cim, ki_adoszam, ki_szamlaszam from kv_klubid "
                                  "where ki_id = ?"),
                   {clubId}),
               &err) &&
        !q.isEmpty();
    if (error)
        *error = err;
    if (!found)
        return false;
    seller->companyName = q.str(QStringLiteral("ki_cegnev"));
    seller->address = q.str(QStringLiteral("ki_cim"));
    seller->taxNumber = q.str(QStringLiteral("ki_adoszam"));
    seller->bankAccount = q.str(QStringLiteral("ki_szamlaszam"));
    return true;
}

void TFR_klubok::FillSellerData(const SellerControls& edits) {
    FillSellerData(edits, F_Main->ClubId);
}

void TFR_klubok::FillSellerData(const SellerControls& edits, int clubId) {
    SellerData seller;
    QString error;
    // The result is not needed: a missing club leaves seller with empty texts, which then blank
    // the edits, and only an error text brings up a message.
    ReadSellerData(*F_Main->DB, clubId, &seller, &error);
    if (!error.isEmpty())
        F_Main->ShowDbError(error);
    const std::pair<QLineEdit*, QString> fills[] = {{edits.companyName, seller.companyName},
                                                    {edits.address, seller.address},
                                                    {edits.taxNumber, seller.taxNumber},
                                                    {edits.bankAccount, seller.bankAccount}};
    for (const auto& [edit, value] : fills)
        if (edit)
            edit->setText(value);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_klubok_butt::TFR_klubok_butt() : TButtonFrameBase("TFR_klubok_butt", "FR_klubok_butt") {
    // The handlers capture nothing and use the global FR_klubok when a key is pressed, so that
    // frame has to exist by then, but not while the buttons are being built.
    gb_klubokmuv = CreateGroup("gb_klubokmuv", QStringLiteral("[ Klubok műveletei ]"));
    sb_klub_2 =
        AddKeyButton(2, "sb_klub_2", QStringLiteral("F2 - Mentés"), [](QObject*) { FR_klubok->SaveClub(); });
    sb_klub_3 = AddKeyButton(3, "sb_klub_3", QStringLiteral("F3 - Beállítások"), [](QObject*) {
        F_Main->ShowFrames(FindForm(QStringLiteral("FR_beallitasok")),
                           FindForm(QStringLiteral("FR_beallitasokbutt")));
    });
    sb_klub_4 =
        AddKeyButton(4, "sb_klub_4", QStringLiteral("F4 - Új"), [](QObject*) { FR_klubok->NewClub(); });
    sb_klub_8 = AddKeyButton(8, "sb_klub_8", QStringLiteral("F8 - Törlés"),
                             [](QObject*) { FR_klubok->DeleteClub(); });
}
