// The photo screen driven as an operator: the camera drivers listed for the settings, the live picture
// while the screen is shown, one photo taken on request from frames of known pixels (cut to 4:3 and
// made 320 x 240), a frame that gives no photo leaving the request pending, the photo handed back to
// the client screen and saved as the client's file, the camera set-up from the settings screen saving
// nothing, a module key stopping the camera, the video source dialog, and a JPEG played through the
// file driver.

#include "cardsfixture.h"
#include "forms.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QVideoFrameFormat>

using kvtest::CardsScreenTest;

namespace {

constexpr QRgb Red = qRgb(220, 20, 30);
constexpr QRgb Blue = qRgb(20, 40, 200);
constexpr QRgb Green = qRgb(0, 200, 0);

// A wide scene: green bars at both sides outside the middle 4:3, red above and blue below in it.
QImage scene(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Green);
    const int cut = h * 4 / 3;
    const int x0 = (w - cut) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = x0; x < x0 + cut; ++x)
            img.setPixel(x, y, y < h / 2 ? Red : Blue);
    return img;
}

bool near(QRgb a, QRgb b, int tolerance) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

TEST(CapturePhoto, FramesOfEveryFormatGiveTheMiddleOfTheScene) {
    const QVideoFrameFormat::PixelFormat formats[] = {
        QVideoFrameFormat::Format_BGRA8888, QVideoFrameFormat::Format_NV12, QVideoFrameFormat::Format_YUYV};
    for (const auto f : formats) {
        const QImage photo = CapturePhoto(VideoFrameOf(scene(1280, 720), f), QSize(320, 240));
        ASSERT_EQ(photo.size(), QSize(320, 240)) << int(f);
        EXPECT_EQ(photo.format(), QImage::Format_RGB888);
        for (const QPoint p : {QPoint(2, 2), QPoint(317, 2), QPoint(160, 100)})
            EXPECT_TRUE(near(photo.pixel(p), Red, 16)) << int(f) << " " << p.x() << "," << p.y();
        for (const QPoint p : {QPoint(2, 237), QPoint(317, 237), QPoint(160, 140)})
            EXPECT_TRUE(near(photo.pixel(p), Blue, 16)) << int(f) << " " << p.x() << "," << p.y();
    }
    // A tall frame is cut at top and bottom; a frame smaller than the photo gives none.
    QImage tall(480, 800, QImage::Format_RGB32);
    tall.fill(Green);
    for (int y = 220; y < 580; ++y)
        for (int x = 0; x < 480; ++x)
            tall.setPixel(x, y, Red);
    const QImage fromTall = CapturePhoto(tall, QSize(320, 240));
    EXPECT_TRUE(near(fromTall.pixel(0, 0), Red, 2));
    EXPECT_TRUE(near(fromTall.pixel(319, 239), Red, 2));
    QImage small(300, 225, QImage::Format_RGB32);
    small.fill(Red);
    EXPECT_TRUE(CapturePhoto(small, QSize(320, 240)).isNull());
    EXPECT_TRUE(CapturePhoto(QVideoFrame(), QSize(320, 240)).isNull());
}

TEST_F(CardsScreenTest, TheDriverListHoldsTheDriversThatExist) {
    QComboBox* list =
        FindForm(QStringLiteral("FR_beallitasok"))->findChild<QComboBox*>(QStringLiteral("cb_viddriver"));
    ASSERT_NE(list, nullptr);
    list->addItem(QStringLiteral("régi"));
    cameras({0, 2, 5});
    EXPECT_EQ(F_Main->CaptureDrivers, (QList<int>{0, 2, 5}));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), QStringLiteral("Kamera 0 Version : v0"));
    EXPECT_EQ(list->itemText(2), QStringLiteral("Kamera 5 Version : v5"));
    EXPECT_EQ(list->itemData(1).toInt(), 2);
    EXPECT_EQ(list->currentIndex(), 0);

    // Without drivers the photo screen shows no camera, and F9 marks nothing.
    cameras({});
    EXPECT_TRUE(F_Main->CaptureDrivers.isEmpty());
    F_Main->VideoEnabled = true;
    F_Main->ShowFrames(FR_fenykep, FR_fenykep_butt);
    kvtest::processEvents();
    EXPECT_EQ(F_Main->CaptureWindow, nullptr);
}

