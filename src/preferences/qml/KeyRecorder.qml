pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Preferences
import Murrelow.Theme

// A rounded field that shows a key combination, or a prompt while it waits for one.
KeyRecorderItem {
    id: recorder

    Rectangle {
        x: 1
        y: 1
        width: recorder.width - 2
        height: recorder.height - 2
        radius: 8
        color: Theme.recorderFill
        border.width: 1
        border.color: Theme.recorderBorder
    }

    Text {
        anchors.centerIn: parent
        text: recorder.text
        font.pixelSize: Theme.bodySize
        font.weight: Font.Medium
        color: recorder.recording ? Theme.secondaryText : Theme.text
    }
}
