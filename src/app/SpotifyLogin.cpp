/*
 * Builds the Spotify auth on the first auth() call and opens the keyring just before it. Until
 * then, cancelRequests and whenKeyringWritesFinished have nothing to act on and leave it unopened.
 */
#include "SpotifyLogin.h"

#include "platform/SecretStore.h"
#include "services/spotify/SpotifyInternalAuth.h"

SpotifyLogin::SpotifyLogin(const PlatformLayer& platform) : m_platform(platform) {}

SpotifyLogin::~SpotifyLogin() = default;

SpotifyInternalAuth& SpotifyLogin::auth() {
    if (!m_auth) {
        // The auth keeps a reference to this store. m_secrets is declared before m_auth, so it is
        // destroyed after it.
        m_secrets = m_platform.openKeyring();
        m_auth = std::make_unique<SpotifyInternalAuth>(
            m_platform.http, *m_secrets, m_platform.defaults, m_platform.workspace,
            m_platform.scheduler, SpotifyConfiguration::fromDefaults(m_platform.defaults));
    }
    return *m_auth;
}

void SpotifyLogin::cancelRequests() {
    if (m_auth)
        m_auth->cancelRequests();
}

void SpotifyLogin::whenKeyringWritesFinished(Milliseconds limit, std::function<void()> done) {
    // A keyring that was never opened has no pending writes, so done runs at once.
    if (!m_secrets)
        return done();
    m_secrets->whenWritesFinished(m_platform.scheduler, limit, std::move(done));
}
