/*
 * Checks that CoverFlowCaption's setters store their values, read them back unchanged, and fire
 * only their own change signal, once per real change.
 */
#include "popup/CoverFlowCaption.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Signal = void (CoverFlowCaption::*)();

// Every change signal, spied in each case so any stray emission is caught.
const std::vector<Signal> allSignals{
    &CoverFlowCaption::shownChanged,     &CoverFlowCaption::opacityChanged,
    &CoverFlowCaption::titleChanged,     &CoverFlowCaption::artistChanged,
    &CoverFlowCaption::titleSizeChanged, &CoverFlowCaption::artistSizeChanged,
    &CoverFlowCaption::offsetYChanged,   &CoverFlowCaption::maxWidthChanged,
};

// A change tells through its own signal once; the same value again tells nothing.
TEST(CoverFlowCaptionTest, EachPropertyTellsOnlyOfItsOwnRealChange) {
    // setLook is given one field each time; the others keep their defaults, which must match the
    // caption's starting values or their signals would fire too.
    const struct {
        const char* name;
        std::function<void(CoverFlowCaption&)> set;
        Signal changed;
    } cases[] = {
        {"shown", [](CoverFlowCaption& c) { c.setShown(true); }, &CoverFlowCaption::shownChanged},
        {"opacity", [](CoverFlowCaption& c) { c.setOpacity(0.5); },
         &CoverFlowCaption::opacityChanged},
        {"title", [](CoverFlowCaption& c) { c.setText("Blue", ""); },
         &CoverFlowCaption::titleChanged},
        {"artist", [](CoverFlowCaption& c) { c.setText("", "Joni Mitchell"); },
         &CoverFlowCaption::artistChanged},
        {"title size", [](CoverFlowCaption& c) { c.setLook({.titleSize = 13}); },
         &CoverFlowCaption::titleSizeChanged},
        {"artist size", [](CoverFlowCaption& c) { c.setLook({.artistSize = 11}); },
         &CoverFlowCaption::artistSizeChanged},
        {"offset", [](CoverFlowCaption& c) { c.setLook({.offsetY = 90}); },
         &CoverFlowCaption::offsetYChanged},
        {"width", [](CoverFlowCaption& c) { c.setLook({.maxWidth = 300}); },
         &CoverFlowCaption::maxWidthChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoverFlowCaption caption;
        // QSignalSpy can be neither copied nor moved, so each spy is held by pointer.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (Signal signal : allSignals)
            spies.push_back(std::make_unique<QSignalSpy>(&caption, signal));
        c.set(caption);
        // The second identical call must fire nothing.
        c.set(caption);
        // Only the case's own signal counts 1; every other counts 0.
        for (std::size_t i = 0; i < allSignals.size(); ++i)
            EXPECT_EQ(spies[i]->count(), allSignals[i] == c.changed ? 1 : 0) << "signal " << i;
    }
}

// Each getter returns the value last set.
TEST(CoverFlowCaptionTest, ReadsBackWhatItWasGiven) {
    CoverFlowCaption caption;
    caption.setShown(true);
    caption.setOpacity(0.25);
    caption.setText("Blue", "Joni Mitchell");
    // setText carries title and artist together, and setLook carries all four look values in one
    // call.
    caption.setLook({.titleSize = 13, .artistSize = 11, .offsetY = 90, .maxWidth = 300});
    EXPECT_TRUE(caption.shown());
    EXPECT_EQ(caption.opacity(), 0.25);
    EXPECT_EQ(caption.title(), "Blue");
    EXPECT_EQ(caption.artist(), "Joni Mitchell");
    EXPECT_EQ(caption.titleSize(), 13);
    EXPECT_EQ(caption.artistSize(), 11);
    EXPECT_EQ(caption.offsetY(), 90);
    EXPECT_EQ(caption.maxWidth(), 300);
}

} // namespace
