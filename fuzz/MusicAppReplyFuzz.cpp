// Arbitrary text as the replies of the Music app's scripts: every reader takes it without a
// crash or an unbounded result, integers read exactly when they are integers, and an album's
// tracks come out in disc and track order.

#include "FuzzCheck.h"
#include "services/applemusic/AlbumTrackList.h"
#include "services/applemusic/AppleScriptText.h"
#include "services/applemusic/LibraryBatch.h"
#include "services/applemusic/MusicAppReplies.h"
#include "services/applemusic/NowPlaying.h"

#include <charconv>
#include <cstdint>

namespace {

// Name printed before every failure of this target, so a crash log tells which fuzz target
// tripped.
constexpr const char* target = "music app reply";

// The integer `text` spells (sign, then ASCII digits only, whitespace around it), if it fits.
std::optional<qint64> plainInteger(QStringView text) {
    // Comparing the Latin-1 form with the UTF-8 form leaves only pure ASCII: a character such as
    // 'é' is one byte in Latin-1 but two in UTF-8, and a character beyond Latin-1 turns into '?'.
    const QByteArray latin = text.trimmed().toLatin1();
    if (latin.isEmpty() || latin != text.trimmed().toUtf8())
        return std::nullopt;
    // A leading '+' is dropped and a '-' is put back at 101, because std::from_chars takes a minus
    // sign but not a plus; " +42 " gives digits "42" and so 42, while a lone "-" leaves no digits
    // and is refused.
    const bool negative = latin.front() == '-';
    const QByteArray digits = (latin.front() == '+' || negative) ? latin.mid(1) : latin;
    // Any sign or space inside the number fails here: "1 2" and "--3" both give nullopt.
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const QByteArray spelled = negative ? "-" + digits : digits;
    qint64 value = 0;
    const auto [end, error] =
        std::from_chars(spelled.constData(), spelled.constData() + spelled.size(), value);
    // std::from_chars reports result_out_of_range past qint64, so "9223372036854775808" gives
    // nullopt while "-9223372036854775808" still fits; the end check makes sure every byte was
    // read.
    if (error != std::errc() || end != spelled.constData() + spelled.size())
        return std::nullopt;
    return value;
}

// Disc 0 counts as disc 1. On one disc, a numbered track may not follow a higher-numbered track or
// an unnumbered one, while unnumbered tracks may follow anything. Disc 0 track 3 followed by disc
// 1 track 2 fails; equal numbers pass.
void checkAlbumOrder(const QList<ListedTrack>& rows) {
    const auto disc = [](const ListedTrack& row) {
        return row.discNumber == 0 ? 1 : row.discNumber;
    };
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const ListedTrack& a = rows[i - 1];
        const ListedTrack& b = rows[i];
        if (disc(a) > disc(b))
            fuzzFailure(target, "discs out of order");
        if (disc(a) == disc(b) && b.trackNumber != 0 &&
            (a.trackNumber == 0 || a.trackNumber > b.trackNumber))
            fuzzFailure(target, "tracks out of order on a disc");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // One more than the newline count, so even an empty reply counts as one line; no reader may
    // return more entries than this.
    const qsizetype lines = reply.count(QLatin1Char('\n')) + 1;

    if (parsePlaylists(reply).size() > lines || parseTrackAlbums(reply).size() > lines)
        fuzzFailure(target, "more entries than lines");
    const QList<ListedTrack> listed = parseListedTracks(reply);
    if (listed.size() > lines)
        fuzzFailure(target, "more tracks than lines");
    // Two artists are tried: a fixed "Artist" and the first listed track's artist. The second is
    // empty when nothing was listed, because value(0) then returns a default track.
    for (const QString& artist : {QStringLiteral("Artist"), listed.value(0).artist}) {
        const QList<ListedTrack> rows = albumRows(listed, artist);
        if (rows.isEmpty() != listed.isEmpty() || rows.size() > listed.size())
            fuzzFailure(target, "an album's rows lost or gained tracks");
        checkAlbumOrder(rows);
    }
    // Only checked for not crashing; the same holds for readReplySeconds and the two now-playing
    // readers below.
    parseSingleListedTrack(reply);

    const QList<TrackRow> rows = parseTrackRows(reply);
    if (rows.size() > lines)
        fuzzFailure(target, "more rows than lines");
    const LibraryBatch batch = buildLibraryBatch(rows);
    if (batch.albums.size() > rows.size())
        fuzzFailure(target, "more albums than rows");

    // Both sides are nullopt for anything that is not a plain integer, so the reader must refuse
    // exactly what plainInteger refuses.
    if (readReplyInteger(reply) != plainInteger(reply))
        fuzzFailure(target, "an integer read wrongly");
    readReplySeconds(reply);
    const Album album = libraryAlbum(QStringLiteral("Album|Artist"), QStringLiteral("Album"),
                                     QStringLiteral("Artist"));
    nowPlayingAlbumID(reply, {album});
    playingStateShowsAlbum(reply, album, {QStringLiteral("ABCDEF0123456789")});
    return 0;
}
