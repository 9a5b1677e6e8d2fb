// The fake Music app's answers: each script the service sends, recognised by its fixed text and
// the values inserted into it, answered from the in-memory library and player.
#include "fakes/FakeMusicApp.h"

#include "services/applemusic/MusicAppScripts.h"

#include <QRegularExpression>

namespace {
// Fields of one record are joined with fieldSeparator and records with recordSeparator; answerPlay
// also splits a script on recordSeparator to read it line by line.
const QChar fieldSeparator(31);
const QChar recordSeparator(10);

ScriptOutcome<QString> scriptError(qint64 number, QString message) {
    return ScriptOutcome<QString>::failure({number, std::move(message)});
}

// Builds the -1728 error whose message names the object that could not be read.
ScriptOutcome<QString> cannotGet(const QString& what) {
    return scriptError(-1728, QStringLiteral("Music got an error: Can’t get %1.").arg(what));
}

// The text of a double-quoted AppleScript literal's inside.
QString unescapeLiteral(const QString& text) {
    // Drops each backslash and keeps the character after it, so a\"b\\c becomes a"b\c. A lone
    // trailing backslash is kept as it is.
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
            ++i;
        plain.append(text[i]);
    }
    return plain;
}

QString joinFields(const QStringList& fields) {
    return fields.join(fieldSeparator);
}
} // namespace

// Tries each kind of script in turn. Each matcher pulls the inserted values out of the source and
// answers only when the source equals the text MusicAppScripts builds from them, so a near miss
// falls through to the syntax error at the end.
ScriptOutcome<QString> FakeMusicApp::answer(const QString& source) {
    if (source == MusicAppScripts::countLibraryTracks())
        return ScriptOutcome<QString>::success(QString::number(m_library.size()));
    if (auto reply = answerLibraryBatch(source))
        return *reply;
    if (auto reply = answerLibraryTrack(source))
        return *reply;
    // Playlists with an empty name are left out; each line holds a name and a persistent ID.
    if (source == MusicAppScripts::playlists()) {
        QStringList lines;
        for (const Playlist& playlist : m_playlists)
            if (!playlist.name.isEmpty())
                lines.append(joinFields({playlist.name, playlist.persistentID}));
        return ScriptOutcome<QString>::success(lines.join(recordSeparator));
    }
    if (auto reply = answerPlaylistTracks(source))
        return *reply;
    // Only library tracks count, in library order; a playlist's own tracks are never listed as
    // loved.
    if (source == MusicAppScripts::lovedTracks()) {
        QList<const Track*> loved;
        for (const Track& track : m_library)
            if (track.loved)
                loved.append(&track);
        return ScriptOutcome<QString>::success(trackSourceLines(loved));
    }
    if (auto reply = answerPlayer(source))
        return *reply;
    if (auto reply = answerAlbumTracks(source))
        return *reply;
    if (auto reply = answerSingleTrack(source))
        return *reply;
    if (auto reply = answerPlay(source))
        return *reply;
    return scriptError(-2741, QStringLiteral("Syntax error: the fake Music app does not know "
                                             "this script."));
}

// Positions are 1-based. With a three-track library, "tracks 2 thru 5" fails as a whole. An
// unreadable position fails the batch even after earlier lines were built. Albumless tracks are
// skipped silently, so a batch can answer fewer lines than positions. Each line holds album,
// artist, album artist, persistent ID, played seconds and database ID.
std::optional<ScriptOutcome<QString>>
FakeMusicApp::answerLibraryBatch(const QString& source) const {
    static const QRegularExpression range(
        QStringLiteral("set theTracks to tracks (\\d+) thru (\\d+) of library playlist 1"));
    const QRegularExpressionMatch match = range.match(source);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 first = match.captured(1).toLongLong();
    const qint64 last = match.captured(2).toLongLong();
    // The regex only finds the values; this comparison checks that the rest of the script is
    // exactly the service's batch text.
    if (source != MusicAppScripts::libraryBatch(first, last))
        return std::nullopt;
    if (first < 1 || last > m_library.size() || last < first)
        return cannotGet(QStringLiteral("tracks %1 thru %2").arg(first).arg(last));
    QStringList lines;
    for (qint64 position = first; position <= last; ++position) {
        if (m_unreadable.contains(position))
            return cannotGet(QStringLiteral("track %1").arg(position));
        const Track& t = m_library[position - 1];
        if (t.album.isEmpty())
            continue;
        lines.append(joinFields({t.album, t.artist, t.albumArtist, t.persistentID,
                                 QString::number(t.playedSeconds), QString::number(t.databaseID)}));
    }
    return ScriptOutcome<QString>::success(lines.join(recordSeparator));
}

