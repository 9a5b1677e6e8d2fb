#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

// The X desktop as the end-to-end test sees and drives it: helper programs (xdotool, xwininfo),
// screenshots, and waiting while the test's own event loop (the fake Spotify's) keeps running.

using namespace std::chrono_literals;

// Runs the event loop until `done` holds or `timeout` passes; whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
// Keeps the event loop running for `duration`.
void pause(std::chrono::milliseconds duration);

struct CommandResult {
    int exitCode = -1;
    QByteArray output;
};
// Runs a helper program to its end (10 s at most), with the event loop running meanwhile.
CommandResult runCommand(const QString& program, const QStringList& arguments);

// A system tray host (trayer) on the test's display, and the tray icons embedded in it.
class TrayHost {
public:
    TrayHost();
    ~TrayHost();
    bool started() const { return !m_window.isEmpty(); }
    // The on-screen rectangle of the icon that the program with this WM_CLASS embedded.
    std::optional<QRect> iconOf(const QString& windowClass) const;

private:
    QProcess m_process;
    QString m_window;
};

// The visible top-level windows whose WM_CLASS matches, newest last.
QStringList visibleWindows(const QString& windowClass);
std::optional<QRect> windowGeometry(const QString& window);
QString windowName(const QString& window);

// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
bool closeWindow(const QString& window);

void pressKeys(const QString& keys); // xdotool key names, such as "ctrl+comma"
void typeText(const QString& text);
// Whether the click was made.
bool clickAt(QPoint point, int button = 1);

// The whole screen.
QImage screenshot();
// Whether some pixel of `area` lies within `tolerance` (per channel) of `colour`.
bool areaHasColour(const QImage& image, const QRect& area, const QColor& colour,
                   int tolerance = 24);
// The share of `area`'s pixels within `tolerance` of `colour`.
double colourShare(const QImage& image, const QRect& area, const QColor& colour,
                   int tolerance = 24);
// The share of pixels that differ by more than `tolerance` in some channel between two images
// of one size (1 when the sizes differ).
double differingShare(const QImage& a, const QImage& b, int tolerance = 24);
