/*
 * Edits questionnaires, their questions and the answer options in three levels, each a data set
 * with a grid and edits. The afterScroll handler of a level copies the current row into its edits
 * and then loads the level below by the id it has just put into the id box. Those read-only id
 * boxes are the state that loading, saving and deleting share, with "0" for a row not yet stored.
 * The statements run in QuestionnaireService; after one has run, its level is read again and the
 * chain refreshes what lies below. The button frame maps F1 to F9 to these operations.
 */
#include "crmkerdoiv.h"

#include "clientutil.h"
#include "controls.h"
#include "dataset.h"
#include "dbgrid.h"
#include "main.h"
#include "sqlhelpers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// Null at the start. The key actions below go through this pointer when a key is pressed, so it
// must be set by then.
TFR_CRM_Kerdoiv* FR_CRM_Kerdoiv = nullptr;
TFR_CRM_KerdoivButt* FR_CRM_KerdoivButt = nullptr;

TFR_CRM_Kerdoiv::TFR_CRM_Kerdoiv() : TFrameBase("TFR_CRM_Kerdoiv", "FR_CRM_Kerdoiv") {
    // The data sets take the connection here, so F_Main and its DB must exist before this frame is
    // built.
    kerdoivQ = new DataSet(F_Main->DB, this);
    kerdoivQ->setObjectName(QStringLiteral("kerdoivQ"));
    kerdesQ = new DataSet(F_Main->DB, this);
    kerdesQ->setObjectName(QStringLiteral("kerdesQ"));
    valaszQ = new DataSet(F_Main->DB, this);
    valaszQ->setObjectName(QStringLiteral("valaszQ"));

    // A label gets the same y as its edit and is moved down by 3, which centres its 16 pixels on
    // the 21 of the edit: for y 148 the label covers 151 to 167, the edit 148 to 169.
    auto label = [](QWidget* parent, const char* name, const QString& caption, int x, int y) {
        Label(parent, name, caption, QRect(x, y + 3, 110, 16));
    };

    gb_crm_kerdoivek = GroupBox(this, "gb_crm_kerdoivek", QStringLiteral("Kérdőívek"), QRect(2, 0, 672, 200));
    dbg_crm_kerdoivek = DBGrid(gb_crm_kerdoivek, "dbg_crm_kerdoivek", QRect(6, 18, 660, 124));
    dbg_crm_kerdoivek->setDataSet(kerdoivQ);
    dbg_crm_kerdoivek->setColumns({{QStringLiteral("ckf_id"), QStringLiteral("Id"), 50},
                                   {QStringLiteral("ckf_kerdoiv_neve"), QStringLiteral("Kérdőív neve"), 400},
                                   {QStringLiteral("ckf_datum"), QStringLiteral("Dátum"), 100},
                                   {QStringLiteral("ckf_login"), QStringLiteral("Felhasználó"), 100}});
    label(gb_crm_kerdoivek, "lc_crm_kerdoivid", QStringLiteral("Sorszám :"), 6, 148);
    e_crm_kerdoivid = Edit(gb_crm_kerdoivek, "e_crm_kerdoivid", QRect(120, 148, 60, 21));
    // The id comes only from the current row or from NewQuestionnaire(). Typing is barred because
    // saving and deleting take this box as the key of the row.
    e_crm_kerdoivid->setReadOnly(true);
    label(gb_crm_kerdoivek, "lc_crm_kerdoivneve", QStringLiteral("Kérdőív neve :"), 6, 172);
    e_crm_kerdoivneve = Edit(gb_crm_kerdoivek, "e_crm_kerdoivneve", QRect(120, 172, 546, 21));
    e_crm_kerdoivneve->setMaxLength(200);

    gb_crm_kerdesek = GroupBox(this, "gb_crm_kerdesek", QStringLiteral("Kérdések"), QRect(2, 202, 672, 248));
    dbg_crm_kerdesek = DBGrid(gb_crm_kerdesek, "dbg_crm_kerdesek", QRect(6, 18, 660, 120));
    dbg_crm_kerdesek->setDataSet(kerdesQ);
    dbg_crm_kerdesek->setColumns({{QStringLiteral("ck_id"), QStringLiteral("Id"), 50},
                                  {QStringLiteral("ck_kerdes"), QStringLiteral("Kérdés"), 500},
                                  {QStringLiteral("tipus"), QStringLiteral("Válaszadás típusa"), 100}});
    label(gb_crm_kerdesek, "lc_crm_kerdesid", QStringLiteral("Sorszám :"), 6, 144);
    e_crm_kerdesid = Edit(gb_crm_kerdesek, "e_crm_kerdesid", QRect(120, 144, 60, 21));
    e_crm_kerdesid->setReadOnly(true);
    label(gb_crm_kerdesek, "lc_crm_kerdes", QStringLiteral("Kérdés :"), 6, 168);
    mem_crm_kerdes = Memo(gb_crm_kerdesek, "mem_crm_kerdes", QRect(120, 168, 546, 48));
    label(gb_crm_kerdesek, "lc_crm_tipus", QStringLiteral("Válaszadás típusa :"), 6, 220);
    c_crm_tipus = ComboBox(gb_crm_kerdesek, "c_crm_tipus", QRect(120, 220, 250, 21));

    gb_crm_tipusok = GroupBox(this, "gb_crm_tipusok", QStringLiteral("Kérdések válaszadási lehetőségek"),
                              QRect(2, 452, 672, 194));
    dbg_crm_tipusok = DBGrid(gb_crm_tipusok, "dbg_crm_tipusok", QRect(6, 18, 660, 118));
    dbg_crm_tipusok->setDataSet(valaszQ);
    dbg_crm_tipusok->setColumns({{QStringLiteral("ckt_id"), QStringLiteral("Id"), 50},
                                 {QStringLiteral("ckt_szoveg"), QStringLiteral("Válasz"), 600}});
    label(gb_crm_tipusok, "lc_crm_tipusid", QStringLiteral("Sorszám :"), 6, 142);
    e_crm_tipusid = Edit(gb_crm_tipusok, "e_crm_tipusid", QRect(120, 142, 60, 21));
    e_crm_tipusid->setReadOnly(true);
    label(gb_crm_tipusok, "lc_crm_tipusszoveg", QStringLiteral("Szöveg :"), 6, 166);
    e_crm_tipusszoveg = Edit(gb_crm_tipusok, "e_crm_tipusszoveg", QRect(120, 166, 546, 21));
    e_crm_tipusszoveg->setMaxLength(250);

    // Connected last because the handlers write into the edits of their own level and of those
    // below, which must all exist by the first scroll.
    connect(kerdoivQ, &DataSet::afterScroll, this, &TFR_CRM_Kerdoiv::kerdoivQAfterScroll);
    connect(kerdesQ, &DataSet::afterScroll, this, &TFR_CRM_Kerdoiv::kerdesQAfterScroll);
    connect(valaszQ, &DataSet::afterScroll, this, &TFR_CRM_Kerdoiv::valaszQAfterScroll);
}

