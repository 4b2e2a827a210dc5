/*
 * Shows the list of media with an edit for the name and ties F2, F4 and F8 to saving, starting and
 * deleting a record. TFR_Media describes its table, key and field in a RegisterLayout and leaves
 * reading and writing to its base class. The button frame holds no data of its own and works
 * through the global FR_Media, which must point to a frame before a button is clicked.
 */
#include "media.h"

#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "main.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFR_Media* FR_Media = nullptr;
TFR_Media_Butt* FR_Media_Butt = nullptr;

TFR_Media::TFR_Media() : TRegisterFrame("TFR_Media", "FR_Media") {
    // Both are second names for the base frame's query and grid, not objects of their own.
    mediaQ = query;
    dbg_media = grid;
    mediaQ->setObjectName(QStringLiteral("mediaQ"));
    dbg_media->setObjectName(QStringLiteral("dbg_media"));

    p_media_cim = ::Panel(this, "p_media_cim", QStringLiteral("Média felületek"), QRect(0, 0, 676, 20));
    gb_media = GroupBox(this, "gb_media", QStringLiteral("Média"), QRect(4, 24, 668, 620));
    l_media = Label(gb_media, "l_media", QStringLiteral("Média :"), QRect(10, 25, 60, 16));
    e_media_id = Edit(gb_media, "e_media_id", QRect(74, 22, 50, 21));
    // The id decides between inserting and renaming, so it can be shown but not typed.
    e_media_id->setReadOnly(true);
    e_media_name = Edit(gb_media, "e_media_name", QRect(128, 22, 300, 21));
    // With the group box as parent, the position below counts from its corner, not the frame's.
    dbg_media->setParent(gb_media);
    dbg_media->setGeometry(10, 52, 420, 556);
    dbg_media->setColumns({{QStringLiteral("md_id"), QStringLiteral("Id"), 30},
                           {QStringLiteral("md_media"), QStringLiteral("Média"), 250}});

    // The layout keeps pointers to the edits, so it is filled after they are created.
    RegisterLayout layout;
    layout.table = QStringLiteral("kv_media");
    layout.keyColumn = QStringLiteral("md_id");
    layout.idEdit = e_media_id;
    layout.fields = {{QStringLiteral("md_media"), e_media_name, RegisterField::Text, QString()}};
    SetRegister(layout);
}

bool TFR_Media::LoadMedia() {
    return LoadList();
}

void TFR_Media::ShowMedia() {
    ShowCurrent();
}

void TFR_Media::NewMedia() {
    NewRecord();
    e_media_name->setFocus();
}

// The name is not trimmed for this test: one made of blanks goes on to be saved.
void TFR_Media::SaveMedia() {
    if (e_media_name->text().isEmpty())
        return;
    SaveRecord();
}

void TFR_Media::DeleteMedia() {
    // toInt gives 0 for an empty text and for one that is no number, so both end here.
    if (e_media_id->text().trimmed().toInt() == 0)
        return;
    DeleteRecord();
}

void TFR_Media::FrameShown() {
    LoadMedia();
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_Media_Butt::TFR_Media_Butt() : TButtonFrameBase("TFR_Media_Butt", "FR_Media_Butt") {
    gb_mediamuv = CreateGroup("gb_mediamuv", QStringLiteral("[ Média műveletek ]"));
    // Buttons without a click handler, for the numbers that have no action on this screen.
    auto empty = [this](int n, const char* name) { return AddPlainButton(n, name); };
    sb_media_1 = empty(1, "sb_media_1");
    sb_media_2 = AddKeyButton(2, "sb_media_2", QStringLiteral("F2 - Média lementése"),
                              [this](QObject* s) { sb_media_2Click(s); });
    sb_media_3 = empty(3, "sb_media_3");
    sb_media_4 = AddKeyButton(4, "sb_media_4", QStringLiteral("F4 - Új média"),
                              [this](QObject* s) { sb_media_4Click(s); });
    sb_media_5 = empty(5, "sb_media_5");
    sb_media_6 = empty(6, "sb_media_6");
    sb_media_7 = empty(7, "sb_media_7");
    sb_media_8 = AddKeyButton(8, "sb_media_8", QStringLiteral("F8 - Média törlése"),
                              [this](QObject* s) { sb_media_8Click(s); });
    sb_media_9 = empty(9, "sb_media_9");
    sb_media_10 = empty(10, "sb_media_10");
    sb_media_11 = empty(11, "sb_media_11");
    sb_media_12 = empty(12, "sb_media_12");
}

void TFR_Media_Butt::sb_media_2Click(QObject*) {
    FR_Media->SaveMedia();
}

void TFR_Media_Butt::sb_media_4Click(QObject*) {
    FR_Media->NewMedia();
}

void TFR_Media_Butt::sb_media_8Click(QObject*) {
    FR_Media->DeleteMedia();
}
