#pragma once

#include "model/MusicServiceLogin.h"

// A login that counts what it is asked and changes its state when a test says so.
class FakeMusicServiceLogin final : public MusicServiceLogin {
public:
    bool isLoggedIn() const override { return loggedIn; }
    void startLogin() override { ++loginsStarted; }
    void logout() override { ++logouts; }

    void setLoggedIn(bool on) {
        loggedIn = on;
        Q_EMIT isLoggedInChanged();
    }

    bool loggedIn = false;
    int loginsStarted = 0;
    int logouts = 0;
};
