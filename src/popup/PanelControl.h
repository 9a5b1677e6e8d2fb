#pragma once

// What the popup's view model asks of the floating panel.
class PanelControl {
public:
    virtual ~PanelControl() = default;

    // Fades the panel out (0.15 s); then it is ordered out and any tracklist closed.
    virtual void fadeOut() = 0;
    // The same after a track was started from the tracklist.
    virtual void dismissAfterPlay() = 0;
    // Grows the panel for the tracklist (less for an album that stands for one track).
    virtual void applyTrackListFrame(bool singleTrack) = 0;
};
