#include "fenykep.h"

#include "capture.h"
#include "controls.h"
#include "main.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>

TFR_fenykep* FR_fenykep = nullptr;
TFR_fenykep_butt* FR_fenykep_butt = nullptr;

TFR_fenykep::TFR_fenykep() : TFrameBase("TFR_fenykep", "FR_fenykep") {
    SetSilverBackground(this);
    p_fenykep_cim = ::Panel(this, "p_fenykep_cim", QStringLiteral("Fénykép készítés"), QRect(0, 0, 676, 28));
    GroupBox1 = GroupBox(this, "GroupBox1", QStringLiteral("[ Előnézet ]"), QRect(4, 32, 329, 265));
    gb_arckepusr =
        GroupBox(this, "gb_arckepusr", QStringLiteral("[ Elkészített kép ]"), QRect(342, 32, 329, 265));
    i_fenykep_arckep = Image(gb_arckepusr, "i_fenykep_arckep", QRect(4, 16, 320, 240));
    i_fenykep_arckep->setScaledContents(true);
    i_fenykep_arckep->setProperty("tag", 0);
    if (F_Main)
        connect(F_Main, &TF_Main::PhotoTaken, this, &TFR_fenykep::photoTaken);
}

void TFR_fenykep::OpenFor(QWidget* callerFrame, QWidget* callerButtons, QLabel* targetImage,
                          std::function<void()> returnAndSave) {
    CallerFrame = callerFrame;
    CallerButtons = callerButtons;
    TargetImage = targetImage;
    m_returnAndSave = std::move(returnAndSave);
    m_saveOf = m_returnAndSave ? callerFrame : nullptr;
    F_Main->ShowFrames(this, FR_fenykep_butt);
}

void TFR_fenykep::FrameShown() {
    // Every visit starts with the taken picture hidden and unmarked, and no photo requested: a
    // request of an earlier visit would take the first frame of this one.
    F_Main->TakePhotoRequested = false;
    m_taken = QImage();
    i_fenykep_arckep->setProperty("tag", 0);
    i_fenykep_arckep->hide();
    TF_Main* m = F_Main;
    if (!m->VideoEnabled)
        return;
    m->StartCapture(m, 508, 22, m->CaptureHeight, m->CaptureWidth);
    if (CaptureView* view = m->CaptureWindow) {
        // The live picture stands inside the preview box.
        view->setParent(this);
        view->setGeometry(8, 48, m->CaptureWidth, m->CaptureHeight);
        view->show();
    }
}

void TFR_fenykep::FrameHidden() {
    F_Main->TakePhotoRequested = false;
    if (F_Main->VideoEnabled)
        F_Main->StopCapture();
}

void TFR_fenykep::photoTaken(const QImage& picture) {
    // A frame taken while another screen is shown belongs to no visit.
    if (F_Main->ContentFrame != this)
        return;
    m_taken = picture;
    i_fenykep_arckep->setPixmap(QPixmap::fromImage(picture));
    i_fenykep_arckep->setProperty("tag", 1);
}

void TFR_fenykep::RequestPhoto() {
    i_fenykep_arckep->show();
    F_Main->TakePhotoRequested = true;
}

void TFR_fenykep::SavePhotoToCaller() {
    if (TargetImage && i_fenykep_arckep->property("tag").toInt() == 1 && !m_taken.isNull()) {
        TargetImage->setPixmap(QPixmap::fromImage(m_taken));
        TargetImage->setProperty("tag", 1);
    }
    // Only the save of the screen that opened this visit: one that opened an earlier visit would save
    // its own client.
    if (m_returnAndSave && m_saveOf && m_saveOf == CallerFrame) {
        const auto save = m_returnAndSave; // the opener may open the screen again while it runs
        save();
    } else {
        ReturnToCaller();
    }
}

void TFR_fenykep::ReturnToCaller() {
    F_Main->ShowFrames(CallerFrame, CallerButtons);
}

TFR_fenykep_butt::TFR_fenykep_butt() : TButtonFrameBase("TFR_fenykep_butt", "FR_fenykep_butt") {
    CreateGroup("gb_fenykepmuv", QStringLiteral("[ Fényképezés műveletek ]"));
    sb_feny_1 = AddKeyButton(1, "sb_feny_1", QStringLiteral("F1 - Kamera beállítások"),
                             [](QObject*) { F_Main->ShowCaptureSourceDialog(); });
    sb_feny_2 = AddKeyButton(2, "sb_feny_2", QStringLiteral("F2 - Ügyfél ment képpel"),
                             [](QObject*) { FR_fenykep->SavePhotoToCaller(); });
    sb_feny_8 = AddKeyButton(8, "sb_feny_8", QStringLiteral("F8 - Vissza"),
                             [](QObject*) { FR_fenykep->ReturnToCaller(); });
    sb_feny_9 = AddKeyButton(9, "sb_feny_9", QStringLiteral("F9 - Fénykép készítés"),
                             [](QObject*) { FR_fenykep->RequestPhoto(); });
}
