import QtQuick 2.15
import QtQuick.Controls 2.15
import com.pellio_gmbh.vyx5.calibration 1.0
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"
import "../../Elements/Camera"

// One camera calibration, of the type its caller set: the picture, the
// type's live values, start, the next brightness stage, accept, and what was
// written. The HV check writes nothing: it ends with its verdict and the
// values it found. Leaving aborts a calibration that runs.
Item {
    id: calibrationView
    // The type as opened; `stage` follows the brightness stages, which the
    // controller steps without a change signal.
    readonly property int type: CalibrationControl.calibType
    property int stage: type
    property bool started: false
    // A result arrived since the start: until then the controller still
    // holds the values of an earlier calibration.
    property bool measured: false
    property bool stageWaiting: false
    property bool finishing: false
    // "" until the write ended, then "ok" or "failed".
    property string outcome: ""
    readonly property bool isHV: type === CalibType.CT_HVCalib || type === CalibType.CT_HVCalibCheck
    readonly property bool isBrightness: type === CalibType.CT_IlluminationCalib_64
    readonly property bool isCheck: type === CalibType.CT_HVCalibCheck
    // The HV values as the check ended.
    property var found: ({ "x": "-", "y": "-", "percentX": "-", "percentY": "-" })
    readonly property var titles: ({
        1: qsTr("HV-Justage"),
        2: qsTr("Blacklevel-Justage"),
        3: qsTr("Helligkeits-Justage"),
        7: qsTr("HV-Prüfung")
    })
    readonly property var stageNames: ({
        3: "64",
        4: "32",
        5: "1",
        6: qsTr("Prüfung")
    })

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(titles[type] || "")
        navigationBar.cancelAction = leave
        if (CalibrationControl.MeasurementCalibInclinometerActive)
            enableInclinometer(true)
    }
    Component.onDestruction: {
        CalibrationControl.reset()
        if (CalibrationControl.MeasurementCalibInclinometerActive)
            InclinometerService.disableInclinometerMessages()
    }

    function leave() {
        CalibrationControl.reset()
        SystemControl.stopSensorGrabber()
        Vyx5Loader.back()
    }

    function enableInclinometer(on) {
        if (on) {
            InclinometerService.requestInclinometerStatus()
            InclinometerService.enableInclinometerMessages()
        } else {
            InclinometerService.disableInclinometerMessages()
        }
    }

    function number(value) {
        return measured ? value.toFixed(2) : "-"
    }

    // The HV rows of `values`, named `prefix` + "PosXValue" and so on.
    function hvRows(prefix, values) {
        return [
            { "label": qsTr("HV-Punkt X"), "name": prefix + "PosXValue", "value": values.x },
            { "label": qsTr("HV-Punkt Y"), "name": prefix + "PosYValue", "value": values.y },
            { "label": qsTr("HV X in %"), "name": prefix + "PercentXValue", "value": values.percentX },
            { "label": qsTr("HV Y in %"), "name": prefix + "PercentYValue", "value": values.percentY }
        ]
    }
    function liveHV() {
        return { "x": number(CalibrationControl.HVPosX), "y": number(CalibrationControl.HVPosY),
                 "percentX": number(CalibrationControl.HVPercentX),
                 "percentY": number(CalibrationControl.HVPercentY) }
    }

    // A value with its label; the value's objectName is the row's name.
    component ValueRow: Row {
        spacing: 16
        Text {
            width: 110
            text: modelData.label
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            color: Config.Gray6
        }
        Text {
            objectName: modelData.name
            text: modelData.value
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            color: Config.Gray6
        }
    }

    Connections {
        target: CalibrationControl
        function onNextCalibrationStep() {
            calibrationView.stage = CalibrationControl.calibType
            calibrationView.stageWaiting = true
        }
        function onBlackLevelValueChanged() {
            calibrationView.measured = calibrationView.started
        }
        function onWriteCalibrationResult() {
            if (calibrationView.isCheck)
                calibrationView.found = calibrationView.liveHV()
            calibrationView.outcome = CalibrationControl.calibWrittenSuccessfully ? "ok" : "failed"
        }
    }

    Vyx5CameraPicture {
        id: picture
        anchors.left: parent.left
        anchors.leftMargin: Config.contentAreaMargin
        anchors.verticalCenter: parent.verticalCenter
        transformOrigin: Item.Left
        scale: 0.6
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: Config.contentAreaMargin + picture.width * picture.scale + 16
        anchors.right: parent.right
        anchors.rightMargin: Config.contentAreaMargin
        anchors.top: parent.top
        anchors.topMargin: 10
        spacing: 8

        Column {
            spacing: 4
            Repeater {
                model: calibrationView.isHV ? hvRows("hv", liveHV()) : calibrationView.isBrightness ? [
                    { "label": qsTr("Stufe"), "name": "stageValue", "value": stageNames[calibrationView.stage] || "" },
                    { "label": qsTr("Helligkeit"), "name": "illuminationValue",
                      "value": measured ? number(CalibrationControl.illuminationValue) + " Lux" : "-" }
                ] : [
                    { "label": qsTr("Blacklevel"), "name": "blackLevelValue", "value": number(CalibrationControl.blackLevelValue) }
                ]
                delegate: ValueRow {}
            }
        }

        Switch {
            objectName: "inclinometerSwitch"
            text: qsTr("Mit Inklinometer messen")
            // The option has no change signal: read once.
            Component.onCompleted: checked = CalibrationControl.MeasurementCalibInclinometerActive
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            onToggled: {
                CalibrationControl.MeasurementCalibInclinometerActive = checked
                calibrationView.enableInclinometer(checked)
            }
        }

        Vyx5ActionButton {
            objectName: "calibrationStartButton"
            width: parent.width
            text: qsTr("Starten")
            visible: !calibrationView.started
            onClicked: {
                calibrationView.started = true
                CalibrationControl.startCalibration()
            }
        }
        Vyx5ActionButton {
            objectName: "calibrationNextButton"
            width: parent.width
            text: qsTr("Weiter")
            visible: calibrationView.stageWaiting
            onClicked: {
                calibrationView.stageWaiting = false
                CalibrationControl.continueCalibration()
            }
        }
        // The brightness is written from its check stage only.
        Vyx5ActionButton {
            objectName: "calibrationAcceptButton"
            width: parent.width
            text: calibrationView.isCheck ? qsTr("Prüfung abschließen") : qsTr("Übernehmen")
            visible: calibrationView.started && !calibrationView.finishing && !calibrationView.stageWaiting
                     && (!calibrationView.isBrightness || calibrationView.stage === CalibType.CT_IlluminationCalib_Check)
            onClicked: {
                calibrationView.finishing = true
                CalibrationControl.finishCalibration()
            }
        }

        Text {
            objectName: "calibrationWaitText"
            visible: calibrationView.finishing && calibrationView.outcome === ""
            text: calibrationView.isCheck ? qsTr("Prüfung läuft ...") : qsTr("Kalibrierung wird gespeichert ...")
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            color: Config.Gray6
        }
        Text {
            objectName: "calibrationResultText"
            visible: calibrationView.outcome !== ""
            text: calibrationView.outcome === "" ? ""
                  : calibrationView.isCheck
                  ? (calibrationView.outcome === "ok" ? qsTr("Prüfung bestanden") : qsTr("Prüfung nicht bestanden"))
                  : (calibrationView.outcome === "ok" ? qsTr("Kalibrierung gespeichert.")
                                                      : qsTr("Kalibrierung fehlgeschlagen."))
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            font.bold: true
            color: Config.Gray6
        }
        Column {
            visible: calibrationView.outcome !== "" && calibrationView.isCheck
            spacing: 4
            Repeater {
                model: calibrationView.hvRows("foundHV", calibrationView.found)
                delegate: ValueRow {}
            }
        }
        Column {
            visible: calibrationView.outcome === "ok" && !calibrationView.isBrightness && !calibrationView.isCheck
            spacing: 4
            Repeater {
                model: calibrationView.isHV ? [
                    { "label": qsTr("HV-Punkt X"), "name": "writtenHVPosXValue",
                      "value": number(CalibrationControl.calibWrittenHVPosXValue) },
                    { "label": qsTr("HV-Punkt Y"), "name": "writtenHVPosYValue",
                      "value": number(CalibrationControl.calibWrittenHVPosYValue) },
                    { "label": qsTr("HV-Winkel Y"), "name": "writtenHVAngleYValue",
                      "value": number(CalibrationControl.calibWrittenHVAngleYValue) }
                ] : [
                    { "label": qsTr("Blacklevel"), "name": "writtenBlackLevelValue",
                      "value": number(CalibrationControl.calibWrittenBlackLevelValue) }
                ]
                delegate: ValueRow {}
            }
        }
    }
}
