import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config

// The location bar's button back to the start page.
Rectangle {
    id: button
    property alias text: label.text
    signal clicked()

    width: Config.homeButtonWidth
    height: Config.homeButtonHeight
    color: touch.pressed ? Config.Blue6 : Config.homeButtonColor
    opacity: enabled ? 1.0 : 0.5

    Text {
        id: label
        anchors.centerIn: parent
        font.family: Config.fontFamily
        font.pointSize: Config.homeButtonFontSize
        color: Config.homeButtonFontColor
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
