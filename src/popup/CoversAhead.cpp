/*
 * Finds the albums in the cover-flow slots around the position, one slot wider than the window
 * radius, and asks the engine's cover provider to decode their covers ahead. The list of sources
 * is stored only once the provider accepts the request. An unchanged list therefore asks nothing,
 * and a refused request is repeated on the next call.
 */
#include "popup/CoversAhead.h"

#include "model/ArtworkStore.h"
#include "popup/CoverFlowLayout.h"
#include "popup/CoverImageProvider.h"

#include <QQmlEngine>

void CoversAhead::decode(QQmlEngine* engine, const ArtworkStore& store, const QList<Album>& albums,
                         double position) {
    QStringList sources;
    QStringList albumIDs;
    for (const CoverFlowSlot& slot :
         coverFlowSlots(albums.size(), position, coverFlowWindowRadius + 1)) {
        const QString& albumID = albums.at(slot.index).id;
        sources << CoverImageProvider::coverSource(store, albumID);
        albumIDs << albumID;
    }
    // Sources carry each cover's serial, so a new cover for the same album also counts as a
    // change.
    if (sources == m_sources)
        return;
    auto* covers = engine ? dynamic_cast<CoverImageProvider*>(
                                engine->imageProvider(QLatin1String(CoverImageProvider::name)))
                          : nullptr;
    if (covers && covers->decodeAhead(albumIDs))
        m_sources = sources;
}
