import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Dialogs"

// Where reports are mailed and how: through the device maker's mail service
// or the workshop's own SMTP server. Accepting stores the values, "Löschen"
// resets them to the defaults.
Item {
    id: page

    // The texts of the form, keyed by their settings name.
    readonly property var fields: [
        { "key": "mailRecipient", "label": qsTr("Empfänger"), "server": false },
        { "key": "mailHost", "label": qsTr("Server"), "server": true },
        { "key": "mailPort", "label": qsTr("Port"), "server": true },
        { "key": "mailFrom", "label": qsTr("Absender"), "server": true },
        { "key": "mailUser", "label": qsTr("Benutzer"), "server": true },
        { "key": "mailPW", "label": qsTr("Passwort"), "server": true }
    ]

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("E-Mail"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
        navigationBar.acceptAction = function() { page.save() }
        load()
    }

    function load() {
        ownServer.checked = Settings.mailUseCustomSettings !== 0
        deviceService.checked = !ownServer.checked
        for (var i = 0; i < inputs.count; ++i)
            inputs.itemAt(i).text = String(Settings[fields[i].key])
    }

    function save() {
        for (var i = 0; i < inputs.count; ++i) {
            var text = inputs.itemAt(i).text
            Settings[fields[i].key] = fields[i].key === "mailPort" ? parseInt(text) : text
        }
        Settings.mailUseCustomSettings = ownServer.checked ? 1 : 0
        Settings.saveMailSettings()
        Vyx5Loader.back()
    }

    Row {
        id: modes
        x: 10
        y: 10
        spacing: 20

        RadioButton {
            id: deviceService
            objectName: "mailDeviceService"
            text: qsTr("Geräte-Service")
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
        }
        RadioButton {
            id: ownServer
            objectName: "mailOwnServer"
            text: qsTr("Eigener Server")
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
        }
        Button {
            objectName: "mailClear"
            width: 150
            height: 47
            text: qsTr("Löschen")
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            onClicked: { Settings.clearMailSettings(); page.load() }
        }
    }

    Grid {
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.top: modes.bottom
        anchors.topMargin: 10
        columns: 3
        rowSpacing: 4
        columnSpacing: 20

        Repeater {
            id: inputs
            model: page.fields
            Vyx5FormField {
                objectName: modelData.key
                label: modelData.label
                enabled: !modelData.server || ownServer.checked
                inputMethodHints: modelData.key === "mailPort" ? Qt.ImhDigitsOnly
                                  : modelData.key === "mailPW" ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                                  : Qt.ImhNone
                validator: modelData.key === "mailPort" ? portValidator : null
                hint: modelData.key === "mailPort" ? qsTr("1 bis 65535") : ""
                // The defaults ("smtp.", 587) are replaced by typing.
                selectDefault: modelData.key === "mailHost" || modelData.key === "mailPort"
                echoMode: modelData.key === "mailPW" ? TextInput.Password : TextInput.Normal
                revealable: modelData.key === "mailPW"
            }
        }
    }

    IntValidator {
        id: portValidator
        bottom: 1
        top: 65535
    }
}
