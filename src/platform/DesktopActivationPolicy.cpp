/*
 * Raises each visible top-level window and requests activation for it; hidden windows are skipped.
 */
#include "platform/DesktopActivationPolicy.h"

#include <QGuiApplication>
#include <QWindow>

void DesktopActivationPolicy::activateIgnoringOtherApps() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        window->raise();
        window->requestActivate();
    }
}
