#include "base/Log.h"

#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    // Plain suites draw nothing and measure no text: the minimal platform spares each of their
    // processes the font configuration that the offscreen one reads. Rendered suites choose xcb
    // through their CTest environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "minimal");
    installLogHandler(); // the program's lines on standard output, where LogCapture reads them
    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
