#pragma once

// The photo screen, the client print screen and the client screen's fingerprint keys on the main form:
// the client screen's fixture with the texts of these screens, generated camera drivers, a card printer
// that prints to a PDF file and a raw printer that records, all put back after each test.

#include "capture.h"
#include "cardprinters.h"
#include "fenykep.h"
#include "printusers.h"
#include "screenfixture.h"
#include "usrprint.h"

#include <QTemporaryDir>

namespace kvtest {

class CardsScreenTest : public ClientScreenTest {
protected:
    void SetUp() override {
        ClientScreenTest::SetUp();
        static bool seeded = false;
        if (!seeded) {
            QFile f(SourceDir() + QStringLiteral("/db/seed/03_clients_cards.sql"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            MainFormEnv::sql(QString::fromUtf8(f.readAll()));
            seeded = true;
        }
        F_Main->LoadMessageTexts(F_Main->LanguageCode);
        printer = std::make_unique<PdfCardPrinter>(dir.path());
        setCardPrinter(printer.get());
        rpt::setRawPrinter(&raw);
        boxes = std::make_unique<Dialogs::ScopedHandler>([this](const Dialogs::Request& r) {
            shownBoxes << r.caption + QLatin1Char('|') + r.text;
            if (r.dialog) {
                if (onModal)
                    onModal(r.dialog);
                r.dialog->reject();
            }
            return false;
        });
    }
    void TearDown() override {
        F_Main->StopCapture();
        F_Main->Capture()->SetProvider({});
        F_Main->CaptureDrivers.clear();
        F_Main->TakePhotoRequested = false;
        F_Main->VideoEnabled = false;
        F_Main->VideoDriver = 0;
        F_Main->MagnetPrinter = false;
        F_Main->UidIsCard = false;
        F_Main->CardEncodeStripe = false;
        F_Main->CardCheckFile = false;
        F_Main->WriteInt(QStringLiteral("PRINTERS"), QStringLiteral("MAGNETIC"), 0);
        F_Main->CardBackground = QImage();
        setCardPrinter(nullptr);
        rpt::setRawPrinter(nullptr);
        boxes.reset();
        ClientScreenTest::TearDown();
    }

    // One generated camera at each of the numbers; the main form lists them.
    QList<GeneratedCaptureDriver*> cameras(const QList<int>& numbers) {
        QList<GeneratedCaptureDriver*> made;
        std::vector<CaptureDriver*> table(size_t(CaptureSystem::MaxDrivers), nullptr);
        for (int n : numbers) {
            auto d =
                new GeneratedCaptureDriver(QStringLiteral("Kamera %1").arg(n), QStringLiteral("v%1").arg(n));
            table[size_t(n)] = d;
            made << d;
        }
        F_Main->Capture()->SetProvider([table] { return table; });
        F_Main->ListCaptureDrivers();
        F_Main->CaptureWidth = 320;
        F_Main->CaptureHeight = 240;
        return made;
    }

    QTemporaryDir dir;
    std::unique_ptr<PdfCardPrinter> printer;
    RecordingRawPrinter raw;
    QStringList shownBoxes;
    std::function<void(QDialog*)> onModal;
    std::unique_ptr<Dialogs::ScopedHandler> boxes;
};

} // namespace kvtest
