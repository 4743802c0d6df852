import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../Elements/Buttons"

// The start page: where every run begins and the home button leads.
Item {
    id: startView

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init()
        locationBar.disableHomeButton()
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

    // The main menu. Its entries stay inert until the start-up checks have
    // run (Settings.settingsCheckedAtStartup).
    Column {
        id: menu
        anchors.right: logo.right
        anchors.top: productName.bottom
        anchors.topMargin: 30
        spacing: 10

        Repeater {
            model: [qsTr("Dokumentierter Test"), qsTr("Schnelltest"), qsTr("Messwert-Kalibrierung"),
                    qsTr("Einstellungen")]
            Vyx5ActionButton {
                text: modelData
                enabled: Settings.settingsCheckedAtStartup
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
