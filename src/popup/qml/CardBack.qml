pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Murrelow.Popup

// The back of the centre card while the tracklist is open: the Canvas video or the blurred cover
// behind the album's tracks, or, for an album that stands for one track, its plain cover.
Item {
    id: back

    property PopupViewModel viewModel
    property AnimationClock clock
    property list<string> canvasOrigins
    property string coverSource
    property real glowOpacity
    property real glowX
    property real glowY

    TrackListModel {
        id: trackModel
        objectName: "tracks"
        viewModel: back.viewModel
        clock: back.clock
        canvasOrigins: back.canvasOrigins
    }

    layer.enabled: true
    layer.effect: OpacityMask {
        maskSource: Rectangle {
            width: back.width
            height: back.height
            radius: trackModel.isSingleTrack ? 7 : 12
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // Made only while it shows: the media backend then starts with the first Canvas, not at
    // launch.
    Loader {
        id: video
        objectName: "canvasVideo"
        anchors.fill: parent
        visible: back.visible && !trackModel.isSingleTrack && trackModel.hasVideo
        active: visible
        source: "CanvasVideo.qml"
        scale: 1.15
        layer.enabled: visible
        layer.effect: FastBlur {
            radius: 40
        }
    }

    Binding {
        target: video.item
        property: "source"
        value: trackModel.videoUrl
        when: video.item !== null
    }

    Image {
        objectName: "blurredCover"
        anchors.fill: parent
        visible: back.visible && !trackModel.isSingleTrack && !video.visible && back.coverSource !== ""
        source: visible ? back.coverSource : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: false
        smooth: true
        scale: 1.15
        layer.enabled: visible
        layer.effect: FastBlur {
            radius: 40
        }
    }

    Image {
        objectName: "singleTrackCover"
        anchors.fill: parent
        visible: trackModel.isSingleTrack && back.coverSource !== ""
        source: visible ? back.coverSource : ""
        fillMode: Image.PreserveAspectFit
        asynchronous: false
        smooth: true
        mipmap: true
    }

    Rectangle {
        anchors.fill: parent
        visible: !trackModel.isSingleTrack
        color: Qt.rgba(0, 0, 0, 0.5)
    }

    RadialGradient {
        anchors.fill: parent
        visible: !trackModel.isSingleTrack
        horizontalRadius: 350
        verticalRadius: 350
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 150 / 350; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.25) }
        }
    }

    TrackListBack {
        anchors.fill: parent
        visible: !trackModel.isSingleTrack
        tracks: trackModel
        clock: back.clock
    }

    RadialGradient {
        objectName: "singleTrackGlow"
        width: 480
        height: 480
        x: (back.width - width) / 2 + back.glowX
        y: (back.height - height) / 2 + back.glowY
        visible: trackModel.isSingleTrack
        opacity: back.glowOpacity
        horizontalRadius: 400
        verticalRadius: 400
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.18) }
            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.08) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
}
