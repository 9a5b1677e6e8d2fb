import QtQuick
import QtMultimedia
import Murrelow.Popup

// A Canvas video, silent and looping, from the local file it was fetched to; it plays while it
// is shown and stops when it goes away.
Item {
    id: canvas

    property url source
    // The player has handed the output a picture: until then the back shows the cover.
    readonly property bool frameShown: firstFrame.shown

    // The player could not play `file`.
    signal failed(url file, string reason)

    onSourceChanged: {
        player.source = canvas.source
        player.play()
    }
    Component.onCompleted: {
        player.source = canvas.source
        player.play()
    }

    MediaPlayer {
        id: player
        videoOutput: output
        // A local file: the loop seeks back to its start without reading the clip anew.
        loops: MediaPlayer.Infinite
        // No audio output: the clip stays silent and needs no audio device.
        onErrorOccurred: (error, errorString) => canvas.failed(player.source, errorString)
    }

    VideoOutput {
        id: output
        objectName: "canvasOutput"
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }

    FirstVideoFrame {
        id: firstFrame
        videoSink: output.videoSink
    }
}
