/*
 * Slices album lists into pages: albumPage keeps the stored order, lastPlayedPage orders by played
 * time first, and pageWithMoreFlag pairs a slice with whether albums remain past it.
 */
#include "services/applemusic/AlbumPaging.h"

#include <algorithm>
#include <vector>

QList<Album> albumPage(const QList<Album>& albums, qint64 offset, qint64 limit) {
    if (offset < 0 || limit <= 0 || offset >= albums.size())
        return {};
    // Example: 10 albums, offset 8, limit 5 gives min(5, 2) = 2, so albums 8 and 9.
    return albums.mid(offset, std::min<qint64>(limit, albums.size() - offset));
}

QList<Album> lastPlayedPage(const QList<Album>& albums, const QHash<QString, qint64>& played,
                            qint64 offset, qint64 limit) {
    if (offset < 0 || limit <= 0 || offset >= albums.size())
        return {};
    struct Entry {
        qint64 played;
        qsizetype index;
    };
    // Indices are sorted instead of albums, so the whole list is ordered on each call but only the
    // page's albums are copied.
    std::vector<Entry> order;
    order.reserve(size_t(albums.size()));
    for (qsizetype i = 0; i < albums.size(); ++i)
        order.push_back({played.value(albums[i].id, 0), i});
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry& a, const Entry& b) { return a.played > b.played; });
    const qint64 end = offset + std::min<qint64>(limit, albums.size() - offset);
    QList<Album> page;
    page.reserve(end - offset);
    for (qint64 i = offset; i < end; ++i)
        page.append(albums[order[size_t(i)].index]);
    return page;
}

AlbumPage pageWithMoreFlag(QList<Album> page, qint64 offset, qint64 available) {
    // Example: offset 20, a page of 10 and 35 available gives 30 < 35, so hasMore is true.
    const bool hasMore = offset + page.size() < available;
    return AlbumPage{std::move(page), hasMore};
}
