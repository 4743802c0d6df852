import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config

// A labelled text entry of a form; `marked` frames it red (missing or
// invalid). The field is named "<objectName>Input".
Column {
    id: field

    property string label: ""
    property alias text: input.text
    property alias maximumLength: input.maximumLength
    property alias validator: input.validator
    property alias inputMethodHints: input.inputMethodHints
    property bool marked: false
    // The entry is confirmed (return, or the field loses the focus).
    signal editingFinished()

    spacing: 2

    Text {
        text: field.label
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeNormal
        color: Config.Gray6
    }
    TextField {
        id: input
        objectName: field.objectName + "Input"
        width: Config.textInputWidth
        height: Config.textInputHeight
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        // Names the field above the on-screen keyboard.
        placeholderText: field.label
        onTextEdited: field.marked = false
        onEditingFinished: field.editingFinished()
        background: Rectangle {
            color: Config.Gray1
            border.width: field.marked ? 3 : 1
            border.color: field.marked ? "#D00000" : Config.Gray5
        }
    }
}
