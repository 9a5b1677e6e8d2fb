import QtQuick

// A symbol from the window's own SVG files, drawn in one colour.
Item {
    id: symbol

    property string name
    property int size: 16
    property color color: "white"

    implicitWidth: size
    implicitHeight: size

    Image {
        id: shape
        anchors.fill: parent
        source: "icons/" + symbol.name + ".svg"
        sourceSize: Qt.size(symbol.size * 2, symbol.size * 2)
        visible: false
    }
    ShaderEffect {
        anchors.fill: shape
        property var source: shape
        property color tint: symbol.color
        fragmentShader: "shaders/tint.frag.qsb"
    }
}
