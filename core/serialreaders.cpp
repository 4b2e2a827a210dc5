/*
 * Carries readings from the card and bar-code readers' serial ports to the screen on show. A
 * SerialReaderPort posts each block to the main form, stamped with the handle of that opening;
 * SerialWndProc chooses the reader by the handle, the reader's assembler joins blocks into a
 * reading, and routeReading gives it to the content frame's sink or, without one, to an edit or
 * method from a fixed table. A ReaderMonitor beside each port holds the raw blocks, the last
 * reading and the open state. createReaders must run before a port is opened, because it creates
 * the ports and monitors.
 */
#include "serialreaders.h"

#include "applog.h"
#include "controllerprotocol.h"
#include "forms.h"
#include "framemsg.h"
#include "main.h"

#include <QCoreApplication>
#include <QHash>
#include <QLineEdit>
#include <QSerialPort>
#include <QTimer>
#include <tuple>

// ---- Assembling ------------------------------------------------------------------------------------

std::optional<QString> ReaderAssembler::Feed(const QByteArray& block, bool waitForEnter) {
    // A finished reading stays in the buffer until the next block arrives, and is dropped here so
    // that the two do not run together.
    if (m_complete) {
        m_buffer.clear();
        m_complete = false;
    }
    m_buffer.append(block);
    if (m_buffer.isEmpty())
        return std::nullopt;
    const int cr = int(m_buffer.indexOf('\r'));
    // With waitForEnter, "12" followed by "34\r" gives nothing and then "1234". Without it each
    // block that is not empty counts as a whole reading, so the same blocks give "12" and "34".
    if (cr < 0 && waitForEnter) {
        // Still waiting for the carriage return; what never gets one is kept only so far.
        if (m_buffer.size() > MaxBuffer)
            m_buffer.remove(0, m_buffer.size() - MaxBuffer);
        return std::nullopt;
    }
    m_complete = true;
    const QByteArray text = cr >= 0 ? m_buffer.left(cr) : m_buffer;
    return TrimReaderText(QString::fromLatin1(text));
}

// Called whenever a port is opened, lost or regained, so that half a reading from before is not
// joined to the first block after it.
void ReaderAssembler::Reset() {
    m_buffer.clear();
    m_complete = false;
}

QString TrimReaderText(const QString& text) {
    return ControllerProtocol::TrimLine(text);
}

// Takes the card data out of its start and end marks. Text without such marks comes back
// unchanged.
QString StripTrackSentinels(const QString& text) {
    QString t = text;
    // ";...?", "%...?", ">...?": the first "?" is the text's last character.
    for (const QChar start : {QLatin1Char(';'), QLatin1Char('%'), QLatin1Char('>')}) {
        // ";123?" has its first "?" at index 4, the last one, so mid(1, 3) leaves "123". In
        // ";12?34?" the first "?" comes earlier and the text is left alone.
        if (t.startsWith(start) && t.indexOf(QLatin1Char('?')) == t.size() - 1)
            t = t.mid(1, t.size() - 2);
    }
    for (const QChar end : {QLatin1Char('$'), QLatin1Char('<')}) {
        // Keeps what lies between the first ">" and the end mark after it: "ab>123$x" becomes
        // "123$x" and then "123". An end mark that stands only before the ">" goes with the front
        // part, and the rest is kept whole.
        if (t.contains(QLatin1Char('>')) && t.contains(end)) {
            t = t.mid(t.indexOf(QLatin1Char('>')) + 1);
            const int at = int(t.indexOf(end));
            if (at >= 0)
                t = t.left(at);
        }
    }
    return t;
}

// ---- The monitor -----------------------------------------------------------------------------------

void ReaderMonitor::AddBlock(const QString& trimmedBlock) {
    if (trimmedBlock.isEmpty())
        return;
    // The list is emptied in one go once it has passed the limit, not trimmed line by line, so it
    // can hold LineLimit + 1 lines. The newest line is the first.
    if (Lines.size() > LineLimit)
        Lines.clear();
    Lines.prepend(trimmedBlock);
    emit changed();
}

void ReaderMonitor::SetInterpreted(const QString& text) {
    Interpreted = text;
    emit changed();
}

void ReaderMonitor::SetOpen(bool open) {
    Open = open;
    emit changed();
}

// ---- The port ----------------------------------------------------------------------------------------

namespace {
// One counter for all ports, so a card port and a bar-code port that are both open have different
// handles and SerialWndProc can tell them apart.
int g_nextHandle = 0;
}

SerialReaderPort::SerialReaderPort(QObject* target, QObject* parent) : QObject(parent), m_target(target) {
    m_retry = new QTimer(this);
    m_retry->setInterval(RetryMs);
    connect(m_retry, &QTimer::timeout, this, &SerialReaderPort::retry);
}

