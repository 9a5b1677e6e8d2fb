pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Murrelow.Preferences
import Murrelow.Theme

FormPage {
    id: page

    readonly property bool spotify: settings.musicServiceKind === Choice.MusicServiceKind.spotify
    readonly property int source: settings.showOnOpen

    FormSection {
        SegmentedPicker {
            label: "Music service"
            options: [{ value: Choice.MusicServiceKind.appleMusic, text: "Apple Music" },
                      { value: Choice.MusicServiceKind.spotify, text: "Spotify" }]
            value: page.settings.musicServiceKind
            onChosen: value => page.controller.setMusicServiceKind(value)
        }
        Note {
            visible: page.controller.restartNoteVisible
            text: "Restart is recommended after switching music service."
        }
    }

    FormSection {
        visible: page.spotify
        header: "Spotify"

        Item {
            id: loginRow
            width: parent.width
            implicitHeight: loginButton.implicitHeight
            readonly property bool loggedIn: page.controller.spotifyAccount.spotifyLoggedIn

            Text {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: loginRow.loggedIn ? "Logged in to Spotify" : "Not logged in"
                color: Theme.text
                font.pixelSize: Theme.bodySize
            }
            Button {
                id: loginButton
                height: 28
                font.pixelSize: Theme.bodySize
                objectName: "spotifyLogin"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: loginRow.loggedIn ? "Log out" : "Log in with Spotify"
                onClicked: loginRow.loggedIn ? page.controller.spotifyAccount.logOutOfSpotify()
                                             : page.controller.spotifyAccount.logInToSpotify()
            }
        }

        Item {
            id: usernameRow
            width: parent.width
            implicitHeight: usernameField.implicitHeight
            readonly property bool plain: page.controller.spotifyAccount.showSpotifyUsername

            TextField {
                id: usernameField
                objectName: "spotifyUsername"
                anchors.left: parent.left
                anchors.right: eye.left
                anchors.rightMargin: 8
                height: 28
                placeholderText: "Spotify username"
                font.pixelSize: Theme.bodySize
                echoMode: usernameRow.plain ? TextInput.Normal : TextInput.Password
                text: page.settings.spotifyUsername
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
                    name: usernameRow.plain ? "eye.slash" : "eye"
                    size: 16
                    color: Theme.secondaryText
                }
                onClicked: page.controller.spotifyAccount.toggleShowSpotifyUsername()
            }
        }

        Note {
            text: "Your Spotify username (the long ID, not your display name). Find it in the Spotify app: click your profile picture, then Account — the username is shown there."
        }
    }

    FormSection {
        SegmentedPicker {
            label: "Browse"
            options: page.controller.browseOptions
            value: page.source
            onChosen: value => page.controller.setShowOnOpen(value)
        }
        // Made each time it comes on screen.
        Repeater {
            model: page.source === Choice.ShowOnOpenSource.dedicatedPlaylist ? 1 : 0
            delegate: PopupPicker {
                label: "Playlist"
                options: page.controller.playlistPicker.playlists
                textRole: "name"
                valueRole: "id"
                value: page.settings.dedicatedPlaylistID
                onChosen: value => page.controller.setDedicatedPlaylistID(value)
                Component.onCompleted: page.controller.playlistPicker.load()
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
            value: page.settings.playbackOrder
            onChosen: value => page.controller.setPlaybackOrder(value)
        }
    }
}
