#pragma once

#include "model/Cover.h"

#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QQuickImageProvider>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

class ArtworkStore;

// Serves the covers of the artwork store to the views as "image://cover/<album id>?v=<version>";
// the version changes with each published cover, so a new cover replaces the old at once. The
// store keeps covers encoded; this decodes them at the source size a view asks for (just large
// enough to fill it) or whole, and keeps the last few decoded, enough for the cards on show and
// the ones a move brings back. Covers the cover flow is about to show are decoded ahead on
// threads of their own, so that a card coming in finds its cover ready instead of decoding it in
// the middle of a frame.
class CoverImageProvider final : public QQuickImageProvider {
public:
    static constexpr const char* name = "cover";
    static constexpr size_t decodedLimit = 16;
    using Decode = std::function<QImage(const Cover& cover, QSize box)>;

    explicit CoverImageProvider(ArtworkStore& store, Decode decode = decodeToFill);
    ~CoverImageProvider() override;

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Starts decoding the covers the store has for these albums, at the size the views last asked
    // for, unless they are kept or under way already; false, doing nothing, before the views
    // have asked for any. Main thread.
    bool decodeAhead(const QStringList& albumIDs);

    // The source of the album's cover, empty while the store has none.
    static QString coverSource(const ArtworkStore& store, const QString& albumID);

private:
    struct Decoded {
        quint64 serial;
        QSize box;
        QFuture<QImage> image;
    };
    static QImage decodeToFill(const Cover& cover, QSize box) { return cover.decodeToFill(box); }
    // The kept or running decode of the cover, made the most recent; started when there is none,
    // on the pool when `ahead`, else at once on the calling thread.
    QFuture<QImage> decoded(const Cover& cover, QSize box, bool ahead);

    QPointer<ArtworkStore> m_store;
    const Decode m_decode;
    std::mutex m_mutex;
    std::deque<Decoded> m_decoded; // most recently used first
    std::optional<QSize> m_box;    // the size the views last asked for
    QThreadPool m_pool;            // last, so that it ends its decodes first
};
