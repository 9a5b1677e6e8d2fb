/*
 * Presents the open tracklist of a PopupViewModel's TrackListController as a QML list model. Each
 * row exposes a title, number, duration, a selected flag and a playing flag. sync pulls the
 * controller's state on each change signal: it resets the model when the tracks differ, otherwise
 * emits dataChanged for the selected and playing flags, and asks the view to scroll the selected
 * row to the middle. It also hands the clip player the video URL, passing only https URLs or URLs
 * from listed test origins. Hover waits until the pointer leaves where it was at opening, and a
 * hover selection does not scroll.
 */
#include "popup/TrackListModel.h"

#include "base/Scheduler.h"
#include "popup/AnimationClock.h"
#include "popup/PopupViewModel.h"

#include <QCursor>
#include <algorithm>
#include <cmath>

// The pointer defaults to the cursor position in screen coordinates.
TrackListModel::TrackListModel(QObject* parent)
    : QAbstractListModel(parent), m_pointer([] { return QPointF(QCursor::pos()); }) {}

int TrackListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_tracks.size());
}

QVariant TrackListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AlbumTrack& track = m_tracks[index.row()];
    switch (role) {
    case TitleRole:
        return track.title;
    case NumberTextRole:
        // A track number below 1 falls back to the row: row 0 shows "1".
        return QString::number(track.trackNumber >= 1 ? track.trackNumber : index.row() + 1);
    case DurationTextRole:
        return durationText(track.durationSeconds);
    case SelectedRole:
        return index.row() == m_selected;
    case PlayingRole:
        return m_playing && *m_playing == track.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> TrackListModel::roleNames() const {
    return {{TitleRole, "title"},
            {NumberTextRole, "numberText"},
            {DurationTextRole, "durationText"},
            {SelectedRole, "selected"},
            {PlayingRole, "playing"}};
}

void TrackListModel::setViewModel(PopupViewModel* model) {
    if (m_viewModel == model)
        return;
    // The old view model's connections are dropped first, so it can no longer trigger sync.
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_viewModel = model;
    if (model)
        for (auto signal : {&TrackListController::stateChanged,
                            &TrackListController::trackListIsSingleTrackChanged,
                            &TrackListController::trackListVideoURLChanged})
            m_connections << connect(model->trackList(), signal, this, &TrackListModel::sync);
    if (model)
        m_connections << connect(model->trackList()->canvasClips(),
                                 &CanvasClips::playableFileChanged, this,
                                 &TrackListModel::stateChanged);
    Q_EMIT viewModelChanged();
    // Syncs at once, so the model reflects the new view model, or empties when it is null.
    sync();
}

void TrackListModel::setClock(AnimationClock* clock) {
    if (m_clock == clock)
        return;
    m_clock = clock;
    Q_EMIT clockChanged();
}

void TrackListModel::setCanvasOrigins(const QStringList& origins) {
    if (m_canvasOrigins == origins)
        return;
    m_canvasOrigins = origins;
    Q_EMIT canvasOriginsChanged();
    // New origins re-judge the current URL at once.
    showVideo();
    Q_EMIT stateChanged();
}

void TrackListModel::setViewportHeight(double height) {
    if (m_viewportHeight == height)
        return;
    m_viewportHeight = height;
    Q_EMIT viewportHeightChanged();
}

QString TrackListModel::albumTitle() const {
    const auto& list = m_viewModel ? m_viewModel->trackList()->state() : std::nullopt;
    return list ? list->album.title : QString();
}

QString TrackListModel::albumArtist() const {
    const auto& list = m_viewModel ? m_viewModel->trackList()->state() : std::nullopt;
    return list ? list->album.artist : QString();
}

bool TrackListModel::isSingleTrack() const {
    return m_viewModel && m_viewModel->trackList()->trackListIsSingleTrack();
}

QUrl TrackListModel::videoUrl() const {
    return m_viewModel ? m_viewModel->trackList()->canvasClips()->playableFile() : QUrl();
}

void TrackListModel::showVideo() {
    if (!m_viewModel)
        return;
    TrackListController& list = *m_viewModel->trackList();
    const std::optional<QUrl>& url = list.trackListVideoURL();
    // A closed list or a disallowed URL hands the clips an empty URL. The predicate, holding a
    // copy of the origins, judges any later URL the clips move to.
    const bool allowed = list.isOpen() && url && canvasAllowed(*url, m_canvasOrigins);
    list.canvasClips()->show(allowed ? *url : QUrl(), [origins = m_canvasOrigins](const QUrl& to) {
        return canvasAllowed(to, origins);
    });
}

void TrackListModel::videoFailed(const QUrl& file, const QString& reason) {
    // The player tells from inside its own signal: the view lets it go only once it has returned.
    QMetaObject::invokeMethod(
        this,
        [this, file, reason] {
            if (m_viewModel)
                m_viewModel->trackList()->canvasClips()->playbackFailed(file, reason);
        },
        Qt::QueuedConnection);
}

bool TrackListModel::canvasAllowed(const QUrl& url, const QStringList& testOrigins) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    const QString origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery |
                                        QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                               .toString(QUrl::FullyEncoded);
    return testOrigins.contains(origin);
}

