import QtQuick
import QtQuick.Controls.Basic

// A switch tinted white 0.2 when on.
Switch {
    id: control

    indicator: Rectangle {
        implicitWidth: 38
        implicitHeight: 22
        x: control.text ? control.width - width - control.rightPadding : control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? "#333333" : "#232325"
        border.color: control.checked ? "#6e6e73" : "#3a3a3c"

        Rectangle {
            width: 18
            height: 18
            radius: 9
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: control.checked ? "white" : "#b8b8bd"
        }
    }
    contentItem: Text {
        text: control.text
        color: "white"
        font.pixelSize: 13
        verticalAlignment: Text.AlignVCenter
        rightPadding: control.indicator.width + control.spacing
    }
}
