import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config

// A label and its value side by side; the value is named `valueName`.
Row {
    property string label: ""
    property string value: ""
    property string valueName: ""
    property int labelWidth: 250
    property int valueWidth: 480

    spacing: 20
    Text {
        width: parent.labelWidth
        anchors.verticalCenter: parent.verticalCenter
        text: parent.label
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        color: Config.Gray6
    }
    Text {
        objectName: parent.valueName
        width: parent.valueWidth
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: parent.value
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        color: Config.Gray6
    }
}