TFR_CRM_Kerdoiv::~TFR_CRM_Kerdoiv() = default;

// Built at the first call and then kept. Every caller gets the same object, so lastError() can be
// asked in a separate call after the statement.
QuestionnaireService& TFR_CRM_Kerdoiv::Service() {
    if (!m_service)
        m_service = std::make_unique<QuestionnaireService>(*F_Main->DB);
    return *m_service;
}

// ---- Loading and the chain of the three levels -------------------------------------------------------

bool TFR_CRM_Kerdoiv::load(DataSet* ds, const Sql& sql) {
    QString err;
    const bool rows = SqlSelect(ds, sql, err);
    // Only an error brings a message. An empty result returns false quietly, and the callers then
    // empty their level.
    if (!err.isEmpty())
        F_Main->ShowDbError(err);
    return rows;
}

// With rows, the chain relies on the data set's own afterScroll. Without them the handler is
// called by hand and goes by the state of the data set: no current row empties everything, while a
// row of an earlier result that is still open is shown again.
void TFR_CRM_Kerdoiv::LoadQuestionnaires() {
    if (!load(kerdoivQ, QuestionnaireService::QuestionnairesSql()))
        kerdoivQAfterScroll(); // no questionnaire: the levels below are emptied
}

void TFR_CRM_Kerdoiv::LoadQuestions() {
    const int id = WholeNumber(e_crm_kerdoivid->text());
    // Id 0 skips the select. This happens when F1 has started a new questionnaire and F8 then
    // deletes a question still on show: the reload finds "0" in the box and empties the level.
    if (id == 0 || !load(kerdesQ, QuestionnaireService::QuestionsSql(id, F_Main->LanguageCode)))
        clearQuestions();
}

