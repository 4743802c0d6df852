import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config

// The error dialog of the workshop-order views: every failure signal of the
// order model opens it with that failure's text. `texts` replaces or adds
// texts by signal name; a signal without a text shows the unknown error.
// multipleCarDBEntries is a question of its own and is left to the view.
// `source` tells the view which of its steps raised the dialog.
Vyx5Dialog {
    id: dialog
    objectName: "asaErrorDialog"

    property var texts: ({})
    // Said after every text of the order table (what happens next).
    property string addition: ""
    property string source: ""
    // The signal whose text is shown.
    property string failure: ""

    readonly property var orderTexts: ({
        "noCarDBEntry": qsTr("Für die vorliegenden Daten steht kein Eintrag in der Fahrzeugdatenbank zur Verfügung."),
        "sendError": qsTr("Beim Senden der Daten ist ein Fehler aufgetreten."),
        "recvError": qsTr("Beim Empfangen der Daten ist ein Fehler aufgetreten."),
        "openError": qsTr("Beim Starten des Asanetworks ist ein Fehler aufgetreten."),
        "closeError": qsTr("Beim Schließen des Asanetworks ist ein Fehler aufgetreten."),
        "invLicPlate": qsTr("Fehlender oder fehlerhafter Eintrag: Nummernschild."),
        "invCarManufacturer": qsTr("Fehlender oder fehlerhafter Eintrag: Hersteller."),
        "invCarModel": qsTr("Fehlender oder fehlerhafter Eintrag: Modell."),
        "invEngineCode": qsTr("Fehlender oder fehlerhafter Eintrag: Motorcode."),
        "invCcm": qsTr("Fehlender oder fehlerhafter Eintrag: CCM."),
        "invKw": qsTr("Fehlender oder fehlerhafter Eintrag: KW."),
        "invYearFrom": qsTr("Fehlender oder fehlerhafter Eintrag: Produziert seit."),
        "invYearTo": qsTr("Fehlender oder fehlerhafter Eintrag: Produziert bis."),
        "noOrderData": qsTr("Der vorliegende Auftrag steht nicht mehr zur Verfügung."),
        "noCarData": qsTr("Der Asanetwork-Auftrag enthält keine zusätzlichen Informationen zum Fahrzeug."),
        "unknownError": qsTr("Es ist ein unbekannter Fehler aufgetreten.")
    })

    // Shows the text of `name` unless a dialog is open already: one failure
    // of a step is enough to tell.
    function report(name) {
        if (dialog.opened)
            return
        dialog.failure = name
        dialog.text = texts[name] ? texts[name]
                                  : (orderTexts[name] || orderTexts["unknownError"]) + (addition !== "" ? " " + addition : "")
        dialog.open()
    }

    title: qsTr("Fehler")
    dialogIconChar: "!"

    Connections {
        target: AsanetworkModel
        function onNoCarData() { dialog.report("noCarData") }
        function onSendError() { dialog.report("sendError") }
        function onRecvError() { dialog.report("recvError") }
        function onOpenError() { dialog.report("openError") }
        function onCloseError() { dialog.report("closeError") }
        function onInvLicPlate() { dialog.report("invLicPlate") }
        function onInvCarManufacturer() { dialog.report("invCarManufacturer") }
        function onInvCarModel() { dialog.report("invCarModel") }
        function onInvEngineCode() { dialog.report("invEngineCode") }
        function onInvCcm() { dialog.report("invCcm") }
        function onInvKw() { dialog.report("invKw") }
        function onInvYearFrom() { dialog.report("invYearFrom") }
        function onInvYearTo() { dialog.report("invYearTo") }
        function onNoCarDBEntry() { dialog.report("noCarDBEntry") }
        function onTooManyCarDBEntries() { dialog.report("tooManyCarDBEntries") }
        function onNoMeasurementData() { dialog.report("noMeasurementData") }
        function onNoOrderData() { dialog.report("noOrderData") }
        function onXmlCreateError() { dialog.report("xmlCreateError") }
        function onAsaVersionError() { dialog.report("asaVersionError") }
        function onUnknownError() { dialog.report("unknownError") }
    }
}
