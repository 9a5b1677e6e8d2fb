import QtQuick
import QtMultimedia

// A Canvas video, silent and looping; it plays while it is shown and stops when it goes away.
Item {
    id: canvas

    property url source
    // A seek back to the start is under way: the clip has not been seen playing since.
    property bool rewinding: false

    // The player's own looping does not restart a clip from the network: at its end the clip
    // seeks back to its first frame and plays again. A seek that did not take (a server without
    // byte ranges ends the clip again at once) reads the clip anew.
    function playFromStart() {
        if (canvas.rewinding) {
            canvas.rewinding = false
            player.source = ""
            player.source = canvas.source
        } else {
            canvas.rewinding = true
            player.setPosition(0)
        }
        player.play()
    }

    onSourceChanged: {
        canvas.rewinding = false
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
        // No audio output: the clip stays silent and needs no audio device.
        onMediaStatusChanged: {
            if (player.mediaStatus === MediaPlayer.EndOfMedia)
                canvas.playFromStart()
        }
        // The seek took once the clip plays from its first half again (a seek that does not
        // take reports the start while stopped).
        onPositionChanged: position => {
            if (canvas.rewinding && player.playbackState === MediaPlayer.PlayingState
                    && position > 0 && position < player.duration / 2)
                canvas.rewinding = false
        }
    }

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }
}
