import QtQuick 2.15

// Goes with the device id: the board's hardware version, major and minor.
Vyx5Dialog {
    id: dialog
    objectName: "hardwareVersionDialog"
    title: qsTr("Hardware-Version")
    dialogIconChar: "i"
    property int major: -1
    property int minor: -1
    property bool acceptable: false
    acceptButton: acceptable

    contentComponent: Column {
        spacing: 10
        Vyx5NumberField {
            id: major
            label: qsTr("Hauptversion")
            fieldName: "hardwareMajorField"
            onValueChanged: dialog.major = value
            onValidChanged: dialog.acceptable = valid && minor.valid
            onAccepted: minor.focusField()
        }
        Vyx5NumberField {
            id: minor
            label: qsTr("Unterversion")
            fieldName: "hardwareMinorField"
            onValueChanged: dialog.minor = value
            onValidChanged: dialog.acceptable = valid && major.valid
            onAccepted: dialog.confirm()
        }
    }

    onAccepted: SystemControl.setHardwareVersion(major, minor)
}
