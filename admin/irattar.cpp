/*
 * Keeps a list of file paths with descriptions in the table kv_irattar and opens the files.
 * Scrolling the list copies the current row into the boxes, and the id box then decides what a key
 * may do: an empty or "0" id means an entry not yet saved, which can be added, and another number
 * means a stored one, which can be renamed or opened. Deleting goes by the list's current row
 * instead. A write that succeeds is followed by reading the list again.
 */
#include "irattar.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "main.h"
#include "opener.h"
#include "sqlhelpers.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFR_Irattar* FR_Irattar = nullptr;
TFR_Irattar_Butt* FR_Irattar_Butt = nullptr;

TFR_Irattar::TFR_Irattar() : TFrameBase("TFR_Irattar", "FR_Irattar") {
    iratokQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    iratokQ->setObjectName(QStringLiteral("iratokQ"));
    iratokQ->setKeyField(QStringLiteral("it_id"));
    connect(iratokQ, &DataSet::afterScroll, this, [this] { showCurrent(); });

    p_irattar = ::Panel(this, "p_irattar", QStringLiteral("Irattár"), QRect(0, 0, 676, 20));
    gb_irattar = GroupBox(this, "gb_irattar", QStringLiteral("[ Dokumentum ]"), QRect(4, 24, 668, 110));
    QWidget* g = gb_irattar;
    l_irattar_id = Label(g, "l_irattar_id", QStringLiteral("Azonosító :"), QRect(10, 24, 100, 16));
    e_irattar_id = Edit(g, "e_irattar_id", QRect(114, 21, 60, 21));
    e_irattar_id->setReadOnly(true);
    btn_irattar_tall = Button(g, "btn_irattar_tall", QStringLiteral("Új"), QRect(584, 19, 75, 25));
    connect(btn_irattar_tall, &QPushButton::clicked, this, [this] { NewDocument(); });
    l_irattar_utvonal = Label(g, "l_irattar_utvonal", QStringLiteral("Útvonal :"), QRect(10, 52, 100, 16));
    kv_irattar_utvonal = StaticText(g, "kv_irattar_utvonal", QString(), QRect(114, 52, 545, 16));
    SetShowsData(kv_irattar_utvonal);
    l_irattar_megnevezes =
        Label(g, "l_irattar_megnevezes", QStringLiteral("Megnevezés :"), QRect(10, 80, 100, 16));
    e_irattar_megnevezes = Edit(g, "e_irattar_megnevezes", QRect(114, 77, 545, 21));

    dbg_irattar_list = DBGrid(this, "dbg_irattar_list", QRect(4, 140, 668, 504));
    dbg_irattar_list->setDataSet(iratokQ);
    dbg_irattar_list->setColumns({{QStringLiteral("it_id"), QStringLiteral("Id"), 50},
                                  {QStringLiteral("it_megnevezes"), QStringLiteral("Megnevezés"), 220},
                                  {QStringLiteral("it_utvonal"), QStringLiteral("Útvonal"), 360}});
    // A double click opens the entry as its key does.
    connect(dbg_irattar_list, &DbGrid::rowActivated, this, [] {
        if (FR_Irattar_Butt)
            FR_Irattar_Butt->PressKey(4);
    });
}

// Cleared before loading, because showCurrent leaves the boxes alone when the list is empty or
// failed to open.
void TFR_Irattar::FrameShown() {
    clearFields();
    LoadDocuments();
}

void TFR_Irattar::clearFields() {
    e_irattar_id->clear();
    kv_irattar_utvonal->clear();
    e_irattar_megnevezes->clear();
}

void TFR_Irattar::showCurrent() {
    if (!iratokQ->isOpen() || iratokQ->isEmpty())
        return;
    e_irattar_id->setText(iratokQ->str(QStringLiteral("it_id")));
    kv_irattar_utvonal->setText(iratokQ->str(QStringLiteral("it_utvonal")));
    e_irattar_megnevezes->setText(iratokQ->str(QStringLiteral("it_megnevezes")));
}

void TFR_Irattar::LoadDocuments() {
    QString& error = F_Main->LastError;
    // The trim takes leading spaces off stored paths: "  /srv/a.pdf" is shown, and later opened,
    // as "/srv/a.pdf".
    SqlSelect(iratokQ,
              Sql("select it_id, trim(leading ' ' from it_utvonal) as it_utvonal, it_megnevezes "
                  "from kv_irattar order by it_id"),
              error);
    if (!error.isEmpty()) {
        F_Main->ShowDbError(error);
        return;
    }
    showCurrent();
}

void TFR_Irattar::NewDocument() {
    // "0" marks a new entry for AddDocument. A cancelled dialog leaves it with an empty path, and
    // F1 then just reads the list again.
    e_irattar_id->setText(QStringLiteral("0"));
    kv_irattar_utvonal->clear();
    e_irattar_megnevezes->clear();
    BrowseFile();
}

