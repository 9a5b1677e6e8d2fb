/*
 * Holds the shown list and its position in one AlbumListState; each setter compares old and new
 * values and emits a signal only for what actually differs.
 */
#include "popup/AlbumsOnShow.h"

std::optional<Album> AlbumsOnShow::currentAlbum() const {
    const Album* album = m_list.currentAlbum();
    return album ? std::optional(*album) : std::nullopt;
}

void AlbumsOnShow::setList(AlbumListState list) {
    // Both comparisons are made before the move, because the old state is gone afterwards; signals
    // fire only once the whole new list is stored.
    const bool albumsChanged = m_list.albums != list.albums;
    const bool positionChanged = m_list.position != list.position;
    m_list = std::move(list);
    if (positionChanged)
        m_positionAnimation = AnimationSpec::none();
    if (albumsChanged)
        Q_EMIT this->albumsChanged();
    if (positionChanged)
        Q_EMIT this->positionChanged();
}

void AlbumsOnShow::moveTo(double position, const AnimationSpec& curve) {
    if (m_list.position == position)
        return;
    m_list.position = position;
    m_positionAnimation = curve;
    Q_EMIT positionChanged();
}

void AlbumsOnShow::purgeOtherServiceAlbums(MusicServiceKind service) {
    // Purges a copy, so setList can compare it with the current list and emit only the signals
    // that apply.
    AlbumListState list = m_list;
    ::purgeOtherServiceAlbums(list, service);
    setList(std::move(list));
}
