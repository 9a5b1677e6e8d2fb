#pragma once

#include "PlatformLayer.h"
#include "base/Scheduler.h"

#include <functional>
#include <memory>

class SecretStore;
class SpotifyInternalAuth;

// The Spotify login, made when it is first needed: only then is the keyring opened and read,
// not at every start of a program that may never use Spotify.
class SpotifyLogin {
public:
    explicit SpotifyLogin(const PlatformLayer& platform);
    ~SpotifyLogin();

    SpotifyInternalAuth& auth();
    // Calls `done` once the keyring has carried out the writes asked of it, or after `limit`;
    // at once when the keyring was never opened.
    void whenKeyringWritesFinished(Milliseconds limit, std::function<void()> done);
    // Ends the login's requests in flight, if it was ever made (SpotifyInternalAuth).
    void cancelRequests();

private:
    const PlatformLayer& m_platform;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<SpotifyInternalAuth> m_auth;
};
