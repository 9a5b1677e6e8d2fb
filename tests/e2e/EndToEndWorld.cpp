/*
 * Shared state and probes for the end-to-end steps. world() holds the fake, the tray host and the
 * program session, which the suite sets up before any step runs and which most probes dereference.
 * Probes read the program's state in four ways: the fake's request log as JSON, the keyring
 * through secret-tool, the program's X windows found by instance name, and screenshot pixels
 * matched against the catalogue's cover colours. Tray menu and settings window helpers build on
 * these probes, clicking and pressing keys, then waiting until the screen shows the result.
 */
#include "EndToEndWorld.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>

World& world() {
    // Built on first call and kept for the whole run. The suite's teardown resets its members; the
    // World itself stays.
    static World instance;
    return instance;
}

void keepScreenshot(const QString& name) {
    QDir().mkpath(QStringLiteral(MURRELOW_E2E_ARTEFACTS));
    // The artefacts folder is created on each call. A failed save is not reported.
    screenshot().save(QStringLiteral(MURRELOW_E2E_ARTEFACTS "/%1.png").arg(name));
}

QJsonArray requestLog() {
    // The whole log is fetched and parsed on every call, so each probe sees the latest requests.
    // Text that fails to parse gives an empty array.
    return QJsonDocument::fromJson(world().fake->requestLogJson()).array();
}

QList<QJsonObject> requestsTo(const QString& pathStart, const QString& method) {
    QList<QJsonObject> found;
    for (const QJsonValue& entry : requestLog()) {
        const QJsonObject request = entry.toObject();
        // target is matched by prefix, so "/image/" covers every image path. An empty method
        // matches any method.
        if (request.value("target").toString().startsWith(pathStart) &&
            (method.isEmpty() || request.value("method").toString() == method))
            found.append(request);
    }
    return found;
}

std::optional<QString> keyringTokens() {
    const CommandResult lookup =
        runCommand(QStringLiteral("secret-tool"),
                   {"lookup", "server", keyringService, "user", keyringAccount});
    // A failed lookup and an empty secret both count as no tokens.
    if (lookup.exitCode != 0 || lookup.output.isEmpty())
        return std::nullopt;
    QByteArray text = lookup.output;
    if (!text.trimmed().startsWith('{')) // qtkeychain keeps binary data in base 64
        text = QByteArray::fromBase64(text.trimmed());
    return QString::fromUtf8(text);
}

// The walk is recursive and includes hidden files. Each file is read whole, and files that cannot
// be opened are skipped.
QStringList filesHolding(const QString& folder, const QByteArray& secret) {
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
            found.append(file.fileName());
    }
    return found;
}

std::optional<QRect> trayIcon() {
    return world().tray->iconOf(programClass);
}

std::optional<QRect> trayMenu(const QRect& icon) {
    // The first viewable window of the program that fits is taken. It must be at least 60 px tall,
    // its top no more than 40 px below the icon's bottom, and its right edge no more than 40 px
    // left of the icon. For an icon whose bottom is at y 23, a menu with its top at y 24
    // qualifies.
    for (const WindowId window : viewableWindows(programInstance)) {
        const std::optional<QRect> frame = windowGeometry(window);
        if (frame && frame->height() >= 60 && frame->top() <= icon.bottom() + 40 &&
            frame->right() >= icon.left() - 40)
            return frame;
    }
    return std::nullopt;
}

QString windowList() {
    QString list;
    for (const WindowId window : viewableWindows(programInstance)) {
        const std::optional<QRect> frame = windowGeometry(window);
        // One entry per window: hex id, name, then width x height + x + y, with zeros when the
        // geometry is unknown.
        list += QStringLiteral("0x%1 \"%2\" %3x%4+%5+%6; ")
                    .arg(window, 0, 16)
                    .arg(windowName(window))
                    .arg(frame ? frame->width() : 0)
                    .arg(frame ? frame->height() : 0)
                    .arg(frame ? frame->x() : 0)
                    .arg(frame ? frame->y() : 0);
    }
    return list;
}

bool pickTrayMenuEntry(int steps, const QString& shotName) {
    std::optional<QRect> icon;
    if (!waitUntil([&icon] { return (icon = trayIcon()).has_value(); }, windowBound)) {
        ADD_FAILURE() << "no tray icon";
        return false;
    }
    // Button 3 opens the icon's menu.
    if (!clickAt(icon->center(), 3)) {
        ADD_FAILURE() << "xdotool could not click the tray icon";
        return false;
    }
    // The menu takes the keyboard as it maps, so the keys that follow reach it.
    const bool menuShown = waitUntil([&icon] { return trayMenu(*icon).has_value(); }, windowBound);
    // The menu shot is kept before the check, so a menu that never opened is recorded too.
    keepScreenshot(shotName);
    if (!menuShown) {
        ADD_FAILURE() << "the tray menu did not open; windows: " << windowList().toStdString();
        return false;
    }
    // A positive count presses Down that many times; a negative one presses Up. For example,
    // settingsMenuEntry 3 gives Down three times and quitMenuEntry -1 gives Up once. The result
    // reports only that the keys were sent, not that the entry took effect.
    for (int i = 0; i < std::abs(steps); ++i)
        pressKeys(steps > 0 ? QStringLiteral("Down") : QStringLiteral("Up"));
    pressKeys(QStringLiteral("Return"));
    return true;
}

