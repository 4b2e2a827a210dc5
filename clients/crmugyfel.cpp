/*
 * Shows one CRM contact on a card and moves its values between the row and the edits. The
 * constructor lists each edit with its column in m_boxes, so loading, clearing and saving are
 * loops over that list; the sex buttons and the age are handled apart. ContactId names the row
 * that is read when the frame is shown, while saving goes by the id in e_uid, where "0" means a
 * new contact. A successful save sets both to the stored id.
 */
#include "crmugyfel.h"

#include "clientutil.h"
#include "clock.h"
#include "controls.h"
#include "dataset.h"
#include "main.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TFR_CRM_Ugyfel* FR_CRM_Ugyfel = nullptr;
TFR_CRM_UgyfelButt* FR_CRM_UgyfelButt = nullptr;

namespace {
constexpr int RowTop = 26;
constexpr int RowStep = 24;

// The top of a row: row 4 is at 26 + 24 * 4 = 122. Row 0 starts below the title panel, which is 20
// high, and a step of 24 leaves 3 pixels between boxes 21 high.
int rowY(int row) {
    return RowTop + RowStep * row;
}
} // namespace

TFR_CRM_Ugyfel::TFR_CRM_Ugyfel() : TFrameBase("TFR_CRM_Ugyfel", "FR_CRM_Ugyfel") {
    ugyfelQ = new DataSet(F_Main->DB, this);
    ugyfelQ->setObjectName(QStringLiteral("ugyfelQ"));
    p_crmu_cim = ::Panel(this, "p_crmu_cim", QStringLiteral("Ügyfél"), QRect(0, 0, 676, 20));

    auto label = [this](const char* name, const QString& caption, int x, int row) {
        Label(this, name, caption, QRect(x, rowY(row) + 3, 124, 16));
    };
    // Each box with the column it shows and the longest text that column takes.
    auto box = [this](const char* name, int x, int row, int width, const char* column, int maxLength) {
        QLineEdit* e = Edit(this, name, QRect(x, rowY(row), width, 21));
        // The length has three meanings: above 0 it limits the text, 0 marks a number box, and -1
        // is neither, as for the id and the age.
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        // A box without a column stays out of m_boxes, so the loops neither load, clear nor save
        // it.
        if (column)
            m_boxes.append(Box{QString::fromLatin1(column), e, maxLength == 0});
        return e;
    };
    constexpr int Number = 0; // a number box: no length, read as a whole number
    const int L = 4, E = 132, R = 340, RE = 468;
    label("lc_uid", QStringLiteral("Id / Sorszám :"), L, 0);
    e_uid = box("e_uid", E, 0, 60, nullptr, -1);
    e_uid->setReadOnly(true);
    label("lc_nevelotag", QStringLiteral("Megszólítás :"), L, 1);
    e_unevelotag = box("e_unevelotag", E, 1, 190, "cu_nevelotag", 40);
    label("lc_vezeteknev", QStringLiteral("Vezetéknév :"), L, 2);
    e_uvezeteknev = box("e_uvezeteknev", E, 2, 190, "cu_vezeteknev", 100);
    label("lc_keresztnev", QStringLiteral("Keresztnév :"), L, 3);
    e_ukeresztnev = box("e_ukeresztnev", E, 3, 190, "cu_keresztnev", 100);
    label("lc_szul_datum", QStringLiteral("Született :"), L, 4);
    e_szul_datum = box("e_szul_datum", E, 4, 100, "cu_szuletett_datum", 32);
    // The age is worked out from the birth date by showAge() and has no column of its own.
    e_ueletkor = box("e_ueletkor", E + 104, 4, 30, nullptr, -1);
    e_ueletkor->setReadOnly(true);
    Label(this, "lc_eves", QStringLiteral("( éves )"), QRect(E + 138, rowY(4) + 3, 52, 16));
    label("lc_szul_varos", QStringLiteral("Született, város :"), L, 5);
    e_szul_varos = box("e_szul_varos", E, 5, 190, "cu_szuletett_varos", 100);
    label("lc_magassag", QStringLiteral("Magasság/Súly :"), L, 6);
    e_magassag = box("e_magassag", E, 6, 60, "cu_massag", Number);
    e_suly = box("e_suly", E + 64, 6, 60, "cu_suly", Number);
    label("lc_orszag", QStringLiteral("Ország :"), L, 7);
    e_orszag = box("e_orszag", E, 7, 190, "cu_orszag", 60);
    label("lc_varos", QStringLiteral("Város / Irsz. :"), L, 8);
    e_varos = box("e_varos", E, 8, 130, "cu_varos", 100);
    e_irsz = box("e_irsz", E + 134, 8, 56, "cu_irsz", Number);
    label("lc_ut", QStringLiteral("Utca / Hsz. :"), L, 9);
    e_ut = box("e_ut", E, 9, 130, "cu_ut", 150);
    e_hsz = box("e_hsz", E + 134, 9, 56, "cu_hsz", 40);
    label("lc_tel", QStringLiteral("Tel / Fax :"), L, 10);
    e_tel = box("e_tel", E, 10, 93, "cu_tel", 40);
    e_fax = box("e_fax", E + 97, 10, 93, "cu_fax", 40);
    label("lc_mobil", QStringLiteral("Mobil :"), L, 11);
    e_mobil = box("e_mobil", E, 11, 190, "cu_mobil", 40);
    rb_ferfi = Ctl<QRadioButton>(this, "rb_ferfi", "TRadioButton", QRect(E, rowY(12), 80, 21));
    rb_ferfi->setText(QStringLiteral("Férfi"));
    rb_no = Ctl<QRadioButton>(this, "rb_no", "TRadioButton", QRect(E + 84, rowY(12), 80, 21));
    rb_no->setText(QStringLiteral("Nő"));
    rb_ferfi->setChecked(true);

    label("lc_email", QStringLiteral("EMail :"), R, 0);
    e_email = box("e_email", RE, 0, 200, "cu_email", 150);
    label("lc_web", QStringLiteral("Weboldal :"), R, 1);
    e_web = box("e_web", RE, 1, 200, "cu_web", 200);
    label("lc_munkatel", QStringLiteral("Munkahelyi tel. :"), R, 2);
    e_munkatel = box("e_munkatel", RE, 2, 200, "cu_munkatel", 40);
    label("lc_munkahely", QStringLiteral("Munkahely :"), R, 3);
    e_munkahely = box("e_munkahely", RE, 3, 200, "cu_munkahely", 150);
    label("lc_munkacim", QStringLiteral("Munkahely címe :"), R, 4);
    e_munkacim = box("e_munkacim", RE, 4, 200, "cu_munkacim", 200);
    label("lc_adoszam", QStringLiteral("Adószám / Tagkód :"), R, 5);
    e_adoszam = box("e_adoszam", RE, 5, 98, "cu_adoszam", 40);
    e_tagkod = box("e_tagkod", RE + 102, 5, 98, "cu_rendszam", 60);
    label("lc_szamlaszam", QStringLiteral("Számlaszám :"), R, 6);
    e_szamlaszam = box("e_szamlaszam", RE, 6, 200, "cu_szamlaszam", 64);
    label("lc_media", QStringLiteral("Média információ :"), R, 7);
    e_users_media = box("e_users_media", RE, 7, 200, "cu_media", 150);
    e_users_mediaid = box("e_users_mediaid", RE, 7, 30, nullptr, -1);
    e_users_mediaid->hide();

    // textChanged comes for setText() and clear() as well as for typing, so the age also follows
    // when a contact is loaded or a new one begun.
    connect(e_szul_datum, &QLineEdit::textChanged, this, &TFR_CRM_Ugyfel::showAge);
}

