#pragma once

#include "popup/PanelControl.h"

#include <QStringList>

// Records the calls on the panel, by name ("applyTrackListFrame(true)" with its argument).
class FakePanelControl final : public PanelControl {
public:
    void fadeOut() override { calls.append(QStringLiteral("fadeOut")); }
    void dismissAfterPlay() override { calls.append(QStringLiteral("dismissAfterPlay")); }
    void applyTrackListFrame(bool singleTrack) override {
        calls.append(singleTrack ? QStringLiteral("applyTrackListFrame(true)")
                                 : QStringLiteral("applyTrackListFrame(false)"));
    }

    QStringList calls;
};
