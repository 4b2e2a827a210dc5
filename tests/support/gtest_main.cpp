#include "testdb.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test binary runs with an offscreen QApplication, so screens can be built and driven.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    kvtest::TestDb::dropIfCreated();
    return rc;
}
