/*
 * Picks a cover image by width, and writes and reads the protobuf bodies of Canvas requests and
 * replies. canvasRequest wraps each track URI in its own entity message under field 1.
 * readCanvasReply parses the reply and keeps each canvas whose URL is valid and allowed and whose
 * entity names a track, keyed by the ID after the prefix. The functions keep no state.
 */
#include "services/spotify/SpotifyMedia.h"

#include "services/spotify/ProtobufMessage.h"
#include "services/spotify/ProtobufWireError.h"
#include "services/spotify/ProtobufWriting.h"

#include <algorithm>

std::optional<ArtworkImage> chooseArtworkImage(const QList<ArtworkImage>& images, int size) {
    if (images.isEmpty())
        return std::nullopt;
    // Sizes under 64 count as 64: a size of 30 with widths 50, 64 and 300 picks the 64-wide image.
    const qint64 target = std::max(size, 64);
    QList<ArtworkImage> sorted = images;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const ArtworkImage& a, const ArtworkImage& b) { return a.width < b.width; });
    for (const ArtworkImage& image : sorted)
        if (image.width >= target)
            return image;
    // When no image is wide enough, the last after sorting is the widest: widths 100 and 200 with
    // a size of 640 give 200.
    return sorted.constLast();
}

QByteArray canvasRequest(const QStringList& trackIDs) {
    QByteArray body;
    for (const QString& id : trackIDs) {
        QByteArray entity;
        appendProtobufStringField(entity, 1, QStringLiteral("spotify:track:") + id);
        appendProtobufBytesField(body, 1, entity);
    }
    return body;
}

QHash<QString, QUrl> readCanvasReply(const QByteArray& reply,
                                     const std::function<bool(const QUrl&)>& allowed) {
    QHash<QString, QUrl> urls;
    ProtobufMessage message;
    try {
        message = ProtobufMessage::parse(reply);
    } catch (const ProtobufWireError&) {
        return urls;
    }
    const QLatin1StringView trackPrefix("spotify:track:");
    for (const ProtobufMessage& canvas : message.messageFields(1)) {
        const std::optional<QString> text = canvas.stringField(2);
        if (!text || text->isEmpty())
            continue;
        const QUrl url(*text, QUrl::StrictMode);
        if (!url.isValid() || !allowed(url))
            continue;
        const std::optional<QString> entity = canvas.stringField(5);
        if (!entity || !entity->startsWith(trackPrefix))
            continue;
        const QString trackID = entity->mid(trackPrefix.size());
        if (!urls.contains(trackID))
            urls.insert(trackID, url);
    }
    return urls;
}