void TFR_CRM_Kerdoiv::LoadAnswers() {
    const int id = WholeNumber(e_crm_kerdesid->text());
    if (id == 0 || !load(valaszQ, QuestionnaireService::AnswersSql(id)))
        clearAnswers();
}

// Emptying runs downwards: the answers go with the questions, so that none stays on show under a
// question that is gone.
void TFR_CRM_Kerdoiv::clearQuestions() {
    kerdesQ->close();
    e_crm_kerdesid->clear();
    mem_crm_kerdes->clear();
    clearAnswers();
}

void TFR_CRM_Kerdoiv::clearAnswers() {
    valaszQ->close();
    e_crm_tipusid->clear();
    e_crm_tipusszoveg->clear();
}

void TFR_CRM_Kerdoiv::kerdoivQAfterScroll() {
    if (!kerdoivQ->isOpen() || kerdoivQ->recNo() < 0) {
        e_crm_kerdoivid->clear();
        e_crm_kerdoivneve->clear();
        clearQuestions();
        return;
    }
    e_crm_kerdoivid->setText(kerdoivQ->str(QStringLiteral("ckf_id")));
    e_crm_kerdoivneve->setText(kerdoivQ->str(QStringLiteral("ckf_kerdoiv_neve")));
    // The old question is removed before the select, so it does not stand beside the id of the new
    // questionnaire while its questions are loading.
    e_crm_kerdesid->clear();
    mem_crm_kerdes->clear();
    LoadQuestions();
}

// Shows the current question and loads its answers. The id box must be filled before
// LoadAnswers(), which takes the question's id from there and not from the data set.
void TFR_CRM_Kerdoiv::kerdesQAfterScroll() {
    if (!kerdesQ->isOpen() || kerdesQ->recNo() < 0) {
        clearQuestions();
        return;
    }
    e_crm_kerdesid->setText(kerdesQ->str(QStringLiteral("ck_id")));
    mem_crm_kerdes->setPlainText(kerdesQ->str(QStringLiteral("ck_kerdes")));
    // The stored type is the position in the box: ck_tipus 2 chooses the third item.
    // SaveQuestion() writes the position back, so the order of the items must match the type
    // numbers.
    c_crm_tipus->setCurrentIndex(kerdesQ->toInt(QStringLiteral("ck_tipus")));
    e_crm_tipusid->clear();
    e_crm_tipusszoveg->clear();
    LoadAnswers();
}

// The last level of the chain: it fills its edits and loads nothing further.
void TFR_CRM_Kerdoiv::valaszQAfterScroll() {
    if (!valaszQ->isOpen() || valaszQ->recNo() < 0) {
        clearAnswers();
        return;
    }
    e_crm_tipusid->setText(valaszQ->str(QStringLiteral("ckt_id")));
    e_crm_tipusszoveg->setText(valaszQ->str(QStringLiteral("ckt_szoveg")));
}

