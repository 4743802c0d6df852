import QtQuick 2.15

// First start: language and country. Accepting stores the region and
// restarts the device in the new language.
Vyx5Dialog {
    objectName: "regionDialog"
    title: qsTr("Land und Sprache")
    dialogIconChar: "i"
    cancelButton: true
    height: 300

    contentComponent: Vyx5RegionFields {
        id: fields
        Connections {
            target: dialog
            function onAccepted() {
                fields.apply()
                Settings.regionDataSetByUser = true
                Settings.saveRegionSettings()
                SystemControl.requestRestart()
            }
        }
    }
    id: dialog
}