TEST_F(CardsScreenTest, F9TakesOnePhotoAndF2SavesItAsTheClientsFile) {
    GeneratedCaptureDriver* cam = cameras({0}).first();
    F_Main->VideoEnabled = true;
    const int anna = addClient(QStringLiteral("Fotó"), QStringLiteral("Anna"));
    showClientScreen();
    ASSERT_TRUE(formShows(anna));

    key(Qt::Key_F9);
    ASSERT_EQ(F_Main->ContentFrame, FR_fenykep);
    ASSERT_NE(F_Main->CaptureWindow, nullptr);
    EXPECT_EQ(F_Main->CaptureWindow->parentWidget(), FR_fenykep);
    EXPECT_TRUE(F_Main->CaptureWindow->isVisible());
    EXPECT_EQ(F_Main->CaptureWindow->geometry(), QRect(8, 48, 320, 240));
    EXPECT_TRUE(cam->IsAttached());
    EXPECT_EQ(cam->RequestedSize(), QSize(320, 240));
    EXPECT_FALSE(FR_fenykep->i_fenykep_arckep->isVisible());

    // Frames before F9 are only shown.
    cam->Push(VideoFrameOf(scene(1280, 720), QVideoFrameFormat::Format_BGRA8888));
    EXPECT_EQ(FR_fenykep->i_fenykep_arckep->property("tag").toInt(), 0);
    EXPECT_FALSE(F_Main->CaptureWindow->PreviewImage().isNull());

    key(Qt::Key_F9);
    key(Qt::Key_F9);
    EXPECT_TRUE(FR_fenykep->i_fenykep_arckep->isVisible());
    // A frame smaller than the photo is not taken: the request waits for the next one.
    cam->Push(VideoFrameOf(scene(200, 150), QVideoFrameFormat::Format_BGRA8888));
    EXPECT_TRUE(F_Main->TakePhotoRequested);
    EXPECT_EQ(FR_fenykep->i_fenykep_arckep->property("tag").toInt(), 0);
    cam->Push(VideoFrameOf(scene(1280, 720), QVideoFrameFormat::Format_NV12));
    EXPECT_FALSE(F_Main->TakePhotoRequested);
    EXPECT_EQ(FR_fenykep->i_fenykep_arckep->property("tag").toInt(), 1);
    // Two presses took one picture: the next frame changes nothing.
    QImage yellow(640, 480, QImage::Format_RGB32);
    yellow.fill(qRgb(250, 250, 0));
    cam->Push(VideoFrameOf(yellow, QVideoFrameFormat::Format_BGRA8888));
    const QImage taken = FR_fenykep->TakenPicture();
    ASSERT_EQ(taken.size(), QSize(320, 240));
    EXPECT_TRUE(near(taken.pixel(5, 5), Red, 16));
    EXPECT_TRUE(near(taken.pixel(314, 234), Blue, 16));

    key(Qt::Key_F2);
    EXPECT_EQ(F_Main->ContentFrame, FR_users);
    EXPECT_EQ(F_Main->CaptureWindow, nullptr); // hiding the photo screen stopped the camera
    EXPECT_FALSE(cam->IsAttached());
    const QString file = QDir(F_Main->PictureDir).filePath(QStringLiteral("%1.jpg").arg(anna));
    EXPECT_EQ(value(QStringLiteral("SELECT u_fenykep FROM kv_users WHERE u_id = ?"), {anna}), file);
    const QImage saved(file);
    ASSERT_EQ(saved.size(), QSize(320, 240));
    EXPECT_TRUE(near(saved.pixel(10, 10), Red, 24));
    EXPECT_TRUE(near(saved.pixel(310, 230), Blue, 24));
    EXPECT_EQ(FR_users->e_uid->text(), QString::number(anna));
    QFile::remove(file);
}

