/*
 * Brings video frames from a camera, a file or test code into a sink, shows them in a window and
 * turns one into a photo. Enumerate fills the numbered slots, and a driver taken from a slot is
 * attached to the view's sink. Each frame set on that sink reaches frameArrived, which refreshes
 * the preview at intervals and hands the frame to the callback. CapturePhoto cuts and scales such
 * a frame. The view keeps a guarded pointer to its driver and detaches it before its own sink
 * goes.
 */
#include "capture.h"

#include <QCamera>
#include <QCameraDevice>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrameFormat>
#include <QVideoSink>

void PrepareMediaBackend() {
    // A variable that is set but empty counts as not set.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

namespace {

QString pixelFormatName(QVideoFrameFormat::PixelFormat f) {
    QString name = QVideoFrameFormat::pixelFormatToString(f);
    // Cuts the seven characters of the prefix where there is one: "Format_NV12" becomes "NV12",
    // and "NV12" stays as it is.
    if (name.startsWith(QLatin1String("Format_")))
        name = name.mid(7);
    return name;
}

// The frame rate has three significant digits: 29.97 shows as 30, and 7.5 stays 7.5.
QString formatText(const QCameraFormat& f) {
    return QStringLiteral("%1 x %2, %3, %4 fps")
        .arg(f.resolution().width())
        .arg(f.resolution().height())
        .arg(pixelFormatName(f.pixelFormat()))
        .arg(f.maxFrameRate(), 0, 'g', 3);
}

// The format whose frames are closest to the size: the smallest at least as large, else the largest.
int closestFormat(const QList<QCameraFormat>& formats, const QSize& size) {
    // Stays -1 when the first pass finds nothing large enough, which sends the search on to the
    // second pass; an empty list ends with -1 too. For 640 x 480 among 320 x 240, 1280 x 720 and
    // 800 x 600 the first pass gives 800 x 600. Of equal areas the first listed wins.
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < formats.size(); ++i) {
        const QSize r = formats[i].resolution();
        if (r.width() < size.width() || r.height() < size.height())
            continue;
        const qint64 area = qint64(r.width()) * r.height();
        if (best < 0 || area < bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (best >= 0)
        return best;
    // Reached with best still -1, so the first format is taken whatever its area and larger ones
    // replace it.
    for (int i = 0; i < formats.size(); ++i) {
        const QSize r = formats[i].resolution();
        const qint64 area = qint64(r.width()) * r.height();
        if (best < 0 || area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

// Reads the list of cameras anew at each call. A camera that has been unplugged gives a null
// device, which has no formats.
QCameraDevice deviceById(const QByteArray& id) {
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    for (const QCameraDevice& c : cameras)
        if (c.id() == id)
            return c;
    return QCameraDevice();
}

quint8 clampByte(double v) {
    // The cast cuts off the fraction, so adding 0.5 rounds to nearest: 127.6 gives 128. The bounds
    // keep the cast inside 0 to 255.
    return quint8(qBound(0.0, v + 0.5, 255.0));
}

// BT.601, video range: what cameras send.
void toYuv(QRgb c, quint8* y, quint8* u, quint8* v) {
    // White (255, 255, 255) gives Y 235 and U and V 128; black gives Y 16 and the same U and V.
    const double r = qRed(c), g = qGreen(c), b = qBlue(c);
    *y = clampByte(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0);
    *u = clampByte(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0);
    *v = clampByte(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0);
}

} // namespace

// ---- Camera -----------------------------------------------------------------------------------------

CameraCaptureDriver::CameraCaptureDriver(const QByteArray& deviceId, const QString& description,
                                         QObject* parent)
    : CaptureDriver(parent), m_id(deviceId), m_description(description) {}

CameraCaptureDriver::~CameraCaptureDriver() {
    Detach();
}

bool CameraCaptureDriver::Attach(QVideoSink* sink) {
    // Ends an earlier connection first, so a second Attach moves the camera to the new sink, and a
    // failed one leaves the driver detached.
    Detach();
    const QCameraDevice device = deviceById(m_id);
    if (device.isNull() || !sink)
        return false;
    m_camera = new QCamera(device, this);
    m_session = new QMediaCaptureSession(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(sink);
    const QList<QCameraFormat> formats = device.videoFormats();
    // The index was checked against an earlier reading of the formats. If the list is shorter now,
    // the camera keeps its default format.
    if (m_format >= 0 && m_format < formats.size())
        m_camera->setCameraFormat(formats[m_format]);
    m_camera->start();
    // A camera that fails at the start is taken down again, so that IsAttached does not report it
    // as connected.
    if (m_camera->error() != QCamera::NoError) {
        Detach();
        return false;
    }
    return true;
}

bool CameraCaptureDriver::Detach() {
    if (!m_camera)
        return true;
    m_camera->stop();
    // Read before the camera is deleted below.
    const bool ok = m_camera->error() == QCamera::NoError;
    // The sink belongs to the caller: it is unhooked and left alive. The session then goes before
    // the camera it refers to.
    m_session->setVideoSink(nullptr);
    delete m_session;
    delete m_camera;
    m_session = nullptr;
    m_camera = nullptr;
    return ok;
}

void CameraCaptureDriver::RequestSize(const QSize& size) {
    // Works while detached too: SetFormat keeps the index for the next Attach. With no formats the
    // index is -1 and nothing changes.
    const int i = closestFormat(deviceById(m_id).videoFormats(), size);
    if (i >= 0)
        SetFormat(i);
}

QStringList CameraCaptureDriver::Formats() const {
    QStringList list;
    const QList<QCameraFormat> formats = deviceById(m_id).videoFormats();
    for (const QCameraFormat& f : formats)
        list << formatText(f);
    return list;
}

// The index counts in the order of Formats(). A running camera switches at once; otherwise Attach
// applies the choice.
bool CameraCaptureDriver::SetFormat(int index) {
    const QList<QCameraFormat> formats = deviceById(m_id).videoFormats();
    if (index < 0 || index >= formats.size())
        return false;
    m_format = index;
    if (m_camera)
        m_camera->setCameraFormat(formats[index]);
    return true;
}

// ---- File -----------------------------------------------------------------------------------------

FileCaptureDriver::FileCaptureDriver(const QString& path, QObject* parent)
    : CaptureDriver(parent), m_path(path) {}

FileCaptureDriver::~FileCaptureDriver() {
    Detach();
}

QString FileCaptureDriver::Description() const {
    return QFileInfo(m_path).fileName();
}

QStringList FileCaptureDriver::Formats() const {
    return {QFileInfo(m_path).fileName()};
}

bool FileCaptureDriver::Attach(QVideoSink* sink) {
    // Done before the checks, so a failed Attach also ends the connection that was there.
    Detach();
    const QFileInfo info(m_path);
    // Tests just that the file can be read. Whether it holds a picture or video shows later, in
    // the player's status; Attach has returned true by then.
    if (!sink || !info.isFile() || !info.isReadable())
        return false;
    m_target = sink;
    // The player plays into a sink of the driver's own, so that the last frame can be kept here
    // before it goes on to the target.
    m_own = new QVideoSink(this);
    m_player = new QMediaPlayer(this);
    m_repeat = new QTimer(this);
    // Ten frames a second, the same interval as the view's default preview rate.
    m_repeat->setInterval(100);
    connect(m_own, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
        // An invalid frame is dropped: keeping it would lose the picture that has to be repeated.
        if (f.isValid()) {
            m_last = f;
            // The converted picture belongs to the frame before. It is made again at the first
            // repeat that needs it, so frames in normal play are not converted here.
            m_lastPicture = QImage();
            forward(f);
        }
    });
    connect(m_repeat, &QTimer::timeout, this, [this] {
        // A sink passes on a frame only when it is another frame than the last: each repeat is a new
        // frame of the same picture.
        if (m_lastPicture.isNull() && m_last.isValid())
            m_lastPicture = m_last.toImage();
        // Null while no frame has arrived, as with a file that cannot be decoded: the timer then
        // runs but sends nothing.
        if (!m_lastPicture.isNull())
            forward(VideoFrameOf(m_lastPicture, QVideoFrameFormat::Format_BGRA8888));
    });
    // A picture is one frame, and a video that ends stops: from then on the last frame is sent again,
    // as a camera keeps sending what it sees.
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia)
            m_repeat->start();
    });
    // The source is set after the signals are connected, so that no early frame or status is
    // missed.
    m_player->setVideoSink(m_own);
    m_player->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    m_player->play();
    return true;
}

void FileCaptureDriver::forward(const QVideoFrame& frame) {
    // The target belongs to the caller and may be deleted during play; the guarded pointer is null
    // from then on.
    if (m_target)
        m_target->setVideoFrame(frame);
}

bool FileCaptureDriver::Detach() {
    if (!m_player)
        return true;
    // The timer and the player stop and the player lets go of the sink before any of them is
    // deleted, so no frame arrives halfway through.
    m_repeat->stop();
    m_player->stop();
    m_player->setVideoSink(nullptr);
    delete m_player;
    delete m_own;
    delete m_repeat;
    m_player = nullptr;
    m_own = nullptr;
    m_repeat = nullptr;
    m_target = nullptr;
    // Forgotten so that the next Attach cannot repeat a picture from this connection.
    m_last = QVideoFrame();
    m_lastPicture = QImage();
    return true;
}

// ---- Generator --------------------------------------------------------------------------------------

GeneratedCaptureDriver::GeneratedCaptureDriver(const QString& description, const QString& version,
                                               QObject* parent)
    : CaptureDriver(parent), m_description(description), m_version(version) {}

bool GeneratedCaptureDriver::Attach(QVideoSink* sink) {
    // Counted before the test, so refused attempts show in AttachCount too.
    ++m_attaches;
    if (m_refuse || !sink)
        return false;
    m_sink = sink;
    return true;
}

bool GeneratedCaptureDriver::Detach() {
    m_sink = nullptr;
    return true;
}

void GeneratedCaptureDriver::SetFormats(const QStringList& formats, int current) {
    m_formats = formats;
    m_format = current;
}

// Just records the choice: Push sends the frames in whatever format they were made.
bool GeneratedCaptureDriver::SetFormat(int index) {
    if (index < 0 || index >= m_formats.size())
        return false;
    m_format = index;
    return true;
}

bool GeneratedCaptureDriver::Push(const QVideoFrame& frame) {
    if (!m_sink)
        return false;
    m_sink->setVideoFrame(frame);
    return true;
}

// Maps a new frame for writing, fills its planes row by row and unmaps it. The result is an
// invalid frame when mapping fails or the pixel format is not one of the cases below.
QVideoFrame VideoFrameOf(const QImage& picture, QVideoFrameFormat::PixelFormat pixelFormat) {
    PrepareMediaBackend();
    // Gives each pixel 32 bits laid out as QRgb, which the casts of the scan lines below rely on.
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    const int w = src.width(), h = src.height();
    QVideoFrameFormat format(src.size(), pixelFormat);
    // Must agree with the formula in toYuv: a reader of the frame converts back by these two
    // settings, and others would shift the colours.
    format.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
    format.setColorRange(QVideoFrameFormat::ColorRange_Video);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return QVideoFrame();
    switch (pixelFormat) {
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRX8888:
        for (int y = 0; y < h; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            // Rows are found by the frame's own line length, which may be longer than the pixels
            // need.
            uchar* out = frame.bits(0) + y * frame.bytesPerLine(0);
            for (int x = 0; x < w; ++x) {
                out[4 * x] = uchar(qBlue(in[x]));
                out[4 * x + 1] = uchar(qGreen(in[x]));
                out[4 * x + 2] = uchar(qRed(in[x]));
                out[4 * x + 3] = 255;
            }
        }
        break;
    case QVideoFrameFormat::Format_NV12:
        for (int y = 0; y < h; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            uchar* luma = frame.bits(0) + y * frame.bytesPerLine(0);
            // The second plane has one row for two picture rows, with U and V side by side. The
            // top left pixel of each 2 x 2 block gives the colour: pixel x 6, y 4 writes bytes 6
            // and 7 of chroma row 2.
            uchar* chroma = frame.bits(1) + (y / 2) * frame.bytesPerLine(1);
            for (int x = 0; x < w; ++x) {
                quint8 Y, U, V;
                toYuv(in[x], &Y, &U, &V);
                luma[x] = Y;
                if (y % 2 == 0 && x % 2 == 0) {
                    chroma[x] = U;
                    chroma[x + 1] = V;
                }
            }
        }
        break;
    case QVideoFrameFormat::Format_YUYV:
        for (int y = 0; y < h; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            uchar* out = frame.bits(0) + y * frame.bytesPerLine(0);
            // Two neighbouring pixels share four bytes: pixels 6 and 7 fill bytes 12 to 15 as Y,
            // U, Y, V. The bound keeps in[x + 1] inside the row.
            for (int x = 0; x + 1 < w; x += 2) {
                quint8 Y0, U, V, Y1, U1, V1;
                toYuv(in[x], &Y0, &U, &V);
                toYuv(in[x + 1], &Y1, &U1, &V1);
                out[2 * x] = Y0;
                // The sum is made as int, so it does not overflow a byte; 101 and 104 average to
                // 102.
                out[2 * x + 1] = quint8((U + U1) / 2);
                out[2 * x + 2] = Y1;
                out[2 * x + 3] = quint8((V + V1) / 2);
            }
        }
        break;
    default:
        // The frame is already mapped here, so this way out has to unmap it too.
        frame.unmap();
        return QVideoFrame();
    }
    frame.unmap();
    return frame;
}

// ---- The capture window ---------------------------------------------------------------------------

CaptureView::CaptureView(QWidget* parent) : QWidget(parent) {
    // Has to come before the sink below, which may be the first use of Qt Multimedia.
    PrepareMediaBackend();
    setObjectName(
        QStringLiteral("qt_capturewindow")); // made for one visit: no control of the language tables
    setWindowTitle(QStringLiteral("My Capture Window"));
    // Tells Qt not to clear the background first, which holds because paintEvent covers the whole
    // area in both of its branches.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_sink = new QVideoSink(this);
    // Frames may arrive on a thread of the media backend; they are handled here, on the main thread.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &CaptureView::frameArrived, Qt::AutoConnection);
}

CaptureView::~CaptureView() {
    // Emptied first, so that a frame arriving while the driver stops is not handed on. The driver
    // is detached here because the sink, a child of the view, is deleted after this body.
    m_callback = {};
    if (m_driver && m_driver->IsAttached())
        m_driver->Detach();
}

void CaptureView::SetPreview(bool on) {
    m_preview = on;
    // Makes the next frame show at once, whatever the interval. The last picture is kept: switched
    // on again, the preview shows it until a new frame comes.
    m_lastPreview = -1;
    update();
}

void CaptureView::frameArrived(const QVideoFrame& frame) {
    ++m_frames;
    if (m_preview) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Limits the preview alone; counting and the callback see every frame. At a rate of 100,
        // frames at 0, 33, 66 and 100 ms are drawn at 0 and 100, and the two between are spared
        // the conversion to a picture.
        if (m_lastPreview < 0 || now - m_lastPreview >= m_rate) {
            m_lastPreview = now;
            const QImage picture = frame.toImage();
            if (!picture.isNull()) {
                m_image = picture;
                update();
            }
        }
    }
    // The callback may end the capture (a switch of screens from a message it shows): a copy runs.
    if (m_callback) {
        // If the callback calls SetFrameCallback, the member's function is destroyed while it
        // runs; the copy stays alive. Nothing of the view is used after the call.
        const auto callback = m_callback;
        callback(frame);
    }
}

void CaptureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_image.isNull() || !m_preview) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // Stretched to the window's full area, whatever the picture's proportions.
    p.drawImage(rect(), m_image);
}

