pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Popup

// The back of the centre card while the tracklist is open: the Canvas video or the blurred cover
// behind the album's tracks, or, for an album that stands for one track, its plain cover. The
// effects are the module's own baked shaders, and nothing here is made afresh when the back
// turns in: its first frame costs what any other does.
Item {
    id: back

    property PopupViewModel viewModel
    property AnimationClock clock
    property list<string> canvasOrigins
    property string coverSource
    // The card's side: the cover is asked for at the size the card asks for, so the cover the
    // card has decoded serves the back too.
    property real cardSide
    property real glowOpacity
    property real glowX
    property real glowY
    // Drawn hidden once before the first show: every part shows, the single track's glow too.
    property bool preparing: false

    readonly property real cornerRadius: trackModel.isSingleTrack ? 7 : 12
    // The side, in pixels, of the small copy of the media that the blur works on (the layers'
    // texture size).
    readonly property int blurPixels: 128
    readonly property int coverPixels: Math.ceil(2 * back.cardSide * Screen.devicePixelRatio)

    TrackListModel {
        id: trackModel
        objectName: "tracks"
        viewModel: back.viewModel
        clock: back.clock
        canvasOrigins: back.canvasOrigins
    }

    // What lies behind the tracks: the layer of the media (for an album, blurred small by a
    // horizontal and a vertical pass; for a single track, its plain cover) drawn by the backdrop
    // shader, mirrored, dimmed and cut to the rounded corners.
    Item {
        objectName: "backdrop"
        anchors.fill: parent
        layer.enabled: true
        // A single track's cover stays sharp: its layer has the back's own size.
        layer.textureSize: trackModel.isSingleTrack ? "0x0" : "128x128"
        layer.smooth: true
        layer.effect: ShaderEffect {
            property vector2d itemSize: Qt.vector2d(width, height)
            property real cornerRadius: back.cornerRadius
            property real zoom: trackModel.isSingleTrack ? 1 : 1.15
            property real dim: trackModel.isSingleTrack ? 0 : 0.5
            property real vignette: trackModel.isSingleTrack ? 0 : 0.25
            fragmentShader: "shaders/backdrop.frag.qsb"
        }

        Item {
            anchors.fill: parent
            visible: !trackModel.isSingleTrack
            layer.enabled: true
            layer.textureSize: "128x128"
            layer.smooth: true
            layer.effect: ShaderEffect {
                property vector2d direction: Qt.vector2d(0, 1 / back.blurPixels)
                fragmentShader: "shaders/backblur.frag.qsb"
            }

            Item {
                anchors.fill: parent
                layer.enabled: true
                layer.textureSize: "128x128"
                layer.smooth: true
                layer.effect: ShaderEffect {
                    property vector2d direction: Qt.vector2d(1 / back.blurPixels, 0)
                    fragmentShader: "shaders/backblur.frag.qsb"
                }

                // Made only while it shows: the media backend then starts with the first Canvas,
                // not at launch.
                Loader {
                    id: video
                    objectName: "canvasVideo"
                    anchors.fill: parent
                    active: back.visible && !trackModel.isSingleTrack && trackModel.hasVideo
                    source: "CanvasVideo.qml"
                }

                Binding {
                    target: video.item
                    property: "source"
                    value: trackModel.videoUrl
                    when: video.item !== null
                }

                Connections {
                    target: video.item as CanvasVideo
                    function onFailed(file: url, reason: string) {
                        trackModel.videoFailed(file, reason)
                    }
                }

                // Stays until the video has a picture, and comes back when it fails.
                Image {
                    objectName: "blurredCover"
                    anchors.fill: parent
                    visible: !((video.item as CanvasVideo)?.frameShown ?? false)
                    source: back.visible && !trackModel.isSingleTrack && visible
                            ? back.coverSource : ""
                    sourceSize.width: back.coverPixels
                    sourceSize.height: back.coverPixels
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: false
                    smooth: true
                    mipmap: true
                }
            }
        }

        Image {
            id: singleCover
            objectName: "singleTrackCover"
            anchors.fill: parent
            visible: trackModel.isSingleTrack
            source: back.visible && visible ? back.coverSource : ""
            sourceSize.width: back.coverPixels
            sourceSize.height: back.coverPixels
            fillMode: Image.PreserveAspectFit
            asynchronous: false
            smooth: true
            mipmap: true
        }
    }

    TrackListBack {
        anchors.fill: parent
        visible: !trackModel.isSingleTrack
        tracks: trackModel
        clock: back.clock
    }

    ShaderEffect {
        objectName: "singleTrackGlow"
        anchors.fill: parent
        visible: (trackModel.isSingleTrack || back.preparing) && opacity > 0
        opacity: back.preparing ? 1 : back.glowOpacity
        property vector2d itemSize: Qt.vector2d(width, height)
        property real cornerRadius: back.cornerRadius
        property vector2d glowOffset: Qt.vector2d(back.glowX, back.glowY)
        fragmentShader: "shaders/backglow.frag.qsb"
    }
}
