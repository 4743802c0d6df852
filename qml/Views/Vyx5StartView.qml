import QtQuick 2.15
import com.pellio_gmbh.vyx5.calibration 1.0
import com.pellio_gmbh.vyx5.session 1.0
import com.pellio_gmbh.vyx5.settings 1.0
import "qrc:/js/GlobalVars.js" as Config
import "qrc:/js/CalibrationEntry.js" as CalibrationEntry
import "../Elements/Buttons"
import "../Elements/Dialogs"

// The start page: where every run begins and the home button leads. Once per
// run it first goes through the start-up dialogs that are due; until they
// are done the menu and the bar buttons do nothing.
Item {
    id: startView

    readonly property string documentedTestPage: "/qml/Views/Measurement/Vyx5DocumentedTest.qml"
    readonly property string companyPage: "/qml/Views/Preferences/CompanyPreferences.qml"
    // The flags of the dialogs still to show, in their order.
    property var pendingDialogs: []
    property var openDialog: null
    property int startTries: 0
    // The last status the inclinometer answered. Each poll resets the
    // service's status to 0 without a signal; that reset is not an answer.
    property bool inclinometerOK: false
    // The region was chosen: the device restarts, the chain goes no further.
    property bool restarting: false

    Component.onCompleted: {
        InclinometerService.requestInclinometerStatus()
        navigationBar.init()
        locationBar.init()
        locationBar.disableHomeButton()
        navigationBar.infoAction = function() { if (Settings.settingsCheckedAtStartup) show(menuHelp) }
        navigationBar.quitAction = function() { if (Settings.settingsCheckedAtStartup) show(quitQuestion) }
        if (Settings.settingsCheckedAtStartup)
            return
        if (SystemControl.initialRequestsHandled())
            startDialogs()
        else
            startTimer.start()
    }

    Timer {
        interval: 1000
        running: true
        repeat: true
        onTriggered: InclinometerService.requestInclinometerStatus()
    }
    Connections {
        target: InclinometerService
        function onStatusOKChanged() { startView.inclinometerOK = InclinometerService.statusOK }
    }

    // Waits for the device id and the update result, 3 s at most.
    Timer {
        id: startTimer
        interval: 100
        repeat: true
        onTriggered: {
            startTries++
            if (SystemControl.initialRequestsHandled() || startTries > 30) {
                stop()
                startView.startDialogs()
            }
        }
    }

    Connections {
        target: Vyx5Loader
        function onAboutToChange() { startView.closeDialog() }
    }

    // Decides once which start-up dialogs are due. New software asks for
    // the legal agreements again.
    function startDialogs() {
        var due = []
        if (!SystemControl.hasDeviceId())
            due.push("deviceIdDialog", "hardwareVersionDialog")
        if (!Settings.regionDataSetByUser)
            due.push("regionDialog")
        var updated = SystemControl.hasUpdateResult()
        if (updated)
            due.push("updateResultDialog")
        if (!Settings.termsAndConditionsAgreed || updated)
            due.push("termsAndConditionsDialog", "orderProcessingContractDialog")
        if (!userModel.StayLoggedIn)
            due.push("userLoginDialog")
        if (!Settings.areCompanySettingsValid())
            due.push("companyDataDialog")
        pendingDialogs = due
        continueStartUpDialogs()
    }

    function continueStartUpDialogs() {
        closeDialog()
        if (restarting)
            return
        if (pendingDialogs.length === 0) {
            Settings.settingsCheckedAtStartup = true
            return
        }
        var flag = pendingDialogs.shift()
        SystemControl.log("StartView: continueStartUpDialogs: " + flag)
        var dialog = show(startUpDialogs[flag])
        // A wrong password keeps the login open: it goes on once logged in.
        var done = flag === "userLoginDialog" ? dialog.loggedIn : dialog.accepted
        done.connect(continueStartUpDialogs)
        dialog.rejected.connect(rejectActions[flag] || continueStartUpDialogs)
    }

    // Opens a dialog of `component`; leaving the page closes it.
    function show(component) {
        closeDialog()
        openDialog = component.createObject(startView)
        openDialog.open()
        return openDialog
    }

    // Closed before it goes: a modal popup destroyed while open leaves the
    // overlay blocking every touch.
    function closeDialog() {
        if (openDialog) {
            openDialog.close()
            openDialog.destroy()
        }
        openDialog = null
    }

    readonly property var startUpDialogs: ({
        "deviceIdDialog": deviceIdDialog,
        "hardwareVersionDialog": hardwareVersionDialog,
        "regionDialog": regionDialog,
        "updateResultDialog": updateResultDialog,
        "termsAndConditionsDialog": termsDialog,
        "orderProcessingContractDialog": contractDialog,
        "userLoginDialog": userLoginDialog,
        "companyDataDialog": companyNotice
    })
    // Refusing the terms or the login switches the device off.
    readonly property var rejectActions: ({
        "termsAndConditionsDialog": function() { SystemControl.shutdown() },
        "userLoginDialog": function() { SystemControl.shutdown() }
    })

    Component { id: deviceIdDialog; Vyx5DeviceIdDialog {} }
    Component { id: hardwareVersionDialog; Vyx5HardwareVersionDialog {} }
    // A stored region restarts the device: the chain ends here. A region the
    // card refused is asked again (its cancel goes on without it).
    Component {
        id: regionDialog
        Vyx5RegionDialog {
            onStored: startView.restarting = true
            onRefused: startView.pendingDialogs.unshift("regionDialog")
        }
    }
    Component { id: updateResultDialog; Vyx5UpdateResultDialog {} }
    Component {
        id: termsDialog
        Vyx5LegalTextDialog {
            objectName: "termsDialog"
            title: qsTr("Allgemeine Geschäftsbedingungen")
            text: Vyx5App.getTermsAndConditions()
            onAccepted: {
                Settings.termsAndConditionsAgreed = true
                Settings.setTermsAndConditionsAgreedCurrentDate()
                Settings.saveRegionSettings()
            }
        }
    }
    Component {
        id: contractDialog
        Vyx5LegalTextDialog {
            objectName: "contractDialog"
            title: qsTr("Auftragsverarbeitungsvertrag")
            text: Vyx5App.getOrderProcessingContract()
            onAccepted: {
                Settings.orderProcessingContractAgreed = true
                Settings.setOrderProcessingContractAgreedCurrentDate()
                Settings.saveRegionSettings()
            }
        }
    }
    Component { id: userLoginDialog; Vyx5UserLoginDialog { cancelButton: false } }
    // The checks count as done before the company page opens.
    Component {
        id: companyNotice
        Vyx5Dialog {
            objectName: "companyNotice"
            // Opened by "Dokumentierter Test": says why the test does not start.
            property bool blocksDocumentedTest: false
            title: qsTr("Information")
            dialogIconChar: "i"
            text: qsTr("Die Firmendaten sind unvollständig. Sie werden auf den Reporten gedruckt.")
                  + (blocksDocumentedTest ? " " + qsTr("Der dokumentierte Test braucht vollständige Firmendaten.") : "")
            acceptButtonText: qsTr("Firmendaten")
            cancelButton: true
            cancelButtonText: qsTr("Später")
            onAccepted: {
                startView.pendingDialogs = []
                Settings.settingsCheckedAtStartup = true
                Vyx5Loader.source = startView.companyPage
            }
        }
    }
    Component {
        id: menuHelp
        Vyx5Dialog {
            objectName: "menuHelp"
            title: qsTr("Hilfe")
            dialogIconChar: "i"
            height: 320
            textFormat: Text.StyledText
            text: qsTr("Dokumentierter Test: Messung mit Kunden- und Fahrzeugdaten, die in der Fahrzeughistorie gespeichert wird.<br>Schnelltest: Messung ohne Speicherung.<br>Messwert-Kalibrierung: Abgleich der Messwerte.<br>Einstellungen: Geräteeinstellungen und Servicemenü.")
        }
    }
    Component {
        id: quitQuestion
        Vyx5Dialog {
            objectName: "quitQuestion"
            title: qsTr("Ausschalten")
            dialogIconChar: "?"
            text: qsTr("Gerät ausschalten?")
            acceptButtonText: qsTr("Ja")
            cancelButton: true
            cancelButtonText: qsTr("Nein")
            onAccepted: SystemControl.shutdown()
        }
    }
    Component {
        id: niveauWarning
        Vyx5Dialog {
            objectName: "niveauWarning"
            title: qsTr("Warnung")
            dialogIconChar: "!"
            text: qsTr("Niveausensor ist ausgeschaltet. Die Messergebnisse können außerhalb der Toleranzen liegen.")
        }
    }

    // Runs `test` after the level-compensation warning when it is off.
    function checkNiveau(test) {
        if (Settings.niveauCompensation !== NiveauCompensationType.Off)
            return test()
        show(niveauWarning).accepted.connect(test)
    }

    Component {
        id: inclinometerError
        Vyx5InclinometerErrorDialog {}
    }

    // Runs `test` at once while the inclinometer is OK, else once the error
    // dialog sees it OK.
    function checkInclinometer(test) {
        if (inclinometerOK)
            return test()
        show(inclinometerError).accepted.connect(test)
    }

    // Both tests start only after the level-compensation warning (when it is
    // off) and once the inclinometer is OK.
    function checkDevice(test) {
        checkNiveau(function() { checkInclinometer(test) })
    }

    // The documented test needs the contract and the company data.
    function startDocumentedTest() {
        closeDialog()
        if (!Settings.orderProcessingContractAgreed) {
            show(contractDialog).accepted.connect(startDocumentedTest)
            return
        }
        if (!Settings.areCompanySettingsValid()) {
            show(companyNotice).blocksDocumentedTest = true
            return
        }
        Session.reset()
        Session.sessionType = SessionType.DocumentedSession
        Vyx5Loader.source = documentedTestPage
    }

    function startQuickTest() {
        closeDialog()
        Session.reset()
        Session.sessionType = SessionType.QuickSession
        Vyx5Loader.source = "/qml/Views/Measurement/Vyx5CarSelection.qml"
    }

    Image {
        id: logo
        source: "/gfx/img/QXD_Logo_200x66.png"
        anchors.right: parent.right
        anchors.rightMargin: 30
        anchors.top: parent.top
        anchors.topMargin: 20
    }

    Text {
        id: productName
        anchors.right: logo.right
        anchors.top: logo.bottom
        anchors.topMargin: 20
        text: qsTr("VYX V")
        font.family: Config.fontFamily
        font.pointSize: 35
        font.bold: true
        color: Config.Blue6
    }

    Text {
        objectName: "versionText"
        anchors.right: logo.right
        anchors.top: productName.bottom
        text: qsTr("Version %1").arg(SystemControl.mainSwVersion)
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeNormal
        color: Config.Gray6
    }

    // The main menu. Entries without an action yet stay disabled.
    Column {
        id: menu
        anchors.right: logo.right
        anchors.top: productName.bottom
        anchors.topMargin: 30
        spacing: 10

        // A repeater's copy of a model row drops its functions: the rows are
        // read from the array itself.
        Repeater {
            id: menuEntries
            readonly property var rows: [
                { "objectName": "documentedTestButton", "text": qsTr("Dokumentierter Test"),
                  "action": function() { startView.checkDevice(startView.startDocumentedTest) } },
                { "objectName": "quickTestButton", "text": qsTr("Schnelltest"),
                  "action": function() { startView.checkDevice(startView.startQuickTest) } },
                // A check of the HV point; adjusting stays behind the service login.
                { "objectName": "calibrationButton", "text": qsTr("Messwert-Kalibrierung"),
                  "action": function() { CalibrationEntry.open(CalibType.CT_HVCalibCheck) } },
                { "objectName": "preferencesButton", "text": qsTr("Einstellungen"),
                  "action": function() { Vyx5Loader.source = "/qml/Views/Preferences/Vyx5Preferences.qml" } }
            ]
            model: rows.length
            Vyx5ActionButton {
                readonly property var row: menuEntries.rows[index]
                objectName: row.objectName
                text: row.text
                enabled: row.action !== null
                onClicked: if (Settings.settingsCheckedAtStartup) row.action()
            }
        }
    }

    Image {
        source: "/gfx/img/QXD_StartScreen_VYX-V_V51.png"
        anchors.right: parent.right
        anchors.rightMargin: 290 - Config.contentAreaMargin
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 73
    }
}
