/*
 * Keeps the tracklist on the back of the centre card and publishes it to QML as properties.
 * openTrackList shows an empty list at once, and loadTrackList fills it once the card has turned
 * over. Keyboard and hover selection each rewrite the state and then call updateTrackListVideo,
 * which looks up the selected track's Canvas URL in a per-album map; it loads that map only when
 * it is neither held nor prefetched. Each detached coroutine checks a QPointer, and isOpenFor
 * where it uses list state, before it writes its result. Warm-ups fill the service's track cache
 * and a map of prefetched Canvas URLs while the user browses.
 */
#include "popup/TrackListController.h"

#include "base/Detached.h"
#include "model/ArtworkStore.h"
#include "model/MusicService.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"
#include "popup/AlbumsOnShow.h"
#include "popup/CoverFlowMotion.h"
#include "popup/InterfaceSounds.h"
#include "popup/PanelControl.h"
#include "popup/PlaybackController.h"
#include "popup/TrackListRules.h"

#include <QCursor>
#include <QPointer>

using namespace std::chrono_literals;

namespace {
// The card takes this long to turn over; the tracks never appear before it has.
constexpr std::chrono::milliseconds turnOverTime = 350ms;
// Loaded tracks are published this long after the load finishes. Each delayed publish checks again
// that the same album is still open.
constexpr std::chrono::milliseconds tracksAppearDelay = 50ms;
// After this long without any list state, the opening flag is dropped, so openTrackList can be
// called again.
constexpr std::chrono::milliseconds openingGuard = 10s;

// A track with no entry gives nullopt, which clears the video URL.
std::optional<QUrl> urlFor(const QHash<QString, QUrl>& urls, const QString& trackID) {
    const auto found = urls.constFind(trackID);
    return found == urls.constEnd() ? std::nullopt : std::optional(*found);
}

// -1 or an index past the end counts as no selection. A freshly opened list holds index 0 and no
// tracks.
bool hasSelection(const TrackListState& state) {
    return state.selectedIndex >= 0 && state.selectedIndex < state.tracks.size();
}

// Compares all four fields, so setState emits only when something really changed.
bool same(const TrackListState& a, const TrackListState& b) {
    return a.album == b.album && a.tracks == b.tracks && a.selectedIndex == b.selectedIndex &&
           a.playingTrackID == b.playingTrackID;
}
} // namespace

// Keeps references to the collaborators. The clip player is built on the shared HTTP client.
TrackListController::TrackListController(const Collaborators& with, QObject* parent)
    : QObject(parent), m_albums(with.albums), m_motion(with.motion), m_playback(with.playback),
      m_artworkStore(with.artworkStore), m_settings(with.settings), m_services(with.services),
      m_panel(with.panel), m_sounds(with.sounds), m_scheduler(with.scheduler),
      m_canvasClips(with.http) {}

// The default mouse locator; setMouseLocator replaces it.
QPointF TrackListController::cursorLocation() {
    return QCursor::pos();
}

// ---- Published state

void TrackListController::setState(std::optional<TrackListState> state) {
    // Closed to closed, or an open state equal to the new one, emits nothing.
    if (m_state.has_value() == state.has_value() && (!state || same(*m_state, *state)))
        return;
    // The clips are reset only when the list opens or closes. Selection changes within an open
    // list keep them.
    const bool openChanged = m_state.has_value() != state.has_value();
    if (openChanged)
        m_canvasClips.reset();
    m_state = std::move(state);
    // stateChanged is emitted before isOpenChanged, so a listener on isOpenChanged already sees
    // the new state.
    Q_EMIT stateChanged();
    if (openChanged)
        Q_EMIT isOpenChanged();
}

QVariant TrackListController::stateValue() const {
    return m_state ? QVariant::fromValue(*m_state) : QVariant();
}

void TrackListController::setTrackListAnimating(bool animating) {
    if (m_trackListAnimating == animating)
        return;
    m_trackListAnimating = animating;
    Q_EMIT trackListAnimatingChanged();
}

void TrackListController::setTrackListIsSingleTrack(bool singleTrack) {
    if (m_trackListIsSingleTrack == singleTrack)
        return;
    m_trackListIsSingleTrack = singleTrack;
    Q_EMIT trackListIsSingleTrackChanged();
}

void TrackListController::setTrackListVideoURL(std::optional<QUrl> url) {
    if (m_trackListVideoURL == url)
        return;
    m_trackListVideoURL = std::move(url);
    Q_EMIT trackListVideoURLChanged();
}

// Unlike clear, touches only the state and the opening flag.
void TrackListController::forgetOnShow() {
    setState(std::nullopt);
    setTrackListAnimating(false);
}

