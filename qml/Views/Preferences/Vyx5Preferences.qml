import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"

// The preferences: one entry per preferences page.
Item {
    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Einstellungen"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 20
        spacing: 10

        Repeater {
            model: [
                { "objectName": "updatePreferencesEntry", "text": qsTr("Update"),
                  "page": "/qml/Views/Preferences/Vyx5UpdatePreferences.qml" }
            ]
            Vyx5ActionButton {
                objectName: modelData.objectName
                text: modelData.text
                onClicked: Vyx5Loader.source = modelData.page
            }
        }
    }
}
