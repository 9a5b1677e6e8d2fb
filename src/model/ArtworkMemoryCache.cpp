/*
 * Implements a least-recently-used cache as a list ordered from most to least recently used, plus
 * a hash from each key to its list node, all under one mutex. A lookup moves the hit to the front.
 * An insert replaces any old entry, puts the new one at the front, then evicts from the back until
 * both the count and the cost limit hold.
 */
#include "model/ArtworkMemoryCache.h"

#include <algorithm>

ArtworkMemoryCache::ArtworkMemoryCache(qsizetype countLimit, qint64 costLimit)
    : m_countLimit(countLimit), m_costLimit(costLimit) {}

std::optional<Cover> ArtworkMemoryCache::cover(const QString& key) {
    std::lock_guard lock(m_mutex);
    const auto found = m_index.constFind(key);
    if (found == m_index.cend())
        return std::nullopt;
    // splice moves the node without invalidating iterators, so the index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, *found);
    return (*found)->cover;
}

void ArtworkMemoryCache::insert(const QString& key, const Cover& cover, qint64 cost) {
    // A negative cost counts as zero, so it cannot lower the total.
    cost = std::max<qint64>(cost, 0);
    std::lock_guard lock(m_mutex);
    // The old entry is removed even if the new one is then rejected as too costly, so the key ends
    // up absent.
    if (const auto found = m_index.constFind(key); found != m_index.cend())
        removeLocked(*found);
    // An entry that alone exceeds the cost limit would only push everything else out.
    if (cost > m_costLimit || m_countLimit <= 0)
        return;
    m_entries.push_front({key, cover, cost});
    m_index.insert(key, m_entries.begin());
    m_totalCost += cost;
    while (m_entries.size() > size_t(m_countLimit) || m_totalCost > m_costLimit)
        removeLocked(std::prev(m_entries.end()));
}

void ArtworkMemoryCache::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_index.clear();
    m_totalCost = 0;
}

qsizetype ArtworkMemoryCache::count() const {
    std::lock_guard lock(m_mutex);
    return qsizetype(m_entries.size());
}

qint64 ArtworkMemoryCache::totalCost() const {
    std::lock_guard lock(m_mutex);
    return m_totalCost;
}

void ArtworkMemoryCache::removeLocked(std::list<Entry>::iterator entry) {
    m_totalCost -= entry->cost;
    m_index.remove(entry->key);
    m_entries.erase(entry);
}
