// The fingerprint control of the main form: Dactyra1 and the six methods through which the program
// enrols, identifies and removes fingers and shows the control's result codes.
//
// Every call runs on the main thread and waits for the fingerprint server inside the control, which
// runs the message loop meanwhile: timers and key handlers of the program run inside a fingerprint
// call. The methods here touch neither custQ nor LastError nor the shared SQL text, so a handler
// that runs inside a wait, or a caller that holds a query across a call, finds them as they were. A
// second fingerprint call from such a handler is refused before it changes anything of the control.

#include "main.h"

#include "applog.h"
#include "dactyra.h"

#include <QFile>
#include <exception>

using namespace DactyraTool;

namespace {

// The result codes that have a message of their own: the message key and its type.
struct FingerMessage {
    qint32 code;
    const char* key;
    int type;
};

constexpr FingerMessage FingerMessages[] = {
    {DactyraERROR_NONE, "finger_ok", 1},
    {DactyraERROR_USER_CANCEL, "fr_cancel", 1},
    {DactyraERROR_IDENTIFICATION_FAIL, "fr_nouser", 1},
    {DactyraERROR_NOT_INIT, "fre_ni", 0},
    {DactyraERROR_MEM_OVERFLOW, "fre_mow", 0},
    {DactyraERROR_SAVE_DB, "fre_dse", 0},
    {DactyraERROR_LOAD_DB, "fre_dle", 0},
    {DactyraERROR_INVALD_TEMPLATE, "fre_etm", 0},
    {DactyraERROR_OVER_LIMIT, "fre_ovl", 0},
    {DactyraERROR_SECUSEARCH_DLL_UNLOADED, "fre_flss", 0},
    {DactyraERROR_SECUSEARCHAPI_DLL_UNLOADED, "fre_flsa", 0},
    {DactyraERROR_ALREADY_IN_DB, "fre_fad", 0},
    {DactyraERROR_NOT_IN_DB, "fre_fnd", 0},
    // A call while another one waits, and a call into the control that failed with an exception.
    {DactyraERROR_BUSY, "fr_busy", 0},
    {TF_Main::FingerCallFailed, "fr_fail", 0},
};

} // namespace

// ---- The control ----------------------------------------------------------------------------------

void TF_Main::createFingerControl() {
    Dactyra1 = new Dactyra(this);
    Dactyra1->setObjectName(QStringLiteral("Dactyra1"));
    Dactyra1->InitNew();
    // The form's own settings of the kit; the saved data of the workstation may replace them.
    Dactyra1->setMaxFingersForEnroll(2);
    Dactyra1->setEnrollImageQuality(50);
    Dactyra1->setVerifyImageQuality(0);
    Dactyra1->setSecurityLevel(LEVEL_NORMAL);
}

QString TF_Main::FingerSettingsFile() const {
    return ExeDir + QStringLiteral("dactyra.json");
}

void TF_Main::LoadFingerSettings() {
    const QString file = FingerSettingsFile();
    if (!QFile::exists(file)) {
        if (!Dactyra1->SaveData(file))
            WriteLog(LogFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"),
                     QStringLiteral("Dactyra: cannot write ") + file);
        return;
    }
    if (!Dactyra1->LoadSavedData(file))
        WriteLog(LogFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"),
                 QStringLiteral("Dactyra: cannot read ") + file);
}

void TF_Main::setFingerServer() {
    Dactyra1->setRemoteHost(FingerHost);
    Dactyra1->setRemotePort(FingerPort());
}

void TF_Main::fingerCallFailed(const char* method, const QString& what, bool verbose) {
    WriteLog(LogFile, LoginName, QStringLiteral("Error"),
             QStringLiteral("Dactyra.%1: %2").arg(QString::fromLatin1(method), what));
    if (verbose)
        FingerResult(FingerCallFailed);
}

// ---- The six methods ------------------------------------------------------------------------------

qint32 TF_Main::FingerEnroll(qint32 fingerId, const QString& textKey) {
    if (Dactyra1->IsBusy()) {
        FingerResult(DactyraERROR_BUSY);
        return DactyraERROR_BUSY;
    }
    qint32 code = FingerCallFailed;
    try {
        setFingerServer();
        Dactyra1->setFkNumeric(fingerId);
        Dactyra1->setFkAlpha(textKey);
        Dactyra1->setRole(ROLE_USER);
        Dactyra1->setValidationFromAdmin(false);
        code = Dactyra1->Enroll();
    } catch (const std::exception& e) {
        fingerCallFailed("Enroll", QString::fromLocal8Bit(e.what()), false);
        code = FingerCallFailed;
    } catch (...) {
        fingerCallFailed("Enroll", QString(), false);
        code = FingerCallFailed;
    }
    FingerResult(code);
    return code;
}

int TF_Main::fingerIdentify(bool verbose) {
    if (Dactyra1->IsBusy()) {
        if (verbose)
            FingerResult(DactyraERROR_BUSY);
        return -1;
    }
    int result = -1;
    qint32 code = 0;
    try {
        setFingerServer();
        code = Dactyra1->Identify(false);
        // The server names the record; the kit compares the captured finger with the record's
        // template. A record that the finger does not match is no match: a server that answers for
        // another finger identifies nobody.
        if (code == 0 && !Dactyra1->LocalMatch())
            code = DactyraERROR_IDENTIFICATION_FAIL;
        if (code == 0)
            result = Dactyra1->FkNumeric();
    } catch (const std::exception& e) {
        fingerCallFailed("Identify", QString::fromLocal8Bit(e.what()), verbose);
        return -1;
    } catch (...) {
        fingerCallFailed("Identify", QString(), verbose);
        return -1;
    }
    if (verbose) {
        FingerResult(code);
        if (result != -1)
            AddMessage(QStringLiteral("%1 : %2").arg(GetLngText(QStringLiteral("fr_aokfr"))).arg(result), 1,
                       false);
    }
    return result;
}

int TF_Main::FingerIdentify() {
    return fingerIdentify(true);
}

int TF_Main::FingerIdentifySilent() {
    return fingerIdentify(false);
}

qint32 TF_Main::FingerRemove(qint32 fingerId) {
    if (Dactyra1->IsBusy()) {
        FingerResult(DactyraERROR_BUSY);
        return DactyraERROR_BUSY;
    }
    qint32 code = FingerCallFailed;
    try {
        setFingerServer();
        code = Dactyra1->RemoveFkNumeric(fingerId);
    } catch (const std::exception& e) {
        fingerCallFailed("RemoveFkNumeric", QString::fromLocal8Bit(e.what()), false);
        code = FingerCallFailed;
    } catch (...) {
        fingerCallFailed("RemoveFkNumeric", QString(), false);
        code = FingerCallFailed;
    }
    FingerResult(code);
    return code;
}

void TF_Main::FingerDisconnect() {
    if (!Dactyra1)
        return;
    Dactyra1->setRemoteHost(QString());
    Dactyra1->setRemotePort(0);
}

void TF_Main::FingerResult(qint32 code) {
    for (const FingerMessage& m : FingerMessages) {
        if (m.code == code) {
            AddMessage(QString::fromLatin1(m.key), m.type, true);
            return;
        }
    }
    AddMessage(QStringLiteral("%1 %2").arg(code).arg(GetLngText(QStringLiteral("fr_other"))), 0, false);
}