// Uses the same field layout as a batch line. An out-of-range, unreadable or albumless position
// answers empty text as a success, never an error.
std::optional<ScriptOutcome<QString>>
FakeMusicApp::answerLibraryTrack(const QString& source) const {
    static const QRegularExpression position(
        QStringLiteral("set t to track (\\d+) of library playlist 1"));
    const QRegularExpressionMatch match = position.match(source);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 n = match.captured(1).toLongLong();
    if (source != MusicAppScripts::libraryTrack(n))
        return std::nullopt;
    // The script answers every failure inside the app with the empty text.
    if (n < 1 || n > m_library.size() || m_unreadable.contains(n))
        return ScriptOutcome<QString>::success(QString());
    const Track& t = m_library[n - 1];
    if (t.album.isEmpty())
        return ScriptOutcome<QString>::success(QString());
    return ScriptOutcome<QString>::success(
        joinFields({t.album, t.artist, t.albumArtist, t.persistentID,
                    QString::number(t.playedSeconds), QString::number(t.databaseID)}));
}

std::optional<ScriptOutcome<QString>>
FakeMusicApp::answerPlaylistTracks(const QString& source) const {
    // The literal may contain backslash-escaped characters. The capture is unescaped before the
    // script is rebuilt, so IDs holding quotes round-trip.
    static const QRegularExpression target(QStringLiteral(
        "set target to first playlist whose persistent ID is \"((?:[^\"\\\\]|\\\\.)*)\"\n"));
    const QRegularExpressionMatch match = target.match(source);
    if (!match.hasMatch())
        return std::nullopt;
    const QString playlistID = unescapeLiteral(match.captured(1));
    if (source != MusicAppScripts::playlistTracks(playlistID))
        return std::nullopt;
    // The first playlist with the ID wins. Its trackIDs are resolved against the library only, so
    // own tracks and unknown IDs drop out, and trackSourceLines also drops albumless tracks.
    for (const Playlist& playlist : m_playlists) {
        if (playlist.persistentID != playlistID)
            continue;
        QList<const Track*> tracks;
        for (const QString& id : playlist.trackIDs)
            if (const Track* track = trackByPersistentID(id))
                tracks.append(track);
        return ScriptOutcome<QString>::success(trackSourceLines(tracks));
    }
    return cannotGet(QStringLiteral("playlist whose persistent ID = \"%1\"").arg(playlistID));
}

