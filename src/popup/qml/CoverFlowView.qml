pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Popup

// The nine cards around the centre and the caption under the centre card. Every value comes from
// the slot model, laid out afresh at each frame.
Item {
    id: flow

    required property PopupViewModel viewModel
    required property SettingsStore settings
    required property FeatureRegistry registry
    required property AnimationClock clock
    property list<string> canvasOrigins

    // Whether the cards are drawn at full opacity: no item between them and the window (or the
    // nearest layer, which takes its opacity as a whole) is faded.
    readonly property bool drawnOpaque: {
        let opacity = 1;
        for (let item = flow; item && !item.layer.enabled; item = item.parent)
            opacity *= item.opacity;
        return opacity === 1;
    }

    InspectorTracker {
        id: inspector
    }

    CoverFlowSlotModel {
        id: cards
        objectName: "cards"
        viewModel: flow.viewModel
        settings: flow.settings
        registry: flow.registry
        inspector: inspector
        clock: flow.clock
        viewWidth: flow.width
        viewHeight: flow.height
    }

    HoverHandler {
        id: hover
        onPointChanged: cards.hoverMoved(hover.point.position.x, hover.point.position.y)
        onHoveredChanged: if (!hover.hovered) cards.hoverExited()
    }

    Repeater {
        model: cards
        delegate: CoverCard {
            side: cards.card
            drawnOpaque: flow.drawnOpaque
            onClicked: row => cards.click(row)
        }
    }

    // One back for the centre card; it shows, and its video plays, only while the tracklist is
    // open.
    CardBack {
        objectName: "back"
        visible: cards.back.shown
        z: 100
        x: cards.back.x
        y: cards.back.y
        width: cards.back.size
        height: cards.back.size
        transform: Matrix4x4 {
            matrix: cards.back.transform
        }
        viewModel: flow.viewModel
        clock: flow.clock
        canvasOrigins: flow.canvasOrigins
        coverSource: cards.back.coverSource
        cardSide: cards.card
        glowOpacity: cards.back.glowOpacity
        glowX: cards.back.glowX
        glowY: cards.back.glowY
    }

    Caption {
        objectName: "caption"
        z: 400
        visible: cards.caption.shown
        opacity: cards.caption.opacity
        x: (flow.width - width) / 2
        y: flow.height / 2 + cards.caption.offsetY - height / 2
        title: cards.caption.title
        artist: cards.caption.artist
        titleSize: cards.caption.titleSize
        artistSize: cards.caption.artistSize
        maxWidth: cards.caption.maxWidth
    }
}
