/*
 * Helpers that let the end-to-end test drive the X desktop while its own event loop keeps running.
 * waitUntil is the only way these helpers wait: it polls a condition and pumps Qt events in
 * between, and runCommand and TrayHost both wait through it. Input goes through xdotool run by
 * runCommand. The screen is read as a 32-bit screenshot, which colourShare and differingShare
 * compare pixel by pixel against colours or against another image.
 */
#include "Desktop.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    // The condition is checked before the deadline, so a state that already holds returns true at
    // once, even with a zero timeout.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Each round pumps events in short slices, so the fake server and the helper processes
        // keep being served while the test waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

CommandResult runCommand(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Merged channels put stderr into the same output as stdout, so failure messages show both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The poll goes through waitUntil, not waitForFinished, so the event loop keeps answering
    // requests while the helper runs, for example a browser that talks to the fake.
    const bool finished =
        waitUntil([&process] { return process.state() == QProcess::NotRunning; }, 30s);
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
        // A helper that ran past 30 s is killed and reported like a crash: exit code -1 and empty
        // output.
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll()};
}

TrayHost::TrayHost() {
    // trayer docks itself at the top right of the screen as a strip 200 by 24 pixels.
    m_process.start(QStringLiteral("trayer"),
                    {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
                     "--height", "24", "--SetDockType", "true"});
    // The lookup result is stored inside the predicate. If no "panel" window appears within 30 s,
    // m_window stays empty and started() reports false.
    waitUntil([this] { return (m_window = topLevelNamed(QStringLiteral("panel"))).has_value(); },
              30s);
}

TrayHost::~TrayHost() {
    m_process.terminate();
    // The process gets 2 s to end on terminate before it is killed.
    if (!m_process.waitForFinished(2000))
        m_process.kill();
    m_process.waitForFinished(1000);
}

std::optional<QRect> TrayHost::iconOf(const QString& windowClass) const {
    // Without the tray window there is nothing to search, so no icon is reported.
    if (!m_window)
        return std::nullopt;
    const std::optional<WindowId> icon = viewableDescendant(*m_window, windowClass);
    return icon ? windowGeometry(*icon) : std::nullopt;
}

void pressKeys(const QString& keys) {
    // The 60 ms delay is between keys of a sequence. A failed xdotool run is not reported.
    runCommand(QStringLiteral("xdotool"), {"key", "--delay", "60", keys});
}

bool clickAt(QPoint point, int button) {
    // "mousemove --sync" waits for a motion, which never comes when the pointer is there already.
    if (QCursor::pos() != point &&
        runCommand(QStringLiteral("xdotool"),
                   {"mousemove", "--sync", QString::number(point.x()), QString::number(point.y())})
                .exitCode != 0)
        return false;
    // Only the click's exit code decides the result once the pointer is in place.
    return runCommand(QStringLiteral("xdotool"), {"click", QString::number(button)}).exitCode == 0;
}

QImage screenshot() {
    // Window 0 grabs the whole screen. Converting to RGB32 lets colourShare read each scanline as
    // QRgb values.
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

namespace {
// Each channel is compared on its own. With tolerance 24, pixel (100,100,100) is near
// (120,90,124), since the differences are 20, 10 and 24.
bool near(QRgb pixel, const QColor& colour, int tolerance) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}
} // namespace

double colourShare(const QImage& image, const QRect& area, const QColor& colour, int tolerance) {
    // The area is clipped to the image, so an area partly off-screen counts only its visible
    // pixels, and one fully off-screen gives 0.
    const QRect clipped = area.intersected(image.rect());
    if (clipped.isEmpty())
        return 0;
    qint64 matching = 0;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            matching += near(line[x], colour, tolerance);
    }
    // The pixel count is widened to 64 bits before dividing. For example, 25 matches in a 10 by 10
    // area give 0.25.
    return double(matching) / (qint64(clipped.width()) * clipped.height());
}

double differingShare(const QImage& a, const QImage& b, int tolerance) {
    // Images of different sizes, or a null image, count as wholly different.
    if (a.size() != b.size() || a.isNull())
        return 1;
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto* one = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* other = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x)
            differing += !near(one[x], QColor(other[x]), tolerance);
    }
    // For example, 3 differing pixels out of 200 by 50 give 0.0003.
    return double(differing) / (qint64(first.width()) * first.height());
}
