#pragma once

// The photo screen: the camera's live picture, one frame taken on request (F9), and the taken picture
// handed back to the screen that opened it (F2), which stores it with its client. The client screen,
// the reception desk and the settings screen open it; each sets where the screen returns, the image
// that receives the picture (none for the settings screen's camera set-up) and what saves it.

#include "frame.h"

#include <QImage>
#include <QPointer>
#include <functional>

class KvPanel;
class QGroupBox;
class QLabel;
class QPushButton;

class TFR_fenykep : public TFrameBase {
    Q_OBJECT
public:
    TFR_fenykep();

    KvPanel* p_fenykep_cim;
    QGroupBox* GroupBox1;     // the live picture
    QGroupBox* gb_arckepusr;  // the taken picture
    QLabel* i_fenykep_arckep; // property "tag": 1 when it holds a picture taken in this visit

    // Where the screen returns and the image that receives the picture, set by the opener.
    QPointer<QWidget> CallerFrame;
    QPointer<QWidget> CallerButtons; // null for the reception desk
    QPointer<QLabel> TargetImage;    // null for the camera set-up

    // Shows this screen for an opener: where it returns, the image that receives the picture (null:
    // none) and what saves it there (the client screen's and the reception desk's ReturnAndSave,
    // which show the opener again and save its client; empty: F2 only shows the opener again). The
    // save belongs to that opener alone: after another opener, F2 never runs it.
    void OpenFor(QWidget* callerFrame, QWidget* callerButtons, QLabel* targetImage,
                 std::function<void()> returnAndSave = {});

    // F2: a picture taken in this visit goes into the target image (tag 1), then the opener's save
    // runs (whether a picture was taken or not), or the opener is shown again.
    void SavePhotoToCaller();
    // F8: back to the opener; nothing is handed back.
    void ReturnToCaller();
    // F9: the taken-picture box is shown and a photo is requested from the camera. The request lasts
    // as long as the visit: showing and leaving the screen end it.
    void RequestPhoto();
    // The picture taken in this visit (null before one is taken).
    QImage TakenPicture() const { return m_taken; }

protected:
    void FrameShown() override;
    void FrameHidden() override;

private:
    void photoTaken(const QImage& picture);
    QImage m_taken;
    std::function<void()> m_returnAndSave;
    QPointer<QWidget> m_saveOf; // the opener whose save m_returnAndSave is
};

class TFR_fenykep_butt : public TButtonFrameBase {
    Q_OBJECT
public:
    TFR_fenykep_butt();

    QPushButton *sb_feny_1, *sb_feny_2, *sb_feny_8, *sb_feny_9;
};

extern TFR_fenykep* FR_fenykep;
extern TFR_fenykep_butt* FR_fenykep_butt;
