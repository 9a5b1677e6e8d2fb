#pragma once

#include <QObject>
#include <QPointer>

class MusicServiceLogin;
class SpotifyLoginSource;

// The Spotify section's login row and the username field's masking. The login is reached only when
// asked for (reading it may open the keyring); from then on its state is followed.
class SpotifyAccount final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool spotifyLoggedIn READ spotifyLoggedIn NOTIFY spotifyLoggedInChanged)
    Q_PROPERTY(bool showSpotifyUsername READ showSpotifyUsername NOTIFY showSpotifyUsernameChanged)

public:
    explicit SpotifyAccount(SpotifyLoginSource& logins, QObject* parent = nullptr);

    [[nodiscard]] bool spotifyLoggedIn() const;
    [[nodiscard]] bool showSpotifyUsername() const { return m_showSpotifyUsername; }

    // Reaches the login, once, and follows whether it is logged in.
    void follow();

    Q_INVOKABLE void logInToSpotify();
    Q_INVOKABLE void logOutOfSpotify();
    Q_INVOKABLE void toggleShowSpotifyUsername();

Q_SIGNALS:
    void spotifyLoggedInChanged();
    void showSpotifyUsernameChanged();

private:
    MusicServiceLogin* login();

    SpotifyLoginSource& m_logins;
    QPointer<MusicServiceLogin> m_login;
    bool m_showSpotifyUsername = false;
};