void TFR_CRM_Kerdoiv::LoadAnswerTypes() {
    const QStringList types = Service().AnswerTypes(F_Main->LanguageCode);
    if (!Service().lastError().isEmpty())
        F_Main->ShowDbError(Service().lastError());
    c_crm_tipus->clear();
    c_crm_tipus->addItems(types);
    // Index -1 means no choice, the only valid state of a box without items.
    c_crm_tipus->setCurrentIndex(types.isEmpty() ? -1 : 0);
}

void TFR_CRM_Kerdoiv::FrameShown() {
    // Until the main form is ready and an operator is logged in, nothing is read and the frame
    // stays as it is.
    if (!F_Main->Ready || !F_Main->OperatorLoggedIn())
        return;
    // The answer types first: showing the current question then chooses its own type, which F4
    // writes back.
    LoadAnswerTypes();
    LoadQuestionnaires();
    dbg_crm_kerdoivek->setFocus();
}

// ---- New, save, delete ---------------------------------------------------------------------------------

void TFR_CRM_Kerdoiv::NewQuestionnaire() {
    // "0" turns the edits into a draft: saving passes id 0 to the service, and F7 does nothing. F4
    // and F6 do nothing either until the questionnaire has an id, since both ask for one. No row
    // is added to the data set, so moving in the grid overwrites the draft.
    e_crm_kerdoivid->setText(QStringLiteral("0"));
    e_crm_kerdoivneve->clear();
    e_crm_kerdoivneve->setFocus();
}

void TFR_CRM_Kerdoiv::NewQuestion() {
    e_crm_kerdesid->setText(QStringLiteral("0"));
    mem_crm_kerdes->clear();
    // A new question starts with type 0, or with no choice when no types were loaded.
    c_crm_tipus->setCurrentIndex(c_crm_tipus->count() > 0 ? 0 : -1);
    mem_crm_kerdes->setFocus();
}

void TFR_CRM_Kerdoiv::NewAnswer() {
    e_crm_tipusid->setText(QStringLiteral("0"));
    e_crm_tipusszoveg->clear();
    e_crm_tipusszoveg->setFocus();
}

// After a statement: its failure with a text is shown and ends the operation; otherwise (success, or a
// failure without a text) the level is read again.
bool TFR_CRM_Kerdoiv::readAgainAfter(bool ok) {
    // The argument is evaluated before the call, so the service has finished its statement and
    // lastError() still belongs to it.
    if (!ok && !Service().lastError().isEmpty()) {
        F_Main->ShowDbError(Service().lastError());
        return false;
    }
    return true;
}

// An empty name stops before the service is called. The id box is not set from the result of the
// save; it takes the id of the row that is current once the list has been read again.
void TFR_CRM_Kerdoiv::SaveQuestionnaire() {
    const QString name = e_crm_kerdoivneve->text();
    if (!name.isEmpty() && readAgainAfter(Service().SaveQuestionnaire(WholeNumber(e_crm_kerdoivid->text()),
                                                                      name, F_Main->LoginName)))
        LoadQuestionnaires();
}

void TFR_CRM_Kerdoiv::SaveQuestion() {
    const int questionnaire = WholeNumber(e_crm_kerdoivid->text());
    const QString text = mem_crm_kerdes->toPlainText();
    // A question needs a stored questionnaire to belong to and a text. Its own id may be 0, which
    // stands for a new question.
    if (questionnaire != 0 && !text.isEmpty() &&
        readAgainAfter(Service().SaveQuestion(WholeNumber(e_crm_kerdesid->text()), questionnaire, text,
                                              c_crm_tipus->currentIndex())))
        LoadQuestions();
}

