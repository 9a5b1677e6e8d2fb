pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Popup
import Murrelow.Theme

// The album's header and its tracks; the loading indicator while the tracks are late.
Item {
    id: list

    required property TrackListModel tracks
    property AnimationClock clock

    Column {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Column {
            id: header
            width: parent.width
            spacing: 2
            opacity: list.tracks.hasTracks ? 1 : 0
            Text {
                width: parent.width
                text: list.tracks.albumTitle
                color: Theme.text
                font.pixelSize: Theme.headingSize
                font.bold: true
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: list.tracks.albumArtist
                color: Theme.text
                opacity: 0.8
                font.pixelSize: Theme.captionSize
                elide: Text.ElideRight
            }
        }

        ListView {
            id: rows
            objectName: "trackRows"
            width: parent.width
            height: parent.height - header.height - parent.spacing
            clip: true
            model: list.tracks
            spacing: list.tracks.rowSpacing
            boundsBehavior: Flickable.StopAtBounds
            topMargin: list.tracks.edgeSpace
            bottomMargin: list.tracks.edgeSpace
            onHeightChanged: list.tracks.viewportHeight = rows.height
            Component.onCompleted: list.tracks.viewportHeight = rows.height
            delegate: TrackRow {
                width: rows.width
                height: list.tracks.rowHeight
                onEntered: (row, screen) => list.tracks.hoverRow(row, screen)
                onClicked: row => list.tracks.clickRow(row)
            }

            NumberAnimation {
                id: scroller
                target: rows
                property: "contentY"
                duration: 200
                easing.type: Easing.OutCubic
            }
            Connections {
                target: list.tracks
                function onScrollRequested(contentY) {
                    scroller.to = contentY + rows.originY - rows.topMargin
                    scroller.restart()
                }
            }
        }
    }

    LoadingIndicator {
        anchors.centerIn: parent
        visible: list.tracks.loadingShown
        clock: list.clock
    }
}
