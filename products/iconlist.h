#pragma once

// The icon picker: the bitmaps of the icon folder as buttons, one tab per group folder, 17 to a row.
// The product and product group screens open it for their icon edit; a click puts the icon's name
// ("group folder\file") into that edit and shows the caller's pair again.

#include "frame.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class DataSet;
class QAbstractButton;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TFR_IconList : public TFrameBase {
    Q_OBJECT
public:
    TFR_IconList();

    static constexpr int IconSize = 38;
    static constexpr int IconsPerRow = 17;

    QTabWidget* TC_IconList;
    DataSet* iconsQ; // the caption of a group folder in the current language

    // Set by the caller before the picker is shown.
    QString IconDir;
    QPointer<QWidget> ReturnContent, ReturnButtons;
    QPointer<QLineEdit> Target;
    // The tab sheets, and the names of the icons loaded in loading order (each button's tag is its
    // index here).
    QList<QWidget*> Sheets;
    QStringList IconNames;

    // Sets the folder (ending with a separator), the pair to return to and the edit that receives the
    // choice (may be null).
    void Open(const QString& iconDir, QWidget* content, QWidget* buttons, QLineEdit* target);
    // Rebuilds every tab from the folder: one tab per sub-folder, one button per "*.bmp" in it, both
    // by name; names beginning with "." are skipped.
    void LoadIcons();
    void ClearGroups();
    // A click on the icon of that index: its name into the target, back to the caller.
    void PickIcon(int index);
    // Back to the caller without a choice.
    void ReturnWithoutChoice();
    // The button of an icon, by its index.
    QPushButton* IconButton(int index) const;

protected:
    void FrameShown() override;

private:
    QList<QPushButton*> m_buttons;
};

class TFR_IconList_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_IconList_butt();

    QGroupBox* gb_ikonmuv;
    QPushButton *sb_ikm_2, *sb_ikm_8, *sb_ikm_9;
};

extern TFR_IconList* FR_IconList;
extern TFR_IconList_butt* FR_IconList_butt;

// Shows on the button the picture of the icon folder's file (a stored name "group\file"), else the
// folder's "noicon.bmp", else no picture.
void ShowIconPicture(QAbstractButton* button, const QString& iconDir, const QString& storedName);