// ---- The drivers of the workstation ----------------------------------------------------------------

CaptureSystem::CaptureSystem(QObject* parent) : QObject(parent) {}

// The drivers have no parent yet and belong to the caller. With two cameras, 0 and 1, the test
// file becomes number 2.
std::vector<CaptureDriver*> CaptureSystem::SystemDrivers() {
    PrepareMediaBackend();
    std::vector<CaptureDriver*> drivers;
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    for (const QCameraDevice& c : cameras)
        drivers.push_back(new CameraCaptureDriver(c.id(), c.description()));
    const QString file = qEnvironmentVariable(TestCameraVariable);
    if (!file.isEmpty())
        drivers.push_back(new FileCaptureDriver(file));
    return drivers;
}

void CaptureSystem::Enumerate() {
    // A driver that was deleted elsewhere reads as null here, and deleting null does nothing.
    // Plain pointers taken from Driver() earlier are no longer valid after this loop.
    for (const QPointer<CaptureDriver>& d : std::as_const(m_slots))
        delete d.data();
    m_slots.clear();
    // The old drivers are gone by now, so a provider must return newly made ones at each call,
    // created with new.
    const std::vector<CaptureDriver*> drivers = m_provider ? m_provider() : SystemDrivers();
    // There are ten slots however many drivers come, so a null entry keeps its number: a list of
    // A, null, B fills slots 0 and 2.
    for (int i = 0; i < MaxDrivers; ++i)
        m_slots << QPointer<CaptureDriver>();
    for (size_t i = 0; i < drivers.size(); ++i) {
        CaptureDriver* d = drivers[i];
        if (!d)
            continue;
        if (int(i) >= MaxDrivers) {
            delete d; // the workstation numbers ten drivers
            continue;
        }
        // The system owns the driver from here on and deletes it with itself, or at the next
        // Enumerate.
        d->setParent(this);
        m_slots[int(i)] = d;
    }
}

