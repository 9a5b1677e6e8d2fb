#include "model/AlbumMetadataCache.h"

#include "model/SettingsStore.h"
#include "model/SnapshotJson.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

bool AlbumMetadataCache::Snapshot::matchesSettings(const SettingsStore& settings) const {
    return matches(settings.showOnOpen(), settings.musicServiceKind(),
                   settings.dedicatedPlaylistID());
}

bool AlbumMetadataCache::Snapshot::matches(ShowOnOpenSource showOnOpen,
                                           MusicServiceKind serviceKind,
                                           const QString& dedicatedPlaylistID) const {
    if (source != showOnOpen)
        return false;
    if (service.value_or(MusicServiceKind::appleMusic) != serviceKind)
        return false;
    if (showOnOpen == ShowOnOpenSource::dedicatedPlaylist)
        return playlistID && *playlistID == dedicatedPlaylistID;
    return true;
}

bool isFromService(const Album& album, MusicServiceKind kind) {
    if (album.service)
        return *album.service == kind;
    const bool musicAppShape = album.id.contains(QLatin1Char('|'));
    if (kind == MusicServiceKind::appleMusic)
        return musicAppShape;
    return !musicAppShape && album.id.size() == 22;
}

AlbumMetadataCache::AlbumMetadataCache(const AppPaths& paths)
    : m_root(paths.applicationFolder), m_queue(QStringLiteral("Pendrel.AlbumMetadataCache")) {
    if (!m_root.isEmpty())
        QDir().mkpath(m_root); // a failure shows later as failed writes
}

QString AlbumMetadataCache::fileURL(MusicServiceKind service) const {
    return QDir(m_root).filePath(QStringLiteral("album-cache-%1.json").arg(rawValue(service)));
}

QString AlbumMetadataCache::legacyFileURL() const {
    return QDir(m_root).filePath(QStringLiteral("album-cache.json"));
}

void AlbumMetadataCache::save(Snapshot snapshot) {
    if (m_root.isEmpty())
        return;
    snapshot.version = 1;
    const QString path = fileURL(snapshot.service.value_or(MusicServiceKind::appleMusic));
    m_queue.async([snapshot = std::move(snapshot), path] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(encodeSnapshot(snapshot));
        file.commit(); // on failure the earlier file stays
    });
}

std::optional<AlbumMetadataCache::Snapshot> AlbumMetadataCache::load(MusicServiceKind service) {
    if (m_root.isEmpty())
        return std::nullopt;
    return m_queue.sync([this, service]() -> std::optional<Snapshot> {
        if (auto snapshot = readSnapshot(fileURL(service)))
            return snapshot;
        auto legacy = readSnapshot(legacyFileURL());
        if (legacy && legacy->service.value_or(MusicServiceKind::appleMusic) == service)
            return legacy;
        return std::nullopt;
    });
}

void AlbumMetadataCache::clear() {
    if (m_root.isEmpty())
        return;
    const QStringList paths{fileURL(MusicServiceKind::appleMusic),
                            fileURL(MusicServiceKind::spotify), legacyFileURL()};
    m_queue.async([paths] {
        for (const QString& path : paths)
            QFile::remove(path);
    });
}

std::optional<AlbumMetadataCache::Snapshot>
AlbumMetadataCache::readSnapshot(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    QByteArray contents = snapshotBuffer(size);
    if (file.read(contents.data(), size) != size)
        return std::nullopt;
    return decodeSnapshot(contents);
}
