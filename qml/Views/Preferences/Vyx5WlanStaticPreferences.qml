import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "qrc:/js/IpAddress.js" as IpAddress
import "../../Elements/Dialogs"

// The static addresses of the WLAN. Each entry must be a dotted address; the
// four that are needed may stay unset ("0.0.0.0") only when the user says so.
Item {
    id: page
    objectName: "wlanStaticPreferences"

    readonly property var fields: [
        { "key": "ipAddr", "label": qsTr("VYX-V-IP-Adresse") },
        { "key": "netmask", "label": qsTr("Netzwerkmaske") },
        { "key": "stdGateway", "label": qsTr("Standard-Gateway") },
        { "key": "favoredDns", "label": qsTr("Bevorzugter DNS-Server") },
        { "key": "optionalDns", "label": qsTr("Alternativer DNS-Server") }
    ]

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Einstellungen") + " - " + qsTr("Schnittstellen") + " - " + qsTr("WLAN"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
        navigationBar.acceptAction = function() { page.save() }
        navigationBar.infoAction = function() { help.open() }
    }
    Component.onDestruction: closeDialogs()

    function closeDialogs() {
        formatDialog.close()
        unsetQuestion.close()
        help.close()
    }

    function save() {
        for (var i = 0; i < 4; ++i) {
            if (inputs.itemAt(i).text === "0.0.0.0") {
                unsetQuestion.open()
                return
            }
        }
        for (var j = 0; j < inputs.count; ++j)
            Settings[fields[j].key] = inputs.itemAt(j).text
        Settings.saveNetworkSettings()
        Vyx5Loader.back()
    }

    Connections {
        target: Vyx5Loader
        function onAboutToChange() { page.closeDialogs() }
    }

    Grid {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 10
        columns: 3
        rowSpacing: 6
        columnSpacing: 20

        Repeater {
            id: inputs
            model: page.fields
            Vyx5FormField {
                id: field
                // The last entry that passed the check.
                property string lastValid: String(Settings[modelData.key])
                objectName: modelData.key
                label: modelData.label
                text: lastValid
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                // Digits and dots only, as long as an address can be.
                validator: RegularExpressionValidator { regularExpression: /[0-9.]{0,15}/ }
                onEditingFinished: {
                    if (IpAddress.isValid(text)) {
                        lastValid = text
                        return
                    }
                    text = lastValid
                    Qt.inputMethod.hide()
                    if (!formatDialog.opened)
                        formatDialog.open()
                }
            }
        }
    }

    Vyx5Dialog {
        id: formatDialog
        objectName: "addressFormatDialog"
        title: qsTr("Information")
        dialogIconChar: "!"
        acceptButton: false
        cancelButton: true
        text: qsTr("Eingabeformat fehlerhaft. Eingabe wiederholen.")
    }

    Vyx5Dialog {
        id: unsetQuestion
        objectName: "addressUnsetQuestion"
        title: qsTr("Information")
        dialogIconChar: "i"
        cancelButton: true
        text: qsTr("Netzwerk ungültig. Dialog trotzdem schließen?")
        onAccepted: Vyx5Loader.back()
    }

    Vyx5Dialog {
        id: help
        title: qsTr("Hilfe")
        dialogIconChar: "i"
        textFormat: Text.StyledText
        text: qsTr("Hier können die IP-Adressen manuell eingestellt werden.<br>Wenden Sie sich ggf. an Ihren Netzwerkadministrator, um die geeignete Einstellung vornehmen zu lassen.")
    }
}
