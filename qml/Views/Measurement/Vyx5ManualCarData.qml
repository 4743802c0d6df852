import QtQuick 2.15
import QtQuick.Controls 2.15
import com.pellio_gmbh.vyx5.session 1.0
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Dialogs"

// A vehicle typed in: maker and model are required, the rest optional. A
// missing or unfitting entry is marked and the page stays.
Item {
    id: page

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Manuelle Eingabe"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
        navigationBar.continueAction = function() { page.proceed() }
        navigationBar.upVisible = false
        navigationBar.downVisible = false
    }

    function validDate(text) {
        return text === "" || !isNaN(Date.fromLocaleString(Qt.locale(), text, Settings.dateFormat).getTime())
    }

    // Whether text is written as the date format asks: digits where it has
    // day, month and year ("d" one or two, "dd" two), its separators as they
    // are. Such a text that is no date names a day that does not exist.
    function fitsDateFormat(text) {
        var pattern = Settings.dateFormat.replace(/[.*+?^${}()|[\]\\\/-]/g, "\\$&")
                .replace(/d+|M+|y+/g, function(run) { return run.length === 1 ? "\\d{1,2}" : "\\d{" + run.length + "}" })
        return new RegExp("^" + pattern + "$").test(text)
    }

    function proceed() {
        maker.marked = maker.text.trim() === ""
        model.marked = model.text.trim() === ""
        maker.problem = model.problem = qsTr("Bitte eingeben.")
        registration.marked = !validDate(registration.text)
        // Else the format shown by the hint is at fault.
        registration.problem = fitsDateFormat(registration.text) ? qsTr("Dieses Datum gibt es nicht.") : ""
        if (maker.marked || model.marked || registration.marked)
            return
        Session.carMaker = maker.text.trim()
        Session.carModel = model.text.trim()
        Session.carRegistrationDate = registration.text === "" ? "unknown" : registration.text
        Session.engineCodeData = engineCode.text
        Session.kwData = kw.text
        Session.ccmData = ccm.text
        Session.supportsAfs = false
        Session.manualData = true
        beamModel.update(0, 0, false, false, false)
        Vyx5Loader.source = Session.sessionType === SessionType.DocumentedSession
                ? "/qml/Views/Measurement/Vyx5CustomerData.qml" : "/qml/Views/Measurement/Vyx5AdditionalCarInfo.qml"
    }

    Grid {
        anchors.fill: parent
        anchors.margins: 12
        columns: 2
        columnSpacing: 40
        rowSpacing: 10

        Vyx5FormField {
            id: maker
            objectName: "manualMaker"
            label: qsTr("Hersteller")
            maximumLength: 35
        }
        Vyx5FormField {
            id: model
            objectName: "manualModel"
            label: qsTr("Modell")
            maximumLength: 35
        }
        Vyx5FormField {
            id: registration
            objectName: "manualRegistration"
            label: qsTr("Erstzulassung")
            maximumLength: Settings.dateFormat.length
            // The format shown by an example date.
            hint: qsTr("Format: %1").arg(Qt.formatDate(new Date(2019, 2, 25), Settings.dateFormat))
            inputMethodHints: Qt.ImhPreferNumbers
        }
        Vyx5FormField {
            id: engineCode
            objectName: "manualEngineCode"
            label: qsTr("Motorcode")
            maximumLength: 20
        }
        Vyx5FormField {
            id: kw
            objectName: "manualKw"
            label: qsTr("Leistung (kW)")
            hint: qsTr("bis 4 Ziffern")
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
            inputMethodHints: Qt.ImhDigitsOnly
        }
        Vyx5FormField {
            id: ccm
            objectName: "manualCcm"
            label: qsTr("Hubraum (ccm)")
            hint: qsTr("bis 4 Ziffern")
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
            inputMethodHints: Qt.ImhDigitsOnly
        }
    }
}
