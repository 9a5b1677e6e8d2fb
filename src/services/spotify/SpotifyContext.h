#pragma once

#include "services/spotify/SpotifyConfiguration.h"
#include "services/spotify/SpotifyServiceCaches.h"
#include "services/spotify/SpotifyWebClient.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <mutex>

class DefaultsStore;
class HttpClient;
class QRandomGenerator;
class Scheduler;
class SettingsStore;
class SpotifyDesktop;
class SpotifyInternalAuth;

// What the Spotify service needs of the rest of the program besides its tokens and the network.
struct SpotifyServiceContext {
    SettingsStore& settings; // the username override and the playback order
    DefaultsStore& defaults; // the remembered Connect device
    Scheduler& scheduler;
    SpotifyDesktop& desktop;  // the Spotify desktop client on this computer
    QRandomGenerator& random; // the start track of a shuffled album
    QString hostName;         // this computer's name, as Connect devices are named
};

// What the parts of the Spotify service share: the authorization, the configuration, the rest of
// the program, the web client, and the caches, touched only under one mutex, one short block at a
// time. A part that waits for something that may outlast the service re-checks lifetime().
class SpotifyContext {
public:
    SpotifyContext(SpotifyInternalAuth& auth, HttpClient& http, SpotifyConfiguration configuration,
                   SpotifyServiceContext program)
        : m_auth(auth), m_configuration(std::move(configuration)), m_program(std::move(program)),
          m_web(auth, http, m_configuration) {}

    [[nodiscard]] SpotifyInternalAuth& auth() { return m_auth; }
    [[nodiscard]] const SpotifyConfiguration& configuration() const { return m_configuration; }
    [[nodiscard]] SpotifyServiceContext& program() { return m_program; }
    [[nodiscard]] SpotifyWebClient& web() { return m_web; }
    // Null once the service is gone.
    [[nodiscard]] QPointer<QObject> lifetime() { return &m_lifetime; }

    // Runs `block` on the caches under their mutex and gives back what it returns.
    template <typename Block> auto withCaches(Block block) {
        std::lock_guard lock(m_cacheMutex);
        return block(m_caches);
    }

private:
    SpotifyInternalAuth& m_auth;
    const SpotifyConfiguration m_configuration;
    SpotifyServiceContext m_program;
    SpotifyWebClient m_web;
    std::mutex m_cacheMutex;
    SpotifyServiceCaches m_caches;
    QObject m_lifetime;
};
