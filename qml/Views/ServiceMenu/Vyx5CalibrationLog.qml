import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config

// The calibrations done on this device and whether each part is calibrated,
// read from the calibration files once on opening.
Item {
    property string log: ""
    property var answers: []

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Kalibrierprotokoll"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
        log = CalibrationLogReader.calibrationLog
        answers = calibrationAnswers.rows()
    }

    CalibrationAnswers { id: calibrationAnswers }

    Column {
        id: answerColumn
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 14
        spacing: 6
        Repeater {
            model: answers
            Text {
                objectName: modelData.name
                text: modelData.label + ": " + modelData.value
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeNormal
                color: Config.Gray6
            }
        }
    }

    ScrollView {
        anchors.left: answerColumn.right
        anchors.leftMargin: 30
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.top: parent.top
        anchors.topMargin: 14
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        clip: true
        TextArea {
            objectName: "calibrationLogText"
            readOnly: true
            text: log
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            color: Config.Gray6
            background: Rectangle { color: Config.Gray2; border.color: Config.Gray5 }
        }
    }
}
