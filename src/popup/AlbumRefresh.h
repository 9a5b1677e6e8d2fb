#pragma once

#include "model/Enumerations.h"

#include <QSet>
#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AlbumLoader;
class MusicService;

// What the popup shows for a failed load: the error's own description when it has one.
QString describeLoadFailure(const std::exception_ptr& error);

// One refresh of the library or a playlist for an AlbumLoader: pages through the whole source,
// merging each page as it arrives, for the library reloads the complete list once more, and at
// the end removes what the source no longer lists and saves the snapshot. A refresh asked for
// under an older generation removes and saves nothing.
class AlbumRefresh final {
public:
    // The library, when it is on show and the service says it is unchanged, is not paged again.
    static QCoro::Task<> run(AlbumLoader& loader, MusicService* service, ShowOnOpenSource source,
                             QString playlistID);

private:
    AlbumRefresh(AlbumLoader& loader, MusicService* service, ShowOnOpenSource source,
                 QString playlistID);

    static QCoro::Task<> reload(std::shared_ptr<AlbumRefresh> refresh);
    static QCoro::Task<> completeLibraryReload(std::shared_ptr<AlbumRefresh> refresh);
    void finish(bool completed);

    AlbumLoader& m_loader;
    MusicService* m_service;
    ShowOnOpenSource m_source;
    QString m_playlistID;
    quint64 m_generation;
    std::optional<QString> m_nowPlayingID;
    std::optional<QString> m_centreBefore;
    qsizetype m_indexBefore = 0;
    // Shared with the merges the refresh posts: once set, the centre stays where it is.
    std::shared_ptr<bool> m_placed = std::make_shared<bool>(false);
    // Every album of the current service that the source listed.
    QSet<QString> m_loadedIDs;
    bool m_pagingFinished = false;
};
