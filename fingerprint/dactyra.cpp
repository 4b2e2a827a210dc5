/*
 * Drives a fingerprint reader through a FingerprintKit and a remote matching service through a
 * DactyraServer, and keeps the settings of both in a JSON file. Enrolment captures a print, can
 * ask for an administrator's print as confirmation, and then sends the first print to the server.
 * Identification captures a print, lets the server match it, and queries the matched record for
 * its keys, role and stored print. Captures, server calls and prompts may run an event loop in
 * which the host deletes the control, so the code tests a QPointer to itself before it touches
 * members again. The public methods that use the reader or the server share one busy flag, which
 * is why enrolment calls the private identify() and not the public one.
 */
#include "dactyra.h"

#include "dactyraserver.h"
#include "wholefile.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

using namespace DactyraTool;

namespace {
// Names of the saved data, in the order they are written and read.
constexpr const char* KeyValidationFromAdmin = "ValidationFromAdmin";
constexpr const char* KeyDeviceTypeUser = "DeviceTypeUser";
constexpr const char* KeyDeviceTypeAdmin = "DeviceTypeAdmin";
constexpr const char* KeyDeviceIDUser = "DeviceIDUser";
constexpr const char* KeyDeviceIDAdmin = "DeviceIDAdmin";
constexpr const char* KeyRemoteHost = "RemoteHost";
constexpr const char* KeyRemotePort = "RemotePort";
constexpr const char* KeyRemoteTimeOut = "RemoteTimeOut";
constexpr const char* KeyIdentifyDisplayMode = "IdentifyDisplayMode";
constexpr const char* KeyMaxFingersForEnroll = "MaxFingersForEnroll";
constexpr const char* KeyEnrollImageQuality = "EnrollImageQuality";
constexpr const char* KeyVerifyImageQuality = "VerifyImageQuality";
constexpr const char* KeySecurityLevel = "SecurityLevel";

// Throws instead of cutting the number down: a plain cast would turn 40000 into -25536 without
// notice.
qint16 to16(qint32 value, const char* name) {
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        throw std::overflow_error(std::string("Dactyra: ") + name + " does not fit in 16 bits");
    return qint16(value);
}

// A whole number of the type's range, or no value.
template <typename T> std::optional<T> wholeNumber(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is tested before the cast because converting a double outside the target type is
    // undefined. With qint16, 2.5 and 40000 both give no value, while 300 passes.
    if (std::floor(d) != d || d < double(std::numeric_limits<T>::min()) ||
        d > double(std::numeric_limits<T>::max()))
        return std::nullopt;
    return T(d);
}

// One saved value: missing gives the default; present but unreadable leaves the field as it is.
template <typename T, typename F>
void readValue(const QJsonObject& obj, const char* key, T defaultValue, F set,
               std::optional<T> (*read)(const QJsonValue&)) {
    // An absent key is undefined, so an empty object gives the default for every value read this
    // way. A JSON null is present but of the wrong type, so it leaves the field alone.
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isUndefined()) {
        set(defaultValue);
        return;
    }
    if (auto value = read(v))
        set(*value);
}

