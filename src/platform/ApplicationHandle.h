#pragma once

#include <QtGlobal>

// An application as the workspace knows it: enough to bring it to the front again. On X11 it is
// the application's active top-level window.
struct ApplicationHandle {
    quint64 id = 0;

    friend bool operator==(const ApplicationHandle&, const ApplicationHandle&) = default;
};
