#pragma once

// The instructor statistics (TFR_OraadokStat with TFR_OraadokStat_Butt), shown by F2 of the statistics
// screen: for a period, every instructor's held and not held classes and visitors (the summary), and
// the pay detail of the summary's current instructor with its total; the pay list of that instructor
// prints on A4 (TF_PrintBerezes). The figures are InstructorStatistics' (instructorstats.h).
//
// The screen shows only figures of one complete computation: when a step fails, the connection is
// lost or the instructor has no fee setting, the detail, the total and the memo's amounts are cleared
// and the message line says why, and the pay list prints nothing until a computation is complete.

#include "frame.h"
#include "instructorstats.h"

class DataSet;
class DbGrid;
class PickField;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFR_OraadokStat : public TFrameBase {
    Q_OBJECT
public:
    TFR_OraadokStat();

    QGroupBox* gb_orastat_szuro;
    QDateEdit *dtp_oraadostat_start, *dtp_oraadostat_stop;
    QPushButton* sb_orastat_refresh;
    QLineEdit *e_teacher_id, *e_teacher_name;
    DbGrid *dbg_osszesito, *dbg_reszletes;
    DataSet *osszegzettQ, *reszletesQ, *usersQ;
    QLineEdit* e_vegosszeg;

    // The refresh button (and Enter in the name edit): the period from the pickers, the instructor from
    // e_teacher_id; the summary and the detail in one unit.
    void sb_orastat_refreshClick();
    // The summary of the period; its row of the held instructor (else its first) becomes current.
    void BuildSummary();
    // The detail of the held instructor, with its pay.
    void BuildDetail();
    // Sums the detail's amounts into the total and the memo's items.
    void SumPay();
    // Previews the pay list of the summary's current instructor; only a complete computation prints.
    void PrintPayroll();

    // The period ("YYYYMMDD") and instructor of the last computation, and what it found.
    QString PeriodFrom() const { return m_from; }
    QString PeriodTo() const { return m_to; }
    int Instructor() const { return m_instructor; }
    const InstructorPay& Pay() const { return m_pay; }
    // Whether the figures shown are one complete computation (the pay list prints only then).
    bool Complete() const { return m_complete; }

protected:
    void FrameShown() override;

private:
    void osszegzettQAfterScroll();
    // Runs the work as the computation's unit; on failure clears the figures and shows why.
    bool compute(bool summary);
    bool readSummary(QString* error);
    bool readDetail(QString* error);
    void showDetail();
    void clearFigures(bool summaryToo);

    PickField* m_teacher = nullptr;
    QString m_from, m_to;
    int m_instructor = 0;
    InstructorPay m_pay;
    bool m_complete = false;
    bool m_building = false;
};

class TFR_OraadokStat_Butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_OraadokStat_Butt();
    QPushButton *sb_ost_1, *sb_ost_2;
};

extern TFR_OraadokStat* FR_OraadokStat;
extern TFR_OraadokStat_Butt* FR_OraadokStat_Butt;
