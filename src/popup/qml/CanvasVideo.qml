import QtQuick
import QtMultimedia

// A Canvas video, silent and looping; it plays while it is shown and stops when it goes away.
Item {
    id: canvas

    property url source

    MediaPlayer {
        id: player
        source: canvas.source
        loops: MediaPlayer.Infinite
        videoOutput: output
        // No audio output: the clip stays silent and needs no audio device.
        onSourceChanged: player.play()
        Component.onCompleted: player.play()
    }

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }
}