std::optional<SettingsWindow> openSettings(const QString& menuShotName) {
    if (!pickTrayMenuEntry(settingsMenuEntry, menuShotName))
        return std::nullopt;
    std::optional<SettingsWindow> found;
    waitUntil(
        [&found] {
            // When several viewable windows are named "Settings", the last one with known geometry
            // is kept.
            for (const WindowId window : viewableWindows(programInstance)) {
                if (!windowName(window).contains(QLatin1String("Settings")))
                    continue;
                if (const std::optional<QRect> frame = windowGeometry(window))
                    found = SettingsWindow{window, *frame};
            }
            return found.has_value();
        },
        windowBound);
    // The page and its tab row come in one frame.
    if (!found ||
        !waitUntil([&found] { return chosenSettingsTab(screenshot(), *found).has_value(); },
                   drawingBound))
        return std::nullopt;
    return found;
}

bool showPlaybackPage(const SettingsWindow& settings) {
    // When the page already shows, no click is made.
    if (chosenSettingsTab(screenshot(), settings) == playbackTabIndex)
        return true;
    return clickAt(settings.frame.topLeft() + playbackTab) &&
           waitUntil(
               [&settings] {
                   return chosenSettingsTab(screenshot(), settings) == playbackTabIndex;
               },
               drawingBound);
}

bool closeSettings(const SettingsWindow& settings) {
    // Closing counts as done only once the window has left the program's viewable windows.
    return closeWindow(settings.id) &&
           waitUntil(
               [&settings] { return !viewableWindows(programInstance).contains(settings.id); },
               windowBound);
}

std::optional<int> chosenSettingsTab(const QImage& screen, const SettingsWindow& settings) {
    // The frame's width is split into equal columns, one per tab. A 480 px frame gives 120 px
    // columns, so tab 1 spans x 120 to 239 over the top 52 px. The lowest tab with more than 0.5%
    // near-white pixels is taken as chosen.
    const int width = settings.frame.width() / settingsTabCount;
    for (int tab = 0; tab < settingsTabCount; ++tab) {
        const QRect area(settings.frame.left() + tab * width, settings.frame.top(), width,
                         settingsTabRowHeight);
        if (colourShare(screen, area, Qt::white, 40) > 0.005)
            return tab;
    }
    return std::nullopt;
}

QImage loginRow(const QImage& screen, const SettingsWindow& settings) {
    // The row's rectangle is placed relative to the window's top left, so the copy follows the
    // window wherever it opens.
    return screen.copy(
        QRect(settings.frame.topLeft() + loginRowArea.topLeft(), loginRowArea.size()));
}

std::optional<QRect> panelGeometry() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const WindowId window : viewableWindows(programInstance)) {
        const std::optional<QRect> geometry = windowGeometry(window);
        // The panel is the first viewable window of the program that is at least 200 by 150, lies
        // fully inside the primary screen and is not named "Settings". A panel moved off-screen to
        // hide it is not reported.
        if (geometry && geometry->width() >= 200 && geometry->height() >= 150 &&
            screen.contains(*geometry) && !windowName(window).contains(QLatin1String("Settings")))
            return geometry;
    }
    return std::nullopt;
}

QRect centreArea(const QRect& panel) {
    // A box a fifth of the width and a quarter of the height, centred. A 600 by 500 panel gives a
    // 120 by 125 box.
    return QRect(panel.center() - QPoint(panel.width() / 10, panel.height() / 8),
                 QSize(panel.width() / 5, panel.height() / 4));
}

int albumsShown(const QImage& image, const QRect& panel) {
    int shown = 0;
    for (const FakeAlbum& album : world().fake->catalogue().albums())
        shown += colourShare(image, panel, album.colour, 20) > 0.002;
    return shown;
}

std::optional<qsizetype> centredAlbum(const QImage& image, const QRect& panel) {
    std::optional<qsizetype> best;
    // An album must cover more than 5% of the centre area to count. On a tie, the earlier index
    // wins; with no album above 5%, no album is reported.
    double bestShare = 0.05;
    const auto& albums = world().fake->catalogue().albums();
    for (qsizetype i = 0; i < albums.size(); ++i) {
        const double share = colourShare(image, centreArea(panel), albums[i].colour, 20);
        if (share > bestShare) {
            bestShare = share;
            best = i;
        }
    }
    return best;
}

bool trackRowsShown(const QImage& image, const QRect& panel) {
    // The strip runs from 15% to 40% of the width and from a quarter to three quarters of the
    // height. It counts as showing rows when over 0.3% of its pixels are within 80 of white.
    const QRect titles(panel.left() + panel.width() * 15 / 100, panel.top() + panel.height() / 4,
                       panel.width() / 4, panel.height() / 2);
    return colourShare(image, titles, Qt::white, 80) > 0.003;
}

void summon() {
    // The key combination is alt+super+j.
    pressKeys(QStringLiteral("alt+super+j"));
}
