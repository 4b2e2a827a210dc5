/*
 * Fills a tab widget with icon buttons read from a folder tree and writes the clicked icon's name
 * into the calling screen's edit. The caller uses Open to leave the folder, the edit and the
 * frames to return to, then shows this frame, which loads the icons if it has no tabs. m_buttons
 * and IconNames grow and empty together, so one index serves both. ShowIconPicture works apart
 * from the picker and turns a stored name back into a picture on a given button.
 */
#include "iconlist.h"

#include "controls.h"
#include "dataset.h"
#include "main.h"
#include "productgroups.h"
#include "sqlhelpers.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

TFR_IconList* FR_IconList = nullptr;
TFR_IconList_butt* FR_IconList_butt = nullptr;

TFR_IconList::TFR_IconList() : TFrameBase("TFR_IconList", "FR_IconList") {
    iconsQ = new DataSet(F_Main ? F_Main->DB : nullptr, this);
    iconsQ->setObjectName(QStringLiteral("iconsQ"));
    ::Panel(this, "p_ikon_cim", QStringLiteral("Ikonok"), QRect(0, 0, 676, 20));
    TC_IconList = PageControl(this, "TC_IconList", QRect(1, 22, 673, 624));
}

// Only stores the request: tabs already loaded stay until LoadIcons runs again, even when iconDir
// differs. The widgets are held in QPointers, so one destroyed in the meantime reads as null.
void TFR_IconList::Open(const QString& iconDir, QWidget* content, QWidget* buttons, QLineEdit* target) {
    IconDir = iconDir;
    ReturnContent = content;
    ReturnButtons = buttons;
    Target = target;
}

// QTabWidget::clear removes the pages without deleting them, so the sheets are deleted separately,
// and their child buttons go with them. The button pointers are dropped first, so none is left
// dangling.
void TFR_IconList::ClearGroups() {
    m_buttons.clear();
    TC_IconList->clear();
    qDeleteAll(Sheets);
    Sheets.clear();
    IconNames.clear();
}

void TFR_IconList::LoadIcons() {
    ClearGroups();
    const QDir folder(IconDir);
    const QFileInfoList groups =
        folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& group : groups) {
        if (group.fileName().startsWith(QLatin1Char('.')))
            continue;
        QString caption;
        QString err;
        // The folder's name serves as the text code. A failed select still gives a tab, with an
        // empty caption, and loading goes on.
        if (SqlSelect(
                iconsQ,
                Sql(QStringLiteral("select lt_text from kv_lng_text where lt_code = ? and lt_lngcode = ?"),
                    {group.fileName(), F_Main->LanguageCode}),
                err))
            caption = iconsQ->str(QStringLiteral("lt_text"));
        auto* sheet = new QWidget();
        Sheets << sheet;
        TC_IconList->addTab(sheet, caption);
        const QFileInfoList files = QDir(group.filePath())
                                        .entryInfoList({QStringLiteral("*.bmp")}, QDir::Files | QDir::Hidden,
                                                       QDir::Name | QDir::IgnoreCase);
        // Counts the buttons of this tab only, and skipped files do not advance it, so the grid
        // has no gaps.
        int n = 0;
        for (const QFileInfo& file : files) {
            if (file.fileName().startsWith(QLatin1Char('.')))
                continue;
            auto* button = new QPushButton(sheet);
            // Button n = 20 lands in column 3 of row 1, at x = 114, y = 38. A full row takes 17 x
            // 38 = 646 pixels of the 673 wide tab control.
            button->setGeometry((n % IconsPerRow) * IconSize, (n / IconsPerRow) * IconSize, IconSize,
                                IconSize);
            button->setFocusPolicy(Qt::NoFocus);
            QPixmap picture(file.filePath());
            button->setIcon(QIcon(picture));
            button->setIconSize(QSize(IconSize - 6, IconSize - 6));
            // Stored as the group folder's name, a backslash and the file name.
            IconNames << group.fileName() + QLatin1Char('\\') + file.fileName();
            // Unlike n, this index runs on across all tabs. The click handler captures it by
            // value, which holds because a reload deletes the buttons along with the names.
            const int index = IconNames.size() - 1;
            button->setProperty("tag", index);
            button->setToolTip(file.fileName());
            connect(button, &QPushButton::clicked, this, [this, index] { PickIcon(index); });
            m_buttons << button;
            ++n;
        }
    }
}

QPushButton* TFR_IconList::IconButton(int index) const {
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

// An index out of range does nothing and leaves the picker open. With no target the choice is
// dropped, but the caller's frames still come back.
void TFR_IconList::PickIcon(int index) {
    if (index < 0 || index >= IconNames.size())
        return;
    if (Target)
        Target->setText(IconNames[index]);
    F_Main->ShowFrames(ReturnContent, ReturnButtons);
}

void TFR_IconList::ReturnWithoutChoice() {
    F_Main->ShowFrames(ReturnContent, ReturnButtons);
}

// No tabs means never loaded, cleared with F8, or a folder without groups; in each case the folder
// is read on showing.
void TFR_IconList::FrameShown() {
    // A loaded picker is shown as it is, whoever opened it; F2 reloads it.
    if (TC_IconList->count() == 0)
        LoadIcons();
}

// The key handlers reach the picker through the global FR_IconList, which must be set before a key
// is used.
TFR_IconList_butt::TFR_IconList_butt() : TButtonFrameBase("TFR_IconList_butt", "FR_IconList_butt") {
    gb_ikonmuv = CreateGroup("gb_ikonmuv", QStringLiteral("[ Ikon műveletek ]"));
    sb_ikm_2 = AddKeyButton(2, "sb_ikm_2", QStringLiteral("F2 - Ikonok betöltése"),
                            [](QObject*) { FR_IconList->LoadIcons(); });
    sb_ikm_8 = AddKeyButton(8, "sb_ikm_8", QStringLiteral("F8 - Csoportok törlése"),
                            [](QObject*) { FR_IconList->ClearGroups(); });
    sb_ikm_9 = AddKeyButton(9, "sb_ikm_9", QStringLiteral("F9 - Nem választ"),
                            [](QObject*) { FR_IconList->ReturnWithoutChoice(); });
}

// ---- Icons -------------------------------------------------------------------------------------------

void ShowIconPicture(QAbstractButton* button, const QString& iconDir, const QString& storedName) {
    QString path = IconFilePath(iconDir, storedName);
    // The fallback name is appended directly, so iconDir must end with a separator. A file that
    // exists but cannot be read as a picture does not fall back to it and leaves the button
    // without an icon.
    if (storedName.isEmpty() || !QFileInfo(path).isFile())
        path = iconDir + QStringLiteral("noicon.bmp");
    QPixmap picture;
    if (QFileInfo(path).isFile())
        picture.load(path);
    button->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
    // Taken from the button's current size, so the button needs its final geometry before this
    // call.
    button->setIconSize(button->size() - QSize(6, 6));
    // Records the file really shown: the fallback's path when that was used, empty when there is
    // no picture.
    button->setProperty("iconFile", picture.isNull() ? QString() : path);
}
