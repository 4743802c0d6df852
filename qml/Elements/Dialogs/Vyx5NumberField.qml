import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config

// A labelled input of a whole number for the start-up dialogs.
Row {
    property alias label: caption.text
    property alias fieldName: input.objectName
    readonly property int value: parseInt(input.text)
    readonly property bool valid: input.acceptableInput
    spacing: 10

    Text {
        id: caption
        width: 200
        anchors.verticalCenter: parent.verticalCenter
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        color: Config.Gray6
    }
    TextField {
        id: input
        width: Config.textInputWidth
        height: Config.textInputHeight
        inputMethodHints: Qt.ImhDigitsOnly
        validator: IntValidator { bottom: 0; top: 32767 }
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
    }
}
