#pragma once

#include "base/VirtualScheduler.h"
#include "fakes/FakeMusicService.h"
#include "fakes/FakePanelControl.h"
#include "fakes/InMemoryDefaultsStore.h"
#include "fakes/RecordingSoundPlayer.h"
#include "model/AlbumMetadataCache.h"
#include "model/ArtworkCache.h"
#include "model/GestureSwitch.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"
#include "platform/AppPaths.h"
#include "platform/NetworkHttpClient.h"
#include "popup/FeatureRegistry.h"
#include "popup/InterfaceSounds.h"
#include "popup/PopupViewModel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A view model over fake services (one per kind), real snapshot and artwork caches in a
// temporary folder, a recording panel and sound player, and virtual time. Create the view model
// with create() once the settings and the stored snapshot are as the test wants them.
class PopupViewModelFixture : public ::testing::Test {
protected:
    using K = MusicServiceKind;
    using Source = ShowOnOpenSource;
    using Snapshot = AlbumMetadataCache::Snapshot;

    PopupViewModelFixture();
    ~PopupViewModelFixture() override;

    // Creates the view model and waits until the snapshot it reads at creation is in.
    PopupViewModel& create();
    PopupViewModel& createWithoutWaiting();
    void waitForSnapshotRead();
    // Runs what is due now: the merges a refresh posted and the steps after them.
    void runPosted();

    FakeMusicService& service(K kind);
    FakeMusicService& appleMusic() { return service(K::appleMusic); }
    FakeMusicService& spotify() { return service(K::spotify); }

    // Albums tagged with their service: "a0" ... of the Music app, "s0" ... of Spotify.
    static Album album(const QString& name, K kind = K::appleMusic);
    static QList<Album> albums(const QString& prefix, int from, int count, K kind = K::appleMusic);
    static QStringList ids(const QList<Album>& albums);
    QStringList idsOnShow() const { return ids(model->albums()); }

    void storeSnapshot(Source source, const QList<Album>& albums, K kind = K::appleMusic,
                       std::optional<QString> playlistID = std::nullopt);
    std::optional<Snapshot> storedSnapshot(K kind = K::appleMusic) { return snapshots.load(kind); }
    // The offsets and limits of the loadAlbums calls made so far.
    QList<std::pair<qint64, qint64>> pageRequests(K kind = K::appleMusic);

    QTemporaryDir folder;
    AppPaths paths;
    InMemoryDefaultsStore defaults;
    GestureSwitch gestureSwitch;
    SettingsStore settings{defaults, gestureSwitch};
    MusicServiceRegistry services{[this] { return settings.musicServiceKind(); }};
    AlbumMetadataCache snapshots{paths};
    ArtworkCache artworkCache{paths};
    FakePanelControl panel;
    FeatureRegistry features;
    RecordingSoundPlayer soundPlayer;
    InterfaceSounds sounds{features, soundPlayer};
    NetworkHttpClient http;
    VirtualScheduler scheduler;
    std::unique_ptr<PopupViewModel> model;
};
