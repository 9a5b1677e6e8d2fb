#pragma once

#include "base/VirtualScheduler.h"
#include "fakes/FakeMusicServiceLogin.h"
#include "fakes/FakeServiceSet.h"
#include "preferences/CacheFiles.h"
#include "preferences/PreferencesController.h"
#include "shell/HotkeyRegistrar.h"

#include <QCoreApplication>
#include <QPromise>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// Cached files measured from a number the test sets; every call is logged.
class FakeCacheFiles final : public CacheFiles {
public:
    explicit FakeCacheFiles(QStringList& log) : m_log(log) {}
    QFuture<qint64> measure() override {
        m_log.append(QStringLiteral("measure"));
        QPromise<qint64> promise;
        promise.start();
        promise.addResult(bytes);
        promise.finish();
        return promise.future();
    }
    void clearSnapshots() override { m_log.append(QStringLiteral("clearSnapshots")); }
    void clearArtwork() override { m_log.append(QStringLiteral("clearArtwork")); }

    qint64 bytes = 0;

private:
    QStringList& m_log;
};

// A controller over fake services and fakes for the panel, the shortcut, the login item and the
// Spotify login; every call on the first three goes to `log` by name.
class PreferencesFixture : public ::testing::Test,
                           public FakeServiceSet,
                           private PopupUpkeep,
                           private HotkeyRegistrar,
                           private LoginItemAccess,
                           private SpotifyLoginSource {
protected:
    PreferencesCollaborators collaborators() {
        return PreferencesCollaborators{settings, services, scheduler, cacheFiles,
                                        *this,    *this,    *this,     *this};
    }

    void relayoutPanel() override { log.append("relayout"); }
    void resetForReload() override {
        // The services' own cache clears so far, to place them in the order of calls.
        for (FakeMusicService* service : {appleMusic, spotify})
            for (qsizetype n = service->ops.clearCaches.callCount(); n > clearsLogged[service];
                 --n) {
                log.append(service == spotify ? "spotify.clearCaches" : "appleMusic.clearCaches");
                ++clearsLogged[service];
            }
        log.append("resetForReload");
    }
    void clearArtworkStore() override { log.append("clearArtworkStore"); }
    void setOnPressed(std::function<void()>) override {}
    void registerHotkey(KeyCombo combo) override {
        log.append(QStringLiteral("register(%1,%2)").arg(combo.keyCode).arg(combo.carbonModifiers));
        hotkeyError = refuseHotkey ? std::optional(refusal) : std::nullopt;
    }
    std::optional<QString> lastError() const override { return hotkeyError; }
    bool readLoginItemEnabled() override { return loginItemStatus; }
    void setLoginItemEnabled(bool on) override {
        log.append(on ? "loginItem(on)" : "loginItem(off)");
        if (!loginItemNeedsApproval)
            loginItemStatus = on;
    }
    MusicServiceLogin& spotifyLogin() override {
        ++logins;
        return login;
    }

    // Lets the size measurement's answer reach the controller.
    static void deliverFutures() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    VirtualScheduler scheduler;
    QStringList log;
    std::map<FakeMusicService*, qsizetype> clearsLogged;
    FakeCacheFiles cacheFiles{log};
    std::optional<QString> hotkeyError;
    bool refuseHotkey = false;
    QString refusal = QStringLiteral("That shortcut is reserved by macOS.");
    bool loginItemStatus = false;
    bool loginItemNeedsApproval = false;
    FakeMusicServiceLogin login;
    int logins = 0; // times the Spotify login was asked for
    std::unique_ptr<PreferencesController> controller =
        std::make_unique<PreferencesController>(collaborators());
};
