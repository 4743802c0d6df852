import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config

// Top bar: device state at a glance; date and time on the right.
Rectangle {
    id: informationBar
    height: Config.informationBarHeight
    color: Config.informationBarColor

    Text {
        id: clock
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeNormal
        color: Config.Gray6

        function refresh() {
            text = Qt.formatDateTime(new Date(), Settings.dateFormat + " " + Settings.timeFormat)
        }
        Component.onCompleted: refresh()
    }

    Timer {
        interval: Config.clockInterval
        running: true
        repeat: true
        onTriggered: clock.refresh()
    }
}
