#pragma once

#include <QIcon>
#include <QImage>

#include <optional>

// The tray's default icon: a white ring with a dot at its centre, each with a dark rim so it
// reads on light and dark panels, at each size a tray asks for (16, 22, 24 and 32 pixels).
QIcon ringTrayIcon();
// The ring alone, `side` pixels square.
QImage ringTrayImage(int side);

// A playing album's cover as the tray icon: centre-cropped to a square and drawn into 32 by 32
// pixels (16 points at twice the density) with corners rounded by 2 points. Nothing for a
// cover without pixels.
std::optional<QImage> coverTrayImage(const QImage& cover);
std::optional<QIcon> coverTrayIcon(const QImage& cover);
