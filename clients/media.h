#pragma once

// The media register: the channels through which clients heard of the club (kv_media, one list for
// every club), whose id the client screen stores in u_media. Opened from the statistics screen; its
// button frame saves (F2), starts a new medium (F4) and deletes (F8, without a question).

#include "frame.h"
#include "registerscreen.h"

class DataSet;
class DbGrid;
class KvPanel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFR_Media : public TRegisterFrame {
    Q_OBJECT
public:
    TFR_Media();

    KvPanel* p_media_cim;
    QGroupBox* gb_media;
    QLabel* l_media;
    QLineEdit *e_media_id, *e_media_name;
    DataSet* mediaQ; // the register's query
    DbGrid* dbg_media;

    bool LoadMedia();
    void ShowMedia();
    void NewMedia();
    // Inserts (id 0) or renames the medium; an empty name does nothing and says nothing, success
    // says nothing either; a refusal of the database is shown with its text.
    void SaveMedia();
    // Deletes the medium of the id edit (nothing when it is empty). Clients that name it keep their
    // u_media: the client screen then shows no medium for them.
    void DeleteMedia();

protected:
    // The list is read again every time the screen is shown.
    void FrameShown() override;
};

class TFR_Media_Butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_Media_Butt();

    QGroupBox* gb_mediamuv;
    QPushButton *sb_media_1, *sb_media_2, *sb_media_3, *sb_media_4, *sb_media_5, *sb_media_6, *sb_media_7,
        *sb_media_8, *sb_media_9, *sb_media_10, *sb_media_11, *sb_media_12;

    void sb_media_2Click(QObject* sender);
    void sb_media_4Click(QObject* sender);
    void sb_media_8Click(QObject* sender);
};

extern TFR_Media* FR_Media;
extern TFR_Media_Butt* FR_Media_Butt;
