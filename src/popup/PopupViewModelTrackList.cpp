// The tracklist on the back of the centre card: opening and loading, selection and hover,
// playing a track, and its Canvas video.
#include "popup/PopupViewModel.h"

#include "base/Detached.h"
#include "base/Scheduler.h"
#include "model/ArtworkStore.h"
#include "model/MusicService.h"
#include "model/MusicServiceRegistry.h"
#include "popup/InterfaceSounds.h"
#include "popup/PanelControl.h"
#include "popup/TrackListRules.h"

#include <QCursor>
#include <QPointer>

using namespace std::chrono_literals;

namespace {
// The card takes this long to turn over; the tracks never appear before it has.
constexpr std::chrono::milliseconds turnOverTime = 350ms;
// The loaded tracks are published this long after loading ends, and the animating flag is dropped
// at once rather than after this delay.
constexpr std::chrono::milliseconds tracksAppearDelay = 50ms;
// If no list state exists this long after an opening began, the animating flag is dropped anyway,
// because openTrackList refuses to start while that flag is set.
constexpr std::chrono::milliseconds openingGuard = 10s;

// Returns nullopt when the track has no entry, so selecting a track without a Canvas clears the
// published video URL.
std::optional<QUrl> urlFor(const QHash<QString, QUrl>& urls, const QString& trackID) {
    const auto found = urls.constFind(trackID);
    return found == urls.constEnd() ? std::nullopt : std::optional(*found);
}

// An index of -1, or one past the end, means no selection. A list that has just opened holds index
// 0 but no tracks, so it has no selection yet.
bool hasSelection(const TrackListState& state) {
    return state.selectedIndex >= 0 && state.selectedIndex < state.tracks.size();
}
} // namespace

// Gives the cursor's screen position.
QPointF PopupViewModel::cursorLocation() {
    return QCursor::pos();
}

void PopupViewModel::setTrackListAnimating(bool animating) {
    publish(m_trackListAnimating, animating, &PopupViewModel::trackListAnimatingChanged);
}

void PopupViewModel::setTrackListVideoURL(std::optional<QUrl> url) {
    publish(m_trackListVideoURL, std::move(url), &PopupViewModel::trackListVideoURLChanged);
}

// ---- Opening and closing

void PopupViewModel::openTrackList() {
    // Refuses while a list is open or still opening, so a second call cannot start a second load.
    if (m_trackList || m_trackListAnimating)
        return;
    const std::optional<Album> album = currentAlbum();
    if (!album)
        return;

    // Stops the cover flow, marks the opening and holds back cover publishing from the artwork
    // store before any list state exists.
    m_motion.stop();
    setTrackListAnimating(true);
    m_artworkStore->setSuspendPublishing(true);

    // Taken before the load so loadTrackList can wait out whatever is left of turnOverTime.
    const Milliseconds openedAt = m_scheduler.now();
    m_scheduler.after(openingGuard, this, [this] {
        if (!m_trackList)
            setTrackListAnimating(false);
    });

    // An album that stands for one track gets its one-row list built at once, with no load, and
    // the opening ends right away.
    if (album->trackID) {
        publish(m_trackListIsSingleTrack, true, &PopupViewModel::trackListIsSingleTrackChanged);
        m_panel.applyTrackListFrame(true);
        setTrackList(TrackListState{*album, singleTrackList(*album), 0, std::nullopt});
        setTrackListAnimating(false);
        updateTrackListVideo();
        return;
    }
    publish(m_trackListIsSingleTrack, false, &PopupViewModel::trackListIsSingleTrackChanged);
    m_panel.applyTrackListFrame(false);
    // A multi-track album opens with no tracks and index 0. updateTrackListVideo therefore clears
    // the video until loadTrackList fills the list.
    setTrackList(TrackListState{*album, {}, 0, std::nullopt});
    updateTrackListVideo();
    // The album is copied into the lambda because the coroutine runs on after this call returns.
    startDetached(this,
                  [this, album = *album, openedAt] { return loadTrackList(album, openedAt); });
}

QCoro::Task<> PopupViewModel::loadTrackList(Album album, Milliseconds openedAt) {
    // The view model may be destroyed during any co_await, so each resumption checks this pointer
    // before touching members.
    QPointer<PopupViewModel> self(this);
    QList<AlbumTrack> tracks;
    bool failed = false;
    try {
        tracks = co_await m_services.current().forceLoadTracks(album, true);
    } catch (...) {
        failed = true; // the list stays open and empty
    }
    if (!self)
        co_return;
    // On failure or no tracks, the list stays open and empty and only the opening flag is dropped.
    if (failed || tracks.isEmpty()) {
        setTrackListAnimating(false);
        co_return;
    }

    // The tracks are never shown before the card has turned: a load that took 120 ms sleeps 230 ms
    // more, while one that took 400 ms does not sleep.
    const Milliseconds elapsed = m_scheduler.now() - openedAt;
    if (elapsed < turnOverTime) {
        co_await m_scheduler.sleep(turnOverTime - elapsed);
        if (!self)
            co_return;
    }
    // The list may have been closed, or reopened for another album, while the load ran; the album
    // id ties the result to the list it was started for.
    if (!isOpenFor(m_trackList, album.id)) {
        setTrackListAnimating(false);
        co_return;
    }

    // Copies the open state, so the album and selected index stay as they are and only the tracks
    // are replaced.
    TrackListState loaded = *m_trackList;
    loaded.tracks = tracks;
    std::optional<QString> playingTrackID;
    try {
        playingTrackID = co_await m_services.current().fetchCurrentTrackID();
    } catch (...) {
        // Without the current track the list shows unmarked.
    }
    if (!self)
        co_return;
    markPlayingTrack(loaded, playingTrackID);

    // The lambda holds its own copy of the state and checks again that the same album is still
    // open, since the list may close during the delay.
    m_scheduler.after(tracksAppearDelay, this, [this, loaded] {
        if (!isOpenFor(m_trackList, loaded.album.id))
            return;
        setTrackList(loaded);
        updateTrackListVideo();
    });
    setTrackListAnimating(false);
}

