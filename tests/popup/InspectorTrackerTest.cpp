/*
 * Checks that the tracker counts a card as hovered only while enabled, when the id matches and
 * when the card sits less than half a card from the centre. It also checks that its change signals
 * fire only when a value really changes, including through the Qt property system.
 */
#include "popup/InspectorTracker.h"

#include <QSignalSpy>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

TEST(InspectorTrackerTest, OnlyTheHoveredCentreCardCountsWhileEnabled) {
    InspectorTracker tracker;
    tracker.setHoveredAlbumID(QStringLiteral("a"));
    EXPECT_FALSE(tracker.isHovered("a", 0)) << "disabled at creation";

    tracker.setEnabled(true);
    struct Case {
        const char* id;
        double distance;
        bool hovered;
    };
    // The cut-off falls between 0.49 and 0.5 on either side of the centre, and a different id
    // never counts.
    const Case cases[] = {
        {"a", 0, true},    {"a", 0.49, true}, {"a", -0.49, true},
        {"a", 0.5, false}, {"a", 1, false},   {"b", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tracker.isHovered(c.id, c.distance), c.hovered) << c.id << " " << c.distance;

    tracker.setHoveredAlbumID(std::nullopt);
    EXPECT_FALSE(tracker.isHovered("a", 0));
}

TEST(InspectorTrackerTest, AnnouncesOnlyRealChanges) {
    InspectorTracker tracker;
    QSignalSpy hovered(&tracker, &InspectorTracker::hoveredAlbumIDChanged);
    QSignalSpy tilt(&tracker, &InspectorTracker::tiltXChanged);
    tracker.setHoveredAlbumID(QStringLiteral("a"));
    tracker.setHoveredAlbumID(QStringLiteral("a"));
    // Setting 0 emits nothing, because the tilt already starts at 0.
    tracker.setTiltX(0);
    tracker.setTiltX(0.3);
    EXPECT_EQ(hovered.count(), 1);
    EXPECT_EQ(tilt.count(), 1);
    EXPECT_EQ(tracker.property("hoveredAlbumID").toString(), "a");
    // An empty string set through the property clears the id to no value.
    tracker.setProperty("hoveredAlbumID", QString());
    EXPECT_FALSE(tracker.hoveredAlbumID());
}

} // namespace
