import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config

// A labelled input of a whole number from `minimum` to `maximum` for the start-up
// dialogs, on the number pad; the range is named below the field.
Column {
    id: numberField
    property alias label: caption.text
    property alias fieldName: input.objectName
    property int minimum: 0
    property int maximum: 32767
    // -1 until the text is a number in range, so that a first entry of 0
    // changes it too.
    readonly property int value: input.acceptableInput ? parseInt(input.text) : -1
    readonly property bool valid: input.acceptableInput
    // Return pressed in the field.
    signal accepted()
    // Gives the field the focus (the next field after Return).
    function focusField() { input.forceActiveFocus() }
    spacing: 2

    Row {
        spacing: 10
        Text {
            id: caption
            width: 200
            anchors.verticalCenter: parent.verticalCenter
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            color: Config.Gray6
        }
        Vyx5TextField {
            id: input
            width: Config.textInputWidth
            placeholderText: caption.text
            inputMethodHints: Qt.ImhDigitsOnly
            validator: IntValidator { bottom: numberField.minimum; top: numberField.maximum }
            onAccepted: numberField.accepted()
        }
    }
    Text {
        objectName: input.objectName + "Hint"
        x: 210
        text: qsTr("%1 bis %2").arg(numberField.minimum).arg(numberField.maximum)
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeSmall
        color: Config.Gray6
    }
}
