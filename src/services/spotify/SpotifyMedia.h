#pragma once

#include "model/ArtworkImage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

// Choosing cover images and reading Canvas replies: plain functions.

// The smallest image at least `size` pixels wide (at least 64), else the widest; equal widths
// keep their order.
std::optional<ArtworkImage> chooseArtworkImage(const QList<ArtworkImage>& images, int size);

// The body of a Canvas request for the tracks.
QByteArray canvasRequest(const QStringList& trackIDs);

// Track ID to video URL for each usable canvas of a Canvas reply, the first per track winning;
// URLs that `allowed` refuses are left out. Nothing when the reply does not parse.
QHash<QString, QUrl> readCanvasReply(const QByteArray& reply,
                                     const std::function<bool(const QUrl&)>& allowed);
