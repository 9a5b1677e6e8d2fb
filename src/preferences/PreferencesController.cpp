#include "preferences/PreferencesController.h"

#include "base/Detached.h"
#include "model/MusicServiceLogin.h"
#include "model/MusicServiceRegistry.h"
#include "model/SettingsStore.h"
#include "model/SummonGesture.h"
#include "preferences/CacheFiles.h"
#include "preferences/CacheSize.h"
#include "shell/HotkeyRegistrar.h"

#include <QVariantMap>

namespace {

const QStringList pageNames{QStringLiteral("appearance"), QStringLiteral("playback"),
                            QStringLiteral("controls"), QStringLiteral("general")};

// A choice of a picker: its value as QML compares it with the setting (a number), and its title.
template <typename E> QVariantMap option(E value, const QString& text) {
    return {{QStringLiteral("value"), int(value)}, {QStringLiteral("text"), text}};
}

} // namespace

PreferencesController::PreferencesController(PreferencesCollaborators collaborators,
                                             QObject* parent)
    : QObject(parent), m_c(std::move(collaborators)) {
    SettingsStore* settings = &m_c.settings;
    connect(settings, &SettingsStore::hotkeyChanged, this, &PreferencesController::hotkeyChanged);
    connect(settings, &SettingsStore::tracklistKeyChanged, this,
            &PreferencesController::tracklistKeyChanged);
    connect(settings, &SettingsStore::confirmKeyChanged, this,
            &PreferencesController::confirmKeyChanged);
    connect(settings, &SettingsStore::musicServiceKindChanged, this, [this] {
        emit browseOptionsChanged();
        emit restartNoteVisibleChanged();
        if (m_c.settings.musicServiceKind() == MusicServiceKind::spotify)
            followSpotifyAuth();
    });
}

PreferencesController::~PreferencesController() = default;

void PreferencesController::setPage(const QString& page) {
    if (page == m_page || !pageNames.contains(page))
        return;
    m_page = page;
    emit pageChanged();
}

QVariantList PreferencesController::playlistChoices() const {
    QVariantList choices;
    for (const UserPlaylist& playlist : m_playlists)
        choices.append(QVariantMap{{QStringLiteral("id"), playlist.id},
                                   {QStringLiteral("name"), playlist.name}});
    return choices;
}

bool PreferencesController::restartNoteVisible() const {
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

bool PreferencesController::spotifyLoggedIn() const {
    return m_spotifyAuth && m_spotifyAuth->isLoggedIn();
}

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
    setHotkeyError(m_c.hotkey.lastError());
    showLoginItemStatus(m_c.loginItem.readLoginItemEnabled());
    measureCache();
    const bool noteWasVisible = restartNoteVisible();
    m_serviceKindAtOpen = m_c.settings.musicServiceKind();
    if (restartNoteVisible() != noteWasVisible)
        emit restartNoteVisibleChanged();
    if (m_c.settings.musicServiceKind() == MusicServiceKind::spotify)
        followSpotifyAuth();
}

void PreferencesController::showLoginItemStatus(bool enabled) {
    if (enabled == m_loginItemEnabled)
        return;
    m_loginItemEnabled = enabled;
    emit loginItemEnabledChanged();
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
    startPlaylistLoad();
}

void PreferencesController::setShowOnOpen(ShowOnOpenSource source) {
    if (!isCase(source) || source == m_c.settings.showOnOpen())
        return;
    m_c.settings.setShowOnOpen(source);
    resetForReload();
    if (source == ShowOnOpenSource::dedicatedPlaylist)
        startPlaylistLoad();
}

void PreferencesController::setDedicatedPlaylistID(const QString& id) {
    if (id == m_c.settings.dedicatedPlaylistID())
        return;
    m_c.settings.setDedicatedPlaylistID(id);
    resetForReload();
}

void PreferencesController::playlistPickerShown() {
    startPlaylistLoad();
}

void PreferencesController::setPlaybackOrder(PlaybackOrder order) {
    if (isCase(order) && order != m_c.settings.playbackOrder())
        m_c.settings.setPlaybackOrder(order);
}

void PreferencesController::setSpotifyUsername(const QString& username) {
    if (username != m_c.settings.spotifyUsername())
        m_c.settings.setSpotifyUsername(username);
}

void PreferencesController::toggleShowSpotifyUsername() {
    m_showSpotifyUsername = !m_showSpotifyUsername;
    emit showSpotifyUsernameChanged();
}