namespace {

// The first double-quoted literal after `prefix`, unescaped.
std::optional<QString> literalAfter(const QString& source, const QString& prefix) {
    // Built on each call because the prefix varies; the prefix is escaped so it matches literally,
    // and only its first occurrence counts.
    const QRegularExpression pattern(QRegularExpression::escape(prefix) +
                                     QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    const QRegularExpressionMatch match = pattern.match(source);
    if (!match.hasMatch())
        return std::nullopt;
    return unescapeLiteral(match.captured(1));
}

// Eight fields: persistent ID, track number, disc number, name, duration text, artist, album
// artist, database ID.
QString listedTrackLine(const FakeMusicApp::Track& t) {
    return joinFields({t.persistentID, QString::number(t.trackNumber),
                       QString::number(t.discNumber), t.name, t.durationText, t.artist,
                       t.albumArtist, QString::number(t.databaseID)});
}

} // namespace

// A stopped player has no current track even when an ID is set, and an unknown ID also gives none.
// A paused player with a known track answers nowPlaying with that track but answers playingState
// with "no".
std::optional<ScriptOutcome<QString>> FakeMusicApp::answerPlayer(const QString& source) const {
    const bool stopped = m_playerState == PlayerState::stopped;
    const Track* current = stopped ? nullptr : anyTrack(m_currentTrackID);
    if (source == MusicAppScripts::nowPlaying()) {
        if (!current)
            return ScriptOutcome<QString>::success(QString());
        return ScriptOutcome<QString>::success(
            joinFields({current->album, current->artist, current->albumArtist}));
    }
    if (source == MusicAppScripts::currentTrack())
        return ScriptOutcome<QString>::success(current ? current->persistentID : QString());
    if (source == MusicAppScripts::playingState()) {
        if (m_playerState != PlayerState::playing || !current)
            return ScriptOutcome<QString>::success(QStringLiteral("no"));
        return ScriptOutcome<QString>::success(joinFields(
            {QStringLiteral("yes"), current->persistentID, current->album, current->artist}));
    }
    return std::nullopt;
}

// Matches the album title exactly in the library. Only when no library track matches are the
// playlists searched, through both their library references and their own tracks, so a track
// listed in two playlists appears twice. An unknown album answers empty text.
std::optional<ScriptOutcome<QString>> FakeMusicApp::answerAlbumTracks(const QString& source) const {
    const std::optional<QString> title = literalAfter(
        source,
        QStringLiteral("set theTracks to every track of library playlist 1 whose album is "));
    if (!title || source != MusicAppScripts::albumTracks(*title))
        return std::nullopt;
    QStringList lines;
    for (const Track& track : m_library)
        if (track.album == *title)
            lines.append(listedTrackLine(track));
    if (lines.isEmpty()) {
        for (const Playlist& playlist : m_playlists) {
            for (const QString& id : playlist.trackIDs)
                if (const Track* track = trackByPersistentID(id); track && track->album == *title)
                    lines.append(listedTrackLine(*track));
            for (const Track& track : playlist.ownTracks)
                if (track.album == *title)
                    lines.append(listedTrackLine(track));
        }
    }
    return ScriptOutcome<QString>::success(lines.join(recordSeparator));
}

// Looks in the library first and then in playlists' own tracks; an unknown ID answers empty text,
// not an error.
std::optional<ScriptOutcome<QString>> FakeMusicApp::answerSingleTrack(const QString& source) const {
    const std::optional<QString> id = literalAfter(
        source,
        QStringLiteral("set t to first track of library playlist 1 whose persistent ID is "));
    if (!id || source != MusicAppScripts::singleTrack(*id))
        return std::nullopt;
    const Track* track = anyTrack(*id);
    return ScriptOutcome<QString>::success(track ? listedTrackLine(*track) : QString());
}

// A database-ID line sets a pending ID that the next persistent-ID line takes and clears. A
// persistent-ID line with no database line before it gets no database ID. The entries are then
// used to rebuild the script for the exact comparison.
std::optional<ScriptOutcome<QString>> FakeMusicApp::answerPlay(const QString& source) {
    // The copy blocks, read back from their lines: a database-ID line belongs to the
    // persistent-ID line that follows it.
    static const QRegularExpression byDatabaseID(
        QStringLiteral("^    duplicate track id (\\d+) to playlist \"Murrelow\"$"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression byPersistentID(
        QStringLiteral("^    duplicate \\(first track of library playlist 1 whose persistent ID "
                       "is \"((?:[^\"\\\\]|\\\\.)*)\"\\) to playlist \"Murrelow\"$"),
        QRegularExpression::MultilineOption);
    QList<MusicAppScripts::PlayListEntry> entries;
    std::optional<qint64> pendingDatabaseID;
    for (const QString& line : source.split(recordSeparator)) {
        if (const auto match = byDatabaseID.match(line); match.hasMatch())
            pendingDatabaseID = match.captured(1).toLongLong();
        else if (const auto match = byPersistentID.match(line); match.hasMatch()) {
            entries.append({unescapeLiteral(match.captured(1)), pendingDatabaseID});
            pendingDatabaseID.reset();
        }
    }
    if (source != MusicAppScripts::play(entries))
        return std::nullopt;

    // Shuffle is off while the copy and play steps run; every failure path through fail() restores
    // it.
    const bool wasShuffle = m_shuffle;
    m_shuffle = false;
    // The script's own handler: shuffle back as it was, then the error raised again.
    const auto fail = [this, wasShuffle](const QString& message) {
        m_shuffle = wasShuffle;
        return scriptError(-2700, message);
    };
    // This fault triggers only when Murrelow already holds tracks, because an empty playlist has
    // nothing to empty.
    if (m_playFault == PlayFault::playlistCannotBeEmptied && !m_murrelowPlaylist.isEmpty())
        return fail(QStringLiteral("The playlist Murrelow could not be emptied."));
    m_murrelowPlaylist.clear();
    // A database ID is looked up in the library first, with a persistent-ID lookup as the
    // fallback, and unmatched entries are skipped. The found track's own persistent ID is stored,
    // so an entry (A, 7) whose database ID 7 belongs to track B adds B.
    for (const MusicAppScripts::PlayListEntry& entry : entries) {
        const Track* copied = nullptr;
        if (entry.databaseID)
            for (const Track& track : m_library)
                if (track.databaseID == *entry.databaseID)
                    copied = &track;
        if (!copied)
            copied = anyTrack(entry.persistentID);
        if (copied)
            m_murrelowPlaylist.append(copied->persistentID);
    }
    // Murrelow was already cleared by this point, so it stays empty after this error. A playFails
    // error, by contrast, leaves the copied tracks in place and the player state unchanged.
    if (m_murrelowPlaylist.isEmpty())
        return fail(QStringLiteral("No track could be copied to the playlist Murrelow."));
    if (m_playFault == PlayFault::playFails)
        return fail(QStringLiteral("Music got an error: Can’t play playlist \"Murrelow\"."));
    // On success playback starts at the first copied track, and shuffle goes back to its earlier
    // value.
    m_playerState = PlayerState::playing;
    m_currentTrackID = m_murrelowPlaylist.first();
    m_shuffle = wasShuffle;
    return ScriptOutcome<QString>::success(QString());
}

// An empty QByteArray means a recognised artwork script for an unknown track or a track without
// artwork; nullopt means the script is not an artwork script, and executeData goes on to text. A
// database-ID match whose full text differs returns nullopt at once, without trying the
// persistent-ID forms. The plain persistent-ID form searches the library only, while the fallback
// form also searches playlists' own tracks.
std::optional<QByteArray> FakeMusicApp::answerArtwork(const QString& source) const {
    static const QRegularExpression databaseID(
        QStringLiteral("set t to track id (\\d+) of library playlist 1"));
    if (const auto match = databaseID.match(source); match.hasMatch()) {
        const qint64 id = match.captured(1).toLongLong();
        if (source != MusicAppScripts::artworkByDatabaseID(id))
            return std::nullopt;
        for (const Track& track : m_library)
            if (track.databaseID == id)
                return track.artwork;
        return QByteArray();
    }
    const std::optional<QString> id = literalAfter(
        source,
        QStringLiteral("set t to first track of library playlist 1 whose persistent ID is "));
    if (!id)
        return std::nullopt;
    if (source == MusicAppScripts::artworkByPersistentID(*id)) {
        const Track* track = trackByPersistentID(*id);
        return track ? track->artwork : QByteArray();
    }
    if (source == MusicAppScripts::artworkByPersistentIDWithFallback(*id)) {
        const Track* track = anyTrack(*id);
        return track ? track->artwork : QByteArray();
    }
    return std::nullopt;
}

// Searches only tracks outside the library, returning the first match in playlist order.
const FakeMusicApp::Track* FakeMusicApp::playlistTrack(const QString& persistentID) const {
    for (const Playlist& playlist : m_playlists)
        for (const Track& track : playlist.ownTracks)
            if (track.persistentID == persistentID)
                return &track;
    return nullptr;
}

// A library track shadows an own track with the same persistent ID.
const FakeMusicApp::Track* FakeMusicApp::anyTrack(const QString& persistentID) const {
    if (const Track* track = trackByPersistentID(persistentID))
        return track;
    return playlistTrack(persistentID);
}

// Albumless tracks are skipped. Each line holds six fields in a different order from batch lines:
// name, artist, album, album artist, persistent ID, duration text.
QString FakeMusicApp::trackSourceLines(const QList<const Track*>& tracks) const {
    QStringList lines;
    for (const Track* t : tracks)
        if (!t->album.isEmpty())
            lines.append(joinFields(
                {t->name, t->artist, t->album, t->albumArtist, t->persistentID, t->durationText}));
    return lines.join(recordSeparator);
}

const FakeMusicApp::Track* FakeMusicApp::trackByPersistentID(const QString& persistentID) const {
    for (const Track& track : m_library)
        if (track.persistentID == persistentID)
            return &track;
    return nullptr;
}