void TrackListController::clear() {
    setState(std::nullopt);
    setTrackListAnimating(false);
    setTrackListIsSingleTrack(false);
    setTrackListVideoURL(std::nullopt);
    m_trackListVideoKey.reset();
    m_trackListVideoURLs.clear();
    // Covers are held back only while a tracklist is open.
    m_artworkStore.setSuspendPublishing(false);
}

// ---- Opening and closing

void TrackListController::openTrackList() {
    // Refuses while a list is open or still opening, so only one load runs at a time.
    if (m_state || m_trackListAnimating)
        return;
    const std::optional<Album> album = m_albums.currentAlbum();
    if (!album)
        return;

    // The cover flow is stopped and cover publishing is held back before the list state is set.
    // clear releases the covers again.
    m_motion.stop();
    setTrackListAnimating(true);
    m_artworkStore.setSuspendPublishing(true);

    const Milliseconds openedAt = m_scheduler.now();
    // Guard: the opening flag cannot stay set forever if no state was ever published.
    m_scheduler.after(openingGuard, this, [this] {
        if (!m_state)
            setTrackListAnimating(false);
    });

    // A single-track album needs no load: its one row is built from the album and the opening ends
    // at once.
    if (album->trackID) {
        setTrackListIsSingleTrack(true);
        m_panel.applyTrackListFrame(true);
        setState(TrackListState{*album, singleTrackList(*album), 0, std::nullopt});
        setTrackListAnimating(false);
        updateTrackListVideo();
        return;
    }
    setTrackListIsSingleTrack(false);
    m_panel.applyTrackListFrame(false);
    // A multi-track album opens empty; the empty list also clears the video until the tracks
    // arrive.
    setState(TrackListState{*album, {}, 0, std::nullopt});
    updateTrackListVideo();
    startDetached(this, QStringLiteral("Track list load"),
                  [this, album = *album, openedAt] { return loadTrackList(album, openedAt); });
}

QCoro::Task<> TrackListController::loadTrackList(Album album, Milliseconds openedAt) {
    // Guards every resumption, since the controller may be destroyed while a co_await is pending.
    QPointer<TrackListController> self(this);
    QList<AlbumTrack> tracks;
    bool failed = false;
    try {
        tracks = co_await m_services.current().forceLoadTracks(album, true);
    } catch (...) {
        failed = true; // the list stays open and empty
    }
    if (!self)
        co_return;
    // A failed or empty load leaves the list open and empty; only the opening flag is cleared.
    if (failed || tracks.isEmpty()) {
        setTrackListAnimating(false);
        co_return;
    }

    // Tops the wait up to turnOverTime: 100 ms of loading leaves a 250 ms sleep.
    const Milliseconds elapsed = m_scheduler.now() - openedAt;
    if (elapsed < turnOverTime) {
        co_await m_scheduler.sleep(turnOverTime - elapsed);
        if (!self)
            co_return;
    }
    // The list may have been closed, or reopened for another album, during the load or the sleep.
    if (!isOpenFor(m_state, album.id)) {
        setTrackListAnimating(false);
        co_return;
    }

    // Copies the state, keeping its album and selected index, and replaces only the tracks.
    TrackListState loaded = *m_state;
    loaded.tracks = tracks;
    std::optional<QString> playingTrackID;
    try {
        playingTrackID = co_await m_services.current().fetchCurrentTrackID();
    } catch (...) {
        // Without the current track the list shows unmarked.
    }
    if (!self)
        co_return;
    // An unknown current track leaves every row unmarked.
    markPlayingTrack(loaded, playingTrackID);

    m_scheduler.after(tracksAppearDelay, this, [this, loaded] {
        if (!isOpenFor(m_state, loaded.album.id))
            return;
        setState(loaded);
        updateTrackListVideo();
    });
    // The opening flag drops now, before the tracks appear tracksAppearDelay later.
    setTrackListAnimating(false);
}

// Closing an already closed list does nothing.
void TrackListController::closeTrackList() {
    if (m_state)
        clear();
}

// ---- Selection

void TrackListController::moveTrackSelection(int by) {
    // Does nothing while closed or while tracks are loading, since the list is empty then.
    if (!m_state || m_state->tracks.isEmpty())
        return;
    TrackListState state = *m_state;
    state.selectedIndex = wrappedIndex(state.selectedIndex, by, state.tracks.size());
    setState(std::move(state));
    updateTrackListVideo();
    m_sounds.playTickSound();
    // Records the mouse position so hover cannot take the selection straight back while the mouse
    // keeps still.
    m_hoverGate.keyboardMoved(m_scheduler.now(), m_mouseLocation());
}

bool TrackListController::hoverTrack(qint64 index) {
    if (!m_state || index < 0 || index >= m_state->tracks.size())
        return false;
    const QPointF mouse = m_mouseLocation();
    // The gate is consulted before the equality test, so a moved mouse ends the keyboard hold even
    // over the selected row.
    if (!m_hoverGate.mayHover(m_scheduler.now(), mouse) || index == m_state->selectedIndex)
        return false;
    TrackListState state = *m_state;
    state.selectedIndex = index;
    setState(std::move(state));
    updateTrackListVideo();
    m_hoverGate.hoverSelected(mouse);
    return true;
}