void TFR_CRM_Kerdoiv::SaveAnswer() {
    const int question = WholeNumber(e_crm_kerdesid->text());
    const int questionnaire = WholeNumber(e_crm_kerdoivid->text());
    const QString text = e_crm_tipusszoveg->text();
    // An answer is saved with both the question's and the questionnaire's id, so neither may be 0;
    // only the answer's own id may.
    if (question != 0 && questionnaire != 0 && !text.isEmpty() &&
        readAgainAfter(
            Service().SaveAnswer(WholeNumber(e_crm_tipusid->text()), question, questionnaire, text)))
        LoadAnswers();
}

void TFR_CRM_Kerdoiv::DeleteQuestionnaire() {
    const int id = WholeNumber(e_crm_kerdoivid->text());
    // A draft with id 0 has no row to delete. After a deletion the reload shows the row that is
    // then current, and its questions and answers with it.
    if (id != 0 && readAgainAfter(Service().DeleteQuestionnaire(id)))
        LoadQuestionnaires();
}

void TFR_CRM_Kerdoiv::DeleteQuestion() {
    const int id = WholeNumber(e_crm_kerdesid->text());
    if (id != 0 && readAgainAfter(Service().DeleteQuestion(id)))
        LoadQuestions();
}

void TFR_CRM_Kerdoiv::DeleteAnswer() {
    const int id = WholeNumber(e_crm_tipusid->text());
    if (id != 0 && readAgainAfter(Service().DeleteAnswer(id)))
        LoadAnswers();
}

// ---- The button frame -------------------------------------------------------------------------------

TFR_CRM_KerdoivButt::TFR_CRM_KerdoivButt() : TButtonFrameBase("TFR_CRM_KerdoivButt", "FR_CRM_KerdoivButt") {
    CreateGroup("gb_crmkmuv", QStringLiteral("[ CRM kérdőív műveletek ]"));
    // One row for each function key. The position gives the key: row 0 is F1, row 8 is F9, so a
    // row moved here must move in the buttons array too.
    struct Key {
        const char* name;
        const char* caption;
        void (TFR_CRM_Kerdoiv::*action)();
    };
    const Key keys[] = {
        {"sb_crmk_1", "F1 - Új kérdőív", &TFR_CRM_Kerdoiv::NewQuestionnaire},
        {"sb_crmk_2", "F2 - Kérdőív mentése", &TFR_CRM_Kerdoiv::SaveQuestionnaire},
        {"sb_crmk_3", "F3 - Új kérdés", &TFR_CRM_Kerdoiv::NewQuestion},
        {"sb_crmk_4", "F4 - Kérdés mentése", &TFR_CRM_Kerdoiv::SaveQuestion},
        {"sb_crmk_5", "F5 - Új választípus", &TFR_CRM_Kerdoiv::NewAnswer},
        {"sb_crmk_6", "F6 - Választípus mentés", &TFR_CRM_Kerdoiv::SaveAnswer},
        {"sb_crmk_7", "F7 - Kérdőív törlése", &TFR_CRM_Kerdoiv::DeleteQuestionnaire},
        {"sb_crmk_8", "F8 - Kérdés törlése", &TFR_CRM_Kerdoiv::DeleteQuestion},
        {"sb_crmk_9", "F9 - Válasz törlése", &TFR_CRM_Kerdoiv::DeleteAnswer},
    };
    // Addresses of the members, so that the loop can store each new button in its own field.
    QPushButton** buttons[] = {&sb_crmk_1, &sb_crmk_2, &sb_crmk_3, &sb_crmk_4, &sb_crmk_5,
                               &sb_crmk_6, &sb_crmk_7, &sb_crmk_8, &sb_crmk_9};
    for (int i = 0; i < 9; ++i) {
        // The pointer is copied into the lambda because keys is local to the constructor, while
        // the buttons are pressed long after it has ended. The captions are plain char texts with
        // Hungarian accents, hence the decoding as UTF-8.
        const auto action = keys[i].action;
        *buttons[i] = AddKeyButton(i + 1, keys[i].name, QString::fromUtf8(keys[i].caption),
                                   [action](QObject*) { (FR_CRM_Kerdoiv->*action)(); });
    }
}
