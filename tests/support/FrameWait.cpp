#include "support/FrameWait.h"

#include <QQuickWindow>
#include <QTest>
#include <memory>

bool waitForNextFrame(QQuickWindow& window) {
    // Counted on this thread (a threaded render loop swaps on its own), and shared with a count
    // that may still be on its way after the wait.
    const auto frames = std::make_shared<int>(0);
    const QMetaObject::Connection counting =
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [frames] { ++*frames; });
    window.update();
    const bool drawn = QTest::qWaitFor([&frames] { return *frames > 0; });
    QObject::disconnect(counting);
    return drawn;
}