// Takes JSON true and false and nothing else; toBool() alone would turn a number or a text into
// false and hide that the value was unreadable.
std::optional<bool> readBool(const QJsonValue& v) {
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<QString> readText(const QJsonValue& v) {
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// An empty string counts as no payload, but a number 0 does not.
bool isEmptyPayload(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return true;
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

// Marks a control busy for one method. Every method runs alone: a call that arrives while another
// one waits (from a handler that ran in the wait's event loop) is refused and changes nothing.
class BusyFlag {
public:
    // The caller must have found the flag clear. The destructor clears it without remembering its
    // earlier state, so a second BusyFlag over one already set would release the control too
    // early.
    BusyFlag(bool& flag, QObject* owner) : m_owner(owner), m_flag(flag) { m_flag = true; }
    ~BusyFlag() {
        if (m_owner) // the host may have deleted the control during the call
            m_flag = false;
    }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    // Becomes null when the control is destroyed. m_flag then refers to a member that is gone, so
    // the destructor has to ask here before writing.
    QPointer<QObject> m_owner;
    bool& m_flag;
};
} // namespace

Dactyra::Dactyra(QObject* parent) : Dactyra(CreateFingerprintKit(), parent) {}

// A null kit is replaced by one from the factory, so the other methods can use m_kit without a
// test.
Dactyra::Dactyra(std::unique_ptr<FingerprintKit> kit, QObject* parent)
    : QObject(parent), m_kit(std::move(kit)) {
    if (!m_kit)
        m_kit = CreateFingerprintKit();
    create();
}

// The two fingers set here stay in force until saved data or the host sets another number, because
// loading has no default for the kit's values.
void Dactyra::create() {
    m_kit->EnumerateDevice();
    m_server = new DactyraServer(this);
    m_kit->setMaxFingersForEnroll(2);
    m_kit->SetSkinResource(QString::fromLatin1(SkinUser));
}

Dactyra::~Dactyra() {
    // Each step on its own; a failure of one does not keep the others from running.
    if (m_server)
        m_server->Disconnect();
    // An exception that left the destructor would end the program, so both closing steps swallow
    // theirs. The kit is released last because both steps need it.
    try {
        m_kit->CloseDevice(m_DeviceTypeAdmin, m_DeviceIDAdmin);
    } catch (...) {
    }
    try {
        m_kit->CloseDevice(m_DeviceTypeUser, m_DeviceIDUser);
    } catch (...) {
    }
    m_kit.reset();
}

// --- Start and saved data

void Dactyra::InitNew() {
    // Start without saved data. It sets just the three remote values, through the setters, so that
    // the server object has them before Initialize().
    applyDefaults();
    m_server->Initialize();
}

void Dactyra::applyDefaults() {
    setRemotePort(DefaultRemotePort);
    setRemoteHost(QString::fromLatin1(DefaultRemoteHost));
    setRemoteTimeOut(DefaultRemoteTimeOut);
}

// A missing file is a normal first start and returns true. A file that cannot be opened or parsed,
// or holds no object, returns false, but the defaults are still applied and the server object is
// still initialized.
bool Dactyra::LoadSavedData(const QString& file) {
    QJsonObject obj;
    bool readable = true;
    if (QFile::exists(file)) {
        QFile f(file);
        QJsonParseError err{};
        QJsonDocument doc;
        if (f.open(QIODevice::ReadOnly))
            doc = QJsonDocument::fromJson(f.readAll(), &err);
        if (!f.isOpen() || err.error != QJsonParseError::NoError || !doc.isObject())
            readable = false;
        else
            obj = doc.object();
    }

    // These reads set the members directly, not through the setters; the server object receives
    // its three values together further down.
    readValue<bool>(
        obj, KeyValidationFromAdmin, true, [this](bool v) { m_ValidationFromAdmin = v; }, readBool);
    readValue<qint32>(
        obj, KeyDeviceTypeUser, AUTO, [this](qint32 v) { m_DeviceTypeUser = DeviceType(v); },
        wholeNumber<qint32>);
    readValue<qint32>(
        obj, KeyDeviceTypeAdmin, AUTO, [this](qint32 v) { m_DeviceTypeAdmin = DeviceType(v); },
        wholeNumber<qint32>);
    readValue<qint16>(
        obj, KeyDeviceIDUser, 0, [this](qint16 v) { m_DeviceIDUser = v; }, wholeNumber<qint16>);
    readValue<qint16>(
        obj, KeyDeviceIDAdmin, 0, [this](qint16 v) { m_DeviceIDAdmin = v; }, wholeNumber<qint16>);
    readValue<QString>(
        obj, KeyRemoteHost, QString::fromLatin1(DefaultRemoteHost),
        [this](const QString& v) { m_RemoteHost = v; }, readText);
    readValue<qint32>(
        obj, KeyRemotePort, DefaultRemotePort, [this](qint32 v) { m_RemotePort = v; }, wholeNumber<qint32>);
    readValue<qint16>(
        obj, KeyRemoteTimeOut, DefaultRemoteTimeOut, [this](qint16 v) { m_RemoteTimeOut = v; },
        wholeNumber<qint16>);
    readValue<qint32>(
        obj, KeyIdentifyDisplayMode, CAPTURE_DISPLAY_ON,
        [this](qint32 v) { m_IdentifyDisplayMode = IdentifyDisplayModeType(v); }, wholeNumber<qint32>);

    // The kit settings have no default: a missing one leaves the kit's own value.
    const auto kitValue = [&obj](const char* key, const std::function<void(qint32)>& set) {
        // A missing key gives an undefined value, which is no number, so the setter is not called.
        if (auto v = wholeNumber<qint32>(obj.value(QLatin1String(key))))
            set(*v);
    };
    kitValue(KeyMaxFingersForEnroll, [this](qint32 v) { m_kit->setMaxFingersForEnroll(v); });
    kitValue(KeyEnrollImageQuality, [this](qint32 v) { m_kit->setEnrollImageQuality(v); });
    kitValue(KeyVerifyImageQuality, [this](qint32 v) { m_kit->setVerifyImageQuality(v); });
    kitValue(KeySecurityLevel, [this](qint32 v) { m_kit->setSecurityLevel(v); });

    // Port, host and time-out must be handed over before Initialize(), as in InitNew().
    m_server->setRemotePort(m_RemotePort);
    m_server->setRemoteHost(m_RemoteHost);
    m_server->setRemoteTimeOut(m_RemoteTimeOut);
    m_server->Initialize();
    return readable;
}

// Writes a setting only when it differs from its default. The defaults compared here must stay
// equal to those in LoadSavedData(): if just one side changed, an omitted key would come back as
// another value.
bool Dactyra::SaveData(const QString& file) const {
    QJsonObject obj;
    if (m_ValidationFromAdmin != true)
        obj.insert(QLatin1String(KeyValidationFromAdmin), m_ValidationFromAdmin);
    if (m_DeviceTypeUser != AUTO)
        obj.insert(QLatin1String(KeyDeviceTypeUser), qint32(m_DeviceTypeUser));
    if (m_DeviceTypeAdmin != AUTO)
        obj.insert(QLatin1String(KeyDeviceTypeAdmin), qint32(m_DeviceTypeAdmin));
    if (m_DeviceIDUser != 0)
        obj.insert(QLatin1String(KeyDeviceIDUser), m_DeviceIDUser);
    if (m_DeviceIDAdmin != 0)
        obj.insert(QLatin1String(KeyDeviceIDAdmin), m_DeviceIDAdmin);
    if (m_RemoteHost != QLatin1String(DefaultRemoteHost))
        obj.insert(QLatin1String(KeyRemoteHost), m_RemoteHost);
    if (m_RemotePort != DefaultRemotePort)
        obj.insert(QLatin1String(KeyRemotePort), m_RemotePort);
    if (m_RemoteTimeOut != DefaultRemoteTimeOut)
        obj.insert(QLatin1String(KeyRemoteTimeOut), m_RemoteTimeOut);
    if (m_IdentifyDisplayMode != CAPTURE_DISPLAY_ON)
        obj.insert(QLatin1String(KeyIdentifyDisplayMode), qint32(m_IdentifyDisplayMode));
    // Written even when unchanged, because loading has no default to fall back on for these four.
    obj.insert(QLatin1String(KeyMaxFingersForEnroll), m_kit->MaxFingersForEnroll());
    obj.insert(QLatin1String(KeyEnrollImageQuality), m_kit->EnrollImageQuality());
    obj.insert(QLatin1String(KeyVerifyImageQuality), m_kit->VerifyImageQuality());
    obj.insert(QLatin1String(KeySecurityLevel), m_kit->SecurityLevel());

    // Whole or not at all: a failed write keeps the saved data as it was.
    return WriteFileWhole(file, QJsonDocument(obj).toJson(QJsonDocument::Indented));
}

// --- Properties

qint16 Dactyra::CaptureTimeout() const {
    return to16(m_kit->CaptureTimeout(), "CaptureTimeout");
}
void Dactyra::setCaptureTimeout(qint16 v) {
    m_kit->setCaptureTimeout(v);
}
qint16 Dactyra::EnrollImageQuality() const {
    return to16(m_kit->EnrollImageQuality(), "EnrollImageQuality");
}
void Dactyra::setEnrollImageQuality(qint16 v) {
    m_kit->setEnrollImageQuality(v);
}
qint16 Dactyra::VerifyImageQuality() const {
    return to16(m_kit->VerifyImageQuality(), "VerifyImageQuality");
}
void Dactyra::setVerifyImageQuality(qint16 v) {
    m_kit->setVerifyImageQuality(v);
}
qint16 Dactyra::MaxFingersForEnroll() const {
    return to16(m_kit->MaxFingersForEnroll(), "MaxFingersForEnroll");
}
void Dactyra::setMaxFingersForEnroll(qint16 v) {
    m_kit->setMaxFingersForEnroll(v);
}
// The enum needs its namespace here, since inside the class the method of the same name hides it.
DactyraTool::SecurityLevel Dactyra::SecurityLevel() const {
    return DactyraTool::SecurityLevel(m_kit->SecurityLevel());
}
void Dactyra::setSecurityLevel(DactyraTool::SecurityLevel v) {
    m_kit->setSecurityLevel(v);
}

// The value is kept twice: the member is what SaveData() writes, the server object's copy is what
// the connection settings use. Changing the member alone would leave the two apart.
void Dactyra::setRemotePort(qint32 v) {
    m_RemotePort = v;
    m_server->setRemotePort(v);
}

void Dactyra::setRemoteHost(const QString& v) {
    m_RemoteHost = v;
    m_server->setRemoteHost(v);
}

void Dactyra::setRemoteTimeOut(qint16 v) {
    m_RemoteTimeOut = v;
    m_server->setRemoteTimeOut(v);
}

// Goes to the server object alone; the control keeps no copy, and SaveData() does not write it.
void Dactyra::setAnswerQuietInterval(int ms) {
    m_server->setQuietInterval(ms);
}

// --- Methods

qint32 Dactyra::Enroll() {
    // Refused before anything changes, so the running method keeps its state. Otherwise the result
    // is the kit's error, a cancel code when the control was deleted, the failed confirmation, or
    // the server's own answer.
    if (m_busy)
        return DactyraERROR_BUSY;
    BusyFlag busy(m_busy, this);
    QPointer<Dactyra> self(this);
    // Copied so that the reader closed is the one that was opened, even if the host changes the
    // device settings while the capture waits.
    const qint32 type = m_DeviceTypeUser;
    const qint32 id = m_DeviceIDUser;

    m_kit->OpenDevice(type, id);
    qint32 code = m_kit->ErrorCode();
    if (code == 0) {
        m_FIR.clear();
        if (isEmptyPayload(m_PayLoad))
            m_PayLoad = QVariant();
        try {
            m_kit->Enroll(m_PayLoad);
        } catch (...) {
            // An error while closing is swallowed so that the caller gets the exception of the
            // capture itself. If the control is gone, its kit is gone too and there is nothing to
            // close.
            if (self) {
                try {
                    m_kit->CloseDevice(type, id);
                } catch (...) {
                }
            }
            throw;
        }
        if (!self)
            return DactyraERROR_USER_CANCEL;
        // Read before CloseDevice(), which may set an error code of its own.
        code = m_kit->ErrorCode();
        m_kit->CloseDevice(type, id);
    }
    // A capture that failed or was cancelled sends nothing to the server.
    if (code != 0)
        return code;

    // Copied out before the confirmation, because identify() resets the keys, role and print held
    // in members, and the administrator's capture replaces the print held by the kit. Without the
    // copies the administrator's print would be enrolled.
    const QString fir = m_kit->FIRTextData();
    const qint32 fkNumeric = m_FkNumeric;
    const QString fkAlpha = m_FkAlpha;
    const qint32 role = m_Role;

    bool confirmed = true;
    if (m_ValidationFromAdmin) {
        m_kit->SetSkinResource(QString::fromLatin1(SkinAdmin));
        // Puts the user skin back on every way out of this block, exceptions included. It swallows
        // its own exceptions because it may run while another one is in flight.
        auto skinBack = qScopeGuard([&] {
            if (self) {
                try {
                    m_kit->SetSkinResource(QString::fromLatin1(SkinUser));
                } catch (...) {
                }
            }
        });
        for (;;) {
            // The public Identify() would answer busy here, as this method already holds the flag.
            // Any result other than the administrator code, be it a cancelled capture, a server
            // error or 0 for an ordinary user, leads to the retry question.
            const qint32 r = identify(true);
            if (!self)
                return DactyraERROR_ADMIN_VALIDATION;
            if (r == DactyraERROR_IS_TOPADMIN)
                break;
            const bool retry = askValidationRetry();
            if (!self)
                return DactyraERROR_ADMIN_VALIDATION;
            if (!retry) {
                confirmed = false;
                break;
            }
        }
    } else {
        m_kit->SetSkinResource(QString::fromLatin1(SkinUser));
    }
    if (!confirmed)
        return DactyraERROR_ADMIN_VALIDATION;

    // The confirmation left the administrator's print in m_FIR, so the enrolled one is put back.
    // After a confirmation the key and role members stay reset; the server gets the copies.
    m_FIR = fir;
    return m_server->EnrollFIR(fir, fkNumeric, fkAlpha, role, true);
}

qint32 Dactyra::Identify(bool CheckTopAdmin) {
    if (m_busy)
        return DactyraERROR_BUSY;
    BusyFlag busy(m_busy, this);
    return identify(CheckTopAdmin);
}

// Expects the busy flag to be held by the caller. The old results are cleared first, so a failed
// attempt cannot leave the previous person's keys, role or payload behind. When checking for an
// administrator, 0 means that the print was matched but the role is an ordinary user's.
qint32 Dactyra::identify(bool checkTopAdmin) {
    m_Role = ROLE_USER;
    m_FIR.clear();
    m_PayLoad = QVariant();
    m_FkAlpha.clear();
    m_FkNumeric = 0;
    m_localMatch = false;

    const qint32 type = checkTopAdmin ? m_DeviceTypeAdmin : m_DeviceTypeUser;
    const qint32 id = checkTopAdmin ? m_DeviceIDAdmin : m_DeviceIDUser;
    QPointer<Dactyra> self(this);

    // Everything after opening the reader; the reader is closed afterwards whatever happened.
    const auto run = [&]() -> qint32 {
        // A failed OpenDevice() skips the capture, and its code is returned by the test below.
        if (m_kit->ErrorCode() == 0) {
            m_kit->setWindowStyle(m_IdentifyDisplayMode);
            m_kit->Capture();
            if (!self)
                return DactyraERROR_USER_CANCEL;
        }
        if (const qint32 code = m_kit->ErrorCode(); code != 0)
            return code;

        m_FIR = m_kit->FIRTextData();
        const qint32 result = m_server->IdentifyFIR(m_FIR);
        if (!self || result != 0)
            return result;

        // A role outside its range, or bytes still arriving after the last answer was taken, mean
        // that the answers may have been split or shifted against their questions: nobody is
        // identified on them.
        const auto roleInRange = [](qint32 r) { return r >= ROLE_USER && r <= ROLE_TOP_ADMIN; };
        if (checkTopAdmin) {
            const DactyraReply role = m_server->Role();
            if (!self || !role.ok())
                return role.error;
            if (!roleInRange(role.number) || !m_server->StaysInStep())
                return DactyraERROR_SERVER_BAD_ANSWER;
            // Both administrator roles give the same code, so an ordinary administrator can
            // confirm an enrolment too.
            return role.number == ROLE_ADMIN || role.number == ROLE_TOP_ADMIN
                       ? qint32(DactyraERROR_IS_TOPADMIN)
                       : 0;
        }

        // The queries answer for the record that this identification matched, on its connection.
        const DactyraReply alpha = m_server->FkAlpha();
        if (!self || !alpha.ok())
            return alpha.error;
        const DactyraReply numeric = m_server->FkNumeric();
        if (!self || !numeric.ok())
            return numeric.error;
        const DactyraReply role = m_server->Role();
        if (!self || !role.ok())
            return role.error;
        const DactyraReply enrolled = m_server->FIR();
        if (!self || !enrolled.ok())
            return enrolled.error;
        if (!roleInRange(role.number) || !m_server->StaysInStep() || !self)
            return DactyraERROR_SERVER_BAD_ANSWER;
        // The answers stay in locals until all four have arrived and the role has passed its
        // check. A failure at the third query, for example, leaves the members reset and not half
        // filled.
        m_FkAlpha = alpha.text;
        m_FkNumeric = numeric.number;
        m_Role = DactyraTool::Role(role.number);

        // The local comparison decides the payload; whether it matched is kept for the host.
        m_kit->VerifyMatch(m_FIR, enrolled.text);
        // A local mismatch does not change the result: the server's match still returns 0 with
        // keys and role set, while m_localMatch is false and the payload stays empty.
        m_localMatch = m_kit->ErrorCode() == 0 && m_kit->IsMatched();
        if (m_kit->IsMatched() && m_kit->IsPayload())
            m_PayLoad = m_kit->PayloadData();
        return 0;
    };

    // Outside the try block, so if opening itself throws, no close is attempted.
    m_kit->OpenDevice(type, id);
    qint32 result = 0;
    try {
        result = run();
    } catch (...) {
        if (self) {
            try {
                m_kit->CloseDevice(type, id);
            } catch (...) {
            }
        }
        throw;
    }
    // Reached also when opening or capturing ended with an error code, so the reader is closed
    // then as well.
    if (self)
        m_kit->CloseDevice(type, id);
    return result;
}

bool Dactyra::askValidationRetry() {
    // A prompt supplied by the host takes precedence over the message box, and its answer is used
    // as it is.
    if (m_validationPrompt)
        return m_validationPrompt();
    // Widgets need a QApplication. In a program without one the answer is no, which ends the loop
    // in Enroll() instead of asking for ever.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(Title), QString::fromLatin1(ValidationText),
                    QMessageBox::Retry | QMessageBox::Cancel);
    return box.exec() == QMessageBox::Retry;
}

qint32 Dactyra::RemoveFIR(const QString& strFIR) {
    // The removals follow the same rule as the captures: while another method waits, the request
    // is refused and does not reach the server.
    if (m_busy)
        return DactyraERROR_BUSY;
    BusyFlag busy(m_busy, this);
    return m_server->RemoveFIR(strFIR);
}

qint32 Dactyra::RemoveFkAlpha(const QString& strKey) {
    if (m_busy)
        return DactyraERROR_BUSY;
    // The return value is computed before this object is destroyed, so the control stays busy for
    // the whole server call.
    BusyFlag busy(m_busy, this);
    return m_server->RemoveKeyAlpha(strKey);
}

qint32 Dactyra::RemoveFkNumeric(qint32 lngKey) {
    if (m_busy)
        return DactyraERROR_BUSY;
    BusyFlag busy(m_busy, this);
    // The server's code is passed on unchanged. The members keep what the last identification set,
    // even if they belong to the record just removed.
    return m_server->RemoveKeyNumeric(lngKey);
}
