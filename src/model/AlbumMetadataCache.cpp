/*
 * Keeps album-list snapshots as JSON files in the application folder, one file per music service,
 * plus an older shared file that is read as a fallback. Saves, loads and clears all run on one
 * serial queue, so a load queued after a save sees the file that save left. load() blocks on the
 * queue, while loadInBackground() and loadSummary() return futures. Both a full Snapshot and a
 * Summary are read through one template path, and fits() checks either kind against the current
 * settings. An empty root folder makes every operation do nothing and give nothing.
 */
#include "model/AlbumMetadataCache.h"

#include "base/AtomicFileWrite.h"
#include "base/BoundedFileRead.h"
#include "base/Log.h"
#include "model/SettingsStore.h"
#include "model/SnapshotJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {
// Ten times the size of a 10,000-album list; a larger file is not read.
constexpr qint64 snapshotSizeLimit = 64 * 1024 * 1024;
} // namespace

namespace {

// Whether a snapshot of this label fits the settings given.
template <typename Label>
bool fits(const Label& label, ShowOnOpenSource showOnOpen, MusicServiceKind serviceKind,
          const QString& dedicatedPlaylistID) {
    if (label.source != showOnOpen)
        return false;
    // A label without a service counts as appleMusic, so it can only fit when appleMusic is asked
    // for.
    if (label.service.value_or(MusicServiceKind::appleMusic) != serviceKind)
        return false;
    // Only the dedicated-playlist source compares playlist IDs, and a label with no playlistID
    // never fits that source.
    if (showOnOpen == ShowOnOpenSource::dedicatedPlaylist)
        return label.playlistID && *label.playlistID == dedicatedPlaylistID;
    return true;
}

// The decoder is chosen by the requested type, so read() and readFile() serve both Snapshot and
// Summary. No other type has a definition.
template <typename T> std::optional<T> decode(const QByteArray& json);
template <> std::optional<AlbumMetadataCache::Snapshot> decode(const QByteArray& json) {
    return decodeSnapshot(json);
}
template <> std::optional<AlbumMetadataCache::Summary> decode(const QByteArray& json) {
    return decodeSnapshotSummary(json);
}

} // namespace

bool AlbumMetadataCache::Snapshot::matchesSettings(const SettingsStore& settings) const {
    return matches(settings.showOnOpen(), settings.musicServiceKind(),
                   settings.dedicatedPlaylistID());
}

bool AlbumMetadataCache::Snapshot::matches(ShowOnOpenSource showOnOpen,
                                           MusicServiceKind serviceKind,
                                           const QString& dedicatedPlaylistID) const {
    return fits(*this, showOnOpen, serviceKind, dedicatedPlaylistID);
}

bool AlbumMetadataCache::Summary::matchesSettings(const SettingsStore& settings) const {
    return fits(*this, settings.showOnOpen(), settings.musicServiceKind(),
                settings.dedicatedPlaylistID());
}

bool isFromService(const Album& album, MusicServiceKind kind) {
    if (album.service)
        return *album.service == kind;
    // With no stored service, the shape of the id decides, and an id holding '|' is taken as
    // appleMusic whatever its length.
    const bool musicAppShape = album.id.contains(QLatin1Char('|'));
    if (kind == MusicServiceKind::appleMusic)
        return musicAppShape;
    // Any other kind needs both no '|' and exactly 22 characters; for example, a 21-character id
    // without '|' belongs to no service.
    return !musicAppShape && album.id.size() == 22;
}

AlbumMetadataCache::AlbumMetadataCache(const AppPaths& paths)
    : m_root(paths.applicationFolder), m_queue(QStringLiteral("Pendrel.AlbumMetadataCache")) {
    // An empty applicationFolder leaves m_root empty, and every public method checks for that
    // first.
    if (!m_root.isEmpty())
        QDir().mkpath(m_root); // a failure shows later as failed writes
}

QString AlbumMetadataCache::fileURL(MusicServiceKind service) const {
    // Each service gets its own file name, so the two services' lists never overwrite each other.
    return QDir(m_root).filePath(QStringLiteral("album-cache-%1.json").arg(rawValue(service)));
}

QString AlbumMetadataCache::legacyFileURL() const {
    return QDir(m_root).filePath(QStringLiteral("album-cache.json"));
}

