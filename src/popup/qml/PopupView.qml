pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Popup

// The popup's root: the cover flow inside the margins of the window mode and, while there are no
// albums, the loading indicator or the load error over it.
Item {
    id: root

    required property PopupViewModel viewModel
    required property SettingsStore settings
    required property FeatureRegistry registry
    required property AnimationClock clock
    // Origins besides https that may serve Canvas videos (tests).
    property list<string> canvasOrigins
    // Set for one frame drawn hidden before the first show: the card back is drawn too, so that
    // the first tracklist finds its effects ready.
    property bool preparing: false

    anchors.fill: parent

    PopupViewLayout {
        id: layout
        viewModel: root.viewModel
        settings: root.settings
    }

    CoverFlowView {
        objectName: "coverFlow"
        anchors.fill: parent
        anchors.leftMargin: layout.horizontalMargin
        anchors.rightMargin: layout.horizontalMargin
        anchors.topMargin: layout.verticalMargin
        anchors.bottomMargin: layout.verticalMargin
        viewModel: root.viewModel
        settings: root.settings
        registry: root.registry
        clock: root.clock
        canvasOrigins: root.canvasOrigins
    }

    Loader {
        id: preparedBack
        active: root.preparing
        anchors.centerIn: parent
        width: 500
        height: 500
        source: "CardBack.qml"
    }
    Binding {
        target: preparedBack.item
        property: "viewModel"
        value: root.viewModel
        when: preparedBack.item !== null
    }
    Binding {
        target: preparedBack.item
        property: "clock"
        value: root.clock
        when: preparedBack.item !== null
    }
    Binding {
        target: preparedBack.item
        property: "preparing"
        value: true
        when: preparedBack.item !== null
    }

    LoadingIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: layout.showsLoading
        clock: root.clock
    }

    Text {
        objectName: "loadError"
        anchors.centerIn: parent
        width: parent.width - 64
        visible: layout.errorText !== ""
        text: layout.errorText
        color: "white"
        opacity: 0.85
        font.pixelSize: 11
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}
