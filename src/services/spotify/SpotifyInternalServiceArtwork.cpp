// Covers from Spotify's image service and Canvas videos.

#include "services/spotify/SpotifyInternalService.h"

#include "model/ArtworkCache.h"
#include "platform/HttpClient.h"
#include "services/spotify/SpotifyMedia.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

// Compares scheme, host and port only, so any path on a matching origin passes.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

} // namespace

// Requires a valid URL with a host and no user info, then either https or the exact origin of the
// configured image or web API service; a local file URL fails the host check.
bool SpotifyInternalService::isFetchableMediaUrl(const QUrl& url) const {
    // Cover URLs also come from album lists stored on disk: only the web, never local files.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    return url.scheme() == QLatin1String("https") || sameOrigin(url, m_configuration.imageOrigin) ||
           sameOrigin(url, m_configuration.webApiOrigin);
}

// Any failure yields an empty array, whether the URL is rejected or the send throws, and callers
// read empty as no image.
QCoro::Task<QByteArray> SpotifyInternalService::download(QUrl url) {
    if (!isFetchableMediaUrl(url))
        co_return QByteArray();
    HttpRequest request;
    request.url = url;
    try {
        QCoro::Task<HttpResponse> send = m_http.send(request);
        const HttpResponse response = co_await std::move(send);
        co_return response.body;
    } catch (const std::exception&) {
        co_return QByteArray();
    }
}

QCoro::Task<std::optional<QImage>> SpotifyInternalService::loadArtwork(Album album, int size) {
    // Thumbnails are at least 64 pixels: a request for 32 decodes at 64, one for 300 at 300; the
    // image choice still uses the requested size.
    const int target = std::max(size, 64);
    QByteArray data;
    if (album.artworkImages)
        if (const std::optional<ArtworkImage> chosen =
                chooseArtworkImage(*album.artworkImages, size)) {
            QCoro::Task<QByteArray> fetch = download(chosen->url);
            data = co_await std::move(fetch);
        }
    // Falls back to the single artwork URL when no listed image was chosen or its download came
    // back empty.
    if (data.isEmpty() && album.artworkURL) {
        QCoro::Task<QByteArray> fetch = download(*album.artworkURL);
        data = co_await std::move(fetch);
    }
    if (data.isEmpty())
        co_return std::nullopt;
    // Decoding runs on the thread pool so a large cover does not block the main thread.
    QFuture<std::optional<QImage>> decoding =
        QtConcurrent::run(artworkThumbnail, data, double(target));
    const std::optional<QImage> image = co_await decoding;
    co_return image;
}

QCoro::Task<QHash<QString, QUrl>> SpotifyInternalService::loadCanvasURLs(Album,
                                                                         QStringList trackIDs) {
    // An empty list sends no request.
    if (trackIDs.isEmpty())
        co_return QHash<QString, QUrl>();
    QByteArray reply;
    try {
        QCoro::Task<QByteArray> send = sendWebRequest(
            QStringLiteral("/canvaz-cache/v0/canvases"), "POST", canvasRequest(trackIDs),
            QByteArray("application/x-www-form-urlencoded"), QByteArray("application/protobuf"));
        reply = co_await std::move(send);
    } catch (const std::exception&) {
        co_return QHash<QString, QUrl>();
    }
    // Canvas URLs in the reply pass the same fetchable-URL check as covers.
    co_return readCanvasReply(reply, [this](const QUrl& url) { return isFetchableMediaUrl(url); });
}
