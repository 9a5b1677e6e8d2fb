pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Popup
import Murrelow.Theme

// The panel's content: the glass of window mode behind the root view. Qt cannot sample what lies
// behind the window, so the glass is a faint translucent plate with a thin light inner stroke.
// While it fades, the content is drawn into a layer first, so that it fades as one picture: the
// cards stacked behind one another never show through the one in front. The layer stays while the
// panel is hidden: a show's fade then draws into the one its last fade left, where making it anew
// (a multisampled texture the size of the panel) held the first visible frame back.
Item {
    id: content

    required property PanelGlass glass
    required property int samples

    layer.enabled: opacity < 1 || Window.visibility === Window.Hidden
    layer.samples: samples

    Rectangle {
        objectName: "glass"
        anchors.fill: parent
        visible: content.glass.shown
        radius: content.glass.radius
        antialiasing: true
        color: Theme.glassFill
        border.width: 1
        border.color: Theme.glassStroke
    }
}
