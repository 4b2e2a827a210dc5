#pragma once

// Photo capture: the capture drivers of the workstation (numbered 0 to 9), the capture window that
// shows a driver's live picture and hands each frame to the main form, and the conversion of a frame
// into a client photo. The main form owns the drivers and the window (TF_Main::ListCaptureDrivers,
// StartCapture, StopCapture, CaptureFrameCallback); the photo screen drives them.
//
// Every driver delivers its frames into a QVideoSink: a camera through Qt Multimedia, a picture or
// video file played by QMediaPlayer (the file named by $KELVORAT_TEST_CAMERA, listed after the
// cameras, for demonstrations and for checks without a camera), or a generator that tests feed with
// frames of known pixels.

#include <QDialog>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QCamera;
class QComboBox;
class QMediaCaptureSession;
class QMediaPlayer;
class QTimer;

// Chooses the FFmpeg media backend unless $QT_MEDIA_BACKEND already names one: Qt's default backend on
// this platform needs plug-ins that the program does not bring. Takes effect only before the first use
// of Qt Multimedia, so the program calls it before it creates the application (and the capture layer
// calls it before it makes its first sink or frame).
void PrepareMediaBackend();

// The environment variable that adds a picture or video file as the last capture driver.
inline constexpr const char* TestCameraVariable = "KELVORAT_TEST_CAMERA";

// One capture driver: a device that delivers frames into a sink once connected.
class CaptureDriver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The driver's name and version, as the driver list shows them ("%s Version : %s").
    virtual QString Description() const = 0;
    virtual QString Version() const = 0;
    // Starts delivering frames into the sink; false when the device refuses the connection.
    virtual bool Attach(QVideoSink* sink) = 0;
    // Stops the frames; the driver's answer (true when there was nothing to stop).
    virtual bool Detach() = 0;
    virtual bool IsAttached() const = 0;
    // Asks for frames of about this size: the offered format closest to it, at least as large when
    // there is one.
    virtual void RequestSize(const QSize& size) { Q_UNUSED(size); }
    // The formats the driver offers, as the video source dialog lists them, the one in use (-1 when
    // unknown) and a choice of one (false when the driver refuses it).
    virtual QStringList Formats() const { return {}; }
    virtual int CurrentFormat() const { return -1; }
    virtual bool SetFormat(int index) {
        Q_UNUSED(index);
        return false;
    }
};

// A camera of Qt Multimedia.
class CameraCaptureDriver : public CaptureDriver {
    Q_OBJECT
public:
    // The camera with this device id (as QCameraDevice::id()) and description.
    CameraCaptureDriver(const QByteArray& deviceId, const QString& description, QObject* parent = nullptr);
    ~CameraCaptureDriver() override;

    QString Description() const override { return m_description; }
    QString Version() const override { return QString::fromUtf8(m_id); }
    bool Attach(QVideoSink* sink) override;
    bool Detach() override;
    bool IsAttached() const override { return m_camera != nullptr; }
    void RequestSize(const QSize& size) override;
    QStringList Formats() const override;
    int CurrentFormat() const override { return m_format; }
    bool SetFormat(int index) override;

private:
    QByteArray m_id;
    QString m_description;
    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    int m_format = -1;
};

// A picture or video file played into the sink. A picture (or a video that has ended) keeps sending
// its last frame at the preview rate, as a camera keeps sending what it sees.
class FileCaptureDriver : public CaptureDriver {
    Q_OBJECT
public:
    explicit FileCaptureDriver(const QString& path, QObject* parent = nullptr);
    ~FileCaptureDriver() override;

    QString Description() const override;
    QString Version() const override { return m_path; }
    bool Attach(QVideoSink* sink) override;
    bool Detach() override;
    bool IsAttached() const override { return m_player != nullptr; }
    QStringList Formats() const override;
    int CurrentFormat() const override { return 0; }

private:
    void forward(const QVideoFrame& frame);

    QString m_path;
    QPointer<QVideoSink> m_target;
    QMediaPlayer* m_player = nullptr;
    QVideoSink* m_own = nullptr;
    QTimer* m_repeat = nullptr;
    QVideoFrame m_last;
    QImage m_lastPicture;
};

// A driver that tests feed: every pushed frame goes to the sink at once.
class GeneratedCaptureDriver : public CaptureDriver {
    Q_OBJECT
public:
    GeneratedCaptureDriver(const QString& description, const QString& version, QObject* parent = nullptr);

