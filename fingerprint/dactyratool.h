#pragma once

#include "dactyra_export.h"

#include <QObject>

// The type library of the fingerprint control: its identifiers, enumerations and result codes.
//
// The control was first a COM control bound by dispatch ids; the host here calls the C++ class
// Dactyra directly. The identifiers and dispatch ids are kept as documented constants, so that a
// host written against the dispatch interface can be mapped onto the class one to one.
namespace DactyraTool {
Q_NAMESPACE_EXPORT(DACTYRA_EXPORT)

// Type library DactyraTool 3.3, locale 0x409.
inline constexpr const char* LibraryId = "{AF10E288-2559-471C-9ACB-481E58642B0F}";
inline constexpr int LibraryVersionMajor = 3;
inline constexpr int LibraryVersionMinor = 3;
inline constexpr int LibraryLocale = 0x409;
// Control class Dactyra and its default interface _Dactyra (dual); the event interface is empty.
inline constexpr const char* ClassId = "{A93629FE-02B9-403A-AD5E-006250C3C908}";
inline constexpr const char* InterfaceId = "{70D113B0-87C9-4FE2-B144-8BCE0ECEE262}";

// Dispatch ids of _Dactyra.
namespace DispId {
inline constexpr qint32 Version = 0x68030047;
inline constexpr qint32 FIR = 0x68030040;
inline constexpr qint32 DeviceIDUser = 0x6803003F;
inline constexpr qint32 DeviceTypeUser = 0x6803003E;
inline constexpr qint32 IdentifyDisplayMode = 0x6803003D;
inline constexpr qint32 DeviceIDAdmin = 0x6803003C;
inline constexpr qint32 DeviceTypeAdmin = 0x6803003B;
inline constexpr qint32 ValidationFromAdmin = 0x6803003A;
inline constexpr qint32 CaptureTimeout = 0x68030039;
inline constexpr qint32 EnrollImageQuality = 0x68030038;
inline constexpr qint32 VerifyImageQuality = 0x68030037;
inline constexpr qint32 MaxFingersForEnroll = 0x68030036;
inline constexpr qint32 SecurityLevel = 0x68030035;
inline constexpr qint32 PayLoad = 0x68030034;
inline constexpr qint32 FkNumeric = 0x68030033;
inline constexpr qint32 FkAlpha = 0x68030032;
inline constexpr qint32 Role = 0x68030031;
inline constexpr qint32 RemotePort = 0x68030030;
inline constexpr qint32 RemoteHost = 0x6803002F;
inline constexpr qint32 RemoteTimeOut = 0x6803002E;
inline constexpr qint32 Enroll = 0x60030042;
inline constexpr qint32 Identify = 0x60030043;
inline constexpr qint32 RemoveFIR = 0x60030044;
inline constexpr qint32 RemoveFkAlpha = 0x60030045;
inline constexpr qint32 RemoveFkNumeric = 0x60030046;
} // namespace DispId

enum Role : qint32 { ROLE_USER = 0, ROLE_ADMIN = 1, ROLE_TOP_ADMIN = 2 };
Q_ENUM_NS(Role)

enum IdentifyDisplayModeType : qint32 { CAPTURE_DISPLAY_ON = 0, CAPTURE_DISPLAY_OFF = 1 };
Q_ENUM_NS(IdentifyDisplayModeType)

// The kind of reader: parallel-port reader, USB reader, or let the kit choose.
enum DeviceType : qint32 { PARALELLE = 1, USB = 2, AUTO = 255 };
Q_ENUM_NS(DeviceType)

enum SecurityLevel : qint32 {
    LEVEL_LOWEST = 1,
    LEVEL_LOWER = 2,
    LEVEL_LOW = 3,
    LEVEL_BELOW_NORMAL = 4,
    LEVEL_NORMAL = 5,
    LEVEL_ABOVE_NORMAL = 6,
    LEVEL_HIGH = 7,
    LEVEL_HIGHER = 8,
    LEVEL_HIGHEST = 9
};
Q_ENUM_NS(SecurityLevel)

// The reader instance (models FDP02 and FDU01).
enum DeviceID : qint32 {
    Dactyra_DEVICE_ID_NONE = 0,
    Dactyra_DEVICE_ID_FDP02_0 = 1,
    Dactyra_DEVICE_ID_FDU01_0 = 2,
    Dactyra_DEVICE_ID_AUTO_DETECT = 255
};
Q_ENUM_NS(DeviceID)

// Result codes of every method. The codes below 10000 are the fingerprint kit's own, 10001 to 10702
// the fingerprint server's. A method passes on whatever number the kit or the server gives, listed
// here or not, so callers compare with these values but must accept others.
enum Dactyra_Error : qint32 {
    DactyraERROR_NONE = 0,
    // fingerprint kit
    DactyraERROR_INVALID_HANDLE = 16,
    DactyraERROR_INVALID_POINTER = 32,
    DactyraERROR_INVALID_TYPE = 48,
    DactyraERROR_FUNCTION_FAIL = 64,
    DactyraERROR_STRUCTTYPE_NOT_MATCHED = 80,
    DactyraERROR_ALREADY_PROCESSED = 96,
    DactyraERROR_EXTRACTION_OPEN_FAIL = 112,
    DactyraERROR_VERIFICATION_OPEN_FAIL = 128,
    DactyraERROR_DATA_PROCESS_FAIL = 144,
    DactyraERROR_MUST_BE_PROCESSED_DATA = 160,
    DactyraERROR_INTERNAL_CHECKSUM_FAIL = 176,
    DactyraERROR_ENCRYPTED_DATA_ERROR = 192,
    DactyraERROR_INIT_MAXFINGER = 256,
    DactyraERROR_INIT_SAMPLESPERFINGER = 272,
    DactyraERROR_INIT_ENROLLQUALITY = 288,
    DactyraERROR_INIT_VERIFYQUALITY = 304,
    DactyraERROR_INIT_IDENTIFYQUALITY = 320,
    DactyraERROR_INIT_SECURITYLEVEL = 336,
    DactyraERROR_DEVICE_OPEN_FAIL = 4096,
    DactyraERROR_INVALID_DEVICE_ID = 4112,
    DactyraERROR_WRONG_DEVICE_ID = 4128,
    DactyraERROR_DEVICE_ALREADY_OPENED = 4144,
    DactyraERROR_DEVICE_NOT_OPENED = 4160,
    DactyraERROR_DEVICE_BRIGHTNESS = 4176,
    DactyraERROR_DEVICE_CONTRAST = 4192,
    DactyraERROR_DEVICE_GAIN = 4208,
    DactyraERROR_USER_CANCEL = 513,     // the capture was cancelled
    DactyraERROR_CAPTURE_TIMEOUT = 515, // no finger within the capture time-out
    // fingerprint server
    DactyraERROR_NOT_INIT = 10001,
    DactyraERROR_MEM_OVERFLOW = 10101,
    DactyraERROR_SAVE_DB = 10102, // storing the template failed
    DactyraERROR_LOAD_DB = 10103,
    DactyraERROR_INVALD_TEMPLATE = 10104,
    DactyraERROR_OVER_LIMIT = 10201,
    DactyraERROR_IDENTIFICATION_FAIL = 10202, // no enrolled template matches
    DactyraERROR_SECUSEARCH_DLL_UNLOADED = 10601,
    DactyraERROR_SECUSEARCHAPI_DLL_UNLOADED = 10602,
    DactyraERROR_ALREADY_IN_DB = 10701,
    DactyraERROR_NOT_IN_DB = 10702,
    // server link
    DactyraERROR_SERVER_TIMEOUT = 10703,       // no (complete) answer within RemoteTimeOut seconds
    DactyraERROR_SERVER_NOT_CONNECTED = 10704, // no connection, or it was lost before any answer
    // The answer is not what the request expects: not a number where a number is expected (the
    // empty answer included), or the server closed the connection in the middle of the answer.
    DactyraERROR_SERVER_BAD_ANSWER = 10705,
    // control
    DactyraERROR_ADMIN_VALIDATION = 15001, // Enroll: the administrator validation was cancelled
    DactyraERROR_IS_TOPADMIN = 15002,      // Identify(true): the finger is an administrator's
    // A call arrived while another call of the same control (or link) still waits, for instance
    // from a timer that fired inside the wait. The running call is not disturbed; nothing was done.
    DactyraERROR_BUSY = 15003
};
Q_ENUM_NS(Dactyra_Error)

} // namespace DactyraTool
