pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Preferences

// A page of the settings window: its sections in a column that scrolls without indicators.
Flickable {
    id: page

    required property PreferencesController controller
    readonly property SettingsStore settings: controller.settings
    default property alias sections: column.data

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 32
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: column
        x: 16
        y: 16
        width: page.width - 32
        spacing: 18
    }
}
