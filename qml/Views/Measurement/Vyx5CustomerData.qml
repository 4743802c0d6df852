import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../../Elements/Dialogs"

// Customer of a documented test. Continuing stores the vehicle in the
// history (catalogue row or typed-in vehicle); back drops what was entered.
Item {
    id: page

    Component.onCompleted: {
        navigationBar.init()
        locationBar.init(qsTr("Kundendaten"))
        navigationBar.cancelAction = function() { page.back() }
        navigationBar.continueAction = function() { page.proceed() }
        navigationBar.upVisible = false
        navigationBar.downVisible = false
        customer.text = Session.customerName
        plate.text = Session.licensePlate
        vin.text = Session.vehicleIdNumber
    }

    function back() {
        Session.resetCustomerAndAdditionalData()
        Vyx5Loader.back()
    }

    function proceed() {
        Session.customerName = customer.text.trim()
        Session.licensePlate = plate.text.trim()
        Session.vehicleIdNumber = vin.text.trim()
        if (Session.manualData) {
            Session.finalizeManualCarSelection()
        } else {
            var row = Session.carModelIndex.row
            Session.finalizeCarSelection(carModel.data(row, "modelId"), carModel.data(row, "makeId"),
                                         carModel.data(row, "seriesId"))
        }
        Vyx5Loader.source = "/qml/Views/Measurement/Vyx5AdditionalCarInfo.qml"
    }

    Column {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Vyx5FormField {
            id: customer
            objectName: "customerName"
            label: qsTr("Kundenname")
            maximumLength: 256
        }
        Vyx5FormField {
            id: plate
            objectName: "licensePlate"
            label: qsTr("Kennzeichen")
            maximumLength: 10
        }
        Vyx5FormField {
            id: vin
            objectName: "vehicleIdNumber"
            label: qsTr("VIN")
            maximumLength: 20
        }
    }
}
