import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config

// Shown after a critical error of a device service: what happened and its
// code. The device switches itself off; nothing here can be touched.
Item {
    Component.onCompleted: {
        navigationBar.init()
        locationBar.init()
        locationBar.disableHomeButton()
    }

    // The error line: the system-control service's own errors by name, the
    // others by number.
    function errorLine(appId, errNumber) {
        if (appId !== 32)
            return qsTr("Unbekannter Fehlercode") + ": " + appId + "." + errNumber
        var reason
        if (errNumber === 1)
            reason = qsTr("Fehler während des Startvorgangs")
        else if (errNumber === 2)
            reason = qsTr("TouchScreen hat Fehlfunktion")
        else
            reason = qsTr("Unbekannte Fehlernummer")
        return qsTr("Fehlercode") + ": " + appId + "." + errNumber + " - " + reason + "."
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 80
        spacing: 24

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Ein kritischer Fehler ist aufgetreten. Das Gerät wird automatisch ausgeschaltet.")
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            font.bold: true
            color: Config.Gray6
        }
        Text {
            objectName: "systemErrorLine"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: errorLine(SystemControl.criticalErrorAppId, SystemControl.criticalErrorErrNumber)
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            color: Config.Gray6
        }
    }
}
