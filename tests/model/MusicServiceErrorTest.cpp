/*
 * Checks that each MusicServiceError factory gives its kind and message, and that description()
 * and what() report the same text, with what() as UTF-8.
 */
#include "model/MusicServiceError.h"

#include <gtest/gtest.h>

namespace {

TEST(MusicServiceError, DescribesItselfWithItsMessage) {
    struct Row {
        MusicServiceError error;
        MusicServiceError::Kind kind;
        QString message;
    };
    const std::vector<Row> rows{
        {MusicServiceError::playbackFailed("x"), MusicServiceError::Kind::playbackFailed, "x"},
        {MusicServiceError::sourceUnavailable("Couldn’t read the playlist."),
         MusicServiceError::Kind::sourceUnavailable, "Couldn’t read the playlist."},
        {MusicServiceError::notAuthorized(), MusicServiceError::Kind::notAuthorized,
         "Murrelow needs access to Apple Music to show your albums."},
        {MusicServiceError::spotifyNotAuthorized(), MusicServiceError::Kind::spotifyNotAuthorized,
         "Murrelow needs you to log in to Spotify again to show your albums."},
        {MusicServiceError::albumUnavailable(), MusicServiceError::Kind::albumUnavailable,
         QString::fromUtf8("That album isn\xE2\x80\x99t available to play right now.")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.error.kind(), row.kind);
        EXPECT_EQ(row.error.message(), row.message);
        EXPECT_EQ(row.error.description(), row.message);
        // what() returns a char pointer, so it is compared as UTF-8 bytes of the message.
        EXPECT_STREQ(row.error.what(), row.message.toUtf8().constData());
    }
}

} // namespace
