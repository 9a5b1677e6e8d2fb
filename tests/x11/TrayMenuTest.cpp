#include "X11TestSupport.h"
#include "fakes/StatusItemParts.h"
#include "platform/TrayStatusItem.h"
#include "shell/PanelController.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {

// The top right corner of the screen, where the tray host sits.
void screenshot(const char* name) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen->geometry().width();
    screen->grabWindow(0, width - 360, 0, 360, 260).save(QString::fromUtf8(name));
}

void clickAt(QPoint global) {
    ASSERT_TRUE(xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())}));
    ASSERT_TRUE(xdotool({"click", "1"}));
}

// The tray host holds the icon; a click on it opens the menu at the pointer, and the menu's
// first entry toggles the panel.
TEST(TrayMenuTest, TheIconsMenuTogglesThePanel) {
    QProcess trayer;
    trayer.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                            "120", "--height", "24", "--SetDockType", "true"});
    ASSERT_TRUE(trayer.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }))
        << "the tray host did not start";

    StatusItemParts parts;
    TrayStatusItem item;
    const TogglingPanel& panel = parts.panel;
    StatusItemController controller(parts.collaborators(&item));
    controller.setup();

    QSystemTrayIcon* icon = item.findChild<QSystemTrayIcon*>();
    ASSERT_TRUE(icon);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return icon->geometry().isValid() && icon->geometry().y() >= 0;
    })) << "the icon was not embedded";
    // Drawn once its square is no longer the tray's plain background.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QRect area = icon->geometry();
        const QImage drawn = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                 .toImage();
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixel(x, y) != drawn.pixel(0, 0))
                    return true;
        return false;
    })) << "the icon was not drawn";
    screenshot("tray-icon.png");

    for (bool expected : {true, false}) {
        clickAt(icon->geometry().center());
        QMenu* menu = controller.menu();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }))
            << "no menu on a left click";
        // At the pointer, moved left only as far as the screen's edge demands.
        const QPoint pointer = icon->geometry().center();
        EXPECT_LT(std::abs(menu->geometry().top() - pointer.y()), 20);
        EXPECT_TRUE(menu->geometry().left() <= pointer.x() &&
                    menu->geometry().right() >= pointer.x())
            << "the menu opens at the pointer";
        if (expected)
            screenshot("tray-menu.png");
        QAction* show = menu->actions().first();
        ASSERT_EQ(show->text(), "Show Murrelow");
        clickAt(menu->mapToGlobal(menu->actionGeometry(show).center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.visible == expected; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
    }

    trayer.terminate();
    trayer.waitForFinished(3000);
}

} // namespace
