/*
 * Simulates a fingerprint reader in memory, with plain texts standing in for fingers and
 * templates. Each device, capture, match and window operation passes through enter first, which
 * logs it and may throw, and then leaves its result code in m_error. Enroll and Capture need an
 * open device, draw a touch from takeTouch and turn it into a template with MakeTemplate.
 * VerifyMatch decodes two such templates with parseTemplate and compares the fingers inside.
 */
#include "fingerprintkit.h"

#include "dactyratool.h"

#include <QByteArray>

using namespace DactyraTool;

FingerprintKit::~FingerprintKit() = default;

namespace {
constexpr auto B64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Going through UTF-8 keeps accented letters intact. The Base64url alphabet has no dot, so the
// result cannot break the dot-separated template.
QString toB64(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64(B64));
}

// Decoding is strict: without the abort flag Qt skips bad characters, and a damaged template could
// pass as another finger.
std::optional<QString> fromB64(const QString& text) {
    auto r = QByteArray::fromBase64Encoding(text.toLatin1(), B64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return QString::fromUtf8(*r);
}

QString deviceKey(qint32 type, qint32 instance) {
    return QStringLiteral("%1/%2").arg(type).arg(instance);
}

struct ParsedTemplate {
    QString finger;
    bool hasPayload = false;
    QString payload;
};

// Accepts only what MakeTemplate's format allows. For example "SIMFIR1.E.YQ.1eA" gives finger "a"
// and payload "x". The kind letter is checked but not handed back, so VerifyMatch takes either
// kind on either side.
std::optional<ParsedTemplate> parseTemplate(const QString& fir) {
    const QStringList parts = fir.split(u'.');
    if (parts.size() != 4 || parts[0] != QLatin1String("SIMFIR1") ||
        (parts[1] != QLatin1String("E") && parts[1] != QLatin1String("C")) || parts[3].isEmpty())
        return std::nullopt;
    auto finger = fromB64(parts[2]);
    if (!finger || finger->isEmpty())
        return std::nullopt;
    ParsedTemplate t;
    t.finger = *finger;
    // A lone "1" is a payload that is present but empty, which differs from "0", no payload.
    if (parts[3].startsWith(u'1')) {
        auto payload = fromB64(parts[3].mid(1));
        if (!payload)
            return std::nullopt;
        t.hasPayload = true;
        t.payload = *payload;
    } else if (parts[3] != QLatin1String("0")) {
        return std::nullopt;
    }
    return t;
}
} // namespace

SimulatedFingerprintKit::SimulatedFingerprintKit() = default;
SimulatedFingerprintKit::~SimulatedFingerprintKit() = default;

void SimulatedFingerprintKit::setFinger(const QString& finger) {
    m_finger = finger;
}
void SimulatedFingerprintKit::queueFinger(const QString& finger) {
    m_touches.append({finger, 0});
}
// A code of 0 does not give a successful touch: its finger is empty, so takeTouch turns it into
// CAPTURE_TIMEOUT.
void SimulatedFingerprintKit::queueError(qint32 code) {
    m_touches.append({QString(), code});
}
void SimulatedFingerprintKit::setFingerProvider(std::function<std::optional<QString>()> provider) {
    m_provider = std::move(provider);
}
void SimulatedFingerprintKit::setOpenError(qint32 code) {
    m_openError = code;
}
// Names are held in a set, so asking twice before the call still gives one failure. The name must
// match the logged word, which for setWindowStyle is "WindowStyle".
void SimulatedFingerprintKit::failNextCall(const QString& operation) {
    m_failNext.insert(operation);
}

QStringList SimulatedFingerprintKit::openDevices() const {
    QStringList list(m_open.begin(), m_open.end());
    // QSet has no fixed order; sorting makes the list comparable between runs.
    list.sort();
    return list;
}

QString SimulatedFingerprintKit::MakeTemplate(const QString& finger, bool enrolment,
                                              const QVariant& payload) {
    QString flag = QStringLiteral("0");
    // The payload is dropped silently for a capture template; only an enrolment template carries
    // one.
    if (enrolment && payload.isValid() && !payload.isNull())
        flag = QLatin1Char('1') + toB64(payload.toString());
    return QStringLiteral("SIMFIR1.%1.%2.%3").arg(enrolment ? "E" : "C", toB64(finger), flag);
}

std::optional<QString> SimulatedFingerprintKit::FingerOf(const QString& fir) {
    auto t = parseTemplate(fir);
    if (!t)
        return std::nullopt;
    return t->finger;
}

// Callers run this before they change any other state, so a throw leaves the previous error code,
// template and match result standing. The call is logged even when it fails. The operation is the
// text before the first blank: "OpenDevice 255 0" is looked up as "OpenDevice".
void SimulatedFingerprintKit::enter(const QString& call) {
    m_calls.append(call);
    const QString op = call.section(u' ', 0, 0);
    if (m_failNext.remove(op))
        throw FingerprintKitError(QStringLiteral("fingerprint kit: %1 failed").arg(op).toStdString());
}

