#pragma once

// The rooms screen: the room list termekQ (every room of every club, the room list of every booking
// screen), the form of the current room with its controller and club pickers, and its button frame
// (F2 save, F4 new, F5 copy, F8 delete, and the timetables, controllers, rooms and class types screens).
// A saved capacity is carried into the timetable entries of the current and later weeks (RoomService).

#include "registerscreen.h"
#include "roomservice.h"

#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

class TFR_Termek : public TRegisterFrame {
    Q_OBJECT
public:
    TFR_Termek();
    ~TFR_Termek() override;

    KvPanel* p_termek_cim;
    DataSet* termekQ; // the register's query
    DbGrid* dbg_termek;
    QGroupBox* gb_terem;
    QLineEdit *e_terem_id, *e_terem_name, *e_terem_ferohely, *e_idoosztas;
    QPlainTextEdit* e_terem_megjegyzes;
    QCheckBox* cb_orarendben;
    QTimeEdit *dt_terem_nyit, *dt_terem_zar;
    QLineEdit *e_vezerlo_id, *e_vezerlo_name, *e_terem_klubid, *e_terem_klubname;

    // Opens the room list (at login); a database error is shown.
    void LoadRooms();
    // The current row in the edits (nothing while the list is closed).
    void ShowRoom();
    void NewRoom();
    // F5: the next save inserts the shown room as a new one.
    void CopyRoom();
    void SaveRoom();
    bool ValidateRoom();
    // The delete guard alone: true, with the "delref" line, when a table refers to the room.
    bool IsRoomReferenced(int roomId);
    // F8 after its question: the guarded delete.
    void DeleteRoom();

    // The record of the list's current row (what a picker reads after its pop-up).
    RoomRecord CurrentRoom() const;
    RoomService& Service();

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RoomForm form() const;
    std::unique_ptr<RoomService> m_service;
};

class TFR_Termekbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_Termekbutt();

    QPushButton *sb_tm_keres, *sb_tm_mentes, *sb_tm_uj, *sb_tm_masolas, *sb_tm_delete, *sb_t_orarend,
        *sb_t_vezbeall, *sb_t_termek, *sb_t_oratipusok;
};

extern TFR_Termek* FR_Termek;
extern TFR_Termekbutt* FR_Termekbutt;

// The room picker of an edit pair: a key in the name edit quick-locates over the room list (terem_id 30,
// terem_name 150) with the filter ("terem_orarendben=1" for group-class rooms, "" for every room), and
// puts the room's name and id into the edits; the room's other columns are then read through
// RoomService::RoomRow. True when the key was handled.
bool QuickLocateRoom(QWidget* nameEdit, QWidget* idEdit, const QKeyEvent* key, const QString& filter);