TEST_F(CardsScreenTest, ARequestLeftPendingForOneClientTakesNoPhotoForTheNext) {
    GeneratedCaptureDriver* cam = cameras({0}).first();
    F_Main->VideoEnabled = true;
    const int anna = addClient(QStringLiteral("Képes"), QStringLiteral("Anna"));
    const int bela = addClient(QStringLiteral("Képes"), QStringLiteral("Béla"));
    showClientScreen();
    F_Main->LocateInt(FR_users->usrQ, QStringLiteral("u_id"), anna);
    ASSERT_TRUE(formShows(anna));
    // F9 for Anna, and back before the camera gave a frame: the request ends with the visit.
    key(Qt::Key_F9);
    ASSERT_EQ(F_Main->ContentFrame, FR_fenykep);
    key(Qt::Key_F9);
    ASSERT_TRUE(F_Main->TakePhotoRequested);
    key(Qt::Key_F8);
    ASSERT_EQ(F_Main->ContentFrame, FR_users);
    EXPECT_FALSE(F_Main->TakePhotoRequested);

    // Béla's visit: a frame without F9 is only shown, and F2 saves Béla without a photo.
    F_Main->LocateInt(FR_users->usrQ, QStringLiteral("u_id"), bela);
    ASSERT_TRUE(formShows(bela));
    F_Main->TakePhotoRequested = true; // a request that outlived its visit: the showing ends it too
    key(Qt::Key_F9);
    ASSERT_EQ(F_Main->ContentFrame, FR_fenykep);
    cam->Push(VideoFrameOf(scene(640, 480), QVideoFrameFormat::Format_BGRA8888));
    EXPECT_EQ(FR_fenykep->i_fenykep_arckep->property("tag").toInt(), 0);
    key(Qt::Key_F2);
    EXPECT_EQ(F_Main->ContentFrame, FR_users);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM kv_users WHERE u_fenykep <> ''")),
              QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(QDir(F_Main->PictureDir).filePath(QStringLiteral("%1.jpg").arg(bela))));
}

TEST_F(CardsScreenTest, F2RunsTheSaveOfTheScreenThatOpenedThePhotoScreen) {
    cameras({0});
    F_Main->VideoEnabled = true;
    const int anna = addClient(QStringLiteral("Mentett"), QStringLiteral("Anna"));
    showClientScreen();
    ASSERT_TRUE(formShows(anna));
    key(Qt::Key_F9); // the client screen opens it, with its save
    ASSERT_EQ(F_Main->ContentFrame, FR_fenykep);
    key(Qt::Key_F8);
    ASSERT_EQ(F_Main->ContentFrame, FR_users);

    // A screen that opens it for the camera set-up only names itself: F2 goes back to it, and the
    // client screen's save does not run.
    QWidget* settings = FindForm(QStringLiteral("FR_beallitasok"));
    FR_fenykep->CallerFrame = settings;
    FR_fenykep->CallerButtons = FindForm(QStringLiteral("FR_beallitasokbutt"));
    FR_fenykep->TargetImage = nullptr;
    F_Main->ShowFrames(FR_fenykep, FR_fenykep_butt);
    kvtest::processEvents();
    env->resetMessageLine();
    key(Qt::Key_F2);
    EXPECT_EQ(F_Main->ContentFrame, settings);
    EXPECT_TRUE(env->messages().isEmpty()); // no client was saved
}

