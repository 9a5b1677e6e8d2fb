pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Theme

// A group of rows on a rounded background, with an optional header above it.
Column {
    id: section

    property string header: ""
    default property alias rows: body.data

    width: parent ? parent.width : 0
    spacing: 6

    Text {
        visible: section.header !== ""
        leftPadding: 10
        text: section.header
        color: Theme.secondaryText
        font.pixelSize: Theme.captionSize
        font.weight: Font.DemiBold
    }

    Rectangle {
        width: section.width
        height: body.implicitHeight + 20
        radius: 8
        color: Theme.groupBackground
        border.color: Theme.groupBorder

        Column {
            id: body
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 10
        }
    }
}
