#include "popup/PanelGlass.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Each step sets the glass and tells which properties changed: a hidden glass keeps its radius.
TEST(PanelGlass, TellsOnlyWhatReallyChanged) {
    struct Step {
        std::optional<double> set;
        bool shown;
        double radius;
        int shownChanges;
        int radiusChanges;
    };
    const Step steps[] = {
        {std::nullopt, false, 0, 0, 0}, {16.0, true, 16, 1, 1},          {16.0, true, 16, 0, 0},
        {24.0, true, 24, 0, 1},         {std::nullopt, false, 24, 1, 0}, {24.0, true, 24, 1, 0},
    };
    PanelGlass glass;
    for (const Step& step : steps) {
        QSignalSpy shown(&glass, &PanelGlass::shownChanged);
        QSignalSpy radius(&glass, &PanelGlass::radiusChanged);
        glass.set(step.set);
        EXPECT_EQ(glass.shown(), step.shown);
        EXPECT_EQ(glass.radius(), step.radius);
        EXPECT_EQ(shown.size(), step.shownChanges);
        EXPECT_EQ(radius.size(), step.radiusChanges);
    }
}

} // namespace
