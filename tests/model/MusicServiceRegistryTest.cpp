/*
 * Tests MusicServiceRegistry: it reads the chosen kind from a callback on every call, creates each
 * service lazily and only once through its registered factory, and throws logic_error when a kind
 * has no factory or its factory gives null. Concurrent first requests still create the service
 * only once.
 */
#include "model/MusicServiceRegistry.h"

#include "fakes/FakeMusicService.h"
#include "support/TaskRunner.h"

#include <atomic>
#include <barrier>
#include <gtest/gtest.h>
#include <thread>

namespace {

class MusicServiceRegistryTest : public testing::Test {
protected:
    // The counter is indexed by the kind's enum value, so spotify's creations land in created[1].
    // The counters are atomic because the concurrency test creates services from several threads.
    MusicServiceRegistry::Factory counting(MusicServiceKind kind) {
        return [this, kind]() -> std::unique_ptr<MusicService> {
            ++created[static_cast<int>(kind)];
            return std::make_unique<FakeMusicService>();
        };
    }
    // A reference dynamic_cast throws std::bad_cast if the registry returned something other than
    // a fake.
    FakeMusicService& fake(MusicService& service) {
        return dynamic_cast<FakeMusicService&>(service);
    }

    MusicServiceKind setting = MusicServiceKind::appleMusic;
    std::atomic<int> created[2]{0, 0};
    // The registry calls this lambda each time, so changing setting takes effect on the next
    // current().
    MusicServiceRegistry registry{[this] { return setting; }};
};

TEST_F(MusicServiceRegistryTest, ChoosesTheServiceAnewAtEachCall) {
    registry.registerFactory(MusicServiceKind::appleMusic, counting(MusicServiceKind::appleMusic));
    registry.registerFactory(MusicServiceKind::spotify, counting(MusicServiceKind::spotify));

    runTask(registry.current().prewarm());
    EXPECT_EQ(created[1], 0) << "the service not chosen is never created";

    setting = MusicServiceKind::spotify;
    EXPECT_EQ(registry.currentKind(), MusicServiceKind::spotify);
    runTask(registry.current().prewarm());
    setting = MusicServiceKind::appleMusic;
    runTask(registry.current().prewarm());

    auto& music = fake(registry.service(MusicServiceKind::appleMusic));
    auto& spotify = fake(registry.service(MusicServiceKind::spotify));
    // Three prewarms went to two services, yet each service was created only once.
    EXPECT_EQ(music.ops.prewarm.callCount(), 2);
    EXPECT_EQ(spotify.ops.prewarm.callCount(), 1);
    EXPECT_EQ(created[0], 1);
    EXPECT_EQ(created[1], 1);
}

TEST_F(MusicServiceRegistryTest, AKindWithoutFactoryIsAProgrammingError) {
    registry.registerFactory(MusicServiceKind::appleMusic, counting(MusicServiceKind::appleMusic));
    setting = MusicServiceKind::spotify;
    // Both a missing factory and one that returns null are reported as logic_error.
    EXPECT_THROW(registry.current(), std::logic_error);
    registry.registerFactory(MusicServiceKind::spotify,
                             [] { return std::unique_ptr<MusicService>(); });
    EXPECT_THROW(registry.current(), std::logic_error);
}

TEST_F(MusicServiceRegistryTest, CreatesEachServiceOnceWhenThreadsAskAtOnce) {
    registry.registerFactory(MusicServiceKind::spotify, counting(MusicServiceKind::spotify));
    constexpr int threadCount = 8;
    // The barrier releases all eight threads together so that their first requests overlap.
    std::barrier start(threadCount);
    std::vector<MusicService*> seen(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = &registry.service(MusicServiceKind::spotify);
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(created[1], 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), seen.front()), threadCount);
}

// Calling the MusicService versions directly bypasses the fake's overrides. The default
// forceLoadTracks ignores the flag and calls loadTracks, the default checkLibraryUnchanged answers
// false without asking, and the default pruneTrackCache does nothing, which is why only loadTracks
// appears in the log.
TEST(MusicService, DefaultsLoadTracksIgnoreForceAndNeverSkipARefresh) {
    FakeMusicService service;
    const Album album{"a", "t", "r", std::nullopt, "a", std::nullopt, std::nullopt, std::nullopt};
    const QList<AlbumTrack> tracks{{"1", "One", "r", 60, 1, 1, std::nullopt}};
    service.ops.loadTracks.setResult(tracks);
    service.ops.checkLibraryUnchanged.setResult(true);

    EXPECT_EQ(runTask(service.MusicService::forceLoadTracks(album, true)), tracks);
    EXPECT_EQ(std::get<0>(service.ops.loadTracks.lastCall()), album);
    EXPECT_FALSE(runTask(service.MusicService::checkLibraryUnchanged()));
    service.MusicService::pruneTrackCache({"a"});
    EXPECT_EQ(service.callLog(), QStringList{"loadTracks"});
}

} // namespace