void TFR_Irattar::BrowseFile() {
    QFileDialog od(window());
    od.setObjectName(QStringLiteral("od_irattar"));
    od.setOption(QFileDialog::DontUseNativeDialog);
    od.setFileMode(QFileDialog::ExistingFile);
    od.setAcceptMode(QFileDialog::AcceptOpen);
    Dialogs::RunModal(&od);
    if (od.result() != QDialog::Accepted || od.selectedFiles().isEmpty())
        return; // cancelled: the fields stay empty
    const QString path = od.selectedFiles().constFirst();
    kv_irattar_utvonal->setText(path);
    // The file name is the first description: "/srv/docs/lease.pdf" gives "lease.pdf", which can
    // be changed before F1.
    e_irattar_megnevezes->setText(QFileInfo(path).fileName());
}

// Adds the entry that NewDocument prepared. A stored id stops it, so F1 on a listed row does not
// make a duplicate; a missing path or description gives the entry up and reads the list again.
void TFR_Irattar::AddDocument() {
    const QString id = e_irattar_id->text().trimmed();
    if (!id.isEmpty() && id != QLatin1String("0"))
        return; // a new entry is prepared with "Új" first
    const QString path = kv_irattar_utvonal->text();
    const QString description = e_irattar_megnevezes->text();
    if (path.isEmpty() || description.isEmpty()) {
        LoadDocuments();
        return;
    }
    // it_id is sent as 0, for which MySQL gives out the next number of an auto-increment column;
    // GetLastInsertId reads that number back.
    if (!SqlInsert(iratokQ,
                   Sql("insert into kv_irattar (it_id, it_utvonal, it_megnevezes) values (0, ?, ?)",
                       {path, description}),
                   F_Main->LastError)) {
        F_Main->ShowDbError(F_Main->LastError);
        return;
    }
    // Asked for before the reload but used after it, since the reload reopens iratokQ and the
    // cursor has to be placed afterwards.
    const int added = F_Main->GetLastInsertId(F_Main->custQ);
    LoadDocuments();
    if (added != 0)
        F_Main->LocateInt(iratokQ, QStringLiteral("it_id"), added);
}

void TFR_Irattar::DeleteDocument() {
    // The id comes from the data set, not the id box. An id of 0, as with a closed list, skips the
    // delete but still reads the list again; after a failed delete the list stays as it was.
    const int id = iratokQ->isOpen() ? iratokQ->toInt(QStringLiteral("it_id")) : 0;
    if (id != 0 &&
        !SqlDelete(iratokQ, Sql("delete from kv_irattar where it_id = ?", {id}), F_Main->LastError)) {
        F_Main->ShowDbError(F_Main->LastError);
        return;
    }
    LoadDocuments();
}

// An empty box or "0" is no stored entry, so nothing is written. The list is read again after a
// failure too, which brings the stored description back into view.
void TFR_Irattar::RenameDocument() {
    const int id = e_irattar_id->text().trimmed().toInt();
    if (id == 0)
        return;
    if (!SqlModify(iratokQ,
                   Sql("update kv_irattar set it_megnevezes = ? where it_id = ?",
                       {e_irattar_megnevezes->text(), id}),
                   F_Main->LastError))
        F_Main->ShowDbError(F_Main->LastError);
    LoadDocuments();
}

void TFR_Irattar::OpenDocument() {
    // A path chosen but not yet saved is not opened.
    if (e_irattar_id->text().trimmed().toInt() == 0)
        return;
    const QString path = kv_irattar_utvonal->text();
    // The :: is needed: inside the class the plain name means this method, which takes no path.
    if (!::OpenDocument(path))
        F_Main->AddMessage(QStringLiteral("fopenerr"), 0, true, QStringLiteral(" ") + path);
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_Irattar_Butt::TFR_Irattar_Butt() : TButtonFrameBase("TFR_Irattar_Butt", "FR_Irattar_Butt") {
    gb_irattarmuv = CreateGroup("gb_irattarmuv", QStringLiteral("[ Irattár műveletei ]"));
    // The key lambdas read FR_Irattar when pressed, so that frame must exist by then.
    sb_irattar_1 = AddKeyButton(1, "sb_irattar_1", QStringLiteral("F1 - Hozzáadás"),
                                [](QObject*) { FR_Irattar->AddDocument(); });
    sb_irattar_2 = AddKeyButton(2, "sb_irattar_2", QStringLiteral("F2 - Törlés"),
                                [](QObject*) { FR_Irattar->DeleteDocument(); });
    sb_irattar_3 = AddKeyButton(3, "sb_irattar_3", QStringLiteral("F3 - Módosít"),
                                [](QObject*) { FR_Irattar->RenameDocument(); });
    sb_irattar_4 = AddKeyButton(4, "sb_irattar_4", QStringLiteral("F4 - Megnyit"),
                                [](QObject*) { FR_Irattar->OpenDocument(); });
}
