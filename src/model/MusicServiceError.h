#pragma once

#include "base/Error.h"

#include <QString>

// A music-service failure the user sees; description() is the message shown.
class MusicServiceError : public Error {
public:
    enum class Kind {
        playbackFailed,
        sourceUnavailable,
        notAuthorized,
        spotifyNotAuthorized,
        albumUnavailable
    };

    static MusicServiceError playbackFailed(QString message);
    static MusicServiceError sourceUnavailable(QString message);
    static MusicServiceError notAuthorized();
    static MusicServiceError spotifyNotAuthorized();
    static MusicServiceError albumUnavailable();

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The payload of playbackFailed and sourceUnavailable, the fixed text of the others.
    [[nodiscard]] const QString& message() const { return description(); }

private:
    MusicServiceError(Kind kind, QString message);

    Kind m_kind;
};
