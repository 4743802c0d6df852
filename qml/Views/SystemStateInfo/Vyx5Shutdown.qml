import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config

// Shown while the device switches off; ends the program a moment later.
Item {
    Component.onCompleted: {
        navigationBar.init()
        locationBar.init()
        locationBar.disableHomeButton()
    }

    Text {
        anchors.centerIn: parent
        text: qsTr("Das Gerät wird ausgeschaltet.")
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        color: Config.Gray6
    }

    Timer {
        interval: Config.shutdownDelay
        running: true
        onTriggered: Vyx5App.exitApplication()
    }
}
