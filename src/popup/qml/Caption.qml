import QtQuick
import Qt5Compat.GraphicalEffects

// The centre album's title and artist under the centre card, one line each.
Column {
    id: caption

    property string title
    property string artist
    property real titleSize
    property real artistSize
    property real maxWidth

    spacing: 2
    width: Math.min(maxWidth, Math.max(titleText.implicitWidth, artistText.implicitWidth))
    layer.enabled: true
    layer.effect: DropShadow {
        radius: 4
        samples: 9
        verticalOffset: 2
        color: Qt.rgba(0, 0, 0, 0.5)
    }

    Text {
        id: titleText
        width: caption.width
        text: caption.title
        color: "white"
        font.pixelSize: caption.titleSize
        font.bold: true
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }
    Text {
        id: artistText
        width: caption.width
        text: caption.artist
        color: "white"
        font.pixelSize: caption.artistSize
        font.bold: true
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }
}
