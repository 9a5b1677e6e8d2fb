/*
 * Tests CacheClearing against the PreferencesFixture fakes: measuring runs through futures that
 * deliverFutures completes, clearing runs its steps in a logged order and clears only the selected
 * service, and a new measurement follows 300ms later.
 */
#include "preferences/CacheClearing.h"
#include "PreferencesFixture.h"

namespace {

class Cache : public PreferencesFixture {
protected:
    // Declared before `cache`, so c.popup exists when `cache` is built.
    PreferencesCollaborators c = collaborators();
    CacheClearing cache{cacheFiles, services, scheduler, c.popup};
};

TEST_F(Cache, ClearingEmptiesEveryCacheInOrderAndMeasuresAgainLater) {
    settings.setMusicServiceKind(MusicServiceKind::spotify);
    // 5 × 1024 × 1024 bytes is shown as "5 MB".
    cacheFiles.bytes = 5 * 1024 * 1024;
    cache.measure();
    deliverFutures();
    EXPECT_EQ(cache.cacheSizeText(), "5 MB");

    log.clear();
    // Set to zero before clearing so that the later measurement reads "0 B".
    cacheFiles.bytes = 0;
    cache.clearCache();
    EXPECT_EQ(log, (QStringList{"clearSnapshots", "clearArtwork", "clearArtworkStore",
                                "spotify.clearCaches", "resetForReload"}));
    EXPECT_EQ(appleMusic->ops.clearCaches.callCount(), 0) << "the other service keeps its caches";

    // The old text remains at 299ms; the measurement runs at 300ms and is logged last.
    scheduler.advance(Milliseconds(299));
    deliverFutures();
    EXPECT_EQ(cache.cacheSizeText(), "5 MB");
    scheduler.advance(Milliseconds(1));
    deliverFutures();
    EXPECT_EQ(log.last(), "measure");
    EXPECT_EQ(cache.cacheSizeText(), "0 B");
}

} // namespace
