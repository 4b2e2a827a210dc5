// The main form's photo capture: the driver list, the capture window and its frames.

#include "capture.h"
#include "dialogs.h"
#include "forms.h"
#include "main.h"

#include <QComboBox>
#include <QSignalBlocker>

CaptureSystem* TF_Main::Capture() {
    if (!m_capture)
        m_capture = new CaptureSystem(this);
    return m_capture;
}

void TF_Main::ListCaptureDrivers() {
    CaptureDrivers.clear();
    QComboBox* list = nullptr;
    if (QWidget* settings = FindForm(QStringLiteral("FR_beallitasok")))
        list = settings->findChild<QComboBox*>(QStringLiteral("cb_viddriver"));
    // Filling the list is not a choice of the operator: its change handler stays out of it.
    const QSignalBlocker block(list);
    if (list)
        list->clear();
    Capture()->Enumerate();
    for (int n = 0; n < CaptureSystem::MaxDrivers; ++n) {
        CaptureDriver* d = Capture()->Driver(n);
        if (!d)
            continue;
        if (list)
            list->addItem(QStringLiteral("%1 Version : %2").arg(d->Description(), d->Version()), n);
        CaptureDrivers << n;
    }
    if (list && list->count() > 0)
        list->setCurrentIndex(0);
}

void TF_Main::StartCapture(QWidget* parent, int x, int y, int height, int width) {
    if (CaptureDrivers.isEmpty())
        return;
    StopCapture();
    auto view = new CaptureView(parent);
    view->hide();
    view->setGeometry(x, y, width, height);
    CaptureWindow = view;
    CaptureDriver* driver = Capture()->Driver(VideoDriver);
    view->SetDriver(driver);
    if (!driver || !driver->Attach(view->Sink()))
        return; // the window stays, without a picture
    CaptureFormat = QSize(width, height);
    driver->RequestSize(CaptureFormat);
    view->SetPreviewRate(100);
    view->SetPreview(true);
    view->SetFrameCallback([this](const QVideoFrame& frame) { CaptureFrameCallback(frame); });
}

bool TF_Main::StopCapture() {
    if (!CaptureWindow)
        return true;
    CaptureView* view = CaptureWindow;
    CaptureWindow = nullptr;
    view->SetPreview(false);
    view->SetFrameCallback({});
    bool answer = true;
    if (CaptureDriver* d = view->Driver(); d && d->IsAttached())
        answer = d->Detach();
    view->hide();
    view->deleteLater();
    return answer;
}

void TF_Main::CaptureFrameCallback(const QVideoFrame& frame) {
    if (!TakePhotoRequested)
        return;
    // A frame that gives no photo (unreadable, or smaller than the photo) leaves the request pending.
    const QImage photo = CapturePhoto(frame, QSize(CaptureWidth, CaptureHeight));
    if (photo.isNull())
        return;
    TakePhotoRequested = false;
    emit PhotoTaken(photo);
}

void TF_Main::ShowCaptureSourceDialog() {
    if (!CaptureWindow)
        return;
    CaptureDriver* driver = CaptureWindow->Driver();
    if (!driver)
        driver = Capture()->Driver(VideoDriver);
    CaptureSourceDialog dialog(driver, this);
    Dialogs::RunModal(&dialog);
}

void TF_Main::LoadCardBackground() {
    CardBackground = QImage();
    if (CardBackgroundFile.trimmed().isEmpty())
        return;
    // A picture that cannot be loaded leaves the background empty: it draws nothing.
    CardBackground.load(CardBackgroundFile.trimmed());
}
