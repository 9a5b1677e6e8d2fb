/*
 * Builds and tears down the popup view model over fake music services, snapshot and artwork caches
 * in a temporary folder, and a virtual scheduler. Gives tests helpers to make albums, store
 * snapshots and read the paging calls a service received. create() must run after the test has set
 * its settings and stored its snapshot, because the model reads the snapshot when it is built;
 * createWithoutWaiting() leaves that read running.
 */
#include "PopupViewModelFixture.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {
// Both paths lie inside the temporary folder, so the caches' files go away with it.
AppPaths pathsIn(const QTemporaryDir& folder) {
    return AppPaths{folder.filePath(QStringLiteral("Pendrel")),
                    folder.filePath(QStringLiteral("config"))};
}
} // namespace

PopupViewModelFixture::PopupViewModelFixture() : paths(pathsIn(folder)) {
    // Each kind gets a new FakeMusicService from its factory. service() downcasts to that type,
    // relying on these factories.
    for (K kind : {K::appleMusic, K::spotify})
        services.registerFactory(kind, [] { return std::make_unique<FakeMusicService>(); });
}

PopupViewModelFixture::~PopupViewModelFixture() {
    // Let tasks waiting on virtual time finish before the view model goes.
    scheduler.advance(1min);
    model.reset();
}

PopupViewModel& PopupViewModelFixture::create() {
    createWithoutWaiting();
    waitForSnapshotRead();
    return *model;
}

PopupViewModel& PopupViewModelFixture::createWithoutWaiting() {
    model = std::make_unique<PopupViewModel>(settings, services, snapshots, artworkCache, panel,
                                             sounds, http, scheduler);
    return *model;
}

void PopupViewModelFixture::waitForSnapshotRead() {
    // The snapshot read finishes off the main thread, so this spins the event loop until the
    // loader reports it done. A timeout fails the expectation.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !model->loader()->isReadingSnapshot(); }));
}

void PopupViewModelFixture::runPosted() {
    // Advancing by zero runs only the tasks already due.
    scheduler.advance(0ms);
}

FakeMusicService& PopupViewModelFixture::service(K kind) {
    return static_cast<FakeMusicService&>(services.service(kind));
}

Album PopupViewModelFixture::album(const QString& name, K kind) {
    // The id and the title both take the name, so ids() gives back the names passed in, and each
    // name has its own grouping key.
    return Album{.id = name,
                 .title = name,
                 .artist = QStringLiteral("artist"),
                 .groupingKey = QStringLiteral("group-") + name,
                 .service = kind};
}

// Names run from prefix + from to prefix + (from + count - 1): albums("a", 0, 3) gives a0, a1 and
// a2.
QList<Album> PopupViewModelFixture::albums(const QString& prefix, int from, int count, K kind) {
    QList<Album> result;
    for (int i = from; i < from + count; ++i)
        result.append(album(prefix + QString::number(i), kind));
    return result;
}

QStringList PopupViewModelFixture::ids(const QList<Album>& albums) {
    QStringList result;
    for (const Album& album : albums)
        result.append(album.id);
    return result;
}

void PopupViewModelFixture::storeSnapshot(Source source, const QList<Album>& albums, K kind,
                                          std::optional<QString> playlistID) {
    Snapshot snapshot;
    snapshot.source = source;
    snapshot.playlistID = std::move(playlistID);
    snapshot.albums = albums;
    // A fixed save time keeps stored snapshots the same from run to run.
    snapshot.savedAt = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    snapshot.service = kind;
    snapshots.save(snapshot);
}

QList<std::pair<qint64, qint64>> PopupViewModelFixture::pageRequests(K kind) {
    QList<std::pair<qint64, qint64>> result;
    // Takes the third and fourth arguments of each recorded loadAlbums call, in call order.
    for (const auto& call : service(kind).ops.loadAlbums.calls())
        result.append({std::get<2>(call), std::get<3>(call)});
    return result;
}
