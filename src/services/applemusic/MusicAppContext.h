#pragma once

#include "base/SerialQueue.h"
#include "services/applemusic/LibraryScanState.h"
#include "services/applemusic/MusicAppBridge.h"

#include <QFuture>
#include <type_traits>
#include <utility>

// What the parts of the Music app service share: the bridge to the Music app, and the library
// scan's state (albums, track IDs per album, database IDs) behind the queue that guards every
// cache of the service. Blocks on the queue are short and never wait for a script; the main
// thread awaits them, never waits for them.
class MusicAppContext {
public:
    MusicAppContext(ScriptHost& scripts, RunningApps& runningApps)
        : m_bridge(scripts, runningApps) {}

    [[nodiscard]] MusicAppBridge& bridge() { return m_bridge; }
    // The queue of the caches; the other caches of the service live with the parts that use them.
    [[nodiscard]] SerialQueue& cacheQueue() { return m_cacheQueue; }

    // Runs `block` on the scan state in a block on the cache queue; the future, for a task to
    // co_await, holds a copy of what it returns: nothing of the state leaves the queue by
    // reference. The block may outlive the task that queued it, so it owns what it captures.
    template <typename F> auto withScan(F block) {
        using Result = std::decay_t<std::invoke_result_t<F&, LibraryScanState&>>;
        return m_cacheQueue.run(
            [this, block = std::move(block)]() mutable -> Result { return block(m_scan); });
    }
    // Queues a change of the scan state; blocks queued later see it.
    template <typename F> void changeScan(F block) {
        m_cacheQueue.async([this, block = std::move(block)]() mutable { block(m_scan); });
    }

private:
    MusicAppBridge m_bridge;
    // Reached only inside blocks on m_cacheQueue.
    LibraryScanState m_scan;
    // Declared last, so that it runs what is queued before the state goes.
    SerialQueue m_cacheQueue{QStringLiteral("Pendrel.AppleMusicService")};
};
