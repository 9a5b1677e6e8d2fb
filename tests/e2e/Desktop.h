#pragma once

#include "X11Windows.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

// The X desktop as the end-to-end test sees and drives it: the tray host, input through xdotool,
// screenshots, and waiting while the test's own event loop (the fake Spotify's) keeps running.

using namespace std::chrono_literals;

// Runs the event loop until `done` holds or `timeout` passes; whether it held. The timeout only
// bounds a wait for a state that never comes: a loaded machine may take long to reach it.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

struct CommandResult {
    int exitCode = -1;
    QByteArray output;
};
// Runs a helper program to its end (30 s at most), with the event loop running meanwhile.
CommandResult runCommand(const QString& program, const QStringList& arguments);

// A system tray host (trayer) on the test's display, and the tray icons embedded in it.
class TrayHost {
public:
    TrayHost();
    ~TrayHost();
    bool started() const { return m_window.has_value(); }
    // The on-screen rectangle of the icon that the program with this WM_CLASS class embedded,
    // once the tray has mapped it: a click lands on it from then on.
    std::optional<QRect> iconOf(const QString& windowClass) const;

private:
    QProcess m_process;
    std::optional<WindowId> m_window;
};

void pressKeys(const QString& keys); // xdotool key names, such as "ctrl+comma"
// Whether the click was made.
bool clickAt(QPoint point, int button = 1);

// The whole screen.
QImage screenshot();
// The share of `area`'s pixels within `tolerance` of `colour`.
double colourShare(const QImage& image, const QRect& area, const QColor& colour,
                   int tolerance = 24);
// The share of pixels that differ by more than `tolerance` in some channel between two images
// of one size (1 when the sizes differ).
double differingShare(const QImage& a, const QImage& b, int tolerance = 24);
