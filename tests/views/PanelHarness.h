#pragma once

#include "support/PanelStack.h"

#include <gtest/gtest.h>

class CoverFlowSlotModel;

// The real panel with the popup's real views over fake services, on the X server and in real
// time, as the program builds it: a window on the screen, driven by keys (xdotool).
class PanelHarness : public ::testing::Test, protected PanelStack {
protected:
    PanelHarness();

    // Ten albums a0 ... a9 with a solid cover each (coverColor), six tracks each.
    static QColor coverColor(int album);
    // What the program does a moment after launch: readies the first show and waits until the
    // panel has been drawn hidden.
    void prepareFirstShow();
    // Shows the panel and waits until it has faded in over the albums and their covers.
    void showPanel();
    void key(const QString& name);
    // The panel's frame on the screen.
    QRect frameOnScreen() const;
    QQuickItem* find(const QString& objectName) const;
    CoverFlowSlotModel& cards() const;
    // How far the centre card has turned towards its back, 0 to 1.
    double centreFlip() const;
};
