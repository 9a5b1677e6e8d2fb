pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Preferences

FormPage {
    id: page

    FormSection {
        SwitchRow {
            title: "Album caption"
            help: "Show the album and artist under the centre cover."
            checked: page.settings.showAlbumText
            onToggled: on => page.controller.setShowAlbumText(on)
        }
        SwitchRow {
            title: "Hover details"
            help: "Show details when hovering the centre cover."
            checked: page.settings.inspectorEnabled
            onToggled: on => page.controller.setInspectorEnabled(on)
        }
        SegmentedPicker {
            label: "Look"
            options: [{ value: Choice.WindowMode.window, text: "Glass window" },
                      { value: Choice.WindowMode.windowless, text: "Cards only" }]
            value: page.settings.windowMode
            onChosen: value => page.controller.setWindowMode(value)
        }
        SegmentedPicker {
            label: "View size"
            options: [{ value: Choice.ViewSize.small, text: "Small" },
                      { value: Choice.ViewSize.medium, text: "Medium" },
                      { value: Choice.ViewSize.big, text: "Big" }]
            value: page.settings.viewSize
            onChosen: value => page.controller.setViewSize(value)
        }
    }
}
