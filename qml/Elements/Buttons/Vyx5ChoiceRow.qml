import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config

// A labelled row of choices, the current one marked. Option i is named
// "<objectName>_<i>". Choosing only emits chosen(value); the owner stores it.
Column {
    id: row
    property string label: ""
    // [{ "text": ..., "value": ... }, ...]
    property var options: []
    property var value
    signal chosen(var value)

    spacing: 6

    Text {
        text: row.label
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        color: Config.Gray6
    }
    Row {
        spacing: 4
        Repeater {
            model: row.options
            Rectangle {
                objectName: row.objectName + "_" + index
                readonly property bool current: modelData.value === row.value
                width: Math.max(64, choiceText.implicitWidth + 20)
                height: Config.actionButtonHeight
                radius: 4
                color: current ? Config.DarkGreen3 : touch.pressed ? Config.LightGreen5 : Config.LightGreen3

                Text {
                    id: choiceText
                    anchors.centerIn: parent
                    text: modelData.text
                    font.family: Config.fontFamily
                    font.pointSize: Config.textSizeNormal
                    color: parent.current ? Config.Gray1 : Config.Gray6
                }
                MouseArea {
                    id: touch
                    anchors.fill: parent
                    onClicked: row.chosen(modelData.value)
                }
            }
        }
    }
}
