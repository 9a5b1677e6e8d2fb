/*
 * For a light and a dark panel colour, starts trayer tinted to that colour and sets up the status
 * item through StatusItemController. It waits until the icon is embedded and drawn, then grabs the
 * icon's area of the screen. It counts pixels whose contrast ratio against the panel is at least 3
 * and expects 40 or more. An enlarged copy of each grab is saved per tray.
 */
#include "X11TestSupport.h"
#include "fakes/StatusItemParts.h"
#include "platform/TrayStatusItem.h"
#include "shell/StatusItemController.h"
#include "support/ColourMatch.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {

// The default icon in a real tray host whose panel is light or dark: nothing tints it there,
// so its ring must stand out from either panel by itself.
TEST(TrayIconLookTest, TheRingStandsOutOnALightAndOnADarkTray) {
    const struct {
        const char* name;
        QColor panel;
    } trays[] = {{"light", QColor("#dcdcdc")}, {"dark", QColor("#2b2b2b")}};
    for (const auto& tray : trays) {
        SCOPED_TRACE(tray.name);
        QProcess host;
        // QColor::name gives "#rrggbb" and mid(1) drops the '#', so "#2b2b2b" becomes the tint
        // "0x2b2b2b".
        host.start("trayer",
                   {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                    "--height", "24", "--SetDockType", "true", "--transparent", "true", "--alpha",
                    "0", "--tint", "0x" + tray.panel.name().mid(1)});
        ASSERT_TRUE(host.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }))
            << "the tray host did not start";

        StatusItemParts parts;
        TrayStatusItem item;
        StatusItemController controller(parts.collaborators(&item));
        controller.setup();
        QSystemTrayIcon* icon = item.findChild<QSystemTrayIcon*>();
        ASSERT_TRUE(icon);
        // Waits until the icon has a valid geometry with a non-negative y, which this test takes
        // as embedded.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return icon->geometry().isValid() && icon->geometry().y() >= 0;
        })) << "the icon was not embedded";

        // The icon's window shows the panel around the art once the host has drawn both.
        QImage shot;
        // Drawn once the top-left pixel is within 8 of the panel colour, so the host has painted
        // its background. It also needs at least 40 pixels farther than 24 from the panel, so the
        // art is there too.
        auto drawn = [&] {
            const QRect area = icon->geometry();
            shot = QGuiApplication::primaryScreen()
                       ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                       .toImage();
            if (shot.isNull() || !nearColour(shot.pixelColor(0, 0), tray.panel, 8))
                return false;
            int art = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    art += !nearColour(shot.pixelColor(x, y), tray.panel, 24);
            return art >= 40;
        };
        const bool shown = QTest::qWaitFor(drawn);
        // Saved before the assertion, so the picture exists even when the check fails. Scaling by
        // 8 turns, for example, a 24×24 grab into 192×192.
        shot.scaled(shot.size() * 8).save(QStringLiteral("tray-icon-%1.png").arg(tray.name));
        ASSERT_TRUE(shown) << "the icon was not drawn on the tray's panel";
        int standingOut = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                standingOut += contrastRatio(shot.pixelColor(x, y), tray.panel) >= 3.0;
        EXPECT_GE(standingOut, 40) << "pixels that stand out from the panel (a ring's worth)";

        host.terminate();
        // Each host is stopped before the next loop pass, so the next tray's host starts alone.
        ASSERT_TRUE(host.waitForFinished(3000));
    }
}

} // namespace
