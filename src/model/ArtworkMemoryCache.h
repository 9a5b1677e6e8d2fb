#pragma once

#include "model/Cover.h"

#include <QHash>
#include <QString>

#include <list>
#include <mutex>
#include <optional>

// Covers in memory, usable from any thread. Bounded both by the number of entries and by
// their total cost (a byte count the caller gives); the least recently used entries go first.
// Not a QCache: it bounds one total cost only and gives no way to drop its least recently used
// entry for a second bound; folding the count into the cost (each entry costing at least
// limit / count) drops entries that fit both bounds (79 small covers and one of 40 MiB keep 14).
class ArtworkMemoryCache {
public:
    ArtworkMemoryCache(qsizetype countLimit, qint64 costLimit);

    std::optional<Cover> cover(const QString& key);
    void insert(const QString& key, const Cover& cover, qint64 cost);
    void clear();

    qsizetype count() const;
    qint64 totalCost() const;

private:
    struct Entry {
        QString key;
        Cover cover;
        qint64 cost;
    };
    void removeLocked(std::list<Entry>::iterator entry);

    const qsizetype m_countLimit;
    const qint64 m_costLimit;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    qint64 m_totalCost = 0;
};
