import QtQuick 2.15

// Goes with the device id: the board's hardware version, major and minor.
// OK stays offered; a field out of range or empty is refused and says why.
Vyx5Dialog {
    id: dialog
    objectName: "hardwareVersionDialog"
    title: qsTr("Hardware-Version")
    dialogIconChar: "i"
    property int major: -1
    property int minor: -1
    acceptable: major >= 0 && minor >= 0

    contentComponent: Column {
        spacing: 10
        Vyx5NumberField {
            id: major
            label: qsTr("Hauptversion")
            fieldName: "hardwareMajorField"
            askIfEmpty: dialog.refusedOnce
            onValueChanged: dialog.major = value
            onAccepted: minor.focusField()
        }
        Vyx5NumberField {
            id: minor
            label: qsTr("Unterversion")
            fieldName: "hardwareMinorField"
            askIfEmpty: dialog.refusedOnce
            onValueChanged: dialog.minor = value
            onAccepted: dialog.confirm()
        }
    }

    onAccepted: SystemControl.setHardwareVersion(major, minor)
}
