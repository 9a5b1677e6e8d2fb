/*
 * Fetches album covers and track Canvas URLs through the context's web client. loadArtwork first
 * tries the image that chooseArtworkImage picks from the album's list, falls back to the single
 * artwork URL when that yields no bytes, and decodes the result into a thumbnail on a worker
 * thread. Every cover URL, cover redirect and Canvas reply is checked with the same filter, built
 * from the configured image and web API origins. Failures other than cancellation end as an empty
 * result, not an error.
 */
#include "services/spotify/SpotifyArtwork.h"

#include "base/Error.h"
#include "model/ArtworkCache.h"
#include "platform/HttpClient.h"
#include "services/spotify/BackgroundRead.h"
#include "services/spotify/SpotifyMedia.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

// Cover URLs also come from album lists stored on disk: only the web, never local files; plain
// HTTP only from the configured origins, which tests point at 127.0.0.1.
bool isMediaUrl(const QUrl& url, const QUrl& imageOrigin, const QUrl& webApiOrigin) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    // Any HTTPS host passes; any other scheme passes only when sameOrigin matches it to one of the
    // two configured origins.
    return url.scheme() == QLatin1String("https") || sameOrigin(url, imageOrigin) ||
           sameOrigin(url, webApiOrigin);
}

} // namespace

SpotifyArtwork::SpotifyArtwork(SpotifyContext& context) : m_context(context) {}

std::function<bool(const QUrl&)> SpotifyArtwork::mediaUrlFilter() const {
    // The origins are copied into the lambda, so the filter holds no reference to the context.
    return [imageOrigin = m_context.configuration().imageOrigin,
            webApiOrigin = m_context.configuration().webApiOrigin](const QUrl& url) {
        return isMediaUrl(url, imageOrigin, webApiOrigin);
    };
}

// The reply's body, whatever its status; empty when the download fails. Throws only
// CancelledError.
QCoro::Task<QByteArray> SpotifyArtwork::download(QUrl url) {
    HttpRequest request;
    // No credentials go with a cover, so it may be redirected to any host that passes.
    request.mayRedirectTo = mediaUrlFilter();
    // The filter that checks redirects also checks the first URL, so a refused cover is never
    // requested.
    if (!request.mayRedirectTo(url))
        co_return QByteArray();
    request.url = url;
    request.limits = m_context.configuration().limits.cover;
    try {
        QCoro::Task<HttpResponse> send = m_context.web().send(request);
        const HttpResponse response = co_await std::move(send);
        co_return response.body;
    } catch (const CancelledError&) {
        // Cancellation is rethrown so loadArtwork can stop; any other failure reads as no data.
        throw;
    } catch (const std::exception&) {
        co_return QByteArray();
    }
}

QCoro::Task<std::optional<QImage>> SpotifyArtwork::loadArtwork(Album album, int size) {
    // The thumbnail is never decoded smaller than 64: a size of 32 decodes at 64, and a size of
    // 300 at 300.
    const int target = std::max(size, 64);
    QByteArray data;
    try {
        if (album.artworkImages)
            if (const std::optional<ArtworkImage> chosen =
                    chooseArtworkImage(*album.artworkImages, size)) {
                QCoro::Task<QByteArray> fetch = download(chosen->url);
                data = co_await std::move(fetch);
            }
        // An empty body from the chosen image also sends the request on to the fallback URL,
        // whether the download failed or the reply was empty.
        if (data.isEmpty() && album.artworkURL) {
            QCoro::Task<QByteArray> fetch = download(*album.artworkURL);
            data = co_await std::move(fetch);
        }
    } catch (const CancelledError&) {
        co_return std::nullopt; // this service or the network is going away
    }
    if (data.isEmpty())
        co_return std::nullopt;
    // Decoding runs on the Qt thread pool, and the coroutine resumes when the future finishes.
    QFuture<std::optional<QImage>> decoding =
        QtConcurrent::run(artworkThumbnail, data, double(target));
    const std::optional<QImage> image = co_await decoding;
    co_return image;
}

QCoro::Task<QHash<QString, QUrl>> SpotifyArtwork::loadCanvasURLs(QStringList trackIDs) {
    if (trackIDs.isEmpty())
        co_return QHash<QString, QUrl>();
    QByteArray reply;
    try {
        QCoro::Task<QByteArray> send = m_context.web().sendWebRequest(
            QStringLiteral("/canvaz-cache/v0/canvases"), "POST", canvasRequest(trackIDs),
            QByteArray("application/x-www-form-urlencoded"), QByteArray("application/protobuf"),
            m_context.configuration().limits.canvas);
        reply = co_await std::move(send);
    } catch (const std::exception&) {
        co_return QHash<QString, QUrl>();
    }
    // The reply is read by readCanvasReply through readInBackground, with the same media filter
    // the covers use.
    QCoro::Task<QHash<QString, QUrl>> reading =
        readInBackground(readCanvasReply, reply, mediaUrlFilter());
    co_return co_await std::move(reading);
}