TFR_CRM_Ugyfel::~TFR_CRM_Ugyfel() = default;

// Created at the first use and kept, so that lastError() refers to the statement that the same
// object ran before.
CrmContactService& TFR_CRM_Ugyfel::Service() {
    if (!m_service)
        m_service = std::make_unique<CrmContactService>(*F_Main->DB);
    return *m_service;
}

// After an error the card keeps what it shows. A contact that is not found is no error:
// ShowContactFields() then finds no current row and empties the fields.
void TFR_CRM_Ugyfel::LoadContact() {
    Service().LoadContact(ContactId, ugyfelQ);
    if (!Service().lastError().isEmpty()) {
        F_Main->ShowDbError(Service().lastError());
        return;
    }
    ShowContactFields();
}

void TFR_CRM_Ugyfel::ShowContactFields() {
    // Without a current row every field gets an empty text, so nothing of the contact shown before
    // remains.
    const bool row = ugyfelQ->isOpen() && ugyfelQ->recNo() >= 0;
    e_uid->setText(row ? ugyfelQ->str(QStringLiteral("cu_id")) : QString());
    for (const Box& b : std::as_const(m_boxes))
        b.edit->setText(row ? ugyfelQ->str(b.column) : QString());
    e_users_mediaid->setText(row ? ugyfelQ->str(QStringLiteral("cu_media")) : QString());
    const bool woman = row && ugyfelQ->toInt(QStringLiteral("cu_nem")) != 0;
    // The two buttons exclude each other, so the call with true does the work: checking one
    // unchecks the other, whichever was set before. Any cu_nem but 0 counts as a woman, in line
    // with the 0 and 1 that SaveContact() writes.
    rb_no->setChecked(woman);
    rb_ferfi->setChecked(!woman);
}

