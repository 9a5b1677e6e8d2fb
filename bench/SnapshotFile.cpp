// Writes a Spotify album-list snapshot of many albums, each with an artwork URL, as the program
// saves it, for measuring a start on a large snapshot (bench/snapshot-startup-figures.sh).
// Usage: snapshot_file <file> <albums>

#include "model/SnapshotJson.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <file> <albums>\n", argv[0]);
        return 2;
    }
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    AlbumMetadataCache::Snapshot snapshot;
    snapshot.service = MusicServiceKind::spotify;
    snapshot.savedAt = QDateTime::currentDateTimeUtc();
    const int count = std::atoi(argv[2]);
    for (quint64 i = 0; i < quint64(count); ++i) {
        QString id;
        for (quint64 seed = i; id.size() < 22; seed = seed * 6364136223846793005ULL + 1)
            id.append(QLatin1Char(alphabet[(seed >> 33) % 62]));
        const QString file = QString::number(i * 2654435761ULL, 16).rightJustified(24, '0');
        snapshot.albums.append(Album{
            id, QStringLiteral("Album number %1").arg(i), QStringLiteral("Some Artist, Another"),
            QUrl(QStringLiteral("https://i.scdn.co/image/ab67616d0000b273") + file), id,
            MusicServiceKind::spotify, std::nullopt, std::nullopt});
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(encodeSnapshot(snapshot)) < 0)
        return 1;
    return 0;
}
