#pragma once

#include "model/Album.h"
#include "model/MusicService.h"

#include <QHash>
#include <QList>
#include <QString>

// The albums from `offset` on, at most `limit` of them; empty past the end.
QList<Album> albumPage(const QList<Album>& albums, qint64 offset, qint64 limit);

// The same page of the albums ordered latest played first (by the played time of each album's
// id, 0 when absent); albums with equal times keep their order.
QList<Album> lastPlayedPage(const QList<Album>& albums, const QHash<QString, qint64>& played,
                            qint64 offset, qint64 limit);

// The page that starts at `offset`, marked as having more when `available` albums reach past it.
AlbumPage pageWithMoreFlag(QList<Album> page, qint64 offset, qint64 available);
