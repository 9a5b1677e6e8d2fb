#pragma once

#include "model/Album.h"

#include <QList>
#include <QStringList>

class ArtworkStore;
class QQmlEngine;

// Has the covers of the cards on show and of the next card on each side decoded ahead by the
// engine's cover provider, asking again only when those covers change.
class CoversAhead {
public:
    void decode(QQmlEngine* engine, const ArtworkStore& store, const QList<Album>& albums,
                double position);

private:
    QStringList m_sources;
};
