/*
 * Chooses clients for label sheets and prints one client's magnetic card. The filter boxes and
 * choice groups are read by Filter, and BuildLabelQueries turns them into a count, the grid's list
 * and the label statement that PrintLabels later runs. The card side starts from the id box: a
 * change there makes ShowCardClient copy the client into the Card members, from which
 * PrintMagneticCard composes, turns and prints the card. The two sides meet where loading a card
 * client also puts his id into the filter. Much of the control runs through textChanged, so
 * whether a box is set normally or through setQuietly decides what else happens.
 */
#include "usrprint.h"

#include "wholefile.h"

#include "cardimage.h"
#include "cardprinter.h"
#include "clientutil.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "forms.h"
#include "main.h"
#include "myutil.h"
#include "preview.h"
#include "printusers.h"
#include "report.h"
#include "sqlhelpers.h"
#include "ugyfelcsop.h"
#include "users.h"
#include "wholefile.h"

#include <QBuffer>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <algorithm>

// The button frame calls straight through FR_usrprint, so it must be set before F5 or F7 is used.
TFR_usrprint* FR_usrprint = nullptr;
TFR_usrprint_butt* FR_usrprint_butt = nullptr;

namespace {

// A number typed into a start-position box: what is not a number counts as 1.
int positionOf(const QString& text) {
    // Text such as "2x", an empty box or a number too large for an int gives 1. A readable 0 or
    // negative number passes through as it is and is left to NormalizeLabelStart.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 1;
}

// An empty text is ignored, so a caller may pass on an error string without testing it first.
void showError(const QString& text) {
    if (F_Main && !text.isEmpty())
        F_Main->ShowDbError(text);
}

// Sets an edit's text without running its change handler.
void setQuietly(QLineEdit* edit, const QString& text) {
    // The block ends with this function, so later typing into the box signals again. Anything a
    // handler would have derived from the text has to be set by the caller.
    const QSignalBlocker block(edit);
    edit->setText(text);
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

TFR_usrprint::TFR_usrprint() : TFrameBase("TFR_usrprint", "FR_usrprint") {
    DbConnection* db = F_Main ? F_Main->DB : nullptr;
    auto query = [this, db](const char* name) {
        auto q = new DataSet(db, this);
        q->setObjectName(QString::fromLatin1(name));
        return q;
    };
    // The queries are made before buildForm, because the grid is given prnuQ there.
    prnuQ = query("prnuQ");
    prnuQ->setKeyField(QStringLiteral("u_id"));
    etikett_tempQ = query("etikett_tempQ");
    iranyQ = query("iranyQ");
    orderQ = query("orderQ");
    szuresQ = query("szuresQ");
    buildForm();
}

void TFR_usrprint::buildForm() {
    p_usrprint_cim =
        ::Panel(this, "p_usrprint_cim", QStringLiteral("Ügyfél etikett nyomtatás"), QRect(0, 0, 676, 20));

    constexpr int H = 21;
    // The caption is set 3 pixels lower than its box so that the two line up: at y 18 the box
    // covers 18 to 39 and the 16 high label 21 to 37.
    auto label = [](QWidget* parent, const char* name, const QString& caption, int x, int y, int w) {
        Label(parent, name, caption, QRect(x, y + 3, w, 16));
    };
    // Read-only bars the user's typing only. The program can still set the text, and textChanged
    // then fires, which is how the id boxes drive their handlers.
    auto edit = [](QWidget* parent, const char* name, int x, int y, int w, bool readOnly = false) {
        QLineEdit* e = Edit(parent, name, QRect(x, y, w, H));
        e->setReadOnly(readOnly);
        return e;
    };

    gb_magnet = GroupBox(this, "gb_magnet", QStringLiteral("[ Mágneskártya ]"), QRect(2, 22, 672, 146));
    i_arckep = Image(gb_magnet, "i_arckep", QRect(6, 18, 160, 120));
    i_arckep->setScaledContents(true);
    label(gb_magnet, "lc_magnet_uid", QStringLiteral("Id / Ügyfél :"), 172, 18, 96);
    e_magnet_uid = edit(gb_magnet, "e_magnet_uid", 270, 18, 54, true);
    e_magnet_uname = edit(gb_magnet, "e_magnet_uname", 326, 18, 150);
    label(gb_magnet, "lc_umagnet", QStringLiteral("Mágneskártya :"), 172, 42, 96);
    e_umagnet = edit(gb_magnet, "e_umagnet", 270, 42, 206, true);
    label(gb_magnet, "lc_mc_ukat", QStringLiteral("Kategória :"), 172, 66, 96);
    e_mc_ukat = edit(gb_magnet, "e_mc_ukat", 270, 66, 30, true);
    e_mc_ukat_chr = edit(gb_magnet, "e_mc_ukat_chr", 302, 66, 24, true);
    e_mc_ukat_name = edit(gb_magnet, "e_mc_ukat_name", 328, 66, 148, true);
    label(gb_magnet, "lc_etikett_oszlop", QStringLiteral("Etikett oszlopok :"), 484, 18, 120);
    e_etikett_oszlop = edit(gb_magnet, "e_etikett_oszlop", 606, 18, 58, true);
    label(gb_magnet, "lc_etsorok", QStringLiteral("Etikett sorok :"), 484, 42, 120);
    e_etsorok = edit(gb_magnet, "e_etsorok", 606, 42, 58, true);
    label(gb_magnet, "lc_kihagyott", QStringLiteral("Kihagyott cimkék :"), 484, 66, 120);
    e_kihagyott = edit(gb_magnet, "e_kihagyott", 606, 66, 58, true);
    label(gb_magnet, "lc_uesel", QStringLiteral("Ügyfelek száma :"), 484, 90, 120);
    e_uesel = edit(gb_magnet, "e_uesel", 606, 90, 58, true);

    gb_szures = GroupBox(this, "gb_szures", QStringLiteral("[ Szűrés ]"), QRect(2, 170, 402, 206));
    // Filter row n stands at Y0 + n * S. The last one, row 6, starts at 18 + 6 * 23 = 156 and ends
    // at 177, inside the group's height of 206; another row needs both the group and the grid
    // below it checked.
    constexpr int LX = 6, LW = 110, EX = 118, S = 23, Y0 = 18;
    label(gb_szures, "lc_kezd_sor", QStringLiteral("Kezdő sor :"), LX, Y0, LW);
    e_kezd_sor = edit(gb_szures, "e_kezd_sor", EX, Y0, 40);
    label(gb_szures, "lc_kezd_oszlop", QStringLiteral("Kezdő oszlop :"), 166, Y0, 96);
    e_kezd_oszlop = edit(gb_szures, "e_kezd_oszlop", 264, Y0, 40);
    label(gb_szures, "lc_uid", QStringLiteral("Ügyfél id :"), LX, Y0 + S, LW);
    e_uid_tol = edit(gb_szures, "e_uid_tol", EX, Y0 + S, 64);
    label(gb_szures, "lc_uid_tol", QStringLiteral("( -tól )"), 184, Y0 + S, 44);
    e_uid_ig = edit(gb_szures, "e_uid_ig", 230, Y0 + S, 64);
    label(gb_szures, "lc_uid_ig", QStringLiteral("( -ig )"), 296, Y0 + S, 44);
    label(gb_szures, "lc_eucsop", QStringLiteral("Ügyfélcsoport :"), LX, Y0 + 2 * S, LW);
    e_eucsopid = edit(gb_szures, "e_eucsopid", EX, Y0 + 2 * S, 34, true);
    e_eucsopname = edit(gb_szures, "e_eucsopname", EX + 36, Y0 + 2 * S, 240);
    label(gb_szures, "lc_usr_kat", QStringLiteral("Kategória :"), LX, Y0 + 3 * S, LW);
    e_usr_katid = edit(gb_szures, "e_usr_katid", EX, Y0 + 3 * S, 34, true);
    e_usr_katname = edit(gb_szures, "e_usr_katname", EX + 36, Y0 + 3 * S, 240);
    label(gb_szures, "lc_kat_chr", QStringLiteral("Kategória betű :"), LX, Y0 + 4 * S, LW);
    e_kat_chr = edit(gb_szures, "e_kat_chr", EX, Y0 + 4 * S, 34);
    label(gb_szures, "lc_vezeteknev", QStringLiteral("Vezetéknév :"), LX, Y0 + 5 * S, LW);
    e_vezeteknev = edit(gb_szures, "e_vezeteknev", EX, Y0 + 5 * S, 276);
    label(gb_szures, "lc_keresztnev", QStringLiteral("Keresztnév :"), LX, Y0 + 6 * S, LW);
    e_keresztnev = edit(gb_szures, "e_keresztnev", EX, Y0 + 6 * S, 276);

    rg_irany = RadioGroup(this, "rg_irany", QStringLiteral("[ Rendezés iránya ]"), QRect(406, 170, 130, 62));
    // The position of an item is its meaning: Filter hands on the bare index of all three groups.
    // Items put in another order, here or in the language texts that replace them, would change
    // what a choice selects.
    rg_irany->SetItems({QStringLiteral("Csökennő"), QStringLiteral("Növekvő")});
    rg_irany->SetItemIndex(1);
    rg_order = RadioGroup(this, "rg_order", QStringLiteral("[ Sorba rendezés ]"), QRect(406, 234, 130, 120));
    rg_order->SetItems({QStringLiteral("Id"), QStringLiteral("Kategória"), QStringLiteral("Vezetéknév"),
                        QStringLiteral("Keresztnév"), QStringLiteral("Cím")});
    rg_order->SetItemIndex(0);
    rg_szures = RadioGroup(this, "rg_szures", QStringLiteral("[ Válogatás ]"), QRect(540, 170, 134, 184));
    rg_szures->SetItems({QStringLiteral("&Kijelölt ügyfél"), QStringLiteral("Ö&sszes ügyfél"),
                         QStringLiteral("&Utolsó ügyfél"), QStringLiteral("Utolsó 5 ügyfél"),
                         QStringLiteral("Utolsó 10 ügyfél"), QStringLiteral("Első ügyfél"),
                         QStringLiteral("Első 5 ügyfél"), QStringLiteral("Első 10 ügyfél")});
    rg_szures->SetItemIndex(0);

    dbg_ugyf_etikett = DBGrid(this, "dbg_ugyf_etikett", QRect(2, 380, 672, 266));
    dbg_ugyf_etikett->setDataSet(prnuQ);
    // The field names have to match the columns of the list statement that BuildLabelStatements
    // makes.
    dbg_ugyf_etikett->setColumns({{QStringLiteral("u_id"), QStringLiteral("Id"), 70},
                                  {QStringLiteral("uk_chrcode"), QStringLiteral("Kat."), 25},
                                  {QStringLiteral("u_vezeteknev"), QStringLiteral("Vezetéknév"), 120},
                                  {QStringLiteral("u_keresztnev"), QStringLiteral("Keresztnév"), 120},
                                  {QStringLiteral("cim"), QStringLiteral("Cím"), 300}});

    // The handlers are connected only after the boxes and groups have their first values, so that
    // setting those values runs no query while the form is still being built.
    connect(e_magnet_uid, &QLineEdit::textChanged, this, &TFR_usrprint::e_magnet_uidChange);
    connect(e_kezd_sor, &QLineEdit::textChanged, this, &TFR_usrprint::e_kezd_sorChange);
    connect(e_kezd_oszlop, &QLineEdit::textChanged, this, &TFR_usrprint::e_kezd_oszlopChange);
    connect(e_uid_tol, &QLineEdit::textChanged, this, &TFR_usrprint::e_uid_tolChange);
    connect(e_eucsopid, &QLineEdit::textChanged, this, &TFR_usrprint::e_eucsopidChange);
    connect(e_usr_katid, &QLineEdit::textChanged, this, &TFR_usrprint::e_usr_katidChange);
    connect(rg_order, &KvRadioGroup::Click, this, &TFR_usrprint::rg_orderClick);
    connect(rg_irany, &KvRadioGroup::Click, this, &TFR_usrprint::rg_iranyClick);
    connect(rg_szures, &KvRadioGroup::Click, this, &TFR_usrprint::rg_szuresClick);
    // These boxes can be typed into and need the filter for their keys only. They carry no
    // ownFocusHandlers property, so eventFilter lets their focus events pass untouched.
    for (QWidget* w : std::initializer_list<QWidget*>{e_uid_tol, e_uid_ig, e_vezeteknev, e_keresztnev,
                                                      e_kat_chr, e_magnet_uname, e_eucsopname, e_usr_katname})
        w->installEventFilter(this);
    // The read-only boxes colour themselves and hand the focus on.
    for (QWidget* w : std::initializer_list<QWidget*>{e_magnet_uid, e_mc_ukat, e_umagnet, e_mc_ukat_name,
                                                      e_mc_ukat_chr, e_etikett_oszlop, e_etsorok, e_kihagyott,
                                                      e_uesel, e_eucsopid, e_usr_katid}) {
        w->setProperty("ownFocusHandlers", true);
        w->installEventFilter(this);
    }
}

// ---- The card client ---------------------------------------------------------------------------------

void TFR_usrprint::SetCardClient(int clientId) {
    const QString text = QString::number(clientId);
    // Setting a line edit to the text it already holds emits no textChanged, so for the same
    // client the loading has to be called directly.
    if (e_magnet_uid->text() == text)
        ShowCardClient(); // the same client again: his data may have changed since
    else
        e_magnet_uid->setText(text);
}

void TFR_usrprint::e_magnet_uidChange() {
    ShowCardClient();
}

// Runs on every change of the id box and, through SetCardClient, on a repeated request. A record
// with u_id 0 counts as no client: the filter's id, the card number and the category id are then
// emptied.
void TFR_usrprint::ShowCardClient() {
    CardClientId = WholeNumber(e_magnet_uid->text());
    if (FR_users)
        FR_users->ReadClient(CardClientId);
    const S_client& c = CurrentClientRecord();
    // Set with its signal on purpose: e_uid_tolChange copies the id into the upper end, so the
    // filter narrows to this one client.
    e_uid_tol->setText(c.u_id != 0 ? QString::number(c.u_id) : QString());
    // The values are copied into members, so that composing the card later does not depend on the
    // current-client record still holding this client.
    CardClientName = c.name;
    CardSurname = c.u_vezeteknev;
    CardFirstName = c.u_keresztnev;
    CardCategoryId = c.u_id != 0 ? QString::number(c.u_kategoria) : QString();
    CardCategoryName = c.uk_name;
    CardCategoryCode = c.uk_chrcode;
    CardPhotoFile = c.u_fenykep;
    // With UidIsCard the client's own id is the card number, otherwise it is the card id stored
    // with him. The same number goes on the face and on the stripe.
    if (c.u_id == 0)
        CardNumber.clear();
    else
        CardNumber = F_Main->UidIsCard ? QString::number(c.u_id) : c.u_tgsid;

    // The photo: a file that opens is decoded for the card (one that does not decode gives a card
    // without a photo); without a file the box shows the picture of clients without a photo.
    PhotoBitmap = QImage();
    if (!CardPhotoFile.isEmpty() && FileExistsByOpen(CardPhotoFile)) {
        PhotoBitmap.load(CardPhotoFile);
        if (PhotoBitmap.isNull())
            i_arckep->clear();
        else
            i_arckep->setPixmap(QPixmap::fromImage(PhotoBitmap));
    } else {
        const QImage none(F_Main->DefaultPhoto);
        if (none.isNull())
            i_arckep->clear();
        else
            i_arckep->setPixmap(QPixmap::fromImage(none));
    }

    e_magnet_uname->setText(CardClientName);
    e_umagnet->setText(CardNumber);
    e_mc_ukat->setText(CardCategoryId);
    e_mc_ukat_chr->setText(CardCategoryCode);
    e_mc_ukat_name->setText(CardCategoryName);
    // On the screen the list follows the client put into the filter, so that F7 prints what it shows.
    if (isVisible())
        BuildLabelQueries();
}

// ---- Start position ---------------------------------------------------------------------------------

void TFR_usrprint::e_kezd_sorChange() {
    NormalizeStartPosition(true);
}

void TFR_usrprint::e_kezd_oszlopChange() {
    NormalizeStartPosition(false);
}

// Only the box that changed is read; the other coordinate comes from its member. The result goes
// back into the members and into SkippedLabels, which PrintLabels uses.
void TFR_usrprint::NormalizeStartPosition(bool rowChanged) {
    if (rowChanged)
        StartRow = positionOf(e_kezd_sor->text());
    else
        StartColumn = positionOf(e_kezd_oszlop->text());
    // At least one row is passed on, even when the setting for rows per sheet is 0 or less.
    const int rows = qMax(1, F_Main->LabelRowsPerSheet);
    const LabelStart s = NormalizeLabelStart(StartRow, StartColumn, rows, int(F_Main->LabelCols));
    // A box is rewritten only where the position moved, so that typing into it is not disturbed.
    if (s.row != StartRow)
        setQuietly(e_kezd_sor, QString::number(s.row));
    // The rewriting is quiet, because a signal from here would enter this method again before the
    // members below are set.
    if (s.column != StartColumn)
        setQuietly(e_kezd_oszlop, QString::number(s.column));
    // Box and member may differ: after "abc" is typed as the row, StartRow is 1, and if that
    // position stands, the box keeps "abc" while printing uses 1.
    StartRow = s.row;
    StartColumn = s.column;
    SkippedLabels = s.skipped;
    e_kihagyott->setText(QString::number(SkippedLabels));
}

// ---- The filter ---------------------------------------------------------------------------------------

LabelFilter TFR_usrprint::Filter() const {
    // Reads the controls afresh at each call and keeps nothing, so a change in a box takes effect
    // only when BuildLabelQueries next runs.
    LabelFilter f;
    f.idFrom = WholeNumber(e_uid_tol->text());
    f.idTo = WholeNumber(e_uid_ig->text());
    f.group = WholeNumber(e_eucsopid->text());
    f.category = WholeNumber(e_usr_katid->text());
    f.surname = e_vezeteknev->text();
    f.firstName = e_keresztnev->text();
    f.categoryLetter = e_kat_chr->text();
    f.order = rg_order->ItemIndex();
    f.direction = rg_irany->ItemIndex();
    f.choice = rg_szures->ItemIndex();
    return f;
}

// Must run after a change of the filter that should show. The list and LabelSelect come from the
// same filter and count, which keeps the printed labels in step with the grid.
void TFR_usrprint::BuildLabelQueries() {
    const LabelFilter f = Filter();
    QString err;
    int count = 0;
    // The count comes first because BuildLabelStatements needs it. If the query fails, the error
    // is shown and the statements are built with a count of 0.
    if (SqlSelect(etikett_tempQ, LabelCountSql(f), err))
        count = etikett_tempQ->toInt(QStringLiteral("c"));
    else
        showError(err);
    e_uesel->setText(QString::number(count));
    const LabelStatements st = BuildLabelStatements(f, count);
    // Only kept here, and run when the labels are printed. The skipped labels are not part of it,
    // so a new start position needs no rebuilding.
    LabelSelect = st.label;
    if (!SqlSelect(prnuQ, st.list, err))
        showError(err);
}

// All boxes are emptied quietly, since each signal from an id box could start another query. The
// caller rebuilds the list once afterwards. The upper id is in the list because the quiet change
// of the lower one does not copy itself.
void TFR_usrprint::clearFilterBoxes(bool group) {
    for (QLineEdit* e :
         {e_uid_tol, e_uid_ig, e_kat_chr, e_usr_katid, e_usr_katname, e_vezeteknev, e_keresztnev})
        setQuietly(e, QString());
    if (group) {
        setQuietly(e_eucsopid, QString());
        setQuietly(e_eucsopname, QString());
    }
}

void TFR_usrprint::e_uid_tolChange() {
    // Typing 12 and then 5 into the lower box gives 125 in both, and a range is made by changing
    // the upper box last. This handler runs no query; Enter does that.
    e_uid_ig->setText(e_uid_tol->text()); // one id, until the upper end is changed
}

void TFR_usrprint::e_eucsopidChange() {
    // A newly chosen group stands alone: the other filter boxes are emptied, and false keeps the
    // group that has just been set.
    clearFilterBoxes(false);
    BuildLabelQueries();
}

void TFR_usrprint::e_usr_katidChange() {
    // Unlike a group, a category is added to the filter and leaves the other boxes as they are.
    BuildLabelQueries();
}

void TFR_usrprint::rg_orderClick() {
    BuildLabelQueries();
}

void TFR_usrprint::rg_iranyClick() {
    BuildLabelQueries();
}

void TFR_usrprint::rg_szuresClick() {
    const int choice = rg_szures->ItemIndex();
    // The selected client and all clients start from empty boxes. The first and last choices keep
    // the boxes, so Filter passes on both the choice and what was typed.
    if (choice == 0 || choice == 1) {
        // Clearing first also makes sure that setting the id below is a real change. If the box
        // already held that id, no signal would come and the upper end would stay empty.
        clearFilterBoxes(true);
        if (choice == 0)
            e_uid_tol->setText(QString::number(CardClientId)); // copies itself into e_uid_ig
    }
    BuildLabelQueries();
}

// The number after the prefix orders the items: for prefix "order_" the code "order_2" gives 2,
// and "order_10" comes after "order_9", which sorting by text would not do. A code whose rest is
// not a number is left out.
void TFR_usrprint::FillChoicesFromTexts(KvRadioGroup* group, DataSet* texts, const QString& prefix) {
    QString err;
    QList<std::pair<int, QString>> items;
    if (SqlSelect(texts,
                  Sql(QStringLiteral("select lt_code, lt_text from kv_lng_text where lt_lngcode = ? and "
                                     "lt_code like ?"),
                      {F_Main->LanguageCode, LikePrefix(prefix)}),
                  err)) {
        for (int r = 0; r < texts->recordCount(); ++r) {
            bool ok = false;
            const int n =
                texts->valueAt(r, QStringLiteral("lt_code")).toString().mid(prefix.size()).toInt(&ok);
            if (ok)
                items.append({n, texts->valueAt(r, QStringLiteral("lt_text")).toString()});
        }
    } else {
        showError(err);
    }
    // Only the order counts, not the number itself: texts numbered 1, 2 and 4 become items 0, 1
    // and 2. The numbering therefore has to be without gaps for the indexes to keep their meaning.
    // Equal numbers stay in the order they were read.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList list;
    for (const auto& i : std::as_const(items))
        list << i.second;
    group->SetItems(list);
}

// ---- Printing -----------------------------------------------------------------------------------------

void TFR_usrprint::PrintLabels() {
    if (LabelSelect.isEmpty())
        BuildLabelQueries();
    QString err;
    // Runs the statement of the last build, so text typed into a filter box without Enter is not
    // yet in the print. The rows replace the count in etikett_tempQ, which BuildLabelQueries reads
    // at once and does not need again.
    if (!ReadLabelRows(*F_Main->DB, LabelSelect, SkippedLabels, etikett_tempQ, &err)) {
        showError(err);
        return;
    }
    F_printusers->qr.setDataSet(etikett_tempQ);
    // The label sheet has no title of its own: the preview is titled by the screen's caption.
    QString caption;
    GetControlCaption(p_usrprint_cim, caption);
    rpt::ShowPreview(F_printusers->qr, F_Main, caption);
}

// Works from the Card members alone, so ShowCardClient must have loaded the client before. The
// leading :: calls the free functions of the same names, not this method and the CardText member.
QImage TFR_usrprint::ComposeCardImage() {
    CardText = ::CardText(CardCategoryCode, CardNumber);
    CardFace face;
    face.background = F_Main->CardBackground;
    face.photo = PhotoBitmap;
    face.text = CardText;
    face.surname = CardSurname;
    face.firstName = CardFirstName;
    face.color = F_Main->CardQColor();
    const QImage card = ::ComposeCardImage(face);
    if (F_Main->CardCheckFile) {
        // The check file is the card as composed; a file that cannot be written is said, and the
        // card prints all the same.
        const QString path = QDir(F_Main->PictureDir).filePath(QStringLiteral("magnet.jpg"));
        QDir().mkpath(F_Main->PictureDir);
        // The JPEG is made in memory first, so a picture that cannot be encoded leaves the file on
        // the disk untouched.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QString err;
        if (!card.save(&buffer, "JPG", 90))
            err = QStringLiteral("%1: JPEG").arg(path);
        else
            WriteFileWhole(path, jpeg, &err);
        if (!err.isEmpty())
            F_Main->AddMessage(QStringLiteral("mc_chkerr"), 0, true, QStringLiteral(" ") + err);
    }
    return card;
}

QImage TFR_usrprint::RotateCardImage(const QImage& card) {
    return ::RotateCardImage(card);
}

void TFR_usrprint::PrintMagneticCard() {
    TF_Main* m = F_Main;
    // The card printer's setting: a printer's name, or its index in today's list (negative: none).
    const QString setting = m->CardPrinter();
    // Tested before anything is composed, so a workstation without a card printer also writes no
    // check file.
    if (WorkstationSettings::NoPrinter(setting))
        return;

    const QImage portrait = RotateCardImage(ComposeCardImage());
    if (portrait.isNull())
        return;
    CardPrinter& printer = cardPrinter();
    QString err;
    // The setting is resolved against the printers present now, and an empty name means that none
    // was found. The message then carries the reason, if there is one.
    const QString name = rpt::printerFromSetting(setting, printer.Printers(), &err);
    if (name.isEmpty()) {
        m->AddMessage(QStringLiteral("mc_noprn"), 0, true,
                      err.isEmpty() ? QString() : QStringLiteral(" ") + err);
        return;
    }
    // Holds if the printer cannot be asked for its default, so PrintCard always gets a defined
    // value.
    CardPrinter::Orientation orientation = CardPrinter::Orientation::Unchanged;
    if (!printer.DefaultOrientation(name, &orientation, &err))
        Dialogs::ShowMessage(m, QStringLiteral("Error"), err); // the job goes on as the printer stands
    // Stays empty unless the workstation encodes stripes, and is handed to PrintCard either way.
    QByteArray stripe;
    if (m->CardEncodeStripe) {
        // The face has been drawn by now, so replacing CardText does not alter it; the next
        // ComposeCardImage sets the member again.
        CardText = QStringLiteral("Dm;2;") + CardNumber;
        stripe = CardStripeRecord(CardNumber);
    }
    if (!printer.PrintCard(name, portrait, orientation, stripe, &err))
        m->AddMessage(QStringLiteral("mc_prnerr"), 0, true, QStringLiteral(" ") + err);
}

void TFR_usrprint::PrintMagneticCard(int clientId) {
    // The client is fully loaded when this returns, because textChanged calls its handler
    // directly. It works while the screen is hidden too; only the label list is then not rebuilt.
    SetCardClient(clientId);
    PrintMagneticCard();
}

// ---- Activation and keys -----------------------------------------------------------------------------

void TFR_usrprint::FrameShown() {
    // One label further on at each showing: the next print goes on where the last sheet stopped.
    ++StartRow;
    // The box has to hold the new row before NormalizeStartPosition(true), which reads it from
    // there. StartRow begins at 0, so the first showing asks for row 1.
    setQuietly(e_kezd_sor, QString::number(StartRow));
    setQuietly(e_kezd_oszlop, QString::number(StartColumn));
    NormalizeStartPosition(true);
    // The filter is read before the choice groups are refilled, so this list is built with the
    // choices as they stood.
    BuildLabelQueries();
    e_etikett_oszlop->setText(QString::number(qMax(1, int(F_Main->LabelCols))));
    e_etsorok->setText(QString::number(F_Main->LabelRowsPerSheet));
    // Refilled at each showing, so the items follow the language code set at that time.
    FillChoicesFromTexts(rg_irany, iranyQ, QStringLiteral("irany_"));
    FillChoicesFromTexts(rg_order, orderQ, QStringLiteral("order_"));
    FillChoicesFromTexts(rg_szures, szuresQ, QStringLiteral("szures_"));
    e_kezd_sor->setFocus();
}

// Focus events are handled here only for boxes with the ownFocusHandlers property, and key presses
// go to keyDown. Other events go to the base class. Focus events are answered with false, so the
// box still handles them itself.
bool TFR_usrprint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        QWidget* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->property("ownFocusHandlers").toBool())
            return false;
        if (event->type() == QEvent::FocusOut) {
            F_Main->ControlExit(w);
            return false;
        }
        // Has to come before the focus is moved on: setFocus sends this box its FocusOut at once,
        // which comes back through this filter and runs ControlExit.
        F_Main->ControlEnter(w);
        // Each read-only box passes the focus to a box that can be typed into, for an id box the
        // name box beside it. A target from the read-only list would hand the focus on again.
        if (w == e_magnet_uid || w == e_mc_ukat || w == e_umagnet || w == e_mc_ukat_name ||
            w == e_mc_ukat_chr)
            e_magnet_uname->setFocus();
        else if (w == e_etikett_oszlop || w == e_etsorok)
            e_kezd_sor->setFocus();
        else if (w == e_kihagyott || w == e_uesel)
            e_uid_tol->setFocus();
        else if (w == e_eucsopid)
            e_eucsopname->setFocus();
        else if (w == e_usr_katid)
            e_usr_katname->setFocus();
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return keyDown(watched, static_cast<QKeyEvent*>(event));
    return TFrameBase::eventFilter(watched, event);
}

