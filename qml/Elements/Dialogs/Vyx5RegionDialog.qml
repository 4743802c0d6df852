import QtQuick 2.15

// First start: language and country. Accepting stores the region and
// restarts the device in the new language (stored); a region the card
// refused keeps the device running in the stored language (refused).
Vyx5Dialog {
    signal stored()
    signal refused()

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
                if (fields.store(function() {
                    Settings.regionDataSetByUser = true
                    return Settings.saveRegionSettings()
                })) {
                    dialog.stored()
                    SystemControl.requestRestart()
                } else {
                    dialog.refused()
                }
            }
        }
    }
    id: dialog
}
