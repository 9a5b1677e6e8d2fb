pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects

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
        sourceSize.width: symbol.size * 2
        sourceSize.height: symbol.size * 2
        visible: false
    }
    ColorOverlay {
        anchors.fill: shape
        source: shape
        color: symbol.color
    }
}
