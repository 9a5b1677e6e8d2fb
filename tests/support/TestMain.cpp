#include "base/Log.h"

#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    // Plain suites run headless; rendered suites choose xcb through their CTest environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    installLogHandler(); // the program's lines on standard output, where LogCapture reads them
    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
