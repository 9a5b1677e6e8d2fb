#pragma once

#include <qcoro/qcorotask.h>

// What the launch sequence and the menus ask of the application as a whole.
class ApplicationHost {
public:
    virtual ~ApplicationHost() = default;

    virtual void applyAppearance() = 0;
    virtual void showAboutPanel() = 0;
    // Quits, once what must be kept is written.
    virtual void terminate() = 0;
    virtual bool hasVisibleWindows() const = 0;
    // Readies the music service and the snapshot a moment after the launch.
    virtual QCoro::Task<> warmUp() = 0;
};
