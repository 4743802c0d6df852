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
    // Set once an accept was refused: an empty field is asked for then.
    property bool askIfEmpty: false
    // A number out of range at once, an empty field once asked for: framed
    // red, the range below in red with the reason.
    readonly property bool marked: input.text !== "" ? !input.acceptableInput : askIfEmpty
    readonly property string range: qsTr("%1 bis %2").arg(minimum).arg(maximum)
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
            // Return also with a number out of range (the field's own accepted
            // waits for a valid one): the dialog then refuses it and the field
            // says why.
            Keys.onReturnPressed: numberField.accepted()
            Keys.onEnterPressed: numberField.accepted()
            background: Rectangle {
                color: Config.Gray1
                border.width: numberField.marked ? 3 : 1
                border.color: numberField.marked ? Config.VerdictFailed : Config.Gray5
            }
        }
    }
    Text {
        objectName: input.objectName + "Hint"
        x: 210
        text: !numberField.marked ? numberField.range
              : input.text === "" ? qsTr("Bitte eingeben: %1").arg(numberField.range)
              : qsTr("Außerhalb des Bereichs: %1").arg(numberField.range)
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeSmall
        color: numberField.marked ? Config.VerdictFailed : Config.Gray6
    }
}
