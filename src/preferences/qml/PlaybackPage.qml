import QtQuick
import QtQuick.Controls.Basic
import Murrelow.Preferences

FormPage {
    id: page

    readonly property var settings: controller ? controller.settings : null
    readonly property bool spotify: settings !== null && settings.musicServiceKind === Choice.MusicServiceKind.spotify
    readonly property int source: settings ? settings.showOnOpen : -1

    FormSection {
        SegmentedPicker {
            label: "Music service"
            options: [{ value: Choice.MusicServiceKind.appleMusic, text: "Apple Music" },
                      { value: Choice.MusicServiceKind.spotify, text: "Spotify" }]
            value: page.settings ? page.settings.musicServiceKind : -1
            onChosen: value => page.controller.setMusicServiceKind(value)
        }
        Note {
            visible: page.controller ? page.controller.restartNoteVisible : false
            text: "Restart is recommended after switching music service."
        }
    }

    FormSection {
        visible: page.spotify
        header: "Spotify"

        Item {
            width: parent.width
            implicitHeight: loginButton.implicitHeight
            readonly property bool loggedIn: page.controller ? page.controller.spotifyLoggedIn : false

            Text {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: parent.loggedIn ? "Logged in to Spotify" : "Not logged in"
                color: "white"
                font.pixelSize: 13
            }
            Button {
                id: loginButton
                height: 28
                font.pixelSize: 13
                objectName: "spotifyLogin"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: parent.loggedIn ? "Log out" : "Log in with Spotify"
                onClicked: parent.loggedIn ? page.controller.logOutOfSpotify()
                                           : page.controller.logInToSpotify()
            }
        }

        Item {
            width: parent.width
            implicitHeight: usernameField.implicitHeight
            readonly property bool plain: page.controller ? page.controller.showSpotifyUsername : false

            TextField {
                id: usernameField
                objectName: "spotifyUsername"
                anchors.left: parent.left
                anchors.right: eye.left
                anchors.rightMargin: 8
                height: 28
                placeholderText: "Spotify username"
                font.pixelSize: 13
                echoMode: parent.plain ? TextInput.Normal : TextInput.Password
                text: page.settings ? page.settings.spotifyUsername : ""
                onTextEdited: page.controller.setSpotifyUsername(text)
            }
            ToolButton {
                id: eye
                objectName: "spotifyUsernameEye"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                width: 28
                height: 28
                background: null
                contentItem: SymbolImage {
                    name: parent.parent.plain ? "eye.slash" : "eye"
                    size: 16
                    color: "#98989d"
                }
                onClicked: page.controller.toggleShowSpotifyUsername()
            }
        }

        Note {
            text: "Your Spotify username (the long ID, not your display name). Find it in the Spotify app: click your profile picture, then Account — the username is shown there."
        }
    }

    FormSection {
        SegmentedPicker {
            label: "Browse"
            options: page.controller ? page.controller.browseOptions : []
            value: page.source
            onChosen: value => page.controller.setShowOnOpen(value)
        }
        Loader {
            width: parent.width
            active: page.source === Choice.ShowOnOpenSource.dedicatedPlaylist
            visible: active
            sourceComponent: PopupPicker {
                label: "Playlist"
                options: page.controller.playlists
                textRole: "name"
                valueRole: "id"
                value: page.settings.dedicatedPlaylistID
                onChosen: value => page.controller.setDedicatedPlaylistID(value)
                Component.onCompleted: page.controller.playlistPickerShown()
            }
        }
        Note {
            visible: page.source !== Choice.ShowOnOpenSource.recentlyPlayed
            text: "The full tracklist is only available in Library mode. In Playlist and Liked Songs, pinching a track shows its cover art instead."
        }
    }

    FormSection {
        SegmentedPicker {
            label: "Start albums"
            options: [{ value: Choice.PlaybackOrder.inOrder, text: "From the first song" },
                      { value: Choice.PlaybackOrder.shuffled, text: "Shuffled" }]
            value: page.settings ? page.settings.playbackOrder : -1
            onChosen: value => page.controller.setPlaybackOrder(value)
        }
    }
}