// True keeps the key from the box, false lets it through. Plain filter boxes always let it
// through, and only Enter, on the main keys or the keypad, rebuilds the list, so there is no query
// for each letter.
bool TFR_usrprint::keyDown(QObject* watched, QKeyEvent* e) {
    TF_Main* m = F_Main;
    if (watched == e_uid_tol || watched == e_uid_ig || watched == e_vezeteknev || watched == e_keresztnev ||
        watched == e_kat_chr) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            BuildLabelQueries();
        return false;
    }
    if (watched == e_magnet_uname) {
        // The id box is passed along with the name box; when a new id is written into it, its
        // textChanged loads the client through ShowCardClient.
        return ClientNameKey(e_magnet_uname, e_magnet_uid, e);
    }
    if (watched == e_eucsopname) {
        if (!FR_ugyfelcsop)
            return false;
        // The search needs an open list, and the group screen may not have opened its own yet.
        if (!FR_ugyfelcsop->ucsopQ->isOpen())
            FR_ugyfelcsop->OpenList();
        // The quick fields are kept by the main window, so those of an earlier search are cleared
        // before this one's are added.
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("ucs_id"), 30, true);
        m->AddQuickField(QStringLiteral("ucs_csoport"), 150, true);
        return m->QuickLocateKey(FR_ugyfelcsop->ucsopQ, e_eucsopname, e_eucsopid, e, QStringLiteral("ucs_id"),
                                 QStringLiteral("ucs_csoport"));
    }
    if (watched == e_usr_katname) {
        if (!FR_users)
            return false;
        m->ClearQuickFields();
        m->AddQuickField(QStringLiteral("uk_id"), 30, true);
        m->AddQuickField(QStringLiteral("uk_chrcode"), 30, true);
        m->AddQuickField(QStringLiteral("uk_name"), 150, true);
        // A new id written into e_usr_katid rebuilds the list through e_usr_katidChange, so
        // nothing more is done here.
        return m->QuickLocateKey(FR_users->ukatQ, e_usr_katname, e_usr_katid, e, QStringLiteral("uk_id"),
                                 QStringLiteral("uk_name"));
    }
    return false;
}

