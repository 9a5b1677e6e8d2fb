#pragma once

#include <atomic>

// A cover fetch registered in the artwork cache's in-flight table. Clearing the caches cancels
// it; whoever awaits the fetch then drops its result.
class ArtworkFetch {
public:
    void cancel() { m_cancelled.store(true); }
    [[nodiscard]] bool isCancelled() const { return m_cancelled.load(); }

private:
    std::atomic<bool> m_cancelled{false};
};