CaptureDriver* CaptureSystem::Driver(int number) const {
    // Also covers the time before the first Enumerate, when there are no slots.
    if (number < 0 || number >= m_slots.size())
        return nullptr;
    return m_slots[number].data();
}

// ---- Photos ---------------------------------------------------------------------------------------

QImage CapturePhoto(const QImage& picture, const QSize& size) {
    if (picture.isNull() || size.isEmpty())
        return QImage();
    const int w = picture.width(), h = picture.height();
    QRect cut(0, 0, w, h);
    // Compares with 4:3 by whole numbers, without rounding. For 1280 x 720, 3840 is more than
    // 2880: too wide, so 960 columns are kept from x 160. For 640 x 512, 1920 is less than 2048:
    // too tall, so 480 rows are kept from y 16.
    if (qint64(w) * 3 > qint64(h) * 4) {
        const int cw = int(qint64(h) * 4 / 3);
        cut = QRect((w - cw) / 2, 0, cw, h);
    } else if (qint64(w) * 3 < qint64(h) * 4) {
        const int ch = int(qint64(w) * 3 / 4);
        cut = QRect(0, (h - ch) / 2, w, ch);
    }
    // Tested after the cut, so that a photo is not enlarged: 640 x 360 is cut to 480 x 360, which
    // is too small for 640 x 480.
    if (cut.width() < size.width() || cut.height() < size.height())
        return QImage();
    // The result has exactly the size asked for; a size that is not 4:3 stretches the picture.
    return picture.copy(cut)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

QImage CapturePhoto(const QVideoFrame& frame, const QSize& size) {
    // An invalid frame gives a null picture, as one too small does, so callers have one result to
    // test.
    if (!frame.isValid())
        return QImage();
    return CapturePhoto(frame.toImage(), size);
}

// ---- The video source dialog -------------------------------------------------------------------------

CaptureSourceDialog::CaptureSourceDialog(CaptureDriver* driver, QWidget* parent)
    : QDialog(parent), m_driver(driver) {
    setObjectName(QStringLiteral("CaptureSourceDialog"));
    // Without a driver the dialog still opens, with an empty title, label and list.
    setWindowTitle(driver ? driver->Description() : QString());
    auto layout = new QVBoxLayout(this);
    auto label = new QLabel(
        driver ? QStringLiteral("%1 Version : %2").arg(driver->Description(), driver->Version()) : QString(),
        this);
    layout->addWidget(label);
    m_formats = new QComboBox(this);
    m_formats->setObjectName(QStringLiteral("formats"));
    if (driver) {
        m_formats->addItems(driver->Formats());
        // An unknown format, -1, leaves nothing chosen, and accept() then changes nothing unless
        // the user picks one.
        m_formats->setCurrentIndex(driver->CurrentFormat());
    }
    layout->addWidget(m_formats);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CaptureSourceDialog::accept() {
    // The driver may have been deleted while the dialog was open, which makes the guarded pointer
    // null. An unchanged choice is not sent, so a running camera is not set to the same format
    // again.
    if (m_driver && m_formats->currentIndex() >= 0 && m_formats->currentIndex() != m_driver->CurrentFormat())
        m_driver->SetFormat(m_formats->currentIndex());
    QDialog::accept();
}
