import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config
import ".."

// Asks for the passphrase of the chosen access point; accepted(passphrase)
// hands it over.
Vyx5Dialog {
    id: dialog
    objectName: "wlanPasswordDialog"
    property string passphrase: ""
    signal passphraseAccepted(string passphrase)

    width: 620
    // Fits above the on-screen keyboard.
    height: 260
    title: qsTr("WLAN-Passwort")
    cancelButton: true
    onAboutToShow: passphrase = ""
    onAccepted: passphraseAccepted(passphrase)

    contentComponent: Component {
        Column {
            spacing: 16
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTr("WLAN-Passwort (Sicherheitsschlüssel) für Drahtlosnetzwerk eingeben.")
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
                color: Config.Gray6
            }
            Vyx5TextField {
                objectName: "wlanPasswordInput"
                width: parent.width
                maximumLength: 63
                text: dialog.passphrase
                onTextChanged: dialog.passphrase = text
                onAccepted: dialog.confirm()
                placeholderText: qsTr("WLAN-Passwort")
                echoMode: TextInput.Password
                revealable: true
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
            }
        }
    }
}
