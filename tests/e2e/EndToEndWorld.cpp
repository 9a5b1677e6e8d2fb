#include "EndToEndWorld.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>

World& world() {
    static World instance;
    return instance;
}

void keepScreenshot(const QString& name) {
    QDir().mkpath(QStringLiteral(MURRELOW_E2E_ARTEFACTS));
    screenshot().save(QStringLiteral(MURRELOW_E2E_ARTEFACTS "/%1.png").arg(name));
}

QJsonArray requestLog() {
    return QJsonDocument::fromJson(world().fake->requestLogJson()).array();
}

QList<QJsonObject> requestsTo(const QString& pathStart, const QString& method) {
    QList<QJsonObject> found;
    for (const QJsonValue& entry : requestLog()) {
        const QJsonObject request = entry.toObject();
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
    if (lookup.exitCode != 0 || lookup.output.isEmpty())
        return std::nullopt;
    QByteArray text = lookup.output;
    if (!text.trimmed().startsWith('{')) // qtkeychain keeps binary data in base 64
        text = QByteArray::fromBase64(text.trimmed());
    return QString::fromUtf8(text);
}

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

std::optional<QRect> trayMenu(const QRect& icon) {
    for (const QString& window : visibleWindows(programClass)) {
        const std::optional<QRect> frame = windowGeometry(window);
        if (frame && frame->height() >= 60 && frame->top() <= icon.bottom() + 40 &&
            frame->right() >= icon.left() - 40)
            return frame;
    }
    return std::nullopt;
}

QString windowList() {
    QString list;
    for (const QString& window : visibleWindows(programClass)) {
        const std::optional<QRect> frame = windowGeometry(window);
        list += QStringLiteral("%1 \"%2\" %3x%4+%5+%6; ")
                    .arg(window, windowName(window))
                    .arg(frame ? frame->width() : 0)
                    .arg(frame ? frame->height() : 0)
                    .arg(frame ? frame->x() : 0)
                    .arg(frame ? frame->y() : 0);
    }
    return list;
}

bool pickTrayMenuEntry(int steps, const QString& shotName) {
    const std::optional<QRect> icon = world().tray->iconOf(QStringLiteral("Murrelow"));
    if (!icon)
        return false;
    // A click right after the panel has hidden is now and then lost (about one run in eight):
    // a user clicks again, and so does this.
    bool menuShown = false;
    for (int attempt = 0; attempt < 3 && !menuShown; ++attempt) {
        if (!clickAt(icon->center(), 3)) {
            ADD_FAILURE() << "xdotool could not click the tray icon";
            return false;
        }
        menuShown = waitUntil([&icon] { return trayMenu(*icon).has_value(); }, 4s);
    }
    if (!menuShown) {
        keepScreenshot(shotName);
        ADD_FAILURE() << "the tray menu did not open; windows: " << windowList().toStdString();
        return false;
    }
    keepScreenshot(shotName);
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
            for (const QString& window : visibleWindows(programClass)) {
                if (!windowName(window).contains(QLatin1String("Settings")))
                    continue;
                if (const std::optional<QRect> frame = windowGeometry(window))
                    found = SettingsWindow{window, *frame};
            }
            return found.has_value();
        },
        10s);
    return found;
}

bool closeSettings(const SettingsWindow& settings) {
    return closeWindow(settings.id) &&
           waitUntil([&settings] { return !visibleWindows(programClass).contains(settings.id); },
                     10s);
}

QImage loginRow(const QImage& screen, const SettingsWindow& settings) {
    return screen.copy(
        QRect(settings.frame.topLeft() + loginRowArea.topLeft(), loginRowArea.size()));
}

std::optional<QRect> panelGeometry() {
    for (const QString& window : visibleWindows(programClass)) {
        const std::optional<QRect> geometry = windowGeometry(window);
        if (geometry && geometry->width() >= 200 && geometry->height() >= 150 &&
            !windowName(window).contains(QLatin1String("Settings")))
            return geometry;
    }
    return std::nullopt;
}

QRect centreArea(const QRect& panel) {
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

void summon() {
    pressKeys(QStringLiteral("alt+super+j"));
}
