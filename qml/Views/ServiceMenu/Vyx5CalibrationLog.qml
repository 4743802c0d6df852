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
        log = logText(CalibrationLogReader.calibrationEntries())
        answers = calibrationAnswers.rows()
    }

    CalibrationAnswers { id: calibrationAnswers }

    // What each kind of log line holds after its time and code: a label,
    // the unit and the decimals of each value, in order.
    readonly property var kinds: ({
        "HV": { "title": qsTr("HV-Justage"), "values": [
            { "label": qsTr("HV-Punkt X"), "unit": " px", "decimals": 2 },
            { "label": qsTr("HV-Punkt Y"), "unit": " px", "decimals": 2 },
            { "label": qsTr("HV-Winkel X"), "unit": "°", "decimals": 2 },
            { "label": qsTr("HV-Winkel Y"), "unit": "°", "decimals": 2 }] },
        "BL": { "title": qsTr("Blacklevel-Justage"), "values": [
            { "label": qsTr("Blacklevel-Register"), "unit": "", "decimals": 1 }] },
        "IL": { "title": qsTr("Helligkeits-Justage"), "values": [
            { "label": qsTr("Helligkeit Stufe 64"), "unit": " Lux", "decimals": 2 },
            { "label": qsTr("Helligkeit Stufe 32"), "unit": " Lux", "decimals": 2 },
            { "label": qsTr("Helligkeit Stufe 1"), "unit": " Lux", "decimals": 2 },
            { "label": qsTr("Helligkeits-Offset"), "unit": "", "decimals": 1 }] },
        "IS": { "title": qsTr("Inklinometer-Kalibrierung"), "values": [
            { "label": qsTr("Offset Nickwinkel"), "unit": "°", "decimals": 3 },
            { "label": qsTr("Offset Rollwinkel"), "unit": "°", "decimals": 3 }] }
    })

    // A logged number rounded to its unit's precision; "-" for a missing or
    // unreadable one.
    function number(field, value) {
        var trimmed = field === undefined ? "" : field.trim()
        var parsed = Number(trimmed)
        return trimmed === "" || isNaN(parsed) ? "-" : parsed.toFixed(value.decimals) + value.unit
    }

    // One entry per log line: its time and kind, then every value with its
    // label. A kind the view does not know shows its code and numbered values.
    function logText(entries) {
        if (entries.length === 0)
            return qsTr("Keine Kalibrierung protokolliert.")
        var text = ""
        for (var i = 0; i < entries.length; ++i) {
            var fields = entries[i]
            var code = fields.length > 1 ? fields[1].trim() : ""
            var kind = kinds[code]
            var values = []
            if (kind) {
                for (var k = 0; k < kind.values.length; ++k)
                    values.push(kind.values[k].label + ": " + number(fields[k + 2], kind.values[k]))
            } else {
                for (var f = 2; f < fields.length; ++f)
                    values.push(qsTr("Wert %1").arg(f - 1) + ": " + (fields[f].trim() || "-"))
            }
            text += (fields[0].trim() || "-") + "  " + (kind ? kind.title : code || "-") + "\n"
            if (values.length > 0)
                text += "   " + values.join(", ") + "\n"
        }
        return text
    }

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
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            text: log
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            color: Config.Gray6
            background: Rectangle { color: Config.Gray2; border.color: Config.Gray5 }
        }
    }
}