SerialReaderPort::~SerialReaderPort() {
    ClosePort();
}

// Remembers the line settings even when opening fails. A failed first opening does not start the
// retry timer; only the loss of an open device does.
bool SerialReaderPort::OpenPort(const QString& device, int baud, int dataBits, int parity, int stopBits) {
    ClosePort();
    m_line = Line{device, baud, dataBits, parity, stopBits};
    return open(m_line);
}

// Used by OpenPort and by retry(). On failure m_port stays null and m_lastError tells why; on
// success the port has a new handle.
bool SerialReaderPort::open(const Line& line) {
    m_lastError.clear();
    if (line.device.isEmpty()) {
        m_lastError = QStringLiteral("no port chosen");
        return false;
    }
    auto* port = new QSerialPort(this);
    port->setPortName(line.device);
    // Indexed by the parity code: 0 none, 1 odd, 2 even, 3 mark, 4 space. The stop-bit codes below
    // are 0 for one, 1 for one and a half, 2 for two.
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                   QSerialPort::SpaceParity};
    static const QSerialPort::StopBits stops[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                  QSerialPort::TwoStop};
    bool ok = port->open(QIODevice::ReadWrite);
    // Codes out of range are moved to the nearest allowed value, so 9 data bits become 8 and the
    // table indexes stay valid. The first setting that the port refuses skips the rest.
    ok = ok && port->setBaudRate(line.baud) &&
         port->setDataBits(QSerialPort::DataBits(qBound(5, line.dataBits, 8))) &&
         port->setParity(parities[qBound(0, line.parity, 4)]) &&
         port->setStopBits(stops[qBound(0, line.stopBits, 2)]) &&
         port->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        // The text is read before the port is closed and deleted. Plain delete will do here, since
        // nothing is connected to the port yet and no signal of it is being handled.
        m_lastError = port->errorString();
        port->close();
        delete port;
        return false;
    }
    m_port = port;
    m_handle = ++g_nextHandle;
    if (m_handle == 0)
        m_handle = ++g_nextHandle;
    // The handle is captured by value: a block still waiting in the event queue keeps the number
    // of its own opening, so after a close or a reopening it matches no port and is dropped.
    const int handle = m_handle;
    connect(port, &QSerialPort::readyRead, this, [this, port, handle] {
        const QByteArray block = port->readAll();
        // The block is posted, not delivered directly, so the target handles it later from the
        // event loop. The queue takes ownership of the event.
        if (!block.isEmpty() && m_target)
            QCoreApplication::postEvent(m_target, new SerialDataEvent(handle, block));
    });
    // A device that goes away (the reader is unplugged, its pseudo-terminal's other end closes) keeps
    // reporting resource or read errors, hundreds of thousands a second, while the port stays open:
    // close it at the first one, and try the device again until the reader is back.
    connect(port, &QSerialPort::errorOccurred, this, [this, port](QSerialPort::SerialPortError error) {
        // Other errors leave the port open. The comparison ignores a port that closeDevice has
        // already given up.
        if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || port != m_port)
            return;
        // closeDevice, not ClosePort: m_line is needed for the retries, and the timer is started
        // only after the device is gone.
        closeDevice();
        m_retry->start();
        emit failed();
    });
    return true;
}

// Runs at each tick of the timer and tries the remembered line. The timer goes on until an attempt
// succeeds, and reopened() is emitted only then.
void SerialReaderPort::retry() {
    if (m_port || !open(m_line))
        return;
    m_retry->stop();
    emit reopened();
}

bool SerialReaderPort::IsRetrying() const {
    return m_retry->isActive();
}

// Ends the retries as well, so a port closed on purpose does not come back by itself.
void SerialReaderPort::ClosePort() {
    m_retry->stop();
    closeDevice();
}

void SerialReaderPort::closeDevice() {
    if (!m_port)
        return;
    QSerialPort* port = m_port;
    // The members are cleared first, so an error reported during close() no longer finds this port
    // as the current one.
    m_port = nullptr;
    m_handle = 0;
    port->disconnect(this);
    port->close();
    // Deleted later because this can run inside the port's own errorOccurred signal, where an
    // immediate delete would destroy the sender while it is still emitting.
    port->deleteLater();
}

int SerialReaderPort::BaudRate() const {
    return m_port ? int(m_port->baudRate()) : 0;
}

bool SerialReaderPort::IsOpen() const {
    return m_port && m_port->isOpen();
}

// The device name for a port index from 0 to 7. A stored name wins; a blank one falls back to the
// index, so 3 gives "ttyS3". An index outside the range gives an empty name, which open() refuses.
QString SerialDeviceOf(int portIndex, const QString& settingValue) {
    if (portIndex < 0 || portIndex > 7)
        return QString();
    const QString v = settingValue.trimmed();
    if (v.isEmpty())
        return QStringLiteral("ttyS%1").arg(portIndex);
    return v;
}

