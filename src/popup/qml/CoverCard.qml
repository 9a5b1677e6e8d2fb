pragma ComponentBehavior: Bound
import QtQuick

// One card's face, turned and pinched as the slot model says, with its shadow.
Item {
    id: card

    required property int index
    required property string albumId
    required property string title
    required property string artist
    required property string coverSource
    required property real cardX
    required property real cardY
    required property real cardZ
    required property matrix4x4 frontTransform
    required property real frontOpacity
    required property real taper
    required property real innerOnLeft
    required property real blur
    required property real borderAlpha
    required property real shadowAlpha
    required property real shadowRadius
    required property real shadowOffset
    required property real glowOpacity
    required property real glowX
    required property real glowY
    required property bool takesPointer

    property real side

    signal clicked(int row)

    z: cardZ

    Item {
        id: front
        objectName: "front-" + card.albumId
        x: card.cardX
        y: card.cardY
        width: card.side
        height: card.side
        opacity: card.frontOpacity
        visible: card.frontOpacity > 0
        transform: Matrix4x4 {
            matrix: card.frontTransform
        }

        // The shadow reaches past the card by twice its radius and the card's corner radius.
        ShaderEffect {
            readonly property real reach: 2 * card.shadowRadius + 4
            readonly property real soft: 3 * card.shadowRadius + 8
            property real shadowAlpha: card.shadowAlpha
            property size softEdge: Qt.size(soft / width, soft / height)

            x: -reach
            y: card.shadowOffset - reach
            width: card.side + 2 * reach
            height: card.side + 2 * reach
            visible: card.shadowAlpha > 0.001
            fragmentShader: "shaders/cardshadow.frag.qsb"
        }

        Item {
            id: face
            anchors.fill: parent
            Accessible.name: card.title + ", " + card.artist
            layer.enabled: true
            layer.smooth: true
            layer.effect: ShaderEffect {
                property size cardSize: Qt.size(card.side, card.side)
                property real taper: card.taper
                property real innerOnLeft: card.innerOnLeft
                property real blurRadius: card.blur
                property real cornerRadius: 4
                property real borderAlpha: card.borderAlpha
                property real glowOpacity: card.glowOpacity
                property point glowOffset: Qt.point(card.glowX, card.glowY)
                fragmentShader: "shaders/wedge.frag.qsb"
            }

            Column {
                anchors.centerIn: parent
                width: parent.width - 24
                spacing: 6
                visible: card.coverSource === ""
                Text {
                    width: parent.width
                    text: card.title
                    color: "white"
                    font.pixelSize: 13
                    font.bold: true
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Text {
                    width: parent.width
                    text: card.artist
                    color: "white"
                    opacity: 0.8
                    font.pixelSize: 10
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }

            Image {
                anchors.fill: parent
                visible: card.coverSource !== ""
                source: card.coverSource
                // Decoded at twice the pixels it covers at rest, sharp while it turns and tilts,
                // rather than whole: nine cards' worth of pixels is what the panel holds.
                sourceSize.width: Math.ceil(2 * card.side * Screen.devicePixelRatio)
                sourceSize.height: Math.ceil(2 * card.side * Screen.devicePixelRatio)
                fillMode: Image.PreserveAspectCrop
                asynchronous: false
                smooth: true
                mipmap: true
            }
        }

        MouseArea {
            anchors.fill: parent
            enabled: card.takesPointer
            onClicked: card.clicked(card.index)
        }
    }
}
