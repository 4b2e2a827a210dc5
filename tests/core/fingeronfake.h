#pragma once

// The main form's fingerprint control pointed at a fake fingerprint server on loopback, with short
// waits for the tests and nothing on the simulated reader; everything is put back when it goes.

#include "dactyra.h"
#include "dactyraserver.h"
#include "fakefingerserver.h"
#include "fingerprintkit.h"
#include "main.h"

#include <gtest/gtest.h>

namespace kvtest {

class FingerOnFakeServer {
public:
    explicit FingerOnFakeServer(const FakeFingerServer& server) {
        control = F_Main->Dactyra1;
        kit = control ? dynamic_cast<SimulatedFingerprintKit*>(control->kit()) : nullptr;
        if (!control || !kit) {
            ADD_FAILURE() << "the main form has no simulated fingerprint reader";
            return;
        }
        kit->setFinger(QString());
        F_Main->FingerHost = QStringLiteral("127.0.0.1");
        F_Main->FingerPortText = QString::number(server.port());
        // Short waits for the tests only; the program keeps the saved 60 seconds.
        control->setRemoteTimeOut(2);
        control->setAnswerQuietInterval(30);
    }
    ~FingerOnFakeServer() {
        if (!control || !kit)
            return;
        kit->setFinger(QString());
        control->setRemoteTimeOut(Dactyra::DefaultRemoteTimeOut);
        control->setAnswerQuietInterval(DactyraServer::DefaultQuietInterval);
        F_Main->FingerHost.clear();
        F_Main->FingerPortText.clear();
    }
    FingerOnFakeServer(const FingerOnFakeServer&) = delete;
    FingerOnFakeServer& operator=(const FingerOnFakeServer&) = delete;

    Dactyra* control = nullptr;
    SimulatedFingerprintKit* kit = nullptr;
};

} // namespace kvtest
