/*
 * Backs the settings window's QML pages. Each setter writes SettingsStore only when the value is a
 * valid case and really differs from the stored one. It then triggers what the change needs, such
 * as a panel relayout, a reload of the panel's albums or a playlist load. Read-only properties
 * repackage the settings for QML, and settings signals are forwarded as the controller's own.
 * viewAppeared runs on each show: it refreshes the sub-objects and records the service kind that
 * the restart note compares against.
 */
#include "preferences/PreferencesController.h"

#include "model/SettingsStore.h"
#include "model/SummonGesture.h"

#include <QVariantMap>

namespace {

// setPage accepts only these names; any other string leaves the page unchanged.
const QStringList pageNames{QStringLiteral("appearance"), QStringLiteral("playback"),
                            QStringLiteral("controls"), QStringLiteral("general")};

// A choice of a picker: its value as QML compares it with the setting (a number), and its title.
template <typename E> QVariantMap option(E value, const QString& text) {
    return {{QStringLiteral("value"), int(value)}, {QStringLiteral("text"), text}};
}

} // namespace

// The members below are built from m_c's references, so m_c must stay declared before them.
// Members are initialised in declaration order, not in the order written here.
PreferencesController::PreferencesController(PreferencesCollaborators collaborators,
                                             QObject* parent)
    : QObject(parent), m_c(std::move(collaborators)),
      m_playlists(m_c.settings, m_c.services, m_c.scheduler), m_shortcut(m_c.settings, m_c.hotkey),
      m_loginItem(m_c.loginItem), m_spotify(m_c.spotifyLogin),
      m_cache(m_c.cacheFiles, m_c.services, m_c.scheduler, m_c.popup) {
    SettingsStore* settings = &m_c.settings;
    connect(settings, &SettingsStore::hotkeyChanged, this, &PreferencesController::hotkeyChanged);
    connect(settings, &SettingsStore::tracklistKeyChanged, this,
            &PreferencesController::tracklistKeyChanged);
    connect(settings, &SettingsStore::confirmKeyChanged, this,
            &PreferencesController::confirmKeyChanged);
    connect(settings, &SettingsStore::saveErrorChanged, this,
            &PreferencesController::saveFailureChanged);
    // A service change alters the Liked Songs choice and the restart note. Switching to Spotify
    // also starts following its login right away.
    connect(settings, &SettingsStore::musicServiceKindChanged, this, [this] {
        Q_EMIT browseOptionsChanged();
        Q_EMIT restartNoteVisibleChanged();
        if (m_c.settings.musicServiceKind() == MusicServiceKind::spotify)
            m_spotify.follow();
    });
}

PreferencesController::~PreferencesController() = default;

void PreferencesController::setPage(const QString& page) {
    if (page == m_page || !pageNames.contains(page))
        return;
    m_page = page;
    Q_EMIT pageChanged();
}

bool PreferencesController::restartNoteVisible() const {
    // False until viewAppeared has recorded a kind. After that it is true while the chosen service
    // differs from the kind recorded when the window opened.
    return m_serviceKindAtOpen && *m_serviceKindAtOpen != m_c.settings.musicServiceKind();
}

QVariantList PreferencesController::browseOptions() const {
    QVariantList options{option(ShowOnOpenSource::recentlyPlayed, QStringLiteral("Library")),
                         option(ShowOnOpenSource::dedicatedPlaylist, QStringLiteral("Playlist"))};
    if (m_c.settings.musicServiceKind() == MusicServiceKind::spotify)
        options.append(option(ShowOnOpenSource::likedSongs, QStringLiteral("Liked Songs")));
    return options;
}

QVariantList PreferencesController::gestureOptions() const {
    QVariantList options;
    for (const auto& [gesture, name] : EnumCases<SummonGesture>::all)
        options.append(option(gesture, displayName(gesture)));
    return options;
}

QString PreferencesController::saveFailure() const {
    const QString error = m_c.settings.saveError();
    // An empty store error gives an empty string, so the line has nothing to show.
    return error.isEmpty() ? QString()
                           : QStringLiteral("Couldn't save the settings: %1").arg(error);
}

// The key getters hand QML plain ints. Each pair reads the settings on every call and is announced
// by the matching settings signal.
int PreferencesController::hotkeyCode() const {
    return int(m_c.settings.hotkey().keyCode);
}
int PreferencesController::hotkeyModifiers() const {
    return int(m_c.settings.hotkey().carbonModifiers);
}
int PreferencesController::tracklistKeyCode() const {
    return int(m_c.settings.tracklistKey().keyCode);
}
int PreferencesController::tracklistKeyModifiers() const {
    return int(m_c.settings.tracklistKey().carbonModifiers);
}
int PreferencesController::confirmKeyCode() const {
    return int(m_c.settings.confirmKey().keyCode);
}
int PreferencesController::confirmKeyModifiers() const {
    return int(m_c.settings.confirmKey().carbonModifiers);
}

