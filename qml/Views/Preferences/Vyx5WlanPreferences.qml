import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"
import "../../Elements/Dialogs"
import "../../Elements/Dialogs/Settings"
import "../../Elements/Lists"

// The WLAN: address mode, the device's addresses, setting up an access point
// (scan, choice, passphrase, then a connection test), testing the stored
// one and resetting the WLAN settings. No WLAN stays up once the page is left.
Item {
    id: page
    objectName: "wlanPreferences"

    // What the page shows: the address of the last configured connection
    // and the SSID of the last test (the settings do not announce it).
    property string shownIp: ""
    property string shownSsid: ""
    property string macAddress: ""
    // The choice before a scan, back when it is cancelled.
    property string rememberedSsid: ""
    property string rememberedEnc: ""
    // The passphrase last seen: only a new one starts a test.
    property string knownPassphrase: ""
    property bool testRunning: false
    property var accessPointDialog: null

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("WLAN"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
        navigationBar.infoAction = function() {
            page.showMessage(qsTr("Hilfe"), qsTr("Hier können Einstellungen zum Drahtlosnetzwerk vorgenommen werden."), "i")
        }
        shownSsid = Settings.wlanSSID
        knownPassphrase = Settings.wlanPasswd
        macAddress = NetworkControl.getMacAddress()
    }

    // A warning ("!", or `icon`) closed by cancel.
    function showMessage(title, text, icon) {
        message.title = title
        message.text = text
        message.dialogIconChar = icon === undefined ? "!" : icon
        message.acceptButton = false
        message.cancelButton = true
        message.open()
    }
    // A success: the information icon and OK.
    function showSuccess(title, text) {
        showMessage(title, text, "i")
        message.acceptButton = true
        message.cancelButton = false
    }

    function restoreChoice() {
        Settings.wlanSSID = rememberedSsid
        Settings.wlanEnc = rememberedEnc
    }

    // Closed before it goes: a modal popup destroyed while open leaves the
    // overlay blocking every touch.
    function dropAccessPointDialog() {
        if (accessPointDialog === null)
            return
        accessPointDialog.close()
        accessPointDialog.destroy()
        accessPointDialog = null
    }

    function startScan() {
        rememberedSsid = Settings.wlanSSID
        rememberedEnc = Settings.wlanEnc
        waitDialog.test = false
        waitDialog.open()
        NetworkControl.enableWifiInterface()
        NetworkControl.scanForAccessPoints()
    }

    function startTest() {
        if (!Settings.areNetworkSettingsValid()) {
            showMessage(qsTr("Information"),
                        qsTr("Verbindungstest kann nicht durchgeführt werden, da Netzwerkeinstellungen nicht vollständig."))
            return
        }
        shownSsid = Settings.wlanSSID
        testRunning = true
        waitDialog.test = true
        waitDialog.open()
        NetworkControl.connectWifi(true)
    }

    // Ends a connection test with its outcome, shown while the test's
    // dialog was still open (not cancelled).
    function endTest(title, text, succeeded) {
        testRunning = false
        if (waitDialog.opened) {
            waitDialog.close()
            if (succeeded)
                showSuccess(title, text)
            else
                showMessage(title, text)
        }
        NetworkControl.disableWifi()
    }

    Connections {
        target: NetworkControl
        function onAccessPointListUpdated() {
            waitDialog.close()
            page.dropAccessPointDialog()
            page.accessPointDialog = accessPointChoice.createObject(page)
            page.accessPointDialog.open()
            NetworkControl.disableWifiInterface()
        }
        function onAccessPointScanError() {
            if (waitDialog.opened) {
                waitDialog.close()
                page.showMessage(qsTr("Fehler"), qsTr("Verbindung zum Drahtlosnetzwerk kann nicht hergestellt werden."))
            }
            NetworkControl.disableWifiInterface()
        }
        function onConnectionConfigured() {
            page.shownIp = NetworkControl.getCurrentIP()
            if (page.testRunning)
                NetworkControl.testConnection()
        }
        function onConnectionTestOk() {
            page.endTest(qsTr("Information"), qsTr("Verbindung zum Server konnte hergestellt werden."), true)
        }
        // Cause 1: the access point refused the connection, most often a
        // wrong SSID or passphrase.
        function onConnectionError(errorCause) {
            var text = errorCause === 3
                    ? qsTr("Verbindung zum Server kann nicht hergestellt werden. Bitte Einstellungen prüfen.")
                    : qsTr("Verbindung zum Drahtlosnetzwerk kann nicht hergestellt werden. Bitte Einstellungen prüfen.")
            if (errorCause === 1)
                text += "\n" + qsTr("Bitte SSID und WLAN-Passwort prüfen.")
            page.endTest(qsTr("Information"), text, false)
        }
    }

    // A new passphrase with complete settings is tested at once.
    Connections {
        target: Settings
        function onWlanPasswdChanged() {
            if (Settings.wlanPasswd === page.knownPassphrase)
                return
            page.knownPassphrase = Settings.wlanPasswd
            if (Settings.areNetworkSettingsValid()) {
                passwordDialog.close()
                page.startTest()
            }
        }
    }

    Connections {
        target: Vyx5Loader
        function onAboutToChange() {
            waitDialog.close()
            passwordDialog.close()
            message.close()
            page.dropAccessPointDialog()
            NetworkControl.disableWifi()
        }
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 14
        spacing: 12

        Row {
            spacing: 20
            Text {
                width: 250
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("IP-Adressmodus")
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
                color: Config.Gray6
            }
            Vyx5ChoiceRow {
                objectName: "addressMode"
                options: [{ "text": qsTr("manuell"), "value": 0 },
                          { "text": qsTr("automatisch beziehen (DHCP)"), "value": 1 }]
                value: Settings.useDHCP === 1 ? 1 : 0
                onChosen: {
                    Settings.useDHCP = value
                    Settings.saveNetworkSettings()
                    if (value === 0)
                        Vyx5Loader.source = "/qml/Views/Preferences/Vyx5WlanStaticPreferences.qml"
                }
            }
        }
        Vyx5LabelValueRow { label: qsTr("VYX-V-IP-Adresse"); value: page.shownIp; valueName: "shownIpText" }
        Vyx5LabelValueRow { label: qsTr("MAC"); value: page.macAddress; valueName: "macText" }
        Row {
            spacing: 20
            Vyx5ActionButton {
                objectName: "wlanTest"
                text: qsTr("WLAN-Konfiguration testen")
                onClicked: page.startTest()
            }
            Vyx5ActionButton {
                objectName: "wlanScan"
                text: qsTr("Drahtlosnetzwerk einrichten")
                onClicked: page.startScan()
            }
        }
        Vyx5LabelValueRow { label: qsTr("Drahtlosnetzwerk (SSID)"); value: page.shownSsid; valueName: "shownSsidText" }
        Vyx5ActionButton {
            objectName: "wlanReset"
            text: qsTr("WLAN-Konfiguration zurücksetzen")
            onClicked: {
                Settings.clearNetworkSettings(true)
                page.shownIp = ""
                page.shownSsid = ""
            }
        }
    }

    Vyx5WlanWaitDialog {
        id: waitDialog
        onRejected: {
            if (test) {
                page.testRunning = false
                NetworkControl.abortEstablishingConnection()
                NetworkControl.abortConfiguringConnection()
                NetworkControl.abortTestingConnection()
            } else {
                page.restoreChoice()
                NetworkControl.abortScanForAccessPoints()
            }
            NetworkControl.disableWifiInterface()
        }
    }

    Component {
        id: accessPointChoice
        Vyx5AccessPointDialog {
            onAccepted: {
                page.dropAccessPointDialog()
                passwordDialog.open()
            }
            onRejected: page.dropAccessPointDialog()
        }
    }

    Vyx5WlanPasswordDialog {
        id: passwordDialog
        onPassphraseAccepted: {
            Settings.wlanPasswd = passphrase
            Settings.saveNetworkSettings()
        }
        onRejected: page.restoreChoice()
    }

    // Every message of the page: its title, text and icon; closed by cancel,
    // a success by OK.
    Vyx5Dialog {
        id: message
        objectName: "wlanMessage"
        width: 620
        height: 420
        acceptButton: false
        cancelButton: true
    }
}
