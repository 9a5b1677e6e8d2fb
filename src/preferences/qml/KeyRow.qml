pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Theme

// A title and a recorder field of 160 x 28.
Item {
    id: row

    property string title
    property bool singleKey
    property int keyCode
    property int modifiers
    signal taken(int keyCode, int modifiers)

    width: parent ? parent.width : 0
    implicitHeight: 28

    Text {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        color: Theme.text
        font.pixelSize: Theme.bodySize
    }

    KeyRecorder {
        objectName: row.title
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 160
        height: 28
        singleKey: row.singleKey
        keyCode: row.keyCode
        modifiers: row.modifiers
        onTaken: (keyCode, modifiers) => row.taken(keyCode, modifiers)
    }
}
