import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config

// One button of the navigation bar: an icon on a large touch target.
Rectangle {
    id: button
    property alias icon: image.source
    signal clicked()

    width: Config.navigationButtonWidth
    height: Config.navigationButtonHeight
    radius: 6
    color: touch.pressed ? Config.Blue5 : Config.Blue4

    Image {
        id: image
        anchors.centerIn: parent
        // Smaller where the button is (the keyboard bar's).
        width: Math.min(implicitWidth, button.width - 4)
        height: Math.min(implicitHeight, button.height - 4)
        fillMode: Image.PreserveAspectFit
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
