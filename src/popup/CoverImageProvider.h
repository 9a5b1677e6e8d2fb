#pragma once

#include <QPointer>
#include <QQuickImageProvider>
#include <QString>
#include <QUrl>

class ArtworkStore;
class QImage;

// Serves the covers of the artwork store to the views as "image://cover/<album id>?v=<version>";
// the version changes with each published image, so a new cover replaces the old at once.
class CoverImageProvider final : public QQuickImageProvider {
public:
    static constexpr const char* name = "cover";

    explicit CoverImageProvider(ArtworkStore& store);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The source of the album's cover, empty while the store has none.
    static QString coverSource(const ArtworkStore& store, const QString& albumID);

private:
    QPointer<ArtworkStore> m_store;
};
