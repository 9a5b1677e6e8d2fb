pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Popup

// Nine thin bars of which a centred group of 1, 3, 5, 7 and 9 lights up in turn.
Row {
    id: indicator

    property AnimationClock clock

    spacing: 9

    LoadingIndicatorState {
        id: steps
        clock: indicator.clock
        running: indicator.visible
    }

    Repeater {
        model: 9
        delegate: Rectangle {
            required property int index
            width: 4
            height: 30
            color: "white"
            opacity: steps.opacities[index]
        }
    }
}