void AlbumMetadataCache::save(Snapshot snapshot) {
    if (m_root.isEmpty())
        return;
    // Whatever version the caller set, every written file carries version 1.
    snapshot.version = 1;
    // A snapshot without a service goes to the appleMusic file, which matches how fits() and
    // read() treat an absent service.
    const QString path = fileURL(snapshot.service.value_or(MusicServiceKind::appleMusic));
    // Returns before the write happens. A load() or afterQueuedWork() called after this still sees
    // the written file, because the queue runs tasks in order.
    m_queue.async([this, snapshot = std::move(snapshot), path] { write(snapshot, path); });
}

// On the queue.
void AlbumMetadataCache::write(const Snapshot& snapshot, const QString& path) {
    const QFileInfo target(path);
    // A FIFO, a device or a link to one in the file's place goes; the save would otherwise
    // write where the link points.
    if ((target.exists() || target.isSymLink()) && !target.isFile())
        ::unlink(QFile::encodeName(path).constData());
    // Temporary files left by interrupted writes are swept for all three snapshot names on every
    // save, not only for the file being written.
    for (const QString& snapshotFile : {fileURL(MusicServiceKind::appleMusic),
                                        fileURL(MusicServiceKind::spotify), legacyFileURL()})
        removeLeftoverTemporaryFiles(m_root, QFileInfo(snapshotFile).fileName());
    // A failure is reported to m_saveFailures under a key made of the path followed by the numeric
    // error code. A success is reported only after the commit.
    AtomicFileWrite file(path);
    // On failure the earlier file stays.
    if (!file.stage(encodeSnapshot(snapshot)) || !file.commit())
        return m_saveFailures.failed(
            path + QString::number(file.error()),
            QStringLiteral("Couldn't save the album list to %1: %2").arg(path, file.errorString()));
    m_saveFailures.succeeded();
}

std::optional<AlbumMetadataCache::Snapshot> AlbumMetadataCache::load(MusicServiceKind service) {
    if (m_root.isEmpty())
        return std::nullopt;
    // Blocks the caller until every task queued earlier has run, so the result reflects any
    // pending save() or clear().
    return m_queue.sync([this, service] { return read<Snapshot>(service); });
}

QFuture<std::optional<AlbumMetadataCache::Snapshot>>
AlbumMetadataCache::loadInBackground(MusicServiceKind service) {
    // With no folder, the future is already finished with nothing, so callers handle it like any
    // other empty result.
    if (m_root.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<Snapshot>());
    return m_queue.run([this, service] { return read<Snapshot>(service); });
}

QFuture<std::optional<AlbumMetadataCache::Summary>>
AlbumMetadataCache::loadSummary(MusicServiceKind service) {
    if (m_root.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<Summary>());
    return m_queue.run([this, service] { return read<Summary>(service); });
}

template <typename T> std::optional<T> AlbumMetadataCache::read(MusicServiceKind service) const {
    if (auto snapshot = readFile<T>(fileURL(service)))
        return snapshot;
    // Reached when the service's own file is missing, unreadable or undecodable. A legacy file
    // holding another service is skipped, and an absent service counts as appleMusic.
    auto legacy = readFile<T>(legacyFileURL());
    if (legacy && legacy->service.value_or(MusicServiceKind::appleMusic) == service)
        return legacy;
    return std::nullopt;
}

void AlbumMetadataCache::clear() {
    if (m_root.isEmpty())
        return;
    // The legacy file is deleted too; otherwise read() would fall back to it after a clear.
    const QStringList paths{fileURL(MusicServiceKind::appleMusic),
                            fileURL(MusicServiceKind::spotify), legacyFileURL()};
    // The paths are captured by value. Removing a missing file only fails quietly, so clearing
    // twice does no harm.
    m_queue.async([paths] {
        for (const QString& path : paths)
            QFile::remove(path);
    });
}

template <typename T> std::optional<T> AlbumMetadataCache::readFile(const QString& path) const {
    const BoundedFileRead file = readRegularFile(path, snapshotSizeLimit, snapshotBuffer);
    // A missing file is told apart from other failures, so a first run with no file yet logs
    // nothing.
    if (file.status == BoundedFileRead::Status::missing)
        return std::nullopt;
    if (!file.ok()) {
        qCWarning(lcModel, "Couldn't read the album list: %s", qUtf8Printable(file.problem(path)));
        return std::nullopt;
    }
    auto snapshot = decode<T>(file.contents);
    // An undecodable file logs its path and gives nullopt, which read() treats like a missing file
    // and falls back from.
    if (!snapshot)
        qCWarning(lcModel, "Couldn't decode the album list in %s", qUtf8Printable(path));
    return snapshot;
}
