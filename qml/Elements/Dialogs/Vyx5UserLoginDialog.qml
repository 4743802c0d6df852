import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config

// Chooses the user to log in: a password when the user has one, else the
// choice to stay logged in. A wrong password keeps the dialog open.
Vyx5Dialog {
    id: dialog
    objectName: "userLoginDialog"
    title: qsTr("Benutzeranmeldung")
    dialogIconChar: "i"
    height: 330
    // A read may cost a password hash: taken from the change signal only.
    property bool hasPassword: false
    property string password: ""
    property bool stay: false
    property bool wrongPassword: false
    // True once a user is logged in through this dialog.
    signal loggedIn()

    Component.onCompleted: {
        hasPassword = userModel.SelectedUserHasPw
        stay = userModel.StayLoggedIn
    }
    Connections {
        target: userModel
        function onSelectedUserHasPwChanged(hasPw) { dialog.hasPassword = hasPw }
    }

    contentComponent: Column {
        spacing: 10
        ComboBox {
            objectName: "userBox"
            width: Config.textInputWidth
            model: userModel
            textRole: "display"
            currentIndex: userModel.SelectedUserId
            // User names as typed, markup included.
            delegate: ItemDelegate {
                id: userEntry
                width: parent.width
                highlighted: ListView.isCurrentItem
                contentItem: Text {
                    text: model.display
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    font: userEntry.font
                    color: Config.Gray6
                }
            }
            onActivated: userModel.SelectedUserId = index
        }
        Vyx5TextField {
            objectName: "passwordField"
            visible: dialog.hasPassword
            width: Config.textInputWidth + 90
            placeholderText: qsTr("Passwort")
            echoMode: TextInput.Password
            revealable: true
            onTextChanged: dialog.password = text
            onAccepted: dialog.confirm()
        }
        CheckBox {
            objectName: "stayLoggedInBox"
            visible: !dialog.hasPassword
            text: qsTr("Angemeldet bleiben")
            checked: userModel.StayLoggedIn
            onToggled: dialog.stay = checked
        }
        Text {
            visible: dialog.wrongPassword
            text: qsTr("Ungültiges Passwort eingegeben.")
            color: "red"
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
        }
    }

    onAccepted: {
        if (hasPassword && !userModel.verifyUserPassword(userModel.SelectedUserId, password)) {
            wrongPassword = true
            open()
            return
        }
        if (!hasPassword)
            userModel.StayLoggedIn = stay
        userModel.activateSelectedUser()
        loggedIn()
    }
}
