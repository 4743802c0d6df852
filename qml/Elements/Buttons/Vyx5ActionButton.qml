import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config

// The large button of a page's own actions, such as the entries of a menu.
Rectangle {
    id: button
    property alias text: label.text
    signal clicked()

    width: Config.actionButtonWidth
    height: Config.actionButtonHeight
    radius: 4
    // Opaque when disabled too: a picture behind the button must not show through.
    color: !enabled ? Config.LightGreen4 : touch.pressed ? Config.LightGreen5 : Config.actionButtonColor

    Text {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font.family: Config.fontFamily
        font.pointSize: Config.actionButtonFontSize
        color: button.enabled ? Config.actionButtonFontColor : Config.Gray6
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
