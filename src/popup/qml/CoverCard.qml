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
    // No item above the card is faded.
    property bool drawnOpaque: true
    readonly property real cornerRadius: 4
    // A blur under a quarter of a point does not show (the cards beside the centre have a tenth);
    // such a card takes one sample a pixel.
    readonly property bool blurred: blur >= 0.25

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
                property real cornerRadius: card.cornerRadius
                property real borderAlpha: card.borderAlpha
                property real glowOpacity: card.glowOpacity
                property point glowOffset: Qt.point(card.glowX, card.glowY)
                // Past the seam, so that no pixel between the two is left out.
                property real middleInset: middle.visible ? card.cornerRadius + 2 : 0
                fragmentShader: card.blurred ? "shaders/wedge-blurred.frag.qsb"
                                             : "shaders/wedge.frag.qsb"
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
                id: cover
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

        // The middle of a card that shows its cover, inside the corners and the border, drawn
        // again from the same layer without blending: the scene graph then draws it front to
        // back with depth, and nothing it covers (the cards behind, the same pixels of the card's
        // own layer) is shaded. While the card or the view is faded the card is drawn in one
        // piece, so that its seam is never blended twice.
        ShaderEffect {
            id: middle

            property var source: face
            property size cardSize: Qt.size(card.side, card.side)
            property real taper: card.taper
            property real innerOnLeft: card.innerOnLeft
            property real blurRadius: card.blur
            property real glowOpacity: card.glowOpacity
            property point glowOffset: Qt.point(card.glowX, card.glowY)
            property real middleInset: card.cornerRadius
            // In the uniforms the card's shaders share; the middle has no corners or border.
            property real cornerRadius: card.cornerRadius
            property real borderAlpha: 0

            anchors.fill: parent
            visible: card.frontOpacity === 1 && card.drawnOpaque && cover.visible
                     && cover.status === Image.Ready
            blending: false
            vertexShader: "shaders/wedge-middle.vert.qsb"
            fragmentShader: card.blurred ? "shaders/wedge-middle-blurred.frag.qsb"
                                         : "shaders/wedge-middle.frag.qsb"
        }

        MouseArea {
            anchors.fill: parent
            enabled: card.takesPointer
            onClicked: card.clicked(card.index)
        }
    }
}
