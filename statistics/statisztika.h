#pragma once

// The list statistics screen (module button Ctrl+F2) and its button frame.
//
// A tree offers the definitions of the current language (statdefinition.h); a click on one reads it
// and runs it. A list statistic runs its preparatory statements, its query and its summary statement on
// the operator's connection, in that order, with the filter panels' values bound in place of the
// placeholders (statsql.h), and shows the rows in the grid; F7 prints them (rep.h), F9 exports them
// (statexport.h). A chart statistic loads its series into the main form's ChartSeries and draws them
// through the chart library; F6 prints the last series (grafprint.h). A run that fails shows the
// database's text and leaves nothing behind: the list and the sums are closed, the series emptied and
// the empty chart drawn, so that nothing prints or exports rows of the previous filters.
//
// Layout: a title bar, the filter bar with the panels that the definition names (wrapped when they do
// not fit on one line), the chart option bar in chart mode, then the tree beside the grid or the
// chart. The tree is 300 pixels wide, 30 when the mouse went over the grid or the chart, 0 when F3
// hid it; the grid and the chart take the rest.

#include "frame.h"
#include "statdefinition.h"
#include "statsql.h"

#include <QImage>
#include <QList>
#include <QString>

class DataSet;
class DbGrid;
class KvPanel;
class PickField;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFR_statisztika : public TFrameBase {
    Q_OBJECT
public:
    TFR_statisztika();
    ~TFR_statisztika() override;

    // ---- Components ---------------------------------------------------------------------------------
    KvPanel* p_stat_head;
    QLabel *l_stattitle, *l_stat_delay;
    KvPanel* p_stat_filter;
    KvPanel *p_onedate, *p_stat_date, *p_tanar, *p_felhasznalo, *p_arkat, *psf_raktar, *p_ugyfcsop, *p_cikk,
        *p_penztar, *p_klub;
    QLabel *l_onedate, *l_stat_date, *l_tanar, *l_felhasznalo, *l_arkat, *l_raktar, *l_ugyfcsop, *l_cikk,
        *l_penztar, *l_klub;
    QDateEdit *dt_one, *dt_stat_tol, *dt_stat_ig;
    QPushButton *sb_onedate, *sb_datefresh;
    QLineEdit *e_tanar_id, *e_tanar_name, *e_felhaszn, *e_felhaszn_name, *e_stat_arkatid, *e_stat_arkatname,
        *e_raktid, *e_raktname, *e_s_ucsop, *e_s_ucsopname, *e_scikk, *e_scikkname, *e_penztar,
        *e_penztar_name, *e_klubid, *e_klubname;
    QTreeWidget* tv_stat;
    DbGrid* dbg_stat;
    DataSet* statQ; // the list
    DataSet* sumQ;  // the summary statement's rows
    DataSet* temps; // runs the preparatory statements
    KvPanel* p_grafopt;
    QLabel* l_stat_title;
    QCheckBox *cb_point, *cb_line, *cb_lagrange, *cb_bezier;
    KvPanel* p_graf;
    QLabel* I_graf;

    // ---- The loaded definition ----------------------------------------------------------------------
    StatDefinition Definition; // read once by LoadDefinition; its path is the current definition
    QString LastOpened;        // the file last chosen in the tree
    QString DefinitionName;    // the chosen node's path without its first component
    bool FilterPresent = false;

    // ---- The tree -----------------------------------------------------------------------------------
    // The definition folder of the current language.
    QString DefinitionFolder() const;
    void BuildTree();
    void AddFolder(QTreeWidgetItem* parent, const QString& folder);
    static QString NodePath(const QTreeWidgetItem* node);
    void tv_statClick();
    // Reads the file, sets the filter bar and the mode up, and runs the statistic.
    void LoadDefinition(const QString& path);
    // Runs the loaded definition again with the filter values of now; nothing while none is loaded.
    void RefreshStatistic();

    // ---- A run --------------------------------------------------------------------------------------
    // The values of the filter panels (shown or not).
    StatFilterValues FilterValues() const;
    // The statement of a key of the definition with the filter values bound in its placeholders.
    // A placeholder glued to a word is refused on the message line, naming the file and the key.
    bool FillPlaceholders(const QString& text, const QString& key, Sql* out);
    // The preparatory statements, in order, on the operator's connection; false after a failure,
    // which is shown.
    bool RunPrepStatements();
    void LoadList();
    // F9: the grid's result into <home>/stat/<workstation>_<definition name>_stat.xlsx, then opened.
    void ExportToXls();
    // F7: the printed list.
    void PrintList();

    // ---- Charts -------------------------------------------------------------------------------------
    void LoadChart();
    // The chart of the series held, or the empty one when there is none.
    void RedrawChart();
    void DrawGraph();
    void DrawEmptyGraph();
    void DrawPrintGraph();
    void DrawEmptyPrintGraph();
    void cb_pointClick();
    // F6: the chart print.
    void PrintGraph();
    // The flags that the four curve boxes give.
    uint32_t CurveFlags() const;

    // ---- Layout -------------------------------------------------------------------------------------
    // F3: hides the tree or shows it 300 pixels wide, then draws the chart again.
    void ToggleTree();
    int TreeWidth() const { return m_treeWidth; }
    void SetTreeWidth(int width);

protected:
    void FrameShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFilterBar();
    KvPanel* pickPanel(const char* panel, const char* label, const QString& caption, const char* idEdit,
                       const char* nameEdit, QLabel** labelOut, QLineEdit** id, QLineEdit** name);
    void relayout();
    QList<KvPanel*> panels() const;
    // A failed run: the message is shown already; the list and sums are closed.
    void listFailed();
    // A failed chart load: the series are emptied and the empty chart drawn.
    void chartFailed();
    void showSeconds(double seconds);

    QList<PickField*> m_picks;
    int m_treeWidth = 300;
    bool m_chartReady = false; // the last chart load finished (F6 has a chart to print)
};

class TFR_statisztikabutt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_statisztikabutt();

    QGroupBox* gb_statmuv;
    QPushButton *sb_stat_1, *sb_stat_2, *sb_stat_3, *sb_stat_4, *sb_stat_5, *sb_stat_6, *sb_stat_7,
        *sb_stat_8, *sb_stat_9, *sb_stat_10, *sb_stat_11, *sb_stat_12;

    void sb_stat_1Click(QObject* sender);
    void sb_stat_2Click(QObject* sender);
    void sb_stat_10Click(QObject* sender);
    void sb_stat_11Click(QObject* sender);
    void sb_stat_12Click(QObject* sender);
};

extern TFR_statisztika* FR_statisztika;
extern TFR_statisztikabutt* FR_statisztikabutt;
