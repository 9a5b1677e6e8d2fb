import QtQuick
import Murrelow.Preferences

// A rounded field that shows a key combination, or a prompt while it waits for one.
KeyRecorderItem {
    id: recorder

    Rectangle {
        x: 1
        y: 1
        width: recorder.width - 2
        height: recorder.height - 2
        radius: 8
        color: Qt.rgba(235 / 255, 235 / 255, 245 / 255, 0.6 * 0.08)
        border.width: 1
        border.color: Qt.rgba(84 / 255, 84 / 255, 88 / 255, 0.6 * 0.5 + 0.2)
    }

    Text {
        anchors.centerIn: parent
        text: recorder.text
        font.pixelSize: 13
        font.weight: Font.Medium
        color: recorder.recording ? "#98989d" : "white"
    }
}
