#pragma once

#include <QIcon>

// The application's own tray glyph: a record with a label, drawn so it needs no image files.
QIcon applicationTrayIcon();