// ---- The button frame -------------------------------------------------------------------------------------

TFR_usrprint_butt::TFR_usrprint_butt() : TButtonFrameBase("TFR_usrprint_butt", "FR_usrprint_butt") {
    // The number given to each button is that of its function key, and the caption repeats it, so
    // the two have to be changed together.
    CreateGroup("gb_uetmuv", QStringLiteral("[ Ügyfél etikett műveletek ]"));
    sb_uet_2 = AddKeyButton(2, "sb_uet_2", QStringLiteral("F2 - Ügyfelek"),
                            [this](QObject* s) { sb_uet_2Click(s); });
    sb_uet_5 = AddKeyButton(5, "sb_uet_5", QStringLiteral("F5 - Mágneskártya"),
                            [this](QObject* s) { sb_uet_5Click(s); });
    sb_uet_7 = AddKeyButton(7, "sb_uet_7", QStringLiteral("F7 - Etikett nyomtatás"),
                            [this](QObject* s) { sb_uet_7Click(s); });
    sb_uet_9 = AddKeyButton(9, "sb_uet_9", QStringLiteral("F9 - Ügyfél műveletek"),
                            [this](QObject* s) { sb_uet_9Click(s); });
}

void TFR_usrprint_butt::sb_uet_2Click(QObject*) {
    F_Main->ShowFrames(FR_users, FR_usersbutt);
}

void TFR_usrprint_butt::sb_uet_5Click(QObject*) {
    FR_usrprint->PrintMagneticCard();
}

void TFR_usrprint_butt::sb_uet_7Click(QObject*) {
    FR_usrprint->PrintLabels();
}

void TFR_usrprint_butt::sb_uet_9Click(QObject*) {
    // The reception desk, with the button frame as it is (the desk fills the keys itself).
    F_Main->ShowFrames(FindForm(QStringLiteral("FR_azon_ugyfelek")), nullptr);
}
