#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

class InspectorTracker;

// What the hover inspector needs to know about the cover flow at one pointer movement.
struct HoverContext {
    QSizeF view;
    double card = 0;
    bool trackListOpen = false;
    double flippedSize = 500;
    bool isScrolling = false;
    bool hasAlbums = false;
    bool inspectorSetting = false; // the user's setting
    bool inspectorModule = false;  // the module switch
    std::optional<QString> currentAlbumID;
};

// Moves the inspector with the pointer (absent: it left the view): which album is hovered and
// the tilt towards the pointer. Does nothing while the card has no size.
void trackHover(InspectorTracker& inspector, std::optional<QPointF> pointer,
                const HoverContext& context);

// Forgets the hovered album and the tilt.
void clearHover(InspectorTracker& inspector);
