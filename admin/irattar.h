#pragma once

// The document archive: a list, shared by every workstation, of files by their path with a
// description. "Új" picks a file, F1 adds it, F2 deletes the entry under the grid's cursor, F3 changes
// its description and F4 (or a double click) opens the file with the program that the desktop keeps
// for its type; a program or launcher is never started. Reached by Ctrl+F6 and by the CRM's F4.

#include "frame.h"

class DataSet;
class DbGrid;
class KvPanel;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFR_Irattar : public TFrameBase {
    Q_OBJECT
public:
    TFR_Irattar();

    KvPanel* p_irattar;
    QGroupBox* gb_irattar;
    QLabel *l_irattar_id, *l_irattar_utvonal, *l_irattar_megnevezes;
    QLineEdit* e_irattar_id;
    QLabel* kv_irattar_utvonal; // the path, shown
    QLineEdit* e_irattar_megnevezes;
    QPushButton* btn_irattar_tall; // "Új"
    DataSet* iratokQ;
    DbGrid* dbg_irattar_list;

    // Opens the list; the fields take its current row.
    void LoadDocuments();
    // "Új": the fields prepared for a new entry, and the file chosen.
    void NewDocument();
    void BrowseFile();
    void AddDocument();
    void DeleteDocument();
    void RenameDocument();
    void OpenDocument();

protected:
    void FrameShown() override;

private:
    void showCurrent();
    void clearFields();
};

class TFR_Irattar_Butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_Irattar_Butt();

    QGroupBox* gb_irattarmuv;
    QPushButton *sb_irattar_1, *sb_irattar_2, *sb_irattar_3, *sb_irattar_4;
};

extern TFR_Irattar* FR_Irattar;
extern TFR_Irattar_Butt* FR_Irattar_Butt;
