#pragma once

#include "dactyra_export.h"
#include "dactyratool.h"
#include "fingerprintkit.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class DactyraServer;

// The fingerprint control. Its host keeps one instance for its whole run and calls it on its
// user-interface thread; every method is synchronous and returns a result code of
// DactyraTool::Dactyra_Error (or passes on another number that the kit or the server gave).
//
// - Enroll captures a finger through the fingerprint kit, optionally lets an administrator confirm
//   with his own finger, and stores the template with FkNumeric, FkAlpha and Role on the
//   fingerprint server. Only a result of 0 means the server stored it: store the fingerprint id
//   that was sent as FkNumeric only then.
// - Identify captures a finger and asks the server for the matching record; on 0, FkNumeric,
//   FkAlpha and Role hold its keys. Any other result leaves them 0, "" and 0.
// - RemoveFIR, RemoveFkAlpha and RemoveFkNumeric remove enrolled templates on the server.
//
// FkNumeric is one key space on the server: whatever the host enrols under a number (a client's
// fingerprint id, an operator's) is what Identify gives back for that finger. Keeping clients' and
// operators' numbers apart is the host's task.
//
// While the control waits for the server it runs a local event loop, so the host's timers and
// other handlers run inside a call. A second call that arrives from such a handler is refused with
// DactyraERROR_BUSY and changes nothing; the first call goes on undisturbed.
//
// A failing call into the kit itself (FingerprintKitError) and a kit setting that does not fit the
// 16-bit property (std::overflow_error) end a method with that exception instead of a code.
//
// Saved data: InitNew starts a control without saved data; LoadSavedData starts it from the
// host's settings file; SaveData writes that file.
class DACTYRA_EXPORT Dactyra : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Version READ Version)
    Q_PROPERTY(QString FIR READ FIR)
    Q_PROPERTY(qint16 DeviceIDUser READ DeviceIDUser WRITE setDeviceIDUser)
    Q_PROPERTY(DactyraTool::DeviceType DeviceTypeUser READ DeviceTypeUser WRITE setDeviceTypeUser)
    Q_PROPERTY(DactyraTool::IdentifyDisplayModeType IdentifyDisplayMode READ IdentifyDisplayMode WRITE
                   setIdentifyDisplayMode)
    Q_PROPERTY(qint16 DeviceIDAdmin READ DeviceIDAdmin WRITE setDeviceIDAdmin)
    Q_PROPERTY(DactyraTool::DeviceType DeviceTypeAdmin READ DeviceTypeAdmin WRITE setDeviceTypeAdmin)
    Q_PROPERTY(bool ValidationFromAdmin READ ValidationFromAdmin WRITE setValidationFromAdmin)
    Q_PROPERTY(qint16 CaptureTimeout READ CaptureTimeout WRITE setCaptureTimeout)
    Q_PROPERTY(qint16 EnrollImageQuality READ EnrollImageQuality WRITE setEnrollImageQuality)
    Q_PROPERTY(qint16 VerifyImageQuality READ VerifyImageQuality WRITE setVerifyImageQuality)
    Q_PROPERTY(qint16 MaxFingersForEnroll READ MaxFingersForEnroll WRITE setMaxFingersForEnroll)
    Q_PROPERTY(DactyraTool::SecurityLevel SecurityLevel READ SecurityLevel WRITE setSecurityLevel)
    Q_PROPERTY(QVariant PayLoad READ PayLoad WRITE setPayLoad)
    Q_PROPERTY(qint32 FkNumeric READ FkNumeric WRITE setFkNumeric)
    Q_PROPERTY(QString FkAlpha READ FkAlpha WRITE setFkAlpha)
    Q_PROPERTY(DactyraTool::Role Role READ Role WRITE setRole)
    Q_PROPERTY(qint32 RemotePort READ RemotePort WRITE setRemotePort)
    Q_PROPERTY(QString RemoteHost READ RemoteHost WRITE setRemoteHost)
    Q_PROPERTY(qint16 RemoteTimeOut READ RemoteTimeOut WRITE setRemoteTimeOut)

