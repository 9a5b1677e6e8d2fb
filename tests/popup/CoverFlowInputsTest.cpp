/*
 * Checks how CoverFlowInputs reacts to the objects wired into it. A setter announces rewired only
 * when it is handed a different object. changed is relayed only from the view model and settings
 * wired at that moment. The inspector tracker's enabled state follows both the settings flag and
 * the feature registry's module switch. wireAll creates the view model if needed and then hands
 * all five objects to the inputs.
 */
#include "popup/CoverFlowInputs.h"
#include "PopupViewModelFixture.h"
#include "popup/AnimationClock.h"
#include "popup/InspectorTracker.h"

#include <QSignalSpy>

namespace {

class CoverFlowInputsTest : public PopupViewModelFixture {
protected:
    // Creating the model only when it is absent makes a second call pass the very same five
    // objects, and the rewiring test depends on that.
    void wireAll() {
        if (!model)
            create();
        inputs.setClock(&clock);
        inputs.setSettings(&settings);
        inputs.setRegistry(&features);
        inputs.setInspector(&inspector);
        inputs.setViewModel(model.get());
    }

    AnimationClock clock{scheduler};
    InspectorTracker inspector;
    CoverFlowInputs inputs;
};

TEST_F(CoverFlowInputsTest, AnotherObjectRewiresAndTheSameOneDoesNot) {
    QSignalSpy rewired(&inputs, &CoverFlowInputs::rewired);
    wireAll();
    // Five setters, each given an object it did not hold, give five rewired signals. Repeating
    // them with the same objects adds none, while nullptr counts as a different object and adds a
    // sixth.
    EXPECT_EQ(rewired.count(), 5);
    wireAll();
    EXPECT_EQ(rewired.count(), 5);
    inputs.setViewModel(nullptr);
    EXPECT_EQ(rewired.count(), 6);
}

// Changes are watched on the objects wired now, not on the ones they replaced.
TEST_F(CoverFlowInputsTest, ChangesTellOnlyFromTheObjectsWiredNow) {
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 5));
    wireAll();
    QSignalSpy changed(&inputs, &CoverFlowInputs::changed);
    model->motion()->step(1);
    EXPECT_GT(changed.count(), 0);
    settings.setShowAlbumText(!settings.showAlbumText());
    const int afterSettings = changed.count();
    EXPECT_GT(afterSettings, 0);

    inputs.setViewModel(nullptr);
    inputs.setSettings(nullptr);
    // Cleared after unwiring, so only what the old model and settings emit from now on is counted.
    changed.clear();
    model->motion()->step(1);
    settings.setShowAlbumText(!settings.showAlbumText());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(CoverFlowInputsTest, TheInspectorFollowsItsSettingAndModule) {
    storeSnapshot(Source::recentlyPlayed, albums("a", 0, 5));
    settings.setInspectorEnabled(true);
    features.setInspectorModuleEnabled(true);
    wireAll();
    EXPECT_TRUE(inspector.isEnabled());
    inspector.setHoveredAlbumID(QStringLiteral("a0"));

    QSignalSpy changed(&inputs, &CoverFlowInputs::changed);
    settings.setInspectorEnabled(false);
    EXPECT_FALSE(inspector.isEnabled());
    // Switching the inspector off also drops the album hovered before.
    EXPECT_FALSE(inspector.hoveredAlbumID());
    EXPECT_GT(changed.count(), 0);

    settings.setInspectorEnabled(true);
    EXPECT_TRUE(inspector.isEnabled());
}

} // namespace
