pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Theme

// A title with its help text, and a switch without a label.
Item {
    id: row

    property string title
    property string help
    property bool checked
    signal toggled(bool on)

    width: parent ? parent.width : 0
    implicitHeight: Math.max(texts.implicitHeight, toggle.implicitHeight)

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            text: row.title
            color: Theme.text
            font.pixelSize: Theme.bodySize
        }
        Note {
            text: row.help
        }
    }

    TintedSwitch {
        id: toggle
        objectName: row.title
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        padding: 0
        checked: row.checked
        onToggled: row.toggled(checked)
    }
}
