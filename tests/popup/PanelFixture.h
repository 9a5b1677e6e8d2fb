#pragma once

#include "PopupViewModelFixture.h"
#include "fakes/FakePanelSurface.h"
#include "popup/PopupPanelController.h"

// The panel controller over a recording surface with a view model that uses it as its panel:
// ten albums a0 ... a9 of the Music app, centre a0.
class PanelFixture : public PopupViewModelFixture {
protected:
    PanelFixture();
    ~PanelFixture() override;

    void createPanel();
    // Opens the centre album's tracklist with `count` tracks and waits until they show.
    void openTrackList(int count = 5);
    bool trackListOpen() const { return model->trackList()->state().has_value(); }
    FakePanelSurface& surface() { return *m_surface; }

    PopupPanelController controller;

private:
    FakePanelSurface* m_surface = nullptr;
};
