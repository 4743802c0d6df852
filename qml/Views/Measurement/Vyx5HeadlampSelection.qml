import QtQuick 2.15
import com.pellio_gmbh.vyx5.measurement 1.0
import com.pellio_gmbh.vyx5.report 1.0
import com.pellio_gmbh.vyx5.session 1.0
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"
import "../../Elements/Dialogs"
import "../../Elements/Lists"

// The headlamps of the vehicle: a beam and a side are chosen and measured one
// after another; the kept measurements' times show beside the sides. Accept
// ends the vehicle (stored, on the stick or mailed for a documented test),
// cancel drops what was measured after asking.
Item {
    id: page

    property int beamType: -1
    property string beamName: ""
    property int beamLocation: -1
    // Counts the changes of the kept measurements, which nothing announces.
    property int kept: 0
    readonly property bool documented: Session.sessionType === SessionType.DocumentedSession
                                       || Session.sessionType === SessionType.DocumentedHistorySession

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Scheinwerferauswahl"))
        navigationBar.cancelAction = function() { page.cancel() }
        navigationBar.acceptAction = function() { page.endVehicle() }
        navigationBar.upVisible = false
        navigationBar.downVisible = false
        updateNavigation()
        InclinometerService.requestInclinometerStatus()
        InclinometerService.enableInclinometerMessages()
        SystemControl.startSensorGrabber()
        SystemControl.startVideoWriterDebug()
    }
    Component.onDestruction: {
        InclinometerService.disableInclinometerMessages()
        SystemControl.stopVideoWriterDebug()
        if (panel.visible)
            PowerService.setIsMeasuring(false)
    }

    function updateNavigation() {
        navigationBar.acceptVisible = !panel.visible && MeasureControl.hasMeasurement()
        navigationBar.cancelVisible = !panel.visible
    }

    // The kept after-adjustment time of a side, "-" without one.
    function keptTime(side) {
        page.kept
        var time = MeasureControl.dateOfMeasure(Measurement.PostMeasurement, page.beamType, side)
        return isNaN(time.getTime()) ? "-" : Qt.formatTime(time, "hh:mm:ss")
    }

    function cancel() {
        if (MeasureControl.hasMeasurement())
            discardDialog.open()
        else
            Vyx5Loader.back()
    }

    // Accept: how the vehicle ends depends on the session.
    function endVehicle() {
        if (Session.sessionType === SessionType.AsanetworkSession)
            sendOrderResults()
        else if (page.documented)
            saveDialog.open()
        else
            quitDialog.open()
    }

    // The documented test's ending chosen in the save dialog.
    function endDocumented(name) {
        if (name === "saveOnly")
            save()
        else if (name === "saveToUsb")
            saveToUsb()
        else if (name === "saveAndMail")
            saveAndMail()
    }

    // Workshop order: the results go to the network manager once the WLAN
    // is up, and the user is told whether they arrived. Until they are sent,
    // the measurements stay for another try.
    function sendOrderResults() {
        orderWlan.run(sendResults)
    }
    function sendResults() {
        waitDialog.text = qsTr("Messergebnisse werden gesendet ...")
        AsanetworkModel.sendResult(Session.asanetworkOrderNumber, SystemControl.overallSwVersion,
                                   SystemControl.DeviceId, MeasureControl)
    }
    function resultsSent() {
        AsanetworkModel.stop()
        MeasureControl.reset()
        orderWlan.release()
        Session.reset()
        sentDialog.open()
    }
    Connections {
        target: AsanetworkModel
        function onSendResultFinished(ok) {
            if (ok)
                page.resultsSent()
        }
    }

    // Documented test: the measurement into the car history, nothing more.
    function save() {
        if (store(false))
            toStartView()
    }
    // Documented test: stored, then its report onto the USB stick.
    function saveToUsb() {
        progress.follow(ReportManagerModus.USB)
        if (!store(true))
            progress.close()
    }
    // Documented test: stored, then its report by mail over the WLAN, which
    // is switched off again afterwards. Without a connection nothing is
    // stored, and the measurements stay for another ending.
    function saveAndMail() {
        wlan.run(function() {
            progress.follow(ReportManagerModus.Mail)
            if (!store(true)) {
                progress.close()
                wlan.release()
            }
        })
    }
    // Quick test: nothing is stored.
    function endQuickTest() {
        MeasureControl.reset()
        Session.reset()
        toStartView()
    }

    // finalize with the failure shown; the kept measurements stay on failure.
    function store(withReport) {
        if (MeasureControl.finalize(withReport))
            return true
        errorDialog.open()
        return false
    }
    function toStartView() {
        SystemControl.stopSensorGrabber()
        Vyx5Loader.source = "/qml/Views/Vyx5StartView.qml"
    }

    Vyx5BeamList {
        id: beams
        objectName: "beamList"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: Config.contentAreaMargin
        width: 400
        onBeamSelected: {
            page.beamType = beamType
            for (var row = 0; row < count; ++row) {
                if (beamModel.data(row, "beamType") === beamType)
                    page.beamName = beamModel.data(row, "beamName")
            }
        }
    }

    Column {
        anchors.left: beams.right
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: Config.contentAreaMargin
        spacing: 10

        Text {
            objectName: "chosenBeam"
            text: page.beamType < 0 ? qsTr("Scheinwerfer wählen") : page.beamName
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            font.bold: true
            color: Config.Gray6
        }
        Repeater {
            model: [{ "text": qsTr("Links"), "side": Measurement.LeftBeam, "name": "sideLeft" },
                    { "text": qsTr("Rechts"), "side": Measurement.RightBeam, "name": "sideRight" }]
            delegate: Row {
                spacing: 10
                Rectangle {
                    objectName: modelData.name
                    width: 160
                    height: Config.actionButtonHeight
                    radius: 4
                    enabled: page.beamType >= 0
                    color: page.beamLocation === modelData.side ? Config.DarkGreen3
                         : enabled ? Config.LightGreen3 : Config.Gray3
                    Text {
                        anchors.centerIn: parent
                        text: modelData.text
                        font.family: Config.fontFamily
                        font.pointSize: Config.textSizeLarge
                        color: page.beamLocation === modelData.side ? Config.Gray1 : Config.Gray6
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.beamLocation = modelData.side
                    }
                }
                Text {
                    objectName: modelData.name + "Time"
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.keptTime(modelData.side)
                    font.family: Config.fontFamily
                    font.pointSize: Config.textSizeLarge
                    color: Config.Gray6
                }
            }
        }
        Vyx5ActionButton {
            objectName: "measureButton"
            width: 160
            text: qsTr("Messen")
            enabled: page.beamType >= 0 && page.beamLocation >= 0
            onClicked: {
                panel.measure(page.beamType, page.beamLocation)
                page.updateNavigation()
            }
        }
    }

    Vyx5MeasurementPanel {
        id: panel
        anchors.fill: parent
        beamName: page.beamName
        onEnded: {
            page.kept++
            page.updateNavigation()
        }
    }

    Vyx5Dialog {
        id: saveDialog
        objectName: "saveDialog"
        title: qsTr("Messung beenden")
        dialogIconChar: "i"
        acceptButton: false
        cancelButton: true
        height: 320
        contentComponent: Column {
            spacing: 8
            Repeater {
                model: [{ "text": qsTr("Speichern"), "name": "saveOnly" },
                        { "text": qsTr("Speichern und auf USB-Stick"), "name": "saveToUsb" },
                        { "text": qsTr("Speichern und per E-Mail"), "name": "saveAndMail" }]
                delegate: Vyx5ActionButton {
                    objectName: modelData.name
                    width: 400
                    text: modelData.text
                    onClicked: {
                        saveDialog.close()
                        page.endDocumented(modelData.name)
                    }
                }
            }
        }
    }
    Vyx5Dialog {
        id: quitDialog
        objectName: "quitDialog"
        title: qsTr("Messung beenden")
        text: qsTr("Schnelltest beenden? Die Messungen werden nicht gespeichert.")
        dialogIconChar: "i"
        acceptButtonText: qsTr("Beenden")
        cancelButton: true
        onAccepted: page.endQuickTest()
    }
    Vyx5Dialog {
        id: discardDialog
        objectName: "discardDialog"
        title: qsTr("Abbrechen")
        text: qsTr("Messungen verwerfen?")
        dialogIconChar: "!"
        acceptButtonText: qsTr("Ja")
        cancelButton: true
        cancelButtonText: qsTr("Nein")
        onAccepted: {
            MeasureControl.reset()
            Vyx5Loader.back()
        }
    }
    Vyx5Dialog {
        id: errorDialog
        objectName: "saveErrorDialog"
        title: qsTr("Fehler")
        text: qsTr("Die Messung konnte nicht gespeichert werden.")
        dialogIconChar: "!"
    }
    Vyx5ReportProgressDialog {
        id: progress
        // The report failed, the measurement did not; the page is named by
        // its title, so the user finds it.
        failureNote: qsTr("Die Messung ist gespeichert. Der Bericht kann in der Fahrzeughistorie auf der Seite \"Reporte\" erstellt werden.")
        onFinished: {
            wlan.release()
            page.toStartView()
        }
    }
    Vyx5WlanConnection {
        id: wlan
        releaseWithPage: true
        incompleteTitle: qsTr("Information")
        incompleteText: qsTr("E-Mail kann nicht versendet werden, weil Netzwerkeinstellungen nicht vollständig sind.")
    }
    // The order's results; a failure to send says that the measurements stay
    // (not for an order no longer listed: there is none to send them to).
    Vyx5AsaErrorDialog {
        texts: ({ "noMeasurementData": qsTr("Es wurden keine Messungen für den Auftrag gefunden."),
                  "xmlCreateError": qsTr("Fehler beim Erzeugen der Messergebnis-Datei."),
                  "noOrderData": qsTr("Der vorliegende Auftrag steht nicht mehr zur Verfügung.") })
        addition: qsTr("Die Messungen bleiben erhalten und können erneut gesendet werden.")
    }
    // No cancel: a send left behind may still finish the order, and a second
    // send of the kept measurements would then go to a finished order. The
    // send ends within its retries.
    Vyx5AsaWaitDialog {
        id: waitDialog
        cancelButton: false
    }
    Vyx5Dialog {
        id: sentDialog
        objectName: "asaSentDialog"
        title: qsTr("Information")
        dialogIconChar: "i"
        text: qsTr("Die Messergebnisse wurden an den Netzwerkmanager der Werkstatt gesendet. Der Auftrag ist abgeschlossen.")
        onAccepted: page.toStartView()
    }
}