// ---- Routing -----------------------------------------------------------------------------------------

namespace {
// The maps are created at first use, one for each kind, so the same frame name can have a card
// sink and a bar-code sink.
QHash<QString, ReaderSink>& sinks(ReaderKind kind) {
    static QHash<QString, ReaderSink> card, barcode;
    return kind == ReaderKind::Card ? card : barcode;
}
} // namespace

// Returns the sink that was there before, so a caller can take over a frame for a while and then
// hand the old one back. If there was none, the returned empty sink removes the entry when it is
// registered again.
ReaderSink RegisterReaderSink(ReaderKind kind, const QString& frame, ReaderSink sink) {
    ReaderSink before = sinks(kind).value(frame);
    if (sink)
        sinks(kind).insert(frame, std::move(sink));
    else
        sinks(kind).remove(frame);
    return before;
}

ReaderSink FindReaderSink(ReaderKind kind, const QString& frame) {
    return sinks(kind).value(frame);
}

// The fixed targets for frames that have no sink. A row names either an edit or a method; the null
// one becomes an empty string, which routeReading tests. An unlisted pair gives two empty strings.
ReaderTarget ReaderTargetOf(ReaderKind kind, const QString& frame) {
    struct Row {
        ReaderKind kind;
        const char* frame;
        const char* edit;
        const char* method;
    };
    static const Row rows[] = {
        {ReaderKind::Card, "FR_users", "e_utgsid", nullptr},
        {ReaderKind::Barcode, "FR_users", "e_uvonalkod", nullptr},
        {ReaderKind::Barcode, "FR_termekek", nullptr, "BarcodeRead"},
        {ReaderKind::Barcode, "FR_berletmintak", "e_bm_vonalkod", nullptr},
        {ReaderKind::Barcode, "FR_bufe", nullptr, "BarcodeRead"},
        {ReaderKind::Barcode, "FR_bevtelezes", nullptr, "BarcodeRead"},
        {ReaderKind::Barcode, "FR_berletkezeles", nullptr, "BarcodeRead"},
        {ReaderKind::Barcode, "FR_termekmozgas", nullptr, "BarcodeRead"},
    };
    for (const Row& r : rows)
        if (r.kind == kind && frame == QLatin1String(r.frame))
            return {QString::fromLatin1(r.edit), QString::fromLatin1(r.method)};
    return {};
}

// ---- The main form's readers -------------------------------------------------------------------------

void TF_Main::createReaders() {
    CardMonitor = new ReaderMonitor();
    CardMonitor->setParent(this);
    BarcodeMonitor = new ReaderMonitor();
    BarcodeMonitor->setParent(this);
    CardPort = new SerialReaderPort(this, this);
    BarcodePort = new SerialReaderPort(this, this);
    // An unplugged reader shows as closed until it is plugged back, and then reads afresh.
    for (auto [port, assembler, monitor] : {std::tuple{CardPort, &CardAssembler, CardMonitor},
                                            std::tuple{BarcodePort, &BarcodeAssembler, BarcodeMonitor}}) {
        connect(port, &SerialReaderPort::failed, this, [assembler, monitor] {
            assembler->Reset();
            monitor->SetOpen(false);
        });
        connect(port, &SerialReaderPort::reopened, this, [assembler, monitor] {
            assembler->Reset();
            monitor->SetOpen(true);
        });
    }
    // The login frame logs in the operator whose quick-login entry has the code.
    RegisterReaderSink(ReaderKind::Barcode, QStringLiteral("FR_login"),
                       [this](const QString& code) { QuickLoginByBarcode(code); });
    // After start-up, with the settings read: the port lists take the stored ports and both readers
    // open; a reader whose port is not stored opens none.
    connect(this, &TF_Main::FillFramesFromSettings, this, [this] {
        // The indexes must be set first, as the two opening calls below read them from the
        // monitors.
        CardMonitor->PortIndex = PortIndex(CardReaderPort);
        BarcodeMonitor->PortIndex = PortIndex(BarcodeReaderPort);
        OpenCardReaderPort();
        OpenBarcodePort();
    });
}

// The bounds are checked here because the index can be negative or lie past the stored list;
// SerialDeviceOf then decides with an empty setting.
QString TF_Main::serialDevice(int portIndex) const {
    return SerialDeviceOf(portIndex, portIndex >= 0 && portIndex < SerialPorts.size() ? SerialPorts[portIndex]
                                                                                      : QString());
}

