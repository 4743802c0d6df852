import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"

// Display brightness, dimming and the shut-down on inactivity. The
// brightness applies at once; each choice saves the device group at once, so
// a power cut keeps it.
Item {
    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Energie sparen"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
    }

    readonly property var offOn: [{ "text": qsTr("Aus"), "value": false }, { "text": qsTr("Ein"), "value": true }]

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 20
        spacing: 18

        Vyx5ChoiceRow {
            objectName: "brightnessChoice"
            label: qsTr("Display-Helligkeit")
            options: [10, 20, 30, 40, 50, 60, 70, 80, 90, 100].map(function(percent) {
                return { "text": percent + " %", "value": percent }
            })
            value: Settings.displayBrightness
            // The display follows what is stored: a choice the card refused
            // leaves the brightness as it was.
            onChosen: {
                Settings.displayBrightness = value
                Settings.saveDeviceSettings()
                SystemControl.setDisplayBrightness(Settings.displayBrightness)
            }
        }
        Vyx5ChoiceRow {
            objectName: "displayTimeoutChoice"
            label: qsTr("Automatisches Abdunkeln des Displays")
            options: offOn
            value: Settings.displayTimeout
            onChosen: {
                Settings.displayTimeout = value
                Settings.saveDeviceSettings()
            }
        }
        Vyx5ChoiceRow {
            objectName: "inactivityShutdownChoice"
            label: qsTr("Automatisches Ausschalten bei Inaktivität")
            options: offOn
            value: Settings.inactivityShutdown
            onChosen: {
                Settings.inactivityShutdown = value
                Settings.saveDeviceSettings()
            }
        }
    }
}
