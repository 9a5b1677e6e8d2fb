pragma ComponentBehavior: Bound
import QtQuick

// Three small bars that bounce while their track plays, centred at the bottom of their frame.
Item {
    id: bars

    objectName: "playingBars"
    width: 24
    height: 16

    Row {
        objectName: "bars"
        anchors.horizontalCenter: parent.horizontalCenter
        height: parent.height
        spacing: 2
        layoutDirection: Qt.LeftToRight

        Repeater {
            model: [{ high: 6, low: 3 }, { high: 12, low: 6 }, { high: 8, low: 4 }]
            delegate: Rectangle {
                id: bar
                required property int index
                required property var modelData
                width: 3
                radius: 1
                color: "white"
                // Bottom-aligned by position: a delegate being torn down has no parent to anchor to.
                y: bars.height - bar.height
                height: bar.modelData.low
                SequentialAnimation on height {
                    running: bars.visible
                    loops: Animation.Infinite
                    PauseAnimation { duration: 180 * bar.index }
                    SequentialAnimation {
                        loops: Animation.Infinite
                        NumberAnimation { to: bar.modelData.high; duration: 450; easing.type: Easing.InOutQuad }
                        NumberAnimation { to: bar.modelData.low; duration: 450; easing.type: Easing.InOutQuad }
                    }
                }
            }
        }
    }
}
