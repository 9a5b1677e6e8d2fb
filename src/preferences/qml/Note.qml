import QtQuick

// A caption in the secondary colour.
Text {
    width: parent ? parent.width : implicitWidth
    wrapMode: Text.WordWrap
    color: "#98989d"
    font.pixelSize: 11
}