// 185 seconds gives "3:05" and 3600 gives "60:00"; anything below 1 gives empty text.
QString TrackListModel::durationText(qint64 seconds) {
    if (seconds < 1)
        return {};
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Records the pointer and holds back loading until loadingDelay passes on the clock. Without a
// clock, loading is never allowed.
void TrackListModel::opened() {
    m_openPointer = m_pointer();
    m_loadingAllowed = false;
    m_suppressNextScroll = false;
    if (m_clock)
        m_loadingWork.schedule(m_clock->scheduler(), loadingDelay, [this] {
            m_loadingAllowed = true;
            Q_EMIT stateChanged();
        });
}

void TrackListModel::sync() {
    const std::optional<TrackListState> state =
        m_viewModel ? m_viewModel->trackList()->state() : std::nullopt;
    const bool open = state.has_value();
    // opened runs only on the change from closed to open.
    if (open && !m_open)
        opened();
    if (!open) {
        m_loadingWork.cancel();
        m_loadingAllowed = false;
        m_openPointer.reset();
    }
    m_open = open;
    showVideo();

    const QList<AlbumTrack> tracks = state ? state->tracks : QList<AlbumTrack>();
    const int previous = m_selected;
    const int selected = state ? int(state->selectedIndex) : -1;
    const std::optional<QString> playing = state ? state->playingTrackID : std::nullopt;
    // Different tracks reset the whole model. A changed selection or playing mark only repaints
    // those two flags on every row.
    if (tracks != m_tracks) {
        beginResetModel();
        m_tracks = tracks;
        m_selected = selected;
        m_playing = playing;
        endResetModel();
    } else if (selected != m_selected || playing != m_playing) {
        m_selected = selected;
        m_playing = playing;
        if (!m_tracks.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_tracks.size()) - 1),
                               {SelectedRole, PlayingRole});
    }
    Q_EMIT stateChanged();

    // Scrolls only when the selection moved to a valid row, and not once after a hover selection.
    if (selected != previous && selected >= 0 && selected < m_tracks.size()) {
        if (std::exchange(m_suppressNextScroll, false))
            return;
        Q_EMIT scrollRequested(centredContentY(selected));
    }
}

// With rowHeight 40, rowSpacing 4, edgeSpace 8, 10 rows and a 200 viewport: content is 452 and row
// 5 has its middle at 248, giving 148 within 0..252. Row 0 would give -72 and is clamped to 0.
double TrackListModel::centredContentY(int row) const {
    const double pitch = rowHeight() + rowSpacing();
    const double content = 2 * edgeSpace() + m_tracks.size() * pitch - rowSpacing();
    const double rowMiddle = edgeSpace() + row * pitch + rowHeight() / 2;
    const double highest = std::max(0.0, content - m_viewportHeight);
    return std::clamp(rowMiddle - m_viewportHeight / 2, 0.0, highest);
}

void TrackListModel::hoverRow(int row, QPointF screen) {
    if (!m_viewModel || row == m_selected)
        return;
    // Until the pointer moves 2 or more in either coordinate from where it was at opening, hover
    // does nothing.
    if (m_openPointer) {
        const QPointF moved = screen - *m_openPointer;
        if (std::abs(moved.x()) < 2 && std::abs(moved.y()) < 2)
            return;
        m_openPointer.reset();
    }
    // Raised before the call: the selection change arrives while it runs.
    m_suppressNextScroll = true;
    // Lowered again if no selection happened, so the next keyboard move still scrolls.
    if (!m_viewModel->trackList()->hoverTrack(row))
        m_suppressNextScroll = false;
}

void TrackListModel::clickRow(int row) {
    // A click plays the row straight away.
    if (m_viewModel)
        m_viewModel->trackList()->playTrack(row);
}
