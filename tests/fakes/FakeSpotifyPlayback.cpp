/*
 * Emulates the playback device endpoints for the one configured device. cluster reports that
 * device and marks it active once m_activeDevice is set. transfer and playCommand set
 * m_activeDevice only after their checks pass, so a successful call changes what a later cluster
 * call reports. Both accept only requests whose source and target are the configured device id,
 * and both answer with a random ack_id.
 */
#include "fakes/FakeSpotify.h"

#include "fakes/FakeSpotifyReplies.h"

using namespace fakespotify;

// The device is keyed by its id. active_device_id appears only while a device is active, matching
// is_active.
FakeHttpReply FakeSpotify::cluster() const {
    QJsonObject reply{
        {"devices",
         QJsonObject{{m_options.deviceID, QJsonObject{{"name", m_options.deviceName},
                                                      {"type", "computer"},
                                                      {"can_play", true},
                                                      {"is_active", !m_activeDevice.isEmpty()}}}}}};
    if (!m_activeDevice.isEmpty())
        reply.insert("active_device_id", m_activeDevice);
    return json(200, reply);
}

FakeHttpReply FakeSpotify::transfer(const QString& from, const QString& to,
                                    const RecordedRequest& request) {
    // Source and target must both be the configured device; any other id gives 404.
    if (from != m_options.deviceID || to != m_options.deviceID)
        return apiError(404, QStringLiteral("Device not found"));
    const std::optional<QJsonObject> body = jsonBody(request);
    // Only checks that transfer_options is an object; its contents are not read.
    if (!body || !body->value("transfer_options").isObject())
        return apiError(400, QStringLiteral("Invalid transfer"));
    m_activeDevice = to;
    return json(200, {{"ack_id", randomToken("", 12)}});
}

FakeHttpReply FakeSpotify::playCommand(const QString& from, const QString& to,
                                       const RecordedRequest& request) {
    if (from != m_options.deviceID || to != m_options.deviceID)
        return apiError(404, QStringLiteral("Device not found"));
    const std::optional<QJsonObject> body = jsonBody(request);
    // A missing or unparsable body becomes an empty command, which then fails the endpoint check
    // below with 400.
    const QJsonObject command = body ? body->value("command").toObject() : QJsonObject{};
    const QJsonObject context = command.value("context").toObject();
    const QString contextUri = context.value("uri").toString();
    const FakeAlbum* album = m_catalogue.albumByUri(contextUri);
    if (command.value("endpoint").toString() != QLatin1String("play") || !album ||
        context.value("url").toString() != QStringLiteral("context://") + contextUri)
        return apiError(400, QStringLiteral("Invalid play command"));
    const QJsonValue skipTo = command.value("options").toObject().value("skip_to");
    // skip_to is optional, but when it is present its track_uri must belong to the context album,
    // otherwise the answer is 400.
    if (!skipTo.isUndefined()) {
        const QString trackUri = skipTo.toObject().value("track_uri").toString();
        if (m_catalogue.albumOfTrack(trackUri) != album)
            return apiError(400, QStringLiteral("The track is not in the context"));
    }
    m_activeDevice = to;
    return json(200, {{"ack_id", randomToken("", 12)}});
}