bool TF_Main::OpenCardReaderPort() {
    CardAssembler.Reset();
    // 9600 baud, 8 data bits, no parity, one stop bit. The card reader's line is fixed, while the
    // bar-code reader's comes from the settings.
    const bool open = CardPort->OpenPort(serialDevice(CardMonitor->PortIndex), 9600, 8, 0, 0);
    if (!open && !CardPort->LastError().isEmpty())
        WriteLog(LogFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"),
                 QStringLiteral("Card reader: ") + CardPort->LastError());
    CardMonitor->SetOpen(open);
    return open;
}

bool TF_Main::OpenBarcodePort() {
    BarcodeAssembler.Reset();
    const bool open =
        BarcodePort->OpenPort(serialDevice(BarcodeMonitor->PortIndex), BarcodeBaudRate(),
                              BarcodeDataBitsValue(), BarcodeParityCode(), BarcodeStopBitsCode());
    if (!open && !BarcodePort->LastError().isEmpty())
        WriteLog(LogFile, QStringLiteral("PRG"), QStringLiteral("PRGInfo"),
                 QStringLiteral("Bar-code reader: ") + BarcodePort->LastError());
    BarcodeMonitor->SetOpen(open);
    return open;
}

bool TF_Main::OpenArrivalReaderPort() {
    return false;
}

// Switches to the port at once and stores the choice counted from 1, so index 2 is written as "3".
// The result tells whether the setting was written, not whether the port opened; the monitor shows
// that.
bool TF_Main::SelectCardReaderPort(int index, QString* error) {
    CardMonitor->PortIndex = index;
    OpenCardReaderPort();
    return WriteSetting(QStringLiteral("Settings"), QStringLiteral("TGS"), QString::number(index + 1), error);
}

bool TF_Main::SelectBarcodePort(int index, QString* error) {
    BarcodeMonitor->PortIndex = index;
    OpenBarcodePort();
    return WriteSetting(QStringLiteral("Settings"), QStringLiteral("VONALKOD"), QString::number(index + 1),
                        error);
}

void TF_Main::SerialWndProc(const SerialDataEvent& event) {
    // A closed port has the handle 0, so an event with 0 must not be compared with the handles.
    if (event.port == 0)
        return;
    if (event.port == CardPort->Handle())
        CardReaderData(event.data);
    else if (event.port == BarcodePort->Handle())
        BarcodeReaderData(event.data);
}

void TF_Main::CardReaderData(const QByteArray& block) {
    // The monitor gets every block as it comes, before assembling, so what the reader sends can be
    // seen even when no reading is ever completed.
    CardMonitor->AddBlock(TrimReaderText(QString::fromLatin1(block)));
    const std::optional<QString> text = CardAssembler.Feed(block, CardWaitEnter);
    if (!text)
        return;
    const QString card = StripTrackSentinels(*text);
    CardMonitor->SetInterpreted(card);
    routeReading(ReaderKind::Card, card);
}

void TF_Main::BarcodeReaderData(const QByteArray& block) {
    BarcodeMonitor->AddBlock(TrimReaderText(QString::fromLatin1(block)));
    const std::optional<QString> code = BarcodeAssembler.Feed(block, BarcodeWaitEnter);
    if (!code)
        return;
    // Bar codes are used as assembled, without the removal of marks that card readings get. The
    // call below takes the text overload, which can also route a code that did not come from the
    // port.
    BarcodeMonitor->SetInterpreted(*code);
    BarcodeReaderData(*code);
}

void TF_Main::BarcodeReaderData(const QString& code) {
    routeReading(ReaderKind::Barcode, code);
}

void TF_Main::routeReading(ReaderKind kind, const QString& text) {
    // The frame on show when the reading is complete receives it; without a frame the reading is
    // dropped.
    QWidget* frame = ContentFrame;
    if (!frame)
        return;
    const QString name = frame->objectName();
    // A registered sink goes before the table. It is called through a copy, so it may replace or
    // remove its own registration while it runs.
    if (const ReaderSink sink = FindReaderSink(kind, name)) {
        sink(text);
        return;
    }
    const ReaderTarget target = ReaderTargetOf(kind, name);
    if (!target.edit.isEmpty()) {
        if (auto e = frame->findChild<QLineEdit*>(target.edit))
            e->setText(text);
    } else if (!target.method.isEmpty()) {
        const QByteArray signature = target.method.toLatin1() + "(QString)";
        // The method is looked up by its exact signature first, so a frame without it is passed
        // over. The direct call means the frame has handled the reading before this returns.
        if (frame->metaObject()->indexOfMethod(signature.constData()) >= 0)
            QMetaObject::invokeMethod(frame, target.method.toLatin1().constData(), Qt::DirectConnection,
                                      Q_ARG(QString, text));
    }
}
