// Writes an album-list snapshot of many albums as the program saves it, for measuring a start or
// a first summon on a large snapshot (bench/snapshot-startup-figures.sh,
// bench/first-summon-figures.sh): Spotify albums, each with an artwork URL under the given
// origin (default https://i.scdn.co), or Music app albums, which have none.
// Usage: snapshot_file <file> <albums> [spotify|appleMusic] [artwork origin]

#include "model/SnapshotJson.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

Album spotifyAlbum(quint64 i, const QString& artworkOrigin) {
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString id;
    for (quint64 seed = i; id.size() < 22; seed = seed * 6364136223846793005ULL + 1)
        id.append(QLatin1Char(alphabet[(seed >> 33) % 62]));
    const QString file = QString::number(i * 2654435761ULL, 16).rightJustified(24, '0');
    return Album{id,
                 QStringLiteral("Album number %1").arg(i),
                 QStringLiteral("Some Artist, Another"),
                 QUrl(artworkOrigin + QStringLiteral("/image/ab67616d0000b273") + file),
                 id,
                 MusicServiceKind::spotify,
                 std::nullopt,
                 std::nullopt};
}

// As the Music app service builds library albums: keyed by title and artist, no artwork URL.
Album musicAppAlbum(quint64 i) {
    const QString key = QStringLiteral("Album number %1|Some Artist").arg(i);
    return Album{key,
                 QStringLiteral("Album number %1").arg(i),
                 QStringLiteral("Some Artist"),
                 std::nullopt,
                 key,
                 MusicServiceKind::appleMusic,
                 std::nullopt,
                 std::nullopt};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool musicApp = argc > 3 && std::strcmp(argv[3], "appleMusic") == 0;
    if (argc < 3 || argc > 5 || (argc > 3 && !musicApp && std::strcmp(argv[3], "spotify") != 0)) {
        std::fprintf(stderr, "usage: %s <file> <albums> [spotify|appleMusic] [artwork origin]\n",
                     argv[0]);
        return 2;
    }
    const QString artworkOrigin =
        argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("https://i.scdn.co");
    AlbumMetadataCache::Snapshot snapshot;
    snapshot.service = musicApp ? MusicServiceKind::appleMusic : MusicServiceKind::spotify;
    snapshot.savedAt = QDateTime::currentDateTimeUtc();
    const int count = std::atoi(argv[2]);
    for (quint64 i = 0; i < quint64(count); ++i)
        snapshot.albums.append(musicApp ? musicAppAlbum(i) : spotifyAlbum(i, artworkOrigin));
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(encodeSnapshot(snapshot)) < 0)
        return 1;
    return 0;
}
