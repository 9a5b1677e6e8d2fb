#pragma once

class MusicServiceLogin;

// What the settings window changes beyond the settings, each a slice of a piece owned elsewhere.

// The panel and its view model.
class PopupUpkeep {
public:
    virtual ~PopupUpkeep() = default;
    // The panel's size and corner radius from the settings, shown or not.
    virtual void relayoutPanel() = 0;
    // Forgets the albums so that the next show loads them anew.
    virtual void resetForReload() = 0;
    // Forgets every cover of the artwork store.
    virtual void clearArtworkStore() = 0;
};

// The login item.
class LoginItemSwitch {
public:
    virtual ~LoginItemSwitch() = default;
    // Its status read anew from the system.
    virtual bool readLoginItemEnabled() = 0;
    virtual void setLoginItemEnabled(bool on) = 0;
};

// The Spotify login, made on first use: making it may open the keyring.
class SpotifyLoginSource {
public:
    virtual ~SpotifyLoginSource() = default;
    virtual MusicServiceLogin& spotifyLogin() = 0;
};
