import QtQuick 2.15
import QtQuick.Controls 2.15
import com.pellio_gmbh.vyx5.session 1.0
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"
import "../../Elements/Dialogs"

// The vehicle's measuring data: type, norm, driving direction, rakes and the
// headlamps' height, for SAE its own values. Each valid entry goes to the
// session at once; it starts from the session's values, else the settings'.
Item {
    id: page

    readonly property bool sae: Session.norm === 1
    // The order is being interrupted before the page is left.
    property bool interrupting: false

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Zusatzdaten"))
        navigationBar.cancelAction = function() { page.leave() }
        navigationBar.upVisible = false
        navigationBar.downVisible = false
        navigationBar.continueAction = function() { page.toHeadlampSelection() }
        if (Session.vehicleType === -1)
            Session.vehicleType = Settings.vehicleType
        if (Session.norm === -1)
            Session.norm = 0
        if (Session.drivingDirection === -1)
            Session.drivingDirection = Settings.drivingDirection
        if (!(Session.rake < 100))
            Session.rake = Settings.rake
        if (!(Session.fogRake < 100))
            Session.fogRake = Settings.fogRake
        Session.mountHeight_SAE = Settings.mountHeight_SAE
        Session.fogRake_SAE = Settings.fogRake_SAE
        Session.adjustmentProcedure_SAE = Settings.adjustmentProcedure_SAE
        rake.text = Number(Session.rake).toFixed(1)
        fogRake.text = Number(Session.fogRake).toFixed(1)
        distance.text = Session.distance === -1 ? "" : String(Session.distance)
        fogRakeSae.text = String(Math.round(Session.fogRake_SAE / 10))
    }

    // Back or cancel: a new documented vehicle without measurements leaves
    // the history again (continuing stores it anew), one chosen in the history
    // unless it was typed in; from the history the way back leads to it.
    function leave() {
        // A workshop order taken without choosing a variant is interrupted
        // first; the wait's cancel leaves at once.
        if (Session.sessionType === SessionType.AsanetworkSession && !Session.manualData) {
            waitDialog.text = qsTr("Auftrag wird abgebrochen ...")
            AsanetworkModel.start(true)
            // An order no longer listed is not interrupted: said, and left.
            page.interrupting = orderGone.watch(function() {
                return AsanetworkModel.cancelOrder(Session.asanetworkOrderNumber)
            })
            if (!page.interrupting)
                page.orderLeft()
        } else {
            page.goBack()
        }
    }
    function orderLeft() {
        page.interrupting = false
        AsanetworkModel.stop()
        orderWlan.release()
        page.goBack()
    }
    Connections {
        target: AsanetworkModel
        enabled: page.interrupting
        function onOrderStateFinished(ok) { page.orderLeft() }
    }
    Vyx5AsaWaitDialog {
        id: waitDialog
        onCancelled: page.orderLeft()
    }

    function goBack() {
        var type = Session.sessionType
        if (type === SessionType.DocumentedSession)
            Session.dropStoredCarWithoutResults()
        else if (type === SessionType.DocumentedHistorySession)
            Session.checkRemoveCarWithoutHistory(Session.carHistoryId)
        if (type === SessionType.DocumentedHistorySession) {
            Vyx5Loader.setSource("/qml/Views/Measurement/Vyx5DocumentedTest.qml", true)
            Vyx5Loader.source = "/qml/Views/History/Vyx5CarHistory.qml"
        } else {
            Vyx5Loader.back()
        }
    }

    // With every value a measurement needs, on to the headlamps: the beams
    // as the AFS, norm and SAE procedure choices give them.
    function toHeadlampSelection() {
        if (!Session.validAdditionalInfo()) {
            markMissing()
            return
        }
        beamModel.update(Session.afs)
        beamModel.update(page.sae, Session.adjustmentProcedure_SAE === 0)
        Vyx5Loader.source = "/qml/Views/Measurement/Vyx5HeadlampSelection.qml"
    }

    // Marks each shown value field that holds no valid value, an empty one
    // with the request to fill it in.
    function markMissing() {
        var fields = sae ? [rake, fogRake, distance, fogRakeSae] : [rake, fogRake, distance]
        for (var i = 0; i < fields.length; ++i) {
            var field = fields[i]
            if (field.text === "") {
                field.problem = qsTr("Bitte eingeben: %1").arg(field.hint)
                field.marked = true
            }
        }
    }

    // The number in text when it lies in [low, high], else NaN.
    function inRange(text, low, high) {
        var value = Number(text.replace(",", "."))
        return text !== "" && value >= low && value <= high ? value : NaN
    }

    Column {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        Vyx5ChoiceRow {
            objectName: "vehicleType"
            label: qsTr("Fahrzeugart")
            value: Session.vehicleType
            options: [{ "text": qsTr("Pkw, Radstand unter 2500 mm"), "value": 0 }, { "text": qsTr("Pkw"), "value": 1 },
                      { "text": qsTr("Lkw, Bus, Zugmaschine"), "value": 2 }, { "text": qsTr("Sonstige"), "value": 3 }]
            onChosen: Session.vehicleType = value
        }
        Row {
            spacing: 30
            Vyx5ChoiceRow {
                objectName: "norm"
                label: qsTr("Norm")
                value: Session.norm
                options: [{ "text": "ECE", "value": 0 }, { "text": "SAE", "value": 1 }]
                onChosen: Session.norm = value
            }
            Vyx5ChoiceRow {
                objectName: "drivingDirection"
                label: qsTr("Verkehr")
                value: Session.drivingDirection
                options: [{ "text": qsTr("Linksverkehr"), "value": 0 }, { "text": qsTr("Rechtsverkehr"), "value": 1 }]
                onChosen: Session.drivingDirection = value
            }
            Vyx5ChoiceRow {
                objectName: "afs"
                visible: Session.supportsAfs
                label: qsTr("AFS")
                value: Session.afs
                options: [{ "text": qsTr("Ja"), "value": true }, { "text": qsTr("Nein"), "value": false }]
                onChosen: Session.afs = value
            }
        }
        Row {
            spacing: 20
            Vyx5FormField {
                id: rake
                objectName: "rake"
                selectDefault: true
                label: qsTr("Neigung in %")
                hint: qsTr("0,0 bis 5,0 %")
                validator: RegularExpressionValidator { regularExpression: /[0-9]([.,][0-9]?)?/ }
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onEdited: {
                    var value = page.inRange(text, 0, 5)
                    marked = isNaN(value)
                    if (!marked)
                        Session.rake = Math.round(value * 10) / 10
                }
            }
            Vyx5FormField {
                id: fogRake
                objectName: "fogRake"
                selectDefault: true
                label: qsTr("Neigung Nebelscheinwerfer in %")
                hint: qsTr("0,0 bis 5,0 %")
                validator: RegularExpressionValidator { regularExpression: /[0-9]([.,][0-9]?)?/ }
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onEdited: {
                    var value = page.inRange(text, 0, 5)
                    marked = isNaN(value)
                    if (!marked)
                        Session.fogRake = Math.round(value * 10) / 10
                }
            }
            Vyx5FormField {
                id: distance
                objectName: "distance"
                label: qsTr("Abstand zum Boden in cm")
                hint: qsTr("20 bis 200 cm")
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,3}/ }
                inputMethodHints: Qt.ImhDigitsOnly
                onEdited: {
                    var value = page.inRange(text, 20, 200)
                    marked = text !== "" && isNaN(value)
                    Session.distance = isNaN(value) ? -1 : Math.round(value)
                }
            }
        }
        Row {
            spacing: 20
            visible: page.sae
            Vyx5ChoiceRow {
                objectName: "mountHeight"
                label: qsTr("Anbauhöhe")
                value: Session.mountHeight_SAE
                options: [{ "text": "56 - 90 cm", "value": 0 }, { "text": "90 - 120 cm", "value": 1 },
                          { "text": "120 - 140 cm", "value": 2 }]
                onChosen: Session.mountHeight_SAE = value
            }
            Vyx5FormField {
                id: fogRakeSae
                objectName: "fogRakeSae"
                selectDefault: true
                label: qsTr("Neigung Nebelscheinwerfer in cm")
                hint: qsTr("10 bis 15 cm")
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,2}([.,][0-9]?)?/ }
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onEdited: {
                    var value = page.inRange(text, 10, 15)
                    marked = isNaN(value)
                    if (!marked)
                        Session.fogRake_SAE = value * 10
                }
            }
            Vyx5ChoiceRow {
                objectName: "adjustmentProcedure"
                label: qsTr("Einstellverfahren")
                value: Session.adjustmentProcedure_SAE
                options: [{ "text": "VOL", "value": 0 }, { "text": "VOR", "value": 1 }]
                onChosen: Session.adjustmentProcedure_SAE = value
            }
        }
    }
}
