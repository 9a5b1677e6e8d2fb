/*
 * Checks CoverFlowCardBack, which takes a whole CardBackFrame through setFrame and exposes each
 * field as a property with its own change signal. A frame that differs in one field must fire only
 * that field's signal, and only once; an empty frame puts every value back to its default.
 */
#include "popup/CoverFlowCardBack.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Signal = void (CoverFlowCardBack::*)();

// The nine change signals, one per property.
const std::vector<Signal> allSignals{
    &CoverFlowCardBack::shownChanged,       &CoverFlowCardBack::xChanged,
    &CoverFlowCardBack::yChanged,           &CoverFlowCardBack::sizeChanged,
    &CoverFlowCardBack::transformChanged,   &CoverFlowCardBack::glowOpacityChanged,
    &CoverFlowCardBack::glowXChanged,       &CoverFlowCardBack::glowYChanged,
    &CoverFlowCardBack::coverSourceChanged,
};

// A frame tells through the signal of each value that changed, once; the same frame again tells
// nothing.
TEST(CoverFlowCardBackTest, EachPropertyTellsOnlyOfItsOwnRealChange) {
    // A 30-degree turn about the y axis, so the transform differs from the identity default.
    QMatrix4x4 turned;
    turned.rotate(30, 0, 1, 0);
    const struct {
        const char* name;
        std::function<void(CardBackFrame&)> change;
        Signal changed;
    } cases[] = {
        {"shown", [](CardBackFrame& f) { f.shown = true; }, &CoverFlowCardBack::shownChanged},
        {"x", [](CardBackFrame& f) { f.position.setX(20); }, &CoverFlowCardBack::xChanged},
        {"y", [](CardBackFrame& f) { f.position.setY(-8); }, &CoverFlowCardBack::yChanged},
        {"size", [](CardBackFrame& f) { f.size = 300; }, &CoverFlowCardBack::sizeChanged},
        {"transform", [&](CardBackFrame& f) { f.transform = turned; },
         &CoverFlowCardBack::transformChanged},
        {"glow opacity", [](CardBackFrame& f) { f.glowOpacity = 0.4; },
         &CoverFlowCardBack::glowOpacityChanged},
        {"glow x", [](CardBackFrame& f) { f.glow.setX(60); }, &CoverFlowCardBack::glowXChanged},
        {"glow y", [](CardBackFrame& f) { f.glow.setY(-60); }, &CoverFlowCardBack::glowYChanged},
        {"cover", [](CardBackFrame& f) { f.coverSource = "image://cover/a0?v=1"; },
         &CoverFlowCardBack::coverSourceChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoverFlowCardBack back;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (Signal signal : allSignals)
            spies.push_back(std::make_unique<QSignalSpy>(&back, signal));
        // Starts from the default frame and changes one field, so only that field differs from the
        // back's initial state.
        CardBackFrame frame;
        c.change(frame);
        back.setFrame(frame);
        // The same frame again must change nothing.
        back.setFrame(frame);
        for (std::size_t i = 0; i < allSignals.size(); ++i)
            EXPECT_EQ(spies[i]->count(), allSignals[i] == c.changed ? 1 : 0) << "signal " << i;
    }
}

TEST(CoverFlowCardBackTest, HidingPutsEveryValueBack) {
    CoverFlowCardBack back;
    QMatrix4x4 turned;
    turned.rotate(30, 0, 1, 0);
    // Frame fields in order: shown, position, size, transform, glow opacity, glow point, cover
    // source.
    back.setFrame({true, {20, -8}, 300, turned, 0.4, {60, -60}, "image://cover/a0?v=1"});
    EXPECT_TRUE(back.shown());
    EXPECT_EQ(back.x(), 20);
    EXPECT_EQ(back.y(), -8);
    EXPECT_EQ(back.size(), 300);
    EXPECT_EQ(back.transform(), turned);
    EXPECT_EQ(back.glowOpacity(), 0.4);
    EXPECT_EQ(back.glowX(), 60);
    EXPECT_EQ(back.glowY(), -60);
    EXPECT_EQ(back.coverSource(), "image://cover/a0?v=1");

    QSignalSpy shown(&back, &CoverFlowCardBack::shownChanged);
    // An empty frame hides the back: shown fires once, and size, transform and cover return to
    // zero, identity and empty.
    back.setFrame({});
    EXPECT_EQ(shown.count(), 1);
    EXPECT_FALSE(back.shown());
    EXPECT_EQ(back.size(), 0);
    EXPECT_TRUE(back.transform().isIdentity());
    EXPECT_EQ(back.coverSource(), "");
}

} // namespace
