#pragma once

#include "model/Enumerations.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QtGlobal>
#include <optional>

// The geometry of the cover flow as plain functions: the card side, the nine wrapping slots and
// every value one card is drawn with. Distances count cards from the centre, positive to the
// right; lengths are points.

constexpr int coverFlowWindowRadius = 4;

double maximumCardSide(ViewSize size);
// The space the root view leaves around the cover flow.
QSizeF coverFlowMargins(WindowMode mode);

// The card side for a cover flow `viewHeight` high. While a tracklist is open or opening the panel
// has grown, so the side comes from the normal panel and the cards keep their size.
double cardSide(ViewSize size, WindowMode mode, double viewHeight, bool trackListShown);

// One of the cards laid out around the centre.
struct CoverFlowSlot {
    int slot = 0;        // -radius ... radius
    qsizetype index = 0; // into the albums
    qint64 position = 0; // on the unbounded scroll axis
    bool operator==(const CoverFlowSlot&) const = default;
};

// The cards around `position`, in slot order; the list wraps, so few albums repeat.
QList<CoverFlowSlot> coverFlowSlots(qsizetype albumCount, double position,
                                    int radius = coverFlowWindowRadius);

// The signed distance of the card at `slotPosition`; cards three or more places out sit at whole
// distances so they do not drift while scrolling.
double cardDistance(qint64 slotPosition, double position);

double slotScale(double distance);
double horizontalOffset(double distance, double card);
// Degrees about the vertical axis; negative turns the card's left edge towards the viewer.
double sideRotation(double distance, bool isArrowMove);
double sideBlur(double distance, double scrollSpeed);
double turnPerspective(double distance);

// What the card drawing reads from the view model and the settings, with the animated amounts
// (0...1) the view interpolates.
struct CoverFlowState {
    double position = 0;
    double card = 0;
    bool trackListOpen = false;
    bool trackListIsSingleTrack = false;
    bool isArrowMove = false;
    double arrowDropplet = 0;
    double scrollSpeed = 0;
    double confirmAmount = 0;    // follows confirming, presses the centre card
    double flipAmount = 0;       // follows trackListOpen, for the card within half a card
    double trackListOpacity = 0; // follows trackListOpen, fades the other cards
};

struct CardPlacement {
    double distance = 0;
    bool flipped = false;   // the centre card while a tracklist is open
    double flippedSize = 0; // side of the card back
    double centrality = 0;
    double rotation = 0;
    double scale = 0; // s(distance)
    QPointF offset;   // from the view's centre, y downwards
    double taper = 0;
    bool innerOnLeft = false;
    double blur = 0;
    double perspective = 0;
    double z = 0;
    double flip = 0; // 0 face up ... 1 turned over
    double opacity = 1;
    bool takesPointer = false;
};

CardPlacement placeCard(qint64 slotPosition, const CoverFlowState& state,
                        int radius = coverFlowWindowRadius);

enum class CardClick { none, confirm, select };
CardClick cardClick(const CardPlacement& card);

// The caption under the centre card shows only at rest.
bool captionVisible(bool showAlbumText, bool trackListShown, bool isScrolling, double position);
