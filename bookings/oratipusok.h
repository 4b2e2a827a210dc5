#pragma once

// The class types screen: the list oratipQ (every class type by name, the class-type picker of the
// timetable grid), the form of the current class type with its two colour boxes, and its button frame
// (F2 save, F4 new, F5 copy, F8 delete, and the timetables, rooms and class types screens). The list's
// fourth column draws a sample of the type's look.

#include "classtypeservice.h"
#include "frame.h"

#include <memory>

class DataSet;
class DbGrid;
class KvPanel;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class WinColorBox;

class TFR_oratipusok : public TFrameBase {
    Q_OBJECT
public:
    TFR_oratipusok();
    ~TFR_oratipusok() override;

    KvPanel* p_oratipus_cim;
    DataSet* oratipQ;
    DbGrid* dbg_oratipusok;
    QGroupBox* gb_oratipus;
    QLineEdit *e_ora_id, *e_ora_name, *e_perc, *e_text_size;
    WinColorBox *cb_ora_color, *cb_ora_textcolor;
    QCheckBox *cb_bold, *cb_italic;

    // Opens the list (at login); a database error is shown.
    void LoadClassTypes();
    // The current row in the edits (nothing while the list is closed).
    void ShowClassType();
    void NewClassType();
    // F5: the next save stores the edited fields as a new class type.
    void CopyClassType();
    void SaveClassType();
    // The delete guard: true, with the "delref" line naming kv_hetiorarend, when the class type is used
    // by a timetable entry of any club and week, or the count failed.
    bool ClassTypeInUse(int id);
    // F8 after its question; nothing for id 0.
    void DeleteClassType();

    ClassTypeService& Service();

protected:
    void FrameShown() override;

private:
    std::unique_ptr<ClassTypeService> m_service;
};

class TFR_oratipusokbutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_oratipusokbutt();

    QPushButton *sb_otm_1, *sb_otm_2, *sb_otm_4, *sb_otm_5, *sb_otm_8, *sb_otm_9, *sb_otm_11, *sb_otm_12;
};

extern TFR_oratipusok* FR_oratipusok;
extern TFR_oratipusokbutt* FR_oratipusokbutt;
