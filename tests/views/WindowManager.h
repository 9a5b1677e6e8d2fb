#pragma once

#include <QProcess>
#include <QTemporaryFile>

// A window manager (twm) on the test's display for as long as this lives: it frames the windows
// shown, and moves and resizes them in steps of its own, as on a desktop. No title bars, no
// borders and windows placed where they ask, so a window stands where it would stand without it.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // It has taken over the placement of the screen's windows.
    [[nodiscard]] bool runs() const { return m_runs; }

private:
    QTemporaryFile m_configuration;
    QProcess m_process;
    bool m_runs = false;
};
