#pragma once

#include "model/Album.h"
#include "services/spotify/SpotifyContext.h"

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// Covers from Spotify's image service and the Canvas videos of tracks.
class SpotifyArtwork {
public:
    explicit SpotifyArtwork(SpotifyContext& context);

    QCoro::Task<std::optional<QImage>> loadArtwork(Album album, int size);
    QCoro::Task<QHash<QString, QUrl>> loadCanvasURLs(QStringList trackIDs);

private:
    // Whether a cover or Canvas video may come from a URL.
    std::function<bool(const QUrl&)> mediaUrlFilter() const;
    QCoro::Task<QByteArray> download(QUrl url);

    SpotifyContext& m_context;
};
