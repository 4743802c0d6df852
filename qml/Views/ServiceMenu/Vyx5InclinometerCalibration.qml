import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"

// The inclinometer takes its current position as zero. The device must
// stand level while the button is pressed.
Item {
    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Inklinometer-Kalibrierung"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
        InclinometerService.requestInclinometerStatus()
        InclinometerService.enableInclinometerMessages()
    }
    Component.onDestruction: InclinometerService.disableInclinometerMessages()

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 20
        spacing: 18

        Vyx5ActionButton {
            objectName: "calibrateInclinometerButton"
            text: qsTr("Kalibrieren")
            onClicked: InclinometerService.setCalibrationOffset()
        }
        Text {
            objectName: "inclinometerVerdictText"
            text: InclinometerService.statusOK || InclinometerService.statusNoCalib ? qsTr("i.O.") : qsTr("n.i.O.")
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            font.bold: true
            color: Config.Gray6
        }
        Text {
            objectName: "calibrationMissingText"
            visible: InclinometerService.statusNoCalib
            text: qsTr("Kalibrierung fehlt")
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            color: Config.Gray6
        }
    }
}
