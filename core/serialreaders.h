#pragma once

// The workstation's two serial readers: the magnetic or proximity card reader and the bar-code reader.
//
// Each reader is a serial port (SerialReaderPort) whose received blocks reach the main form as window
// message 1025 (SerialDataEvent), in order, on the main thread. The main form assembles a complete text
// from the blocks (ReaderAssembler), strips the track sentinels of a card reading (StripTrackSentinels)
// and hands the text to the screen shown: a reader sink registered under the content frame's instance
// name, else the edit or method that the routing table names for that frame. What the settings screen shows
// of a reader (its port, whether it is open, the blocks read and the last text) is kept in a ReaderMonitor.
//
// The ports are named COM1 to COM8 as the settings store them (TGS, VONALKOD: "1" to "8"); the ini
// section SERIAL maps each to a device (keys COM1 .. COM8; by default ttyS0 .. ttyS7; a value with a
// "/" is a path, for example a link to a pseudo-terminal).

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QSerialPort;
class QTimer;

// Assembles the texts of one reader from its blocks. A text is complete when the buffer holds a
// carriage return, or at every block when the reader does not wait for one; the text is what stands
// before the first carriage return, trimmed. Bytes without a carriage return stay and begin the next
// reading, but no more than the last MaxBuffer bytes of them.
class ReaderAssembler {
public:
    static constexpr int MaxBuffer = 4096;

    // Takes one block; returns the text that it completed, if any.
    std::optional<QString> Feed(const QByteArray& block, bool waitForEnter);
    const QByteArray& Buffer() const { return m_buffer; }
    void Reset();

private:
    QByteArray m_buffer;
    bool m_complete = false;
};

// The track sentinels of a card reading, each rule on the result of the one before: ";...?", "%...?"
// and ">...?" keep what stands between (when the first "?" is the last character); a text with ">" and
// "$" keeps what follows the first ">" up to the first "$"; one with ">" and "<" likewise up to "<".
QString StripTrackSentinels(const QString& text);

// Blanks and control characters removed at both ends.
QString TrimReaderText(const QString& text);

// What the settings screen shows of one reader.
class ReaderMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int LineLimit = 100;

    // The port chosen in the reader's port list: 0 for COM1 ... 7 for COM8, -1 when none is.
    int PortIndex = -1;
    // Whether the port is open now.
    bool Open = false;
    // The blocks read, newest first (the memo: emptied when it holds more than LineLimit lines).
    QStringList Lines;
    // The last complete reading, as it was interpreted.
    QString Interpreted;

    void AddBlock(const QString& trimmedBlock);
    void SetInterpreted(const QString& text);
    void SetOpen(bool open);

signals:
    void changed();
};

// One reader's serial port. Each opening gets a handle of its own (never 0), so that blocks still on
// their way from a port that has been closed or opened again are told apart. Blocks are posted to the
// target object as SerialDataEvent with the handle. A port whose device goes away (the reader is
// unplugged) reports resource or read errors without end: the port is closed at the first one, and
// its device is tried again every RetryMs with the same settings until it opens (the reader is
// plugged back), another port is opened or the port is closed.
class SerialReaderPort : public QObject {
    Q_OBJECT
public:
    static constexpr int RetryMs = 1000;

    explicit SerialReaderPort(QObject* target, QObject* parent = nullptr);
    ~SerialReaderPort() override;

    // Opens the device with the line settings (parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits
    // 0 one, 1 one and a half, 2 two). A port that is open is closed first. False when it cannot be
    // opened or set up.
    bool OpenPort(const QString& device, int baud, int dataBits, int parity, int stopBits);
    // Closes the port (and ends the tries of a port whose device went away).
    void ClosePort();
    // Whether the device that went away is being tried again.
    bool IsRetrying() const;
    bool IsOpen() const;
    // 0 while closed.
    int Handle() const { return m_handle; }
    // The speed the open port is set to (0 while closed).
    int BaudRate() const;
    // Why the last opening failed.
    const QString& LastError() const { return m_lastError; }

signals:
    // The port was closed because its device failed.
    void failed();
    // The device that failed opened again, with a new handle.
    void reopened();

private:
    struct Line {
        QString device;
        int baud = 9600, dataBits = 8, parity = 0, stopBits = 0;
    };
    bool open(const Line& line);
    void closeDevice();
    void retry();

    QObject* m_target;
    QSerialPort* m_port = nullptr;
    int m_handle = 0;
    QString m_lastError;
    Line m_line;
    QTimer* m_retry = nullptr;
};

// The device of a port COM1 .. COM8 (index 0 .. 7) by the SERIAL section's value: a path when it holds
// a "/", else a device name under /dev; empty for an index out of range.
QString SerialDeviceOf(int portIndex, const QString& settingValue);

// ---- Where a complete reading goes ---------------------------------------------------------------

enum class ReaderKind { Card, Barcode };

using ReaderSink = std::function<void(const QString& text)>;

// Registers what a screen does with a complete reading while it is the content frame shown, under the
// frame's instance name ("FR_azon_ugyfelek"). Returns the sink registered before (empty when none);
// an empty sink removes the registration.
ReaderSink RegisterReaderSink(ReaderKind kind, const QString& frame, ReaderSink sink);
ReaderSink FindReaderSink(ReaderKind kind, const QString& frame);
// Where a reading goes on a frame that registered no sink of its own (the routing table): into an
// edit of the frame (for example "e_uvonalkod" of FR_users for a bar code), or to an invokable method
// of the frame that takes the text (BarcodeRead of the buffet, goods receipt, pass management and
// product movement screens); nowhere when the table has no row or the frame has no such edit or method.
struct ReaderTarget {
    QString edit;
    QString method;
};
ReaderTarget ReaderTargetOf(ReaderKind kind, const QString& frame);
