import QtQuick 2.15
import com.pellio_gmbh.vyx5.measurement 1.0
import "qrc:/js/GlobalVars.js" as Config

// The live values of the beam being measured: vertical and horizontal
// deviation in percent with arc minutes and millimetres, and the brightness
// in the chosen light unit. Values image processing flags (direction not 0)
// are greyed. Each deviation is marked in or out of its tolerance window by
// colour and word. A documented test shows the kept values before adjustment too.
Column {
    id: values

    // Set by update(), which writes the shown texts directly: results may
    // come far faster than the screen, and each text is laid out again at
    // every write. Those texts skip the font's shaping rules, which digits,
    // signs and units do not need. Setting `received` to false shows "-".
    property bool received: false
    property int direction: 0
    // The values before adjustment: shown when `showBefore`, "-" until known.
    property bool showBefore: false
    property var before: null
    // The MeasureVerdict of the shown pitch and yaw.
    property int verticalVerdict: MeasureVerdict.NoVerdict
    property int horizontalVerdict: MeasureVerdict.NoVerdict

    readonly property color valueColor: direction === 0 ? Config.Gray6 : Config.Gray5

    // The rows in the order of the model: vertical, horizontal, brightness.
    property var rows: []

    // One result as measureResultReceived carries it.
    function update(direction, pitchInPercent, pitchInAngMins, pitchInMillimeter, yawInPercent, yawInAngMins,
                    yawInMillimeter, brightness) {
        values.direction = direction
        rows[0].valueText = formatPercent(pitchInPercent)
        rows[0].detailText = formatDetail(pitchInAngMins, pitchInMillimeter)
        rows[1].valueText = formatPercent(yawInPercent)
        rows[1].detailText = formatDetail(yawInAngMins, yawInMillimeter)
        rows[2].valueText = formatBrightness(brightness)
        values.received = true
    }
    onReceivedChanged: {
        if (!received) {
            for (var i = 0; i < rows.length; ++i) {
                rows[i].valueText = "-"
                rows[i].detailText = ""
            }
        }
    }

    // "+" above 0, two decimals: "+0.25 %", "-2.25 %".
    function formatPercent(value) {
        return "%1%2 %".arg(value > 0 ? "+" : "").arg(value.toFixed(2))
    }
    function formatDetail(angMins, millimeter) {
        return "%1' / %2 mm".arg(angMins.toFixed(1)).arg(millimeter.toFixed(0))
    }
    function formatBrightness(lux) {
        return Settings.lightUnit === 0 ? luxFormat.arg(lux.toFixed(2)) : candelaFormat.arg((lux * 625).toFixed(0))
    }
    // Translated once: qsTr looks up its context anew at each call.
    readonly property string luxFormat: qsTr("%1 Lux")
    readonly property string candelaFormat: qsTr("%1 cd")
    readonly property string passedText: qsTr("i.O.")
    readonly property string failedText: qsTr("n.i.O.")

    spacing: 6

    Repeater {
        onItemAdded: values.rows[index] = item
        model: [
            { "label": qsTr("Vertikal"), "name": "pitch" },
            { "label": qsTr("Horizontal"), "name": "yaw" },
            { "label": qsTr("Helligkeit"), "name": "brightness" }
        ]
        delegate: Rectangle {
            id: row
            width: values.width
            height: values.showBefore ? 78 : 56
            radius: 4
            color: failed ? Config.VerdictFailedBackground : Config.LightGreen2
            border.width: verdict === MeasureVerdict.NoVerdict ? 0 : 2
            border.color: failed ? Config.VerdictFailed : Config.VerdictPassed

            readonly property string name: modelData.name
            readonly property int verdict: name === "pitch" ? values.verticalVerdict
                                         : name === "yaw" ? values.horizontalVerdict : MeasureVerdict.NoVerdict
            readonly property bool failed: verdict === MeasureVerdict.OutOfTolerance
            property alias valueText: valueLabel.text
            property alias detailText: detailLabel.text
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.top: parent.top
                anchors.topMargin: 4
                text: modelData.label
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeNormal
                color: Config.Gray6
            }
            Text {
                id: valueLabel
                objectName: name + "Value"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.top: parent.top
                anchors.topMargin: 2
                text: "-"
                textFormat: Text.PlainText
                font.family: Config.fontFamily
                font.preferShaping: false
                font.pointSize: Config.textSizeLarge + 4
                font.bold: true
                color: values.valueColor
            }
            Text {
                id: detailLabel
                objectName: name + "Detail"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.top: parent.top
                anchors.topMargin: 30
                visible: name !== "brightness" && values.received
                textFormat: Text.PlainText
                font.family: Config.fontFamily
                font.preferShaping: false
                font.pointSize: Config.textSizeSmall
                color: values.valueColor
            }
            Rectangle {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.top: parent.top
                anchors.topMargin: 26
                width: verdictLabel.implicitWidth + 12
                height: verdictLabel.implicitHeight + 2
                radius: 3
                visible: row.verdict !== MeasureVerdict.NoVerdict
                color: row.failed ? Config.VerdictFailed : Config.VerdictPassed
                Text {
                    id: verdictLabel
                    objectName: name + "Verdict"
                    anchors.centerIn: parent
                    text: !parent.visible ? "" : row.failed ? values.failedText : values.passedText
                    textFormat: Text.PlainText
                    font.family: Config.fontFamily
                    font.pointSize: Config.textSizeNormal
                    font.bold: true
                    color: Config.Gray1
                }
            }
            Text {
                objectName: name + "Before"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 4
                visible: values.showBefore
                text: qsTr("Vorher: %1").arg(values.before === null ? "-"
                    : name === "pitch" ? values.formatPercent(values.before.pitch)
                    : name === "yaw" ? values.formatPercent(values.before.yaw)
                    : values.formatBrightness(values.before.brightness))
                font.family: Config.fontFamily
                font.preferShaping: false
                font.pointSize: Config.textSizeNormal
                color: Config.Gray6
            }
        }
    }
}
