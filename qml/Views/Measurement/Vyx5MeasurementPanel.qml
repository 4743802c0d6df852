import QtQuick 2.15
import QtQuick.Controls 2.15
import com.pellio_gmbh.vyx5.measurement 1.0
import com.pellio_gmbh.vyx5.session 1.0
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"
import "../../Elements/Camera"
import "../../Elements/Dialogs"
import "../../Elements/Measurement"

// The measurement of one beam and side, over the headlamp selection: its
// title, the camera picture, the live values with their verdicts and, once
// values arrive, accept (keeps the measurement) and cancel. measure() begins
// it; ended() follows either end.
Rectangle {
    id: panel
    objectName: "measurementPanel"

    property int beamType: -1
    property int beamLocation: -1
    // The beam's name as the headlamp selection lists it.
    property string beamName: ""
    property bool stable: false
    // When the before value was kept, to see the result that renews it.
    property var beforeTime: null
    readonly property bool documented: Session.sessionType === SessionType.DocumentedSession
                                       || Session.sessionType === SessionType.DocumentedHistorySession
    signal ended()

    color: Config.Gray1
    visible: false

    // Starts measuring `beamType` on `beamLocation`.
    function measure(beamType, beamLocation) {
        panel.beamType = beamType
        panel.beamLocation = beamLocation
        stable = false
        beforeTime = null
        values.received = false
        values.before = null
        visible = true
        MeasureControl.prepareMeasure(beamType, beamLocation)
        PowerService.setIsMeasuring(true)
        MeasureControl.startMeasure()
    }

    function finish() {
        MeasureControl.finishMeasure()
        close()
    }
    function abort() {
        MeasureControl.abortMeasure()
        close()
    }
    function close() {
        PowerService.setIsMeasuring(false)
        visible = false
        niveauDialog.close()
        ended()
    }

    function beforeDate() {
        return MeasureControl.dateOfMeasure(Measurement.PreMeasurement, beamType, beamLocation)
    }

    function outOfNiveauLimits() {
        var s = InclinometerService
        return s.normedPitchValue < s.minPitchLimit || s.normedPitchValue > s.maxPitchLimit
            || s.normedRollValue < s.minRollLimit || s.normedRollValue > s.maxRollLimit
    }
    function checkNiveau() {
        if (visible && outOfNiveauLimits() && !niveauDialog.opened)
            niveauDialog.open()
    }

    Connections {
        target: MeasureControl
        enabled: panel.visible
        function onSensorStable() {
            panel.stable = true
            if (panel.documented)
                panel.beforeTime = panel.beforeDate()
        }
        function onMeasureResultReceived(direction, pitchInPercent, pitchInAngMins, pitchInMillimeter, yawInPercent,
                                         yawInAngMins, yawInMillimeter, brightness) {
            values.update(direction, pitchInPercent, pitchInAngMins, pitchInMillimeter, yawInPercent, yawInAngMins,
                          yawInMillimeter, brightness)
            if (!panel.documented)
                return
            // The result on whose arrival the kept before value changed is
            // the one it now holds.
            var kept = panel.beforeDate()
            if (kept.getTime() !== (panel.beforeTime ? panel.beforeTime.getTime() : NaN)) {
                panel.beforeTime = kept
                values.before = { "pitch": pitchInPercent, "yaw": yawInPercent, "brightness": brightness }
            }
        }
    }
    Connections {
        target: InclinometerService
        enabled: panel.visible
        function onNormedPitchValueChanged() { panel.checkNiveau() }
        function onNormedRollValueChanged() { panel.checkNiveau() }
    }
    onVisibleChanged: checkNiveau()

    Item {
        id: picture
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 5
        width: camera.width * camera.scale
        height: camera.height * camera.scale

        Vyx5CameraPicture {
            id: camera
            transformOrigin: Item.TopLeft
            scale: Vyx5App.getDebugMode() ? 0.75 : 0.6
        }
    }

    Text {
        objectName: "measureStatus"
        anchors.left: picture.left
        anchors.top: picture.bottom
        anchors.topMargin: 8
        visible: !panel.stable
        text: qsTr("Scheinwerfer wird erfasst ...")
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        color: Config.Gray6
    }

    Column {
        anchors.left: picture.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.top: parent.top
        anchors.topMargin: 5
        spacing: 8

        Text {
            objectName: "measureTitle"
            width: parent.width
            elide: Text.ElideRight
            text: panel.beamName + " – " + (panel.beamLocation === Measurement.RightBeam ? qsTr("Rechts") : qsTr("Links"))
            textFormat: Text.PlainText
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            font.bold: true
            color: Config.Gray6
        }
        Vyx5MeasureValues {
            id: values
            objectName: "measureValues"
            width: parent.width
            showBefore: panel.documented
            verticalVerdict: values.received ? MeasureControl.verticalVerdict : MeasureVerdict.NoVerdict
            horizontalVerdict: values.received ? MeasureControl.horizontalVerdict : MeasureVerdict.NoVerdict
        }
        Row {
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Automatik")
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
                color: Config.Gray6
            }
            Switch {
                objectName: "automaticMode"
                checked: MeasureControl.isAutomaticMode
                onToggled: MeasureControl.isAutomaticMode = checked
            }
        }
        Row {
            spacing: 8
            Vyx5ActionButton {
                objectName: "measureAccept"
                width: 120
                text: qsTr("Übernehmen")
                // Before a result the measurement holds nothing to keep.
                visible: values.received
                onClicked: panel.finish()
            }
            Vyx5ActionButton {
                objectName: "measureCancel"
                width: 120
                text: qsTr("Abbrechen")
                onClicked: panel.abort()
            }
        }
    }

    Vyx5NiveauLimitsDialog {
        id: niveauDialog
    }
}
