#pragma once

#include "dactyra_export.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A call into the fingerprint kit that failed as a call (not with a result code in ErrorCode). The
// control does not turn it into a code: it ends the control's method with this error.
class DACTYRA_EXPORT FingerprintKitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The fingerprint kit: reader devices, capture, enrolment, matching and templates in their text
// form. Every operation leaves its outcome in ErrorCode (0 for success, else one of the kit's codes
// below 10000); a failing call itself throws FingerprintKitError. The kit shows its own capture
// windows, modal on the calling thread.
class DACTYRA_EXPORT FingerprintKit {
public:
    virtual ~FingerprintKit();

    // Lets the kit find its readers; called once when the control is created.
    virtual void EnumerateDevice() = 0;
    // deviceID is a reader kind (DactyraTool::DeviceType), instanceNum a reader instance
    // (DactyraTool::DeviceID).
    virtual void OpenDevice(qint32 deviceID, qint32 instanceNum) = 0;
    virtual void CloseDevice(qint32 deviceID, qint32 instanceNum) = 0;
    virtual qint32 ErrorCode() const = 0;
    // File name of the skin of the capture windows.
    virtual void SetSkinResource(const QString& skinFileName) = 0;
    // Captures the finger as often as enrolment needs and builds an enrolment template that holds
    // the payload (a null variant for none).
    virtual void Enroll(const QVariant& payload) = 0;
    // Captures one finger.
    virtual void Capture() = 0;
    // Text form of the template built by the last Enroll or Capture.
    virtual QString FIRTextData() const = 0;
    // Style of the capture window (DactyraTool::IdentifyDisplayModeType).
    virtual void setWindowStyle(qint32 style) = 0;
    // Compares two text templates; afterwards IsMatched tells whether they match, and on a match
    // IsPayload and PayloadData tell the enrolled template's payload.
    virtual void VerifyMatch(const QString& capturedFIR, const QString& enrolledFIR) = 0;
    virtual bool IsMatched() const = 0;
    virtual bool IsPayload() const = 0;
    virtual QString PayloadData() const = 0;

    // Settings, 32-bit inside the kit.
    virtual qint32 CaptureTimeout() const = 0;
    virtual void setCaptureTimeout(qint32 value) = 0;
    virtual qint32 EnrollImageQuality() const = 0;
    virtual void setEnrollImageQuality(qint32 value) = 0;
    virtual qint32 VerifyImageQuality() const = 0;
    virtual void setVerifyImageQuality(qint32 value) = 0;
    virtual qint32 MaxFingersForEnroll() const = 0;
    virtual void setMaxFingersForEnroll(qint32 value) = 0;
    virtual qint32 SecurityLevel() const = 0;
    virtual void setSecurityLevel(qint32 value) = 0;
};

// The kit this machine has: a simulated reader. The finger on the reader is a text that a test or
// the demo chooses; templates are texts that name the finger, so a fake fingerprint server can match
// them (FingerOf). Capture takes the next queued touch, else asks the finger provider when one is
// set, else takes the standing finger; no finger at all ends the capture with CAPTURE_TIMEOUT.
class DACTYRA_EXPORT SimulatedFingerprintKit : public FingerprintKit {
public:
    SimulatedFingerprintKit();
    ~SimulatedFingerprintKit() override;

    // The finger that lies on the reader for every capture ("" for none).
    void setFinger(const QString& finger);
    // One touch for the next capture: a finger, or a kit code that the capture ends with (513 when
    // the person cancels, 515 when no finger comes).
    void queueFinger(const QString& finger);
    void queueError(qint32 code);
    // Asked for the finger when no touch is queued: a finger text, "" for none (CAPTURE_TIMEOUT),
    // or no value when the person cancels (USER_CANCEL). The demo puts a question box here.
    void setFingerProvider(std::function<std::optional<QString>()> provider);
    // OpenDevice fails with this kit code (0: readers open).
    void setOpenError(qint32 code);
    // The next call of the named operation ("Capture", "Enroll", "OpenDevice", ...) fails as a call,
    // with FingerprintKitError.
    void failNextCall(const QString& operation);

    // What happened: one entry per call, as "OpenDevice 255 0", "Capture", "SetSkinResource x.dll".
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    QString skin() const { return m_skin; }
    qint32 windowStyle() const { return m_windowStyle; }
    // Readers open now, as "type/instance".
    QStringList openDevices() const;

    // Template texts of this kit: "SIMFIR1.<E|C>.<finger>.<payload flag><payload>", with the
    // finger and the payload in Base64url, so a template never holds a separator or blank.
    static QString MakeTemplate(const QString& finger, bool enrolment, const QVariant& payload = {});
    // The finger a template of this kit was taken from; no value for a text that is not one.
    static std::optional<QString> FingerOf(const QString& fir);

    void EnumerateDevice() override;
    void OpenDevice(qint32 deviceID, qint32 instanceNum) override;
    void CloseDevice(qint32 deviceID, qint32 instanceNum) override;
    qint32 ErrorCode() const override { return m_error; }
    void SetSkinResource(const QString& skinFileName) override;
    void Enroll(const QVariant& payload) override;
    void Capture() override;
    QString FIRTextData() const override { return m_fir; }
    void setWindowStyle(qint32 style) override;
    void VerifyMatch(const QString& capturedFIR, const QString& enrolledFIR) override;
    bool IsMatched() const override { return m_matched; }
    bool IsPayload() const override { return m_isPayload; }
    QString PayloadData() const override { return m_payload; }

    qint32 CaptureTimeout() const override { return m_captureTimeout; }
    void setCaptureTimeout(qint32 value) override { m_captureTimeout = value; }
    qint32 EnrollImageQuality() const override { return m_enrollQuality; }
    void setEnrollImageQuality(qint32 value) override { m_enrollQuality = value; }
    qint32 VerifyImageQuality() const override { return m_verifyQuality; }
    void setVerifyImageQuality(qint32 value) override { m_verifyQuality = value; }
    qint32 MaxFingersForEnroll() const override { return m_maxFingers; }
    void setMaxFingersForEnroll(qint32 value) override { m_maxFingers = value; }
    qint32 SecurityLevel() const override { return m_securityLevel; }
    void setSecurityLevel(qint32 value) override { m_securityLevel = value; }

private:
    struct Touch {
        QString finger;
        qint32 error = 0;
    };
    void enter(const QString& call);
    // The touch for one capture; false when it ends with a code (left in m_error).
    bool takeTouch(QString* finger);
    bool anyDeviceOpen() const { return !m_open.isEmpty(); }

    QString m_finger;
    QList<Touch> m_touches;
    std::function<std::optional<QString>()> m_provider;
    qint32 m_openError = 0;
    QSet<QString> m_failNext;
    QStringList m_calls;
    QSet<QString> m_open;
    QString m_skin;
    qint32 m_windowStyle = 0;
    qint32 m_error = 0;
    QString m_fir;
    bool m_matched = false;
    bool m_isPayload = false;
    QString m_payload;
    qint32 m_captureTimeout = 10000;
    qint32 m_enrollQuality = 50;
    qint32 m_verifyQuality = 30;
    qint32 m_maxFingers = 1;
    qint32 m_securityLevel = 5;
};

// The kit a new control uses when its host gives none.
DACTYRA_EXPORT std::unique_ptr<FingerprintKit> CreateFingerprintKit();
