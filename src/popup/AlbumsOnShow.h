#pragma once

#include "model/Album.h"
#include "model/Enumerations.h"
#include "popup/AlbumList.h"
#include "popup/AnimationSpec.h"

#include <QList>
#include <QObject>
#include <optional>

// The albums on show and the scroll position, which the loading, the motion and the tracklist
// all read and change. Main thread only.
class AlbumsOnShow final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Album> albums READ albums NOTIFY albumsChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    // The curve of the last change of position.
    Q_PROPERTY(AnimationSpec positionAnimation READ positionAnimation NOTIFY positionChanged)

public:
    using QObject::QObject;

    [[nodiscard]] const AlbumListState& list() const { return m_list; }
    [[nodiscard]] const QList<Album>& albums() const { return m_list.albums; }
    [[nodiscard]] double position() const { return m_list.position; }
    [[nodiscard]] const AnimationSpec& positionAnimation() const { return m_positionAnimation; }
    [[nodiscard]] qsizetype currentIndex() const { return m_list.currentIndex(); }
    [[nodiscard]] std::optional<Album> currentAlbum() const;

    // A new list: a position it moves jumps there without animation.
    void setList(AlbumListState list);
    // A motion along the list.
    void moveTo(double position, const AnimationSpec& curve);
    // Drops albums of other services and repeats; the centre album stays in the centre.
    void purgeOtherServiceAlbums(MusicServiceKind service);

Q_SIGNALS:
    void albumsChanged();
    void positionChanged();

private:
    AlbumListState m_list;
    AnimationSpec m_positionAnimation;
};
