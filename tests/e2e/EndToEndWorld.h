#pragma once

// What the end-to-end steps share: the program, the fake and the tray host they drive, and the
// ways the steps look at them. Every wait is for a state the program shows: its windows as the X
// server has them, its pixels on the screen, the requests the fake received, the keyring.

#include "Desktop.h"
#include "ProgramSession.h"
#include "fakes/FakeSpotify.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

inline const QString programInstance = QStringLiteral("murrelow");
inline const QString programClass = QStringLiteral("Murrelow");
inline const QString keyringService = QStringLiteral("app.murrelow.Murrelow");
inline const QString keyringAccount = QStringLiteral("spotify-internal-tokens");
// The tray menu's "Settings…" entry, counted from its top.
inline constexpr int settingsMenuEntry = 3;
// "Quit Murrelow", the menu's last entry.
inline constexpr int quitMenuEntry = -1;
// The settings window's tabs share its width; the chosen one's label and symbol are white.
inline constexpr int settingsTabCount = 4;
inline constexpr int playbackTabIndex = 1;
inline constexpr int settingsTabRowHeight = 52;
// Where the settings window's Playback tab and its Spotify login button sit, from its top left.
inline const QPoint playbackTab(179, 28);
inline const QPoint loginButton(383, 187);
inline const QRect loginRowArea(16, 160, 448, 56);
// The Playback page's "Liked Songs" choice of what to browse.
inline const QPoint likedSongsChoice(401, 358);
// The panel while the tracklist is open on the back of the centre card.
inline const QSize trackListFrame(605, 535);

// How long a step waits for a state before it gives up on it. Only a fault keeps a state from
// coming; these bounds are far beyond what a loaded machine needs.
inline constexpr auto windowBound = 60s;
inline constexpr auto drawingBound = 60s;
inline constexpr auto spotifyBound = 60s;
inline constexpr auto browserBound = 120s;

struct World {
    std::unique_ptr<FakeSpotify> fake;
    std::unique_ptr<TrayHost> tray;
    std::unique_ptr<ProgramSession> program;
    QString failedStep;
    // The settings window's login row before and after the login.
    QImage loggedOutRow;
    QImage loggedInRow;
};

World& world();

// Fails the current step at once when an earlier one failed; records this step as failed
// unless it reaches its end.
class StepGuard {
public:
    explicit StepGuard(QString name) : m_name(std::move(name)) {}
    ~StepGuard() {
        if (::testing::Test::HasFailure() && world().failedStep.isEmpty())
            world().failedStep = m_name;
    }

private:
    QString m_name;
};

#define BEGIN_STEP(name)                                                                           \
    StepGuard stepGuard(QStringLiteral(name));                                                     \
    ASSERT_TRUE(world().failedStep.isEmpty())                                                      \
        << "skipped: the step \"" << world().failedStep.toStdString() << "\" failed";

// Screenshots of the whole screen kept next to the test's other artefacts.
void keepScreenshot(const QString& name);
// Every request the fake received, oldest first.
QJsonArray requestLog();
QList<QJsonObject> requestsTo(const QString& pathStart, const QString& method = QString());
// The program's tokens as the keyring holds them, if it holds any.
std::optional<QString> keyringTokens();
// Files under `folder` whose bytes hold `secret`.
QStringList filesHolding(const QString& folder, const QByteArray& secret);
// The program's icon in the tray, once the tray shows it.
std::optional<QRect> trayIcon();
// The tray icon's open menu: a window of the program's beside the icon, taller than a tooltip.
std::optional<QRect> trayMenu(const QRect& icon);
// The program's windows, one line each, for failure messages.
QString windowList();
// Opens the tray icon's menu and picks the entry `steps` down from its top (negative: up from
// the bottom); the open menu is kept as the screenshot `shotName`.
bool pickTrayMenuEntry(int steps, const QString& shotName);

struct SettingsWindow {
    WindowId id = 0;
    QRect frame;
};

// Opens the settings window from the tray menu and waits until it has drawn its page.
std::optional<SettingsWindow> openSettings(const QString& menuShotName);
// Turns the settings window to its Playback page and waits until it shows it.
bool showPlaybackPage(const SettingsWindow& settings);
bool closeSettings(const SettingsWindow& settings);
// The settings tab drawn as chosen, once the window has drawn its tab row.
std::optional<int> chosenSettingsTab(const QImage& screen, const SettingsWindow& settings);
// The Playback page's Spotify login row: its state text and its button.
QImage loginRow(const QImage& screen, const SettingsWindow& settings);
// The panel, while it is on the screen (not while it is drawn hidden beyond it).
std::optional<QRect> panelGeometry();
QRect centreArea(const QRect& panel);
// How many of the catalogue's albums show their cover colour somewhere on the panel.
int albumsShown(const QImage& image, const QRect& panel);
// The album whose colour fills most of the panel's centre.
std::optional<qsizetype> centredAlbum(const QImage& image, const QRect& panel);
// Whether the back of the centre card lists tracks: light text where the rows' titles begin,
// below the album's title, beside the middle where the loading indicator turns.
bool trackRowsShown(const QImage& image, const QRect& panel);
void summon();