TEST_F(CardsScreenTest, CameraSetUpFromTheSettingsSavesNothingAndAModuleKeyStopsTheCamera) {
    const QList<GeneratedCaptureDriver*> cams = cameras({0, 1});
    GeneratedCaptureDriver* cam = cams[0];
    GeneratedCaptureDriver* second = cams[1];
    F_Main->VideoEnabled = true;
    F_Main->VideoDriver = 1;
    const int bela = addClient(QStringLiteral("Beállító"), QStringLiteral("Béla"));
    showClientScreen();
    ASSERT_TRUE(formShows(bela));
    QWidget* settings = FindForm(QStringLiteral("FR_beallitasok"));
    QWidget* settingsKeys = FindForm(QStringLiteral("FR_beallitasokbutt"));
    FR_fenykep->OpenFor(settings, settingsKeys, nullptr);
    kvtest::processEvents();
    EXPECT_TRUE(second->IsAttached());
    EXPECT_FALSE(cam->IsAttached());

    // F1: the driver's formats; the one chosen in the dialog is set.
    second->SetFormats({QStringLiteral("320 x 240"), QStringLiteral("640 x 480")}, 0);
    onModal = [](QDialog* d) {
        auto dialog = qobject_cast<CaptureSourceDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->FormatList()->count(), 2);
        dialog->FormatList()->setCurrentIndex(1);
        dialog->accept();
    };
    key(Qt::Key_F1);
    EXPECT_EQ(second->CurrentFormat(), 1);

    key(Qt::Key_F9);
    second->Push(VideoFrameOf(scene(640, 480), QVideoFrameFormat::Format_YUYV));
    EXPECT_EQ(FR_fenykep->i_fenykep_arckep->property("tag").toInt(), 1);
    key(Qt::Key_F2);
    EXPECT_EQ(F_Main->ContentFrame, settings);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM kv_users WHERE u_fenykep <> ''")),
              QStringLiteral("0"));
    EXPECT_EQ(FR_users->i_arckep->property("tag").toInt(), 0);

    // Back on the photo screen, a module key leaves it as F8 does: the camera stops.
    F_Main->ShowFrames(FR_fenykep, FR_fenykep_butt);
    kvtest::processEvents();
    ASSERT_TRUE(second->IsAttached());
    // The taken picture of the last visit is hidden and unmarked.
    EXPECT_EQ(FR_fenykep->i_fenykep_arckep->property("tag").toInt(), 0);
    F_Main->EnableModuleButtons();
    QTest::keyRelease(F_Main, Qt::Key_F2, Qt::ShiftModifier);
    kvtest::processEvents();
    EXPECT_EQ(F_Main->ContentFrame, FR_users);
    EXPECT_EQ(F_Main->CaptureWindow, nullptr);
    EXPECT_FALSE(second->IsAttached());
    F_Main->DisableModuleButtons();

    // A driver that refuses the connection leaves the window without a picture; F8 goes back.
    second->SetRefuse(true);
    FR_fenykep->CallerFrame = FR_users;
    FR_fenykep->CallerButtons = FR_usersbutt;
    F_Main->ShowFrames(FR_fenykep, FR_fenykep_butt);
    kvtest::processEvents();
    ASSERT_NE(F_Main->CaptureWindow, nullptr);
    EXPECT_FALSE(second->IsAttached());
    key(Qt::Key_F8);
    EXPECT_EQ(F_Main->ContentFrame, FR_users);
    EXPECT_EQ(F_Main->CaptureWindow, nullptr);
}

TEST_F(CardsScreenTest, AJpegPlaysThroughTheFileDriver) {
    const QString picture = dir.filePath(QStringLiteral("kamera.jpg"));
    ASSERT_TRUE(scene(640, 480).save(picture, "JPG", 95));
    qputenv(TestCameraVariable, picture.toUtf8());
    F_Main->Capture()->SetProvider({});
    F_Main->ListCaptureDrivers();
    qunsetenv(TestCameraVariable);
    ASSERT_FALSE(F_Main->CaptureDrivers.isEmpty());
    const int number = F_Main->CaptureDrivers.last(); // the file comes after any camera
    ASSERT_NE(qobject_cast<FileCaptureDriver*>(F_Main->Capture()->Driver(number)), nullptr);
    EXPECT_EQ(F_Main->Capture()->Driver(number)->Description(), QStringLiteral("kamera.jpg"));
    F_Main->CaptureWidth = 320;
    F_Main->CaptureHeight = 240;
    F_Main->VideoDriver = number;
    F_Main->VideoEnabled = true;
    FR_fenykep->OpenFor(FindForm(QStringLiteral("FR_beallitasok")),
                        FindForm(QStringLiteral("FR_beallitasokbutt")), nullptr);
    kvtest::processEvents();
    key(Qt::Key_F9);
    ASSERT_TRUE(
        QTest::qWaitFor([] { return FR_fenykep->i_fenykep_arckep->property("tag").toInt() == 1; }, 10000));
    const QImage taken = FR_fenykep->TakenPicture();
    EXPECT_TRUE(near(taken.pixel(10, 10), Red, 24));
    EXPECT_TRUE(near(taken.pixel(310, 230), Blue, 24));
    key(Qt::Key_F8);
    EXPECT_EQ(F_Main->CaptureWindow, nullptr);
}
