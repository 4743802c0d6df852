import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Dialogs"

// Shown while the update service installs an update: its progress, and its
// error if it fails, after which the start view follows.
Item {
    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Update"))
        locationBar.disableHomeButton()
        infoDialog.open()
    }

    Vyx5UpdateInfoDialog {
        id: infoDialog
    }

    Vyx5UpdateErrorDialog {
        showCurrentVersion: true
        onErrorReported: {
            infoDialog.close()
            NetworkControl.disableWifi()
        }
        onAccepted: Vyx5Loader.source = "/qml/Views/Vyx5StartView.qml"
    }
}