void TFR_CRM_Ugyfel::NewContact() {
    // The "0" makes the next save insert a contact. ContactId keeps its value until then, so
    // showing the frame again before saving brings back that contact.
    e_uid->setText(QStringLiteral("0"));
    for (const Box& b : std::as_const(m_boxes))
        b.edit->clear();
    e_users_mediaid->clear();
    rb_ferfi->setChecked(true);
    e_unevelotag->setFocus();
}

// Collects the values by column name and leaves the order of the columns to the service. Number
// boxes are read as whole numbers, and the birth date loses its separators on the way.
void TFR_CRM_Ugyfel::SaveContact() {
    QVariantMap values;
    for (const Box& b : std::as_const(m_boxes)) {
        const QString t = b.edit->text();
        if (b.number)
            values.insert(b.column, WholeNumber(t));
        else if (b.column == QLatin1String("cu_szuletett_datum"))
            values.insert(b.column, CrmBirthDate(t));
        else
            values.insert(b.column, t);
    }
    // The sex has no edit in m_boxes and must be added by hand; left out, the service would store
    // 0 for everyone.
    values.insert(QStringLiteral("cu_nem"), rb_ferfi->isChecked() ? 0 : 1);
    const int id = Service().SaveContact(WholeNumber(e_uid->text()), values);
    // Id 0 means that the statement failed. The typed texts and the id box stay as they are, so
    // the save can be tried again.
    if (id == 0) {
        if (!Service().lastError().isEmpty())
            F_Main->ShowDbError(Service().lastError());
        return;
    }
    // The card now stands for the stored contact: a second save updates it.
    ContactId = id;
    e_uid->setText(QString::number(id));
}

// Gives an age only when the text without separators is all digits and its first eight form a real
// date: "1985.03.08" gives one, while "1985.03", "1985.02.30" and "1985.03.08x" leave the box
// empty. It runs at every change, so a half-typed date is normal here and shows no message.
void TFR_CRM_Ugyfel::showAge() {
    const QString digits = CrmBirthDate(e_szul_datum->text());
    bool ok = false;
    digits.toLongLong(&ok);
    const QDate born = QDate::fromString(digits.left(8), QStringLiteral("yyyyMMdd"));
    e_ueletkor->setText(ok && born.isValid() ? QString::number(AgeInYears(digits.left(8), Clock::today()))
                                             : QString());
}

void TFR_CRM_Ugyfel::FrameShown() {
    // Before login nothing is read, but the surname box still gets the focus.
    if (F_Main->Ready && F_Main->OperatorLoggedIn())
        LoadContact();
    e_uvezeteknev->setFocus();
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_CRM_UgyfelButt::TFR_CRM_UgyfelButt() : TButtonFrameBase("TFR_CRM_UgyfelButt", "FR_CRM_UgyfelButt") {
    CreateGroup("gb_crmumuv", QStringLiteral("[ CRM ügyfél műveletek ]"));
    // The lambdas look up FR_CRM_Ugyfel when the key is pressed, so the card may be created after
    // its buttons.
    sb_crmu_1 = AddKeyButton(1, "sb_crmu_1", QStringLiteral("F1 - Új"),
                             [](QObject*) { FR_CRM_Ugyfel->NewContact(); });
    sb_crmu_2 = AddKeyButton(2, "sb_crmu_2", QStringLiteral("F2 - Mentés"),
                             [](QObject*) { FR_CRM_Ugyfel->SaveContact(); });
}
