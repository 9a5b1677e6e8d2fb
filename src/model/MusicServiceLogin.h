#pragma once

#include <QObject>

// A music service's login as the settings window starts and ends it. Main thread only.
class MusicServiceLogin : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)
public:
    using QObject::QObject;

    [[nodiscard]] virtual bool isLoggedIn() const = 0;
    // Begins a login in the browser; reports nothing (the user sees the page open, or not).
    virtual void startLogin() = 0;
    // Forgets the login.
    virtual void logout() = 0;

Q_SIGNALS:
    void isLoggedInChanged();
};
