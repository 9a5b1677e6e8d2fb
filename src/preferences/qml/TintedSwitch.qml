pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Murrelow.Theme

// A switch tinted white 0.2 when on.
Switch {
    id: control

    indicator: Rectangle {
        implicitWidth: 38
        implicitHeight: 22
        x: control.text ? control.width - width - control.rightPadding : control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? Theme.switchTrackOn : Theme.switchTrackOff
        border.color: control.checked ? Theme.switchBorderOn : Theme.switchBorderOff

        Rectangle {
            width: 18
            height: 18
            radius: 9
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: control.checked ? Theme.switchKnobOn : Theme.switchKnobOff
        }
    }
    contentItem: Text {
        text: control.text
        color: Theme.text
        font.pixelSize: Theme.bodySize
        verticalAlignment: Text.AlignVCenter
        rightPadding: control.indicator.width + control.spacing
    }
}
