import QtQuick 2.15
import QtQuick.VirtualKeyboard 2.4
import "qrc:/js/GlobalVars.js" as Config
import "Elements/Bars"
import "Elements/Dialogs"

// The root GUI: information bar, location bar, content area and navigation
// bar from top to bottom, and the on-screen keyboard below them. Pages reach
// the bars by their ids.
Item {
    id: root
    width: Config.mainWindowWidth
    height: Config.mainWindowHeight

    // Drops the work in progress and returns to the start page. An order in
    // progress is interrupted in the background; the order pages' WLAN goes
    // off once that is done.
    function goHome() {
        orderGone.watch(function() { AsanetworkModel.reset(Session.asanetworkOrderNumber) })
        MeasureControl.reset()
        CalibrationControl.reset()
        Session.reset()
        SystemControl.stopSensorGrabber()
        InclinometerService.disableInclinometerMessages()
        Vyx5Loader.source = "/qml/Views/Vyx5StartView.qml"
        if (orderWlan.inUse)
            orderWlan.release()
        else
            NetworkControl.disableWifi()
    }

    // The WLAN of the workshop-order pages, kept up from the order list to
    // the sent results (or the order left), and on until the order
    // operations have ended, also those whose wait the user left.
    Vyx5WlanConnection {
        id: orderWlan
        holdWhile: AsanetworkModel.working
        dialogNames: "orderNetwork"
    }

    // Says when a step that leaves the session's order (watch(step)) found
    // the order no longer listed, so that no order was interrupted; shown
    // over whichever page follows. The answer may come later, once a list
    // being refilled has settled: watched while the step is awaited.
    Vyx5Dialog {
        id: orderGone
        objectName: "asaOrderGoneDialog"
        property bool watching: false
        title: qsTr("Fehler")
        dialogIconChar: "!"
        text: qsTr("Der vorliegende Auftrag steht nicht mehr zur Verfügung.")

        function watch(step) {
            watching = true
            try {
                return step()
            } finally {
                watching = AsanetworkModel.busy
            }
        }

        Connections {
            target: AsanetworkModel
            function onNoOrderData() {
                if (orderGone.watching)
                    orderGone.open()
            }
            function onBusyChanged() {
                if (!AsanetworkModel.busy)
                    orderGone.watching = false
            }
        }
    }

    // The shut-down countdown: shown once while either countdown runs (with
    // the switch-off button only on low voltage), gone when neither does.
    property var shutDownWarning: null
    function updateShutDownWarning() {
        var lowVoltage = PowerService.isShutDownLowVoltageActive
        if (!lowVoltage && !PowerService.isShutDownInactivityActive) {
            if (shutDownWarning !== null) {
                shutDownWarning.destroy()
                shutDownWarning = null
            }
        } else if (shutDownWarning === null) {
            shutDownWarning = shutDownTimerDialog.createObject(root, { "lowVoltage": lowVoltage })
            shutDownWarning.open()
        }
    }
    Connections {
        target: PowerService
        function onIsShutDownLowVoltageActiveChanged() { root.updateShutDownWarning() }
        function onIsShutDownInactivityActiveChanged() { root.updateShutDownWarning() }
    }
    Component {
        id: shutDownTimerDialog
        Vyx5ShutDownTimerDialog {}
    }

    // A save that the card refused, whichever page saved: said once, also
    // when one action saved several groups. The page already shows the
    // stored values again.
    property var saveFailedMessage: null
    Connections {
        target: Settings
        function onSaveFailed() {
            if (root.saveFailedMessage === null) {
                root.saveFailedMessage = saveFailedDialog.createObject(root)
                root.saveFailedMessage.open()
            }
        }
    }
    Component {
        id: saveFailedDialog
        Vyx5Dialog {
            objectName: "saveFailedDialog"
            // Above a dialog that opens after it, such as the one asking again.
            z: 1
            title: qsTr("Information")
            dialogIconChar: "!"
            text: qsTr("Die Einstellungen konnten nicht gespeichert werden.")
            onAccepted: {
                root.saveFailedMessage = null
                destroy()
            }
        }
    }

    Vyx5InformationBar {
        id: informationBar
        anchors.top: parent.top
        width: parent.width
    }

    Vyx5LocationBar {
        id: locationBar
        objectName: "locationBar"
        anchors.top: informationBar.bottom
        width: parent.width
        onHomeButtonClicked: root.goHome()
    }

    Rectangle {
        id: contentArea
        anchors.top: locationBar.bottom
        width: Config.contentAreaWidth
        height: Config.contentAreaHeight
        color: Config.mainWindowColor

        Loader {
            id: content
            anchors.fill: parent
            anchors.leftMargin: Config.contentAreaMargin
            anchors.rightMargin: Config.contentAreaMargin
            source: Vyx5Loader.source
            focus: true
        }
    }

    Vyx5NavigationBar {
        id: navigationBar
        objectName: "navigationBar"
        anchors.bottom: parent.bottom
        width: parent.width
        visible: !Qt.inputMethod.visible
    }

    Vyx5KeyboardProxyBar {
        id: keyboardProxyBar
        objectName: "keyboardProxyBar"
        navigation: navigationBar
        anchors.bottom: keyboard.top
        width: parent.width
        visible: Qt.inputMethod.visible
    }

    // The item named `name` below `item`, depth first; null when none.
    function findChild(item, name) {
        for (var i = 0; item && i < item.children.length; ++i) {
            var child = item.children[i]
            if (child.objectName === name)
                return child
            var found = findChild(child, name)
            if (found)
                return found
        }
        return null
    }

    InputPanel {
        id: keyboard
        objectName: "keyboard"
        width: parent.width
        y: Qt.inputMethod.visible ? parent.height - height : parent.height

        // A number pad carries no language key: one stray tap there switched
        // the text keyboard's language, and its umlauts, for the whole run.
        Connections {
            target: root.findChild(keyboard.keyboard, "keyboardLayoutLoader")
            function onLoaded() {
                if (["digits", "numbers", "dialpad"].indexOf(keyboard.keyboard.layoutType) < 0)
                    return
                var key = root.findChild(target.item, "changeLanguageKey")
                if (key)
                    key.visible = false
            }
        }

        Behavior on y {
            NumberAnimation {
                duration: Config.keyboardSlideDuration
                easing.type: Easing.InOutQuad
            }
        }
    }
}
