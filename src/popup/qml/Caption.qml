import QtQuick

// The centre album's title and artist under the centre card, one line each, with their shadow.
Item {
    id: caption

    property string title
    property string artist
    property real titleSize
    property real artistSize
    property real maxWidth

    // Room around the text for the shadow's blur and drop.
    readonly property real shadowRoom: 6

    width: lines.width + 2 * shadowRoom
    height: lines.height + 2 * shadowRoom
    layer.enabled: true
    layer.smooth: true
    layer.effect: ShaderEffect {
        property size point: Qt.size(1 / width, 1 / height)
        property real drop: 2
        property real shadowAlpha: 0.5
        fragmentShader: "shaders/captionshadow.frag.qsb"
    }

    Column {
        id: lines
        x: caption.shadowRoom
        y: caption.shadowRoom
        spacing: 2
        width: Math.min(caption.maxWidth, Math.max(titleText.implicitWidth, artistText.implicitWidth))

        Text {
            id: titleText
            width: lines.width
            text: caption.title
            color: "white"
            font.pixelSize: caption.titleSize
            font.bold: true
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            id: artistText
            width: lines.width
            text: caption.artist
            color: "white"
            font.pixelSize: caption.artistSize
            font.bold: true
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
