/*
 * Gives QML decoded cover images from the artwork store. A cover is addressed by album id, and the
 * cover's serial in the query gives a changed cover a new source. requestImage decodes on the
 * calling thread and records the size asked for; decodeAhead later uses that size to start decodes
 * on the pool for covers about to show. Both go through decoded(), which keeps a
 * most-recently-used deque of futures under a mutex, capped at decodedLimit. A request can
 * therefore pick up a decode started ahead, whether it is finished or still running.
 */
#include "popup/CoverImageProvider.h"

#include "model/ArtworkStore.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {
// Two covers at once: the cards coming in on either side.
constexpr int decodeThreads = 2;
} // namespace

CoverImageProvider::CoverImageProvider(ArtworkStore& store, Decode decode)
    : QQuickImageProvider(QQuickImageProvider::Image), m_store(&store),
      m_decode(std::move(decode)) {
    m_pool.setMaxThreadCount(decodeThreads);
}

CoverImageProvider::~CoverImageProvider() = default;

QString CoverImageProvider::coverSource(const ArtworkStore& store, const QString& albumID) {
    const auto found = store.artwork().constFind(albumID);
    if (found == store.artwork().constEnd() || found->isNull())
        return {};
    // One arg() for all: an id's percent signs would otherwise be taken for places to fill.
    return QStringLiteral("image://%1/%2?v=%3")
        .arg(QLatin1String(name), QString::fromLatin1(QUrl::toPercentEncoding(albumID)),
             QString::number(found->serial()));
}

QImage CoverImageProvider::requestImage(const QString& id, QSize* size,
                                        const QSize& requestedSize) {
    // Called on the main thread (synchronous images), where the store lives.
    const qsizetype query = id.indexOf(u'?');
    const QString albumID = QUrl::fromPercentEncoding(
        (query < 0 ? QStringView(id) : QStringView(id).first(query)).toUtf8());
    // The views fill their squares with the cover, cropping what sticks out.
    const QSize box = requestedSize.isValid() ? requestedSize : QSize();
    // This is set on every request, so decodeAhead follows the latest request, even an invalid
    // one.
    m_box = box;
    // With the store gone or no cover for the id, the result is a null image and *size becomes
    // 0x0.
    const Cover cover = m_store ? m_store->artwork().value(albumID) : Cover();
    // result() blocks until the future finishes. If a pool decode for the same serial and box is
    // under way, this waits for it rather than decoding a second time.
    const QImage image = cover.isNull() ? QImage() : decoded(cover, box, false).result();
    if (size)
        *size = image.size();
    return image;
}

bool CoverImageProvider::decodeAhead(const QStringList& albumIDs) {
    // False until requestImage has recorded a box, or once the store is gone. CoversAhead then
    // keeps its old sources and asks again on its next call.
    if (!m_store || !m_box)
        return false;
    for (const QString& albumID : albumIDs) {
        const Cover cover = m_store->artwork().value(albumID);
        if (!cover.isNull())
            decoded(cover, *m_box, true);
    }
    return true;
}

QFuture<QImage> CoverImageProvider::decoded(const Cover& cover, QSize box, bool ahead) {
    std::unique_lock lock(m_mutex);
    // Entries match on serial and box together, so one cover asked for at two sizes takes two
    // entries.
    const auto found = std::find_if(m_decoded.begin(), m_decoded.end(), [&](const Decoded& entry) {
        return entry.serial == cover.serial() && entry.box == box;
    });
    if (found != m_decoded.end()) {
        // Moves the hit to the front and leaves the other entries in their order.
        std::rotate(m_decoded.begin(), found, std::next(found));
        return m_decoded.front().image;
    }
    QFuture<QImage> image;
    if (ahead) {
        image = QtConcurrent::run(&m_pool, m_decode, cover, box);
    } else {
        // The mutex is not held during the synchronous decode; it is taken again before the deque
        // changes.
        lock.unlock();
        QImage now = m_decode(cover, box);
        // A null decode is returned without being kept, so the next request tries again.
        if (now.isNull())
            return QtFuture::makeReadyFuture(now);
        image = QtFuture::makeReadyFuture(std::move(now));
        lock.lock();
    }
    // With more than 16 entries, the least recently used one at the back is dropped. A pool decode
    // it refers to still runs to its end.
    m_decoded.push_front({cover.serial(), box, image});
    if (m_decoded.size() > decodedLimit)
        m_decoded.pop_back();
    return image;
}