void PopupViewModel::closeTrackList() {
    if (m_trackList)
        clearTrackList();
}

// ---- Selection

void PopupViewModel::moveTrackSelection(int by) {
    // Does nothing while closed or while the tracks are still loading, because the list is empty
    // then.
    if (!m_trackList || m_trackList->tracks.isEmpty())
        return;
    TrackListState state = *m_trackList;
    // wrappedIndex derives the new index from the current one, the step and the track count.
    state.selectedIndex = wrappedIndex(state.selectedIndex, by, state.tracks.size());
    setTrackList(std::move(state));
    updateTrackListVideo();
    m_sounds.playTickSound();
    // Remembers where the mouse was at this key press, so a mouse resting over another row does
    // not take the selection straight back.
    m_hoverGate.keyboardMoved(m_scheduler.now(), m_mouseLocation());
}

// Returns true only when the hover changed the selection. An out-of-range row, a gated hover or
// the row already selected all return false.
bool PopupViewModel::hoverTrack(qint64 index) {
    if (!m_trackList || index < 0 || index >= m_trackList->tracks.size())
        return false;
    const QPointF mouse = m_mouseLocation();
    // The gate is asked first, so a mouse that moved ends the keyboard hold even when it rests
    // over the selected row.
    if (!m_hoverGate.mayHover(m_scheduler.now(), mouse) || index == m_trackList->selectedIndex)
        return false;
    TrackListState state = *m_trackList;
    state.selectedIndex = index;
    setTrackList(std::move(state));
    updateTrackListVideo();
    m_hoverGate.hoverSelected(mouse);
    return true;
}

// ---- Playing a track

void PopupViewModel::playSelectedTrack() {
    if (m_trackList && hasSelection(*m_trackList))
        playTrack(m_trackList->selectedIndex);
}

void PopupViewModel::playTrack(qint64 index) {
    // While m_playInFlight is set, further play requests are ignored; it is set here before the
    // detached play starts.
    if (!m_trackList || index < 0 || index >= m_trackList->tracks.size() || m_playInFlight)
        return;
    const AlbumTrack track = m_trackList->tracks[index];
    const Album album = m_trackList->album;
    m_sounds.playConfirmSound();
    m_playInFlight = true;
    // The panel is dismissed before the play request runs, which happens detached.
    m_panel.dismissAfterPlay();
    startDetached(this, [this, album, track] { return runTrackPlay(album, track); });
}

QCoro::Task<> PopupViewModel::runTrackPlay(Album album, AlbumTrack track) {
    return playAndRelease(
        album, [album, track](MusicService& service) { return service.playTrack(album, track); });
}

// ---- Canvas video

void PopupViewModel::updateTrackListVideo() {
    // Single-track albums and lists without a selection have no video. The per-album URL map and
    // its key are dropped too, so a later selection fetches again.
    if (!m_trackList || m_trackList->album.trackID || !hasSelection(*m_trackList)) {
        setTrackListVideoURL(std::nullopt);
        m_trackListVideoKey.reset();
        m_trackListVideoURLs.clear();
        return;
    }
    const Album& album = m_trackList->album;
    const QString& trackID = m_trackList->tracks[m_trackList->selectedIndex].id;
    // The URLs for this album are already held, or are being loaded, so a selection change is only
    // a lookup. While a load is in flight the map is empty and the URL stays unset.
    if (m_trackListVideoKey == album.id) {
        setTrackListVideoURL(urlFor(m_trackListVideoURLs, trackID));
        return;
    }
    // The key is set before the load starts, so selection changes during the load do not start
    // more loads.
    m_trackListVideoKey = album.id;
    if (const auto prefetched = m_prefetchedCanvasURLs.constFind(album.id);
        prefetched != m_prefetchedCanvasURLs.constEnd()) {
        m_trackListVideoURLs = *prefetched;
        setTrackListVideoURL(urlFor(m_trackListVideoURLs, trackID));
        return;
    }
    // One request covers every track of the album.
    QStringList trackIDs;
    for (const AlbumTrack& track : std::as_const(m_trackList->tracks))
        trackIDs.append(track.id);
    startDetached(this, [this, album, trackIDs] { return loadTrackListVideo(album, trackIDs); });
}

QCoro::Task<> PopupViewModel::loadTrackListVideo(Album album, QStringList trackIDs) {
    QPointer<PopupViewModel> self(this);
    QHash<QString, QUrl> urls;
    try {
        urls = co_await m_services.current().loadCanvasURLs(album, trackIDs);
    } catch (...) {
        co_return; // no video
    }
    // The result is dropped if the list has closed or now belongs to another album.
    if (!self || !isOpenFor(m_trackList, album.id))
        co_return;
    m_trackListVideoURLs = urls;
    // Uses the selection at the time the load finishes, not the one it started with.
    if (hasSelection(*m_trackList))
        setTrackListVideoURL(urlFor(urls, m_trackList->tracks[m_trackList->selectedIndex].id));
}
