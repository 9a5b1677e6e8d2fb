#include "popup/CoverImageProvider.h"

#include "model/ArtworkStore.h"

#include <QImage>

CoverImageProvider::CoverImageProvider(ArtworkStore& store)
    : QQuickImageProvider(QQuickImageProvider::Image), m_store(&store) {}

QString CoverImageProvider::coverSource(const ArtworkStore& store, const QString& albumID) {
    const auto found = store.artwork().constFind(albumID);
    if (found == store.artwork().constEnd() || found->isNull())
        return {};
    return QStringLiteral("image://%1/%2?v=%3")
        .arg(QLatin1String(name), QString::fromLatin1(QUrl::toPercentEncoding(albumID)))
        .arg(found->cacheKey());
}

QImage CoverImageProvider::requestImage(const QString& id, QSize* size,
                                        const QSize& requestedSize) {
    // Called on the main thread (synchronous images), where the store lives.
    const qsizetype query = id.indexOf(u'?');
    const QString albumID = QUrl::fromPercentEncoding(
        (query < 0 ? QStringView(id) : QStringView(id).first(query)).toUtf8());
    QImage image;
    if (m_store)
        image = m_store->artwork().value(albumID);
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.isValid() && requestedSize != image.size())
        image =
            image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image;
}