// ---- Playing a track

void TrackListController::playSelectedTrack() {
    if (m_state && hasSelection(*m_state))
        playTrack(m_state->selectedIndex);
}

void TrackListController::playTrack(qint64 index) {
    // A play while the playback controller reports one in flight is ignored.
    if (!m_state || index < 0 || index >= m_state->tracks.size() || m_playback.playInFlight())
        return;
    const AlbumTrack track = m_state->tracks[index];
    const Album album = m_state->album;
    m_sounds.playConfirmSound();
    m_playback.playTrack(album, track);
}

// ---- Canvas video

void TrackListController::updateTrackListVideo() {
    // No video for a closed list, a single-track album or no selection. The URL map is dropped as
    // well.
    if (!m_state || m_state->album.trackID || !hasSelection(*m_state)) {
        setTrackListVideoURL(std::nullopt);
        m_trackListVideoKey.reset();
        m_trackListVideoURLs.clear();
        return;
    }
    const Album& album = m_state->album;
    const QString& trackID = m_state->tracks[m_state->selectedIndex].id;
    // The map for this album is held or loading, so only a lookup is needed.
    if (m_trackListVideoKey == album.id) {
        setTrackListVideoURL(urlFor(m_trackListVideoURLs, trackID));
        return;
    }
    // Set before any load, so selection changes during the load start no second one.
    m_trackListVideoKey = album.id;
    if (const auto prefetched = m_prefetchedCanvasURLs.constFind(album.id);
        prefetched != m_prefetchedCanvasURLs.constEnd()) {
        m_trackListVideoURLs = *prefetched;
        setTrackListVideoURL(urlFor(m_trackListVideoURLs, trackID));
        return;
    }
    QStringList trackIDs;
    for (const AlbumTrack& track : std::as_const(m_state->tracks))
        trackIDs.append(track.id);
    // One request asks for every track of the album.
    startDetached(this, QStringLiteral("Canvas load"),
                  [this, album, trackIDs] { return loadTrackListVideo(album, trackIDs); });
}

QCoro::Task<> TrackListController::loadTrackListVideo(Album album, QStringList trackIDs) {
    QPointer<TrackListController> self(this);
    QHash<QString, QUrl> urls;
    try {
        urls = co_await m_services.current().loadCanvasURLs(album, trackIDs);
    } catch (...) {
        co_return; // no video
    }
    // A late result for a closed list, or for another album, is dropped.
    if (!self || !isOpenFor(m_state, album.id))
        co_return;
    m_trackListVideoURLs = urls;
    // Uses the selection current when the result arrives.
    if (hasSelection(*m_state))
        setTrackListVideoURL(urlFor(urls, m_state->tracks[m_state->selectedIndex].id));
}

// ---- Warm-ups while the user browses

void TrackListController::warmTrackCache(MusicService& service, const Album& album) {
    // Only the service's own track cache matters: the tracks are dropped.
    MusicService* target = &service;
    startDetached(this, QStringLiteral("Track prefetch"),
                  [target, album]() -> QCoro::Task<> { co_await target->loadTracks(album); });
}

void TrackListController::scheduleTrackPrefetch() {
    // The centre album is read when the delay ends, so the album warmed is the one centred at that
    // moment.
    m_trackPrefetchWork.schedule(m_scheduler, trackPrefetchDelay, [this] {
        if (const auto album = m_albums.currentAlbum())
            warmTrackCache(m_services.current(), *album);
    });
}

void TrackListController::prefetchCanvas(const Album& album) {
    // Prefetches only for Spotify, only for albums with several tracks, and only once per album
    // id.
    if (m_settings.musicServiceKind() != MusicServiceKind::spotify || album.trackID ||
        m_prefetchedCanvasURLs.contains(album.id))
        return;
    startDetached(this, QStringLiteral("Canvas prefetch"), [this, album]() -> QCoro::Task<> {
        QPointer<TrackListController> self(this);
        const QList<AlbumTrack> tracks = co_await m_services.current().loadTracks(album);
        if (!self)
            co_return;
        QStringList trackIDs;
        for (const AlbumTrack& track : tracks)
            trackIDs.append(track.id);
        // An album with no tracks makes no Canvas request.
        if (trackIDs.isEmpty())
            co_return;
        const QHash<QString, QUrl> urls =
            co_await m_services.current().loadCanvasURLs(album, trackIDs);
        // An empty answer is not kept, so a later call asks again.
        if (self && !urls.isEmpty())
            m_prefetchedCanvasURLs.insert(album.id, urls);
    });
}
