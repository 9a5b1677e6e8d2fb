#pragma once

#include "base/VirtualScheduler.h"
#include "fakes/FakeServiceSet.h"
#include "preferences/CacheFiles.h"
#include "preferences/PreferencesController.h"

#include <QCoreApplication>
#include <QPromise>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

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

// A controller over fake services and fakes for the panel, the shortcut and the login item; every
// call on them goes to `log` by name.
class PreferencesFixture : public ::testing::Test, public FakeServiceSet {
protected:
    PreferencesCollaborators collaborators() {
        PreferencesCollaborators c{settings, services, scheduler, cacheFiles};
        c.relayoutPanel = [this] { log.append("relayout"); };
        c.resetForReload = [this] {
            // The services' own cache clears so far, to place them in the order of calls.
            for (FakeMusicService* service : {appleMusic, spotify})
                for (qsizetype n = service->ops.clearCaches.callCount(); n > clearsLogged[service];
                     --n) {
                    log.append(service == spotify ? "spotify.clearCaches"
                                                  : "appleMusic.clearCaches");
                    ++clearsLogged[service];
                }
            log.append("resetForReload");
        };
        c.clearArtworkStore = [this] { log.append("clearArtworkStore"); };
        c.registerHotkey = [this](KeyCombo combo) {
            log.append(
                QStringLiteral("register(%1,%2)").arg(combo.keyCode).arg(combo.carbonModifiers));
            hotkeyError = refuseHotkey ? std::optional(refusal) : std::nullopt;
        };
        c.hotkeyLastError = [this] { return hotkeyError; };
        c.loginItemEnabled = [this] { return loginItemStatus; };
        c.setLoginItemEnabled = [this](bool on) {
            log.append(on ? "loginItem(on)" : "loginItem(off)");
            if (!loginItemNeedsApproval)
                loginItemStatus = on;
        };
        return c;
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
    std::unique_ptr<PreferencesController> controller =
        std::make_unique<PreferencesController>(collaborators());
};
