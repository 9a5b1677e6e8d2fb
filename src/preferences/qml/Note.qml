pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Theme

// A caption in the secondary colour.
Text {
    width: parent ? parent.width : implicitWidth
    wrapMode: Text.WordWrap
    color: Theme.secondaryText
    font.pixelSize: Theme.captionSize
}
