import QtQuick 2.15

// The wait of the workshop-order views: open while the order model awaits
// an operation's result, saying what it waits for (`text`, set by the view
// before it starts the operation). Its cancel lets the user go without the
// answer: the model drops it when it comes, and the view leaves (cancelled).
Vyx5Dialog {
    id: dialog
    objectName: "asaWaitDialog"

    signal cancelled()

    title: qsTr("Information")
    dialogIconChar: "i"
    acceptButton: false
    cancelButton: true
    text: qsTr("Bitte warten ...")

    function follow() {
        if (AsanetworkModel.busy)
            dialog.open()
        else
            dialog.close()
    }

    Component.onCompleted: follow()
    onRejected: {
        AsanetworkModel.ignorePendingResults()
        dialog.cancelled()
    }

    Connections {
        target: AsanetworkModel
        function onBusyChanged() { dialog.follow() }
    }
}