    QString Description() const override { return m_description; }
    QString Version() const override { return m_version; }
    bool Attach(QVideoSink* sink) override;
    bool Detach() override;
    bool IsAttached() const override { return m_sink != nullptr; }
    void RequestSize(const QSize& size) override { m_requested = size; }
    QStringList Formats() const override { return m_formats; }
    int CurrentFormat() const override { return m_format; }
    bool SetFormat(int index) override;

    // Refuses the next connections while set.
    void SetRefuse(bool refuse) { m_refuse = refuse; }
    void SetFormats(const QStringList& formats, int current);
    QSize RequestedSize() const { return m_requested; }
    int AttachCount() const { return m_attaches; }
    // Sends the frame to the attached sink; false when nothing is attached.
    bool Push(const QVideoFrame& frame);

private:
    QString m_description, m_version;
    QPointer<QVideoSink> m_sink;
    bool m_refuse = false;
    QStringList m_formats;
    int m_format = -1;
    QSize m_requested;
    int m_attaches = 0;
};

// A frame of the given pixel format filled from the picture (RGB of each pixel converted to the
// format's planes): what a camera would deliver of that scene. Used by tests and by the generator.
QVideoFrame VideoFrameOf(const QImage& picture, QVideoFrameFormat::PixelFormat pixelFormat);

// The capture window: a child window that shows the attached driver's live picture, redrawn at most
// once per preview interval, and hands every frame to the frame callback.
class CaptureView : public QWidget {
    Q_OBJECT
public:
    explicit CaptureView(QWidget* parent = nullptr);
    ~CaptureView() override;

    QVideoSink* Sink() const { return m_sink; }
    CaptureDriver* Driver() const { return m_driver; }
    void SetDriver(CaptureDriver* driver) { m_driver = driver; }
    void SetPreviewRate(int milliseconds) { m_rate = milliseconds; }
    int PreviewRate() const { return m_rate; }
    void SetPreview(bool on);
    bool Preview() const { return m_preview; }
    void SetFrameCallback(std::function<void(const QVideoFrame&)> callback) {
        m_callback = std::move(callback);
    }
    bool HasFrameCallback() const { return bool(m_callback); }
    // The picture the preview shows now (null before the first frame).
    QImage PreviewImage() const { return m_image; }
    // Frames received since the window was made.
    int FrameCount() const { return m_frames; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void frameArrived(const QVideoFrame& frame);

    QVideoSink* m_sink = nullptr;
    QPointer<CaptureDriver> m_driver;
    bool m_preview = false;
    int m_rate = 100;
    qint64 m_lastPreview = -1;
    std::function<void(const QVideoFrame&)> m_callback;
    QImage m_image;
    int m_frames = 0;
};

// The capture drivers of the workstation by their numbers 0 to 9 (an empty slot is no driver).
class CaptureSystem : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxDrivers = 10;
    // What fills the slots: by default the cameras in the order Qt Multimedia lists them, then the file
    // of $KELVORAT_TEST_CAMERA. An entry may be null (no driver at that number).
    using Provider = std::function<std::vector<CaptureDriver*>()>;

    explicit CaptureSystem(QObject* parent = nullptr);

    // Builds the slots again (the drivers of the last build are deleted).
    void Enumerate();
    CaptureDriver* Driver(int number) const;
    // Replaces what fills the slots (tests); an empty provider restores the default. The system
    // takes the drivers it is given.
    void SetProvider(Provider provider) { m_provider = std::move(provider); }
    static std::vector<CaptureDriver*> SystemDrivers();

private:
    Provider m_provider;
    QList<QPointer<CaptureDriver>> m_slots;
};

// A taken frame as a client photo: the frame's picture cut to 4:3 around its middle, scaled to the
// size and made 24-bit RGB. Null when the frame cannot be read or is smaller than the size after the
// cut: such a frame is not a photo.
QImage CapturePhoto(const QVideoFrame& frame, const QSize& size);
QImage CapturePhoto(const QImage& picture, const QSize& size);

// The driver's video source dialog: its formats in a list, the one in use chosen; OK sets the chosen
// one.
class CaptureSourceDialog : public QDialog {
    Q_OBJECT
public:
    explicit CaptureSourceDialog(CaptureDriver* driver, QWidget* parent = nullptr);
    QComboBox* FormatList() const { return m_formats; }
    void accept() override;

private:
    QPointer<CaptureDriver> m_driver;
    QComboBox* m_formats = nullptr;
};
