import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Dialogs"

// The device users: rename a row, type a name into the last (empty) row to
// add a user, remove users other than the default and the logged-in one,
// and set, change or remove passwords. The page has no accept: a name typed
// without the keyboard's enter is kept however the page is left.
Item {
    id: userView

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Benutzer"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
    }

    // Counts the password dialogs run: the rows ask again whether their user
    // has a password (the model says nothing when one changes).
    property int passwordEdits: 0

    function editPassword(userId, remove) {
        passwordDialog.createObject(userView, {
            "userId": userId,
            "remove": remove,
            "hasPassword": userModel.hasUserPassword(userId)
        }).open()
    }

    ListView {
        id: users
        anchors.fill: parent
        anchors.margins: 10
        clip: true
        spacing: 6
        model: userModel
        delegate: Row {
            spacing: 8
            Vyx5TextField {
                objectName: "userName" + index
                width: Config.textInputWidth
                placeholderText: qsTr("Benutzer")
                text: model.display
                readOnly: index === 0
                maximumLength: 25
                // Renames the user when the text differs from the stored name;
                // a rename that is not saved shows the stored name again.
                function commit() {
                    if (index > 0 && text !== model.display && !userModel.alterUser(index, text))
                        text = Qt.binding(function() { return model.display })
                }
                onEditingFinished: commit()
                // Only the field being typed in: a removed row's goes unsaved.
                Component.onDestruction: if (activeFocus) commit()
            }
            Button {
                objectName: "removeUser" + index
                text: qsTr("Entfernen")
                height: Config.textInputHeight
                // Greyed rather than hidden, so that every row's buttons line up.
                enabled: index > 0 && index !== userModel.CurrentUserId
                onClicked: userModel.removeUser(index)
            }
            Button {
                objectName: "userPassword" + index
                text: qsTr("Passwort")
                height: Config.textInputHeight
                onClicked: userView.editPassword(index, false)
            }
            Button {
                objectName: "removePassword" + index
                text: qsTr("Passwort entfernen")
                height: Config.textInputHeight
                // Greyed for a user without a password: nothing to remove.
                enabled: userView.passwordEdits >= 0 && userModel.hasUserPassword(index)
                onClicked: userView.editPassword(index, true)
            }
        }
        // The row for a new user.
        footer: Vyx5TextField {
            objectName: "newUserName"
            width: Config.textInputWidth
            placeholderText: qsTr("Neuer Benutzer")
            maximumLength: 25
            // Adds the typed name as a new user.
            function commit() {
                if (text !== "" && userModel.alterUser(userModel.UserCount, text))
                    text = ""
            }
            onEditingFinished: commit()
            Component.onDestruction: if (activeFocus) commit()
        }
    }

    Component {
        id: passwordDialog
        Vyx5Dialog {
            id: dialog
            objectName: "passwordDialog"
            property int userId: 0
            property bool remove: false
            property bool hasPassword: false
            title: remove ? qsTr("Passwort entfernen") : qsTr("Passwort")
            dialogIconChar: "i"
            cancelButton: true
            height: 330
            property string oldPassword: ""
            property string newPassword1: ""
            property string newPassword2: ""

            contentComponent: Column {
                spacing: 8
                // Return leads to the next shown field; in the last it accepts.
                Vyx5TextField {
                    objectName: "oldPasswordField"
                    visible: dialog.hasPassword
                    width: Config.textInputWidth + 90
                    placeholderText: qsTr("Altes Passwort")
                    echoMode: TextInput.Password
                    revealable: true
                    onTextChanged: dialog.oldPassword = text
                    onAccepted: dialog.remove ? dialog.confirm() : newPasswordField.forceActiveFocus()
                }
                Vyx5TextField {
                    id: newPasswordField
                    objectName: "newPasswordField"
                    visible: !dialog.remove
                    width: Config.textInputWidth + 90
                    placeholderText: qsTr("Neues Passwort")
                    echoMode: TextInput.Password
                    revealable: true
                    onTextChanged: dialog.newPassword1 = text
                    onAccepted: repeatPasswordField.forceActiveFocus()
                }
                Vyx5TextField {
                    id: repeatPasswordField
                    objectName: "repeatPasswordField"
                    visible: !dialog.remove
                    width: Config.textInputWidth + 90
                    placeholderText: qsTr("Passwort wiederholen")
                    echoMode: TextInput.Password
                    revealable: true
                    onTextChanged: dialog.newPassword2 = text
                    onAccepted: dialog.confirm()
                }
            }

            // What to check after a refused change.
            function failureReason() {
                if (remove || (hasPassword && !userModel.verifyUserPassword(userId, oldPassword)))
                    return hasPassword ? qsTr("Das alte Passwort ist falsch.") : ""
                return qsTr("Das neue Passwort ist leer oder die Wiederholung stimmt nicht überein.")
            }

            // A change that the card refused is said by the main view, not
            // taken for a wrong password.
            onAccepted: {
                var notSaved = false
                var noteNotSaved = function() { notSaved = true }
                Settings.saveFailed.connect(noteNotSaved)
                var done = remove ? userModel.resetUserPassword(userId, oldPassword)
                         : hasPassword ? userModel.changeUserPassword(userId, oldPassword, newPassword1, newPassword2)
                         : userModel.setUserPassword(userId, newPassword1, newPassword2)
                Settings.saveFailed.disconnect(noteNotSaved)
                userView.passwordEdits++
                if (!done && !notSaved)
                    failed.createObject(userView, { "reason": failureReason() }).open()
                destroy()
            }
            onRejected: destroy()
        }
    }

    Component {
        id: failed
        Vyx5Dialog {
            objectName: "passwordFailedDialog"
            property string reason: ""
            title: qsTr("Information")
            dialogIconChar: "i"
            text: qsTr("Das Passwort wurde nicht geändert.") + (reason !== "" ? "\n\n" + reason : "")
            onAccepted: destroy()
        }
    }
}
