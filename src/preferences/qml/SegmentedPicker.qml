pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Murrelow.Theme

// A label and its options as one row of exclusive buttons.
Item {
    id: picker

    property string label
    // [{ value, text }]
    property var options: []
    property var value
    signal chosen(var value)

    width: parent ? parent.width : 0
    implicitHeight: 28

    Text {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: picker.label
        color: Theme.text
        font.pixelSize: Theme.bodySize
    }

    Rectangle {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: segments.width + 4
        height: 26
        radius: 7
        color: Theme.controlBackground

        Row {
            id: segments
            x: 2
            y: 2

            Repeater {
                model: picker.options

                delegate: Button {
                    id: segment
                    required property var modelData

                    objectName: picker.label + ":" + modelData.text
                    height: 22
                    leftPadding: 12
                    rightPadding: 12
                    checkable: true
                    autoExclusive: true
                    checked: modelData.value === picker.value
                    text: modelData.text
                    onClicked: picker.chosen(modelData.value)

                    contentItem: Text {
                        text: segment.text
                        color: Theme.text
                        font.pixelSize: Theme.segmentSize
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 5
                        color: segment.checked ? Theme.controlSelected
                                               : (segment.hovered ? Theme.controlHovered : "transparent")
                    }
                }
            }
        }
    }
}