void PreferencesController::logInToSpotify() {
    if (MusicServiceLogin* auth = spotifyAuth())
        auth->startLogin();
}

void PreferencesController::logOutOfSpotify() {
    if (MusicServiceLogin* auth = spotifyAuth())
        auth->logout();
}

void PreferencesController::resetForReload() {
    m_c.popup.resetForReload();
}

void PreferencesController::startPlaylistLoad() {
    const quint64 load = ++m_playlistLoad;
    const MusicServiceKind kind = m_c.settings.musicServiceKind();
    startDetached(this, [this, load, kind] { return loadPlaylists(load, kind); });
}

QCoro::Task<> PreferencesController::loadPlaylists(quint64 load, MusicServiceKind kind) {
    QPointer<PreferencesController> self(this);
    setPlaylists({});
    QList<UserPlaylist> loaded;
    try {
        auto task = m_c.services.service(kind).loadPlaylists();
        loaded = co_await std::move(task);
    } catch (...) {
        loaded.clear(); // a failed load leaves the picker empty
    }
    if (!self)
        co_return;
    // A later load, or a change of service since, makes this answer stale: the picker must not
    // offer (and store) another service's playlists.
    m_c.scheduler.after(playlistAssignDelay, this, [this, load, kind, loaded] {
        if (load == m_playlistLoad && kind == m_c.settings.musicServiceKind())
            setPlaylists(loaded);
    });
}

void PreferencesController::setPlaylists(QList<UserPlaylist> playlists) {
    if (playlists == m_playlists)
        return;
    m_playlists = std::move(playlists);
    emit playlistsChanged();
}

MusicServiceLogin* PreferencesController::spotifyAuth() {
    followSpotifyAuth();
    return m_spotifyAuth;
}

void PreferencesController::followSpotifyAuth() {
    if (m_spotifyAuth)
        return;
    m_spotifyAuth = &m_c.spotifyLogin.spotifyLogin();
    connect(m_spotifyAuth, &MusicServiceLogin::isLoggedInChanged, this,
            &PreferencesController::spotifyLoggedInChanged);
    if (m_spotifyAuth->isLoggedIn())
        emit spotifyLoggedInChanged();
}

// Controls

void PreferencesController::setHotkey(int keyCode, int modifiers) {
    // Every take registers, the stored combination too: a shortcut another program held at
    // launch is retried by recording it again.
    const KeyCombo combo{keyCode, quint32(modifiers)};
    m_c.settings.setHotkey(combo);
    m_c.hotkey.registerHotkey(combo);
    setHotkeyError(m_c.hotkey.lastError());
}

void PreferencesController::setHotkeyError(std::optional<QString> error) {
    if (error == m_hotkeyError)
        return;
    m_hotkeyError = std::move(error);
    emit hotkeyErrorChanged();
}

void PreferencesController::setSummonGesture(SummonGesture gesture) {
    if (isCase(gesture) && gesture != m_c.settings.summonGesture())
        m_c.settings.setSummonGesture(gesture);
}

void PreferencesController::setTracklistKey(int keyCode, int modifiers) {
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

void PreferencesController::setLoginItemEnabled(bool on) {
    m_c.loginItem.setLoginItemEnabled(on);
    m_loginItemEnabled = m_c.loginItem.readLoginItemEnabled();
    // Also when unchanged: a refused change must put the switch back.
    emit loginItemEnabledChanged();
}

void PreferencesController::setMenuBarIconDynamic(bool dynamic) {
    if (dynamic != m_c.settings.menuBarIconDynamic())
        m_c.settings.setMenuBarIconDynamic(dynamic);
}

void PreferencesController::clearCache() {
    m_c.cacheFiles.clearSnapshots();
    m_c.cacheFiles.clearArtwork();
    m_c.popup.clearArtworkStore();
    m_c.services.current().clearCaches();
    resetForReload();
    m_c.scheduler.after(cacheRemeasureDelay, this, [this] { measureCache(); });
}

void PreferencesController::measureCache() {
    const quint64 measurement = ++m_measurement;
    m_c.cacheFiles.measure().then(this, [this, measurement](qint64 bytes) {
        if (measurement == m_measurement)
            setCacheSizeText(::cacheSizeText(bytes));
    });
}

void PreferencesController::setCacheSizeText(const QString& text) {
    if (text == m_cacheSizeText)
        return;
    m_cacheSizeText = text;
    emit cacheSizeTextChanged();
}
