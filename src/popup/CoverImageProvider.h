#pragma once

#include "model/Cover.h"

#include <QImage>
#include <QPointer>
#include <QQuickImageProvider>
#include <QString>
#include <QUrl>

#include <deque>

class ArtworkStore;

// Serves the covers of the artwork store to the views as "image://cover/<album id>?v=<version>";
// the version changes with each published cover, so a new cover replaces the old at once. The
// store keeps covers encoded; this decodes them on request, at the source size a view asks for
// (just large enough to fill it) or whole, and keeps the last few decoded, enough for the cards
// on show and the ones a move brings back.
class CoverImageProvider final : public QQuickImageProvider {
public:
    static constexpr const char* name = "cover";
    static constexpr size_t decodedLimit = 16;

    explicit CoverImageProvider(ArtworkStore& store);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The source of the album's cover, empty while the store has none.
    static QString coverSource(const ArtworkStore& store, const QString& albumID);

private:
    struct Decoded {
        quint64 serial;
        QSize box;
        QImage image;
    };
    QImage decoded(const Cover& cover, QSize box);

    QPointer<ArtworkStore> m_store;
    std::deque<Decoded> m_decoded; // most recently used first
};
