import QtQuick 2.15
import com.pellio_gmbh.vyx5.session 1.0
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Buttons"

// Start of a documented test: where the vehicle comes from.
Item {
    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Dokumentierter Test"))
        navigationBar.cancelAction = function() { Vyx5Loader.back() }
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.top: parent.top
        anchors.topMargin: 20
        spacing: 10

        Vyx5ActionButton {
            objectName: "newVehicleEntry"
            text: qsTr("Neues Fahrzeug")
            onClicked: {
                Session.reset()
                Session.sessionType = SessionType.DocumentedSession
                Vyx5Loader.source = "/qml/Views/Measurement/Vyx5CarSelection.qml"
            }
        }
        Vyx5ActionButton {
            objectName: "carHistoryEntry"
            text: qsTr("Fahrzeughistorie")
            onClicked: Vyx5Loader.source = "/qml/Views/History/Vyx5CarHistory.qml"
        }
        Vyx5ActionButton {
            objectName: "ordersEntry"
            text: qsTr("Aufträge")
            onClicked: Vyx5Loader.source = "/qml/Views/Measurement/Vyx5AsaOrderList.qml"
        }
    }
}
