import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config

// A labelled text entry of a form; `marked` frames it red (missing or
// invalid). Below it, `hint` says what it takes (a range, a format); while
// the field is marked, `problem` (else the hint) says in red why. The field
// is named "<objectName>Input". Once that line has shown, its space stays:
// typing clears a mark, and the fields below must not move under the finger.
Column {
    id: field

    property string label: ""
    property alias text: input.text
    property alias maximumLength: input.maximumLength
    property alias validator: input.validator
    property alias inputMethodHints: input.inputMethodHints
    property alias echoMode: input.echoMode
    property alias revealable: input.revealable
    property alias selectDefault: input.selectDefault
    property alias inputWidth: input.width
    property bool marked: false
    property string hint: ""
    property string problem: ""
    // The entry is confirmed (return, or the field loses the focus).
    signal editingFinished()
    // Return pressed in the field.
    signal accepted()
    // The user changed the text; the mark is cleared before.
    signal edited()

    spacing: 2

    Text {
        text: field.label
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeNormal
        color: Config.Gray6
    }
    Vyx5TextField {
        id: input
        objectName: field.objectName + "Input"
        width: Config.textInputWidth
        placeholderText: field.label
        onTextEdited: {
            field.marked = false
            field.problem = ""
            field.edited()
        }
        onEditingFinished: field.editingFinished()
        onAccepted: field.accepted()
        background: Rectangle {
            color: Config.Gray1
            border.width: field.marked ? 3 : 1
            border.color: field.marked ? Config.VerdictFailed : Config.Gray5
        }
    }
    Text {
        property bool hasShown: false
        objectName: field.objectName + "Hint"
        visible: text !== "" || hasShown
        onTextChanged: hasShown = hasShown || text !== ""
        Component.onCompleted: hasShown = hasShown || text !== ""
        width: input.width
        wrapMode: Text.WordWrap
        text: field.marked && field.problem !== "" ? field.problem : field.hint
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeSmall
        color: field.marked ? Config.VerdictFailed : Config.Gray6
    }
}
