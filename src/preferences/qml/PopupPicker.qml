pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Murrelow.Theme

// A label and a pop-up menu of choices.
Item {
    id: picker

    property string label
    // [{ <valueRole>, <textRole> }]
    property var options: []
    property string textRole: "text"
    property string valueRole: "value"
    property var value
    signal chosen(var value)

    width: parent ? parent.width : 0
    implicitHeight: 30

    Text {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: picker.label
        color: Theme.text
        font.pixelSize: Theme.bodySize
    }

    ComboBox {
        id: box
        objectName: picker.label
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 220
        height: 28
        font.pixelSize: Theme.bodySize
        model: picker.options
        textRole: picker.textRole
        valueRole: picker.valueRole
        currentIndex: {
            for (let i = 0; i < picker.options.length; ++i)
                if (picker.options[i][picker.valueRole] === picker.value)
                    return i
            return -1
        }
        onActivated: picker.chosen(currentValue)
    }
}