void SimulatedFingerprintKit::EnumerateDevice() {
    enter(QStringLiteral("EnumerateDevice"));
    m_error = 0;
}

void SimulatedFingerprintKit::OpenDevice(qint32 deviceID, qint32 instanceNum) {
    enter(QStringLiteral("OpenDevice %1 %2").arg(deviceID).arg(instanceNum));
    const QString key = deviceKey(deviceID, instanceNum);
    // The configured error wins over the already-open check, and neither failure changes the set
    // of open devices.
    if (m_openError != 0) {
        m_error = m_openError;
    } else if (m_open.contains(key)) {
        m_error = DactyraERROR_DEVICE_ALREADY_OPENED;
    } else {
        m_open.insert(key);
        m_error = 0;
    }
}

void SimulatedFingerprintKit::CloseDevice(qint32 deviceID, qint32 instanceNum) {
    enter(QStringLiteral("CloseDevice %1 %2").arg(deviceID).arg(instanceNum));
    // Only the exact pair given to OpenDevice closes it: a reader opened as 255/0 stays open when
    // 2/0 is closed.
    m_error = m_open.remove(deviceKey(deviceID, instanceNum)) ? 0 : qint32(DactyraERROR_DEVICE_NOT_OPENED);
}

void SimulatedFingerprintKit::SetSkinResource(const QString& skinFileName) {
    enter(QStringLiteral("SetSkinResource %1").arg(skinFileName));
    m_skin = skinFileName;
    m_error = 0;
}

void SimulatedFingerprintKit::setWindowStyle(qint32 style) {
    enter(QStringLiteral("WindowStyle %1").arg(style));
    m_windowStyle = style;
    m_error = 0;
}

// A queued touch is used up by one capture, while the standing finger stays for the next.
bool SimulatedFingerprintKit::takeTouch(QString* finger) {
    Touch touch;
    if (!m_touches.isEmpty()) {
        touch = m_touches.takeFirst();
    } else if (m_provider) {
        std::optional<QString> given = m_provider();
        if (!given)
            touch.error = DactyraERROR_USER_CANCEL;
        else
            touch.finger = *given;
    } else {
        touch.finger = m_finger;
    }
    // Covers an empty finger from any of the three sources, so a successful touch has a non-empty
    // finger and parseTemplate can reject templates without one.
    if (touch.error == 0 && touch.finger.isEmpty())
        touch.error = DactyraERROR_CAPTURE_TIMEOUT;
    m_error = touch.error;
    *finger = touch.finger;
    return m_error == 0;
}

void SimulatedFingerprintKit::Enroll(const QVariant& payload) {
    enter(QStringLiteral("Enroll"));
    // Cleared first so that a capture ending with a code cannot leave the last template in
    // FIRTextData.
    m_fir.clear();
    // Checked before takeTouch, so a call without an open device does not use up a queued touch.
    if (!anyDeviceOpen()) {
        m_error = DactyraERROR_DEVICE_NOT_OPENED;
        return;
    }
    QString finger;
    if (takeTouch(&finger))
        m_fir = MakeTemplate(finger, true, payload);
}

void SimulatedFingerprintKit::Capture() {
    enter(QStringLiteral("Capture"));
    m_fir.clear();
    if (!anyDeviceOpen()) {
        m_error = DactyraERROR_DEVICE_NOT_OPENED;
        return;
    }
    QString finger;
    if (takeTouch(&finger))
        m_fir = MakeTemplate(finger, false);
}

void SimulatedFingerprintKit::VerifyMatch(const QString& capturedFIR, const QString& enrolledFIR) {
    enter(QStringLiteral("VerifyMatch"));
    // Reset before parsing, so an unreadable template cannot leave an earlier match or payload
    // visible.
    m_matched = false;
    m_isPayload = false;
    m_payload.clear();
    auto captured = parseTemplate(capturedFIR);
    auto enrolled = parseTemplate(enrolledFIR);
    if (!captured || !enrolled) {
        m_error = DactyraERROR_INVALID_TYPE;
        return;
    }
    // Two different fingers are still a successful comparison: the code is 0 and only IsMatched
    // tells the difference.
    m_error = 0;
    m_matched = captured->finger == enrolled->finger;
    if (m_matched && enrolled->hasPayload) {
        m_isPayload = true;
        m_payload = enrolled->payload;
    }
}

// The caller owns the new kit. It starts with no device open and no finger set, so a capture ends
// with DEVICE_NOT_OPENED until OpenDevice succeeds.
std::unique_ptr<FingerprintKit> CreateFingerprintKit() {
    return std::make_unique<SimulatedFingerprintKit>();
}
