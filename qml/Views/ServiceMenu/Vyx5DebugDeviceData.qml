import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config

// The device's state for service: the battery's last status, versions and
// the inclinometer log's verdict, which is evaluated once on opening.
Item {
    readonly property string inclinometerStatus: SystemControl.inclinometerStatus
    // Read once on opening: the reader's answers are not notified.
    property var calibrationRows: []
    // Read once on opening, like the inclinometer's verdict.
    property string wifiLog: ""

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Gerätestatus"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
        calibrationRows = calibrationAnswers.rows()
        wifiLog = WifiLogReader.wifiLog
    }

    CalibrationAnswers { id: calibrationAnswers }

    function pinText(value) {
        return value === 1 ? qsTr("active") : qsTr("not active")
    }

    // A value not reported yet.
    function known(value, unknown) {
        return value === "" || value === unknown ? "-" : value
    }

    // The inclinometer log's verdict "<word> (N, Ls, Ls10, Lz, Lz60)" as a
    // row for the word and a named row for each count.
    function inclinometerRows(status) {
        var parts = /^(.*) \((\d+), (\d+), (\d+), (\d+), (\d+)\)$/.exec(status)
        var rows = [{ "label": qsTr("Inklinometer-Status"), "name": "inclinometerStatusText",
                      "value": parts ? (parts[1] === "Prüfen" ? qsTr("Prüfen") : parts[1]) : known(status, "") }]
        var counts = [
            { "label": qsTr("Log-Einträge"), "name": "inclinometerLinesText" },
            { "label": qsTr("mit Sättigung"), "name": "inclinometerSaturatedText" },
            { "label": qsTr("mit über 10 gesättigten Werten"), "name": "inclinometerSaturated10Text" },
            { "label": qsTr("mit Werten vor der Sättigung"), "name": "inclinometerLeadingText" },
            { "label": qsTr("mit über 60 Werten vor der Sättigung"), "name": "inclinometerLeading60Text" }
        ]
        for (var i = 0; i < counts.length; ++i)
            rows.push({ "label": "   " + counts[i].label, "name": counts[i].name, "value": parts ? parts[i + 2] : "-" })
        return rows
    }

    // A label and its value; headings have no name and are bold.
    component ValueRow: Row {
        property int labelWidth: 0
        spacing: 20
        Text {
            width: labelWidth
            text: modelData.label
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            font.bold: modelData.name === ""
            color: Config.Gray6
        }
        Text {
            objectName: modelData.name
            text: modelData.value
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            color: Config.Gray6
        }
    }

    // Battery and versions on the left, the inclinometer and the
    // calibrations on the right, below the log button.
    Column {
        visible: !wifiLogButton.checked
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 14
        spacing: 2

        Repeater {
            model: [
                { "label": qsTr("Akku-Status"), "name": "", "value": "" },
                { "label": qsTr("Ladezustand"), "name": "batLevelText",
                  "value": BatteryService.batLevel === 255 ? qsTr("undefined") : BatteryService.batLevel + " %" },
                { "label": qsTr("Laden"), "name": "chargePinText", "value": pinText(BatteryService.chargePinStat) },
                { "label": qsTr("Fehler"), "name": "faultPinText", "value": pinText(BatteryService.faultPinStat) },
                { "label": qsTr("Alarm"), "name": "alarmPinText", "value": pinText(BatteryService.alarmPinStat) },
                { "label": qsTr("Temperatur"), "name": "batTemperatureText",
                  "value": BatteryService.batTemperature.toFixed(2) + " °C" },
                { "label": qsTr("Strom"), "name": "batCurrentText", "value": BatteryService.batCurrent.toFixed(8) + " A" },
                { "label": qsTr("Spannung"), "name": "batVoltageText", "value": BatteryService.batVoltage.toFixed(2) + " V" },
                { "label": qsTr("Ladung"), "name": "batChargeText", "value": BatteryService.batCharge.toFixed(2) + " mC" },
                { "label": qsTr("Software-Version"), "name": "swVersionText", "value": SystemControl.overallSwVersion },
                { "label": qsTr("IP-Version"), "name": "ipVersionText", "value": SystemControl.IPVersion },
                { "label": qsTr("Hardware-Version"), "name": "hwRevText", "value": known(SystemControl.hwRev, "0") }
            ]
            delegate: ValueRow { labelWidth: 150 }
        }
    }
    Column {
        visible: !wifiLogButton.checked
        anchors.left: parent.horizontalCenter
        anchors.top: wifiLogButton.bottom
        anchors.topMargin: 10
        spacing: 2

        Repeater {
            model: inclinometerRows(inclinometerStatus).concat(
                       [{ "label": qsTr("Kalibrierung"), "name": "", "value": "" }], calibrationRows)
            delegate: ValueRow { labelWidth: 250 }
        }
    }

    // The WLAN log in place of the values, at a tap.
    Button {
        id: wifiLogButton
        objectName: "wifiLogButton"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.top: parent.top
        anchors.topMargin: 8
        checkable: true
        text: qsTr("WLAN-Log")
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeNormal
    }
    ScrollView {
        anchors.fill: parent
        anchors.margins: 10
        anchors.topMargin: wifiLogButton.height + 14
        visible: wifiLogButton.checked
        clip: true
        TextArea {
            objectName: "wifiLogText"
            readOnly: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            text: wifiLog
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeSmall
            color: Config.Gray6
            background: Rectangle { color: Config.Gray2; border.color: Config.Gray5 }
        }
    }
}
