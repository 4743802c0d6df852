import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"

// The device's interfaces: the WLAN and the mail account.
Item {
    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Schnittstellen"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        Repeater {
            model: [
                { "objectName": "wlanPreferencesEntry", "text": qsTr("WLAN"),
                  "page": "/qml/Views/Preferences/Vyx5WlanPreferences.qml" },
                { "objectName": "mailPreferencesEntry", "text": qsTr("E-Mail"),
                  "page": "/qml/Views/Preferences/MailPreferences.qml" }
            ]
            Vyx5ActionButton {
                objectName: modelData.objectName
                text: modelData.text
                onClicked: Vyx5Loader.source = modelData.page
            }
        }
    }
}
