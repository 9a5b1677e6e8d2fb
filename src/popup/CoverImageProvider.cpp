#include "popup/CoverImageProvider.h"

#include "model/ArtworkStore.h"

#include <algorithm>

CoverImageProvider::CoverImageProvider(ArtworkStore& store)
    : QQuickImageProvider(QQuickImageProvider::Image), m_store(&store) {}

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
    const QImage image = m_store ? decoded(m_store->artwork().value(albumID), box) : QImage();
    if (size)
        *size = image.size();
    return image;
}

QImage CoverImageProvider::decoded(const Cover& cover, QSize box) {
    if (cover.isNull())
        return {};
    const auto found = std::find_if(m_decoded.begin(), m_decoded.end(), [&](const Decoded& entry) {
        return entry.serial == cover.serial() && entry.box == box;
    });
    if (found != m_decoded.end()) {
        std::rotate(m_decoded.begin(), found, std::next(found));
        return m_decoded.front().image;
    }
    QImage image = cover.decodeToFill(box);
    if (image.isNull())
        return image;
    m_decoded.push_front({cover.serial(), box, image});
    if (m_decoded.size() > decodedLimit)
        m_decoded.pop_back();
    return image;
}
