/*
 * Builds each kind of music-service error through a named factory, since the constructor is
 * private. playbackFailed and sourceUnavailable carry the caller's text, while the others set a
 * fixed text for the user, which message() and description() return.
 */
#include "model/MusicServiceError.h"

MusicServiceError::MusicServiceError(Kind kind, QString message)
    : Error(std::move(message)), m_kind(kind) {}

MusicServiceError MusicServiceError::playbackFailed(QString message) {
    return {Kind::playbackFailed, std::move(message)};
}

MusicServiceError MusicServiceError::sourceUnavailable(QString message) {
    return {Kind::sourceUnavailable, std::move(message)};
}

MusicServiceError MusicServiceError::notAuthorized() {
    return {Kind::notAuthorized,
            QStringLiteral("Murrelow needs access to Apple Music to show your albums.")};
}

MusicServiceError MusicServiceError::spotifyNotAuthorized() {
    return {Kind::spotifyNotAuthorized,
            QStringLiteral("Murrelow needs you to log in to Spotify again to show your albums.")};
}

MusicServiceError MusicServiceError::albumUnavailable() {
    return {Kind::albumUnavailable,
            QStringLiteral("That album isn\u2019t available to play right now.")};
}