public:
    static constexpr const char* VersionText = "1.1.22";
    // Skins of the kit's capture windows: every ordinary capture, and the administrator validation.
    static constexpr const char* SkinUser = "SBSP2_DY.dll";
    static constexpr const char* SkinAdmin = "SBSP2Eng2.dll";
    static constexpr const char* ValidationText =
        "You need Admin or Top-Admin validation for saving the enrollement";
    static constexpr const char* Title = "Dactyra";
    // Defaults of the saved data.
    static constexpr const char* DefaultRemoteHost = "127.0.0.1";
    static constexpr qint32 DefaultRemotePort = 10001;
    static constexpr qint16 DefaultRemoteTimeOut = 60;

    // The control with the kit of this machine (CreateFingerprintKit), or with the given kit.
    explicit Dactyra(QObject* parent = nullptr);
    explicit Dactyra(std::unique_ptr<FingerprintKit> kit, QObject* parent = nullptr);
    ~Dactyra() override;

    // --- Start and saved data
    // Start without saved data: RemotePort 10001, RemoteHost "127.0.0.1", RemoteTimeOut 60.
    void InitNew();
    // Start from the saved data in the file. A value that is missing takes its default; a value that
    // cannot be read leaves its field as it was; the kit settings go straight into the kit (a
    // missing one leaves the kit's value). A file that does not exist counts as one without values.
    // Returns false when the file exists but cannot be read as saved data: the control then starts
    // as InitNew does.
    bool LoadSavedData(const QString& file);
    // Writes the saved data: the first nine values only when they differ from their default, the
    // four kit settings always. The file is replaced as a whole or not at all.
    bool SaveData(const QString& file) const;

    // --- Properties
    QString Version() const { return QString::fromLatin1(VersionText); }
    QString FIR() const { return m_FIR; }
    qint16 DeviceIDUser() const { return m_DeviceIDUser; }
    void setDeviceIDUser(qint16 v) { m_DeviceIDUser = v; }
    DactyraTool::DeviceType DeviceTypeUser() const { return m_DeviceTypeUser; }
    void setDeviceTypeUser(DactyraTool::DeviceType v) { m_DeviceTypeUser = v; }
    DactyraTool::IdentifyDisplayModeType IdentifyDisplayMode() const { return m_IdentifyDisplayMode; }
    void setIdentifyDisplayMode(DactyraTool::IdentifyDisplayModeType v) { m_IdentifyDisplayMode = v; }
    qint16 DeviceIDAdmin() const { return m_DeviceIDAdmin; }
    void setDeviceIDAdmin(qint16 v) { m_DeviceIDAdmin = v; }
    DactyraTool::DeviceType DeviceTypeAdmin() const { return m_DeviceTypeAdmin; }
    void setDeviceTypeAdmin(DactyraTool::DeviceType v) { m_DeviceTypeAdmin = v; }
    bool ValidationFromAdmin() const { return m_ValidationFromAdmin; }
    void setValidationFromAdmin(bool v) { m_ValidationFromAdmin = v; }
    // The kit's own settings, read and written in the kit (16-bit here, 32-bit in the kit).
    qint16 CaptureTimeout() const;
    void setCaptureTimeout(qint16 v);
    qint16 EnrollImageQuality() const;
    void setEnrollImageQuality(qint16 v);
    qint16 VerifyImageQuality() const;
    void setVerifyImageQuality(qint16 v);
    qint16 MaxFingersForEnroll() const;
    void setMaxFingersForEnroll(qint16 v);
    DactyraTool::SecurityLevel SecurityLevel() const;
    void setSecurityLevel(DactyraTool::SecurityLevel v);
    // Payload stored into a template at enrolment; after Identify the matching template's payload
    // (a text), or null.
    QVariant PayLoad() const { return m_PayLoad; }
    void setPayLoad(const QVariant& v) { m_PayLoad = v; }
    qint32 FkNumeric() const { return m_FkNumeric; }
    void setFkNumeric(qint32 v) { m_FkNumeric = v; }
    QString FkAlpha() const { return m_FkAlpha; }
    void setFkAlpha(const QString& v) { m_FkAlpha = v; }
    DactyraTool::Role Role() const { return m_Role; }
    void setRole(DactyraTool::Role v) { m_Role = v; }
    // The server's address and the link's time-out (seconds); putting one also gives it to the link.
    qint32 RemotePort() const { return m_RemotePort; }
    void setRemotePort(qint32 v);
    QString RemoteHost() const { return m_RemoteHost; }
    void setRemoteHost(const QString& v);
    qint16 RemoteTimeOut() const { return m_RemoteTimeOut; }
    void setRemoteTimeOut(qint16 v);

    // --- Methods
    Q_INVOKABLE qint32 Enroll();
    Q_INVOKABLE qint32 Identify(bool CheckTopAdmin = false);
    Q_INVOKABLE qint32 RemoveFIR(const QString& strFIR);
    Q_INVOKABLE qint32 RemoveFkAlpha(const QString& strKey);
    Q_INVOKABLE qint32 RemoveFkNumeric(qint32 lngKey);

    // --- For the host
    // True while a method runs (it may be waiting for the server or for a capture).
    bool IsBusy() const { return m_busy; }
    // After an Identify without CheckTopAdmin that returned 0: whether the kit matched the captured
    // finger against the template that the server returned for the record. Anything else leaves it
    // false. The server's keys are kept either way; a host that must not trust a record the finger
    // does not match checks this.
    bool LocalMatch() const { return m_localMatch; }
    FingerprintKit* kit() const { return m_kit.get(); }
    DactyraServer* serverLink() const { return m_server; }
    // Milliseconds of silence after which the server's answer counts as complete.
    void setAnswerQuietInterval(int ms);
    // Asked when an enrolment waits for an administrator's finger and the last one did not confirm:
    // true to try again (Retry), false to give up (Cancel). By default a modal warning box with
    // Retry and Cancel; without a widget application, Cancel.
    void setValidationPrompt(std::function<bool()> prompt) { m_validationPrompt = std::move(prompt); }

private:
    void create();
    qint32 identify(bool checkTopAdmin);
    bool askValidationRetry();
    void applyDefaults();

    std::unique_ptr<FingerprintKit> m_kit;
    QString m_FIR;
    QVariant m_PayLoad;
    DactyraTool::Role m_Role = DactyraTool::ROLE_USER;
    bool m_ValidationFromAdmin = true;
    DactyraTool::DeviceType m_DeviceTypeUser = DactyraTool::AUTO;
    qint16 m_DeviceIDUser = 0;
    DactyraTool::DeviceType m_DeviceTypeAdmin = DactyraTool::AUTO;
    qint16 m_DeviceIDAdmin = 0;
    DactyraServer* m_server = nullptr;
    qint32 m_FkNumeric = 0;
    QString m_FkAlpha;
    QString m_RemoteHost;
    qint32 m_RemotePort = 0;
    qint16 m_RemoteTimeOut = 0;
    DactyraTool::IdentifyDisplayModeType m_IdentifyDisplayMode = DactyraTool::CAPTURE_DISPLAY_ON;
    bool m_busy = false;
    bool m_localMatch = false;
    std::function<bool()> m_validationPrompt;
};
