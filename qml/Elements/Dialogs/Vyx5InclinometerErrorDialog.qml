import QtQuick 2.15

// The inclinometer's status while it is not OK. Title and text have no
// change signal: they are read when the dialog opens and whenever the status
// changes. Accepts itself once the sensor is OK.
Vyx5Dialog {
    id: dialog
    objectName: "inclinometerErrorDialog"
    dialogIconChar: "!"
    acceptButton: false
    cancelButton: true

    function refresh() {
        title = InclinometerService.statusTitle
        text = InclinometerService.statusText
    }

    onAboutToShow: refresh()

    Connections {
        target: InclinometerService
        function onStatusOKChanged() {
            dialog.refresh()
            if (InclinometerService.statusOK && dialog.opened) {
                dialog.close()
                dialog.accepted()
            }
        }
    }
}