void PreferencesController::viewAppeared() {
    m_shortcut.showLastError();
    m_loginItem.refresh();
    m_cache.measure();
    // The note's state is compared before and after recording the kind, so the signal fires only
    // when the state flips. For example, the note hides when the window reopens on the service
    // that was chosen last.
    const bool noteWasVisible = restartNoteVisible();
    m_serviceKindAtOpen = m_c.settings.musicServiceKind();
    if (restartNoteVisible() != noteWasVisible)
        Q_EMIT restartNoteVisibleChanged();
    if (m_c.settings.musicServiceKind() == MusicServiceKind::spotify)
        m_spotify.follow();
}

// Appearance

void PreferencesController::setShowAlbumText(bool on) {
    if (on != m_c.settings.showAlbumText())
        m_c.settings.setShowAlbumText(on);
}

void PreferencesController::setInspectorEnabled(bool on) {
    if (on != m_c.settings.inspectorEnabled())
        m_c.settings.setInspectorEnabled(on);
}

void PreferencesController::setWindowMode(WindowMode mode) {
    if (!isCase(mode) || mode == m_c.settings.windowMode())
        return;
    m_c.settings.setWindowMode(mode);
    relayoutSoon();
}

void PreferencesController::setViewSize(ViewSize size) {
    if (!isCase(size) || size == m_c.settings.viewSize())
        return;
    m_c.settings.setViewSize(size);
    relayoutSoon();
}

// A zero delay runs the relayout after the current call returns, rather than inside the setter.
void PreferencesController::relayoutSoon() {
    m_c.scheduler.after(Milliseconds(0), this, [this] { m_c.popup.relayoutPanel(); });
}

// Playback

void PreferencesController::setMusicServiceKind(MusicServiceKind kind) {
    if (!isCase(kind) || kind == m_c.settings.musicServiceKind())
        return;
    m_c.settings.setMusicServiceKind(kind);
    // Another service's playlist or liked songs mean nothing here: back to the library.
    if (m_c.settings.showOnOpen() != ShowOnOpenSource::recentlyPlayed)
        setShowOnOpen(ShowOnOpenSource::recentlyPlayed);
    resetForReload();
    // load reads the kind from the settings at call time, so it fetches the playlists of the
    // service just stored.
    m_playlists.load();
}

void PreferencesController::setShowOnOpen(ShowOnOpenSource source) {
    if (!isCase(source) || source == m_c.settings.showOnOpen())
        return;
    m_c.settings.setShowOnOpen(source);
    resetForReload();
    // Playlists are fetched here only when the source that uses them is chosen.
    if (source == ShowOnOpenSource::dedicatedPlaylist)
        m_playlists.load();
}

void PreferencesController::setDedicatedPlaylistID(const QString& id) {
    if (id == m_c.settings.dedicatedPlaylistID())
        return;
    m_c.settings.setDedicatedPlaylistID(id);
    // A new playlist ID makes the panel forget its albums, so the next show loads the chosen
    // playlist.
    resetForReload();
}

void PreferencesController::setPlaybackOrder(PlaybackOrder order) {
    if (isCase(order) && order != m_c.settings.playbackOrder())
        m_c.settings.setPlaybackOrder(order);
}

void PreferencesController::setSpotifyUsername(const QString& username) {
    if (username != m_c.settings.spotifyUsername())
        m_c.settings.setSpotifyUsername(username);
}

void PreferencesController::resetForReload() {
    m_c.popup.resetForReload();
}

// Controls

void PreferencesController::setSummonGesture(SummonGesture gesture) {
    if (isCase(gesture) && gesture != m_c.settings.summonGesture())
        m_c.settings.setSummonGesture(gesture);
}

void PreferencesController::setTracklistKey(int keyCode, int modifiers) {
    // The modifiers arrive from QML as an int and are reinterpreted as the Carbon mask. Comparing
    // with the stored combination avoids a redundant write.
    const KeyCombo combo{keyCode, quint32(modifiers)};
    if (combo != m_c.settings.tracklistKey())
        m_c.settings.setTracklistKey(combo);
}

void PreferencesController::setConfirmKey(int keyCode, int modifiers) {
    const KeyCombo combo{keyCode, quint32(modifiers)};
    if (combo != m_c.settings.confirmKey())
        m_c.settings.setConfirmKey(combo);
}

// General

void PreferencesController::setMenuBarIconDynamic(bool dynamic) {
    if (dynamic != m_c.settings.menuBarIconDynamic())
        m_c.settings.setMenuBarIconDynamic(dynamic);
}
