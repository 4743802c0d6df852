import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config

// A legal text to agree to, scrollable; the caller decides what agreeing
// and refusing mean.
Vyx5Dialog {
    id: dialog
    width: 760
    height: 500
    cancelButton: true
    acceptButtonText: qsTr("Zustimmen")
    cancelButtonText: qsTr("Ablehnen")

    contentComponent: Flickable {
        objectName: "legalText"
        clip: true
        contentHeight: legal.height
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Text {
            id: legal
            width: parent.width - 20
            text: dialog.text
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
        }
    }
}
