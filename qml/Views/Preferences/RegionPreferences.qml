import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Dialogs"

// Language and country; a new language needs the device restarted.
Item {
    id: regionView
    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Land und Sprache"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
        navigationBar.acceptAction = function() { restartQuestion.createObject(regionView).open() }
    }

    Vyx5RegionFields {
        id: fields
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 20
    }

    Component {
        id: restartQuestion
        Vyx5Dialog {
            objectName: "restartQuestion"
            title: qsTr("Neustart")
            dialogIconChar: "?"
            text: qsTr("Um eine neue Sprache zu laden, muss Anwendung neu gestartet werden.<br>")
            textFormat: Text.StyledText
            cancelButton: true
            // Only a stored language comes back after the restart; a save
            // that the card refused is said and the device keeps running.
            onAccepted: {
                if (fields.store(Settings.save))
                    SystemControl.reboot()
            }
            onRejected: destroy()
        }
    }
}
