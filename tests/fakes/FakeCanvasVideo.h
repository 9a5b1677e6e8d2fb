#pragma once

#include <QByteArray>
#include <QColor>

// A short looping Canvas clip: an AVI of Motion-JPEG frames (portrait, two seconds) whose
// colour steps from `from` to `to`. Written by hand so that no encoder is needed.
QByteArray fakeCanvasVideo(QColor from, QColor to);
