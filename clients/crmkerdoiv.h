#pragma once

// The questionnaire editor of the CRM module: questionnaires, the questions of the current one and
// the answer options of the current question, in three chained grids with their edits. Moving in a
// grid shows that row and loads the level below; a level without rows empties the levels below it.

#include "frame.h"
#include "questionnaires.h"

#include <memory>

class DataSet;
class DbGrid;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFR_CRM_Kerdoiv : public TFrameBase {
    Q_OBJECT
public:
    TFR_CRM_Kerdoiv();
    ~TFR_CRM_Kerdoiv() override;

    QGroupBox *gb_crm_kerdoivek, *gb_crm_kerdesek, *gb_crm_tipusok;
    DbGrid *dbg_crm_kerdoivek, *dbg_crm_kerdesek, *dbg_crm_tipusok;
    DataSet *kerdoivQ, *kerdesQ, *valaszQ;
    QLineEdit *e_crm_kerdoivid, *e_crm_kerdoivneve, *e_crm_kerdesid, *e_crm_tipusid, *e_crm_tipusszoveg;
    QPlainTextEdit* mem_crm_kerdes;
    QComboBox* c_crm_tipus;

    void LoadQuestionnaires();
    void LoadQuestions();
    void LoadAnswers();
    // The answer types of the current language, item n the type n; item 0 chosen.
    void LoadAnswerTypes();

    void kerdoivQAfterScroll();
    void kerdesQAfterScroll();
    void valaszQAfterScroll();

    void NewQuestionnaire();
    void SaveQuestionnaire();
    void NewQuestion();
    void SaveQuestion();
    void NewAnswer();
    void SaveAnswer();
    void DeleteQuestionnaire();
    void DeleteQuestion();
    void DeleteAnswer();

    QuestionnaireService& Service();

protected:
    // The answer types, then the questionnaires (and through them the current question with its type).
    void FrameShown() override;

private:
    bool load(DataSet* ds, const Sql& sql);
    bool readAgainAfter(bool ok);
    void clearQuestions();
    void clearAnswers();
    std::unique_ptr<QuestionnaireService> m_service;
};

class TFR_CRM_KerdoivButt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_CRM_KerdoivButt();

    QPushButton *sb_crmk_1, *sb_crmk_2, *sb_crmk_3, *sb_crmk_4, *sb_crmk_5, *sb_crmk_6, *sb_crmk_7,
        *sb_crmk_8, *sb_crmk_9;
};

extern TFR_CRM_Kerdoiv* FR_CRM_Kerdoiv;
extern TFR_CRM_KerdoivButt* FR_CRM_KerdoivButt;
