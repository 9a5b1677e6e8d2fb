pragma ComponentBehavior: Bound
import QtQuick

// One track: its number (or the playing bars), title and duration; the selected row is bold on a
// light rounded background.
Item {
    id: row

    required property int index
    required property string title
    required property string numberText
    required property string durationText
    required property bool selected
    required property bool playing

    signal entered(int row, point screen)
    signal clicked(int row)

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: row.selected ? Qt.rgba(1, 1, 1, 0.18) : "transparent"
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 12

        Item {
            objectName: "leadingMark"
            width: 24
            height: parent.height
            PlayingBars {
                anchors.bottom: parent.bottom
                anchors.bottomMargin: (parent.height - height) / 2
                visible: row.playing
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                visible: !row.playing
                text: row.numberText
                color: "white"
                opacity: 0.7
                font.pixelSize: 10
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24 - 12 - duration.width - (duration.width > 0 ? 12 : 0)
            text: row.title
            color: "white"
            font.pixelSize: 13
            font.bold: row.selected
            elide: Text.ElideRight
        }
        Text {
            id: duration
            anchors.verticalCenter: parent.verticalCenter
            width: row.durationText === "" ? 0 : implicitWidth
            text: row.durationText
            color: "white"
            opacity: 0.7
            font.pixelSize: 10
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onEntered: row.entered(row.index, mapToGlobal(mouseX, mouseY))
        onClicked: row.clicked(row.index)
    }
}
